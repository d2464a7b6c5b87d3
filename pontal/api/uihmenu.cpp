// Run-time menu trees. Until menus are read into trees no window or menu
// root yields one, and there is no tree to walk.
#include "pontal/uihmenu.h"

void UI_uiapi_GetHMenuData(int32_t, HMenuItem **tree) {
  if (tree != nullptr) *tree = nullptr;
}

void UI_uiapi_IterateHMenu(HMenuItem *, HMenuIterateProc, void *) {}

int32_t UIP_MatchHMenuObject(HMenuItem *node, void *data) {
  return node != nullptr && data != nullptr && node->object == *static_cast<const uint32_t *>(data) ? 1 : 0;
}
