// Widget release: the native calls in the order the native side needs them,
// recorded through a stand-in, and the marking of everything that went with
// a native object as not generated.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entfixture.h"
#include "native_recorder.h"

using namespace enttest;

namespace {

struct Release : Env {
  NativeRecorder native;
  uintptr_t nextHandle = 0x100;

  // Marks an entity generated with a fresh native handle.
  uintptr_t Generate(Entno slot, uint8_t state = GEN_GENERATED) {
    Head(slot)->handle = reinterpret_cast<void *>(nextHandle);
    Head(slot)->genState = state;
    return nextHandle++;
  }
  static std::string H(uintptr_t h) { return NativeRecorder::Hex(h); }
  static bool Released(Entno slot) { return Head(slot)->handle == nullptr && Head(slot)->genState == GEN_RECORDED; }
};

TEST_F(Release, WindowWithButtonAndPanelListBoxDestroysOneNativeWindowAndMarksAll) {
  const Entno w = Window("WN1");
  const Entno b = Button(w, w, "B");
  const Entno p = Panel(w, w, "P");
  const Entno lb = ListBox(w, p, "L");
  const uintptr_t hw = Generate(w);
  for (Entno e : {b, p, lb}) Generate(e);
  ReleaseWidget(kEnv, w, 1);
  EXPECT_EQ(native.NativeCalls(), (std::vector<std::string>{"DestroyWindow " + H(hw)}));
  for (Entno e : {w, b, p, lb}) EXPECT_TRUE(Released(e)) << e;
}

TEST_F(Release, MdiChildIsDestroyedThroughItsClientAndOnlyWithTheDestroyFlag) {
  const Entno frame = Window("WN1");
  const Entno client = SPanl(frame, frame, "SP");
  const Entno child = Window("WN2", client);
  DbRecOfKind<WindowRec>(kEnv, child, KIND_WINDOW)->options = 2;
  const uintptr_t hc = Generate(child);
  native.parentOf = [](HWND) { return uintptr_t{0x999}; };
  ReleaseWidget(kEnv, child, 1);
  EXPECT_EQ(native.NativeCalls(), (std::vector<std::string>{"SendMessage 0x999 0x221 " + H(hc)}));
  native.calls.clear();
  Generate(child);
  ReleaseWidget(kEnv, child, 0);
  EXPECT_TRUE(native.NativeCalls().empty());
  EXPECT_TRUE(Released(child));
}

TEST_F(Release, ScrolledPanelReleasesTheWindowsItHolds) {
  const Entno frame = Window("WN1");
  const Entno client = SPanl(frame, frame, "SP");
  const Entno child = Window("WN2", client);
  const uintptr_t hf = Generate(frame);
  Generate(client);
  const uintptr_t hc = Generate(child);
  ReleaseWidget(kEnv, frame, 1);
  EXPECT_EQ(native.NativeCalls(), (std::vector<std::string>{"DestroyWindow " + H(hf), "DestroyWindow " + H(hc)}));
  EXPECT_TRUE(Released(client));
  EXPECT_TRUE(Released(child));
}

TEST_F(Release, MenuEntriesAreDeletedByPositionOrCommand) {
  const Entno w = Window("WN1");
  const Entno root = MenuRoot(w, w, "MR");
  const Entno set = Set(w, root, 0, 1, "SE");
  const Entno barItem = Item(w, set, "I1");
  const Entno sub = Set(w, root, barItem, 2, "SUB");
  const Entno subItem = Item(w, sub, "I2");
  const Entno sep = Sep(w, sub, "S1");
  const uintptr_t hw = Generate(w);
  const uintptr_t barMenu = Generate(barItem, GEN_MENU_ENTRY);
  Head(barItem)->flags = MENU_FLAG_BAR;
  Generate(sub, GEN_MENU_ENTRY);
  Generate(subItem, GEN_MENU_ENTRY);
  const uintptr_t subMenu = Generate(sep, GEN_MENU_ENTRY);
  Head(sep)->flags = MENU_FLAG_PULLDOWN;
  native.positionOf = [](uint16_t) { return 2; };

  ReleaseWidget(kEnv, barItem, 1);
  EXPECT_EQ(native.NativeCalls(),
            (std::vector<std::string>{"DeleteMenu " + H(barMenu) + " 2 0x400", "DrawMenuBar " + H(hw)}));
  // The item's submenu went with it: the whole submenu is marked.
  for (Entno e : {barItem, sub, subItem, sep}) EXPECT_TRUE(Released(e)) << e;

  native.calls.clear();
  Generate(sep, GEN_MENU_ENTRY);
  Head(sep)->handle = reinterpret_cast<void *>(subMenu);
  ReleaseWidget(kEnv, sep, 1);
  EXPECT_EQ(native.NativeCalls(),
            (std::vector<std::string>{"DeleteMenu " + H(subMenu) + " " + std::to_string(sep) + " 0x0"}));
}

TEST_F(Release, MenuBarSetIsTakenFromItsWindowThenDestroyed) {
  const Entno w = Window("WN1");
  const Entno root = MenuRoot(w, w, "MR");
  const Entno set = Set(w, root, 0, 1, "SE");
  const Entno item = Item(w, set, "I1");
  const uintptr_t hw = Generate(w);
  const uintptr_t menu = Generate(set, GEN_MENU_ENTRY);
  Generate(item, GEN_MENU_ENTRY);
  ReleaseWidget(kEnv, set, 1);
  EXPECT_EQ(native.NativeCalls(), (std::vector<std::string>{"SetMenu " + H(hw) + " 0x0", "DestroyMenu " + H(menu)}));
  EXPECT_TRUE(Released(item));
}

TEST_F(Release, SetOfAnUnknownKindRecordsError4AndIsStillMarked) {
  const Entno w = Window("WN1");
  const Entno lb = ListBox(w, w, "L");
  const Entno set = Set(w, lb, 0, 3, "SE");
  const Entno item = Item(w, set, "I");
  Generate(set);
  Generate(item);
  ClearErrorList();
  ReleaseWidget(kEnv, set, 1);
  const auto errors = Errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].first, 4);
  EXPECT_EQ(errors[0].second.substr(errors[0].second.size() - 2), " 3");
  EXPECT_TRUE(Released(set));
  EXPECT_TRUE(Released(item));
  EXPECT_TRUE(native.NativeCalls().empty());
}

TEST_F(Release, SheetReleaseLowersTheActiveTabAndForgetsTheActivePage) {
  const Entno w = Window("WN1");
  const Entno sheet = Sheet(w, w, "PS");
  const Entno page = Page(w, sheet, "PP");
  const Entno tab = Tab(w, sheet, page);
  const Entno onPage = Button(w, page, "B");
  auto *s = DbRecOfKind<PropertySheetRec>(kEnv, sheet, KIND_PROPERTYSHEET);
  s->activePage = page;
  s->seamWindow = reinterpret_cast<HWND>(0x55);
  const uintptr_t hs = Generate(sheet);
  for (Entno e : {page, tab, onPage, s->leftShift, s->rightShift}) Generate(e);
  ReleaseWidget(kEnv, sheet, 1);
  EXPECT_EQ(native.NativeCalls(), (std::vector<std::string>{"DestroyWindow " + H(hs)}));
  EXPECT_EQ(Head(tab)->box.y, 22);
  EXPECT_EQ(Head(tab)->box.h, 38);
  EXPECT_EQ(s->activePage, 0);
  EXPECT_EQ(s->seamWindow, nullptr);
  for (Entno e : {sheet, page, tab, onPage, s->leftShift, s->rightShift}) EXPECT_TRUE(Released(e)) << e;
}

TEST_F(Release, PageDestroysItsTabBeforeItself) {
  const Entno w = Window("WN1");
  const Entno sheet = Sheet(w, w, "PS");
  const Entno page = Page(w, sheet, "PP");
  const Entno tab = Tab(w, sheet, page);
  const uintptr_t ht = Generate(tab);
  const uintptr_t hp = Generate(page);
  ReleaseWidget(kEnv, page, 1);
  EXPECT_EQ(native.NativeCalls(), (std::vector<std::string>{"DestroyWindow " + H(ht), "DestroyWindow " + H(hp)}));
}

TEST_F(Release, PanelReleasesItsNestedPanelsFirst) {
  const Entno w = Window("WN1");
  const Entno outer = Panel(w, w, "P1");
  const Entno inner = Panel(w, outer, "P2");
  const Entno sibling = Panel(w, w, "P3");
  const uintptr_t ho = Generate(outer);
  const uintptr_t hi = Generate(inner);
  Generate(sibling);
  ReleaseWidget(kEnv, outer, 1);
  EXPECT_EQ(native.NativeCalls(), (std::vector<std::string>{"DestroyWindow " + H(hi), "DestroyWindow " + H(ho)}));
  EXPECT_FALSE(Released(sibling));
}

TEST_F(Release, EntityWithoutNativeObjectRecordsError1AndChangesNothing) {
  const Entno w = Window("WN1");
  Head(w)->genState = GEN_AWAITING;
  ClearErrorList();
  ReleaseWidget(kEnv, w, 1);
  ReleaseWidget(kEnv, 999, 1);
  EXPECT_EQ(ErrorCodes(), (std::vector<int32_t>{1, 1}));
  EXPECT_EQ(Head(w)->genState, GEN_AWAITING);
  EXPECT_TRUE(native.NativeCalls().empty());
}

// The window procedure releases the window again (destroy flag 0) while the
// system destroys it; the outer call then finishes its remaining steps.
TEST_F(Release, ReentryFromTheDestroyHandlingDoesTheWholeRelease) {
  const Entno w = Window("WN1");
  const Entno p = Panel(w, w, "P");
  const uintptr_t hw = Generate(w);
  Generate(p);
  int inner = 0;
  native.onDestroy = [&](HWND h) {
    if (reinterpret_cast<uintptr_t>(h) == hw && inner++ == 0) {
      EXPECT_NE(Head(w)->handle, nullptr);
      ReleaseWidget(kEnv, w, 0);
      EXPECT_TRUE(Released(p));
    }
  };
  ReleaseWidget(kEnv, w, 1);
  EXPECT_EQ(inner, 1);
  EXPECT_TRUE(Released(w));
  EXPECT_EQ(native.NativeCalls(), (std::vector<std::string>{"DestroyWindow " + H(hw)}));
}

TEST_F(Release, FreeingReleasesTheWidgetAndDropsHandlersBeforeTheRecordGoes) {
  const Entno w = Window("WN1");
  const Entno b = Button(w, w, "B");
  const uintptr_t hb = Generate(b);
  DeleteEnt(kEnv, b);
  EXPECT_EQ(native.calls, (std::vector<std::string>{"DestroyWindow " + H(hb), "DeleteAllEventHandlers " + std::to_string(b)}));
  EXPECT_EQ(DbKind(kEnv, b), 0);
}

TEST_F(Release, InvertedFramesDrawFourLinesAndRelease) {
  ASSERT_EQ(AllocEntDB(2), 0);
  const Entno w = DbAddWindow(2, 0, nullptr, "W", nullptr, 0, 0, nullptr, nullptr, 0, 0, nullptr, 0, nullptr);
  DbRecord(2, w)->handle = reinterpret_cast<void *>(0x42);
  std::vector<std::string> log;
  static std::vector<std::string> *sink;
  sink = &log;
  DbNativeOps ops{};
  ops.GetDC = [](HWND h) -> HDC {
    sink->push_back("GetDC " + NativeRecorder::Hex(h));
    return reinterpret_cast<HDC>(0x77);
  };
  ops.PatBlt = [](HDC, int x, int y, int cx, int cy, DWORD rop) -> BOOL {
    sink->push_back("PatBlt " + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(cx) + "," +
                    std::to_string(cy) + " " + NativeRecorder::Hex(rop));
    return TRUE;
  };
  ops.ReleaseDC = [](HWND, HDC) -> int {
    sink->push_back("ReleaseDC");
    return 1;
  };
  ops.UIP_xcompat_PrepareDC = [](HDC dc) { sink->push_back("PrepareDC " + NativeRecorder::Hex(dc)); };
  const DbNativeOps *previous = DbSetNativeOps(&ops);
  EXPECT_EQ(UIP_DrawInit(w), w);
  EXPECT_EQ(UIP_DrawRect(5, 6, 10, 4), 1);
  UIP_DrawEnd();
  DbSetNativeOps(previous);
  EXPECT_EQ(log, (std::vector<std::string>{"GetDC 0x42", "PrepareDC 0x77", "PatBlt 5,6,10,1 0x550009",
                                           "PatBlt 5,9,10,1 0x550009", "PatBlt 5,6,1,4 0x550009",
                                           "PatBlt 14,6,1,4 0x550009", "ReleaseDC"}));
}

}  // namespace
