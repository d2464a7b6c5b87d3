// The binary resource reader through the load and unload of a resource file.
// The input's first two bytes give the length of the ".txb" file (big-endian,
// cut to what follows); it comes next and the ".rsb" file is the rest.
// Whatever the bytes, a load either fails and leaves nothing behind or
// succeeds, writes back to files that read and write back the same, and
// its unload leaves nothing behind.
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
  size_t txb_size = (static_cast<size_t>(data[0]) << 8) | data[1];
  if (txb_size > size - 2) txb_size = size - 2;
  const uint8_t *txb = data + 2;
  const uint8_t *rsb = txb + txb_size;
  if (!fuzzinput::write_input(g_dir + "/f.txb", txb, txb_size)) return 0;
  if (!fuzzinput::write_input(g_dir + "/f.rsb", rsb, static_cast<size_t>(data + size - rsb))) return 0;
  fuzzenv::load_unload_check(g_dir);
  return 0;
}
