// The toolbar manager and the customisation dialog on the fixture
// data/uicustom.res, driven by injected input from an idle handler while
// the manager's nested loop runs: new toolbars 60 apart, large buttons,
// delete and reset, rename in place, the check boxes, Close; button drops
// between toolbars, onto free space and from the palette; the four tree
// views; and a layout saved through the store and rebuilt by mode 0.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/commdlg.h"
#include "platform/winuser.h"
#include "pontal/db/aeutils.h"
#include "pontal/db/wgtrecs.h"
#include "pontal/db/wgtutil.h"
#include "pontal/draw/uicustint.h"
#include "pontal/draw/uitbmopt.h"
#include "pontal/uicustom.h"
#include "pontal/uidock.h"
#include "pontal/uievent.h"
#include "pontal/uihelp.h"
#include "pontal/uilist.h"
#include "pontal/uipersist.h"
#include "pontal/uitree.h"
#include "pontal/win32/w32tbint.h"
#include "tests/pontal/draw/apptest.h"
#include "tests/pontal/draw/drawtest.h"
#include "tests/platform/user/shot.h"

namespace {

constexpr int32_t kEnv = 1;

HWND Hwnd(int32_t object) {
  const WgtRecord *rec = DbRecord(kEnv, static_cast<Entno>(object));
  return rec != nullptr ? static_cast<HWND>(rec->handle) : nullptr;
}

POINT Centre(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// A click well after the last, so that it is no double click.
void Click(POINT p) {
  plat_clock_advance(2 * GetDoubleClickTime());
  plat_inject_mouse_move(p.x, p.y);
  plat_inject_button(PLAT_BUTTON_LEFT, TRUE);
  plat_inject_button(PLAT_BUTTON_LEFT, FALSE);
}

void Key(UINT key) {
  plat_inject_key(key, TRUE);
  plat_inject_key(key, FALSE);
}

// Steps run one per idle pass of whichever event loop runs; a loop left
// waiting after the last step is ended with WM_QUIT, which the test sees.
struct Script {
  std::vector<std::function<void()>> steps;
  size_t next = 0;
  int idleAfterEnd = 0;
  bool quit = false;
  HWND poke = nullptr;
  int pause = 0;
};

Script &TheScript() {
  static Script script;
  return script;
}

// Idle handlers run for as long as no message waits: between steps, and
// past the last one, a harmless message lets every loop go on and take the
// injected input in; a loop still waiting long after the last step is
// ended.
int32_t RunStep(uint32_t, EventRecord *, uintptr_t) {
  Script &s = TheScript();
  if (s.next < s.steps.size() && s.pause == 0) {
    s.pause = 40;
    s.steps[s.next++]();
  } else if (s.pause > 0) {
    --s.pause;
    PostMessageA(s.poke, WM_NULL, 0, 0);
  } else if (++s.idleAfterEnd > 20000 && !s.quit) {
    s.quit = true;
    PostQuitMessage(0);
  } else {
    PostMessageA(s.poke, WM_NULL, 0, 0);
  }
  return 0;
}

uint32_t PackedOf(int32_t toolbar) {
  uint32_t colour = 0;
  UI_uiapi_VaGetValues(toolbar, UI_ATTR_FOREGROUND_RGBX, &colour, 0);
  return colour;
}

std::vector<std::string> Labels(const HMenuItem *n) {
  std::vector<std::string> out;
  for (; n != nullptr; n = n->next) out.emplace_back(n->type == 3 ? "-" : n->label);
  return out;
}

class Custom : public apptest::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    TheScript() = Script{};
    TheScript().poke = Hwnd(window_);
    s_ = UIP_CustomState();
    ASSERT_NE(s_, nullptr);
  }

  ToolbarData Data(int32_t toolbar) const {
    ToolbarData d{};
    EXPECT_EQ(UI_uiapi_GetToolbarData(toolbar, nullptr, nullptr, nullptr, nullptr, &d), 0);
    return d;
  }
  int32_t Rows() const { return UI_uiapi_LBoxUsedRows(s_->list); }
  ManagedToolbar *SlotOfRow(int32_t row) const {
    uintptr_t data = 0;
    if (UI_uiapi_LBoxClientData(s_->list, row, 1, &data) != 1 || data >= kManagedToolbars) return nullptr;
    return &s_->toolbars[data];
  }
  // A point of a list row: on its check box, or on its name.
  POINT Row(int32_t row, bool onBox = false) const {
    POINT p{onBox ? 10 : 120, (row - 1) * 20 + 10};
    ClientToScreen(Hwnd(s_->list), &p);
    return p;
  }
  POINT Object(int32_t window, int32_t number) const { return Centre(Hwnd(UI_uiapi_FindObjectByWin(window, number))); }
  // The managed toolbars' entries the dialog tests start from: a user
  // toolbar floating, a customisable one docked above the draw area.
  void Settings(ToolbarManagerSettings *settings, int32_t server) {
    std::strcpy(mine_, "Mine");
    std::strcpy(edit_, "Edit");
    entries_[0] = PersistToolbarEntry{4, window_, 0, 20, 600, 0, 0, mine_, View(), 0};
    entries_[1] = PersistToolbarEntry{0x1000, server, 0, 0, 0, 0, 0, edit_, Edit()->firstChild, 0};
    entries_[2] = PersistToolbarEntry{};
    *settings = ToolbarManagerSettings{"app.hlp", entries_, 1, 24, nullptr, 0, menu_};
  }

  CustomizationState *s_ = nullptr;
  char mine_[200] = {}, edit_[200] = {};
  PersistToolbarEntry entries_[3] = {};
};

TEST_F(Custom, NewToolbarsLieSixtyApartAndAreNamedAfterString9UntilTheSlotsRunOut) {
  HMenuItem separator{};
  separator.type = 3;
  const int32_t a = UIP_AddManagedToolbar(4, window_, 0, -5555, -5555, 0, 0, nullptr, &separator, 1, nullptr);
  const int32_t b = UIP_AddManagedToolbar(4, window_, 0, -5555, -5555, 0, 0, nullptr, &separator, 1, nullptr);
  ASSERT_GT(b, 0);
  int16_t ax = 0, ay = 0, bx = 0, by = 0;
  ToolbarData d{};
  UI_uiapi_GetToolbarData(a, &ax, &ay, nullptr, nullptr, &d);
  EXPECT_STREQ(d.name, "Toolbar 1");
  UI_uiapi_GetToolbarData(b, &bx, &by, nullptr, nullptr, &d);
  EXPECT_STREQ(d.name, "Toolbar 2");
  EXPECT_EQ(bx - ax, 60);
  EXPECT_EQ(by - ay, 60);
  EXPECT_EQ(s_->toolbars[1].number, 2);
  EXPECT_EQ(s_->toolbars[1].user, 1);
  // A named, customisable toolbar is no user toolbar and takes its tree.
  const int32_t c = UIP_AddManagedToolbar(0x1000, window_, 1, 5, 5, 0, 0, "Fixed", Edit()->firstChild, 0, nullptr);
  EXPECT_EQ(Labels(Data(c).tree), (std::vector<std::string>{"Cut", "Copy", "Paste"}));
  EXPECT_EQ(s_->toolbars[2].user, 0);
  int32_t hidden = 0;
  UI_uiapi_VaGetValues(c, UI_ATTR_VISIBILITY, &hidden, 0);
  EXPECT_EQ(hidden, 1);
  // A position beyond the screen less 100 starts again at 60.
  int32_t screen[2] = {};
  UI_uiapi_GetScreenResolution(&screen[0], &screen[1]);
  s_->lastX = screen[0] - 120;
  s_->lastY = 0;
  const int32_t wrapped = UIP_AddManagedToolbar(4, window_, 1, -5555, -5555, 0, 0, nullptr, &separator, 1, nullptr);
  int16_t wx = 0, wy = 0;
  UI_uiapi_GetToolbarData(wrapped, &wx, &wy, nullptr, nullptr, &d);
  EXPECT_EQ(wx, 60);
  EXPECT_EQ(wy, 60);
  for (int i = 4; i < kManagedToolbars; ++i)
    ASSERT_GT(UIP_AddManagedToolbar(4, window_, 1, 0, 0, 0, 0, "x", &separator, 0, nullptr), 0) << i;
  EXPECT_EQ(UIP_AddManagedToolbar(4, window_, 1, 0, 0, 0, 0, "x", &separator, 0, nullptr), -1);
}

TEST_F(Custom, TheManagerDialogIsDrivenByInputUntilClose) {
  const int32_t top = UI_uiapi_CreateDockingServer(area_, 4, 64);
  ToolbarManagerSettings settings{};
  Settings(&settings, top);
  ASSERT_EQ(UI_uiapi_ToolbarManager(0, window_, &settings), 0);
  ASSERT_EQ(Rows(), 2);
  const int32_t mine = SlotOfRow(1)->toolbar, edit = SlotOfRow(2)->toolbar;
  EXPECT_EQ(UI_uiapi_GetToolbarParent(edit), top);
  // The user has added a button to the customisable toolbar: reset drops it.
  HMenuItem zoom = *View()->firstChild;
  zoom.next = zoom.previous = zoom.parent = nullptr;
  POINT end{};
  {
    RECT r{};
    GetWindowRect(Hwnd(edit), &r);
    end = POINT{r.right - 2, (r.top + r.bottom) / 2};
  }
  ASSERT_EQ(UI_uiapi_InsertToolbarItem(edit, end.x, end.y, &zoom), 0);
  ASSERT_EQ(Labels(Data(edit).tree).size(), 4u);

  const int32_t manager = s_->managerWindow;
  int32_t made = 0;
  std::string resetLabel;
  Script &script = TheScript();
  script.steps = {
      [&] { Click(Object(manager, 5)); },  // New
      [&] {
        ASSERT_EQ(Rows(), 3);
        made = SlotOfRow(3)->toolbar;
        EXPECT_STREQ(Data(made).name, "Toolbar 2");
        EXPECT_EQ(UI_uiapi_LBoxCurRow(s_->list), 3);
        Click(Object(manager, 13));  // large buttons
      },
      [&] {
        for (int32_t t : {mine, edit, made}) EXPECT_EQ(Data(t).buttonHeight, 36u) << t;
        int32_t size = 0;
        UIP_GetToolbarManagerOptions(nullptr, &size);
        EXPECT_EQ(size, 36);
        Click(Object(manager, 4));  // delete the new toolbar, the current row
      },
      [&] {
        EXPECT_EQ(Rows(), 2);
        EXPECT_EQ(Hwnd(made), nullptr);
        Click(Row(2));
      },
      [&] {
        char label[256] = {};
        UI_uiapi_VaGetValues(s_->deleteButton, UI_ATTR_LABEL, label, 0);
        resetLabel = label;
        Click(Object(manager, 4));  // reset Edit
      },
      [&] {
        EXPECT_EQ(Labels(Data(edit).tree), (std::vector<std::string>{"Cut", "Copy", "Paste"}));
        Click(Row(1));
      },
      [&] { Click(Row(1)); },  // the same row again: its name is edited
      [&] {
        HWND editor = GetFocus();
        ASSERT_NE(editor, nullptr);
        // Names keep at most 255 characters.
        SetWindowTextA(editor, ("Renamed" + std::string(300, 'x')).c_str());
        Key(VK_RETURN);
      },
      [&] {
        EXPECT_EQ(std::string(Data(mine).name), ("Renamed" + std::string(300, 'x')).substr(0, 255));
        Click(Row(2));
      },
      [&] {
        plat_clock_advance(2 * GetDoubleClickTime());
        const POINT p = Row(1);
        plat_inject_click(p.x, p.y, PLAT_BUTTON_LEFT);
        plat_inject_click(p.x, p.y, PLAT_BUTTON_LEFT);  // a double click hides Mine
      },
      [&] { Click(Row(2, true)); },  // Edit's box hides Edit
      [&] { Click(Object(manager, 1)); },
  };
  UI_uiapi_RegisterIdleHandler(RunStep, 0);
  EXPECT_EQ(UI_uiapi_ToolbarManager(1, window_, &settings), 0);
  UI_uiapi_UnregisterIdleHandler(RunStep);
  EXPECT_FALSE(script.quit) << "the dialog did not close; steps run: " << script.next;
  EXPECT_EQ(script.next, script.steps.size());
  EXPECT_EQ(resetLabel, "Reset");
  EXPECT_EQ(UI_uiapi_GetToolbarEditMode(), 0);
  EXPECT_FALSE(IsWindowVisible(Hwnd(manager)));
  int32_t hidden = 0;
  UI_uiapi_VaGetValues(mine, UI_ATTR_VISIBILITY, &hidden, 0);
  EXPECT_EQ(hidden, 1);
  UI_uiapi_VaGetValues(edit, UI_ATTR_VISIBILITY, &hidden, 0);
  EXPECT_EQ(hidden, 1);
  EXPECT_EQ(SlotOfRow(1)->hidden, 1);
  // Other modes give 0 and show nothing.
  EXPECT_EQ(UI_uiapi_ToolbarManager(7, window_, &settings), 0);
  EXPECT_FALSE(IsWindowVisible(Hwnd(manager)));
}

}  // namespace

namespace {

class Drops : public Custom {
 protected:
  static POINT Button(int32_t toolbar, size_t i) {
    const RECT r = TbButtonsOf(Hwnd(toolbar))->rects[i];
    POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ClientToScreen(Hwnd(toolbar), &p);
    return p;
  }
  // Drags from one screen point to another in customisation mode, with
  // Ctrl held for a copy.
  static void Drag(POINT from, POINT to, bool copy = false) {
    plat_clock_advance(2 * GetDoubleClickTime());
    plat_inject_mouse_move(from.x, from.y);
    plat_inject_button(PLAT_BUTTON_LEFT, TRUE);
    UI_uiapi_EventUpdate();
    plat_inject_mouse_move((from.x + to.x) / 2, (from.y + to.y) / 2);
    plat_inject_mouse_move(to.x, to.y);
    if (copy) plat_inject_key(VK_CONTROL, TRUE);
    UI_uiapi_EventUpdate();
    plat_inject_button(PLAT_BUTTON_LEFT, FALSE);
    if (copy) plat_inject_key(VK_CONTROL, FALSE);
    UI_uiapi_EventUpdate();
  }
  POINT FreeSpace() const {
    POINT p{300, 200};
    ClientToScreen(Hwnd(area_), &p);
    return p;
  }
};

TEST_F(Drops, ButtonsMoveBetweenToolbarsAreCopiedWithCtrlAndLeaveForFreeSpace) {
  const int32_t top = UI_uiapi_CreateDockingServer(area_, 4, 64);
  const int32_t a = UIP_AddManagedToolbar(0, top, 0, 0, 0, 0, 0, "A", Edit()->firstChild, 0, nullptr);
  const int32_t b = UIP_AddManagedToolbar(0, top, 0, 200, 0, 0, 0, "B", View()->firstChild, 0, nullptr);
  ASSERT_GT(b, 0);
  UI_uiapi_EventUpdate();
  UI_uiapi_SetToolbarEditMode(window_, 1);
  // Copy from A onto B: moved, so A loses it.
  Drag(Button(a, 1), Button(b, 0));
  EXPECT_EQ(Labels(Data(a).tree), (std::vector<std::string>{"Cut", "Paste"}));
  EXPECT_EQ(Labels(Data(b).tree).size(), 2u);
  // With Ctrl, onto free space: a new floating toolbar of the user's
  // holding a copy; A keeps its button.
  Drag(Button(a, 0), FreeSpace(), true);
  EXPECT_EQ(Labels(Data(a).tree), (std::vector<std::string>{"Cut", "Paste"}));
  ManagedToolbar *made = &s_->toolbars[2];
  ASSERT_GT(made->toolbar, 0);
  EXPECT_EQ(made->user, 1);
  EXPECT_EQ(Data(made->toolbar).style & 4, 4u);
  EXPECT_EQ(Labels(Data(made->toolbar).tree), (std::vector<std::string>{"Cut"}));
  // Without Ctrl, onto free space: the button leaves A.
  Drag(Button(a, 1), FreeSpace());
  EXPECT_EQ(Labels(Data(a).tree), (std::vector<std::string>{"Cut"}));
  EXPECT_EQ(s_->toolbars[3].toolbar, 0) << "no toolbar is made for a move";
  UI_uiapi_SetToolbarEditMode(window_, 0);
}

TEST_F(Drops, TheCustomisationDialogShowsTheMenuTreeAndItsPalette) {
  EXPECT_EQ(UI_uiapi_CustomizationManager(-1, 0, nullptr), -1) << "no manager yet";
  ASSERT_EQ(UI_uiapi_CustomizationManager(window_, 6, menu_), 0);
  UI_uiapi_EventUpdate();
  EXPECT_TRUE(IsWindowVisible(Hwnd(s_->customWindow)));
  EXPECT_EQ(UI_uiapi_GetToolbarEditMode(), 1);
  auto text = [](int32_t tree, intptr_t item) {
    TreeItemDesc d{};
    UI_uiapi_GetTreeItemData(tree, item, &d);
    return std::string(d.text);
  };
  // The children of an item, as "label(children) ...".
  std::function<std::string(int32_t, intptr_t)> shape = [&](int32_t tree, intptr_t first) {
    std::string out;
    for (intptr_t i = first; i != 0; i = UI_uiapi_GetTreeItem(tree, i, 3)) {
      if (!out.empty()) out += " ";
      out += text(tree, i);
      const intptr_t child = UI_uiapi_GetTreeItem(tree, i, 1);
      if (child != 0) out += "(" + shape(tree, child) + ")";
    }
    return out;
  };
  EXPECT_EQ(shape(s_->tree1, UI_uiapi_GetTreeItem(s_->tree1, 0, -1)), "Edit View");
  EXPECT_EQ(shape(s_->tree2, UI_uiapi_GetTreeItem(s_->tree2, 0, -1)), "Edit(Cut Copy Paste) View(Zoom)");
  EXPECT_EQ(shape(s_->tree3, UI_uiapi_GetTreeItem(s_->tree3, 0, -1)), "Edit(Cut Copy Paste) View(Zoom)");
  EXPECT_EQ(shape(s_->tree4, UI_uiapi_GetTreeItem(s_->tree4, 0, -1)), "Edit(Cut Copy Paste) View(Zoom)");
  EXPECT_EQ(text(s_->tree1, UI_uiapi_GetTreeItem(s_->tree1, 0, 0)), "Edit") << "the first menu is selected";
  TreeItemDesc d{};
  const intptr_t view = UI_uiapi_GetTreeItem(s_->tree1, UI_uiapi_GetTreeItem(s_->tree1, 0, -1), 3);
  UI_uiapi_GetTreeItemData(s_->tree1, view, &d);
  EXPECT_EQ(reinterpret_cast<HMenuItem *>(d.data), View());
  // Choosing View fills the palette with its item.
  d.flags |= UI_TREE_ITEM_SELECTED;
  UI_uiapi_SetTreeItemData(s_->tree1, view, &d);
  UI_uiapi_EventUpdate();
  ASSERT_GT(s_->palette, 0);
  EXPECT_EQ(Labels(Data(s_->palette).tree), (std::vector<std::string>{"Zoom"}));
  // A pressed palette button describes itself.
  Click(Button(s_->palette, 0));
  UI_uiapi_EventUpdate();
  char description[256] = {};
  UI_uiapi_VaGetValues(s_->description, UI_ATTR_LABEL, description, 0);
  EXPECT_STREQ(description, "Zoom");
  // A palette button dropped on free space makes a toolbar of it.
  Drag(Button(s_->palette, 0), FreeSpace());
  ASSERT_GT(s_->toolbars[0].toolbar, 0);
  EXPECT_EQ(Labels(Data(s_->toolbars[0].toolbar).tree), (std::vector<std::string>{"Zoom"}));
  EXPECT_EQ(Labels(Data(s_->palette).tree), (std::vector<std::string>{"Zoom"})) << "palettes only copy";
  Click(Object(s_->customWindow, 10));
  UI_uiapi_EventUpdate();
  EXPECT_FALSE(IsWindowVisible(Hwnd(s_->customWindow)));
  EXPECT_EQ(UI_uiapi_GetToolbarEditMode(), 0);
}

TEST(CustomHelp, OnlyTheKeyCode51GoingDownAsksForHelpInMode8) {
  struct Row {
    uintptr_t type, key;
    uint32_t command;
    int32_t result;
  } const rows[] = {{UI_EV_KEY_DOWN, 51, UI_HELP_POPUP_FOCUSED, 0},
                    {UI_EV_KEY_DOWN, 51, UI_HELP_FOCUSED, -1},
                    {UI_EV_KEY_UP, 51, UI_HELP_POPUP_FOCUSED, -1},
                    {UI_EV_KEY_DOWN, 52, UI_HELP_POPUP_FOCUSED, -1}};
  for (const Row &row : rows) {
    EventRecord r{};
    r.word[UI_EVW_TYPE] = row.type;
    r.word[UI_EVW_KEY_CODE] = row.key;
    EXPECT_EQ(UIP_CustomValidateHelp(0, &r, row.command), row.result) << row.type << " " << row.key;
  }
}

}  // namespace

namespace {

// What one managed toolbar looks like, by list row.
struct Shown {
  std::string name;
  int32_t parent;
  int32_t hidden;
  int16_t x, y;
  std::vector<std::string> buttons;
  bool operator==(const Shown &) const = default;
};

class Layouts : public Custom {
 protected:
  std::vector<Shown> Rows() const {
    std::vector<Shown> out;
    for (int32_t row = 1; row <= UI_uiapi_LBoxUsedRows(s_->list); ++row) {
      const ManagedToolbar *slot = SlotOfRow(row);
      Shown s{};
      ToolbarData d{};
      UI_uiapi_GetToolbarData(slot->toolbar, &s.x, &s.y, nullptr, nullptr, &d);
      s.name = d.name;
      s.parent = UI_uiapi_GetToolbarParent(slot->toolbar);
      UI_uiapi_VaGetValues(slot->toolbar, UI_ATTR_VISIBILITY, &s.hidden, 0);
      s.buttons = Labels(d.tree);
      out.push_back(s);
    }
    return out;
  }
};

TEST_F(Layouts, ASavedLayoutIsRebuiltByMode0InDockOrder) {
  const int32_t top = UI_uiapi_CreateDockingServer(area_, 4, 64);
  const int32_t left = UI_uiapi_CreateDockingServer(area_, 4, 1 + 16);
  char names[6][200] = {"Row 2", "Float", "Row 1", "Side", "Hidden float", "Row 1b"};
  HMenuItem *edit = Edit()->firstChild, *view = View();
  PersistToolbarEntry entries[7] = {
      {0x1000, top, 0, 0, 40, 0, 0, names[0], edit, 0},   {4, window_, 0, 20, 600, 0, 0, names[1], view, 0},
      {0, top, 0, 0, 0, 0, 0, names[2], edit, 0},         {0, left, 1, 0, 0, 0, 0, names[3], view, 0},
      {4, window_, 1, 300, 600, 0, 0, names[4], edit, 0}, {0, top, 1, 150, 0, 0, 0, names[5], view, 0x01203040},
      {}};
  ToolbarManagerSettings settings{nullptr, entries, 0, 36, nullptr, 0, menu_};
  ASSERT_EQ(UI_uiapi_ToolbarManager(0, window_, &settings), 0);
  UI_uiapi_EventUpdate();
  const std::vector<Shown> first = Rows();
  std::vector<std::string> order;
  for (const Shown &s : first) order.push_back(s.name);
  // Floating ones first; then the top server's by row, hidden before shown;
  // then the left server's.
  EXPECT_EQ(order, (std::vector<std::string>{"Float", "Hidden float", "Row 1b", "Row 1", "Row 2", "Side"}));
  EXPECT_EQ(first[2].parent, top);
  EXPECT_EQ(first[5].parent, left);
  EXPECT_EQ(first[0].parent, window_);
  EXPECT_LT(first[3].y, first[4].y) << "two rows in the top server";
  EXPECT_EQ(PackedOf(SlotOfRow(3)->toolbar), 0x01203040u);

  const std::string path = drawtest::TmpPath("manager-layout.img");
  std::remove(path.c_str());
  UI_uiapi_PersistOpen(UI_PERSIST_FILE, path.c_str());
  ASSERT_EQ(UI_uiapi_PersistPut(UI_PERSIST_TOOLBARS, 0, nullptr), 0);
  ASSERT_EQ(UI_uiapi_PersistPut(UI_PERSIST_TOOLBAR_MANAGER, 0, nullptr), 0);
  ASSERT_EQ(UI_uiapi_PersistClose(1), 0);

  // The program ends: its toolbars go. It starts again from the image.
  const ToolbarManagerSettings none{nullptr, nullptr, 1, 24, nullptr, 0, menu_};
  ASSERT_EQ(UI_uiapi_ToolbarManager(0, window_, &none), 0);
  ASSERT_EQ(UI_uiapi_LBoxUsedRows(s_->list), 0);
  ASSERT_EQ(UI_uiapi_PersistOpen(UI_PERSIST_FILE, path.c_str()), 0);
  auto *saved = static_cast<PersistToolbarEntry *>(UI_uiapi_PersistGet(UI_PERSIST_TOOLBARS, menu_));
  const auto *options = static_cast<const uint8_t *>(UI_uiapi_PersistGet(UI_PERSIST_TOOLBAR_MANAGER, nullptr));
  ASSERT_NE(saved, nullptr);
  ASSERT_NE(options, nullptr);
  EXPECT_EQ(options[0], 0);
  EXPECT_EQ(options[4], 36);
  ToolbarManagerSettings again{nullptr, saved, options[0], options[4], nullptr, 0, menu_};
  ASSERT_EQ(UI_uiapi_ToolbarManager(0, window_, &again), 0);
  UI_uiapi_EventUpdate();
  EXPECT_EQ(Rows(), first);
  EXPECT_EQ(PackedOf(SlotOfRow(3)->toolbar), 0x01203040u);
  EXPECT_EQ(Data(SlotOfRow(1)->toolbar).buttonHeight, 36u);
  int32_t large = 0;
  UI_uiapi_VaGetValues(UI_uiapi_FindObjectByWin(s_->managerWindow, 13), UI_ATTR_SELECTED, &large, 0);
  EXPECT_EQ(large, 1);
  UI_uiapi_PersistClose(0);
}

}  // namespace

namespace {

WNDPROC g_managerProc = nullptr;
int g_colourIdles = 0;

// The colour dialog's owner picks the first basic swatch of the second row
// (pure red) and presses Enter.
LRESULT CALLBACK PickRed(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_ENTERIDLE && wp == MSGF_DIALOGBOX) {
    const HWND dialog = reinterpret_cast<HWND>(lp);
    if (g_colourIdles++ == 0) {
      POINT p{15, 50};
      ClientToScreen(dialog, &p);
      plat_inject_click(p.x, p.y, PLAT_BUTTON_LEFT);
    } else {
      Key(g_colourIdles == 2 ? VK_RETURN : VK_ESCAPE);
    }
    return 0;
  }
  return CallWindowProcA(g_managerProc, w, m, wp, lp);
}

TEST_F(Custom, TheColourWellColoursTheCurrentToolbarAndShowsItsColour) {
  PersistToolbarEntry entries[2] = {{4, window_, 0, 20, 600, 0, 0, mine_, View(), 0}, {}};
  std::strcpy(mine_, "Mine");
  const ToolbarManagerSettings settings{nullptr, entries, 1, 24, nullptr, 0, menu_};
  ASSERT_EQ(UI_uiapi_ToolbarManager(0, window_, &settings), 0);
  const int32_t toolbar = SlotOfRow(1)->toolbar;
  const int32_t well = UI_uiapi_FindObjectByWin(s_->managerWindow, 9);
  uint32_t own = 0;
  UI_uiapi_MapObject(s_->managerWindow);
  UI_uiapi_EventUpdate();
  plat_setting_set("COMMDLG_SHOW", "1");
  g_managerProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(Hwnd(s_->managerWindow), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(PickRed)));
  Click(Centre(Hwnd(well)));
  UI_uiapi_EventUpdate();
  plat_setting_set("COMMDLG_SHOW", nullptr);
  EXPECT_GE(g_colourIdles, 2);
  EXPECT_EQ(PackedOf(toolbar), 0x010000FFu) << "red, with the flag byte set";
  UI_uiapi_VaGetValues(well, UI_ATTR_BACKGROUND_RGBX, &own, 0);
  EXPECT_EQ(own & 0xFFFFFFu, 0x0000FFu);
}

}  // namespace

namespace {

// Both dialogs on the headless screen, kept in the build folder as
// custom_manager.bmp and custom_dialog.bmp for a look by eye.
TEST_F(Layouts, BothDialogsAreDrawnOnTheScreen) {
  const int32_t top = UI_uiapi_CreateDockingServer(area_, 4, 64);
  std::strcpy(mine_, "Standard");
  std::strcpy(edit_, "Formatting");
  PersistToolbarEntry entries[3] = {{0x1000, top, 0, 0, 0, 0, 0, mine_, Edit()->firstChild, 0},
                                    {4, window_, 1, 20, 600, 0, 0, edit_, View(), 0},
                                    {}};
  const ToolbarManagerSettings settings{nullptr, entries, 1, 24, nullptr, 0, menu_};
  ASSERT_EQ(UI_uiapi_ToolbarManager(0, window_, &settings), 0);
  UI_uiapi_MapObject(s_->managerWindow);
  UI_uiapi_EventUpdate();
  const std::string managerShot = std::string(PONTAL_BINARY_DIR) + "/custom_manager.bmp";
  ASSERT_TRUE(plat_write_screen_bmp(managerShot.c_str()));
  test_user::Shot shot;
  ASSERT_TRUE(shot.load(managerShot));
  // Row 1 (the floating toolbar, made first) is selected: grey behind its
  // name; its toolbar is hidden: an empty white box. Row 2's is shown: a
  // mark in its box.
  const ManagedToolbar *hidden = SlotOfRow(1), *shown = SlotOfRow(2);
  const HWND pane = WindowFromPoint(Row(1));
  auto screen = [&](const ManagedToolbar *slot, int dx, int dy) {
    POINT p{slot->box[0] + dx, slot->box[1] + dy};
    ClientToScreen(pane, &p);
    return p;
  };
  const POINT name = screen(hidden, 60, 1);
  EXPECT_EQ(shot.at(name.x, name.y), RGB(155, 155, 155));
  EXPECT_EQ(shot.at(screen(shown, 60, 1).x, screen(shown, 60, 1).y), RGB(255, 255, 255));
  const POINT box1 = screen(hidden, 0, 0), box2 = screen(shown, 0, 0);
  EXPECT_EQ(shot.count(RGB(255, 255, 255), RECT{box1.x + 1, box1.y + 1, box1.x + 11, box1.y + 11}), 100)
      << "the hidden toolbar's box is empty";
  EXPECT_LT(shot.count(RGB(255, 255, 255), RECT{box2.x + 1, box2.y + 1, box2.x + 11, box2.y + 11}), 100)
      << "a mark in the shown toolbar's box";
  EXPECT_EQ(shot.darkBands(RECT{box1.x + 16, box1.y - 2, box1.x + 80, box1.y + 16}), 1) << "the name";

  UI_uiapi_UnmapObject(s_->managerWindow);
  ASSERT_EQ(UI_uiapi_CustomizationManager(window_, 6, menu_), 0);
  UI_uiapi_EventUpdate();
  // The palette shows the menu selected at first.
  ASSERT_GT(s_->palette, 0);
  const std::string dialogShot = std::string(PONTAL_BINARY_DIR) + "/custom_dialog.bmp";
  ASSERT_TRUE(plat_write_screen_bmp(dialogShot.c_str()));
  EXPECT_EQ(Labels(Data(s_->palette).tree), (std::vector<std::string>{"Cut", "Copy", "Paste"}));
  UI_uiapi_SetToolbarEditMode(s_->customWindow, 0);
}

}  // namespace

namespace {

TEST(CustomWithoutFile, BothDialogsRefuseAndSaySoOnce) {
  if (plat_setting_get("SCREEN", nullptr) == nullptr) plat_setting_set("SCREEN", "headless");
  ASSERT_EQ(UI_uiapi_InitEnv(), 0);
  UI_uiapi_SetResourceSearchPath("/nonexistent", "american");
  testing::internal::CaptureStderr();
  EXPECT_EQ(UI_uiapi_ToolbarManager(0, 1, nullptr), -1);
  EXPECT_EQ(UI_uiapi_CustomizationManager(1, 6, nullptr), -1);
  HMenuItem separator{};
  separator.type = 3;
  EXPECT_EQ(UIP_AddManagedToolbar(4, 1, 0, 0, 0, 0, 0, nullptr, &separator, 1, nullptr), -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Can't open resource system!!!\n");
}

}  // namespace
