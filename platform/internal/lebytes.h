// Little-endian byte order for the file formats the platform writes and
// reads (metafiles, BMP files): appending 16- and 32-bit values to a byte
// vector, overwriting a 32-bit value in place, and reading values back.
#ifndef PLATFORM_INTERNAL_LEBYTES_H
#define PLATFORM_INTERNAL_LEBYTES_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace plat {

inline void put16(std::vector<uint8_t> &v, uint32_t x) {
  v.push_back(static_cast<uint8_t>(x));
  v.push_back(static_cast<uint8_t>(x >> 8));
}

inline void put32(std::vector<uint8_t> &v, uint32_t x) {
  put16(v, x & 0xFFFF);
  put16(v, x >> 16);
}

inline void set32(std::vector<uint8_t> &v, size_t at, uint32_t x) {
  for (int i = 0; i < 4; ++i) v[at + i] = static_cast<uint8_t>(x >> (8 * i));
}

inline uint16_t get16(const uint8_t *p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

inline uint32_t get32(const uint8_t *p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace plat

#endif
