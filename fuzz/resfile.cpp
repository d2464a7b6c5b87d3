// The text resource reader through the load and unload of a resource file:
// the input is split at its first NUL byte into the ".res" and the ".txt"
// file. Whatever the bytes, a load either fails and leaves nothing behind or
// succeeds, writes back to files that read and write back the same, and its
// unload leaves nothing behind.
#include <cstdint>
#include <cstring>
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
  const uint8_t *split = static_cast<const uint8_t *>(std::memchr(data, 0, size));
  size_t res_size = split != nullptr ? static_cast<size_t>(split - data) : size;
  const uint8_t *txt = split != nullptr ? split + 1 : data + size;
  size_t txt_size = static_cast<size_t>(data + size - txt);
  if (!fuzzinput::write_input(g_dir + "/f.res", data, res_size)) return 0;
  if (!fuzzinput::write_input(g_dir + "/f.txt", txt, txt_size)) return 0;
  fuzzenv::load_unload_check(g_dir);
  return 0;
}
