// The persistence store's image reader on bytes in memory: whatever the
// header's sizes, the coded pieces and the record lengths say, the open
// either refuses the image and keeps nothing of it, or keeps records that
// lie inside the body, and a toolbar layout is rebuilt only from item
// entries inside its payload. An accepted image is written back and read again
// twice: each cycle flips the records' order, so the third image written
// must equal the first byte for byte.
// Seeds: fuzz/corpus/persist
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/plat.h"
#include "pontal/draw/persist.h"
#include "pontal/uipersist.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  plat_setting_set("SCREEN", "headless");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  UIP_PersistReset();
  if (UIP_PersistOpenImage(UI_PERSIST_FILE, "image", data, size) != 0) {
    for (int32_t id : {1, 2, 3, int32_t{UI_PERSIST_TOOLBAR_MANAGER}})
      if (UI_uiapi_PersistGet(id, nullptr) != nullptr) std::abort();
    UI_uiapi_PersistClose(0);
    return 0;
  }
  UI_uiapi_PersistGet(UI_PERSIST_TOOLBAR_MANAGER, nullptr);
  UI_uiapi_PersistGet(UI_PERSIST_TOOLBARS, nullptr);  // layouts rebuilt without a reference tree
  std::vector<uint8_t> first, second, third;
  if (!UIP_PersistBuildImage(first)) std::abort();
  UI_uiapi_PersistClose(0);
  if (UIP_PersistOpenImage(UI_PERSIST_FILE, "image", first.data(), first.size()) != 0) std::abort();
  if (!UIP_PersistBuildImage(second)) std::abort();
  UI_uiapi_PersistClose(0);
  // Two cycles bring the records back to the order of the first image.
  if (UIP_PersistOpenImage(UI_PERSIST_FILE, "image", second.data(), second.size()) != 0) std::abort();
  if (!UIP_PersistBuildImage(third)) std::abort();
  if (third != first) std::abort();
  UIP_PersistReset();
  return 0;
}
