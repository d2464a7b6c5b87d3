// Run-time menu trees and run-time menu items on the headless screen: a
// window's menu read into a tree, a tree made into menus again, the tree
// operations, and items and separators added to generated menus.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/plat.h"
#include "platform/winuser.h"
#include "pontal/db/aeutils.h"
#include "pontal/db/wgtrecs.h"
#include "pontal/db/wgtutil.h"
#include "pontal/uiapi.h"
#include "pontal/uierror.h"
#include "pontal/uihmenu.h"
#include "pontal/uimenu.h"
#include "pontal/uiobject.h"
#include "pontal/win32/wgtgen.h"
#include "tests/pontal/db/dbtest.h"

namespace {

constexpr int32_t kEnv = 1;

class MenuTree : public ::testing::Test {
 protected:
  void SetUp() override {
    if (plat_setting_get("SCREEN", nullptr) == nullptr) plat_setting_set("SCREEN", "headless");
    ASSERT_EQ(UI_uiapi_InitEnv(), 0);
    UI_uiapi_SetResourceSearchPath(PONTAL_TEST_DATA, "american");
    rf_ = UI_uiapi_LoadResourceFile("menutree");
    ASSERT_GT(rf_, 0);
    UIT_error_StartRecordingErrors();
    UIT_error_ClearErrors();
  }
  void TearDown() override {
    UI_uiapi_DestroyHMenuData(&tree_);
    for (int32_t n = 1; n <= 2; ++n) {
      const WgtRecord *rec = DbRecord(kEnv, Win(n));
      if (rec != nullptr && rec->handle != nullptr && IsWindow(static_cast<HWND>(rec->handle)))
        DestroyWindow(static_cast<HWND>(rec->handle));
    }
  }
  Entno Win(int32_t n) const { return static_cast<Entno>(UI_uiapi_FindWinById(rf_, n)); }
  static Entno Obj(Entno w, int32_t n) { return static_cast<Entno>(UI_uiapi_FindObjectByWin(w, n)); }
  static std::vector<std::string> Labels(const HMenuItem *chain) {
    std::vector<std::string> out;
    for (; chain != nullptr; chain = chain->next) out.push_back(chain->label);
    return out;
  }
  static HMenuItem Node(const char *label, uint32_t type = 0) {
    HMenuItem node{};
    std::strcpy(node.label, label);
    node.type = type;
    node.enabled = 1;
    return node;
  }

  int32_t rf_ = 0;
  HMenuItem *tree_ = nullptr;
};

TEST_F(MenuTree, AWindowsMenuReadsAsATreeWithSeparatorsCarryingOnlyTheirState) {
  const Entno w = Win(1);
  UI_uiapi_GetHMenuData(w, &tree_);
  ASSERT_NE(tree_, nullptr);
  EXPECT_EQ(Labels(tree_), (std::vector<std::string>{"&File", "&Help"}));
  const HMenuItem *file = tree_;
  EXPECT_EQ(file->object, Obj(w, 3));
  EXPECT_EQ(std::string(file->name), "MI_FILE");
  EXPECT_EQ(file->parent, nullptr);
  EXPECT_EQ(file->next->previous, file);
  EXPECT_EQ(file->next->type, 1u);  // a radio item
  const HMenuItem *open = file->firstChild;
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(Labels(open), (std::vector<std::string>{"&Open", "", "&Save"}));
  EXPECT_EQ(open->parent, file);
  EXPECT_EQ(std::string(open->accelText), "Ctrl+O");
  EXPECT_EQ(open->accelKey, 5u);
  EXPECT_EQ(open->accelModifiers, 2u);
  EXPECT_EQ(open->enabled, 1u);
  const HMenuItem *sep = open->next;
  EXPECT_EQ(sep->type, 3u);
  EXPECT_EQ(sep->objectId, 5u);
  EXPECT_EQ(sep->hidden, 1u);
  EXPECT_EQ(sep->name[0], '\0');
  const HMenuItem *save = sep->next;
  EXPECT_EQ(save->type, 2u);
  EXPECT_EQ(save->flags, 2u);  // checked
  // A menu root reads the same; a window without one, or a wrong id, gives
  // nothing and leaves the pointer alone.
  HMenuItem *again = nullptr;
  UI_uiapi_GetHMenuData(Obj(w, 2), &again);
  EXPECT_EQ(Labels(again), Labels(tree_));
  UI_uiapi_DestroyHMenuData(&again);
  EXPECT_EQ(again, nullptr);
  HMenuItem *none = nullptr;
  for (int32_t object : {static_cast<int32_t>(Win(2)), 0, -1, 70000}) {
    UI_uiapi_GetHMenuData(object, &none);
    EXPECT_EQ(none, nullptr) << object;
  }
}

TEST_F(MenuTree, AMenuMadeIntoAPopUpOfAnotherWindowReadsBackTheSame) {
  UI_uiapi_GetHMenuData(Win(1), &tree_);
  ASSERT_NE(tree_, nullptr);
  DbGenWindow(kEnv, Win(2));
  const int32_t root = UI_uiapi_CreatePopupMenu(Win(2), tree_);
  ASSERT_GT(root, 0);
  const auto *rec = DbRecOfKind<MenuRootRec>(kEnv, static_cast<Entno>(root), KIND_MENUROOT);
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->type, 1);
  EXPECT_STREQ(rec->hd.name, "MI_FILE");
  EXPECT_NE(rec->hd.handle, nullptr);  // the window is generated: so is the menu
  const WgtRecord *set = DbRecord(kEnv, rec->set);
  EXPECT_EQ(std::string(set->name), "SET" + std::to_string(root) + "\n");
  EXPECT_EQ(set->flags, MENU_FLAG_POPUP);
  // Each node names the entity made of it.
  EXPECT_EQ(DbKind(kEnv, static_cast<Entno>(tree_->firstChild->next->object)), KIND_MSEP);

  HMenuItem *back = nullptr;
  UI_uiapi_GetHMenuData(root, &back);
  ASSERT_NE(back, nullptr);
  std::vector<const HMenuItem *> a, b;
  UI_uiapi_IterateHMenu(tree_, [](HMenuItem *n, void *d) -> int32_t {
    static_cast<std::vector<const HMenuItem *> *>(d)->push_back(n);
    return 0;
  }, &a);
  UI_uiapi_IterateHMenu(back, [](HMenuItem *n, void *d) -> int32_t {
    static_cast<std::vector<const HMenuItem *> *>(d)->push_back(n);
    return 0;
  }, &b);
  ASSERT_EQ(a.size(), 5u);
  ASSERT_EQ(b.size(), a.size());
  for (size_t i = 0; i < a.size(); ++i) {
    SCOPED_TRACE(a[i]->label);
    EXPECT_STREQ(b[i]->label, a[i]->label);
    EXPECT_EQ(b[i]->type, a[i]->type);
    EXPECT_EQ(b[i]->flags, a[i]->flags);
    EXPECT_EQ(b[i]->hidden, a[i]->hidden);
    EXPECT_EQ(b[i]->accelKey, a[i]->accelKey);
    EXPECT_EQ(b[i]->accelModifiers, a[i]->accelModifiers);
    EXPECT_STREQ(b[i]->accelText, a[i]->accelText);
  }
  // The cascading set is named after the set that holds its item.
  const auto *file = DbRecOfKind<MenuItemRec>(kEnv, static_cast<Entno>(back->object), KIND_MENUITEM);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(std::string(DbRecord(kEnv, file->submenuSet)->name), "SET" + std::to_string(rec->set) + "\n");
  UI_uiapi_DestroyHMenuData(&back);

  // Without a tree the root is named after the window.
  const int32_t empty = UI_uiapi_CreatePullDownMenu(Win(2), nullptr);
  ASSERT_GT(empty, 0);
  EXPECT_EQ(std::string(DbRecord(kEnv, static_cast<Entno>(empty))->name), "MROOT" + std::to_string(Win(2)) + "\n");
  EXPECT_EQ(UI_uiapi_CreatePullDownMenu(70000, tree_), 0);
}

TEST_F(MenuTree, NodesAreAddedAtEveryKindOfPosition) {
  HMenuItem a = Node("a"), x = Node("x");
  HMenuItem *root = UI_uiapi_AddHMenuItem(nullptr, &a, 0);  // free-standing
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->next, nullptr);
  UI_uiapi_AddHMenuItem(&root, &x, -3);
  HMenuItem c = Node("c");
  UI_uiapi_AddHMenuItem(&root, &c, -3);
  const struct {
    int32_t position;
    std::vector<std::string> chain;
  } kCases[] = {
      {0, {"a", "n", "x", "c"}},
      {2, {"a", "x", "c", "n"}},
      {-3, {"a", "x", "c", "n"}},
      {-1, {"n", "a", "x", "c"}},
  };
  for (const auto &k : kCases) {
    SCOPED_TRACE(k.position);
    HMenuItem *copy = UI_uiapi_CopyHMenuData(root, nullptr);
    HMenuItem n = Node("n");
    HMenuItem *made = UI_uiapi_AddHMenuItem(&copy, &n, k.position);
    EXPECT_EQ(Labels(copy), k.chain);
    EXPECT_EQ(made->parent, nullptr);
    if (made->next != nullptr) {
      EXPECT_EQ(made->next->previous, made);
    }
    UI_uiapi_DestroyHMenuData(&copy);
  }
  // -2: the first child; beyond the chain: unlinked; a null root: unlinked.
  HMenuItem child = Node("child");
  HMenuItem *kid = UI_uiapi_AddHMenuItem(&root, &child, -2);
  EXPECT_EQ(root->firstChild, kid);
  EXPECT_EQ(kid->parent, root);
  HMenuItem *far = UI_uiapi_AddHMenuItem(&root, &child, 9);
  EXPECT_EQ(far->previous, nullptr);
  EXPECT_EQ(Labels(root), (std::vector<std::string>{"a", "x", "c"}));
  UI_uiapi_DestroyHMenuData(&far);
  HMenuItem *nothing = nullptr;
  HMenuItem *lone = UI_uiapi_AddHMenuItem(&nothing, &child, -1);
  EXPECT_EQ(nothing, nullptr);
  UI_uiapi_DestroyHMenuData(&lone);
  tree_ = root;
}

TEST_F(MenuTree, DeletingMovesTheParentsLinksAndTheRoot) {
  UI_uiapi_GetHMenuData(Win(1), &tree_);
  HMenuItem *file = tree_;
  HMenuItem *open = file->firstChild;
  file->currentChild = open;
  EXPECT_EQ(UI_uiapi_DeleteHMenuItem(&tree_, open), 0);
  EXPECT_EQ(file->firstChild, file->currentChild);
  EXPECT_EQ(file->firstChild->type, 3u);
  EXPECT_EQ(file->firstChild->previous, nullptr);
  EXPECT_EQ(UI_uiapi_DeleteHMenuItem(&tree_, tree_), 0);  // the root, with its children
  EXPECT_EQ(Labels(tree_), (std::vector<std::string>{"&Help"}));
  EXPECT_EQ(tree_->previous, nullptr);
  EXPECT_EQ(UI_uiapi_DeleteHMenuItem(&tree_, nullptr), 0);
}

TEST_F(MenuTree, AStopInAChildChainEndsOnlyThatChain) {
  UI_uiapi_GetHMenuData(Win(1), &tree_);
  std::vector<std::string> seen;
  UI_uiapi_IterateHMenu(tree_, [](HMenuItem *n, void *d) -> int32_t {
    static_cast<std::vector<std::string> *>(d)->push_back(n->label);
    return std::strcmp(n->label, "&Open") == 0 ? 1 : 0;
  }, &seen);
  EXPECT_EQ(seen, (std::vector<std::string>{"&File", "&Open", "&Help"}));
  UI_uiapi_IterateHMenu(tree_, nullptr, nullptr);  // no callback: nothing
}

TEST_F(MenuTree, StrippingRemovesTheFirstMarkerOrAWholeGroup) {
  const struct {
    const char *label, *stripped;
  } kCases[] = {{"&File && more &x", "File && more &x"}, {"Open (&O)", "Open "}, {"plain", "plain"}};
  HMenuItem *chain = nullptr;
  for (const auto &k : kCases) {
    HMenuItem n = Node(k.label);
    HMenuItem *made = UI_uiapi_AddHMenuItem(&chain, &n, -3);
    if (chain == nullptr) chain = made;
  }
  HMenuItem child = Node("&Child");
  UI_uiapi_AddHMenuItem(&chain, &child, -2);
  UI_StripHMenuMnemonics(chain);
  size_t i = 0;
  for (const HMenuItem *n = chain; n != nullptr; n = n->next, ++i) EXPECT_STREQ(n->label, kCases[i].stripped);
  EXPECT_STREQ(chain->firstChild->label, "Child");
  tree_ = chain;
}

// ---- Run-time items

TEST_F(MenuTree, ItemsAndSeparatorsAreAddedToAGeneratedMenuAtTheirPosition) {
  const Entno w = Win(1);
  DbGenWindow(kEnv, w);
  HMENU bar = GetMenu(static_cast<HWND>(DbRecord(kEnv, w)->handle));
  HMENU file = GetSubMenu(bar, 0);
  const auto *fileItem = DbRecOfKind<MenuItemRec>(kEnv, Obj(w, 3), KIND_MENUITEM);
  const auto set = static_cast<intptr_t>(fileItem->submenuSet);
  const int before = GetMenuItemCount(file);  // the hidden separator has no entry

  MenuItemDesc item{set, 4, 2, "&Print", 0, 0};
  ASSERT_EQ(UI_uiapi_CreateMenuItem(&item), 0);
  ASSERT_GT(item.item, 0);
  EXPECT_EQ(GetMenuItemCount(file), before + 1);
  char text[64] = "";
  GetMenuStringA(file, static_cast<UINT>(before), text, sizeof text, MF_BYPOSITION);
  EXPECT_STREQ(text, "&Print");
  EXPECT_EQ(GetMenuItemID(file, before), static_cast<UINT>(item.item));
  int32_t position = 0;
  EXPECT_EQ(UI_uiapi_GetMenuItemPos(static_cast<int32_t>(item.item), &position), 0);
  EXPECT_EQ(position, 4);
  EXPECT_NE(DbRecord(kEnv, static_cast<Entno>(item.item))->objectId, 0u);

  MenuSeparatorDesc sep{set, 1, 0};
  ASSERT_EQ(UI_uiapi_CreateMenuSeparator(&sep), 0);
  EXPECT_EQ(GetMenuState(file, 0, MF_BYPOSITION) & MF_SEPARATOR, static_cast<UINT>(MF_SEPARATOR));
  EXPECT_EQ(UI_uiapi_GetMenuItemPos(static_cast<int32_t>(item.item), &position), 0);
  EXPECT_EQ(position, 5);

  // A bar item, appended at count + 1.
  const auto *root = DbRecOfKind<MenuRootRec>(kEnv, Obj(w, 2), KIND_MENUROOT);
  MenuItemDesc top{root->set, 3, 0, "&Window", 1, 0};
  ASSERT_EQ(UI_uiapi_CreateMenuItem(&top), 0);
  ASSERT_EQ(GetMenuItemCount(bar), 3);
  GetMenuStringA(bar, 2, text, sizeof text, MF_BYPOSITION);
  EXPECT_STREQ(text, "&Window");
  // The name search notes each free name it tried (error 1); nothing else.
  for (const auto &[code, what] : dbtest::Errors(kEnv)) EXPECT_EQ(code, 1) << what;
}

TEST_F(MenuTree, BadDescriptorsRecordTheirErrorAndMakeNothing) {
  const Entno w = Win(1);
  const auto *root = DbRecOfKind<MenuRootRec>(kEnv, Obj(w, 2), KIND_MENUROOT);
  const intptr_t set = root->set;
  MenuItemDesc atEnd{set, 4, 0, "", 0, 0};  // two members: 4 is one too far
  MenuItemDesc zero{0, 1, 0, "x", 0, 0};
  MenuItemDesc noRecord{Win(2), 1, 0, "x", 0, 0};
  MenuItemDesc tooHigh{60000, 1, 0, "x", 0, 0};
  const struct {
    MenuItemDesc *desc;
    int32_t code;
  } kCases[] = {{nullptr, 40}, {&zero, 33}, {&atEnd, 38}, {&noRecord, 2}, {&tooHigh, 2}};
  const uint16_t highest = DbEnv(kEnv)->highest;
  for (const auto &k : kCases) {
    UIT_error_ClearErrors();
    EXPECT_EQ(UI_uiapi_CreateMenuItem(k.desc), -1);
    const auto errors = dbtest::Errors(kEnv);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].first, k.code);
  }
  EXPECT_EQ(DbEnv(kEnv)->highest, highest);
  UIT_error_ClearErrors();
  EXPECT_EQ(UI_uiapi_CreateMenuSeparator(nullptr), -1);
  MenuSeparatorDesc past{set, 0, 0};
  EXPECT_EQ(UI_uiapi_CreateMenuSeparator(&past), -1);
  int32_t position = 0;
  EXPECT_EQ(UI_uiapi_GetMenuItemPos(static_cast<int32_t>(w), &position), -1);
  const auto codes = dbtest::Errors(kEnv);
  ASSERT_EQ(codes.size(), 3u);
  EXPECT_EQ(codes[0].first, 40);
  EXPECT_EQ(codes[1].first, 38);
  EXPECT_EQ(codes[2].first, 2);
}

TEST_F(MenuTree, PopUpSettingsAreCheckedAndStored) {
  DbGenWindow(kEnv, Win(2));
  const int32_t root = UI_uiapi_CreatePopupMenu(Win(2), nullptr);
  ASSERT_GT(root, 0);
  const auto *rec = DbRecOfKind<MenuRootRec>(kEnv, static_cast<Entno>(root), KIND_MENUROOT);
  auto *set = DbRecOfKind<SetRec>(kEnv, rec->set, KIND_SET);
  EXPECT_EQ(set->extraWord, 3u);
  EXPECT_EQ(UI_uiapi_SetPopupTrackButton(root, 1), 0);
  EXPECT_EQ(set->extraWord, 1u);
  UIT_error_ClearErrors();
  EXPECT_EQ(UI_uiapi_SetPopupTrackButton(root, 2), -1);  // no error
  EXPECT_TRUE(dbtest::Errors(kEnv).empty());
  EXPECT_EQ(UI_uiapi_SetPopupTrackButton(Win(2), 1), -1);
  EXPECT_EQ(UI_uiapi_SetPopupMenuPos(root, Win(1)), 0);
  EXPECT_EQ(set->currentEntry, Win(1));
  EXPECT_EQ(UI_uiapi_SetPopupOwner(root, 60000), 0);  // any id is stored
  EXPECT_EQ(UI_uiapi_SetPopupOwner(Win(2), 1), -1);
  EXPECT_EQ(UI_uiapi_SetPopupMenuPos(root, 0), -1);
  EXPECT_EQ(dbtest::Errors(kEnv).size(), 3u);
  // A bar's set is no pop-up set.
  const auto *bar = DbRecOfKind<MenuRootRec>(kEnv, Obj(Win(1), 2), KIND_MENUROOT);
  EXPECT_EQ(UI_uiapi_SetPopupTrackButton(Obj(Win(1), 2), 3), -1);
  (void)bar;
}

}  // namespace

namespace {

// ---- Run-time QV menu entries

class QVCreate : public ::testing::Test {
 protected:
  void SetUp() override {
    if (plat_setting_get("SCREEN", nullptr) == nullptr) plat_setting_set("SCREEN", "headless");
    ASSERT_EQ(UI_uiapi_InitEnv(), 0);
    UI_uiapi_SetResourceSearchPath(PONTAL_TEST_DATA, "american");
    ASSERT_GT(UI_uiapi_LoadResourceFile("qv"), 0);
    UIT_error_StartRecordingErrors();
    UIT_error_ClearErrors();
    block_ = DbEnv(kEnv)->firstQVSysBlock;
    ASSERT_NE(block_, 0);
    group_ = DbRecOfKind<QVSysBlockRec>(kEnv, block_, KIND_QVSYSBLOCK)->firstGroup;
    menu_ = DbRecOfKind<QVMenuGroupRec>(kEnv, group_, KIND_QVMENUGROUP)->firstMenu;
  }
  static std::vector<std::string> MenuNames(Entno group) {
    std::vector<std::string> names;
    for (Entno m = DbRecOfKind<QVMenuGroupRec>(kEnv, group, KIND_QVMENUGROUP)->firstMenu; m != 0;
         m = DbNextSibling(kEnv, m))
      names.push_back(DbRecord(kEnv, m)->name);
    return names;
  }
  Entno block_ = 0, group_ = 0, menu_ = 0;
};

TEST_F(QVCreate, AnItemKeepsAGivenNameOrReturnsTheOneMadeAndItsValueIsItsObjectNumber) {
  QVMenuItemDesc named{};
  named.menu = menu_;
  named.label = "Given";
  std::strcpy(named.name, "MINE");
  ASSERT_EQ(UI_uiapi_CreateQVMenuItem(&named), 0);
  EXPECT_STREQ(named.name, "MINE");
  QVMenuItemDesc unnamed{};
  unnamed.menu = menu_;
  ASSERT_EQ(UI_uiapi_CreateQVMenuItem(&unnamed), 0);
  EXPECT_NE(unnamed.name[0], '\0');
  EXPECT_STREQ(DbRecord(kEnv, static_cast<Entno>(unnamed.item))->name, unnamed.name);
  const auto *a = DbRecOfKind<QVMenuItemRec>(kEnv, static_cast<Entno>(named.item), KIND_QVMENUITEM);
  const auto *b = DbRecOfKind<QVMenuItemRec>(kEnv, static_cast<Entno>(unnamed.item), KIND_QVMENUITEM);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a->value, b->value);
  EXPECT_EQ(a->hd.objectId, a->value);
  EXPECT_STREQ(a->label->text, "Given");

  QVMenuItemDesc zero{};
  QVMenuItemDesc notMenu{};
  notMenu.menu = group_;
  const struct {
    QVMenuItemDesc *desc;
    int32_t code;
  } kBad[] = {{nullptr, 40}, {&zero, 33}, {&notMenu, 2}};
  for (const auto &k : kBad) {
    UIT_error_ClearErrors();
    EXPECT_EQ(UI_uiapi_CreateQVMenuItem(k.desc), -1);
    const auto errors = dbtest::Errors(kEnv);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].first, k.code);
  }
}

// A group description of three menus of the given modes, two items each.
struct GroupDesc {
  uintptr_t words[UI_QVGROUP_HEAD_WORDS + 3 * UI_QVMENU_WORDS] = {};
  QVMenuGroupDesc *desc() { return reinterpret_cast<QVMenuGroupDesc *>(words); }
};

TEST_F(QVCreate, AGroupMakesItsStartMenusFirstThenItsEndMenusLastFirst) {
  static const char *const kMenus[] = {"MA", "MB", "MC"};
  static const char *const kItems[] = {"IA", "IB"};
  GroupDesc g;
  QVMenuGroupDesc *d = g.desc();
  d->head[0] = block_;
  d->head[1] = reinterpret_cast<uintptr_t>("GNEW");
  d->head[6] = 3;
  d->head[8] = 7;
  const uintptr_t modes[3] = {1, 0, 1};
  for (int m = 0; m < 3; ++m) {
    uintptr_t *menu = UI_QVGroupMenu(d, m);
    menu[1] = modes[m];
    menu[7] = reinterpret_cast<uintptr_t>(kMenus[m]);
    menu[8] = 2;
    for (int i = 0; i < 2; ++i) {
      uintptr_t *item = menu + UI_QVITEM_FIRST_WORD + i * UI_QVITEM_WORDS;
      item[1] = static_cast<uintptr_t>(10 * m + i);
      item[5] = reinterpret_cast<uintptr_t>(kItems[i]);
    }
  }
  ASSERT_EQ(UI_uiapi_CreateQVMenuGroup(d), 0);
  const auto group = static_cast<Entno>(d->head[3]);
  ASSERT_EQ(DbKind(kEnv, group), KIND_QVMENUGROUP);
  EXPECT_EQ(MenuNames(group), (std::vector<std::string>{"MB", "MC", "MA"}));
  for (int m = 0; m < 3; ++m) {
    const uintptr_t *item = UI_QVGroupMenu(d, m) + UI_QVITEM_FIRST_WORD;
    EXPECT_EQ(DbKind(kEnv, static_cast<Entno>(item[0])), KIND_QVMENUITEM) << m;
    EXPECT_EQ(DbRecOfKind<QVMenuItemRec>(kEnv, static_cast<Entno>(item[0]), KIND_QVMENUITEM)->value,
              static_cast<uint32_t>(10 * m));
  }
  const auto *level = DbRecOfKind<QVLevelRec>(
      kEnv, DbRecOfKind<QVMenuGroupRec>(kEnv, group, KIND_QVMENUGROUP)->firstLevel, KIND_QVLEVEL);
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(level->gid, 7u);

  // Twenty-five items in one menu: nothing is made.
  const uint16_t highest = DbEnv(kEnv)->highest;
  UI_QVGroupMenu(d, 2)[8] = 25;
  UIT_error_ClearErrors();
  EXPECT_EQ(UI_uiapi_CreateQVMenuGroup(d), -1);
  EXPECT_EQ(DbEnv(kEnv)->highest, highest);
  ASSERT_EQ(dbtest::Errors(kEnv).size(), 1u);
  EXPECT_EQ(dbtest::Errors(kEnv)[0].first, 33);
  d->head[1] = reinterpret_cast<uintptr_t>("");
  EXPECT_EQ(UI_uiapi_CreateQVMenuGroup(d), -1);
  EXPECT_EQ(UI_uiapi_CreateQVMenuGroup(nullptr), -1);
}

}  // namespace
