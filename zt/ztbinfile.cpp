// ZTBinaryFile: the little-endian primitives over a stdio stream, and the
// stream state's out-of-line destructor.
#include <cstring>

#include "zt/ztstream.h"

ZTStreamState::~ZTStreamState() = default;

ZTBinaryFile::ZTBinaryFile(const char *path, const char *mode)
    : owned(1), stream(std::fopen(path, mode)), held(0) {}

namespace {

size_t readItems(const ZTBinaryFile &file, void *buffer, size_t size, size_t count) {
  return file.held ? fread_unlocked(buffer, size, count, file.stream) : std::fread(buffer, size, count, file.stream);
}

size_t writeItems(const ZTBinaryFile &file, const void *bytes, size_t size, size_t count) {
  return file.held ? fwrite_unlocked(bytes, size, count, file.stream)
                   : std::fwrite(bytes, size, count, file.stream);
}

}  // namespace

ZTBinaryFile::~ZTBinaryFile() {
  if (owned && stream) std::fclose(stream);
}

bool ZTBinaryFile::readU32(uint32_t &value) {
  unsigned char b[4];
  if (readItems(*this, b, 4, 1) != 1) return false;
  value = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
          static_cast<uint32_t>(b[3]) << 24;
  return true;
}

bool ZTBinaryFile::readU16(uint16_t &value) {
  unsigned char b[2];
  if (readItems(*this, b, 2, 1) != 1) return false;
  value = static_cast<uint16_t>(b[0] | b[1] << 8);
  return true;
}

bool ZTBinaryFile::readBytes(void *buffer, uint32_t count) {
  return readItems(*this, buffer, 1, count) == count;
}

bool ZTBinaryFile::writeU32(uint32_t value) {
  const unsigned char b[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                              static_cast<unsigned char>(value >> 16),
                              static_cast<unsigned char>(value >> 24)};
  return writeItems(*this, b, 4, 1) == 1;
}

bool ZTBinaryFile::writeU16(uint16_t value) {
  const unsigned char b[2] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8)};
  return writeItems(*this, b, 2, 1) == 1;
}

bool ZTBinaryFile::writeBytes(const void *bytes, uint32_t count) {
  return writeItems(*this, bytes, 1, count) == count;
}

int64_t ZTBinaryFile::remaining() {
  const long here = std::ftell(stream);
  if (here < 0 || std::fseek(stream, 0, SEEK_END) != 0) return -1;
  const long end = std::ftell(stream);
  std::fseek(stream, here, SEEK_SET);
  return end < here ? -1 : static_cast<int64_t>(end - here);
}

void ZTBinaryFile::skipToEnd() {
  std::fseek(stream, 0, SEEK_END);
  std::fgetc(stream);
}
