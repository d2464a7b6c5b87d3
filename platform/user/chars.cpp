// Character classes of the ANSI code page: upper case. Code page 1252 maps
// its accented small letters (0xE0-0xFE but the division sign) and the
// three letters of 0x9A, 0x9C, 0x9E, 0xFF onto their capitals; under code
// page 932 only ASCII letters have cases here.
#include <cstdint>

#include "platform/winbase.h"
#include "platform/winuser.h"

namespace {

unsigned char Upper(unsigned char c, bool westernEuropean) {
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 32);
  if (!westernEuropean) return c;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<unsigned char>(c - 32);
  switch (c) {
    case 0x9A: return 0x8A;
    case 0x9C: return 0x8C;
    case 0x9E: return 0x8E;
    case 0xFF: return 0x9F;
    default: return c;
  }
}

}  // namespace

LPSTR CharUpperA(LPSTR text) {
  const bool western = GetACP() != 932;
  const auto value = reinterpret_cast<uintptr_t>(text);
  if ((value >> 16) == 0) {
    const unsigned char c = Upper(static_cast<unsigned char>(value & 0xFF), western);
    return reinterpret_cast<LPSTR>(static_cast<uintptr_t>(c));
  }
  for (auto *p = reinterpret_cast<unsigned char *>(text); *p != 0; ++p) {
    if (!western && ((*p >= 0x81 && *p <= 0x9F) || (*p >= 0xE0 && *p <= 0xFC)) && p[1] != 0) {
      ++p;  // a double-byte character stays as it is
      continue;
    }
    *p = Upper(*p, western);
  }
  return text;
}
