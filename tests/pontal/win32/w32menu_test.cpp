// Native menus of menu roots on the headless screen: the bar and its
// pop-ups as generation builds them, positions over hidden members, the
// window's growth, the menu halves of the appliers and deletion.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/plat.h"
#include "platform/winuser.h"
#include "pontal/api/defprocs.h"
#include "pontal/db/aeutils.h"
#include "pontal/db/wgtrecs.h"
#include "pontal/db/wgtutil.h"
#include "pontal/win32/lookpref.h"
#include "pontal/uiapi.h"
#include "pontal/uiattr.h"
#include "pontal/uierror.h"
#include "pontal/uievent.h"
#include "pontal/uiobject.h"
#include "pontal/win32/w32menu.h"
#include "pontal/win32/wgtapply.h"
#include "pontal/win32/wgtgen.h"
#include "tests/pontal/db/dbtest.h"

namespace {

constexpr int32_t kEnv = 1;

class Menus : public ::testing::Test {
 protected:
  void SetUp() override {
    if (plat_setting_get("SCREEN", nullptr) == nullptr) plat_setting_set("SCREEN", "headless");
    ASSERT_EQ(UI_uiapi_InitEnv(), 0);
    UI_uiapi_SetResourceSearchPath(PONTAL_TEST_DATA, "american");
    rf_ = UI_uiapi_LoadResourceFile("menus");
    ASSERT_GT(rf_, 0);
    UIT_error_StartRecordingErrors();
    UIT_error_ClearErrors();
  }
  void TearDown() override {
    for (int32_t n = 1; n <= 3; ++n) {
      const WgtRecord *rec = DbRecord(kEnv, Win(n));
      if (rec != nullptr && rec->handle != nullptr && IsWindow(static_cast<HWND>(rec->handle)))
        DestroyWindow(static_cast<HWND>(rec->handle));
    }
  }

  Entno Win(int32_t n) const { return static_cast<Entno>(UI_uiapi_FindWinById(rf_, n)); }
  static Entno Obj(Entno w, int32_t n) { return static_cast<Entno>(UI_uiapi_FindObjectByWin(w, n)); }
  HWND Generate(int32_t n) {
    DbGenWindow(kEnv, Win(n));
    return static_cast<HWND>(DbRecord(kEnv, Win(n))->handle);
  }

  // The entries of a native menu: text, command identifier (0 for a
  // pop-up's entry) and state bits.
  struct Entry {
    std::string text;
    UINT id;
    bool popup;
    bool checked;
    bool grayed;
    bool right;
    bool separator;
  };
  static std::vector<Entry> Entries(HMENU menu) {
    std::vector<Entry> out;
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
      char text[256] = "";
      MENUITEMINFOA mii{};
      mii.cbSize = sizeof mii;
      mii.fMask = MIIM_ID | MIIM_STATE | MIIM_SUBMENU | MIIM_FTYPE;
      GetMenuItemInfoA(menu, static_cast<UINT>(i), TRUE, &mii);
      GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
      out.push_back({text, mii.wID, mii.hSubMenu != nullptr, (mii.fState & MFS_CHECKED) != 0,
                     (mii.fState & MFS_GRAYED) != 0, (mii.fType & MFT_RIGHTJUSTIFY) != 0,
                     (mii.fType & MFT_SEPARATOR) != 0});
    }
    return out;
  }
  static std::vector<std::string> Texts(HMENU menu) {
    std::vector<std::string> out;
    for (const Entry &e : Entries(menu)) out.push_back(e.separator ? "-" : e.text);
    return out;
  }

  int32_t rf_ = 0;
};

TEST_F(Menus, ABarHoldsTheItemsBySlotWithHelpAtTheRightAndAcceleratorTextsOnlyInPopUps) {
  HWND window = Generate(1);
  ASSERT_NE(window, nullptr);
  const Entno w = Win(1);
  HMENU bar = GetMenu(window);
  ASSERT_NE(bar, nullptr);
  const Entno root = Obj(w, 2);
  EXPECT_EQ(DbRecord(kEnv, root)->handle, bar);
  EXPECT_EQ(DbRecord(kEnv, root)->genState, GEN_GENERATED);

  const auto top = Entries(bar);
  ASSERT_EQ(top.size(), 3u);
  const struct {
    const char *text;
    int32_t oid;
    bool popup, right;
  } kBar[] = {{"&File", 3, true, false}, {"&Edit", 9, false, false}, {"&Help", 10, true, true}};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(kBar[i].text);
    EXPECT_EQ(top[i].text, kBar[i].text);
    EXPECT_EQ(top[i].popup, kBar[i].popup);
    EXPECT_EQ(top[i].right, kBar[i].right);
    if (!kBar[i].popup) {
      EXPECT_EQ(top[i].id, Obj(w, kBar[i].oid));
    }
    EXPECT_EQ(GetMenuItemPosition(kEnv, Obj(w, kBar[i].oid)), static_cast<int32_t>(i));
  }

  HMENU file = GetSubMenu(bar, 0);
  const auto entries = Entries(file);
  EXPECT_EQ(Texts(file), (std::vector<std::string>{"&Open\tCtrl+O", "&Save", "-", "Left", "Right"}));
  ASSERT_EQ(entries.size(), 5u);
  const struct {
    int32_t oid;
    bool checked;
  } kFile[] = {{4, false}, {5, true}, {6, false}, {7, true}, {8, false}};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(entries[i].id, Obj(w, kFile[i].oid)) << i;
    EXPECT_EQ(entries[i].checked, kFile[i].checked) << i;
  }
  EXPECT_EQ(Texts(GetSubMenu(bar, 2)), (std::vector<std::string>{"&About\tF2"}));
  // The pop-ups answer for the items that open them.
  EXPECT_EQ(UIP_wgtgen_get_wgt_from_popup(file), Obj(w, 3));
  EXPECT_EQ(UIP_wgtgen_get_wgt_from_popup(GetSubMenu(bar, 2)), Obj(w, 10));
  EXPECT_EQ(UIP_wgtgen_get_wgt_from_popup(bar), 0);
  EXPECT_TRUE(dbtest::Errors(kEnv).empty());
}

TEST_F(Menus, AttachingTheBarGrowsTheWindowByTheMenuHeightAndKeepsItsClientArea) {
  HWND window = Generate(1);
  ASSERT_EQ(UI_uiapi_MapObject(Win(1)), 0);
  RECT client{}, frame{};
  GetClientRect(window, &client);
  GetWindowRect(window, &frame);
  EXPECT_EQ(client.bottom - client.top, 200);
  EXPECT_EQ(client.right - client.left, 320);
  // The frame holds the client area, the bar's height and the borders.
  RECT want{0, 0, 320, 200};
  AdjustWindowRectEx(&want, static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongA(window, GWL_EXSTYLE)));
  EXPECT_EQ(frame.bottom - frame.top, (want.bottom - want.top) + GetSystemMetrics(SM_CYMENU));
}

TEST_F(Menus, EntriesAreInsertedAndRemovedAtTheirPositionOverHiddenMembers) {
  HWND window = Generate(2);
  const Entno w = Win(2);
  const Entno hidden = Obj(w, 3), cascade = Obj(w, 4), last = Obj(w, 6);
  HMENU bar = GetMenu(window);
  // The hidden first member has no entry; the cascade sits at 0 with its
  // sub-menu, not at its member index.
  EXPECT_EQ(Texts(bar), (std::vector<std::string>{"Cascade", "Last"}));
  EXPECT_EQ(Texts(GetSubMenu(bar, 0)), (std::vector<std::string>{"Inner"}));
  EXPECT_EQ(GetMenuItemPosition(kEnv, last), 1);

  const struct {
    Entno entry;
    uint16_t visibility;
    std::vector<std::string> bar;
  } kSteps[] = {
      {hidden, 0, {"Hidden", "Cascade", "Last"}},
      {cascade, 1, {"Hidden", "Last"}},
      {cascade, 0, {"Hidden", "Cascade", "Last"}},
      {hidden, 1, {"Cascade", "Last"}},
  };
  for (const auto &step : kSteps) {
    SCOPED_TRACE(step.bar.size());
    EXPECT_EQ(SetVisibility(kEnv, step.entry, step.visibility), 0);
    EXPECT_EQ(Texts(bar), step.bar);
  }
  // The cascade shown again has its sub-menu again, and it answers for it.
  const int at = GetMenuItemPosition(kEnv, cascade);
  EXPECT_EQ(Texts(GetSubMenu(bar, at)), (std::vector<std::string>{"Inner"}));
  EXPECT_EQ(UIP_wgtgen_get_wgt_from_popup(GetSubMenu(bar, at)), cascade);

  // Pop-up members the same way: hiding the second of File's entries
  // removes native entry 1, showing it puts it back there.
  Generate(1);
  const Entno w1 = Win(1);
  HMENU file = GetSubMenu(GetMenu(static_cast<HWND>(DbRecord(kEnv, w1)->handle)), 0);
  EXPECT_EQ(SetVisibility(kEnv, Obj(w1, 5), 1), 0);
  EXPECT_EQ(Texts(file), (std::vector<std::string>{"&Open\tCtrl+O", "-", "Left", "Right"}));
  EXPECT_EQ(SetVisibility(kEnv, Obj(w1, 6), 1), 0);
  EXPECT_EQ(Texts(file), (std::vector<std::string>{"&Open\tCtrl+O", "Left", "Right"}));
  EXPECT_EQ(SetVisibility(kEnv, Obj(w1, 5), 0), 0);
  EXPECT_EQ(SetVisibility(kEnv, Obj(w1, 6), 0), 0);
  EXPECT_EQ(Texts(file), (std::vector<std::string>{"&Open\tCtrl+O", "&Save", "-", "Left", "Right"}));
  EXPECT_TRUE(Entries(file)[1].checked);  // its mark comes back with it
  EXPECT_TRUE(dbtest::Errors(kEnv).empty());
}

TEST_F(Menus, TheAppliersFollowCheckedEnabledAndLabelChanges) {
  HWND window = Generate(1);
  const Entno w = Win(1);
  HMENU bar = GetMenu(window);
  HMENU file = GetSubMenu(bar, 0);
  const Entno left = Obj(w, 7), right = Obj(w, 8), save = Obj(w, 5), open = Obj(w, 4);

  // The radio pair through the attribute interface: one mark moves.
  EXPECT_EQ(UI_uiapi_VaSetValues(right, UI_ATTR_CHECKED, 1, 0), 0);
  EXPECT_FALSE(Entries(file)[3].checked);
  EXPECT_TRUE(Entries(file)[4].checked);
  EXPECT_EQ(UI_uiapi_VaSetValues(save, UI_ATTR_CHECKED, 0, 0), 0);
  EXPECT_FALSE(Entries(file)[1].checked);
  (void)left;

  EXPECT_EQ(SetEnabled(kEnv, open, 0), 0);
  EXPECT_TRUE(Entries(file)[0].grayed);
  EXPECT_EQ(SetEnabled(kEnv, open, 1), 0);
  EXPECT_FALSE(Entries(file)[0].grayed);

  // A plain item is changed in place and keeps its state; an item that
  // opens a sub-menu is built again with it.
  EXPECT_EQ(SetEnabled(kEnv, open, 0), 0);
  EXPECT_EQ(UI_uiapi_VaSetValues(open, UI_ATTR_LABEL, "&New file name that is long", 0), 0);
  EXPECT_EQ(Entries(file)[0].text, "&New file name that is long\tCtrl+O");
  EXPECT_TRUE(Entries(file)[0].grayed);
  EXPECT_EQ(UI_uiapi_VaSetValues(Obj(w, 3), UI_ATTR_LABEL, "&Datei", 0), 0);
  EXPECT_EQ(Texts(bar), (std::vector<std::string>{"&Datei", "&Edit", "&Help"}));
  HMENU rebuilt = GetSubMenu(bar, 0);
  ASSERT_NE(rebuilt, nullptr);
  EXPECT_EQ(Texts(rebuilt).size(), 5u);
  EXPECT_TRUE(Entries(rebuilt)[4].checked);
  EXPECT_TRUE(dbtest::Errors(kEnv).empty());
}

TEST_F(Menus, DeletingTheMenuRootOfAGeneratedBarLeavesNoNativeMenu) {
  HWND window = Generate(1);
  HMENU bar = GetMenu(window);
  HMENU file = GetSubMenu(bar, 0);
  ASSERT_TRUE(IsMenu(bar));
  EXPECT_EQ(UI_uiapi_DeleteObject(Obj(Win(1), 2)), 0);
  EXPECT_EQ(GetMenu(window), nullptr);
  EXPECT_FALSE(IsMenu(bar));
  EXPECT_FALSE(IsMenu(file));
  EXPECT_EQ(UIP_wgtgen_get_wgt_from_popup(file), 0);
}

TEST_F(Menus, APopUpRootGetsAPopUpMenuAndAnswersZeroWhenAnItemIsChosen) {
  Generate(3);
  const Entno w = Win(3);
  ASSERT_EQ(UI_uiapi_MapObject(w), 0);
  const Entno root = Obj(w, 2);
  const auto *rec = DbRecOfKind<MenuRootRec>(kEnv, root, KIND_MENUROOT);
  ASSERT_NE(rec, nullptr);
  HMENU popup = static_cast<HMENU>(rec->hd.handle);
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(DbRecord(kEnv, rec->set)->flags, MENU_FLAG_POPUP);
  EXPECT_EQ(Texts(popup), (std::vector<std::string>{"&Open", "-", "&Save"}));
  EXPECT_EQ(Texts(GetSubMenu(popup, 2)), (std::vector<std::string>{"Inner"}));
  EXPECT_EQ(GetMenu(static_cast<HWND>(DbRecord(kEnv, w)->handle)), nullptr);

  int fired = 0;
  ASSERT_EQ(UI_uiapi_RegisterEventHandler(
                Obj(w, 3), UI_CB_ACTIVATE,
                [](uint32_t, EventRecord *, uintptr_t data) -> int32_t {
                  ++*reinterpret_cast<int *>(data);
                  return 0;
                },
                reinterpret_cast<uintptr_t>(&fired)),
            0);
  plat_inject_key(VK_DOWN, TRUE);
  plat_inject_key(VK_DOWN, FALSE);
  plat_inject_key(VK_RETURN, TRUE);
  plat_inject_key(VK_RETURN, FALSE);
  EXPECT_EQ(MenuOpenProcess(kEnv, root), 0);
  UI_uiapi_EventUpdate();
  EXPECT_EQ(fired, 1);
}

TEST_F(Menus, MissingRecordsAreReportedAndTheOperationStops) {
  UIT_error_ClearErrors();
  BuildMenuRootWgt(kEnv, 60000, nullptr);
  DbGenMBar(kEnv, Win(1));  // a window, not a menu root
  DbGenMenu(kEnv, Win(1), 0, 0, MENU_FLAG_POPUP);
  DbGenMenuItem(kEnv, 0, 0, 0, MENU_FLAG_PULLDOWN);
  DbGenMSep(kEnv, Win(1), 0, 0, MENU_FLAG_PULLDOWN);
  const auto errors = dbtest::Errors(kEnv);
  ASSERT_EQ(errors.size(), 5u);
  for (const auto &[code, text] : errors) EXPECT_EQ(code, 2) << text;
  EXPECT_EQ(GetMenuItemPosition(kEnv, 0), 0);
  EXPECT_EQ(GetMenuItemPosition(kEnv, Win(1)), -1);
}

}  // namespace

namespace {

std::vector<std::pair<uint32_t, uint32_t>> &Fired() {
  static std::vector<std::pair<uint32_t, uint32_t>> fired;
  return fired;
}

int32_t Note(uint32_t object, EventRecord *, uintptr_t kind) {
  Fired().emplace_back(object, static_cast<uint32_t>(kind));
  return 0;
}

TEST_F(Menus, SelectingACascadingEntryFiresItsFocusInAndOut) {
  HWND window = Generate(1);
  const Entno w = Win(1);
  const Entno file = Obj(w, 3), help = Obj(w, 10);
  Fired().clear();
  for (Entno item : {file, help})
    for (uint32_t kind : {static_cast<uint32_t>(UI_CB_FOCUS_IN), static_cast<uint32_t>(UI_CB_FOCUS_OUT)})
      ASSERT_EQ(UI_uiapi_RegisterEventHandler(item, kind, Note, kind), 0);
  HMENU bar = GetMenu(window);
  SendMessageA(window, WM_MENUSELECT, MAKEWPARAM(0, MF_POPUP | MF_HILITE), reinterpret_cast<LPARAM>(bar));
  SendMessageA(window, WM_MENUSELECT, MAKEWPARAM(2, MF_POPUP | MF_HILITE), reinterpret_cast<LPARAM>(bar));
  const std::vector<std::pair<uint32_t, uint32_t>> want = {
      {file, UI_CB_FOCUS_IN}, {file, UI_CB_FOCUS_OUT}, {help, UI_CB_FOCUS_IN}};
  EXPECT_EQ(Fired(), want);
}

// An item's handler that deletes the menu root it was chosen from.
int32_t DeleteRoot(uint32_t, EventRecord *, uintptr_t root) {
  UI_uiapi_DeleteObject(static_cast<int32_t>(root));
  Fired().emplace_back(static_cast<uint32_t>(root), 0);
  return 0;
}

TEST_F(Menus, AnItemsHandlerMayDeleteItsOwnMenuRoot) {
  HWND window = Generate(1);
  const Entno w = Win(1);
  const Entno root = Obj(w, 2);
  Fired().clear();
  ASSERT_EQ(UI_uiapi_RegisterEventHandler(Obj(w, 4), UI_CB_ACTIVATE, DeleteRoot, root), 0);
  SendMessageA(window, WM_COMMAND, Obj(w, 4), 0);
  UI_uiapi_EventUpdate();
  EXPECT_EQ(Fired().size(), 1u);
  EXPECT_EQ(GetMenu(window), nullptr);
  EXPECT_EQ(DbRecord(kEnv, root), nullptr);
}

}  // namespace

namespace {

TEST_F(Menus, UnderTheFlatLookPopUpItemsAreOwnerDrawnWithTheirRecordsAndBarItemsStayText) {
  LookPreferences prefs{};
  prefs.row[LOOK_ROW_MFCLOOK].rev = 5;
  LookPreferences *previous = SetLookPreferencesForTest(&prefs);
  HWND window = Generate(1);
  const Entno w = Win(1);
  HMENU bar = GetMenu(window);
  for (int i = 0; i < GetMenuItemCount(bar); ++i) {
    MENUITEMINFOA mii{};
    mii.cbSize = sizeof mii;
    mii.fMask = MIIM_FTYPE;
    ASSERT_TRUE(GetMenuItemInfoA(bar, static_cast<UINT>(i), TRUE, &mii));
    EXPECT_EQ(mii.fType & MFT_OWNERDRAW, 0u) << i;
  }
  HMENU file = GetSubMenu(bar, 0);
  const struct {
    int position;
    int32_t oid;
  } kItems[] = {{0, 4}, {1, 5}, {3, 7}, {4, 8}};
  for (const auto &k : kItems) {
    MENUITEMINFOA mii{};
    mii.cbSize = sizeof mii;
    mii.fMask = MIIM_FTYPE | MIIM_DATA;
    ASSERT_TRUE(GetMenuItemInfoA(file, static_cast<UINT>(k.position), TRUE, &mii));
    EXPECT_NE(mii.fType & MFT_OWNERDRAW, 0u) << k.position;
    EXPECT_EQ(mii.dwItemData, reinterpret_cast<ULONG_PTR>(DbRecord(kEnv, Obj(w, k.oid)))) << k.position;
  }
  // A label change keeps the entry owner-drawn.
  EXPECT_EQ(UI_uiapi_VaSetValues(Obj(w, 4), UI_ATTR_LABEL, "&New", 0), 0);
  EXPECT_NE(GetMenuState(file, 0, MF_BYPOSITION) & MF_OWNERDRAW, 0u);
  SetLookPreferencesForTest(previous);
}

}  // namespace
