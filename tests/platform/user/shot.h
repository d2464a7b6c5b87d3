// A screenshot the X server wrote as a 24-bit bottom-up BMP file, read back
// for the tests that check what a real display shows.
#ifndef TESTS_PLATFORM_USER_SHOT_H
#define TESTS_PLATFORM_USER_SHOT_H

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/wingdi.h"

namespace test_user {

struct Shot {
  int width = 0, height = 0;
  std::vector<unsigned char> bytes;
  bool load(const std::string &path) {
    std::ifstream f(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M') return false;
    width = bytes[18] | (bytes[19] << 8);
    height = bytes[22] | (bytes[23] << 8);
    return bytes.size() >= 54 + static_cast<size_t>((width * 3 + 3) & ~3) * height;
  }
  // The colour at a screen point (the file is bottom-up BGR); CLR_INVALID
  // outside the picture.
  COLORREF at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return CLR_INVALID;
    const size_t row = static_cast<size_t>((width * 3 + 3) & ~3);
    const size_t i = 54 + static_cast<size_t>(height - 1 - y) * row + static_cast<size_t>(x) * 3;
    return RGB(bytes[i + 2], bytes[i + 1], bytes[i]);
  }
  // How many pixels of r have colour c.
  int count(COLORREF c, RECT r) const {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += at(x, y) == c;
    return n;
  }
  // The rows of r holding a pixel darker than the threshold, as bands of
  // consecutive rows.
  int darkBands(RECT r, int threshold = 100) const {
    int bands = 0;
    bool inBand = false;
    for (int y = r.top; y < r.bottom; ++y) {
      bool dark = false;
      for (int x = r.left; x < r.right && !dark; ++x) {
        const COLORREF c = at(x, y);
        dark = GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * threshold;
      }
      if (dark && !inBand) ++bands;
      inBand = dark;
    }
    return bands;
  }
};

}  // namespace test_user

#endif  // TESTS_PLATFORM_USER_SHOT_H
