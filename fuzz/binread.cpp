// The binary resource reader from memory: the input's first two bytes give
// the length of the ".txb" file (big-endian, cut to what follows), which
// comes next; the ".rsb" file is the rest (as for the binfile target, whose
// seeds it shares). The pair is loaded and unloaded again: whatever the
// bytes, the load fails and leaves nothing behind, or succeeds and its
// unload leaves nothing behind. The fast twin of the binfile target, which
// also writes back.
// Seeds: fuzz/corpus/binfile
#include <cstdint>

#include "fuzz/fuzz_env.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  fuzzenv::start(".binread");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 2) return 0;
  const fuzzinput::Split files = fuzzinput::split_by_length(data, size);
  const ResMemoryPair pair{reinterpret_cast<const char *>(files.second), files.secondSize,
                           reinterpret_cast<const char *>(files.first), files.firstSize, true};
  fuzzenv::load_unload_memory(pair);
  return 0;
}
