// Shared helpers of the toolkit database tests: scratch files in the test's
// own temporary folder.
#ifndef TESTS_PONTAL_DB_PARSE_HELPERS_H
#define TESTS_PONTAL_DB_PARSE_HELPERS_H

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/plat.h"
#include "pontal/uiapi.h"
#include "pontal/uierror.h"

namespace testutil {

// "caption: text" of the last message box, "" when none was shown.
inline std::string last_box() {
  const char *caption = nullptr;
  const char *text = nullptr;
  if (!plat_message_box_last(&caption, &text, nullptr)) return "";
  return std::string(caption) + ": " + text;
}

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

// A fresh environment 1 with error recording on whose resource search path
// is an empty scratch folder followed by extra (";"-separated, may be empty).
class LoadingTest : public ::testing::Test {
 protected:
  void StartLoading(const std::string &extra) {
    unsetenv("QVAPPLRESPATH");
    unsetenv("QVLANG");
    ASSERT_EQ(UI_uiapi_InitEnv(), 0);
    dir_ = scratch_dir();
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    UI_uiapi_SetResourceSearchPath((extra.empty() ? dir_ : dir_ + ";" + extra).c_str(), "american");
    UIT_error_StartRecordingErrors();
  }
  std::string dir_;
};

}  // namespace testutil

#endif
