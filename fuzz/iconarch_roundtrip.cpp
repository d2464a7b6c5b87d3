// An icon archive through the archive interface: read, written back, read
// again and written again; both written files must be byte-identical and
// hold the same entries as the archive read. An entry is then added (its
// data the input itself) and deleted again without disturbing the others.
// Seeds: fuzz/corpus/iconarch
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/fuzz_env.h"
#include "fuzz/fuzz_input.h"
#include "platform/plat.h"
#include "pontal/uiarch.h"
#include "pontal/win32/w32rsrc.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  plat_setting_set("SCREEN", "headless");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const std::string in = fuzzinput::scratch_path(".in.icn"), out1 = fuzzinput::scratch_path(".1.icn"),
                           out2 = fuzzinput::scratch_path(".2.icn");
  if (!fuzzinput::write_input(in, data, size)) return 0;
  IconArchive *a = UI_uiapi_IconArchiveRead(in.c_str());
  if (a == nullptr) return 0;
  if (UI_uiapi_IconArchiveWrite(out1.c_str(), a) != 0) std::abort();
  IconArchive *b = UI_uiapi_IconArchiveRead(out1.c_str());
  if (b == nullptr || b->count != a->count) std::abort();
  for (int32_t i = 0; i < a->count; ++i) {
    const IconArchiveEntry &x = a->entries[i], &y = b->entries[i];
    if (x.type != y.type || x.length != y.length || std::strcmp(x.name, y.name) != 0 ||
        (x.length > 0 && std::memcmp(x.data, y.data, x.length) != 0))
      std::abort();
  }
  if (UI_uiapi_IconArchiveWrite(out2.c_str(), b) != 0) std::abort();
  if (fuzzenv::file_text(out1) != fuzzenv::file_text(out2)) std::abort();
  IconArchiveEntry *added = UI_uiapi_IconArchiveAdd(b, nullptr, UI_ARCH_ICON | UI_ARCH_MEMORY, "added", data, size);
  if (added == nullptr || UI_uiapi_IconArchiveGet(b, "ADDED") == nullptr) std::abort();
  if (UI_uiapi_IconArchiveDelete(b, added) != 0) std::abort();
  if (UI_uiapi_IconArchiveWrite(out2.c_str(), b) != 0 || fuzzenv::file_text(out1) != fuzzenv::file_text(out2))
    std::abort();
  UI_uiapi_IconArchiveFree(a);
  UI_uiapi_IconArchiveFree(b);
  return 0;
}
