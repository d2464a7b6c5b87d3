// The binary resource reader through the load and unload of a resource file.
// The input's first two bytes give the length of the ".txb" file (big-endian,
// cut to what follows); it comes next and the ".rsb" file is the rest.
// Whatever the bytes, a load either fails and leaves nothing behind or
// succeeds, writes back to files that read and write back the same, and
// its unload leaves nothing behind.
// Seeds: fuzz/corpus/binfile
#include <cstdint>
#include <string>

#include "fuzz/fuzz_env.h"

namespace {
std::string g_dir;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  g_dir = fuzzenv::start(".bin");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 2) return 0;
  const fuzzinput::Split files = fuzzinput::split_by_length(data, size);
  if (!fuzzinput::write_input(g_dir + "/f.txb", files.first, files.firstSize)) return 0;
  if (!fuzzinput::write_input(g_dir + "/f.rsb", files.second, files.secondSize)) return 0;
  fuzzenv::load_unload_check(g_dir);
  return 0;
}
