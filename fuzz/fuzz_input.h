// The inputs of the fuzz targets: the scratch files the round-trip targets
// write their input to (the readers read files), and how an input is split
// into the two files of a resource file pair.
#ifndef FUZZ_FUZZ_INPUT_H
#define FUZZ_FUZZ_INPUT_H

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace fuzzinput {

inline std::string scratch_path(const char *suffix) {
  const char *dir = std::getenv("TMPDIR");
  return std::string(dir != nullptr ? dir : "/tmp") + "/pontal_fuzz_" + std::to_string(::getpid()) + suffix;
}

inline bool write_input(const std::string &path, const uint8_t *data, size_t size) {
  FILE *f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  bool ok = std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && ok;
}

// The two files of a text pair: the input split at its first NUL byte into
// the ".res" and the ".txt" file.
struct Split {
  const uint8_t *first;
  size_t firstSize;
  const uint8_t *second;
  size_t secondSize;
};

inline Split split_at_nul(const uint8_t *data, size_t size) {
  const auto *nul = static_cast<const uint8_t *>(std::memchr(data, 0, size));
  const size_t first = nul != nullptr ? static_cast<size_t>(nul - data) : size;
  const uint8_t *second = nul != nullptr ? nul + 1 : data + size;
  return Split{data, first, second, static_cast<size_t>(data + size - second)};
}

// The two files of a binary pair: the input's first two bytes give the
// length of the ".txb" file (big-endian, cut to what follows); it comes
// next, and the ".rsb" file is the rest. Empty when the input is shorter
// than two bytes.
inline Split split_by_length(const uint8_t *data, size_t size) {
  if (size < 2) return Split{data, 0, data, 0};
  size_t txb = (static_cast<size_t>(data[0]) << 8) | data[1];
  if (txb > size - 2) txb = size - 2;
  return Split{data + 2, txb, data + 2 + txb, size - 2 - txb};
}

}  // namespace fuzzinput

#endif
