// The process's ANSI code page (1252, or 932 when GetACP says so) as the
// graphics layer reads text: bytes stay bytes everywhere else and become
// Unicode code points only here, when glyphs are looked up.
#ifndef PLATFORM_GDI_CODEPAGE_H
#define PLATFORM_GDI_CODEPAGE_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace plat::gdi {

// One character of a byte string: its code point and how many bytes it
// took (2 for a double-byte character of code page 932).
struct CodeChar {
  uint32_t code;
  uint8_t bytes;
};

// Decodes count bytes of text in the current ANSI code page.
std::vector<CodeChar> decode_ansi(const char *text, size_t count);
// True when byte b starts a double-byte character in the current code page.
bool lead_byte(unsigned char b);
// The UTF-16 units of a code point (for records that store wide text).
void append_utf16(uint32_t code, std::vector<uint16_t> &out);

}  // namespace plat::gdi

#endif
