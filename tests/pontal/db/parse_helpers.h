// Shared helpers of the toolkit database tests: scratch files in the test's
// own temporary folder.
#ifndef TESTS_PONTAL_DB_PARSE_HELPERS_H
#define TESTS_PONTAL_DB_PARSE_HELPERS_H

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace testutil {

// A folder of its own for the running test process.
inline std::string scratch_dir() {
  const char *base = std::getenv("PONTAL_TEST_TMP");
  std::filesystem::path dir = base != nullptr ? base : std::filesystem::temp_directory_path();
  dir /= "db_" + std::to_string(::getpid());
  std::filesystem::create_directories(dir);
  return dir.string();
}

inline std::string write_file(const std::string &name, const std::string &bytes) {
  std::string path = scratch_dir() + "/" + name;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  FILE *f = std::fopen(path.c_str(), "wb");
  if (f != nullptr) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  return path;
}

}  // namespace testutil

#endif
