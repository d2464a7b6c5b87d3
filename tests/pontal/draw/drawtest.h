// Helpers shared by the drawing tests: a draw area on the screen, a scratch
// folder, files written from bytes, and the ImageMagick tools the tests check
// BMP files with.
#ifndef TESTS_PONTAL_DRAW_DRAWTEST_H
#define TESTS_PONTAL_DRAW_DRAWTEST_H

#include <cstdint>
#include <string>
#include <vector>

#include "platform/windef.h"
#include "pontal/db/database.h"

namespace drawtest {

// A draw area of a toolkit window whose native window is a visible pop-up at
// (x, y) of width x height carrying a window record, as a generated draw
// area's window does. Environment 1 must be allocated.
struct DrawArea {
  HWND hwnd;
  Entno area;
};
DrawArea MakeDrawArea(int x, int y, int width, int height);

// A path in the tests' scratch folder.
std::string TmpPath(const std::string &name);
void WriteFile(const std::string &path, const std::vector<uint8_t> &bytes);
std::vector<uint8_t> ReadFile(const std::string &path);

// Runs an ImageMagick tool (Debian's, not a stand-in earlier on the path)
// with args and returns its exit status and output (stdout and stderr).
int RunImageMagick(const std::string &tool, const std::string &args, std::string *output);
// Writes a binary PPM of width x height RGB triples.
void WritePpm(const std::string &path, int width, int height, const std::vector<uint8_t> &rgb);

// Little-endian appenders for building files in tests.
void Put16(std::vector<uint8_t> &out, uint32_t v);
void Put32(std::vector<uint8_t> &out, uint32_t v);

}  // namespace drawtest

#endif
