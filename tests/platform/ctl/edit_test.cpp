// The EDIT class driven by typed keys and the mouse: text, selection by
// keys, mouse and double click, the clipboard, the limit, undo, the case,
// password, number and read-only styles, multi-line layout with its EM_
// messages and scrolling, bad positions, and the drawn text and selection.
#include <cstring>

#include "tests/platform/ctl/fixture.h"

using namespace test_ctl;

namespace {

std::pair<DWORD, DWORD> selection(HWND e) {
  DWORD s = 0, t = 0;
  SendMessageA(e, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&t));
  return {s, t};
}

POINT char_pos(HWND e, int index) {
  LRESULT r = SendMessageA(e, EM_POSFROMCHAR, static_cast<WPARAM>(index), 0);
  return POINT{static_cast<SHORT>(LOWORD(r)), static_cast<SHORT>(HIWORD(r))};
}

void put_clipboard(HWND owner, const char *text) {
  OpenClipboard(owner);
  EmptyClipboard();
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, std::strlen(text) + 1);
  std::memcpy(GlobalLock(h), text, std::strlen(text) + 1);
  GlobalUnlock(h);
  SetClipboardData(CF_TEXT, h);
  CloseClipboard();
}

std::string clipboard_text() {
  OpenClipboard(nullptr);
  HANDLE h = GetClipboardData(CF_TEXT);
  std::string s = h != nullptr ? static_cast<const char *>(GlobalLock(h)) : "";
  if (h != nullptr) GlobalUnlock(h);
  CloseClipboard();
  return s;
}

}  // namespace

TEST_F(CtlTest, EditTakesTypedTextAndReportsEachChange) {
  HWND e = make("Edit", "", WS_BORDER | ES_AUTOHSCROLL, 10, 10, 200, 24);
  click(e, 5, 10);
  EXPECT_EQ(GetFocus(), e);
  EXPECT_EQ(commands(), (std::vector<UINT>{EN_SETFOCUS}));
  type("Hello");
  EXPECT_EQ(text_of(e), "Hello");
  std::vector<UINT> c = commands();
  EXPECT_EQ(std::count(c.begin(), c.end(), static_cast<UINT>(EN_CHANGE)), 5);
  EXPECT_EQ(std::count(c.begin(), c.end(), static_cast<UINT>(EN_UPDATE)), 5);
  EXPECT_EQ(selection(e), (std::pair<DWORD, DWORD>{5, 5}));
  EXPECT_TRUE(SendMessageA(e, EM_GETMODIFY, 0, 0));
  // Shift+Left twice selects "lo"; typing replaces it.
  chord(VK_SHIFT, VK_LEFT);
  chord(VK_SHIFT, VK_LEFT);
  EXPECT_EQ(selection(e), (std::pair<DWORD, DWORD>{3, 5}));
  type("p!");
  EXPECT_EQ(text_of(e), "Help!");
  key(VK_HOME);
  chord(VK_SHIFT, VK_END);
  EXPECT_EQ(selection(e), (std::pair<DWORD, DWORD>{0, 5}));
  key(VK_RIGHT);  // collapses to the end
  key(VK_BACK);
  key(VK_HOME);
  key(VK_DELETE);
  EXPECT_EQ(text_of(e), "elp");
  chord(VK_CONTROL, VK_RIGHT);  // by word: to the end of the only word
  EXPECT_EQ(selection(e), (std::pair<DWORD, DWORD>{3, 3}));
  // Enter and Tab type nothing in a single-line edit.
  key(VK_RETURN);
  key(VK_TAB);
  EXPECT_EQ(text_of(e), "elp");
}

TEST_F(CtlTest, EditSelectsWithTheMouseAndByWord) {
  HWND e = make("Edit", "one two three", WS_BORDER, 10, 10, 300, 24);
  POINT a = char_pos(e, 4), b = char_pos(e, 7);
  ASSERT_LT(a.x, b.x);
  POINT sa = at(e, a.x + 1, a.y + 4), sb = at(e, b.x + 1, b.y + 4);
  plat_inject_mouse_move(sa.x, sa.y);
  plat_inject_button(PLAT_BUTTON_LEFT, TRUE);
  plat_inject_mouse_move(sb.x, sb.y);
  plat_inject_button(PLAT_BUTTON_LEFT, FALSE);
  pump();
  EXPECT_EQ(selection(e), (std::pair<DWORD, DWORD>{4, 7}));
  EXPECT_EQ(GetCapture(), nullptr);
  // Shift+click extends from the anchor.
  POINT c = char_pos(e, 13);
  POINT sc = at(e, c.x, c.y + 4);
  plat_inject_key(VK_SHIFT, TRUE);
  plat_inject_click(sc.x, sc.y, PLAT_BUTTON_LEFT);
  plat_inject_key(VK_SHIFT, FALSE);
  pump();
  EXPECT_EQ(selection(e), (std::pair<DWORD, DWORD>{4, 13}));
  plat_clock_advance(1000);
  // A double click takes the word under the pointer.
  POINT w = char_pos(e, 9);
  POINT sw = at(e, w.x + 2, w.y + 4);
  plat_inject_click(sw.x, sw.y, PLAT_BUTTON_LEFT);
  plat_inject_click(sw.x, sw.y, PLAT_BUTTON_LEFT);
  pump();
  EXPECT_EQ(selection(e), (std::pair<DWORD, DWORD>{8, 13}));
}

TEST_F(CtlTest, EditCutsCopiesAndPastesThroughTheClipboard) {
  HWND e = make("Edit", "abc def", WS_BORDER | ES_AUTOHSCROLL, 10, 10, 200, 24);
  SetFocus(e);
  SendMessageA(e, EM_SETSEL, 4, 7);
  chord(VK_CONTROL, 'C');
  EXPECT_EQ(clipboard_text(), "def");
  key(VK_HOME);
  chord(VK_CONTROL, 'V');
  EXPECT_EQ(text_of(e), "defabc def");
  SendMessageA(e, EM_SETSEL, 0, 3);
  SendMessageA(e, WM_CUT, 0, 0);
  EXPECT_EQ(text_of(e), "abc def");
  EXPECT_EQ(clipboard_text(), "def");
  // A single-line edit takes the first line of what is pasted.
  put_clipboard(parent_, "one\r\ntwo");
  SendMessageA(e, EM_SETSEL, 0, -1);
  SendMessageA(e, WM_PASTE, 0, 0);
  EXPECT_EQ(text_of(e), "one");
  // Shift+Insert pastes, Shift+Delete cuts.
  put_clipboard(parent_, "XY");
  key(VK_END);
  chord(VK_SHIFT, VK_INSERT);
  EXPECT_EQ(text_of(e), "oneXY");
  SendMessageA(e, EM_SETSEL, 0, 3);
  chord(VK_SHIFT, VK_DELETE);
  EXPECT_EQ(text_of(e), "XY");
  EXPECT_EQ(clipboard_text(), "one");
  // A password edit gives nothing away.
  HWND p = make("Edit", "secret", ES_PASSWORD, 10, 50, 200, 24, 101);
  SendMessageA(p, EM_SETSEL, 0, -1);
  SendMessageA(p, WM_COPY, 0, 0);
  EXPECT_EQ(clipboard_text(), "one");
  EXPECT_EQ(SendMessageA(p, EM_GETPASSWORDCHAR, 0, 0), '*');
}

TEST_F(CtlTest, EditCutsInputAtItsLimitAndUndoesOneStep) {
  HWND e = make("Edit", "", ES_AUTOHSCROLL, 10, 10, 200, 24);
  SendMessageA(e, EM_LIMITTEXT, 5, 0);
  EXPECT_EQ(SendMessageA(e, EM_GETLIMITTEXT, 0, 0), 5);
  SetFocus(e);
  commands();
  type("abcdefg");
  EXPECT_EQ(text_of(e), "abcde");
  std::vector<UINT> c = commands();
  EXPECT_EQ(std::count(c.begin(), c.end(), static_cast<UINT>(EN_MAXTEXT)), 2);
  SendMessageA(e, EM_SETSEL, 1, 2);
  SendMessageA(e, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("XYZ"));  // room for one
  EXPECT_EQ(text_of(e), "aXcde");
  // SetWindowText is not bound by the limit, and empties the undo.
  SetWindowTextA(e, "long text here");
  EXPECT_EQ(text_of(e), "long text here");
  EXPECT_FALSE(SendMessageA(e, EM_CANUNDO, 0, 0));
  EXPECT_FALSE(SendMessageA(e, EM_GETMODIFY, 0, 0));
  SendMessageA(e, EM_LIMITTEXT, 0, 0);
  EXPECT_EQ(SendMessageA(e, EM_GETLIMITTEXT, 0, 0), 0x7FFFFFFE);
  // Typing is one step of undo; undoing twice redoes.
  key(VK_END);
  type(" now");
  EXPECT_TRUE(SendMessageA(e, EM_CANUNDO, 0, 0));
  chord(VK_CONTROL, 'Z');
  EXPECT_EQ(text_of(e), "long text here");
  SendMessageA(e, EM_UNDO, 0, 0);
  EXPECT_EQ(text_of(e), "long text here now");
  SendMessageA(e, EM_EMPTYUNDOBUFFER, 0, 0);
  EXPECT_FALSE(SendMessageA(e, EM_UNDO, 0, 0));
}

TEST_F(CtlTest, EditStylesShapeWhatIsTyped) {
  HWND up = make("Edit", "", ES_UPPERCASE, 10, 10, 150, 24, 1);
  SetFocus(up);
  type("MiXed 1");
  EXPECT_EQ(text_of(up), "MIXED 1");
  HWND num = make("Edit", "", ES_NUMBER, 10, 40, 150, 24, 2);
  SetFocus(num);
  type("a1b2");
  EXPECT_EQ(text_of(num), "12");
  std::vector<std::pair<UINT, HWND>> asked;
  for (UINT m : {WM_CTLCOLOREDIT, WM_CTLCOLORSTATIC})
    on(parent_, m, [&, m](HWND, WPARAM, LPARAM lp, LRESULT *) {
      asked.push_back({m, reinterpret_cast<HWND>(lp)});
      return false;
    });
  HWND ro = make("Edit", "fixed", ES_READONLY, 10, 70, 150, 24, 3);
  InvalidateRect(up, nullptr, TRUE);
  SetFocus(ro);
  type("x");
  key(VK_BACK);
  SendMessageA(ro, WM_PASTE, 0, 0);
  EXPECT_EQ(text_of(ro), "fixed");
  UpdateWindow(parent_);
  bool static_for_ro = false, edit_for_up = false;
  for (auto &a : asked) {
    static_for_ro |= a.first == WM_CTLCOLORSTATIC && a.second == ro;
    edit_for_up |= a.first == WM_CTLCOLOREDIT && a.second == up;
  }
  EXPECT_TRUE(static_for_ro);
  EXPECT_TRUE(edit_for_up);
  SendMessageA(ro, EM_SETREADONLY, FALSE, 0);
  key(VK_END);
  type("!");
  EXPECT_EQ(text_of(ro), "fixed!");
  // Right alignment puts short text at the right edge.
  HWND right = make("Edit", "ab", ES_RIGHT, 10, 100, 150, 24, 4);
  EXPECT_GT(char_pos(right, 0).x, 100);
}

TEST_F(CtlTest, MultiLineEditKeepsLinesAndAnswersItsLineMessages) {
  HWND e = make("Edit", "", ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL, 10, 10, 200, 100);
  // A fixed-pitch font, so that columns line up.
  SendMessageA(e, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(ANSI_FIXED_FONT)), FALSE);
  SetFocus(e);
  type("first");
  key(VK_RETURN);
  type("second line");
  key(VK_RETURN);
  type("3");
  EXPECT_EQ(text_of(e), "first\r\nsecond line\r\n3");
  EXPECT_EQ(SendMessageA(e, EM_GETLINECOUNT, 0, 0), 3);
  EXPECT_EQ(SendMessageA(e, EM_LINEINDEX, 1, 0), 7);
  EXPECT_EQ(SendMessageA(e, EM_LINEINDEX, 3, 0), -1);
  EXPECT_EQ(SendMessageA(e, EM_LINEINDEX, static_cast<WPARAM>(-1), 0), 20);  // the caret's line
  EXPECT_EQ(SendMessageA(e, EM_LINELENGTH, 8, 0), 11);
  EXPECT_EQ(SendMessageA(e, EM_LINEFROMCHAR, 8, 0), 1);
  EXPECT_EQ(SendMessageA(e, EM_LINEFROMCHAR, 999, 0), 2);
  char buffer[16];
  *reinterpret_cast<WORD *>(buffer) = 6;
  EXPECT_EQ(SendMessageA(e, EM_GETLINE, 1, reinterpret_cast<LPARAM>(buffer)), 6);  // cut to the room given
  EXPECT_EQ(std::string(buffer, 6), "second");
  *reinterpret_cast<WORD *>(buffer) = sizeof buffer;
  EXPECT_EQ(SendMessageA(e, EM_GETLINE, 7, reinterpret_cast<LPARAM>(buffer)), 0);
  // Up keeps the column as well as it can.
  key(VK_UP);
  EXPECT_EQ(selection(e), (std::pair<DWORD, DWORD>{8, 8}));
  key(VK_UP);
  EXPECT_EQ(selection(e), (std::pair<DWORD, DWORD>{1, 1}));
  chord(VK_CONTROL, VK_END);
  EXPECT_EQ(selection(e), (std::pair<DWORD, DWORD>{21, 21}));
  // Backspace over a line break takes both of its characters.
  key(VK_HOME);
  key(VK_BACK);
  EXPECT_EQ(text_of(e), "first\r\nsecond line3");
  // RICHEDIT is a multi-line edit whatever its style.
  HWND rich = make("RICHEDIT", "a\r\nb", 0, 10, 120, 100, 60, 7);
  EXPECT_EQ(SendMessageA(rich, EM_GETLINECOUNT, 0, 0), 2);
}

TEST_F(CtlTest, MultiLineEditWrapsAndScrolls) {
  HWND e = make("Edit", "", ES_MULTILINE | WS_VSCROLL, 10, 10, 120, 60);
  std::string words;
  for (int i = 0; i < 30; ++i) words += "word ";
  SetWindowTextA(e, words.c_str());
  LRESULT lines = SendMessageA(e, EM_GETLINECOUNT, 0, 0);
  EXPECT_GT(lines, 5);
  // Every wrapped line but the last ends after a blank.
  for (LRESULT l = 0; l + 1 < lines; ++l) {
    LRESULT start = SendMessageA(e, EM_LINEINDEX, static_cast<WPARAM>(l), 0);
    LRESULT len = SendMessageA(e, EM_LINELENGTH, static_cast<WPARAM>(start), 0);
    EXPECT_EQ(words[static_cast<size_t>(start + len - 1)], ' ') << l;
  }
  EXPECT_EQ(SendMessageA(e, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
  EXPECT_TRUE(SendMessageA(e, EM_LINESCROLL, 0, 2));
  EXPECT_EQ(SendMessageA(e, EM_GETFIRSTVISIBLELINE, 0, 0), 2);
  EXPECT_EQ(GetScrollPos(e, SB_VERT), 2);
  commands();
  RECT wr;
  GetWindowRect(e, &wr);
  plat_inject_click(wr.right - 8, wr.bottom - 5, PLAT_BUTTON_LEFT);  // the bar's down arrow
  pump();
  EXPECT_EQ(SendMessageA(e, EM_GETFIRSTVISIBLELINE, 0, 0), 3);
  EXPECT_EQ(commands(), (std::vector<UINT>{EN_VSCROLL}));
  // The caret brought into view scrolls back.
  SendMessageA(e, EM_SETSEL, 0, 0);
  SendMessageA(e, EM_SCROLLCARET, 0, 0);
  EXPECT_EQ(SendMessageA(e, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
  // A single-line edit has one line and does not scroll by lines.
  HWND single = make("Edit", "x", 0, 10, 100, 100, 24, 5);
  EXPECT_EQ(SendMessageA(single, EM_GETLINECOUNT, 0, 0), 1);
  EXPECT_FALSE(SendMessageA(single, EM_LINESCROLL, 0, 1));
}

TEST_F(CtlTest, EditRefusesOrClampsBadPositions) {
  HWND e = make("Edit", "hello", 0, 10, 10, 200, 24);
  SendMessageA(e, EM_SETSEL, 2, 999);
  EXPECT_EQ(selection(e), (std::pair<DWORD, DWORD>{2, 5}));
  SendMessageA(e, EM_SETSEL, 0, -1);
  EXPECT_EQ(selection(e), (std::pair<DWORD, DWORD>{0, 5}));
  SendMessageA(e, EM_SETSEL, static_cast<WPARAM>(-1), 0);
  EXPECT_EQ(selection(e), (std::pair<DWORD, DWORD>{5, 5}));
  EXPECT_EQ(SendMessageA(e, EM_POSFROMCHAR, 6, 0), -1);
  char small[3];
  EXPECT_EQ(GetWindowTextA(e, small, sizeof small), 2);
  EXPECT_STREQ(small, "he");
  EXPECT_EQ(SendMessageA(e, EM_GETLINE, 0, 0), 0);  // no buffer
  EXPECT_EQ(SendMessageA(e, EM_REPLACESEL, 0, 0), 0);
  EXPECT_EQ(text_of(e), "hello");
}

TEST_F(CtlTest, EditDrawsItsTextAndSelection) {
  HFONT font = CreateFontA(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
  HWND e = make("Edit", "MMMM", 0, 10, 10, 200, 24);
  SendMessageA(e, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  UpdateWindow(e);
  POINT a = char_pos(e, 0), b = char_pos(e, 4);
  auto dark = [&](int x0, int x1, COLORREF colour) {
    int n = 0;
    for (int x = x0; x < x1; ++x)
      for (int y = 2; y < 20; ++y) n += pixel(e, x, y) == colour;
    return n;
  };
  EXPECT_GT(dark(a.x, b.x, GetSysColor(COLOR_WINDOWTEXT)), 20);  // glyphs
  EXPECT_EQ(dark(b.x + 2, 190, GetSysColor(COLOR_WINDOWTEXT)), 0);  // nothing after them
  SetFocus(e);
  SendMessageA(e, EM_SETSEL, 0, 2);
  UpdateWindow(e);
  POINT mid = char_pos(e, 2);
  EXPECT_GT(dark(a.x, mid.x, GetSysColor(COLOR_HIGHLIGHT)), 20);
  EXPECT_EQ(dark(mid.x + 1, b.x, GetSysColor(COLOR_HIGHLIGHT)), 0);
  // Without the focus the selection is not shown.
  SetFocus(parent_);
  UpdateWindow(e);
  EXPECT_EQ(dark(a.x, mid.x, GetSysColor(COLOR_HIGHLIGHT)), 0);
  DestroyWindow(e);
  DeleteObject(font);
}

TEST_F(CtlTest, PageKeysScrollAMultiLineEditByAPageAndReadOnlyArrowsByALine) {
  std::string text;
  for (int i = 0; i < 40; ++i) text += "line " + std::to_string(i) + "\r\n";
  auto first = [](HWND e) { return SendMessageA(e, EM_GETFIRSTVISIBLELINE, 0, 0); };
  auto caret_line = [](HWND e) { return SendMessageA(e, EM_LINEFROMCHAR, static_cast<WPARAM>(-1), 0); };
  HWND e = make("Edit", text.c_str(), ES_MULTILINE | WS_VSCROLL, 10, 10, 150, 100);
  SetFocus(e);
  // Page Down: the text moves up by a page and the caret keeps its place
  // in view (the top line); Page Up brings both back.
  key(VK_NEXT);
  const LRESULT page = first(e);
  EXPECT_GT(page, 2);
  EXPECT_EQ(caret_line(e), page);
  key(VK_NEXT);
  EXPECT_EQ(first(e), 2 * page);
  key(VK_PRIOR);
  key(VK_PRIOR);
  EXPECT_EQ(first(e), 0);
  EXPECT_EQ(caret_line(e), 0);
  // In an edited text Down moves the caret within the view.
  key(VK_DOWN);
  EXPECT_EQ(first(e), 0);
  EXPECT_EQ(caret_line(e), 1);
  // A text only to be read scrolls a line with each arrow.
  HWND ro = make("Edit", text.c_str(), ES_MULTILINE | WS_VSCROLL | ES_READONLY, 10, 120, 150, 100, 2);
  SetFocus(ro);
  key(VK_DOWN);
  key(VK_DOWN);
  EXPECT_EQ(first(ro), 2);
  key(VK_UP);
  EXPECT_EQ(first(ro), 1);
  key(VK_NEXT);
  EXPECT_EQ(first(ro), 1 + page);
}
