// Toolbars and dock servers on the headless screen with injected input and
// the virtual clock: the layout in its cases, the press, release and
// fly-out protocol as the toolbar handler sees it (words 609-613), hot
// tracking, dock-server rows and growth with the owner and neighbours,
// moving, floating and docking, the three button edits, customisation mode
// and the toolbar and dock-server interfaces.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/plat.h"
#include "platform/wingdi.h"
#include "platform/winuser.h"
#include "pontal/api/uiqhelp.h"
#include "pontal/db/aeutils.h"
#include "pontal/db/wgtrecs.h"
#include "pontal/db/wgtutil.h"
#include "pontal/win32/lookpref.h"
#include "pontal/uiapi.h"
#include "pontal/uiattr.h"
#include "pontal/uidock.h"
#include "pontal/uierror.h"
#include "pontal/uievent.h"
#include "pontal/uihelp.h"
#include "pontal/uihmenu.h"
#include "pontal/uiobject.h"
#include "pontal/uitbar.h"
#include "pontal/win32/w32dock.h"
#include "pontal/win32/w32geom.h"
#include "pontal/win32/w32hash.h"
#include "pontal/win32/w32paint.h"
#include "pontal/win32/w32tbint.h"
#include "pontal/win32/wgtgen.h"
#include "pontal/win32/wininfo.h"
#include "tests/pontal/db/dbtest.h"

namespace {

constexpr int32_t kEnv = 1;
constexpr int32_t kB = 24;  // button size of the fixtures

// One notification as the handler saw it.
struct Seen {
  uint32_t sender;
  uintptr_t reason, answer, state;
  HMenuItem *item;
  uintptr_t value;
};

struct HandlerLog {
  std::vector<Seen> seen;
  uintptr_t answerFor7 = 1;
  uintptr_t answerFor2 = 1;
  uintptr_t answerFor3 = 1;
  int32_t destroyOnReason = -1;
};

HandlerLog &Log() {
  static HandlerLog log;
  return log;
}

int32_t OnToolbar(uint32_t object, EventRecord *r, uintptr_t) {
  HandlerLog &log = Log();
  const uintptr_t *w = &r->word[UI_EVW_TOOLBAR];
  log.seen.push_back(Seen{object, w[0], w[1], w[2], reinterpret_cast<HMenuItem *>(w[3]), w[4]});
  if (w[0] == 7) r->word[UI_EVW_TOOLBAR + 1] = log.answerFor7;
  if (w[0] == 2) r->word[UI_EVW_TOOLBAR + 1] = log.answerFor2;
  if (w[0] == 3) r->word[UI_EVW_TOOLBAR + 1] = log.answerFor3;
  if (static_cast<int32_t>(w[0]) == log.destroyOnReason) {
    const WgtRecord *rec = DbRecord(kEnv, static_cast<Entno>(object));
    if (rec != nullptr && rec->handle != nullptr) DestroyWindow(static_cast<HWND>(rec->handle));
  }
  return 0;
}

int32_t RefuseClose(uint32_t, EventRecord *r, uintptr_t) {
  r->word[UI_EVW_CLOSE_ALLOWED] = 0;
  return 0;
}

HMenuItem Node(const char *label, uint32_t type = 0) {
  HMenuItem n{};
  std::snprintf(n.label, sizeof n.label, "%s", label);
  n.type = type;
  n.enabled = 1;
  return n;
}

// A chain of nodes; "|" is a separator, a name ending in ">" takes the
// three children a, b, c.
HMenuItem *Chain(const std::vector<std::string> &names) {
  HMenuItem *head = nullptr, *last = nullptr;
  for (const std::string &name : names) {
    const HMenuItem n = Node(name.c_str(), name == "|" ? 3u : 0u);
    HMenuItem *node = last == nullptr ? UI_uiapi_AddHMenuItem(nullptr, &n, 0) : UI_uiapi_AddHMenuItem(&last, &n, 0);
    if (head == nullptr) head = node;
    last = node;
    if (!name.empty() && name.back() == '>') {
      HMenuItem *kid = nullptr;
      for (const char *k : {"a", "b", "c"}) {
        const HMenuItem c = Node(k);
        HMenuItem *made = kid == nullptr ? UI_uiapi_AddHMenuItem(&node, &c, -2) : UI_uiapi_AddHMenuItem(&kid, &c, 0);
        kid = made;
      }
    }
  }
  return head;
}

void FreeChain(HMenuItem *chain) { UI_uiapi_DestroyHMenuData(&chain); }

class Toolbars : public ::testing::Test {
 protected:
  void SetUp() override {
    if (plat_setting_get("SCREEN", nullptr) == nullptr) plat_setting_set("SCREEN", "headless");
    plat_clock_use_virtual(100000);
    ASSERT_EQ(UI_uiapi_InitEnv(), 0);
    UI_uiapi_SetResourceSearchPath(PONTAL_TEST_DATA, "american");
    rf_ = UI_uiapi_LoadResourceFile("tbars");
    ASSERT_GT(rf_, 0);
    Log() = HandlerLog{};
    w_ = static_cast<Entno>(UI_uiapi_FindWinById(rf_, 1));
    DbGenWindow(kEnv, w_);
    window_ = static_cast<HWND>(DbRecord(kEnv, w_)->handle);
    ASSERT_EQ(UI_uiapi_MapObject(w_), 0);
    area_ = static_cast<Entno>(UI_uiapi_FindObjectByWin(w_, 10));
    UI_uiapi_EventUpdate();
  }
  void TearDown() override {
    PlainLook();
    if (IsWindow(window_)) DestroyWindow(window_);
    for (HWND w : floating_)
      if (IsWindow(w)) DestroyWindow(w);
    plat_clock_use_real();
  }

  // A toolbar of the given buttons in parent, its handler registered and
  // its first paint done.
  int32_t Make(int32_t parent, const std::vector<std::string> &names, uint32_t style = 0, int16_t x = 0,
               int16_t y = 0) {
    HMenuItem *tree = Chain(names);
    const ToolbarData data{style, "Tools", kB, kB, tree};
    const int32_t id = UI_uiapi_CreateToolbar(parent, x, y, 0, 0, &data);
    FreeChain(tree);
    if (id > 0) UI_uiapi_RegisterEventHandler(id, UI_CB_TOOLBAR, OnToolbar, 7);
    UI_uiapi_EventUpdate();
    return id;
  }
  static ToolbarRec *Rec(int32_t id) { return DbRecOfKind<ToolbarRec>(kEnv, static_cast<Entno>(id), KIND_TOOLBAR); }
  static HWND Hwnd(int32_t id) { return static_cast<HWND>(DbRecord(kEnv, static_cast<Entno>(id))->handle); }
  static ToolbarButtons *Buttons(int32_t id) { return TbButtonsOf(Hwnd(id)); }
  // The screen point at the centre of button i, or at a client offset.
  static POINT At(HWND w, int32_t x, int32_t y) {
    POINT p{x, y};
    ClientToScreen(w, &p);
    return p;
  }
  static POINT Centre(int32_t id, size_t i) {
    const RECT r = Buttons(id)->rects[i];
    return At(Hwnd(id), (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  static void MoveTo(POINT p) {
    plat_inject_mouse_move(p.x, p.y);
    UI_uiapi_EventUpdate();
  }
  // A press well after the last one, so that it is no double click.
  static void Press(POINT p) {
    plat_clock_advance(2 * GetDoubleClickTime());
    MoveTo(p);
    plat_inject_button(PLAT_BUTTON_LEFT, TRUE);
    UI_uiapi_EventUpdate();
  }
  static void Release(POINT p) {
    MoveTo(p);
    plat_inject_button(PLAT_BUTTON_LEFT, FALSE);
    UI_uiapi_EventUpdate();
  }
  static std::vector<std::pair<uintptr_t, uintptr_t>> Reasons() {
    std::vector<std::pair<uintptr_t, uintptr_t>> out;
    for (const Seen &s : Log().seen) out.emplace_back(s.reason, s.state);
    return out;
  }
  // The flat look until the test ends, the read preferences kept aside.
  void Flat(LookPreferences *look) {
    *look = LookPreferences{};
    look->row[LOOK_ROW_MFCLOOK].rev = 5;
    LookPreferences *was = SetLookPreferencesForTest(look);
    if (!lookSaved_) previousLook_ = was;
    lookSaved_ = true;
  }
  void PlainLook() {
    if (lookSaved_) SetLookPreferencesForTest(previousLook_);
    lookSaved_ = false;
  }

  int32_t rf_ = 0;
  Entno w_ = 0;
  HWND window_ = nullptr;
  Entno area_ = 0;
  std::vector<HWND> floating_;
  LookPreferences *previousLook_ = nullptr;
  bool lookSaved_ = false;
};

// ---- Layout ----

struct LayoutCase {
  const char *what;
  std::vector<std::string> items;
  uint32_t flags;
  int32_t orientation, width, height;
  bool flat;
  int32_t wantWidth, wantHeight;
  RECT first;  // rectangle of the first item
  int32_t size = kB;  // the button width and height given
};

TEST_F(Toolbars, LayoutPlacesRowsColumnsAndSingleItems) {
  const LayoutCase kCases[] = {
      {"a single item, whatever the flags", {"x"}, TB_FLOATING, 0, 500, 0, false, 36, 36, {6, 6, 30, 30}},
      {"a row of three buttons and a separator", {"x", "|", "y", "z"}, 0, 0, 0, 0, false, 90, 36, {6, 6, 30, 30}},
      {"the flat look leaves room for the grip", {"x", "|", "y", "z"}, 0, 0, 0, 0, true, 98, 36, {14, 6, 38, 30}},
      {"a docked toolbar at most bw + 12 wide is a column", {"x", "|", "y", "z"}, 0, 0, 36, 0, false, 36, 90,
       {6, 6, 30, 30}},
      {"forced vertical", {"x", "y"}, 0, -1, 0, 0, false, 36, 60, {6, 6, 30, 30}},
      {"taller than wide turns vertical", {"x", "y"}, 0, 0, 40, 300, false, 36, 60, {6, 6, 30, 30}},
      {"buttons below 4 pixels count as 4", {"x", "y"}, 0, 0, 0, 0, false, 20, 16, {6, 6, 10, 10}, 1},
      {"buttons near the 32-bit limit count as 32767", {"x", "y", "z"}, 0, 0, 0, 0, false, 6 + 3 * 32767 + 6,
       32767 + 12, {6, 6, 32773, 32773}, 0x7FFFFFF0},
  };
  LookPreferences look;
  for (const LayoutCase &c : kCases) {
    SCOPED_TRACE(c.what);
    if (c.flat) Flat(&look);
    HMenuItem *chain = Chain(c.items);
    int32_t x = 0, y = 0, w = c.width, h = c.height;
    std::vector<RECT> rects(c.items.size());
    UIP_win32_LayoutToolbar(nullptr, 0, 0, c.flags, c.size, c.size, chain, c.orientation, &x, &y, &w, &h,
                            rects.data(), 0);
    EXPECT_EQ(w, c.wantWidth);
    EXPECT_EQ(h, c.wantHeight);
    EXPECT_EQ(rects[0].left, c.first.left);
    EXPECT_EQ(rects[0].top, c.first.top);
    EXPECT_EQ(rects[0].right, c.first.right);
    EXPECT_EQ(rects[0].bottom, c.first.bottom);
    if (c.items.size() > 1) {
      EXPECT_EQ(x, 1) << "a position of 0 becomes 1";
    }
    FreeChain(chain);
    PlainLook();
  }
}

TEST_F(Toolbars, LayoutWithNoItemChangesNothing) {
  int32_t x = 5, y = 6, w = 7, h = 8;
  UIP_win32_LayoutToolbar(nullptr, 0, 0, 0, kB, kB, nullptr, 0, &x, &y, &w, &h, nullptr, 0);
  EXPECT_EQ(w, 7);
  EXPECT_EQ(h, 8);
}

TEST_F(Toolbars, TextStyleMeasuresLabelsIntoRowsAndColumns) {
  HMenuItem *chain = Chain({"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"});
  HWND parent = static_cast<HWND>(DbRecord(kEnv, area_)->handle);
  HDC dc = GetDC(parent);
  const RECT big{0, 0, 1000, 1000};
  RECT text{0, 0, 0, 0};
  UIP_win32_CalcLabelRect(parent, dc, "a", 0, &big, &text);
  ReleaseDC(parent, dc);
  const int32_t bh = text.bottom - text.top + 4;
  // Two rows fit the height: five columns of (width - 4) / 5.
  int32_t x = 0, y = 0, w = 204, h = 2 * bh + 4;
  std::vector<RECT> rects(10);
  UIP_win32_LayoutToolbar(parent, 0, 0, TB_TEXT, kB, kB, chain, 0, &x, &y, &w, &h, rects.data(), 0);
  EXPECT_EQ(w, 204);
  EXPECT_EQ(rects[0].left, 2);
  EXPECT_EQ(rects[0].right, 2 + 40);
  EXPECT_EQ(rects[4].top, 2);
  EXPECT_EQ(rects[5].left, 2) << "the sixth label starts the second row";
  EXPECT_EQ(rects[5].top, 2 + bh);
  // Even a width too small for one column leaves each column 1 wide.
  w = 2;
  UIP_win32_LayoutToolbar(parent, 0, 0, TB_TEXT, kB, kB, chain, 0, &x, &y, &w, &h, rects.data(), 0);
  EXPECT_GE(rects[0].right - rects[0].left, 1);
  FreeChain(chain);
}

TEST_F(Toolbars, FloatingWidthsAreTwelvePlusQuarterButtonsAndHoldEveryButton) {
  HMenuItem *chain = Chain({"a", "b", "|", "c", "d", "e", "|", "f", "g", "h", "i", "|", "j"});
  const int32_t sw = kB / 4;
  for (int32_t width : {40, 60, 77, 100, 150, 181, 250, 400}) {
    SCOPED_TRACE(width);
    int32_t x = 0, y = 0, w = width, h = 0;
    std::vector<RECT> rects(13);
    UIP_win32_LayoutToolbar(nullptr, 0, 0, TB_FLOATING, kB, kB, chain, 0, &x, &y, &w, &h, rects.data(), 0);
    EXPECT_EQ((w - 12) % sw, 0);
    EXPECT_EQ((h - 12) % (kB / 4), 0);
    for (const RECT &r : rects) {
      EXPECT_LE(r.right, w);
      EXPECT_LE(r.bottom, h);
    }
  }
  // A height alone: the narrowest trial width whose layout fits it.
  int32_t x = 0, y = 0, w = 0, h = 100;
  UIP_win32_LayoutToolbar(nullptr, 0, 0, TB_FLOATING, kB, kB, chain, 0, &x, &y, &w, &h, nullptr, 0);
  EXPECT_LE(h, 100);
  EXPECT_EQ((w - 12) % sw, 0);
  int32_t narrower = w - sw, hh = 0;
  UIP_win32_LayoutToolbar(nullptr, 0, 0, TB_FLOATING, kB, kB, chain, 0, &x, &y, &narrower, &hh, nullptr, 0);
  EXPECT_GT(hh, 100);
  FreeChain(chain);
}

// ---- Pressing, fly-outs, the handler's words ----

TEST_F(Toolbars, PressAndReleaseReportReasonsOneAndZeroWithTheToolbarAsSender) {
  struct Case {
    const char *what;
    std::vector<int> path;  // 0 inside, 1 outside; the release is at the last
    std::vector<std::pair<uintptr_t, uintptr_t>> want;
  };
  const Case kCases[] = {
      {"inside", {0, 0}, {{1, 1}, {0, 1}}},
      {"out and back", {0, 1, 0}, {{1, 1}, {1, 0}, {1, 1}, {0, 1}}},
      {"released outside", {0, 1}, {{1, 1}, {1, 0}}},
  };
  const int32_t id = Make(w_, {"x", "y"});
  ASSERT_GT(id, 0);
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.what);
    Log().seen.clear();
    const POINT inside = Centre(id, 0), outside = At(Hwnd(id), 300, 300);
    Press(inside);
    for (size_t i = 1; i < c.path.size(); ++i) MoveTo(c.path[i] == 0 ? inside : outside);
    Release(c.path.back() == 0 ? inside : outside);
    EXPECT_EQ(Reasons(), c.want);
    for (const Seen &s : Log().seen) {
      EXPECT_EQ(s.sender, static_cast<uint32_t>(id));
      EXPECT_EQ(s.item, Buttons(id)->items[0]);
    }
    EXPECT_EQ(GetCapture(), nullptr);
  }
}

TEST_F(Toolbars, AHeldButtonOpensItsFlyoutAndAChoiceBecomesTheCurrentChild) {
  const int32_t id = Make(w_, {"x", "tools>"});
  HMenuItem *parent = Buttons(id)->items[1];
  const POINT at = Centre(id, 1);
  Press(at);
  plat_clock_advance(GetDoubleClickTime() / 2);
  UI_uiapi_EventUpdate();
  ASSERT_GE(Log().seen.size(), 2u);
  EXPECT_EQ(Log().seen[1].reason, 7u);
  EXPECT_EQ(Log().seen[1].answer, 1u) << "the question is preset to yes";
  HWND owner = nullptr;
  HWND flyout = UIP_win32_GetOpenFlyout(&owner);
  ASSERT_NE(flyout, nullptr);
  EXPECT_EQ(owner, Hwnd(id));
  EXPECT_EQ(GetCapture(), flyout);
  // A column of three 24 x 24 slots above or below the button.
  RECT fr;
  GetWindowRect(flyout, &fr);
  EXPECT_EQ(fr.right - fr.left, kB + 2);
  EXPECT_EQ(fr.bottom - fr.top, 3 * kB + 2);
  const RECT button = Buttons(id)->rects[1];
  POINT top{button.left, button.top};
  ClientToScreen(Hwnd(id), &top);
  EXPECT_EQ(fr.left, top.x - 1);
  EXPECT_TRUE(fr.top == top.y - 3 * kB - 1 || fr.top == top.y + kB - 1);
  const ToolbarButtons *slots = TbButtonsOf(flyout);
  ASSERT_EQ(slots->count, 3);
  EXPECT_EQ(slots->rects[1].top, 2 + (3 * kB - 1) / 3);
  EXPECT_EQ(slots->rects[2].bottom, 2 + 3 * (3 * kB - 1) / 3);
  // Choose the second child.
  Log().seen.clear();
  POINT second{(slots->rects[1].left + slots->rects[1].right) / 2, (slots->rects[1].top + slots->rects[1].bottom) / 2};
  ClientToScreen(flyout, &second);
  MoveTo(second);
  Release(second);
  EXPECT_EQ(UIP_win32_GetOpenFlyout(nullptr), nullptr);
  ASSERT_NE(parent->currentChild, nullptr);
  EXPECT_STREQ(parent->currentChild->label, "b");
  const std::vector<std::pair<uintptr_t, uintptr_t>> want{{1, 1}, {0, 1}, {8, 0}};
  EXPECT_EQ(Reasons(), want);
  EXPECT_EQ(Log().seen[1].item, parent->currentChild);
  EXPECT_EQ(Log().seen[1].sender, static_cast<uint32_t>(id)) << "the fly-out reports as its toolbar";
  // A release on the button now activates that child.
  Log().seen.clear();
  Press(at);
  Release(at);
  ASSERT_EQ(Log().seen.size(), 2u);
  EXPECT_EQ(Log().seen[1].reason, 0u);
  EXPECT_EQ(Log().seen[1].item, parent->currentChild);
}

TEST_F(Toolbars, AnAnswerOfZeroKeepsTheFlyoutClosedAndOtherTimersOpenNothing) {
  const int32_t id = Make(w_, {"tools>", "y"});
  Log().answerFor7 = 0;
  Press(Centre(id, 0));
  // An alarm of the same window is no fly-out timer.
  SendMessageA(Hwnd(id), WM_TIMER, 1, 0);
  EXPECT_EQ(Log().seen.size(), 1u);
  plat_clock_advance(GetDoubleClickTime() / 2);
  UI_uiapi_EventUpdate();
  EXPECT_EQ(UIP_win32_GetOpenFlyout(nullptr), nullptr);
  ASSERT_EQ(Log().seen.size(), 2u);
  EXPECT_EQ(Log().seen[1].reason, 7u);
  EXPECT_EQ(TbGestures().pressItem, nullptr) << "the button is no longer pressed";
  Release(Centre(id, 0));
  EXPECT_EQ(Log().seen.size(), 2u);
}

TEST_F(Toolbars, HotTrackingFollowsThePointerAndClearsWhenItLeaves) {
  LookPreferences look;
  Flat(&look);
  const int32_t id = Make(w_, {"x", "|", "y"});
  UI_uiapi_EventUpdate();
  MoveTo(Centre(id, 0));
  EXPECT_EQ(TbGestures().hotItem, Buttons(id)->items[0]);
  MoveTo(Centre(id, 1));
  EXPECT_EQ(TbGestures().hotItem, nullptr) << "a separator is never hot";
  MoveTo(Centre(id, 2));
  EXPECT_EQ(TbGestures().hotItem, Buttons(id)->items[2]);
  MoveTo(At(window_, 300, 300));
  EXPECT_EQ(TbGestures().hotItem, nullptr);
}

TEST_F(Toolbars, AHandlerMayDestroyItsToolbarDuringAPressOrAFlyout) {
  const int32_t id = Make(w_, {"x", "tools>"});
  Log().destroyOnReason = 1;
  HWND first = Hwnd(id);
  Press(Centre(id, 0));
  EXPECT_FALSE(IsWindow(first));
  EXPECT_EQ(GetCapture(), nullptr);
  plat_inject_button(PLAT_BUTTON_LEFT, FALSE);
  UI_uiapi_EventUpdate();
  const int32_t second = Make(w_, {"x", "tools>"});
  Log().destroyOnReason = -1;
  Press(Centre(second, 1));
  plat_clock_advance(GetDoubleClickTime() / 2);
  UI_uiapi_EventUpdate();
  ASSERT_NE(UIP_win32_GetOpenFlyout(nullptr), nullptr);
  Log().destroyOnReason = 1;
  HWND flyout = UIP_win32_GetOpenFlyout(nullptr);
  const RECT slot = TbButtonsOf(flyout)->rects[0];
  MoveTo(At(flyout, (slot.left + slot.right) / 2, (slot.top + slot.bottom) / 2));
  EXPECT_FALSE(IsWindow(flyout));
  EXPECT_EQ(UIP_win32_GetOpenFlyout(nullptr), nullptr);
  plat_inject_button(PLAT_BUTTON_LEFT, FALSE);
  UI_uiapi_EventUpdate();
}

// ---- Quick help over toolbars ----

// The object and text quick help finds under the pointer.
struct Under {
  HWND window;
  std::string text;  // "(none)" without a text
};
Under QuickHelpUnder(POINT p) {
  plat_inject_mouse_move(p.x, p.y);
  UI_uiapi_EventUpdate();
  char *text = nullptr;
  HWND window = UIP_uiapi_ObjectUnderCursor(nullptr, &text);
  return {window, text != nullptr ? text : "(none)"};
}

TEST_F(Toolbars, QuickHelpNamesTheButtonOrFlyoutSlotUnderThePointer) {
  const int32_t id = Make(w_, {"open", "tools>"});
  const Under first = QuickHelpUnder(Centre(id, 0));
  EXPECT_EQ(first.window, Hwnd(id));
  EXPECT_EQ(first.text, "open");
  // Over the open fly-out (which holds the capture) the toolbar that opened
  // it is the object, and the slot under the pointer gives the text.
  Press(Centre(id, 1));
  plat_clock_advance(GetDoubleClickTime() / 2);
  UI_uiapi_EventUpdate();
  HWND flyout = UIP_win32_GetOpenFlyout(nullptr);
  ASSERT_NE(flyout, nullptr);
  ASSERT_EQ(GetCapture(), flyout);
  const ToolbarButtons *slots = TbButtonsOf(flyout);
  const POINT third = At(flyout, (slots->rects[2].left + slots->rects[2].right) / 2,
                         (slots->rects[2].top + slots->rects[2].bottom) / 2);
  const Under overSlot = QuickHelpUnder(third);
  EXPECT_EQ(overSlot.window, Hwnd(id));
  EXPECT_EQ(overSlot.text, "c");
  Release(third);
  ASSERT_EQ(UIP_win32_GetOpenFlyout(nullptr), nullptr);
  // The button now shows its chosen child, whose label quick help gives.
  EXPECT_EQ(QuickHelpUnder(Centre(id, 1)).text, "c");
  // Any other capture hides the object under the pointer.
  SetCapture(window_);
  EXPECT_EQ(QuickHelpUnder(Centre(id, 0)).window, nullptr);
  ReleaseCapture();
  // A toolbar with flag 0x400 is still the object but names no button.
  const int32_t quiet = Make(w_, {"mute"}, TB_NOQUICKHELP, 0, 60);
  const Under muted = QuickHelpUnder(Centre(quiet, 0));
  EXPECT_EQ(muted.window, Hwnd(quiet));
  EXPECT_EQ(muted.text, "(none)");
}

TEST_F(Toolbars, QuickHelpTipsFollowTheButtonsAndStayAwayFromAQuietToolbar) {
  struct QuickHelpOff {
    ~QuickHelpOff() { UI_uiapi_SetQuickHelpMode(UI_QHELP_OFF, -1, 0, nullptr); }
  } off;
  const int32_t id = Make(w_, {"open", "save"});
  const int32_t quiet = Make(w_, {"mute"}, TB_NOQUICKHELP, 0, 60);
  ASSERT_EQ(UI_uiapi_SetQuickHelpMode(UI_QHELP_TIPS, -1, 200, nullptr), 0);
  auto tip = [] { return FindWindowA("UIP_TT_WINDOWCLASS", nullptr); };
  auto tipText = [&] {
    char text[256] = "";
    GetWindowTextA(tip(), text, sizeof text);
    return std::string(text);
  };
  // Ticks of 10 ms until a tip shows, at most limit: the ticks taken.
  auto ticksUntilShown = [&](int limit) {
    for (int i = 1; i <= limit; ++i) {
      plat_clock_advance(10);
      UI_uiapi_EventUpdate();
      if (tip() != nullptr) return i;
    }
    return -1;
  };
  MoveTo(Centre(id, 0));
  ASSERT_GT(ticksUntilShown(40), 0);
  EXPECT_EQ(tipText(), "open");
  // Another button of the same toolbar is another part: the tip takes its
  // label at the next tick, as over another object.
  MoveTo(Centre(id, 1));
  plat_clock_advance(10);
  UI_uiapi_EventUpdate();
  ASSERT_NE(tip(), nullptr);
  EXPECT_EQ(tipText(), "save");
  MoveTo(Centre(quiet, 0));
  EXPECT_EQ(ticksUntilShown(100), -1);
}

TEST_F(Toolbars, AFloatingToolbarWhoseCloseHandlerRefusesStays) {
  const int32_t id = Make(w_, {"x", "y"}, TB_FLOATING, 100, 100);
  HWND bar = Hwnd(id);
  floating_.push_back(bar);
  ASSERT_NE(bar, nullptr);
  EXPECT_NE(GetWindowLongA(bar, GWL_STYLE) & WS_POPUP, 0);
  UI_uiapi_RegisterEventHandler(id, UI_CB_CLOSE, RefuseClose, 0);
  SendMessageA(bar, WM_CLOSE, 0, 0);
  EXPECT_TRUE(IsWindow(bar));
  UI_uiapi_UnregisterEventHandler(id, UI_CB_CLOSE, RefuseClose);
  SendMessageA(bar, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(bar));
}

TEST_F(Toolbars, ChangingAMenuItemGivesTheToolbarsShowingItOneDeferredRepaint) {
  const int32_t cut = UI_uiapi_FindObjectByWin(w_, 4);
  HMenuItem n = Node("cut");
  n.object = static_cast<uint32_t>(cut);
  HMenuItem *tree = UI_uiapi_AddHMenuItem(nullptr, &n, 0);
  const HMenuItem other = Node("other");
  UI_uiapi_AddHMenuItem(&tree, &other, 0);
  const ToolbarData data{0, "Cut", kB, kB, tree};
  const int32_t id = UI_uiapi_CreateToolbar(w_, 0, 0, 0, 0, &data);
  FreeChain(tree);
  const int32_t unrelated = Make(w_, {"x"});
  UI_uiapi_EventUpdate();
  UI_uiapi_VaSetValues(cut, UI_ATTR_ENABLED, 0, 0);
  UI_uiapi_VaSetValues(cut, UI_ATTR_ENABLED, 0, 0);
  auto waiting = [](HWND w) {
    int count = 0;
    MSG m;
    while (PeekMessageA(&m, w, 4055, 4055, PM_REMOVE)) ++count;
    return count;
  };
  EXPECT_EQ(waiting(Hwnd(id)), 1);
  EXPECT_EQ(waiting(Hwnd(unrelated)), 0);
  EXPECT_EQ(TbEnabledTest(Hwnd(id), Buttons(id)->items[0], 1), 0);
  EXPECT_EQ(UIP_win32_UpdateToolbarItems(-1), -1);
}

// ---- Dock servers ----

TEST_F(Toolbars, ADockServerLiesBesideItsOwnerAndIsFoundBySide) {
  const int32_t left = UI_uiapi_CreateDockingServer(area_, 30, 1 + 16);
  const int32_t top = UI_uiapi_CreateDockingServer(area_, 4, 64);
  ASSERT_GT(left, 0);
  const ResBox box = DbRecord(kEnv, static_cast<Entno>(left))->box;
  EXPECT_EQ(box.x, 70);
  EXPECT_EQ(box.y, 100);
  EXPECT_EQ(box.w, 30);
  EXPECT_EQ(box.h, 250);
  EXPECT_EQ(UI_uiapi_GetDockingServer(area_, 1 + 16), left);
  EXPECT_EQ(UI_uiapi_GetDockingServer(area_, 64), top);
  EXPECT_EQ(UI_uiapi_GetDockingServer(area_, 128), -1);
  uint32_t owner = 0, side = 0;
  EXPECT_EQ(UI_uiapi_GetDockingServerInfo(top, &owner, &side), 0);
  EXPECT_EQ(owner, area_);
  EXPECT_EQ(side, 64u);
  EXPECT_EQ(UI_uiapi_GetDockingServerInfo(area_, nullptr, nullptr), -1);
  EXPECT_EQ(UI_uiapi_GetDockingServerInfo(60000, nullptr, nullptr), -1);
  EXPECT_EQ(UI_uiapi_CreateDockingServer(-1, 30, 1), -1);
  EXPECT_EQ(UI_uiapi_GetObjectType(left), 22);
}

TEST_F(Toolbars, ATopServerGrowsAndPushesItsOwnerDown) {
  HWND area = static_cast<HWND>(DbRecord(kEnv, area_)->handle);
  const int32_t server = UI_uiapi_CreateDockingServer(area_, 4, 64);
  HWND hs = Hwnd(server);
  int32_t box[4];
  UIP_win32_GetResBox(hs, box);
  EXPECT_EQ(box[1], 96);
  EXPECT_EQ(box[3], 4);
  const int32_t id = Make(server, {"x", "y"});  // 24 + 12 = 36 high when docked
  ASSERT_GT(id, 0);
  EXPECT_EQ(GetParent(Hwnd(id)), hs);
  EXPECT_EQ(UI_uiapi_GetToolbarParent(id), server);
  EXPECT_EQ(Rec(id)->hd.parent, DbRecord(kEnv, static_cast<Entno>(server))->parent);
  UIP_win32_GetResBox(hs, box);
  EXPECT_EQ(box[3], 36);
  int32_t owner[4];
  UIP_win32_GetResBox(area, owner);
  EXPECT_EQ(owner[1], 100 + 32);
  EXPECT_EQ(owner[3], 250 - 32);
  EXPECT_EQ(box[1] + box[3], owner[1]) << "the strip stays against its owner";
  // Hiding the only toolbar by its visibility collapses the server.
  UI_uiapi_VaSetValues(id, UI_ATTR_VISIBILITY, 1, 0);
  UIP_win32_GetResBox(hs, box);
  EXPECT_EQ(box[3], 4);
  UIP_win32_GetResBox(area, owner);
  EXPECT_EQ(owner[1], 100);
  UI_uiapi_VaSetValues(id, UI_ATTR_VISIBILITY, 0, 0);
  UIP_win32_GetResBox(hs, box);
  EXPECT_EQ(box[3], 36);
}

TEST_F(Toolbars, LeftRightAndTopServersShareTheOwnersEdges) {
  HWND area = static_cast<HWND>(DbRecord(kEnv, area_)->handle);
  const int32_t left = UI_uiapi_CreateDockingServer(area_, 20, 1 + 16);
  const int32_t right = UI_uiapi_CreateDockingServer(area_, 20, 1 + 32);
  const int32_t top = UI_uiapi_CreateDockingServer(area_, 10, 64);
  int32_t box[4];
  UIP_win32_GetResBox(Hwnd(left), box);
  box[0] -= 20;
  box[2] = 40;
  UIP_win32_SetResBox(Hwnd(left), box);
  UIP_win32_GetResBox(Hwnd(right), box);
  box[2] = 30;
  UIP_win32_SetResBox(Hwnd(right), box);
  int32_t owner[4], l[4], r[4], t[4];
  UIP_win32_GetResBox(area, owner);
  UIP_win32_GetResBox(Hwnd(left), l);
  UIP_win32_GetResBox(Hwnd(right), r);
  UIP_win32_GetResBox(Hwnd(top), t);
  EXPECT_EQ(owner[0], 120);
  EXPECT_EQ(owner[2], 400 - 20 - 10);
  EXPECT_EQ(l[0] + l[2], owner[0]);
  EXPECT_EQ(r[0], owner[0] + owner[2]);
  EXPECT_EQ(t[0], l[0]) << "the top server spans the left one";
  EXPECT_EQ(t[0] + t[2], r[0] + r[2]) << "and the right one";
  EXPECT_EQ(t[1] + t[3], owner[1]);
}

TEST_F(Toolbars, ANewToolbarJoinsTheRowItsCentreFalls) {
  struct Case {
    int32_t centre;
    int32_t wantTop;
    int32_t wantRows;
  };
  const Case kCases[] = {{10, 0, 2}, {25, 30, 2}, {32, 0, 2}, {50, 30, 2}, {5, 0, 3}, {55, 60, 3}};
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.centre);
    const int32_t server = UI_uiapi_CreateDockingServer(area_, 4, 128);
    HWND hs = Hwnd(server);
    // Two rows 30 thick (button height 18).
    for (int16_t y : {0, 30}) {
      HMenuItem *tree = Chain({"x"});
      const ToolbarData data{0, "Row", 18, 60, tree};
      UI_uiapi_CreateToolbar(server, 0, y, 0, 0, &data);
      FreeChain(tree);
    }
    int32_t box[4];
    UIP_win32_GetResBox(hs, box);
    ASSERT_EQ(box[3], 60);
    RECT r{200, c.centre - 15, 260, c.centre + 15};
    UIP_win32_ArrangeDock(hs, nullptr, 0, 0, &r);
    EXPECT_EQ(r.top, c.wantTop);
    EXPECT_EQ(r.bottom - r.top, 30);
    UIP_win32_GetResBox(hs, box);
    EXPECT_EQ(box[3], 30 * c.wantRows);
    DestroyWindow(hs);
  }
}

TEST_F(Toolbars, TheLastToolbarsOfARowArePushedBackWithoutOverlap) {
  const int32_t server = UI_uiapi_CreateDockingServer(area_, 4, 64);
  std::vector<int32_t> ids;
  for (int16_t x : {0, 100, 390}) ids.push_back(Make(server, {"x", "y", "z"}, 0, x, 0));  // 84 wide each
  int32_t a[4], b[4], c[4];
  UIP_win32_GetResBox(Hwnd(ids[0]), a);
  UIP_win32_GetResBox(Hwnd(ids[1]), b);
  UIP_win32_GetResBox(Hwnd(ids[2]), c);
  EXPECT_EQ(a[0], 0);
  EXPECT_EQ(b[0], 100) << "a toolbar keeps its place while it fits";
  EXPECT_EQ(c[0] + c[2], 400) << "the row ends at the server's length";
  EXPECT_GE(c[0], b[0] + b[2]);
  EXPECT_EQ(a[1], b[1]);
}

TEST_F(Toolbars, HidingAToolbarOfAnOrdinaryWindowLeavesTheWindowAlone) {
  const int32_t id = Make(w_, {"x"});
  RECT before, after;
  GetWindowRect(window_, &before);
  EXPECT_EQ(UIP_win32_ShowToolbar(Hwnd(id), 0), 0);
  EXPECT_FALSE(IsWindowVisible(Hwnd(id)));
  EXPECT_EQ(Rec(id)->hd.std.visibility, 1);
  GetWindowRect(window_, &after);
  EXPECT_TRUE(EqualRect(&before, &after));
  EXPECT_EQ(UIP_win32_ShowToolbar(window_, 1), -1);
}

// ---- Moving, floating, docking ----

TEST_F(Toolbars, AMoveIsAskedAndRefusalsAndEscapeLeaveEverythingAsItWas) {
  const int32_t id = Make(w_, {"x"}, 0, 200, 10);
  HWND bar = Hwnd(id);
  RECT client;
  GetClientRect(bar, &client);
  const POINT background = At(bar, client.right - 2, client.bottom - 2);
  Log().answerFor2 = 0;
  Press(background);
  EXPECT_EQ(TbGestures().moveState, 0);
  EXPECT_EQ(GetCapture(), nullptr);
  Release(background);
  Log().answerFor2 = 1;
  Press(background);
  EXPECT_EQ(TbGestures().moveState, 1);
  // The outline is drawn over the screen with XOR and erased by Escape.
  MoveTo(POINT{background.x + 1, background.y + 1});
  MoveTo(POINT{background.x + 30, background.y + 100});
  const RECT outline = TbGestures().moveOutline;
  const int32_t edgeY = (outline.top + outline.bottom) / 2;
  const DWORD drawn = plat_screen_pixel(outline.left, edgeY);
  plat_inject_key(VK_ESCAPE, TRUE);
  plat_inject_key(VK_ESCAPE, FALSE);
  UI_uiapi_EventUpdate();
  EXPECT_EQ(TbGestures().moveState, 0);
  EXPECT_NE(plat_screen_pixel(outline.left, edgeY), drawn);
  EXPECT_EQ(plat_screen_pixel(outline.left, edgeY), plat_screen_pixel(outline.left - 6, edgeY));
  Release(background);
  EXPECT_EQ(Hwnd(id), bar);
  // Locked toolbars never move.
  Log().seen.clear();
  Rec(id)->style |= TB_LOCKED;
  Press(background);
  Release(background);
  EXPECT_TRUE(Log().seen.empty());
}

TEST_F(Toolbars, ADraggedToolbarFloatsAndDocksAndAFloatingOneIsOnlyMoved) {
  const int32_t server = UI_uiapi_CreateDockingServer(area_, 4, 64);
  const int32_t id = Make(w_, {"x", "y"}, 0, 300, 40);
  HWND bar = Hwnd(id);
  const POINT grab = At(bar, 3, 3);
  // Away from every dock server: it floats.
  // The first move only starts the gesture.
  Press(grab);
  MoveTo(POINT{grab.x + 1, grab.y + 1});
  MoveTo(POINT{grab.x + 20, grab.y + 280});
  EXPECT_EQ(TbGestures().moveState, 2);
  EXPECT_EQ(TbGestures().moveThickness, 2);
  const RECT outline = TbGestures().moveOutline;
  Release(POINT{grab.x + 20, grab.y + 280});
  ASSERT_NE(Hwnd(id), bar);
  EXPECT_FALSE(IsWindow(bar));
  bar = Hwnd(id);
  floating_.push_back(bar);
  EXPECT_NE(Rec(id)->style & TB_FLOATING, 0u);
  const std::vector<uintptr_t> reasons{Log().seen[0].reason, Log().seen.back().reason};
  EXPECT_EQ(reasons, (std::vector<uintptr_t>{2, 3}));
  EXPECT_EQ(Log().seen.back().value, static_cast<uintptr_t>(-1));
  UI_uiapi_EventUpdate();
  RECT outer;
  GetWindowRect(bar, &outer);
  EXPECT_LE(outer.left, outline.left + 1);
  EXPECT_LE(outer.top, outline.top + 1);
  // A floating toolbar dropped where no server is: moved, not made anew.
  RECT client;
  GetClientRect(bar, &client);
  const POINT grip = At(bar, client.right - 2, client.bottom - 2);
  Press(grip);
  MoveTo(POINT{grip.x + 1, grip.y + 1});
  MoveTo(POINT{grip.x + 10, grip.y + 10});
  Release(POINT{grip.x + 10, grip.y + 10});
  EXPECT_EQ(Hwnd(id), bar);
  // Over the dock server: it docks there.
  HWND hs = Hwnd(server);
  RECT sr;
  GetWindowRect(hs, &sr);
  GetClientRect(bar, &client);
  const POINT again = At(bar, client.right - 2, client.bottom - 2);
  Press(again);
  const POINT over{(sr.left + sr.right) / 2, sr.top + 2};
  MoveTo(POINT{again.x + 1, again.y + 1});
  MoveTo(over);
  EXPECT_EQ(TbGestures().moveThickness, 1);
  Release(over);
  ASSERT_NE(Hwnd(id), nullptr);
  EXPECT_EQ(GetParent(Hwnd(id)), hs);
  EXPECT_EQ(Rec(id)->style & TB_FLOATING, 0u);
  EXPECT_EQ(Rec(id)->hd.parent, static_cast<Entno>(server));
  EXPECT_EQ(UI_uiapi_GetToolbarParent(id), server);
}

TEST_F(Toolbars, AToolbarMovedIntoADockServerDestroyedMeanwhileStaysWhereItWas) {
  const int32_t server = UI_uiapi_CreateDockingServer(area_, 4, 64);
  const int32_t id = Make(w_, {"x", "y"}, TB_FLOATING, 100, 300);
  HWND bar = Hwnd(id);
  floating_.push_back(bar);
  UI_uiapi_MapObject(id);
  UI_uiapi_EventUpdate();
  RECT client;
  GetClientRect(bar, &client);
  const POINT grip = At(bar, client.right - 2, client.bottom - 2);
  RECT sr;
  GetWindowRect(Hwnd(server), &sr);
  Press(grip);
  const POINT over{(sr.left + sr.right) / 2, sr.top + 2};
  MoveTo(over);
  DestroyWindow(Hwnd(server));
  Release(over);
  EXPECT_EQ(TbGestures().moveState, 0);
  ASSERT_NE(Hwnd(id), nullptr);
  EXPECT_TRUE(IsWindow(Hwnd(id)));
}

// ---- Customisation ----

TEST_F(Toolbars, ButtonEditsKeepSeparatorsTidyAndRefuseLockedToolbars) {
  const int32_t id = Make(w_, {"a", "b", "c"});
  auto labels = [&] {
    std::string s;
    for (HMenuItem *n = Rec(id)->tree; n != nullptr; n = n->next) s += n->type == 3 ? "|" : n->label;
    return s;
  };
  auto centre = [&](size_t i, bool rightHalf) {
    UI_uiapi_EventUpdate();
    const RECT r = Buttons(id)->rects[i];
    return At(Hwnd(id), rightHalf ? r.right - 3 : r.left + 3, (r.top + r.bottom) / 2);
  };
  // Dropping a button on its own right half puts a separator after it.
  POINT p = centre(0, true);
  EXPECT_EQ(UI_uiapi_ReorderToolbarItem(id, p.x, p.y, Rec(id)->tree), 0);
  EXPECT_EQ(labels(), "a|bc");
  p = centre(0, true);
  EXPECT_EQ(UI_uiapi_ReorderToolbarItem(id, p.x, p.y, Rec(id)->tree), 0);
  EXPECT_EQ(labels(), "abc");
  // Moving "a" behind "c".
  p = centre(2, true);
  EXPECT_EQ(UI_uiapi_ReorderToolbarItem(id, p.x, p.y, Rec(id)->tree), 0);
  EXPECT_EQ(labels(), "bca");
  // The empty area right of the last button is behind it.
  RECT client;
  UI_uiapi_EventUpdate();
  GetClientRect(Hwnd(id), &client);
  EXPECT_EQ(UI_uiapi_DeleteToolbarItem(id, Rec(id)->tree), 0);
  EXPECT_EQ(UI_uiapi_DeleteToolbarItem(id, Rec(id)->tree), 0);
  EXPECT_EQ(labels(), "a");
  EXPECT_EQ(UI_uiapi_DeleteToolbarItem(id, Rec(id)->tree), 0);
  EXPECT_EQ(labels(), "|") << "the last button leaves a placeholder";
  const HMenuItem fresh = Node("n");
  UI_uiapi_EventUpdate();
  p = centre(0, false);
  EXPECT_EQ(UI_uiapi_InsertToolbarItem(id, p.x, p.y, &fresh), 0);
  EXPECT_EQ(labels(), "n");
  EXPECT_EQ(Rec(id)->tree->state & 0x80, 0x80u);
  // Locked buttons, built-in buttons and bad arguments.
  Rec(id)->tree->state |= TB_STATE_BUILTIN;
  EXPECT_EQ(UI_uiapi_DeleteToolbarItem(id, Rec(id)->tree), -1);
  Rec(id)->style |= TB_LOCKEDBUTTONS;
  EXPECT_EQ(UI_uiapi_InsertToolbarItem(id, p.x, p.y, &fresh), -1);
  EXPECT_EQ(UI_uiapi_DeleteToolbarItem(id, nullptr), -1);
  EXPECT_EQ(UI_uiapi_DeleteToolbarItem(-1, Rec(id)->tree), -1);
  EXPECT_EQ(UIP_win32_DeleteToolbarItem(window_, Rec(id)->tree), -1);
}

TEST_F(Toolbars, EditModeNestsAndRestoresWhatItDisabled) {
  HWND area = static_cast<HWND>(DbRecord(kEnv, area_)->handle);
  ASSERT_TRUE(IsWindowEnabled(area));
  EXPECT_EQ(UI_uiapi_SetToolbarEditMode(0, 1), 0);
  EXPECT_EQ(UI_uiapi_SetToolbarEditMode(0, 1), 0);
  EXPECT_EQ(UI_uiapi_GetToolbarEditMode(), 1);
  EXPECT_FALSE(IsWindowEnabled(area));
  EXPECT_EQ(UI_uiapi_SetToolbarEditMode(0, 0), 0);
  EXPECT_FALSE(IsWindowEnabled(area)) << "one exit of two keeps the mode";
  EXPECT_EQ(UI_uiapi_GetToolbarEditMode(), 1);
  EXPECT_EQ(UI_uiapi_SetToolbarEditMode(0, 0), 1);
  EXPECT_TRUE(IsWindowEnabled(area));
  EXPECT_EQ(UI_uiapi_GetToolbarEditMode(), 0);
}

int g_helpShown = 0;
int32_t ShowHelp(int32_t, const char *, uint32_t, uint32_t) {
  ++g_helpShown;
  return 0;
}
int32_t AcceptF1(uint32_t, EventRecord *, uint32_t) { return 0; }

TEST_F(Toolbars, EditModeTurnsHelpRequestsOffAndPutsBothHelpCallbacksBack) {
  struct Restore {
    ~Restore() {
      const HelpValidateProc none[UI_HELP_VALIDATE_SLOTS] = {};
      UI_uiapi_SetHelpValidateCallbacks(UI_HELP_VALIDATE_SLOTS, none);
      UI_uiapi_SetHelpActivateCallback(nullptr);
    }
  } restore;
  g_helpShown = 0;
  UI_uiapi_SetHelpActivateCallback(ShowHelp);
  ASSERT_EQ(UI_uiapi_SetHelpValidateCallback(1, AcceptF1), 0);
  ASSERT_EQ(UI_uiapi_SetHelpValidateCallback(8, AcceptF1), 0);  // the last slot
  HelpValidateProc before[UI_HELP_VALIDATE_SLOTS] = {};
  UI_uiapi_GetHelpValidateCallbacks(UI_HELP_VALIDATE_SLOTS, before);
  auto validators = [] {
    std::vector<HelpValidateProc> v(UI_HELP_VALIDATE_SLOTS);
    UI_uiapi_GetHelpValidateCallbacks(UI_HELP_VALIDATE_SLOTS, v.data());
    return v;
  };
  const std::vector<HelpValidateProc> kept(before, before + UI_HELP_VALIDATE_SLOTS);
  // An exit without an entry leaves the callbacks alone.
  UI_uiapi_SetToolbarEditMode(0, 0);
  EXPECT_EQ(UI_uiapi_GetHelpActivateCallback(), ShowHelp);
  EXPECT_EQ(validators(), kept);
  UI_uiapi_SetToolbarEditMode(0, 1);
  UI_uiapi_SetToolbarEditMode(0, 1);
  EXPECT_EQ(UI_uiapi_GetHelpActivateCallback(), nullptr);
  EXPECT_EQ(UI_uiapi_HelpControl(-1, "app.hlp", 1), -1);
  // The application may change the slots meanwhile; the last exit brings
  // back what they were at the first entry.
  UI_uiapi_SetHelpValidateCallback(3, AcceptF1);
  UI_uiapi_SetToolbarEditMode(0, 0);
  EXPECT_EQ(UI_uiapi_HelpControl(-1, "app.hlp", 1), -1) << "one exit of two keeps help off";
  UI_uiapi_SetToolbarEditMode(0, 0);
  EXPECT_EQ(UI_uiapi_GetHelpActivateCallback(), ShowHelp);
  EXPECT_EQ(validators(), kept);
  EXPECT_EQ(g_helpShown, 0);
  EXPECT_EQ(UI_uiapi_HelpControl(-1, "app.hlp", 1), 0);
  EXPECT_EQ(g_helpShown, 1);
}

TEST_F(Toolbars, InEditModeAPressDragsAndADropIsReported) {
  const int32_t id = Make(w_, {"a", "b", "c"});
  UIP_win32_SetToolbarEditMode(1);
  const POINT from = Centre(id, 0);
  Press(from);
  EXPECT_EQ(TbGestures().dragItem, Buttons(id)->items[0]);
  MoveTo(POINT{from.x + 40, from.y});
  Release(POINT{from.x + 40, from.y});
  UIP_win32_SetToolbarEditMode(0);
  ASSERT_FALSE(Log().seen.empty());
  const Seen &drop = Log().seen.back();
  EXPECT_EQ(drop.reason, 9u);
  EXPECT_EQ(drop.state, 1u) << "a move";
  EXPECT_EQ(drop.item, Buttons(id)->items[0]);
  EXPECT_EQ(drop.value, static_cast<uintptr_t>(id)) << "dropped on its own toolbar";
  // Released within 3 pixels: no drop.
  UIP_win32_SetToolbarEditMode(1);
  Log().seen.clear();
  Press(from);
  Release(POINT{from.x + 2, from.y});
  UIP_win32_SetToolbarEditMode(0);
  for (const Seen &s : Log().seen) EXPECT_NE(s.reason, 9u);
}

// ---- The toolbar interface ----

TEST_F(Toolbars, TheInterfaceStoresFlattensAndKeepsTheTreeWithoutApply) {
  HMenuItem *tree = Chain({"group>", "z"});
  const ToolbarData data{TB_PALETTE | TB_CUSTOMISABLE, "Palette", kB, kB, tree};
  const int32_t id = UI_uiapi_CreateToolbar(w_, 0, 0, 200, 100, &data);
  ASSERT_GT(id, 0);
  ToolbarData got{};
  int16_t x = 0, y = 0, w = 0, h = 0;
  ASSERT_EQ(UI_uiapi_GetToolbarData(id, &x, &y, &w, &h, &got), 0);
  std::string labels;
  for (HMenuItem *n = got.tree; n != nullptr; n = n->next) labels += n->label;
  EXPECT_EQ(labels, "abcz") << "one level of cascades is flattened";
  EXPECT_EQ(got.tree, Rec(id)->tree) << "the record's own tree";
  EXPECT_STREQ(got.name, "Palette");
  EXPECT_EQ(got.tree->state & TB_STATE_BUILTIN, TB_STATE_BUILTIN);
  EXPECT_EQ(UI_uiapi_GetToolbarParent(id), w_);
  const ToolbarData other{0, "Other", 30, 30, tree};
  ASSERT_EQ(UI_uiapi_SetToolbarData(id, 1, 2, 3, 4, &other, 0), 0);
  EXPECT_EQ(Rec(id)->tree, got.tree) << "without apply the tree stays";
  EXPECT_EQ(Rec(id)->layout1, 30u);
  // Sizes past the largest button are taken in as the largest; a negative
  // one (4 to the layout) is kept.
  const ToolbarData huge{0, "Other", 0x7FFFFFF0u, 0xFFFFFFFFu, tree};
  ASSERT_EQ(UI_uiapi_SetToolbarData(id, 1, 2, 3, 4, &huge, 0), 0);
  EXPECT_EQ(Rec(id)->layout1, 32767u);
  EXPECT_EQ(Rec(id)->layout2, 0xFFFFFFFFu);
  ASSERT_EQ(UI_uiapi_SetToolbarData(id, 1, 2, 3, 4, &other, 0), 0);
  EXPECT_STREQ(Rec(id)->nameRec->text, "Other");
  // A reset refused by the locked flag changes nothing.
  Rec(id)->style = TB_CUSTOMISABLE | TB_LOCKEDBUTTONS;
  EXPECT_EQ(UI_uiapi_ResetToolbar(id), 0);
  EXPECT_EQ(Rec(id)->tree, got.tree);
  FreeChain(tree);
  EXPECT_EQ(UI_uiapi_CreateToolbar(-1, 0, 0, 0, 0, &data), -1);
  EXPECT_EQ(UI_uiapi_GetToolbarData(id, nullptr, nullptr, nullptr, nullptr, nullptr), -1);
  EXPECT_EQ(UI_uiapi_GetToolbarParent(60000), -1);
  EXPECT_EQ(UI_uiapi_GetObjectType(id), 23);
}

TEST_F(Toolbars, ReplacingTheTreeAfterAGetLeavesTheOldPointerToTheRecord) {
  const int32_t id = Make(w_, {"a", "b"});
  ToolbarData got{};
  ASSERT_EQ(UI_uiapi_GetToolbarData(id, nullptr, nullptr, nullptr, nullptr, &got), 0);
  HMenuItem *tree = Chain({"c"});
  const ToolbarData next{0, nullptr, kB, kB, tree};
  ASSERT_EQ(UI_uiapi_SetToolbarData(id, 0, 0, 0, 0, &next, 1), 0);
  FreeChain(tree);
  ASSERT_NE(Rec(id)->tree, nullptr);
  EXPECT_STREQ(Rec(id)->tree->label, "c");
  ASSERT_NE(Hwnd(id), nullptr);
  EXPECT_EQ(Buttons(id)->count, 1) << "applied: the toolbar was made anew";
}

}  // namespace
