// The tree-view interface (see pontal/uitree.h): the run-time tree-view
// entity made in place of a placeholder, and the item operations, which
// turn the tree view's id into its native window (UIP_TreeViewHandle) and
// hand the rest to the tree view itself (pontal/win32/w32treev.h).
#include "pontal/uitree.h"

#include "pontal/db/aeutils.h"
#include "pontal/db/errordb.h"
#include "pontal/db/wgtfuncs.h"
#include "pontal/db/wgtrecs.h"
#include "pontal/db/wgtutil.h"
#include "pontal/win32/w32treev.h"

namespace {

constexpr int32_t kEnv = 1;
constexpr char kSource[] = "uitree";

bool InRange(int32_t id) {
  const EntDB *db = DbEnv(kEnv);
  return db != nullptr && id >= 1 && id <= db->highest;
}

// The native window of a tree view: null with error 2 for an id outside
// the database, null without error while the entity has no window. The
// kind is not checked: a window without a tree answers -1 by itself.
HWND UIP_TreeViewHandle(int32_t tree) {
  if (!InRange(tree)) {
    RecordError(kEnv, 2, kSource, __LINE__, tree);
    return nullptr;
  }
  const WgtRecord *rec = DbRecord(kEnv, static_cast<Entno>(tree));
  return rec != nullptr ? static_cast<HWND>(rec->handle) : nullptr;
}

// Runs op on the tree view's window; -1 without one.
template <typename Op>
auto OnTree(int32_t tree, Op op) -> decltype(op(HWND{})) {
  HWND window = UIP_TreeViewHandle(tree);
  return window != nullptr ? op(window) : -1;
}

}  // namespace

int32_t UI_uiapi_CreateTreeview(int32_t placeholder, int32_t imageSize, uint32_t options) {
  if (placeholder == -1 || !InRange(placeholder)) return -1;
  const auto slot = static_cast<Entno>(placeholder);
  WgtRecord *old = DbRecord(kEnv, slot);
  if (old == nullptr) return -1;
  const bool generated = old->handle != nullptr;
  old->std.fg = 0;
  old->std.bg = 0;
  const ResBox box = old->box;
  const Entno tree = DbAddTreeView(kEnv, old->window, old->parent, &box, old->name, &old->std);
  if (tree == 0) return -1;
  // The records may have moved while the database grew.
  old = DbRecord(kEnv, slot);
  auto *rec = DbRecOfKind<TreeViewRec>(kEnv, tree, KIND_TREEVIEW);
  if (rec == nullptr) return -1;
  if (old != nullptr) {
    rec->hd.help = old->help;
    old->help = nullptr;
  }
  DbDelAny(kEnv, slot);
  rec = DbRecOfKind<TreeViewRec>(kEnv, tree, KIND_TREEVIEW);
  if (rec == nullptr) return -1;
  rec->imageSize = static_cast<uint32_t>(imageSize);
  rec->treeFlags = options;
  if (generated) DbGenAny(kEnv, tree);
  return tree;
}

intptr_t UI_uiapi_AddTreeItem(int32_t tree, intptr_t parent, const TreeItemDesc *item, intptr_t position) {
  return OnTree(tree, [&](HWND window) { return UIP_win32_AddTreeItem(window, parent, item, position); });
}

intptr_t UI_uiapi_CopyTreeItem(int32_t tree, intptr_t item, intptr_t target, int32_t deleteSource) {
  return OnTree(tree, [&](HWND window) { return UIP_win32_CopyTreeItem(window, item, target, deleteSource); });
}

int32_t UI_uiapi_DeleteTreeItem(int32_t tree, intptr_t item) {
  return OnTree(tree, [&](HWND window) { return UIP_win32_DeleteTreeItem(window, item); });
}

intptr_t UI_uiapi_GetTreeItem(int32_t tree, intptr_t item, int32_t relation) {
  return OnTree(tree, [&](HWND window) { return UIP_win32_GetTreeItem(window, item, relation); });
}

intptr_t UI_uiapi_GetTreeItemFromPos(int32_t tree, int32_t x, int32_t y, uint32_t *flags) {
  return OnTree(tree, [&](HWND window) { return UIP_win32_GetTreeItemFromPos(window, x, y, flags); });
}

int32_t UI_uiapi_GetTreeItemData(int32_t tree, intptr_t item, TreeItemDesc *out) {
  return OnTree(tree, [&](HWND window) { return UIP_win32_GetTreeItemData(window, item, out); });
}

int32_t UI_uiapi_SetTreeItemData(int32_t tree, intptr_t item, const TreeItemDesc *desc) {
  return OnTree(tree, [&](HWND window) { return UIP_win32_SetTreeItemData(window, item, desc); });
}

int32_t UI_uiapi_EditTreeItemLabel(int32_t tree, intptr_t item) {
  return OnTree(tree, [&](HWND window) { return UIP_win32_EditTreeItemLabel(window, item); });
}

int32_t UI_uiapi_GetTreeItemCheckState(int32_t tree, intptr_t item) {
  return OnTree(tree, [&](HWND window) { return UIP_win32_GetTreeItemCheckState(window, item); });
}

int32_t UI_uiapi_SetTreeItemCheckState(int32_t tree, intptr_t item, int32_t state) {
  return OnTree(tree, [&](HWND window) { return UIP_win32_SetTreeItemCheckState(window, item, state); });
}

int32_t UI_uiapi_AddTreeviewImage(int32_t tree, const char *name) {
  return OnTree(tree, [&](HWND window) { return UIP_win32_AddTreeviewImage(window, name); });
}
