// A minimal PNG writer: 8-bit RGB, the image data in stored (uncompressed)
// deflate blocks. Enough for screenshots that other tools and people read;
// no decoder needed.
#ifndef TOOLS_PNG_H
#define TOOLS_PNG_H

#include <cstdint>
#include <string>
#include <vector>

namespace xdrive {

// Writes width x height pixels (0x00RRGGBB, rows top-down) to path as a PNG
// file; false when the file cannot be written or the sizes do not match.
bool WritePng(const std::string &path, int width, int height, const std::vector<uint32_t> &pixels);

// The bytes of that file.
std::vector<uint8_t> EncodePng(int width, int height, const std::vector<uint32_t> &pixels);

}  // namespace xdrive

#endif
