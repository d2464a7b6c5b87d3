// The common part of the notify procedures: the post handler's message-to-
// kind map, the pre-events and the ignore flag, the click road through a
// window and its button, the window propagation of keys and pointer events,
// the key fill, expose, timer, user events, focus with the help context,
// the help-key gate and drops.
#include <cstring>
#include <string>

#include "platform/shellapi.h"
#include "platform/winbase.h"
#include "pontal/api/uihelp.h"
#include "pontal/db/uilang.h"
#include "pontal/db/wgtutil.h"
#include "pontal/uihelp.h"
#include "pontal/win32/w32geom.h"
#include "tests/pontal/api/nfytest.h"

namespace {

using nfytest::Call;
using nfytest::kEnv;
using nfytest::CallsOf;
using nfytest::log;
using nfytest::Pump;
using nfytest::Sequence;

class Defprocs : public nfytest::NfyTest {
 protected:
  void SetUp() override {
    NfyTest::SetUp();
    win_ = WindowEnt();
    hwin_ = MakeWindow(win_);
    panel_ = Control(KIND_PANEL, win_, win_);
    hpanel_ = MakePanel(panel_, hwin_, {10, 10, 210, 160});
    button_ = Control(KIND_TEXTBUTTON, panel_, win_);
    hbutton_ = MakeButton(button_, hpanel_, {20, 30, 100, 60});
  }

  Entno win_ = 0, panel_ = 0, button_ = 0;
  HWND hwin_ = nullptr, hpanel_ = nullptr, hbutton_ = nullptr;
};

constexpr uint32_t kAllKinds[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 14, 16, 19, 20, 21, 22, 24,
                                  25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 44, 45};

TEST_F(Defprocs, PostHandlerTurnsEachMessageIntoItsKindAndEventType) {
  for (uint32_t kind : kAllKinds) ASSERT_EQ(Listen(panel_, kind), 0) << kind;
  struct Row {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    uint32_t kind;
    uint32_t type;
  };
  const Row rows[] = {
      {WM_SETFOCUS, 0, 0, 11, 10},           {WM_KILLFOCUS, 0, 0, 12, 11},
      {WM_KEYDOWN, 'A', 0x1E0001, 5, 4},     {WM_SYSKEYDOWN, 'A', 0x1E0001, 5, 4},
      {WM_IME_CHAR, 'x', 0, 5, 4},           {WM_KEYUP, 'A', 0xC01E0001, 4, 3},
      {WM_SYSKEYUP, 'A', 0xC01E0001, 4, 3},  {WM_TIMER, 1, 0, 14, 14},
      {WM_LBUTTONDOWN, MK_LBUTTON, 0, 3, 2}, {WM_RBUTTONDOWN, MK_RBUTTON, 0, 3, 2},
      {WM_MBUTTONDOWN, MK_MBUTTON, 0, 3, 2}, {UIP_WM_POINT_DOWN, 1, 0, 3, 2},
      {WM_LBUTTONUP, 0, 0, 2, 1},            {WM_RBUTTONUP, 0, 0, 2, 1},
      {WM_MBUTTONUP, 0, 0, 2, 1},            {UIP_WM_POINT_UP, 1, 0, 2, 1},
      {WM_LBUTTONDBLCLK, 0, 0, 29, 25},      {WM_RBUTTONDBLCLK, 0, 0, 29, 25},
      {WM_MBUTTONDBLCLK, 0, 0, 29, 25},      {UIP_WM_RELAYOUT, 0, 0, 8, 7},
      {UIP_WM_DRAG, 0, 0, 22, 22},           {UIP_WM_USER_EVENT, 7, 9, 35, 0},
      {UIP_WM_TEXT_KEY, 'q', 0, 37, 34},     {WM_MOUSEMOVE, 0, 0, 7, 6},
      {WM_MOUSEMOVE, MK_LBUTTON, 0, 6, 5},   {WM_CHAR, 'a', 0, 0, 0},
      {WM_SIZE, 0, 0, 0, 0},                 {UIP_WM_BUTTON_COMMAND, 0, 0, 0, 0}};
  for (const Row &row : rows) {
    log().calls.clear();
    SendMessageA(hpanel_, row.message, row.wParam, row.lParam);
    // Pre-events come first (kinds 31 to 33); the post handler's event follows.
    std::vector<Call> post;
    for (const Call &c : log().calls)
      if (c.kind < 31 || c.kind > 33) post.push_back(c);
    if (row.kind == 0) {
      EXPECT_TRUE(post.empty()) << row.message;
      continue;
    }
    ASSERT_EQ(post.size(), 1u) << row.message;
    EXPECT_EQ(post[0].kind, row.kind) << row.message;
    EXPECT_EQ(post[0].w(UI_EVW_TYPE), row.type) << row.message;
    EXPECT_EQ(post[0].w(UI_EVW_OBJECT), panel_) << row.message;
  }
}

TEST_F(Defprocs, EventWordsOfUserEventsMovesDragsAndRelayouts) {
  // The box generation gives the panel's native window.
  const int32_t box[4] = {10, 10, 200, 150};
  UIP_win32_SetResBox(hpanel_, box);
  for (uint32_t kind : {6u, 7u, 8u, 35u}) Listen(panel_, kind);
  SendMessageA(hpanel_, UIP_WM_USER_EVENT, 7, 9);
  SendMessageA(hpanel_, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(15, 25));
  SendMessageA(hpanel_, WM_MOUSEMOVE, 0, MAKELPARAM(-3, 40));
  SendMessageA(hpanel_, UIP_WM_RELAYOUT, 0, 0);
  const auto user = CallsOf(35);
  ASSERT_EQ(user.size(), 1u);
  EXPECT_EQ(user[0].w(UI_EVW_USER_WORD1), 7u);
  EXPECT_EQ(user[0].w(UI_EVW_USER_WORD2), 9u);
  EXPECT_EQ(user[0].w(UI_EVW_TYPE), 0u);
  const auto drag = CallsOf(6);
  ASSERT_EQ(drag.size(), 1u);  // the held button gave no kind-7 event
  EXPECT_EQ(drag[0].i(UI_EVW_X), 15);
  EXPECT_EQ(drag[0].i(UI_EVW_Y), 25);
  EXPECT_EQ(drag[0].w(UI_EVW_STATE) & 7, static_cast<uintptr_t>(UI_STATE_LEFT));
  const auto move = CallsOf(7);
  ASSERT_EQ(move.size(), 1u);
  EXPECT_EQ(move[0].i(UI_EVW_X), -3);
  EXPECT_EQ(move[0].w(UI_EVW_KEY_CODE), 0u);
  // The screen position moved as far as the client position did.
  EXPECT_EQ(move[0].i(UI_EVW_ROOT_X) - drag[0].i(UI_EVW_ROOT_X), -18);
  EXPECT_EQ(move[0].i(UI_EVW_ROOT_Y) - drag[0].i(UI_EVW_ROOT_Y), 15);
  const auto relayout = CallsOf(8);
  ASSERT_EQ(relayout.size(), 1u);
  EXPECT_EQ(relayout[0].i(UI_EVW_RECT), 10);
  EXPECT_EQ(relayout[0].i(UI_EVW_RECT + 1), 10);
  EXPECT_EQ(relayout[0].i(UI_EVW_RECT + 2), 200);
  EXPECT_EQ(relayout[0].i(UI_EVW_RECT + 3), 150);
}

TEST_F(Defprocs, ClickOnATextButtonGoesToTheWindowFirstThenTheButtonThenActivates) {
  for (uint32_t kind : {2u, 3u, 1u}) {
    Listen(win_, kind);
    Listen(button_, kind);
  }
  nfytest::Click(hbutton_, 10, 12);
  const std::vector<std::pair<uint32_t, uint32_t>> expected{
      {win_, 3}, {button_, 3}, {win_, 2}, {button_, 2}, {button_, 1}};
  EXPECT_EQ(Sequence(), expected);
  const auto down = CallsOf(3);
  ASSERT_EQ(down.size(), 2u);
  EXPECT_EQ(down[0].w(UI_EVW_TYPE), static_cast<uintptr_t>(UI_EV_BUTTON_DOWN));
  EXPECT_EQ(down[0].w(UI_EVW_OBJECT), win_);
  // The window's event gives the point in the window's client area.
  EXPECT_EQ(down[0].i(UI_EVW_X), 10 + 20 + 10);
  EXPECT_EQ(down[0].i(UI_EVW_Y), 12 + 30 + 10);
  EXPECT_EQ(down[1].i(UI_EVW_X), 10);
  EXPECT_EQ(down[1].i(UI_EVW_Y), 12);
  EXPECT_EQ(down[0].i(UI_EVW_ROOT_X), down[1].i(UI_EVW_ROOT_X));
  EXPECT_EQ(down[1].w(UI_EVW_KEY_CODE), 1u);
  EXPECT_EQ(down[1].w(UI_EVW_BUTTON), 1u);
  const auto activate = CallsOf(1, button_);
  ASSERT_EQ(activate.size(), 1u);
  EXPECT_EQ(activate[0].w(UI_EVW_TYPE), static_cast<uintptr_t>(UI_EV_ACTIVATE));
  EXPECT_EQ(activate[0].w(UI_EVW_CLIENT_DATA), activate[0].clientData);
}

TEST_F(Defprocs, IgnoredEventsStillFirePreEventsAndTheConsumedByteStopsThePress) {
  Listen(button_, 31);
  Listen(button_, 3);
  Listen(button_, 1);
  UI_uiapi_SetIgnoreEventsFlag(1);
  nfytest::Click(hbutton_, 10, 12);
  UI_uiapi_SetIgnoreEventsFlag(0);
  EXPECT_EQ(Sequence(), (std::vector<std::pair<uint32_t, uint32_t>>{{button_, 31}}));
  EXPECT_EQ(CallsOf(31)[0].w(UI_EVW_TYPE), static_cast<uintptr_t>(UI_EV_PRE_BUTTON_DOWN));
  EXPECT_EQ(CallsOf(31)[0].i(UI_EVW_X), 10);

  log().calls.clear();
  log().actions[{button_, 31}] = [](EventRecord *r) { r->word[UI_EVW_CONSUMED] = 1; };
  plat_clock_advance(2000);  // a second click, not a double click
  nfytest::Click(hbutton_, 10, 12);
  // Swallowed before the button saw it: never pressed, never activated.
  EXPECT_EQ(Sequence(), (std::vector<std::pair<uint32_t, uint32_t>>{{button_, 31}}));
  EXPECT_EQ(SendMessageA(hbutton_, BM_GETSTATE, 0, 0) & BST_PUSHED, 0);
}

TEST_F(Defprocs, DoubleClicksAndKeysGiveTheirPreEvents) {
  Listen(panel_, 32);
  Listen(panel_, 33);
  Listen(panel_, 29);
  SendMessageA(hpanel_, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(4, 5));
  SendMessageA(hpanel_, WM_NCRBUTTONDBLCLK, HTCAPTION, 0);
  SendMessageA(hpanel_, WM_KEYDOWN, VK_F5, 0x3F0001);
  const std::vector<std::pair<uint32_t, uint32_t>> expected{{panel_, 32}, {panel_, 29}, {panel_, 32}, {panel_, 33}};
  EXPECT_EQ(Sequence(), expected);
  EXPECT_EQ(CallsOf(33)[0].w(UI_EVW_TYPE), static_cast<uintptr_t>(UI_EV_PRE_KEY_DOWN));
  EXPECT_EQ(CallsOf(33)[0].w(UI_EVW_KEY_CODE), 0u);  // a key pre-event carries no key code
  EXPECT_EQ(CallsOf(29)[0].w(UI_EVW_TYPE), static_cast<uintptr_t>(UI_EV_DOUBLE_CLICK));
}

TEST_F(Defprocs, WindowSeesTheKeysOfItsObjectsFirstInAFrameOfItsOwn) {
  Listen(win_, 5);
  Listen(button_, 5);
  Listen(win_, 4);
  plat_inject_key('Q', TRUE);
  SetFocus(hbutton_);
  SendMessageA(hbutton_, WM_KEYDOWN, VK_F5, 0x3F0001);
  SendMessageA(hbutton_, WM_KEYUP, VK_F5, 0xC03F0001);
  plat_inject_key('Q', FALSE);
  const std::vector<std::pair<uint32_t, uint32_t>> expected{{win_, 5}, {button_, 5}, {win_, 4}};
  EXPECT_EQ(Sequence(), expected);
  const auto &window = log().calls[0];
  EXPECT_EQ(window.w(UI_EVW_OBJECT), win_);
  EXPECT_EQ(window.w(UI_EVW_KEY_CODE), 55u);  // F5
  EXPECT_EQ(window.w(UI_EVW_KEY_VALUE), static_cast<uintptr_t>(VK_F5));
  EXPECT_EQ(window.w(UI_EVW_TYPE), static_cast<uintptr_t>(UI_EV_KEY_DOWN));
  EXPECT_EQ(log().calls[2].w(UI_EVW_TYPE), static_cast<uintptr_t>(UI_EV_KEY_UP));
}

TEST_F(Defprocs, KeyFillGivesCharactersControlCodesAndTheUpperCaseFlag) {
  const Entno edit = Control(KIND_TEXTEDIT, win_, win_);
  HWND hedit = MakeStandIn(edit, UIP_WI_TEDIT, ExecTEdNfy, hwin_);
  Listen(edit, 5);
  Listen(edit, 37);
  struct Row {
    uint32_t upper;
    bool ctrl;
    UINT vkey;
    uint32_t code;
    uint8_t character;
    uintptr_t value;
  };
  const Row rows[] = {{0, false, 'A', 1, 'a', 'a'}, {1, false, 'A', 1, 'A', 'A'},
                      {0, true, 'Q', 2, 'Q', 'Q'},  {0, false, VK_RETURN, 8, 13, VK_RETURN}};
  for (const Row &row : rows) {
    log().calls.clear();
    KindRecord<TextEditRec>(Rec(edit))->userFlags = row.upper;
    if (row.ctrl) plat_inject_key(VK_CONTROL, TRUE);
    Pump();
    SendMessageA(hedit, WM_KEYDOWN, row.vkey, 0x1E0001);
    if (row.ctrl) plat_inject_key(VK_CONTROL, FALSE);
    Pump();
    const auto keys = CallsOf(5, edit);
    ASSERT_EQ(keys.size(), 1u) << row.vkey;
    EXPECT_EQ(keys[0].w(UI_EVW_KEY_CODE), row.code) << row.vkey;
    EXPECT_EQ(keys[0].w(UI_EVW_KEY_CHAR) & 0xFF, row.character) << row.vkey;
    EXPECT_EQ(keys[0].w(UI_EVW_KEY_VALUE), row.value) << row.vkey;
    EXPECT_EQ((keys[0].w(UI_EVW_STATE) & UI_STATE_CTRL) != 0, row.ctrl) << row.vkey;
  }
  // A character the edit reports as a text key, upper-cased too.
  log().calls.clear();
  KindRecord<TextEditRec>(Rec(edit))->userFlags = 1;
  SendMessageA(hedit, UIP_WM_TEXT_KEY, 'z', 0);
  const auto text = CallsOf(37, edit);
  ASSERT_EQ(text.size(), 1u);
  EXPECT_EQ(text[0].w(UI_EVW_TYPE), static_cast<uintptr_t>(UI_EV_TEXT_KEY));
  EXPECT_EQ(text[0].w(UI_EVW_KEY_CODE), 1u);
  EXPECT_EQ(text[0].w(UI_EVW_KEY_CHAR), static_cast<uintptr_t>('Z'));
  EXPECT_EQ(text[0].w(UI_EVW_KEY_VALUE), static_cast<uintptr_t>('Z'));
}

TEST_F(Defprocs, DoubleByteCharactersOfCodePage932KeepBothBytes) {
  plat_setting_set("ACP", "932");
  const Entno edit = Control(KIND_TEXTEDIT, win_, win_);
  HWND hedit = MakeStandIn(edit, UIP_WI_TEDIT, ExecTEdNfy, hwin_);
  Listen(edit, 5);
  // "a" in full width (0x82 0x81) and its capital (0x82 0x60) under the
  // upper-case flag; a single byte stays one byte.
  KindRecord<TextEditRec>(Rec(edit))->userFlags = 1;
  SendMessageA(hedit, WM_IME_CHAR, 0x8281, 0);
  KindRecord<TextEditRec>(Rec(edit))->userFlags = 0;
  SendMessageA(hedit, WM_IME_CHAR, 0x8281, 0);
  SendMessageA(hedit, WM_IME_CHAR, 'b', 0);
  const auto keys = CallsOf(5, edit);
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(keys[0].w(UI_EVW_KEY_CHAR), 0x6082u);
  EXPECT_EQ(keys[0].w(UI_EVW_KEY_VALUE), 0x8260u);
  EXPECT_EQ(keys[1].w(UI_EVW_KEY_CHAR), 0x8182u);
  EXPECT_EQ(keys[1].w(UI_EVW_KEY_VALUE), 0x8281u);
  EXPECT_EQ(keys[2].w(UI_EVW_KEY_CHAR), static_cast<uintptr_t>('b'));
  for (const Call &c : keys) EXPECT_EQ(c.w(UI_EVW_KEY_CODE), 1u);
}

TEST_F(Defprocs, ExposeGivesTheUpdateRectangle) {
  UpdateWindow(hwin_);
  Pump();
  Listen(panel_, 10);
  RECT r{30, 20, 70, 45};
  InvalidateRect(hpanel_, &r, FALSE);
  UpdateWindow(hpanel_);
  const auto expose = CallsOf(10, panel_);
  ASSERT_EQ(expose.size(), 1u);
  EXPECT_EQ(expose[0].w(UI_EVW_TYPE), static_cast<uintptr_t>(UI_EV_EXPOSE));
  EXPECT_EQ(expose[0].i(UI_EVW_RECT), 30);
  EXPECT_EQ(expose[0].i(UI_EVW_RECT + 1), 20);
  EXPECT_EQ(expose[0].i(UI_EVW_RECT + 2), 40);
  EXPECT_EQ(expose[0].i(UI_EVW_RECT + 3), 25);
}

TEST_F(Defprocs, AlarmFiresAgainAfterItsInterval) {
  int fired = 0;
  ASSERT_EQ(UI_uiapi_RegisterEvAlarm(
                panel_, [](uint32_t, EventRecord *r, uintptr_t data) {
                  ++*reinterpret_cast<int *>(data);
                  EXPECT_EQ(r->word[UI_EVW_TYPE], static_cast<uintptr_t>(UI_EV_ALARM));
                  return 0;
                },
                50, reinterpret_cast<uintptr_t>(&fired)),
            0);
  for (int i = 0; i < 3; ++i) {
    plat_clock_advance(60);
    Pump();
  }
  EXPECT_EQ(fired, 3);
}

TEST_F(Defprocs, FocusStoresTheObjectsHelpKey) {
  Listen(button_, 11);
  Listen(button_, 12);
  DbSetHelpBlock(kEnv, Rec(button_), 4711, 0);
  SetFocus(hbutton_);
  uint32_t focused = 0;
  UI_uiapi_GetHelpContext(UI_HELP_FOCUS, &focused);
  EXPECT_EQ(focused, 4711u);
  SetFocus(nullptr);
  EXPECT_EQ(Sequence(), (std::vector<std::pair<uint32_t, uint32_t>>{{button_, 11}, {button_, 12}}));
  EXPECT_EQ(log().calls[0].w(UI_EVW_TYPE), static_cast<uintptr_t>(UI_EV_FOCUS_IN));
  EXPECT_EQ(log().calls[1].w(UI_EVW_TYPE), static_cast<uintptr_t>(UI_EV_FOCUS_OUT));
}

// ---- Help key

int32_t AcceptF1(uint32_t, EventRecord *record, uint32_t command) {
  return record->word[UI_EVW_KEY_CODE] == 51 && command == UI_HELP_FOCUSED ? 0 : 1;
}

TEST_F(Defprocs, HelpKeyGoesToTheFirstObjectUpTheParentsWithAHelpHandler) {
  Listen(panel_, 21);
  Listen(button_, 5);
  DbSetHelpBlock(kEnv, Rec(panel_), 99, 0);
  UI_uiapi_SetHelpValidateCallback(UI_HELP_FOCUSED, AcceptF1);
  SendMessageA(hbutton_, WM_KEYDOWN, VK_F1, 0x3B0001);
  ASSERT_EQ(Sequence(), (std::vector<std::pair<uint32_t, uint32_t>>{{panel_, 21}}));
  const Call &help = log().calls[0];
  EXPECT_EQ(help.w(UI_EVW_TYPE), static_cast<uintptr_t>(UI_EV_HELP));
  EXPECT_EQ(help.w(UI_EVW_KEY_CODE), 51u);
  EXPECT_EQ(help.w(UI_EVW_KEY_VALUE), 51u);
  EXPECT_EQ(help.w(UI_EVW_HELP), static_cast<uintptr_t>(UI_HELP_FOCUSED));
  EXPECT_EQ(help.w(UI_EVW_HELP + 1), 99u);
  // Another key is an ordinary key.
  log().calls.clear();
  SendMessageA(hbutton_, WM_KEYDOWN, VK_F2, 0x3C0001);
  EXPECT_EQ(Sequence(), (std::vector<std::pair<uint32_t, uint32_t>>{{button_, 5}}));
}

// ---- Drops

HGLOBAL Block(const std::vector<uint8_t> &bytes) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
  GlobalUnlock(block);
  return block;
}

std::vector<uint8_t> ToolkitBlock(uint32_t type, uint32_t length, const std::string &data, size_t size) {
  std::vector<uint8_t> b(size, 0);
  b[0] = 0x00;
  b[1] = 0x20;
  b[16] = static_cast<uint8_t>(type);
  b[20] = static_cast<uint8_t>(length);
  b[21] = static_cast<uint8_t>(length >> 8);
  std::memcpy(b.data() + 24, data.data(), std::min(data.size(), size - 24));
  return b;
}

TEST_F(Defprocs, FilesDroppedByTheShellReachTheDropHandlerByName) {
  // A name past 512 bytes arrives whole: each name's own length is asked.
  const std::string deep = "/data/" + std::string(600, 'd') + "/a-name-longer-than-usual.dat";
  Listen(panel_, 22, [&deep](EventRecord *r) {
    auto **names = reinterpret_cast<char **>(r->word[UI_EVW_DROP_ITEMS]);
    ASSERT_NE(names, nullptr);
    EXPECT_STREQ(names[0], "/tmp/one.txt");
    EXPECT_EQ(std::string(names[1]), deep);
  });
  DragAcceptFiles(hpanel_, TRUE);
  POINT p{50, 50};
  ClientToScreen(hpanel_, &p);
  const char *files[] = {"/tmp/one.txt", deep.c_str()};
  // Dropped with Ctrl held, as a copy is asked for.
  plat_inject_key(VK_CONTROL, TRUE);
  Pump();
  ASSERT_TRUE(plat_inject_drop_files(p.x, p.y, files, 2));
  Pump();
  plat_inject_key(VK_CONTROL, FALSE);
  Pump();
  const auto drops = CallsOf(22, panel_);
  ASSERT_EQ(drops.size(), 1u);
  EXPECT_EQ(drops[0].w(UI_EVW_DRAG), 2u);
  EXPECT_EQ(drops[0].w(UI_EVW_DROP_TYPE), 3u);
  EXPECT_EQ(drops[0].w(UI_EVW_DROP_COUNT), 2u);
  EXPECT_NE(drops[0].w(UI_EVW_STATE) & UI_STATE_CTRL, 0u);
}

TEST_F(Defprocs, ToolkitDropBlocksAreTakenOnlyWhenTheyHoldTogether) {
  Listen(panel_, 22);
  struct Row {
    std::vector<uint8_t> bytes;
    bool delivered;
  };
  const Row rows[] = {
      {ToolkitBlock(1, 5, std::string("hello\0", 6), 24 + 5 + 41), true},
      {ToolkitBlock(2, 3, "abc", 24 + 3 + 41), true},
      {ToolkitBlock(3, 3, "abc", 24 + 3 + 41), false},           // unknown type
      {ToolkitBlock(2, 500, "abc", 24 + 3 + 41), false},         // length past the block
      {ToolkitBlock(1, 4, "abcdefgh", 24 + 8), false},           // no terminator inside
      {std::vector<uint8_t>{0x00, 0x20, 0, 0}, false}};          // shorter than its header
  for (const Row &row : rows) {
    log().calls.clear();
    HGLOBAL block = Block(row.bytes);
    SendMessageA(hpanel_, WM_DROPFILES, reinterpret_cast<WPARAM>(block), 0);
    // The block is released whether or not it was taken.
    EXPECT_EQ(GlobalSize(block), 0u);
    EXPECT_EQ(CallsOf(22).size(), row.delivered ? 1u : 0u) << row.bytes.size();
  }
  log().calls.clear();
  SendMessageA(hpanel_, WM_DROPFILES, reinterpret_cast<WPARAM>(Block(ToolkitBlock(2, 3, "xyz", 68))), 0);
  const Call &bytes = log().calls.at(0);
  EXPECT_EQ(bytes.w(UI_EVW_DROP_TYPE), 2u);
  EXPECT_EQ(bytes.w(UI_EVW_DROP_LENGTH), 3u);
  // The data lived in the block, which is gone: only its address is known.
  EXPECT_NE(bytes.w(UI_EVW_DROP_BYTES), 0u);
}

TEST_F(Defprocs, ABlockNobodyHandlesIsStillReleased) {
  HGLOBAL block = Block(ToolkitBlock(1, 2, std::string("ok\0", 3), 67));
  SendMessageA(hbutton_, WM_DROPFILES, reinterpret_cast<WPARAM>(block), 0);
  EXPECT_EQ(GlobalSize(block), 0u);
  // A handle that is no block at all does no harm.
  SendMessageA(hbutton_, WM_DROPFILES, 12345, 0);
  EXPECT_TRUE(log().calls.empty());
}

}  // namespace
