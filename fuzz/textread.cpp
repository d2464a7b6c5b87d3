// The text resource reader from memory: the input is split at its first NUL
// byte into the ".res" and the ".txt" file (as for the resfile target, whose
// seeds it shares), loaded and unloaded again. Whatever the bytes, the load
// fails and leaves nothing behind, or succeeds and its unload leaves nothing
// behind. The fast twin of the resfile target, which also writes back.
// Seeds: fuzz/corpus/resfile tests/pontal/db/data
#include <cstdint>

#include "fuzz/fuzz_env.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  plat_setting_set("ACP", "932");
  fuzzenv::start(".text");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const fuzzinput::Split files = fuzzinput::split_at_nul(data, size);
  const ResMemoryPair pair{reinterpret_cast<const char *>(files.first), files.firstSize,
                           reinterpret_cast<const char *>(files.second), files.secondSize, false};
  fuzzenv::load_unload_memory(pair);
  return 0;
}
