// Text edits made directly on a toolkit window, driven by injected keys
// through the message loop: Enter, Tab and Escape, the user flags, Alt codes,
// overwrite typing, read-only edits, texts with line feeds, style rules,
// layout, the input method under Japanese and Korean code pages, and the
// operations on a window without a record.
#include "pontal/win32/w32tedit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/imm.h"
#include "platform/plat.h"
#include "pontal/db/aeutils.h"
#include "pontal/db/statedb.h"
#include "pontal/db/wgtfuncs.h"
#include "pontal/db/wgtrecs.h"
#include "pontal/win32/w32attr.h"
#include "pontal/win32/w32msgs.h"
#include "pontal/win32/w32paint.h"
#include "tests/pontal/win32/w32test.h"

namespace {

using w32test::hook_log;
using w32test::pump;

class TEditTest : public w32test::W32Test {
 protected:
  void SetUp() override {
    W32Test::SetUp();
    top_ = make(UIP_WI_WINDOW, nullptr, {100, 100, 500, 400});
    window_ = add_window_entity();
    ASSERT_NE(window_, 0);
  }

  // A text-edit entity with the options and user flags, and its native
  // text edit of style at (10, 10), 200 x height, holding text.
  HWND Edit(uint32_t style, uint32_t userFlags = 0, const char *text = "", int height = 24) {
    StdEnv std{};
    GetDefaultStdEnv(KIND_TEXTEDIT, &std);
    const ResBox box{10, 10, 200, static_cast<int16_t>(height)};
    const Entno slot = DbAddTextEdit(1, window_, window_, &box, "e", text, 0, 0, 0, 0, userFlags, &std);
    clientData_ = {slot, 1};
    HWND edit = UIP_win32_CreateTextEdit(top_, clientData_.data(), 10, 10, 200, height,
                                         w32test::recording_hook, text, style);
    EXPECT_NE(edit, nullptr);
    return edit;
  }

  static HWND Child(HWND edit) { return UIP_win32_win_info(edit)->inner; }
  static std::string Text(HWND edit) {
    char buffer[256] = "";
    UIP_win32_TEditGetText(UIP_win32_win_info(edit), sizeof buffer, buffer);
    return buffer;
  }

  static void Focus(HWND edit) {
    SetActiveWindow(GetParent(edit));
    SetFocus(edit);
    pump();
  }
  static void Key(UINT vk) {
    plat_inject_key(vk, TRUE);
    plat_inject_key(vk, FALSE);
    pump();
  }
  static void Type(const std::string &keys) {
    for (char c : keys) Key(static_cast<UINT>(c >= 'a' && c <= 'z' ? c - 32 : c));
  }

  // The codes reported to the container with UIP_WM_TEXT_KEY, in order.
  static std::vector<WPARAM> Reports(HWND edit) {
    std::vector<WPARAM> out;
    for (const w32test::HookCall &c : hook_log().calls)
      if (c.window == edit && c.message == UIP_WM_TEXT_KEY && c.phase == 0) out.push_back(c.wParam);
    return out;
  }
  // How often the container's hook saw message with wParam in phase 0 as the
  // container's own message (sent on by the child) rather than the child's.
  static int SentOn(UINT message, WPARAM wParam) {
    int n = 0;
    for (UINT i = 0; i < plat_trace_count(); ++i) {
      PLAT_TRACE_ENTRY e;
      plat_trace_get(i, &e);
      if (e.message == message && e.wParam == wParam && UIP_win32_win_info(e.hwnd) != nullptr &&
          UIP_win32_IsEditKind(UIP_win32_win_info(e.hwnd)->kind))
        ++n;
    }
    return n;
  }

  HWND top_ = nullptr;
  Entno window_ = 0;
  std::vector<uint32_t> clientData_;
};

constexpr uint32_t kSingle = ES_AUTOHSCROLL | ES_AUTOVSCROLL;  // as generation makes a single-line edit
constexpr uint32_t kMulti = ES_MULTILINE | ES_AUTOHSCROLL | ES_AUTOVSCROLL;

TEST_F(TEditTest, CreationMakesTheContainerRecordAndSubclassedChild) {
  HWND edit = Edit(kSingle, 0, "hello");
  const WinInfo *info = UIP_win32_win_info(edit);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->kind, static_cast<uint32_t>(UIP_WI_TEDIT));
  EXPECT_EQ(info->bgColor, GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(info->fgColor, GetSysColor(COLOR_WINDOWTEXT));
  EXPECT_EQ(info->owner, top_);
  EXPECT_EQ(info->slot, clientData_[0]);
  EXPECT_EQ(info->env, 1u);
  char cls[32];
  GetClassNameA(edit, cls, sizeof cls);
  EXPECT_STREQ(cls, "UIP_TEDITCLASS");
  EXPECT_EQ(GetWindowLongA(edit, GWL_STYLE), static_cast<LONG>(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS));
  HWND child = Child(edit);
  GetClassNameA(child, cls, sizeof cls);
  EXPECT_STRCASEEQ(cls, "EDIT");
  EXPECT_EQ(static_cast<uint32_t>(GetWindowLongA(child, GWL_STYLE)), kSingle | 0x54000000u);
  EXPECT_EQ(GetWindowLongPtrA(child, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(UIP_win32_TEditSubclassProc));
  EXPECT_EQ(GetWindowLongPtrA(child, GWLP_ID), reinterpret_cast<LONG_PTR>(clientData_.data()));
  EXPECT_EQ(Text(edit), "hello");
  // Default processing of the container is the edit class's procedure.
  EXPECT_NE(UIP_win32_TEditClassProcOf(UIP_WI_TEDIT), nullptr);
  EXPECT_EQ(UIP_win32_GetOrigProc(edit), UIP_win32_TEditClassProcOf(UIP_WI_TEDIT));
  EXPECT_EQ(UIP_win32_TEditClassProcOf(UIP_WI_TBUT), nullptr);
}

TEST_F(TEditTest, EnterTabAndEscapeInASingleLineEdit) {
  HWND edit = Edit(kSingle);
  Focus(edit);
  EXPECT_EQ(GetFocus(), Child(edit));
  plat_trace_start();
  const UINT beeps = plat_beep_count();
  Type("ab");
  Key(VK_RETURN);
  Key(VK_TAB);
  Key(VK_ESCAPE);
  EXPECT_EQ(Text(edit), "ab");
  EXPECT_EQ(plat_beep_count(), beeps);
  EXPECT_EQ(Reports(edit), (std::vector<WPARAM>{'a', 'b'}));
  // The keys themselves reach the container.
  EXPECT_EQ(SentOn(WM_KEYDOWN, VK_TAB), 1);
  EXPECT_EQ(SentOn(WM_KEYDOWN, VK_RETURN), 1);
  EXPECT_EQ(SentOn(WM_KEYDOWN, VK_ESCAPE), 1);
}

TEST_F(TEditTest, AMultiLineEditTypesEnterButNeverTabOrEscape) {
  HWND edit = Edit(kMulti, 0, "", 80);
  Focus(edit);
  Type("a");
  Key(VK_RETURN);
  Key(VK_TAB);
  Key(VK_ESCAPE);
  Type("b");
  EXPECT_EQ(Text(edit), "a\r\nb");
  EXPECT_EQ(Reports(edit), (std::vector<WPARAM>{'a', '\r', 'b'}));
}

TEST_F(TEditTest, UserFlagOneTypesAndReportsUpperCase) {
  HWND edit = Edit(kSingle, UIP_TEDIT_UPPERCASE);
  Focus(edit);
  Type("ab1");
  EXPECT_EQ(Text(edit), "AB1");
  EXPECT_EQ(Reports(edit), (std::vector<WPARAM>{'A', 'B', '1'}));
}

TEST_F(TEditTest, UserFlagFourReportsCharactersInsteadOfTypingThem) {
  HWND single = Edit(kSingle, UIP_TEDIT_REPORTKEYS);
  Focus(single);
  Type("ab");
  Key(VK_BACK);
  Key(VK_RETURN);
  EXPECT_EQ(Text(single), "");
  // Control characters of a single-line edit are not reported, except
  // backspace.
  EXPECT_EQ(Reports(single), (std::vector<WPARAM>{'a', 'b', '\b'}));

  hook_log().calls.clear();
  HWND multi = Edit(kMulti, UIP_TEDIT_REPORTKEYS, "", 60);
  Focus(multi);
  Type("c");
  Key(VK_RETURN);
  EXPECT_EQ(Text(multi), "");
  EXPECT_EQ(Reports(multi), (std::vector<WPARAM>{'c', '\r'}));
}

TEST_F(TEditTest, AltWithZeroSixFiveOnTheNumericPadReportsSixtyFiveAndTypesNothing) {
  HWND edit = Edit(kSingle);
  Focus(edit);
  plat_inject_key(VK_MENU, TRUE);
  for (UINT key : {VK_NUMPAD0, VK_NUMPAD6, VK_NUMPAD5}) {
    plat_inject_key(key, TRUE);
    plat_inject_key(key, FALSE);
  }
  pump();
  // While the code is typed the modifier query sees Alt as held.
  EXPECT_EQ(UIP_win32_IsAltCodeEntry(), 0);
  UIP_win32_EnterKeyEvent();
  EXPECT_EQ(UIP_win32_IsAltCodeEntry(), 1);
  UIP_win32_LeaveKeyEvent();
  EXPECT_TRUE(Reports(edit).empty());
  plat_inject_key(VK_MENU, FALSE);
  pump();
  EXPECT_EQ(Reports(edit), (std::vector<WPARAM>{65}));
  EXPECT_EQ(Text(edit), "");
  UIP_win32_EnterKeyEvent();
  EXPECT_EQ(UIP_win32_IsAltCodeEntry(), 0);
  UIP_win32_LeaveKeyEvent();
  // The next character is typed and reported as usual.
  Type("x");
  EXPECT_EQ(Reports(edit), (std::vector<WPARAM>{65, 'x'}));
  EXPECT_EQ(Text(edit), "x");
}

TEST_F(TEditTest, AltCodeDigitsStopBeforeOverflow) {
  HWND edit = Edit(kSingle);
  Focus(edit);
  plat_inject_key(VK_MENU, TRUE);
  for (int i = 0; i < 14; ++i) {
    plat_inject_key(VK_NUMPAD9, TRUE);
    plat_inject_key(VK_NUMPAD9, FALSE);
  }
  plat_inject_key(VK_MENU, FALSE);
  pump();
  EXPECT_EQ(Reports(edit), (std::vector<WPARAM>{999999999}));
}

TEST_F(TEditTest, InsertSwitchesToOverwriteWhichStopsBeforeALineEnd) {
  HWND edit = Edit(kMulti, 0, "abc\r\ndef", 80);
  Focus(edit);
  WinInfo *info = UIP_win32_win_info(edit);
  UIP_win32_TEditSetCursorPos(info, 1);
  int32_t insert = -1;
  EXPECT_EQ(UIP_win32_TEditGetInsertMode(edit, &insert), 0);
  EXPECT_EQ(insert, 1);
  Key(VK_INSERT);
  EXPECT_EQ(UIP_win32_TEditGetInsertMode(edit, &insert), 0);
  EXPECT_EQ(insert, 0);
  Type("xy");
  EXPECT_EQ(Text(edit), "axy\r\ndef");
  Type("z");  // before the carriage return: inserted
  EXPECT_EQ(Text(edit), "axyz\r\ndef");
  Key(VK_INSERT);
  UIP_win32_TEditSetCursorPos(info, 0);
  Type("q");
  EXPECT_EQ(Text(edit), "qaxyz\r\ndef");
}

// The caret is drawn by inverting the pixels under it.
bool InvertedAt(HWND child, int dx) {
  POINT p{0, 0};
  if (!GetCaretPos(&p)) return false;
  ClientToScreen(child, &p);
  return plat_screen_pixel(p.x + dx, p.y + 2) == 0x000000u;
}

TEST_F(TEditTest, OverwriteShowsABlockCaret) {
  HWND edit = Edit(kSingle, 0, "ab");
  Focus(edit);
  UIP_win32_TEditSetCursorPos(UIP_win32_win_info(edit), 2);
  pump();
  EXPECT_TRUE(InvertedAt(Child(edit), 0));
  EXPECT_FALSE(InvertedAt(Child(edit), 3));
  EXPECT_EQ(UIP_win32_TEditSetInsertMode(edit, 0), 1);
  pump();
  EXPECT_TRUE(InvertedAt(Child(edit), 0));
  EXPECT_TRUE(InvertedAt(Child(edit), 3));
}

TEST_F(TEditTest, AReadOnlyEditShowsNoCaretAndItsChildTakesNoKeys) {
  HWND edit = Edit(ES_READONLY, 0, "one two", 80);
  Focus(edit);
  pump();
  EXPECT_EQ(GetFocus(), Child(edit));
  EXPECT_FALSE(InvertedAt(Child(edit), 0));
  WinInfo *info = UIP_win32_win_info(edit);
  const int32_t before = UIP_win32_TEditGetCursorPos(info);
  plat_trace_start();
  Key(VK_END);
  Key(VK_RIGHT);
  EXPECT_EQ(UIP_win32_TEditGetCursorPos(info), before);
  EXPECT_EQ(SentOn(WM_KEYDOWN, VK_END), 1);
  EXPECT_EQ(SentOn(WM_KEYUP, VK_RIGHT), 1);
  Type("x");
  EXPECT_EQ(Text(edit), "one two");
}

TEST_F(TEditTest, AReadOnlyMultiLineEditIsReadWithTheMovingKeysButNotChanged) {
  // A help text: the keys that move through it reach its child, which
  // scrolls; typing changes nothing.
  HWND edit = Edit(kMulti | ES_READONLY, 0, "one\r\ntwo", 80);
  Focus(edit);
  pump();
  EXPECT_FALSE(InvertedAt(Child(edit), 0));
  WinInfo *info = UIP_win32_win_info(edit);
  const int32_t before = UIP_win32_TEditGetCursorPos(info);
  Key(VK_END);
  EXPECT_EQ(UIP_win32_TEditGetCursorPos(info), before + 3);
  Key(VK_DOWN);
  EXPECT_EQ(UIP_win32_TEditGetCursorPos(info), before + 8);
  Type("x");
  Key(VK_DELETE);
  Key(VK_BACK);
  EXPECT_EQ(Text(edit), "one\r\ntwo");
}

// Bands of rows holding dark (text) pixels on the white field of a window:
// one a line of text.
int TextBands(HWND window) {
  RECT r;
  GetClientRect(window, &r);
  HDC dc = GetDC(window);
  int bands = 0;
  bool inText = false;
  for (int y = 0; y < r.bottom; ++y) {
    bool dark = false;
    for (int x = 0; x < r.right && !dark; ++x) dark = GetRValue(GetPixel(dc, x, y)) < 0x80;
    if (dark && !inText) ++bands;
    inText = dark;
  }
  ReleaseDC(window, dc);
  return bands;
}

TEST_F(TEditTest, AMultiLineReadOnlyEditShowsEachOfItsLines) {
  HWND edit = Edit(kMulti | ES_READONLY, 0, "", 100);
  // Set before the container's first paint, which must not cover the text.
  ASSERT_EQ(UIP_win32_TEditSetText(UIP_win32_win_info(edit), "First\nSecond\nThird"), 1);
  pump();
  EXPECT_EQ(TextBands(Child(edit)), 3);
  // The container painted again on its own leaves the child's text.
  RedrawWindow(edit, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_NOCHILDREN | RDW_UPDATENOW);
  EXPECT_EQ(TextBands(Child(edit)), 3);
}

TEST_F(TEditTest, TheDeleteKeyIsReportedWithCodeFive) {
  HWND edit = Edit(kSingle, 0, "ab");
  Focus(edit);
  UIP_win32_TEditSetCursorPos(UIP_win32_win_info(edit), 0);
  Key(VK_DELETE);
  EXPECT_EQ(Text(edit), "b");
  EXPECT_EQ(Reports(edit), (std::vector<WPARAM>{5}));
}

TEST_F(TEditTest, LineFeedsGetTheirCarriageReturns) {
  HWND edit = Edit(kMulti, 0, "", 80);
  WinInfo *info = UIP_win32_win_info(edit);
  const struct {
    const char *given;
    const char *stored;
  } cases[] = {{"a\nb", "a\r\nb"}, {"a\r\nb", "a\r\nb"}, {"\nx\n", "\r\nx\r\n"}, {"", ""}};
  for (const auto &c : cases) {
    EXPECT_EQ(UIP_win32_TEditSetText(info, c.given), 1);
    EXPECT_EQ(Text(edit), c.stored) << c.given;
    EXPECT_EQ(UIP_win32_TEditTextLength(info), static_cast<int32_t>(std::string(c.stored).size()));
  }
  EXPECT_EQ(UIP_win32_TEditSetText(info, nullptr), 1);
  EXPECT_EQ(Text(edit), "");
}

TEST_F(TEditTest, SelectionAndCaretOperations) {
  HWND edit = Edit(kSingle, 0, "hello");
  WinInfo *info = UIP_win32_win_info(edit);
  DWORD start = 9, end = 9;
  EXPECT_EQ(UIP_win32_TEditTextSelect(edit, 1, 0, 0), 0);
  SendMessageA(Child(edit), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 0u);
  EXPECT_EQ(end, 5u);
  EXPECT_EQ(UIP_win32_TEditTextSelect(edit, 2, 0, 0), 0);
  SendMessageA(Child(edit), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, end);
  EXPECT_EQ(UIP_win32_TEditTextSelect(edit, 3, 1, 3), 0);
  EXPECT_EQ(UIP_win32_TEditGetCursorPos(info), 3);
  EXPECT_EQ(UIP_win32_TEditSetCursorPos(info, -1), 0);
  EXPECT_EQ(UIP_win32_TEditGetCursorPos(info), 5);
  EXPECT_EQ(UIP_win32_TEditSetMaxLength(info, 6), 1);
  UIP_win32_TEditSetCursorPos(info, 5);
  Focus(edit);
  Type("xyz");
  EXPECT_EQ(Text(edit), "hellox");
  char small[4];
  EXPECT_EQ(UIP_win32_TEditGetText(info, sizeof small, small), 3);
  EXPECT_STREQ(small, "hel");
  EXPECT_EQ(UIP_win32_TEditExtendedOpt(edit, 1 /* cut */), 0 + 1);
  EXPECT_EQ(UIP_win32_TEditExtendedOpt(edit, 6), 0);
}

// The OS family is read once per process: before anything else runs.
class TEdit95Test : public TEditTest {
 protected:
  void SetUp() override {
    plat_setting_set("OS", "95");
    TEditTest::SetUp();
  }
};

// Before NT 4 the input method is switched through "user32" entries that
// this system does not have: switching does nothing.
class TEditNt3Test : public TEditTest {
 protected:
  void SetUp() override {
    plat_setting_set("OS", "nt351");
    plat_setting_set("ACP", "932");
    TEditTest::SetUp();
  }
};

TEST_F(TEditNt3Test, TheInputMethodIsLeftAsItIs) {
  HWND off = Edit(kSingle, UIP_TEDIT_IMEOFF);
  HIMC context = ImmGetContext(Child(off));
  ImmSetOpenStatus(context, TRUE);
  ImmSetConversionStatus(context, IME_CMODE_NATIVE | IME_CMODE_FULLSHAPE, 0);
  Focus(off);
  EXPECT_EQ(GetFocus(), Child(off));
  EXPECT_TRUE(ImmGetOpenStatus(context));
  EXPECT_EQ(UIP_win32_EnableIme(Child(off), 0), 0);
  EXPECT_TRUE(ImmGetOpenStatus(context));
  ImmReleaseContext(Child(off), context);
}

TEST_F(TEdit95Test, StyleRulesOfTheWindows95Family) {
  HWND edit = Edit(kMulti, 0, "", 80);
  uint32_t style = 0;
  ASSERT_EQ(UIP_win32_TEditGetStyle(edit, &style), 0);
  // The rich edit class is chosen at creation only.
  EXPECT_EQ(UIP_win32_TEditSetStyle(edit, kMulti | ES_READONLY), -1);
  uint32_t after = 0;
  UIP_win32_TEditGetStyle(edit, &after);
  EXPECT_EQ(after, style);
  // Scroll bars stay with their automatic scrolling.
  SetWindowLongA(Child(edit), GWL_STYLE, static_cast<LONG>(style | WS_HSCROLL | WS_VSCROLL));
  EXPECT_EQ(UIP_win32_TEditSetStyle(edit, ES_MULTILINE | ES_AUTOHSCROLL | ES_CENTER), 0);
  UIP_win32_TEditGetStyle(edit, &after);
  EXPECT_EQ(after, static_cast<uint32_t>(ES_MULTILINE | ES_AUTOHSCROLL | ES_CENTER | WS_HSCROLL | WS_CHILD |
                                         WS_VISIBLE));
}

TEST_F(TEdit95Test, ReadOnlyMultiLineBecomesARichEdit) {
  HWND rich = Edit(kMulti | ES_READONLY, 0, "a\r\nb", 80);
  EXPECT_EQ(UIP_win32_win_info(rich)->kind, static_cast<uint32_t>(UIP_WI_RICHEDIT));
  char cls[32];
  GetClassNameA(Child(rich), cls, sizeof cls);
  EXPECT_STRCASEEQ(cls, "RICHEDIT");
  EXPECT_NE(GetWindowLongA(Child(rich), GWL_STYLE) & WS_VSCROLL, 0);
  EXPECT_EQ(UIP_win32_GetOrigProc(rich), UIP_win32_TEditClassProcOf(UIP_WI_RICHEDIT));
  EXPECT_NE(UIP_win32_TEditClassProcOf(UIP_WI_RICHEDIT), UIP_win32_TEditClassProcOf(UIP_WI_TEDIT));
  // Another style gives an EDIT child.
  EXPECT_EQ(UIP_win32_win_info(Edit(kMulti))->kind, static_cast<uint32_t>(UIP_WI_TEDIT));
}

TEST_F(TEditTest, ReadOnlyMultiLineStaysAnEditOnTheNtFamily) {
  EXPECT_EQ(UIP_win32_win_info(Edit(kMulti | ES_READONLY))->kind, static_cast<uint32_t>(UIP_WI_TEDIT));
}

TEST_F(TEditTest, TheChildIsLaidOutInsideTheFrame) {
  HWND edit = Edit(kSingle, 0, "x", 30);
  UIP_win32_SetFrameStyle(edit, 3);
  InvalidateRect(edit, nullptr, TRUE);
  UpdateWindow(edit);
  const int32_t w = UIP_win32_GetFrameWidth(edit);
  ASSERT_GT(w, 0);
  const auto *ext = static_cast<const TEditExt *>(UIP_win32_win_info(edit)->ext);
  RECT client;
  GetClientRect(edit, &client);
  EXPECT_EQ(ext->x, w);
  EXPECT_EQ(ext->y, w);
  EXPECT_EQ(ext->width, client.right - 2 * w);
  EXPECT_EQ(ext->height, client.bottom - 2 * w);
  RECT child;
  GetWindowRect(Child(edit), &child);
  MapWindowPoints(nullptr, edit, reinterpret_cast<POINT *>(&child), 2);
  EXPECT_EQ(child.left, w);
  EXPECT_EQ(child.top, w);
  // An in-place editor's label stands left of the edit.
  SetWindowTextA(edit, "Name:");
  InvalidateRect(edit, nullptr, TRUE);
  UpdateWindow(edit);
  EXPECT_GT(ext->x, 2 * w);
  EXPECT_EQ(ext->width, client.right - ext->x - w);
}

TEST_F(TEditTest, MouseAndFocusMessagesReachTheContainer) {
  HWND edit = Edit(kSingle, 0, "abc");
  pump();
  RECT r;
  GetWindowRect(Child(edit), &r);
  plat_trace_start();
  plat_inject_click(r.left + 5, r.top + 5, PLAT_BUTTON_LEFT);
  pump();
  EXPECT_EQ(GetFocus(), Child(edit));
  int buttons = 0, focus = 0;
  for (const w32test::HookCall &c : hook_log().calls) {
    if (c.window != edit || c.phase != 1) continue;
    buttons += c.message == WM_LBUTTONDOWN ? 1 : 0;
    focus += c.message == WM_SETFOCUS ? 1 : 0;
  }
  // Phase 1 runs only for the container's own messages: the ones sent on.
  EXPECT_EQ(buttons, 1);
  EXPECT_EQ(focus, 1);
}

TEST_F(TEditTest, WithTheInputMethodOffAJapaneseCharacterIsDroppedAndTheNextEnterBeeps) {
  plat_setting_set("ACP", "932");
  HWND edit = Edit(kSingle, UIP_TEDIT_IMEOFF);
  Focus(edit);
  const UINT beeps = plat_beep_count();
  PostMessageA(Child(edit), WM_IME_CHAR, 0x82A0, 1);
  pump();
  EXPECT_EQ(Text(edit), "");
  EXPECT_TRUE(Reports(edit).empty());
  EXPECT_EQ(plat_beep_count(), beeps);
  Key(VK_RETURN);
  EXPECT_EQ(plat_beep_count(), beeps + 1);
  Key(VK_RETURN);
  EXPECT_EQ(plat_beep_count(), beeps + 1);
}

TEST_F(TEditTest, AnInputMethodCharacterIsTypedAndReportedOnce) {
  plat_setting_set("ACP", "932");
  HWND edit = Edit(kSingle, UIP_TEDIT_UPPERCASE);
  Focus(edit);
  // A trail byte in the range of lower-case letters stays as it is.
  PostMessageA(Child(edit), WM_IME_CHAR, 0x8261, 1);
  pump();
  EXPECT_EQ(Text(edit), "\x82\x61");
  EXPECT_EQ(Reports(edit), (std::vector<WPARAM>{0x8261}));
}

TEST_F(TEditTest, TheJapaneseInputMethodClosesInFullShapeAndReopensOnTheNextFocus) {
  plat_setting_set("ACP", "932");
  HWND off = Edit(kSingle, UIP_TEDIT_IMEOFF);
  HWND on = Edit(kSingle);
  HIMC context = ImmGetContext(Child(off));
  ImmSetOpenStatus(context, TRUE);
  ImmSetConversionStatus(context, IME_CMODE_NATIVE | IME_CMODE_FULLSHAPE, IME_SMODE_PHRASEPREDICT);
  Focus(off);
  EXPECT_FALSE(ImmGetOpenStatus(context));
  Focus(on);
  EXPECT_TRUE(ImmGetOpenStatus(context));
  DWORD conversion = 0, sentence = 0;
  ImmGetConversionStatus(context, &conversion, &sentence);
  EXPECT_EQ(conversion, static_cast<DWORD>(IME_CMODE_NATIVE | IME_CMODE_FULLSHAPE));
  ImmReleaseContext(Child(off), context);
}

TEST_F(TEditTest, TheKoreanInputMethodIsDetachedAndAssociatedAgain) {
  plat_setting_set("ACP", "949");
  HWND off = Edit(kSingle, UIP_TEDIT_IMEOFF);
  HWND on = Edit(kSingle);
  HIMC original = ImmGetContext(Child(off));
  ASSERT_NE(original, nullptr);
  Focus(off);
  EXPECT_EQ(ImmGetContext(Child(off)), nullptr);
  EXPECT_EQ(GetPropA(Child(off), "QVIMEPROP"), original);
  Focus(on);
  EXPECT_EQ(ImmGetContext(Child(on)), original);
  // A key passes through the edit once.
  Type("k");
  EXPECT_EQ(Text(on), "k");
}

TEST_F(TEditTest, OperationsOnAWindowWithoutRecordGiveTheirDefaults) {
  HWND plain = CreateWindowExA(0, "EDIT", "", WS_CHILD, 0, 0, 10, 10, top_, nullptr, nullptr, nullptr);
  char buffer[8];
  uint32_t style = 0;
  int32_t insert = 0;
  EXPECT_EQ(UIP_win32_TEditTextLength(nullptr), 0);
  EXPECT_EQ(UIP_win32_TEditGetText(nullptr, 8, buffer), 0);
  EXPECT_EQ(UIP_win32_TEditSetText(nullptr, "x"), 0);
  EXPECT_EQ(UIP_win32_TEditGetCursorPos(nullptr), 0);
  EXPECT_EQ(UIP_win32_TEditSetCursorPos(nullptr, 1), -1);
  EXPECT_EQ(UIP_win32_TEditSetMaxLength(nullptr, 1), 0);
  EXPECT_EQ(UIP_win32_TEditTextSelect(plain, 1, 0, 0), -1);
  EXPECT_EQ(UIP_win32_TEditGetStyle(plain, &style), -1);
  EXPECT_EQ(UIP_win32_TEditSetStyle(plain, 0), 0);
  EXPECT_EQ(UIP_win32_TEditExtendedOpt(plain, 1), 0);
  EXPECT_EQ(UIP_win32_TEditSetInsertMode(plain, 1), 0);
  EXPECT_EQ(UIP_win32_TEditGetInsertMode(plain, &insert), 1);
  EXPECT_EQ(UIP_win32_TextEnableMenu(plain, 1), -1);
  EXPECT_EQ(UIP_win32_TEditLayout(plain), -1);
  uint32_t handled = 0;
  EXPECT_EQ(UIP_win32_EditKeyFilter(plain, WM_KEYDOWN, VK_INSERT, 0, DefWindowProcA, &handled, nullptr), 0);
  EXPECT_EQ(handled, 0u);
  // A text edit's record with a button's record is not one.
  HWND button = w32test::W32Test::button(top_, "b", {0, 0, 20, 20});
  EXPECT_EQ(UIP_win32_TEditTextSelect(button, 1, 0, 0), -1);
  HWND edit = Edit(kSingle);
  EXPECT_EQ(UIP_win32_TextEnableMenu(edit, 0), 0);
  EXPECT_EQ(static_cast<const TEditExt *>(UIP_win32_win_info(edit)->ext)->menuOff, 1);
}

}  // namespace
