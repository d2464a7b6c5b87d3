// The customisation dialog (window 2 of "uicustom"): the application's menu
// tree in four tree views (the menus; the menus with their commands, twice;
// the whole tree with its nesting, whose labels may be edited) and, for the
// menu chosen in the first, a palette toolbar of its items, which the user
// drags onto toolbars or onto free space to make a new toolbar. Shown, it
// keeps the toolbars in customisation mode; closed, it is only hidden.
//
// Object ids of window 2: 10 close, 12 help, 14, 30, 40, 43 the tree-view
// placeholders (43 the menus, 40 the whole tree), 45 the palette area, 48
// the description, property pages 2, 4, 6 and 60.
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "pontal/draw/uicustint.h"
#include "pontal/uiapi.h"
#include "pontal/uiattr.h"
#include "pontal/uihelp.h"
#include "pontal/uiobject.h"
#include "pontal/uitbar.h"
#include "pontal/uitree.h"

namespace {

constexpr uint32_t kPaletteStyle = 0x10000600u;  // palette, locked position, no quick help
constexpr int32_t kPaletteInset = 5;
constexpr int32_t kPaletteButton = 24;
constexpr int32_t kDefaultPage = 6;

enum : int32_t { kClose = 10, kHelp = 12, kTree2 = 14, kObject22 = 22, kTree3 = 30, kObject33 = 33 };
enum : int32_t { kTree4 = 40, kTree1 = 43, kPaletteArea = 45, kDescription = 48 };

// What one walk over the menu tree adds to one tree view.
struct Fill {
  int32_t tree = 0;
  int kind = 1;  // 1 the menus; 2 the menus and their commands; 4 the whole tree
  int32_t images[4] = {};
  intptr_t lastMenu = 0;
  bool selected = false;
  std::unordered_map<const HMenuItem *, intptr_t> added;
};

intptr_t Add(Fill &f, intptr_t parent, const char *text, int32_t image, int32_t selectedImage, const HMenuItem *node,
             bool select) {
  TreeItemDesc d{};
  std::snprintf(d.text, sizeof d.text, "%s", text);
  d.image = image;
  d.selectedImage = selectedImage;
  d.data = reinterpret_cast<uintptr_t>(node);
  d.flags = select ? UI_TREE_ITEM_SELECTED : 0;
  return UI_uiapi_AddTreeItem(f.tree, parent, &d, 1);
}

int32_t FillNode(HMenuItem *node, void *data) {
  Fill &f = *static_cast<Fill *>(data);
  if (f.kind == 4) {
    const auto parent = f.added.find(node->parent);
    const intptr_t under = parent != f.added.end() ? parent->second : -1;
    intptr_t item;
    if (node->label[0] == '\0')
      item = Add(f, under, "--------", f.images[3], f.images[3], node, false);
    else if (node->firstChild != nullptr)
      item = Add(f, under, node->label, f.images[0], f.images[1], node, false);
    else
      item = Add(f, under, node->label, f.images[2], f.images[2], node, false);
    if (item != 0) f.added[node] = item;
    return 0;
  }
  if (node->hidden != 0 || node->label[0] == '\0') return 0;
  if (node->parent == nullptr) {
    f.lastMenu = Add(f, -1, node->label, f.images[0], f.images[1], node, !f.selected);
    f.selected = true;
  } else if (f.kind == 2 && node->firstChild == nullptr && f.lastMenu != 0) {
    Add(f, f.lastMenu, node->label, f.images[2], f.images[2], node, false);
  }
  return 0;
}

int32_t MakeTree(int32_t window, int32_t number, int kind, HMenuItem *menus, EventHandlerProc handler) {
  const int32_t placeholder = UI_uiapi_FindObjectByWin(window, number);
  if (placeholder < 1) return 0;
  const int32_t tree = UI_uiapi_CreateTreeview(placeholder, 16, kind == 4 ? 15u : 13u);
  if (tree < 1) return 0;
  Fill f;
  f.tree = tree;
  f.kind = kind;
  const char *const plain[] = {"directory", "directory_open", "file", "file"};
  const char *const nested[] = {"mnu_directory", "mnu_open", "mnu_file", "mnu_sep"};
  for (int i = 0; i < 4; ++i) f.images[i] = UI_uiapi_AddTreeviewImage(tree, kind == 4 ? nested[i] : plain[i]);
  UI_uiapi_IterateHMenu(menus, FillNode, &f);
  UI_uiapi_RegisterEventHandler(tree, UI_CB_TREE, handler, 0);
  return tree;
}

void HideDialog(CustomizationState *s) {
  UI_uiapi_UnmapObject(s->customWindow);
  if (s->customShown) UI_uiapi_SetToolbarEditMode(s->customWindow, 0);
  s->customShown = false;
}

void SetDescription(const CustomizationState *s, const char *text) {
  if (s->description > 0) UI_uiapi_VaSetValues(s->description, UI_ATTR_LABEL, text, 0);
}

int32_t PaletteHandler(uint32_t object, EventRecord *r, uintptr_t) {
  CustomizationState *s = UIP_CustomState();
  if (s == nullptr || r->word[UI_EVW_TYPE] != UI_EV_TOOLBAR) return 0;
  const auto *item = reinterpret_cast<const HMenuItem *>(r->word[UI_EVW_TOOLBAR + 3]);
  if (r->word[UI_EVW_TOOLBAR] == 9 && item != nullptr) {
    UIP_CustomDrop(s, static_cast<int32_t>(object), r, true);
  } else if (r->word[UI_EVW_TOOLBAR] == 1 && item != nullptr) {
    SetDescription(s, item->quickHelp[0] != '\0' ? item->quickHelp : item->label[0] != '\0' ? item->label : " ");
  }
  return 0;
}

// The palette shows the chosen menu's items.
void ShowPalette(CustomizationState *s, const HMenuItem *menu) {
  HMenuItem *items = menu != nullptr ? menu->firstChild : nullptr;
  if (s->palette < 1) {
    const int32_t area = UI_uiapi_FindObjectByWin(s->customWindow, kPaletteArea);
    int32_t box[4] = {0, 0, 0, 0};
    if (area < 1) return;
    UI_uiapi_VaGetValues(area, UI_ATTR_GEOMETRY, box, 0);
    const ToolbarData data{kPaletteStyle, "", kPaletteButton, kPaletteButton, items};
    s->palette = UI_uiapi_CreateToolbar(area, kPaletteInset, kPaletteInset,
                                        static_cast<int16_t>(box[2] - 2 * kPaletteInset),
                                        static_cast<int16_t>(box[3] - 2 * kPaletteInset), &data);
    if (s->palette < 1) {
      s->palette = 0;
      return;
    }
    UI_uiapi_RegisterEventHandler(s->palette, UI_CB_TOOLBAR, PaletteHandler, 0);
  } else {
    int16_t box[4] = {};
    ToolbarData data{};
    if (UI_uiapi_GetToolbarData(s->palette, &box[0], &box[1], &box[2], &box[3], &data) != 0) return;
    // An empty tree would leave the old buttons: a menu without items
    // gives an empty palette.
    HMenuItem none{};
    none.type = 3;
    data.tree = items != nullptr ? items : &none;
    UI_uiapi_SetToolbarData(s->palette, box[0], box[1], box[2], box[3], &data, 1);
  }
}

int32_t TreeHandler(uint32_t object, EventRecord *r, uintptr_t) {
  CustomizationState *s = UIP_CustomState();
  if (s == nullptr) return 0;
  const uintptr_t reason = r->word[UI_EVW_TREE];
  switch (reason) {
    case UI_TREE_EXPANDING:
    case UI_TREE_SELECTING:
    case UI_TREE_EDIT_BEGIN:
      r->word[UI_EVW_TREE + 1] = 1;
      break;
    case UI_TREE_DRAG_BEGIN:
      r->word[UI_EVW_TREE + 1] = 0;
      break;
    case UI_TREE_SELECTED: {
      const auto item = static_cast<intptr_t>(r->word[UI_EVW_TREE + 3]);
      if (static_cast<int32_t>(object) != s->tree1 || item == 0) break;
      TreeItemDesc d{};
      if (UI_uiapi_GetTreeItemData(s->tree1, item, &d) != 0) break;
      ShowPalette(s, reinterpret_cast<const HMenuItem *>(d.data));
      SetDescription(s, " ");
      break;
    }
    default:
      break;
  }
  return 0;
}

int32_t DialogButton(uint32_t, EventRecord *r, uintptr_t number) {
  CustomizationState *s = UIP_CustomState();
  if (s == nullptr) return 0;
  if (r->word[UI_EVW_TYPE] == UI_EV_CLOSE) r->word[UI_EVW_CLOSE_ALLOWED] = 0;
  if (number == kHelp)
    UI_uiapi_HelpControl(s->customWindow, s->helpFile, UI_HELP_CONTEXT);
  else
    HideDialog(s);
  return 0;
}

void MakeDialog(CustomizationState *s, int32_t parent, HMenuItem *menus) {
  const int32_t window = UI_uiapi_FindWinById(s->resource, 2);
  if (window < 1) {
    s->customWindow = -1;
    return;
  }
  s->customWindow = window;
  UI_uiapi_WinSetParent(parent, window);
  UI_uiapi_VaSetValues(window, UI_ATTR_WINDOW_OPTIONS, 1, 0);
  UI_uiapi_InitWindow(window);
  UI_uiapi_CenterWindow(window, parent);
  UI_uiapi_RegisterEventHandler(window, UI_CB_CLOSE, DialogButton, 2);
  for (int32_t n : {kClose, kHelp}) {
    const int32_t object = UI_uiapi_FindObjectByWin(window, n);
    if (object > 0) UI_uiapi_RegisterEventHandler(object, UI_CB_ACTIVATE, DialogButton, static_cast<uintptr_t>(n));
  }
  UI_uiapi_RegisterEventHandler(window, UI_CB_HELP, UIP_CustomHelpKey, 0);
  s->description = UI_uiapi_FindObjectByWin(window, kDescription);
  s->object22 = UI_uiapi_FindObjectByWin(window, kObject22);
  s->object33 = UI_uiapi_FindObjectByWin(window, kObject33);
  if (menus == nullptr) return;
  s->tree1 = MakeTree(window, kTree1, 1, menus, TreeHandler);
  s->tree2 = MakeTree(window, kTree2, 2, menus, TreeHandler);
  s->tree3 = MakeTree(window, kTree3, 2, menus, TreeHandler);
  s->tree4 = MakeTree(window, kTree4, 4, menus, TreeHandler);
  // The first menu is selected from the start: its items are on the
  // palette before the user chooses another.
  TreeItemDesc d{};
  const intptr_t selected = s->tree1 > 0 ? UI_uiapi_GetTreeItem(s->tree1, 0, 0) : 0;
  if (selected != 0 && UI_uiapi_GetTreeItemData(s->tree1, selected, &d) == 0)
    ShowPalette(s, reinterpret_cast<const HMenuItem *>(d.data));
}

}  // namespace

int32_t UI_uiapi_CustomizationManager(int32_t parent, int32_t page, HMenuItem *menus) {
  CustomizationState *s = UIP_CustomState();
  if (s == nullptr) return -1;
  if (parent == -1) {
    if (s->managerWindow < 1 || s->menus == nullptr) return -1;
    parent = s->parent;
    page = kDefaultPage;
    menus = s->menus;
  }
  if (s->customWindow == 0) {
    s->menus = menus;
    if (s->parent < 1) s->parent = parent;
    MakeDialog(s, parent, menus);
  }
  if (s->customWindow < 1) return 0;
  UI_uiapi_MapObject(s->customWindow);
  for (int32_t n : {60, 2, 4}) {
    const int32_t object = UI_uiapi_FindObjectByWin(s->customWindow, n);
    if (object > 0) UI_uiapi_VaSetValues(object, UI_ATTR_TAB_VISIBLE, 1, 0);
  }
  const int32_t shown = UI_uiapi_FindObjectByWin(s->customWindow, page);
  if (shown > 0) {
    UI_uiapi_VaSetValues(shown, UI_ATTR_TAB_VISIBLE, 0, 0);
    UI_uiapi_SetPropertyPage(shown);
  }
  // Shown again while it is up, the dialog enters customisation mode once.
  if (!s->customShown) UI_uiapi_SetToolbarEditMode(s->customWindow, 1);
  s->customShown = true;
  UI_uiapi_SetHelpValidateCallback(UI_HELP_POPUP_FOCUSED, UIP_CustomValidateHelp);
  UI_uiapi_SetHelpValidateCallback(UI_HELP_FOCUSED, UIP_CustomValidateHelp);
  return 0;
}
