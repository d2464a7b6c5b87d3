// Fuzz targets read their input from a file, as the readers do: the input
// is written to a scratch file of the process first.
#ifndef FUZZ_FUZZ_INPUT_H
#define FUZZ_FUZZ_INPUT_H

#include <unistd.h>

#include <cstdint>
#include <cstdio>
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

}  // namespace fuzzinput

#endif
