// ANSI code pages for text output. Code page 1252 is Latin-1 with the
// printable characters Windows puts in 0x80-0x9F; code page 932
// (Shift-JIS) is converted by the C library's iconv, one character at a
// time, so a bad byte costs one replacement character and never more.
#include "platform/gdi/codepage.h"

#include <iconv.h>

#include <cstring>
#include <mutex>

#include "platform/winbase.h"

namespace plat::gdi {

namespace {

// 0x80-0x9F of code page 1252; 0 where the code page has no character.
const uint16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

constexpr uint32_t kReplacement = 0xFFFD;

uint32_t decode_932(const unsigned char *bytes, size_t n) {
  static std::mutex lock;
  static iconv_t cd = iconv_open("UTF-32LE", "CP932");
  if (cd == reinterpret_cast<iconv_t>(-1)) return kReplacement;
  std::lock_guard<std::mutex> guard(lock);
  char in[2];
  std::memcpy(in, bytes, n);
  char *inp = in;
  size_t inleft = n;
  uint32_t out = 0;
  char *outp = reinterpret_cast<char *>(&out);
  size_t outleft = sizeof out;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &inp, &inleft, &outp, &outleft) == static_cast<size_t>(-1) || outleft != 0) return kReplacement;
  return out;
}

}  // namespace

bool lead_byte(unsigned char b) {
  // The byte first: text is asked about byte by byte, and most bytes can
  // lead under no code page, while the code page is read from the settings.
  if (!((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC))) return false;
  return GetACP() == 932;
}

std::vector<CodeChar> decode_ansi(const char *text, size_t count) {
  std::vector<CodeChar> out;
  out.reserve(count);
  const auto *b = reinterpret_cast<const unsigned char *>(text);
  const bool sjis = GetACP() == 932;
  for (size_t i = 0; i < count;) {
    unsigned char c = b[i];
    if (c < 0x80) {
      out.push_back({c, 1});
      ++i;
    } else if (sjis) {
      if (lead_byte(c) && i + 1 < count) {
        out.push_back({decode_932(b + i, 2), 2});
        i += 2;
      } else {
        out.push_back({(c >= 0xA1 && c <= 0xDF) ? decode_932(b + i, 1) : kReplacement, 1});
        ++i;
      }
    } else {
      uint32_t code = c >= 0xA0 ? c : kCp1252High[c - 0x80];
      out.push_back({code != 0 ? code : kReplacement, 1});
      ++i;
    }
  }
  return out;
}

void append_utf16(uint32_t code, std::vector<uint16_t> &out) {
  if (code < 0x10000) {
    out.push_back(static_cast<uint16_t>(code));
  } else {
    code -= 0x10000;
    out.push_back(static_cast<uint16_t>(0xD800 + (code >> 10)));
    out.push_back(static_cast<uint16_t>(0xDC00 + (code & 0x3FF)));
  }
}

}  // namespace plat::gdi
