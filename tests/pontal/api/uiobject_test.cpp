// The object interface on loaded entities and on native windows made by the
// back end's create functions: the life-cycle refusals, reparenting and
// deletion of what belongs to a window, copies, page deletion, centring,
// modal levels, and the services of generated objects.
#include <cstring>
#include <set>

#include "pontal/api/uievent.h"
#include "pontal/win32/w32geom.h"
#include "pontal/win32/w32hash.h"
#include "pontal/win32/w32modal.h"
#include "pontal/win32/w32msgs.h"
#include "pontal/win32/wininfo.h"
#include "tests/pontal/api/objtest.h"

namespace {

using objtest::Box;
using objtest::ObjTest;

class LifeCycle : public ObjTest {
 protected:
  static int32_t Used() {
    int32_t n = 0;
    for (uint32_t s = 1; s <= DbEnv(1)->highest; ++s) n += DbKind(1, static_cast<Entno>(s)) != 0 ? 1 : 0;
    return n;
  }
  static bool Sent(UINT message, HWND window) {
    PLAT_TRACE_ENTRY e;
    for (UINT i = 0; i < plat_trace_count(); ++i)
      if (plat_trace_get(i, &e) && e.message == message && e.hwnd == window) return true;
    return false;
  }
};

TEST_F(LifeCycle, InitAndMapRefuseWhatTheyCannotDo) {
  // A panel is no window: nothing happens.
  Clear();
  EXPECT_EQ(UI_uiapi_InitWindow(Obj(10)), 0);
  EXPECT_EQ(Rec(Obj(10))->handle, nullptr);
  EXPECT_TRUE(Errors().empty());
  // Mapping never generates.
  EXPECT_EQ(UI_uiapi_MapObject(Win(2)), -1);
  EXPECT_EQ(Rec(Win(2))->handle, nullptr);
  // A window that has its native window is not initialised twice.
  HWND native = GenerateWindow(Win(2), {10, 10, 100, 80});
  Clear();
  EXPECT_EQ(UI_uiapi_InitWindow(Win(2)), -1);
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_TRUE(dbtest::IsErrorText(Errors()[0].second, "uiobject",
                                  std::to_string(static_cast<int32_t>(reinterpret_cast<intptr_t>(native)))));
  Clear();
  EXPECT_EQ(UI_uiapi_InitWindow(0), -1);
  EXPECT_EQ(UI_uiapi_MapObject(DbEnv(1)->highest + 1), -1);
  EXPECT_EQ(UI_uiapi_UnmapObject(0), -1);
  EXPECT_EQ(UI_uiapi_UninitWindow(Win(3)), -1);
  EXPECT_EQ(UI_uiapi_UninitWindow(Obj(2)), -1);
  EXPECT_EQ(UI_uiapi_UpdateObject(Win(3)), -1);
  EXPECT_EQ(Errors().size(), 6u);
  // Raising records nothing.
  Clear();
  EXPECT_EQ(UI_uiapi_ObjectBringToFront(0), -1);
  EXPECT_EQ(UI_uiapi_ObjectBringToFront(Win(3)), 0);
  EXPECT_TRUE(Errors().empty());
}

TEST_F(LifeCycle, SheetsMapAsNothingAndUnmapHidden) {
  EXPECT_EQ(UI_uiapi_MapObject(Obj(17)), 0);
  EXPECT_EQ(Rec(Obj(17))->std.visibility, 0);
  EXPECT_EQ(UI_uiapi_UnmapObject(Obj(17)), 0);
  EXPECT_EQ(Rec(Obj(17))->std.visibility, 1);
  // Controls map and unmap through their visibility.
  EXPECT_EQ(UI_uiapi_UnmapObject(Obj(2)), 0);
  EXPECT_EQ(Rec(Obj(2))->std.visibility, 1);
  EXPECT_EQ(UI_uiapi_MapObject(Obj(2)), 0);
  EXPECT_EQ(Rec(Obj(2))->std.visibility, 0);
}

TEST_F(LifeCycle, MenuRootsAreCheckedOnly) {
  const int32_t root = Obj(20);
  Clear();
  EXPECT_EQ(UI_uiapi_MapObject(root), -1);  // window and bar not generated
  GenerateWindow(Win(1), {0, 0, 300, 200});
  Rec(root)->handle = CreateMenu();
  EXPECT_EQ(UI_uiapi_MapObject(root), 0);
  EXPECT_EQ(UI_uiapi_UnmapObject(root), 0);
  KindRecord<MenuRootRec>(Rec(root))->type = 1;
  Clear();
  EXPECT_EQ(UI_uiapi_UnmapObject(root), -1);
  EXPECT_EQ(Errors().size(), 1u);
  DestroyMenu(static_cast<HMENU>(Rec(root)->handle));
}

TEST_F(LifeCycle, ReparentingChecksKindsAndRefusesCircles) {
  const int32_t w1 = Win(1), w2 = Win(2), w3 = Win(3);
  Clear();
  EXPECT_EQ(UI_uiapi_WinSetParent(w1, w2), 0);
  EXPECT_EQ(Rec(w2)->parent, w1);
  EXPECT_EQ(As<WindowRec>(w2)->options, 1);
  EXPECT_EQ(UI_uiapi_WinSetParent(w2, w3), 0);
  // w1 already owns w3 through w2; nor may a window own itself.
  EXPECT_EQ(UI_uiapi_WinSetParent(w3, w1), -1);
  EXPECT_EQ(UI_uiapi_WinSetParent(w1, w1), -1);
  EXPECT_EQ(Rec(w1)->parent, 0);
  // Kinds: a button is no parent and no window; an MDI child takes a
  // scrolled panel, nothing else.
  EXPECT_EQ(UI_uiapi_WinSetParent(Obj(2), Win(4)), -1);
  EXPECT_EQ(UI_uiapi_WinSetParent(w1, Obj(2)), -1);
  EXPECT_EQ(UI_uiapi_WinSetParent(0, Win(4)), -1);
  As<WindowRec>(Win(4))->options = 2;
  EXPECT_EQ(UI_uiapi_WinSetParent(w1, Win(4)), -1);
  EXPECT_EQ(UI_uiapi_WinSetParent(Obj(15), Win(4)), 0);
  EXPECT_EQ(As<WindowRec>(Win(4))->options, 2);
  EXPECT_TRUE(Errors().empty());
}

TEST_F(LifeCycle, DeletingATopLevelWindowTakesWhatBelongsToIt) {
  const int32_t w1 = Win(1), w2 = Win(2), w3 = Win(3), w4 = Win(4);
  ASSERT_EQ(UI_uiapi_WinSetParent(w1, w2), 0);
  ASSERT_EQ(UI_uiapi_WinSetParent(w2, w3), 0);
  // A window that has a parent goes alone.
  EXPECT_EQ(UI_uiapi_DeleteObject(w3), 0);
  EXPECT_EQ(DbKind(1, static_cast<Entno>(w3)), 0);
  EXPECT_EQ(DbKind(1, static_cast<Entno>(w2)), KIND_WINDOW);
  ASSERT_EQ(UI_uiapi_WinSetParent(w2, w4), 0);
  // w1 takes w2, and w4 which belongs to w2.
  EXPECT_EQ(UI_uiapi_DeleteObject(w1), 0);
  EXPECT_EQ(DbKind(1, static_cast<Entno>(w1)), 0);
  EXPECT_EQ(DbKind(1, static_cast<Entno>(w2)), 0);
  EXPECT_EQ(DbKind(1, static_cast<Entno>(w4)), 0);
  EXPECT_EQ(DbEnv(1)->firstWindow, 0);
}

TEST_F(LifeCycle, DeletionByKind) {
  const int32_t button = Obj(2);
  EXPECT_EQ(UI_uiapi_DeleteObject(button), 0);
  EXPECT_EQ(DbKind(1, static_cast<Entno>(button)), 0);
  // A scrolled panel takes its MDI children.
  As<WindowRec>(Win(4))->options = 2;
  ASSERT_EQ(UI_uiapi_WinSetParent(Obj(15), Win(4)), 0);
  const int32_t child = Win(4), panel = Obj(15);
  EXPECT_EQ(UI_uiapi_DeleteObject(panel), 0);
  EXPECT_EQ(DbKind(1, static_cast<Entno>(child)), 0);
  // QV kinds other than menu groups are refused with their kind.
  const int32_t qv = LoadQV();
  const int32_t block = UI_uiapi_FindBlockById(qv, 10);
  Clear();
  EXPECT_EQ(UI_uiapi_DeleteObject(block), -1);
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_TRUE(dbtest::IsErrorText(Errors()[0].second, "uiobject", "215"));
  EXPECT_EQ(UI_uiapi_DeleteObject(UI_uiapi_FindObjectByBlock(block, 12)), 0);
}

TEST_F(LifeCycle, DeletingPagesHandsTheSheetToTheirSuccessor) {
  const int32_t sheet = Obj(17), first = Obj(18), second = Obj(27);
  auto *rec = As<PropertySheetRec>(sheet);
  const uint32_t none[2] = {0, 1};
  HWND frame = GenerateWindow(Win(1), {0, 0, 300, 200});
  HWND seam = UIP_win32_CreateWindow(frame, none, 0, 0, 30, 30, nullptr, "", 3, 0, 0, 0, nullptr);
  rec->seamWindow = seam;
  rec->firstShownPage = static_cast<Entno>(first);
  rec->lastShownPage = static_cast<Entno>(second);
  rec->activePage = static_cast<Entno>(second);
  EXPECT_EQ(UI_uiapi_DeleteObject(second), 0);
  EXPECT_EQ(rec->activePage, first);
  EXPECT_EQ(rec->firstShownPage, first);
  EXPECT_EQ(UI_uiapi_DeleteObject(first), 0);
  EXPECT_EQ(rec->activePage, 0);
  EXPECT_EQ(rec->firstShownPage, 0);
  EXPECT_EQ(rec->lastShownPage, 0);
  Box box{};
  ASSERT_EQ(UIP_win32_GetResBox(seam, box.data()), 0);
  EXPECT_EQ(box, (Box{0, 0, 1, 1}));
  DestroyWindow(seam);
}

TEST_F(LifeCycle, CopiesAreMadeUnderTheSameParent) {
  const int32_t button = Obj(2);
  const int32_t copy = UI_uiapi_DupObject(button);
  ASSERT_GT(copy, 0);
  EXPECT_EQ(DbKind(1, static_cast<Entno>(copy)), KIND_TEXTBUTTON);
  EXPECT_EQ(Rec(copy)->parent, Rec(button)->parent);
  EXPECT_EQ(DbGetInternalCopy(), 0);
  // A generated menu item cannot be handed back: its copy goes again.
  const int32_t item = Entry(21);
  Rec(item)->handle = CreateMenu();
  const int32_t before = Used();
  Clear();
  EXPECT_EQ(UI_uiapi_DupObject(item), -1);
  EXPECT_EQ(Used(), before);
  ASSERT_FALSE(Errors().empty());
  EXPECT_TRUE(dbtest::IsErrorText(Errors().back().second, "uiobject", "236"));
  DestroyMenu(static_cast<HMENU>(Rec(item)->handle));
  Rec(item)->handle = nullptr;
  EXPECT_EQ(UI_uiapi_DupObject(0), -1);
}

TEST_F(LifeCycle, CentringKeepsTheWindowOnTheScreen) {
  GenerateWindow(Win(2), {0, 0, 300, 100}, 0);
  GenerateWindow(Win(3), {900, 200, 200, 100}, 0);
  Box box{};
  GetResbox(1, Win(2), 519, box.data());
  const int32_t width = box[2];
  GetResbox(1, Win(3), 519, box.data());
  // Over the reference it would start at 900 + (200 - width) / 2; the
  // screen is 1024 wide.
  const int32_t over = box[0] + (box[2] - width) / 2;
  ASSERT_GT(over + width, 1024);
  EXPECT_EQ(UI_uiapi_CenterWindow(Win(2), Win(3)), 0);
  GetResbox(1, Win(2), 519, box.data());
  EXPECT_EQ(box[0], 1024 - width);
  // A reference near the origin clamps to 0.
  GenerateWindow(Win(4), {0, 0, 50, 20}, 0);
  EXPECT_EQ(UI_uiapi_CenterWindow(Win(2), Win(4)), 0);
  GetResbox(1, Win(2), 519, box.data());
  EXPECT_EQ(box[0], 0);
  EXPECT_EQ(box[1], 0);
  Clear();
  EXPECT_EQ(UI_uiapi_CenterWindow(Win(2), Win(1)), -1);
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_TRUE(dbtest::IsErrorText(Errors()[0].second, "uiobject", std::to_string(Win(1))));
}

TEST_F(LifeCycle, AModalWindowGetsAModalLevelWhileItIsMapped) {
  HWND owner = GenerateWindow(Win(1), {0, 0, 300, 200});
  ShowWindow(owner, SW_SHOW);
  ASSERT_EQ(UI_uiapi_WinSetParent(Win(1), Win(2)), 0);
  // Mode 2: modal but not blocking, so MapObject returns at once.
  As<WindowRec>(Win(2))->mode = 2;
  HWND dialog = GenerateWindow(Win(2), {50, 50, 120, 80}, 1, owner, 2);
  ASSERT_EQ(UIP_win32_IsModalWindow(dialog), 1);
  EXPECT_EQ(UI_uiapi_MapObject(Win(2)), 0);
  EXPECT_EQ(UIP_win32_GetModalWindow(), dialog);
  EXPECT_EQ(UIP_win32_IsModalDisabled(owner), 1);
  EXPECT_EQ(UI_uiapi_ObjectGainFocus(Win(1)), -1);
  // A control of the disabled window cannot take the focus either.
  GenerateButton(Obj(2), owner, {10, 10, 80, 24});
  EXPECT_EQ(UI_uiapi_ObjectGainFocus(Obj(2)), -1);
  EXPECT_EQ(UI_uiapi_UnmapObject(Win(2)), 0);
  EXPECT_EQ(UIP_win32_GetModalWindow(), nullptr);
  EXPECT_EQ(UIP_win32_IsModalDisabled(owner), 0);
}

TEST_F(LifeCycle, UninitialisingAsksTheWindowToClose) {
  HWND native = GenerateWindow(Win(2), {10, 10, 100, 80});
  plat_trace_start();
  EXPECT_EQ(UI_uiapi_UninitWindow(Win(2)), 0);
  EXPECT_TRUE(Sent(UIP_WM_UNINIT_WINDOW, native));
  EXPECT_EQ(UI_uiapi_UpdateObject(Win(2)), 0);
}

class ObjectServices : public ObjTest {};

TEST_F(ObjectServices, PropertyPagesByIndex) {
  const int32_t sheet = Obj(17);
  As<PropertySheetRec>(sheet)->activePage = static_cast<Entno>(Obj(27));
  EXPECT_EQ(UI_uiapi_GetPropertyPageByIndex(sheet, 1), Obj(18));
  EXPECT_EQ(UI_uiapi_GetPropertyPageByIndex(sheet, 2), Obj(27));
  EXPECT_EQ(UI_uiapi_GetPropertyPageByIndex(sheet, 0), Obj(27));
  EXPECT_EQ(UI_uiapi_GetPropertyPageByIndex(sheet, 3), Obj(27));
  EXPECT_EQ(UI_uiapi_GetActivePropertyPage(sheet), Obj(27));
  EXPECT_EQ(UI_uiapi_GetPropertyPageTab(Obj(18)), As<PropertyPageRec>(Obj(18))->tab);
  EXPECT_NE(UI_uiapi_GetPropertyPageTab(Obj(18)), 0);
  Clear();
  EXPECT_EQ(UI_uiapi_GetPropertyPageByIndex(0, 1), -1);
  EXPECT_EQ(UI_uiapi_GetPropertyPageByIndex(Obj(2), 1), -1);
  EXPECT_EQ(UI_uiapi_SetPropertyPage(Obj(2)), -1);
  EXPECT_EQ(UI_uiapi_SetPropertyPage(Obj(18)), 0);
  EXPECT_EQ(Errors().size(), 2u);
}

TEST_F(ObjectServices, PositionsBetweenObjectsAndTheScreen) {
  const int32_t in[2] = {5, 6};
  int32_t out[2] = {};
  EXPECT_EQ(UI_uiapi_TranslatePosition(-1, in, -1, out), 0);
  EXPECT_EQ(out[0], 5);
  EXPECT_EQ(out[1], 6);
  HWND native = GenerateWindow(Win(2), {100, 120, 200, 100});
  POINT origin{0, 0};
  ClientToScreen(native, &origin);
  EXPECT_EQ(UI_uiapi_TranslatePosition(Win(2), in, 0, out), 0);
  EXPECT_EQ(out[0], origin.x + 5);
  EXPECT_EQ(out[1], origin.y + 6);
  EXPECT_EQ(UI_uiapi_TranslatePosition(0, out, Win(2), out), 0);
  EXPECT_EQ(out[0], 5);
  EXPECT_EQ(UI_uiapi_TranslatePosition(Win(3), in, 0, out), -1);
  EXPECT_EQ(UI_uiapi_TranslatePosition(0, nullptr, 0, out), -1);
  plat_inject_mouse_move(origin.x + 7, origin.y + 9);
  EXPECT_EQ(UI_uiapi_GetObjectCursorPos(Win(2), out), 0);
  EXPECT_EQ(out[0], 7);
  EXPECT_EQ(out[1], 9);
}

TEST_F(ObjectServices, MaximisingAHiddenWindowOnlyMarksIt) {
  HWND native = GenerateWindow(Win(2), {10, 10, 200, 100});
  As<WindowRec>(Win(2))->hd.std.visibility = 1;
  EXPECT_EQ(UI_uiapi_WindowConfigure(Win(2), 0), 0);
  EXPECT_FALSE(IsZoomed(native));
  EXPECT_NE(UIP_win32_win_info(native)->state & UIP_WIS_MAXIMIZE, 0u);
  As<WindowRec>(Win(2))->hd.std.visibility = 0;
  ShowWindow(native, SW_SHOW);
  EXPECT_EQ(UI_uiapi_WindowConfigure(Win(2), 0), 0);
  EXPECT_TRUE(IsZoomed(native));
  EXPECT_EQ(UI_uiapi_WindowConfigure(Win(2), 2), 0);
  EXPECT_FALSE(IsZoomed(native));
  Clear();
  EXPECT_EQ(UI_uiapi_WindowConfigure(Win(2), 9), -1);
  EXPECT_EQ(UI_uiapi_WindowConfigure(0, 0), -1);
  EXPECT_EQ(UI_uiapi_WindowConfigure(Obj(2), 0), -1);
  const auto errors = Errors();
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_TRUE(dbtest::IsErrorText(errors[0].second, "uiobject", "9"));
  EXPECT_TRUE(dbtest::IsErrorText(errors[1].second, "uiobject", "0"));
  EXPECT_TRUE(dbtest::IsErrorText(errors[2].second, "uiobject", "226"));
}

TEST_F(ObjectServices, TextAreasOfferNoClipboardAndNoFocus) {
  HWND frame = GenerateWindow(Win(1), {0, 0, 300, 200});
  GenerateTArea(Obj(5), frame, {10, 100, 80, 24});
  Clear();
  EXPECT_EQ(UI_uiapi_ObjectExtendedOpt(Obj(5), 2), -2);
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_EQ(Errors()[0].first, 20);
  EXPECT_EQ(UI_uiapi_ObjectGainFocus(Obj(5)), -1);
  EXPECT_EQ(UI_uiapi_ObjectDisplayMode(Obj(5), 1), -2);
  EXPECT_EQ(UI_uiapi_RectInval(Obj(5), nullptr), 0);
  const int32_t part[4] = {1, 1, 5, 5};
  EXPECT_EQ(UI_uiapi_RectInval(Obj(5), part), 0);
  EXPECT_EQ(UI_uiapi_ObjectInval(Obj(5)), 0);
  Clear();
  EXPECT_EQ(UI_uiapi_ObjectInval(Obj(6)), -1);   // not generated
  EXPECT_EQ(UI_uiapi_ObjectInval(Entry(21)), -1);  // a kind without window
  EXPECT_EQ(Errors().size(), 2u);
}

TEST_F(ObjectServices, ResizeFlagsNeedAGeneratedObjectAndParent) {
  EXPECT_EQ(UI_uiapi_ApplyResizeFlags(Win(1)), -1);  // windows have no parent to follow
  EXPECT_EQ(UI_uiapi_ApplyResizeFlags(Obj(5)), -1);  // not generated
  EXPECT_EQ(UI_uiapi_ApplyResizeFlags(0), -1);
  HWND frame = GenerateWindow(Win(1), {0, 0, 300, 180});
  GenerateTArea(Obj(5), frame, {10, 100, 80, 24});
  EXPECT_EQ(UI_uiapi_ApplyResizeFlags(Obj(5)), 0);
  // The panel's button: the panel has no native window.
  GenerateButton(Obj(11), frame, {5, 5, 40, 20});
  EXPECT_EQ(UI_uiapi_ApplyResizeFlags(Obj(11)), -1);
}

TEST_F(ObjectServices, StoredCursorNames) {
  const int32_t button = Obj(2);
  EXPECT_EQ(UI_uiapi_ObjectSetCursor(button, "Curs.HourGlass"), 0);
  char *stored = Rec(button)->std.cursor;
  ASSERT_NE(stored, nullptr);
  EXPECT_STREQ(stored, "Curs.HourGlass");
  // The same name again changes nothing, not even the copy.
  EXPECT_EQ(UI_uiapi_ObjectSetCursor(button, "Curs.HourGlass"), 0);
  EXPECT_EQ(Rec(button)->std.cursor, stored);
  EXPECT_EQ(UI_uiapi_ObjectSetCursor(button, nullptr), 0);
  EXPECT_EQ(Rec(button)->std.cursor, nullptr);
  Clear();
  EXPECT_EQ(UI_uiapi_ObjectSetCursor(Entry(21), "x"), -1);
  EXPECT_EQ(UI_uiapi_ObjectUseCursor(button, ""), 0);
  EXPECT_EQ(UI_uiapi_ObjectUseCursor(button, "Curs.HourGlass"), -1);  // not generated
  EXPECT_EQ(Errors().size(), 2u);
}

TEST_F(ObjectServices, ScreenAndMouse) {
  int32_t w = 0, h = 0;
  EXPECT_EQ(UI_uiapi_GetScreenResolution(&w, &h), 0);
  EXPECT_EQ(w, 1024);
  EXPECT_EQ(h, 768);
  EXPECT_EQ(UI_uiapi_GetScreenResolution(nullptr, &h), -1);
  EXPECT_GE(UI_uiapi_GetNumMouseButtons(), 2);
  EXPECT_EQ(UI_uiapi_Beep(), 0);
}

}  // namespace
