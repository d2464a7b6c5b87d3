// The keyboard-map reader on arbitrary text, over a fixed menu tree: every
// line either binds nothing or binds leaf items of the tree it names, each
// with a named key or a character key, and nothing is read outside the
// text.
// Seeds: fuzz/corpus/keymap
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/plat.h"
#include "pontal/api/uikeymap.h"
#include "pontal/uihmenu.h"

namespace {

HMenuItem *g_tree;

HMenuItem *Add(HMenuItem **root, const char *name, uint32_t id, uint32_t type, int32_t position) {
  HMenuItem item{};
  std::strncpy(item.name, name, sizeof item.name - 1);
  item.objectId = id;
  item.type = type;
  HMenuItem *node = UI_uiapi_AddHMenuItem(root, &item, position);
  if (node == nullptr) std::abort();
  if (*root == nullptr) *root = node;
  return node;
}

void Check(HMenuItem *item, uint32_t named, uint32_t modifiers, uint32_t character, void *) {
  if (item->firstChild != nullptr || item->type == 3) std::abort();
  if ((named == 0) == (character == 0) || named > 0xFF || character > 0xFF || modifiers > 7) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  plat_setting_set("SCREEN", "headless");
  HMenuItem *file = Add(&g_tree, "MI_FILE", 3, 0, -3);
  Add(&file, "MI_OPEN", 4, 0, -2);
  HMenuItem *first = file->firstChild;
  Add(&first, "MS1", 5, 3, -3);
  Add(&first, "MI_SAVE", 6, 0, -3);
  Add(&first, "MI_TWIN", 8, 0, -3);
  Add(&first, "MI_TWIN", 4294967295u, 0, -3);
  Add(&g_tree, "MI_HELP", 10, 0, -3);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  UIP_ApplyKeyMap(reinterpret_cast<const char *>(data), size, g_tree, Check, nullptr);
  return 0;
}
