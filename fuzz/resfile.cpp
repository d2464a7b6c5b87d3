// The text resource reader through the load and unload of a resource file:
// the input is split at its first NUL byte into the ".res" and the ".txt"
// file. Whatever the bytes, a load either fails and leaves nothing behind or
// succeeds, writes back to files that read and write back the same, and its
// unload leaves nothing behind.
// Seeds: fuzz/corpus/resfile tests/pontal/db/data
#include <cstdint>
#include <string>

#include "fuzz/fuzz_env.h"

namespace {
std::string g_dir;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  plat_setting_set("ACP", "932");
  g_dir = fuzzenv::start(".dir");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const fuzzinput::Split files = fuzzinput::split_at_nul(data, size);
  if (!fuzzinput::write_input(g_dir + "/f.res", files.first, files.firstSize)) return 0;
  if (!fuzzinput::write_input(g_dir + "/f.txt", files.second, files.secondSize)) return 0;
  fuzzenv::load_unload_check(g_dir);
  return 0;
}
