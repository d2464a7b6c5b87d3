// The icon-archive reader and the image look-ups on arbitrary files: the
// file is read, registered as a resource source, and every entry it holds is
// looked up as a bitmap, icon and cursor at each size (with and without a
// size prefix) and listed; then every source is unregistered again. Nothing
// may be read outside the archive's buffer, whatever its counts, lengths,
// offsets and image headers say.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "platform/plat.h"
#include "pontal/uiheap.h"
#include "pontal/win32/w32rsrc.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  plat_setting_set("SCREEN", "headless");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const std::string path = fuzzinput::scratch_path(".icn");
  if (!fuzzinput::write_input(path, data, size)) return 0;
  IconArchive archive{};
  std::vector<std::string> names;
  if (UIP_win32_ReadIconArchive(path.c_str(), &archive) == 0) {
    if (archive.count < 0 || (archive.count > 0 && archive.entries == nullptr)) std::abort();
    for (int32_t i = 0; i < archive.count; ++i) {
      const IconArchiveEntry &e = archive.entries[i];
      if (e.name == nullptr) continue;
      names.emplace_back(e.name);
      // Every entry's data lies inside the body.
      const size_t bodyLength = size - 8;
      if (e.data < archive.body || static_cast<size_t>(e.data - archive.body) + e.length > bodyLength) std::abort();
      UI_HeapFree(e.name);
    }
    UI_HeapFree(archive.entries);
    UI_HeapFree(archive.body);
  }
  if (UIP_win32_load_resource_file(path.c_str()) < 0) std::abort();
  for (const std::string &name : names) {
    for (int32_t kind : {UIP_RSRC_BITMAP, UIP_RSRC_ICON, UIP_RSRC_CURSOR}) {
      for (int32_t iconSize : {16, 24, 32}) {
        UIP_win32_SetIconSize(iconSize);
        UIP_win32_load_resource(name.c_str(), kind, 0);
      }
    }
    UIP_win32_load_resource(("@:024" + name).c_str(), UIP_RSRC_ICON, 0);
    UIP_load_cursor_by_name(name.c_str());
  }
  WinResourceList listing{};
  UIP_w32_manage_win_resources(0, nullptr, &listing);
  UIP_w32_manage_win_resources(2, nullptr, &listing);
  UIP_win32_ResourceSourcesReset();
  return 0;
}
