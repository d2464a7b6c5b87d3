// Tree views made in place of a placeholder of a loaded fixture and driven
// through the tree-view interface and by injected mouse and keys on the
// headless screen: creation, the id errors, items and their relations,
// data, copies and check states, the tree events with their words and
// refusals, drag and drop with auto-scroll, and handlers that take items or
// the whole tree away under a drag.
#include "pontal/uitree.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "platform/commctrl.h"
#include "pontal/db/wgtrecs.h"
#include "pontal/win32/w32hash.h"
#include "pontal/win32/w32rsrc.h"
#include "pontal/win32/w32treev.h"
#include "pontal/win32/wininfo.h"
#include "tests/pontal/api/objtest.h"
#include "tests/platform/user/shot.h"
#include "tests/pontal/win32/icnbytes.h"
#include "tests/testfolder.h"
#include "tests/platform/user/xvfb.h"
#include "tools/png.h"

// The test program compiles its files in batches, one unit each: this
// file's names stay in a namespace of its own.
namespace uitree_test {
namespace {

namespace {

constexpr uint32_t kAllOptions = UI_TREE_LINES | UI_TREE_EDIT_LABELS | UI_TREE_BUTTONS | UI_TREE_ROOT_LINES |
                                 UI_TREE_CHECK_BOXES;

using objtest::Native;
using objtest::Pump;

// One tree event as the handler saw it.
struct Call {
  uint32_t object = 0;
  uintptr_t type = 0;
  std::array<uintptr_t, 8> w{};
  std::string text;
  uintptr_t reason() const { return w[0]; }
  intptr_t item() const { return static_cast<intptr_t>(w[3]); }
  intptr_t second() const { return static_cast<intptr_t>(w[4]); }
};

struct Handler {
  std::vector<Call> calls;
  std::function<uintptr_t(const Call &)> answer;  // none: answers 1
  std::function<void(const Call &)> act;          // runs before the answer
};
Handler g_handler;

int32_t OnTreeEvent(uint32_t object, EventRecord *r, uintptr_t) {
  Call c;
  c.object = object;
  c.type = r->word[UI_EVW_TYPE];
  for (size_t i = 0; i < 8; ++i) c.w[i] = r->word[UI_EVW_TREE + i];
  if (c.w[7] != 0) c.text = reinterpret_cast<const char *>(c.w[7]);
  g_handler.calls.push_back(c);
  if (g_handler.act) g_handler.act(c);
  r->word[UI_EVW_TREE + 1] = g_handler.answer ? g_handler.answer(c) : 1;
  return 0;
}

std::vector<uintptr_t> Reasons() {
  std::vector<uintptr_t> out;
  for (const Call &c : g_handler.calls) out.push_back(c.reason());
  return out;
}

TreeItemDesc Desc(const char *text, uint32_t flags = 0, int32_t image = 0, uintptr_t data = 0) {
  TreeItemDesc d{};
  std::snprintf(d.text, sizeof d.text, "%s", text);
  d.flags = flags;
  d.image = image;
  d.selectedImage = image;
  d.data = data;
  return d;
}

class TreeApi : public ::testing::Test {
 protected:
  virtual void OpenScreen() {
    plat_setting_set("SCREEN", "headless");
    plat_clock_use_virtual(100000);
  }

  void SetUp() override {
    OpenScreen();
    if (HasFatalFailure() || IsSkipped()) return;
    unsetenv("QVAPPLRESPATH");
    unsetenv("QVLANG");
    ASSERT_EQ(UI_uiapi_InitEnv(), 0);
    UI_uiapi_SetResourceSearchPath(PONTAL_TEST_DATA, "american");
    rf_ = UI_uiapi_LoadResourceFile("trees");
    ASSERT_GT(rf_, 0);
    window_ = UI_uiapi_FindWinById(rf_, 1);
    ASSERT_EQ(UI_uiapi_InitWindow(window_), 0);
    ASSERT_EQ(UI_uiapi_MapObject(window_), 0);
    placeholder_ = UI_uiapi_FindObjectByWin(window_, 2);
    tree_ = UI_uiapi_CreateTreeview(placeholder_, 16, kAllOptions);
    ASSERT_GT(tree_, 0);
    Pump();
    g_handler = Handler{};
    UIT_error_StartRecordingErrors();
    UIT_error_ClearErrors();
  }
  void TearDown() override {
    ReleaseAll();
    objtest::DestroyNativeWindows();
  }

  static void ReleaseAll() {
    plat_inject_button(PLAT_BUTTON_LEFT, FALSE);
    plat_inject_key(VK_CONTROL, FALSE);
    Pump();
  }

  void Listen() { ASSERT_EQ(UI_uiapi_RegisterEventHandler(tree_, UI_CB_TREE, OnTreeEvent, 0), 0); }

  HWND Container() const { return Native(tree_); }
  HWND Ctl() const {
    const TreeViewExt *ext = UIP_win32_TreeViewExtOf(Container());
    return ext != nullptr ? ext->tree : nullptr;
  }

  intptr_t Add(intptr_t parent, const char *text, intptr_t position = 1, uint32_t flags = 0) {
    const TreeItemDesc d = Desc(text, flags);
    return UI_uiapi_AddTreeItem(tree_, parent, &d, position);
  }
  std::string Text(intptr_t item) const {
    TreeItemDesc d{};
    if (UI_uiapi_GetTreeItemData(tree_, item, &d) != 0) return "<none>";
    return d.text;
  }
  std::vector<std::string> Children(intptr_t parent) const {
    std::vector<std::string> out;
    intptr_t c = parent == -1 ? UI_uiapi_GetTreeItem(tree_, 0, -1) : UI_uiapi_GetTreeItem(tree_, parent, 1);
    for (; c != 0; c = UI_uiapi_GetTreeItem(tree_, c, 3)) out.push_back(Text(c));
    return out;
  }
  intptr_t Selected() const { return UI_uiapi_GetTreeItem(tree_, 0, 0); }

  // A screen point on the part of an item the tree reports with hit flag.
  POINT PointOn(intptr_t item, uint32_t flag) const {
    RECT row;
    std::memcpy(&row, &item, sizeof item);
    SendMessageA(Ctl(), TVM_GETITEMRECT, FALSE, reinterpret_cast<LPARAM>(&row));
    const int y = (row.top + row.bottom) / 2;
    for (int x = 0; x < row.right; ++x) {
      uint32_t flags = 0;
      if (UI_uiapi_GetTreeItemFromPos(tree_, x, y, &flags) == item && (flags & flag) != 0) {
        POINT p{x + 1, y};
        ClientToScreen(Ctl(), &p);
        return p;
      }
    }
    ADD_FAILURE() << "no point with flag " << flag;
    return POINT{0, 0};
  }
  static void Click(POINT p, UINT button = PLAT_BUTTON_LEFT) {
    plat_clock_advance(1000);  // never a double click
    plat_inject_mouse_move(p.x, p.y);
    plat_inject_button(button, TRUE);
    Pump();
    plat_inject_button(button, FALSE);
    Pump();
  }
  // Presses on an item's label and moves far enough for a drag.
  void BeginDrag(intptr_t item) {
    plat_clock_advance(1000);
    const POINT p = PointOn(item, UI_TREE_HIT_LABEL);
    plat_inject_mouse_move(p.x, p.y);
    plat_inject_button(PLAT_BUTTON_LEFT, TRUE);
    Pump();
    plat_inject_mouse_move(p.x + 10, p.y + 10);
    Pump();
  }
  void MoveTo(POINT p) {
    plat_inject_mouse_move(p.x, p.y);
    Pump();
  }
  static void Release() {
    plat_inject_button(PLAT_BUTTON_LEFT, FALSE);
    Pump();
  }
  bool Dragging() const {
    const TreeViewExt *ext = UIP_win32_TreeViewExtOf(Container());
    return ext != nullptr && ext->dragImage != nullptr;
  }
  intptr_t DropTarget() const {
    return reinterpret_cast<intptr_t>(SendMessageA(Ctl(), TVM_GETNEXTITEM, TVGN_DROPHILITE, 0));
  }

  int32_t rf_ = 0, window_ = 0, placeholder_ = 0, tree_ = 0;
};

// ---- Creation ----

TEST_F(TreeApi, ATreeViewTakesThePlaceholdersPlaceAndIsGeneratedAsItWas) {
  EXPECT_NE(tree_, placeholder_);
  EXPECT_NE(DbKind(1, static_cast<Entno>(placeholder_)), KIND_TEXTAREA);
  const auto *rec = reinterpret_cast<const TreeViewRec *>(DbRecord(1, static_cast<Entno>(tree_)));
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(DbKind(1, static_cast<Entno>(tree_)), KIND_TREEVIEW);
  EXPECT_STREQ(rec->hd.name, "T_PLACE");
  EXPECT_EQ(rec->hd.parent, window_);
  EXPECT_EQ(rec->hd.box.w, 200);
  EXPECT_EQ(rec->hd.help != nullptr ? rec->hd.help->helpKey : 0u, 77u);
  EXPECT_EQ(rec->imageSize, 16u);
  EXPECT_EQ(rec->treeFlags, kAllOptions);
  HWND container = Container();
  ASSERT_NE(container, nullptr);
  char cls[32] = "";
  GetClassNameA(container, cls, sizeof cls);
  EXPECT_STREQ(cls, "UIP_TREEVIEWCLASS");
  const WinInfo *info = UIP_win32_win_info(container);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->kind, UIP_WI_TREEVIEW);
  EXPECT_EQ(info->inner, Ctl());
  GetClassNameA(Ctl(), cls, sizeof cls);
  EXPECT_STREQ(cls, "SysTreeView32");
  const auto style = static_cast<DWORD>(GetWindowLongA(Ctl(), GWL_STYLE));
  for (DWORD bit : std::initializer_list<DWORD>{TVS_HASLINES, TVS_EDITLABELS, TVS_HASBUTTONS, TVS_LINESATROOT,
                                                TVS_CHECKBOXES, TVS_SHOWSELALWAYS, WS_BORDER})
    EXPECT_NE(style & bit, 0u) << bit;
  int cx = 0, cy = 0;
  const auto list = reinterpret_cast<HIMAGELIST>(SendMessageA(Ctl(), TVM_GETIMAGELIST, TVSIL_NORMAL, 0));
  ASSERT_TRUE(ImageList_GetIconSize(list, &cx, &cy));
  EXPECT_EQ(cx, 16);
  // The tree fills the container's client area, also after a resize.
  for (int grow : {0, 30}) {
    if (grow != 0) SetWindowPos(container, nullptr, 0, 0, 200 + grow, 152 + grow, SWP_NOMOVE | SWP_NOZORDER);
    RECT client, inner;
    GetClientRect(container, &client);
    GetWindowRect(Ctl(), &inner);
    EXPECT_EQ(inner.right - inner.left, client.right) << grow;
    EXPECT_EQ(inner.bottom - inner.top, client.bottom) << grow;
  }
}

TEST_F(TreeApi, AnUngeneratedPlaceholderGivesTheEntityOnlyUntilItsWindowIsGenerated) {
  const int32_t later = UI_uiapi_FindWinById(rf_, 2);
  const int32_t tree = UI_uiapi_CreateTreeview(UI_uiapi_FindObjectByWin(later, 1), 24, UI_TREE_CHECK_BOXES);
  ASSERT_GT(tree, 0);
  EXPECT_EQ(Native(tree), nullptr);
  // Deleting the windowless placeholder is reported (error 1) by the
  // database; the item operations add nothing.
  UIT_error_ClearErrors();
  const TreeItemDesc d = Desc("x");
  EXPECT_EQ(UI_uiapi_AddTreeItem(tree, -1, &d, 1), -1);
  EXPECT_EQ(UI_uiapi_GetTreeItemCheckState(tree, 5), -1);
  for (const auto &[code, text] : dbtest::Errors(1)) ADD_FAILURE() << code << " " << text;
  ASSERT_EQ(UI_uiapi_InitWindow(later), 0);
  ASSERT_NE(Native(tree), nullptr);
  const intptr_t item = UI_uiapi_AddTreeItem(tree, -1, &d, 1);
  EXPECT_GT(item, 0);
  EXPECT_EQ(UI_uiapi_GetTreeItemCheckState(tree, item), 0);  // a check box, unchecked
  EXPECT_EQ(UI_uiapi_SetTreeItemCheckState(tree, item, 3), 0);
  EXPECT_EQ(UI_uiapi_GetTreeItemCheckState(tree, item), 1);
}

TEST_F(TreeApi, BadIdsAndPlaceholders) {
  const EntDB *db = DbEnv(1);
  const auto beyond = static_cast<int32_t>(db->highest) + 1;
  EXPECT_EQ(UI_uiapi_CreateTreeview(-1, 16, 0), -1);
  EXPECT_EQ(UI_uiapi_CreateTreeview(placeholder_, 16, 0), -1);  // deleted already
  EXPECT_EQ(UI_uiapi_CreateTreeview(beyond, 16, 0), -1);
  EXPECT_TRUE(dbtest::Errors(1).empty());
  TreeItemDesc d = Desc("x");
  for (int32_t id : {0, beyond, -5}) {
    UIT_error_ClearErrors();
    EXPECT_EQ(UI_uiapi_AddTreeItem(id, -1, &d, 1), -1) << id;
    EXPECT_EQ(UI_uiapi_GetTreeItem(id, 0, 0), -1) << id;
    EXPECT_EQ(UI_uiapi_GetTreeItemData(id, 1, &d), -1) << id;
    EXPECT_EQ(UI_uiapi_SetTreeItemCheckState(id, 1, 0), -1) << id;
    EXPECT_EQ(UI_uiapi_AddTreeviewImage(id, "x"), -1) << id;
    const auto errors = dbtest::Errors(1);
    ASSERT_EQ(errors.size(), 5u) << id;
    for (const auto &[code, text] : errors) EXPECT_EQ(code, 2) << text;
  }
  // A window that is no tree view answers -1 itself.
  EXPECT_EQ(UI_uiapi_AddTreeItem(window_, -1, &d, 1), -1);
  EXPECT_EQ(UI_uiapi_GetTreeItemData(tree_, 0, &d), -1);
  EXPECT_EQ(UI_uiapi_EditTreeItemLabel(tree_, 0), -1);
}

// ---- Items ----

TEST_F(TreeApi, ItemsGoFirstLastOrAfterAnItemAndAreWalkedByRelation) {
  const intptr_t b = Add(-1, "B");
  const intptr_t a = Add(-1, "A", 0);
  const intptr_t c = Add(-1, "C", b);
  const intptr_t c1 = Add(c, "C1");
  const intptr_t c2 = Add(c, "C2");
  EXPECT_EQ(Children(-1), (std::vector<std::string>{"A", "B", "C"}));
  TreeItemDesc open = Desc("C", UI_TREE_ITEM_EXPANDED | UI_TREE_ITEM_SELECTED);
  ASSERT_EQ(UI_uiapi_SetTreeItemData(tree_, c, &open), 0);
  struct Row {
    intptr_t from;
    int32_t relation;
    intptr_t expected;
  } rows[] = {{0, -1, a}, {0, 0, c},  {c, 1, c1}, {0, 2, a},  {a, 3, b},  {c1, 4, c2},
              {c1, 5, c}, {b, 6, a},  {c1, 7, c}, {c2, 3, 0}, {a, 5, 0},  {a, 8, 0},  {a, -2, 0}};
  for (const Row &r : rows)
    EXPECT_EQ(UI_uiapi_GetTreeItem(tree_, r.from, r.relation), r.expected) << r.from << " " << r.relation;
}

TEST_F(TreeApi, ItemDataRoundTripsWithPointerSizedDataAndTextsAreCutAt1024) {
  const uintptr_t data = static_cast<uintptr_t>(0xFEDCBA9876543210ull);
  TreeItemDesc in = Desc("Label", UI_TREE_ITEM_BOLD, 3, data);
  in.selectedImage = 4;
  const intptr_t item = UI_uiapi_AddTreeItem(tree_, -1, &in, 1);
  ASSERT_GT(item, 0);
  TreeItemDesc out{};
  ASSERT_EQ(UI_uiapi_GetTreeItemData(tree_, item, &out), 0);
  EXPECT_STREQ(out.text, "Label");
  EXPECT_EQ(out.flags, static_cast<uint32_t>(UI_TREE_ITEM_BOLD));
  EXPECT_EQ(out.image, 3);
  EXPECT_EQ(out.selectedImage, 4);
  EXPECT_EQ(out.data, data);
  // A text filling the whole field without a NUL is read as 1024 characters.
  std::memset(in.text, 'x', sizeof in.text);
  in.flags = 0;
  ASSERT_EQ(UI_uiapi_SetTreeItemData(tree_, item, &in), 0);
  std::memset(&out, 0x55, sizeof out);
  ASSERT_EQ(UI_uiapi_GetTreeItemData(tree_, item, &out), 0);
  EXPECT_EQ(std::strlen(out.text), 1024u);
  EXPECT_EQ(out.flags, 0u);  // bold taken away again
  // An item the tree does not hold.
  EXPECT_EQ(UI_uiapi_GetTreeItemData(tree_, item + 0x1000, &out), -1);
}

TEST_F(TreeApi, AnExpandedFlagOnAChildlessItemShowsLaterChildrenAtOnce) {
  const intptr_t parent = Add(-1, "Parent", 1, UI_TREE_ITEM_EXPANDED);
  EXPECT_EQ(Children(parent), std::vector<std::string>{});  // the stand-in child is gone
  const intptr_t child = Add(parent, "Child");
  EXPECT_EQ(UI_uiapi_GetTreeItem(tree_, parent, 4), child);  // visible right below
  TreeItemDesc out{};
  ASSERT_EQ(UI_uiapi_GetTreeItemData(tree_, parent, &out), 0);
  EXPECT_EQ(out.flags & UI_TREE_ITEM_EXPANDED, static_cast<uint32_t>(UI_TREE_ITEM_EXPANDED));
}

TEST_F(TreeApi, PointsGiveTheirItemAndHitFlags) {
  const intptr_t a = Add(-1, "A");
  RECT client;
  GetClientRect(Ctl(), &client);
  POINT on = PointOn(a, UI_TREE_HIT_LABEL);
  ScreenToClient(Ctl(), &on);
  struct Row {
    const char *what;
    POINT at;
    uint32_t flags;
    intptr_t item;
  } rows[] = {{"on the label", on, UI_TREE_HIT_ON_ITEM | UI_TREE_HIT_LABEL, a},
              {"right of the label", {client.right - 2, on.y}, UI_TREE_HIT_RIGHT_OF_LABEL, a},
              {"below the last item", {on.x, client.bottom - 2}, UI_TREE_HIT_NOWHERE, 0},
              {"above the tree", {on.x, -3}, UI_TREE_HIT_ABOVE, 0},
              {"below the tree", {on.x, client.bottom + 3}, UI_TREE_HIT_BELOW, 0},
              {"left of the tree", {-3, on.y}, UI_TREE_HIT_LEFT, 0},
              {"right of the tree", {client.right + 3, on.y}, UI_TREE_HIT_RIGHT, 0}};
  for (const Row &r : rows) {
    uint32_t flags = 0xFFFF;
    EXPECT_EQ(UI_uiapi_GetTreeItemFromPos(tree_, r.at.x, r.at.y, &flags), r.item) << r.what;
    EXPECT_EQ(flags, r.flags) << r.what;
  }
  EXPECT_EQ(UI_uiapi_GetTreeItemFromPos(tree_, on.x, on.y, nullptr), a);
}

TEST_F(TreeApi, DeletingOneItemAllItemsOrTheImages) {
  const intptr_t a = Add(-1, "A");
  Add(a, "A1");
  Add(-1, "B");
  EXPECT_EQ(UI_uiapi_DeleteTreeItem(tree_, a), 0);
  EXPECT_EQ(Children(-1), std::vector<std::string>{"B"});
  const auto before = reinterpret_cast<HIMAGELIST>(SendMessageA(Ctl(), TVM_GETIMAGELIST, TVSIL_NORMAL, 0));
  EXPECT_EQ(UI_uiapi_DeleteTreeItem(tree_, -2), 0);
  const auto after = reinterpret_cast<HIMAGELIST>(SendMessageA(Ctl(), TVM_GETIMAGELIST, TVSIL_NORMAL, 0));
  EXPECT_NE(after, before);
  int cx = 0, cy = 0;
  ASSERT_TRUE(ImageList_GetIconSize(after, &cx, &cy));
  EXPECT_EQ(cx, 16);
  EXPECT_EQ(ImageList_GetImageCount(after), 0);
  EXPECT_EQ(Children(-1), std::vector<std::string>{"B"});
  EXPECT_EQ(UI_uiapi_DeleteTreeItem(tree_, -1), 0);
  EXPECT_EQ(Children(-1), std::vector<std::string>{});
}

TEST_F(TreeApi, CopiesGoAfterTheTargetWithTheirChildrenButNeverIntoThemselves) {
  const intptr_t a = Add(-1, "A");
  const intptr_t a1 = Add(a, "A1");
  Add(a1, "A1x");
  const intptr_t b = Add(-1, "B");
  EXPECT_EQ(UI_uiapi_CopyTreeItem(tree_, a, a1, 0), 0);  // into its own subtree
  const intptr_t self = UI_uiapi_CopyTreeItem(tree_, a, a, 0);
  ASSERT_GT(self, 0);
  EXPECT_EQ(Children(-1), (std::vector<std::string>{"A", "A", "B"}));
  EXPECT_EQ(Children(UI_uiapi_GetTreeItem(tree_, self, 1)), std::vector<std::string>{"A1x"});
  // A move: the copy after B, the source gone; labels are copied whole.
  const std::string longLabel(1000, 'L');
  const TreeItemDesc d = Desc(longLabel.c_str());
  ASSERT_EQ(UI_uiapi_SetTreeItemData(tree_, a1, &d), 0);
  const intptr_t moved = UI_uiapi_CopyTreeItem(tree_, a1, b, 1);
  ASSERT_GT(moved, 0);
  EXPECT_EQ(Children(-1), (std::vector<std::string>{"A", "A", "B", longLabel}));
  EXPECT_EQ(Children(a), std::vector<std::string>{});
  EXPECT_EQ(UI_uiapi_CopyTreeItem(tree_, a1, b, 0), 0);  // a1 is gone
}

TEST_F(TreeApi, CheckStatesSetSubtreesDeepestFirstAndTellEachItem) {
  Listen();
  const intptr_t top = Add(-1, "Top");
  const intptr_t mid = Add(top, "Mid");
  const intptr_t leaf = Add(mid, "Leaf");
  const intptr_t side = Add(top, "Side");
  EXPECT_EQ(UI_uiapi_SetTreeItemCheckState(tree_, top, 1), 0);
  const std::vector<intptr_t> order{leaf, mid, side, top};
  ASSERT_EQ(g_handler.calls.size(), order.size());
  for (size_t i = 0; i < order.size(); ++i) {
    const Call &c = g_handler.calls[i];
    EXPECT_EQ(c.object, static_cast<uint32_t>(tree_));
    EXPECT_EQ(c.type, static_cast<uintptr_t>(UI_EV_TREE));
    EXPECT_EQ(c.reason(), static_cast<uintptr_t>(UI_TREE_CHECK_CHANGED));
    EXPECT_EQ(c.item(), order[i]);
    EXPECT_EQ(c.w[2], 1u);
  }
  for (intptr_t item : order) EXPECT_EQ(UI_uiapi_GetTreeItemCheckState(tree_, item), 1);
  g_handler.calls.clear();
  EXPECT_EQ(UI_uiapi_SetTreeItemCheckState(tree_, mid, 2), 0);  // the item alone, unchecked
  ASSERT_EQ(g_handler.calls.size(), 1u);
  EXPECT_EQ(g_handler.calls[0].w[2], 0u);
  EXPECT_EQ(UI_uiapi_GetTreeItemCheckState(tree_, mid), 0);
  EXPECT_EQ(UI_uiapi_GetTreeItemCheckState(tree_, leaf), 1);
  EXPECT_EQ(UI_uiapi_SetTreeItemCheckState(tree_, mid, 4), -1);
}

// Registers an archive of two 32-pixel icons, "Leaf" all red and "Folder"
// all blue: its path.
std::string RegisterIcons() {
  using namespace icnbytes;
  const std::string dir = TestFolder("uitree");
  const IconImage red{32, 32, 24, {}, [](int, int) -> uint32_t { return 0xFF0000; }};
  const IconImage blue{32, 32, 24, {}, [](int, int) -> uint32_t { return 0x0000FF; }};
  const Bytes bytes = archive({{'I', "Leaf", icon_file({red})}, {'I', "Folder", icon_file({blue})}});
  const std::string path = dir + "/trees.icn";
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  EXPECT_GT(UIP_win32_load_resource_file(path.c_str()), 0);
  return path;
}

TEST_F(TreeApi, ImagesComeFromTheResourceSourcesAtTheListsSize) {
  const std::string path = RegisterIcons();
  EXPECT_EQ(UI_uiapi_AddTreeviewImage(tree_, "Leaf"), 0);
  EXPECT_EQ(UI_uiapi_AddTreeviewImage(tree_, "Leaf"), 1);
  EXPECT_EQ(UI_uiapi_AddTreeviewImage(tree_, "Unknown"), 0);
  EXPECT_EQ(UI_uiapi_AddTreeviewImage(tree_, ""), 0);
  EXPECT_EQ(UI_uiapi_AddTreeviewImage(tree_, nullptr), 0);
  const auto list = reinterpret_cast<HIMAGELIST>(SendMessageA(Ctl(), TVM_GETIMAGELIST, TVSIL_NORMAL, 0));
  EXPECT_EQ(ImageList_GetImageCount(list), 2);
  UIP_win32_free_registered_file(path.c_str());
}

// ---- Tree events ----

TEST_F(TreeApi, SelectionAndExpansionEventsCarryTheirWordsAndMayBeRefused) {
  const intptr_t a = Add(-1, "A");
  const intptr_t a1 = Add(a, "A1");
  const intptr_t b = Add(-1, "B");
  Listen();
  Click(PointOn(b, UI_TREE_HIT_LABEL));
  ASSERT_EQ(Reasons(), (std::vector<uintptr_t>{UI_TREE_SELECTING, UI_TREE_SELECTED}));
  for (const Call &c : g_handler.calls) {
    EXPECT_EQ(c.item(), b);
    EXPECT_EQ(c.second(), 0);
    EXPECT_EQ(c.w[2], 9u);  // by mouse
  }
  EXPECT_EQ(Selected(), b);
  // Keys: flag 10; a refused change keeps the selection.
  g_handler.calls.clear();
  plat_inject_key(VK_UP, TRUE);
  plat_inject_key(VK_UP, FALSE);
  Pump();
  ASSERT_EQ(Reasons(), (std::vector<uintptr_t>{UI_TREE_SELECTING, UI_TREE_SELECTED}));
  EXPECT_EQ(g_handler.calls[1].w[2], 10u);
  EXPECT_EQ(g_handler.calls[1].item(), a);
  EXPECT_EQ(g_handler.calls[1].second(), b);
  g_handler.answer = [](const Call &) -> uintptr_t { return 0; };
  g_handler.calls.clear();
  Click(PointOn(b, UI_TREE_HIT_LABEL));
  EXPECT_EQ(Reasons(), std::vector<uintptr_t>{UI_TREE_SELECTING});
  EXPECT_EQ(Selected(), a);
  // Expansion by the button: refused, then allowed (flag 1 expand, 2 collapse).
  g_handler.calls.clear();
  Click(PointOn(a, UI_TREE_HIT_BUTTON));
  EXPECT_EQ(Reasons(), std::vector<uintptr_t>{UI_TREE_EXPANDING});
  EXPECT_EQ(UI_uiapi_GetTreeItem(tree_, a, 4), b);
  g_handler.answer = nullptr;
  g_handler.calls.clear();
  Click(PointOn(a, UI_TREE_HIT_BUTTON));
  ASSERT_EQ(Reasons(), (std::vector<uintptr_t>{UI_TREE_EXPANDING, UI_TREE_EXPANDED}));
  EXPECT_EQ(g_handler.calls[1].item(), a);
  EXPECT_EQ(g_handler.calls[1].w[2], 1u);
  EXPECT_EQ(UI_uiapi_GetTreeItem(tree_, a, 4), a1);
  g_handler.calls.clear();
  Click(PointOn(a, UI_TREE_HIT_BUTTON));
  ASSERT_EQ(Reasons(), (std::vector<uintptr_t>{UI_TREE_EXPANDING, UI_TREE_EXPANDED}));
  EXPECT_EQ(g_handler.calls[1].w[2], 2u);
}

TEST_F(TreeApi, AHandlerThatDoesNotAnswerRefusesAndNoHandlerRefusesNothing) {
  const intptr_t a = Add(-1, "A");
  Add(a, "A1");
  const intptr_t b = Add(-1, "B");
  Click(PointOn(b, UI_TREE_HIT_LABEL));  // no handler
  EXPECT_EQ(Selected(), b);
  ASSERT_EQ(UI_uiapi_RegisterEventHandler(tree_, UI_CB_TREE, [](uint32_t, EventRecord *, uintptr_t) -> int32_t {
              return 0;
            }, 0), 0);
  Click(PointOn(a, UI_TREE_HIT_LABEL));
  EXPECT_EQ(Selected(), b);
  Click(PointOn(a, UI_TREE_HIT_BUTTON));
  EXPECT_EQ(UI_uiapi_GetTreeItem(tree_, a, 4), b);  // not expanded
  UI_uiapi_EditTreeItemLabel(tree_, b);
  EXPECT_EQ(SendMessageA(Ctl(), TVM_GETEDITCONTROL, 0, 0), 0);
}

TEST_F(TreeApi, LabelEditsAreAskedForAtBothEnds) {
  const intptr_t a = Add(-1, "Old");
  Listen();
  g_handler.answer = [](const Call &c) -> uintptr_t { return c.reason() == UI_TREE_EDIT_BEGIN ? 0 : 1; };
  EXPECT_EQ(UI_uiapi_EditTreeItemLabel(tree_, a), 0);
  EXPECT_EQ(Reasons(), std::vector<uintptr_t>{UI_TREE_EDIT_BEGIN});
  EXPECT_EQ(SendMessageA(Ctl(), TVM_GETEDITCONTROL, 0, 0), 0);
  // Typed text refused at the end, then accepted.
  for (uintptr_t endAnswer : {0u, 1u}) {
    g_handler.answer = [endAnswer](const Call &c) -> uintptr_t {
      return c.reason() == UI_TREE_EDIT_END ? endAnswer : 1;
    };
    g_handler.calls.clear();
    ASSERT_EQ(UI_uiapi_EditTreeItemLabel(tree_, a), 0);
    auto edit = reinterpret_cast<HWND>(SendMessageA(Ctl(), TVM_GETEDITCONTROL, 0, 0));
    ASSERT_NE(edit, nullptr);
    SetWindowTextA(edit, "New");
    plat_inject_key(VK_RETURN, TRUE);
    plat_inject_key(VK_RETURN, FALSE);
    Pump();
    // The edit selects the item first when it is not.
    std::erase_if(g_handler.calls, [](const Call &c) { return c.reason() == UI_TREE_SELECTING || c.reason() == UI_TREE_SELECTED; });
    ASSERT_EQ(Reasons(), (std::vector<uintptr_t>{UI_TREE_EDIT_BEGIN, UI_TREE_EDIT_END}));
    EXPECT_EQ(g_handler.calls[1].item(), a);
    EXPECT_EQ(g_handler.calls[1].text, "New");
    EXPECT_EQ(Text(a), endAnswer == 1 ? "New" : "Old");
  }
}

TEST_F(TreeApi, ACheckBoxClickTellsTheItemThenEachDescendantAndMayBeRefused) {
  const intptr_t top = Add(-1, "Top");
  const intptr_t kid = Add(top, "Kid");
  const intptr_t grandkid = Add(kid, "Grandkid");
  Listen();
  const POINT box = PointOn(top, UI_TREE_HIT_STATE_ICON);
  Click(box);
  ASSERT_EQ(g_handler.calls.size(), 3u);
  const std::vector<intptr_t> order{top, grandkid, kid};
  POINT inTree = box;
  ScreenToClient(Ctl(), &inTree);
  for (size_t i = 0; i < order.size(); ++i) {
    EXPECT_EQ(g_handler.calls[i].reason(), static_cast<uintptr_t>(UI_TREE_CHECK_CHANGED));
    EXPECT_EQ(g_handler.calls[i].item(), order[i]);
    EXPECT_EQ(g_handler.calls[i].w[2], 1u);
  }
  EXPECT_EQ(static_cast<int32_t>(g_handler.calls[0].w[5]), inTree.x);
  EXPECT_EQ(static_cast<int32_t>(g_handler.calls[0].w[6]), inTree.y);
  for (intptr_t item : order) EXPECT_EQ(UI_uiapi_GetTreeItemCheckState(tree_, item), 1);
  // Refused: nothing changes and the descendants are not told.
  g_handler.answer = [](const Call &) -> uintptr_t { return 0; };
  g_handler.calls.clear();
  Click(box);
  EXPECT_EQ(g_handler.calls.size(), 1u);
  for (intptr_t item : order) EXPECT_EQ(UI_uiapi_GetTreeItemCheckState(tree_, item), 1);
}

// ---- Drag and drop ----

TEST_F(TreeApi, ADropOnAnswerOneMovesTheItemAfterTheTarget) {
  const intptr_t a = Add(-1, "A");
  Add(a, "A1");
  const intptr_t b = Add(-1, "B");
  Add(-1, "C");
  Listen();
  BeginDrag(a);
  ASSERT_TRUE(Dragging());
  ASSERT_EQ(Reasons(), (std::vector<uintptr_t>{UI_TREE_SELECTING, UI_TREE_SELECTED, UI_TREE_DRAG_BEGIN}));
  const Call &begin = g_handler.calls[2];
  EXPECT_EQ(begin.item(), a);
  EXPECT_EQ(begin.w[2], 1u);  // a move
  const POINT over = PointOn(b, UI_TREE_HIT_LABEL);
  MoveTo(over);
  EXPECT_EQ(DropTarget(), b);
  EXPECT_EQ(GetCapture(), Container());
  POINT image{0, 0};
  ASSERT_NE(ImageList_GetDragImage(&image, nullptr), nullptr);  // the drag image follows the pointer
  EXPECT_EQ(image.x, over.x);
  EXPECT_EQ(image.y, over.y);
  g_handler.calls.clear();
  Release();
  EXPECT_FALSE(Dragging());
  EXPECT_EQ(DropTarget(), 0);
  ASSERT_EQ(Reasons(), (std::vector<uintptr_t>{UI_TREE_DROP, UI_TREE_DROPPED}));
  EXPECT_EQ(g_handler.calls[0].item(), a);
  EXPECT_EQ(g_handler.calls[0].second(), b);
  EXPECT_EQ(g_handler.calls[0].w[2], 1u);
  EXPECT_EQ(Children(-1), (std::vector<std::string>{"B", "A", "C"}));
  const intptr_t copy = UI_uiapi_GetTreeItem(tree_, b, 3);
  EXPECT_EQ(g_handler.calls[1].item(), copy);
  EXPECT_EQ(g_handler.calls[1].second(), a);
  EXPECT_EQ(Children(copy), std::vector<std::string>{"A1"});
}

TEST_F(TreeApi, DropsThatAreNotCarriedOut) {
  struct Case {
    const char *what;
    bool handler;
    uintptr_t dropAnswer;
    bool ontoChild;
  } cases[] = {{"answer 0", true, 0, false},
               {"answer 2", true, 2, false},
               {"no handler", false, 0, false},
               {"onto its own child", true, 1, true}};
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    UI_uiapi_DeleteTreeItem(tree_, -1);
    const intptr_t a = Add(-1, "A", 1, UI_TREE_ITEM_EXPANDED);
    const intptr_t a1 = Add(a, "A1");
    const intptr_t b = Add(-1, "B");
    UI_uiapi_UnregisterEventHandler(tree_, UI_CB_TREE, OnTreeEvent);
    if (k.handler) Listen();
    g_handler = Handler{};
    g_handler.answer = [&k](const Call &c) -> uintptr_t { return c.reason() == UI_TREE_DROP ? k.dropAnswer : 1; };
    BeginDrag(a);
    ASSERT_TRUE(Dragging());
    MoveTo(PointOn(k.ontoChild ? a1 : b, UI_TREE_HIT_LABEL));
    Release();
    EXPECT_FALSE(Dragging());
    EXPECT_EQ(Children(-1), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(Children(a), std::vector<std::string>{"A1"});
    for (const Call &c : g_handler.calls) EXPECT_NE(c.reason(), static_cast<uintptr_t>(UI_TREE_DROPPED));
  }
}

TEST_F(TreeApi, CtrlMakesADragACopy) {
  const intptr_t a = Add(-1, "A");
  const intptr_t b = Add(-1, "B");
  Listen();
  plat_inject_key(VK_CONTROL, TRUE);
  BeginDrag(a);
  ASSERT_TRUE(Dragging());
  EXPECT_EQ(g_handler.calls.back().w[2], 0u);
  MoveTo(PointOn(b, UI_TREE_HIT_LABEL));
  g_handler.calls.clear();
  Release();
  plat_inject_key(VK_CONTROL, FALSE);
  Pump();
  ASSERT_FALSE(g_handler.calls.empty());
  EXPECT_EQ(g_handler.calls[0].w[2], 0u);
  EXPECT_EQ(Children(-1), (std::vector<std::string>{"A", "B", "A"}));
}

TEST_F(TreeApi, ARefusedDragNeverStartsAndADragEndsWhenItsButtonIsGoneAtAMove) {
  const intptr_t a = Add(-1, "A");
  Add(-1, "B");
  Listen();
  g_handler.answer = [](const Call &c) -> uintptr_t { return c.reason() == UI_TREE_DRAG_BEGIN ? 0 : 1; };
  BeginDrag(a);
  EXPECT_FALSE(Dragging());
  Release();
  g_handler.answer = nullptr;
  BeginDrag(a);
  ASSERT_TRUE(Dragging());
  // A move that reports no button ends the drag without a drop.
  g_handler.calls.clear();
  SendMessageA(Container(), WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
  EXPECT_FALSE(Dragging());
  EXPECT_NE(GetCapture(), Container());
  EXPECT_TRUE(g_handler.calls.empty());
}

TEST_F(TreeApi, HoldingThePointerBelowTheTreeScrollsSlowlyNearItAndFastFurtherAway) {
  std::vector<intptr_t> items;
  for (int i = 0; i < 40; ++i) items.push_back(Add(-1, ("Item " + std::to_string(i)).c_str()));
  BeginDrag(items[0]);
  ASSERT_TRUE(Dragging());
  RECT r;
  GetWindowRect(Ctl(), &r);
  const int margin = GetSystemMetrics(SM_CYHSCROLL);
  auto firstRow = [&] {
    const intptr_t first = UI_uiapi_GetTreeItem(tree_, 0, 2);
    return static_cast<int>(std::find(items.begin(), items.end(), first) - items.begin());
  };
  struct Zone {
    const char *what;
    int y;
    int ms;  // between two lines
  } zones[] = {{"just below", r.bottom + margin / 2, 225}, {"far below", r.bottom + margin + 20, 75}};
  for (const Zone &z : zones) {
    SCOPED_TRACE(z.what);
    MoveTo(POINT{(r.left + r.right) / 2, z.y});
    std::vector<int> rows;
    for (int tick = 0; tick < 9; ++tick) {
      plat_clock_advance(UIP_TREE_SCROLL_MS);
      Pump();
      rows.push_back(firstRow());
    }
    const int lines = rows.back() - rows.front();
    EXPECT_EQ(lines, (8 * UIP_TREE_SCROLL_MS) / z.ms) << ::testing::PrintToString(rows);
    // The last visible item is the drop target.
    const auto visible = static_cast<int>(SendMessageA(Ctl(), TVM_GETVISIBLECOUNT, 0, 0));
    EXPECT_EQ(DropTarget(), items[static_cast<size_t>(rows.back() + visible - 1)]);
  }
  // Back inside: no scrolling.
  MoveTo(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  const int before = firstRow();
  for (int tick = 0; tick < 6; ++tick) {
    plat_clock_advance(UIP_TREE_SCROLL_MS);
    Pump();
  }
  EXPECT_EQ(firstRow(), before);
  Release();
  EXPECT_FALSE(Dragging());
}

TEST_F(TreeApi, RightAndMiddleButtonsNeverReachTheTreeControl) {
  const intptr_t a = Add(-1, "A");
  HWND button = Native(UI_uiapi_FindObjectByWin(window_, 3));
  // A press the tree control saw would take the focus and the capture.
  for (UINT b : {static_cast<UINT>(PLAT_BUTTON_RIGHT), static_cast<UINT>(PLAT_BUTTON_MIDDLE)}) {
    SetFocus(button);
    Click(PointOn(a, UI_TREE_HIT_LABEL), b);
    EXPECT_EQ(GetFocus(), button) << b;
  }
  Click(PointOn(a, UI_TREE_HIT_LABEL));
  EXPECT_EQ(GetFocus(), Ctl());
}

// ---- Handlers that take things away ----

TEST_F(TreeApi, AHandlerDeletingTheDraggedItemAtTheDrop) {
  const intptr_t a = Add(-1, "A");
  Add(a, "A1");
  const intptr_t b = Add(-1, "B");
  Listen();
  g_handler.act = [this](const Call &c) {
    if (c.reason() == UI_TREE_DROP) UI_uiapi_DeleteTreeItem(tree_, c.item());
  };
  BeginDrag(a);
  MoveTo(PointOn(b, UI_TREE_HIT_LABEL));
  Release();
  EXPECT_FALSE(Dragging());
  EXPECT_EQ(Children(-1), std::vector<std::string>{"B"});
  EXPECT_EQ(Reasons().back(), static_cast<uintptr_t>(UI_TREE_DROP));
}

TEST_F(TreeApi, AHandlerDeletingTheDraggedItemAsTheDragBegins) {
  const intptr_t a = Add(-1, "A");
  Add(-1, "B");
  Listen();
  g_handler.act = [this](const Call &c) {
    if (c.reason() == UI_TREE_DRAG_BEGIN) UI_uiapi_DeleteTreeItem(tree_, c.item());
  };
  BeginDrag(a);
  EXPECT_FALSE(Dragging());
  Release();
  EXPECT_EQ(Children(-1), std::vector<std::string>{"B"});
}

class TreeDestroyed : public TreeApi, public ::testing::WithParamInterface<uintptr_t> {};

TEST_P(TreeDestroyed, AHandlerDestroyingTheTreeViewMidDrag) {
  const intptr_t a = Add(-1, "A");
  const intptr_t b = Add(-1, "B");
  Listen();
  HWND container = Container();
  const uintptr_t when = GetParam();
  g_handler.act = [when, container](const Call &c) {
    if (c.reason() == when) DestroyWindow(container);
  };
  const POINT target = PointOn(b, UI_TREE_HIT_LABEL);
  BeginDrag(a);
  MoveTo(target);
  Release();
  EXPECT_FALSE(IsWindow(container));
  EXPECT_NE(GetCapture(), container);
  EXPECT_EQ(ImageList_GetDragImage(nullptr, nullptr), nullptr);
  plat_clock_advance(1000);
  Pump();
}

INSTANTIATE_TEST_SUITE_P(AtTheDragsStartAndAtTheDrop, TreeDestroyed,
                         ::testing::Values(static_cast<uintptr_t>(UI_TREE_DRAG_BEGIN),
                                           static_cast<uintptr_t>(UI_TREE_DROP)));

// A tree with lines, buttons, check boxes, images and a drop target on a
// private X server, kept in the build folder as tree_look_x11.png for a
// look by eye.
class TreeX11 : public TreeApi {
 protected:
  void OpenScreen() override { screen_.Open("640x480x24"); }
  void TearDown() override {
    TreeApi::TearDown();
    screen_.Close();
  }
  test_user::PrivateScreen screen_;
};

TEST_F(TreeX11, LinesButtonsCheckBoxesImagesAndADropTarget) {
  const std::string icons = RegisterIcons();
  ASSERT_EQ(UI_uiapi_AddTreeviewImage(tree_, "Leaf"), 0);
  ASSERT_EQ(UI_uiapi_AddTreeviewImage(tree_, "Folder"), 1);
  auto add = [&](intptr_t parent, const char *text, int32_t image, uint32_t flags = 0) {
    const TreeItemDesc d = Desc(text, flags, image);
    return UI_uiapi_AddTreeItem(tree_, parent, &d, 1);
  };
  const intptr_t docs = add(-1, "Documents", 1, UI_TREE_ITEM_EXPANDED);
  const intptr_t letters = add(docs, "Letters", 0);
  add(docs, "Reports", 0);
  const intptr_t pictures = add(-1, "Pictures", 1);
  add(pictures, "Holiday", 0);
  add(-1, "Music", 1, UI_TREE_ITEM_BOLD);
  UI_uiapi_SetTreeItemCheckState(tree_, letters, 3);
  SendMessageA(Ctl(), TVM_SELECTITEM, TVGN_DROPHILITE, static_cast<LPARAM>(pictures));
  for (int i = 0; i < 20; ++i) {
    Pump();
    usleep(10000);
  }
  const std::string bmp = std::string(PONTAL_BINARY_DIR) + "/tree_look_x11.bmp";
  ASSERT_TRUE(plat_write_screen_bmp(bmp.c_str()));
  test_user::Shot shot;
  ASSERT_TRUE(shot.load(bmp));
  auto onScreen = [&](intptr_t item, BOOL label) {
    RECT r;
    std::memcpy(&r, &item, sizeof item);
    SendMessageA(Ctl(), TVM_GETITEMRECT, label, reinterpret_cast<LPARAM>(&r));
    MapWindowPoints(Ctl(), nullptr, reinterpret_cast<POINT *>(&r), 2);
    return r;
  };
  // The drop target's label is highlighted, no other label is.
  const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
  EXPECT_GT(shot.count(highlight, onScreen(pictures, TRUE)), 50);
  EXPECT_EQ(shot.count(highlight, onScreen(docs, TRUE)), 0);
  // Images: blue folders, red leaves, left of their labels.
  const RECT docsRow = onScreen(docs, FALSE), lettersRow = onScreen(letters, FALSE);
  EXPECT_GT(shot.count(RGB(0, 0, 255), docsRow), 100);
  EXPECT_GT(shot.count(RGB(255, 0, 0), lettersRow), 100);
  EXPECT_EQ(shot.count(RGB(255, 0, 0), docsRow), 0);
  std::vector<uint32_t> pixels;
  for (int y = 0; y < shot.height; ++y)
    for (int x = 0; x < shot.width; ++x) {
      const COLORREF c = shot.at(x, y);
      pixels.push_back((uint32_t{GetRValue(c)} << 16) | (uint32_t{GetGValue(c)} << 8) | GetBValue(c));
    }
  EXPECT_TRUE(xdrive::WritePng(std::string(PONTAL_BINARY_DIR) + "/tree_look_x11.png", shot.width, shot.height,
                               pixels));
  UIP_win32_free_registered_file(icons.c_str());
}

}  // namespace

}  // namespace
}  // namespace uitree_test
