// The EDIT class (and RICHEDIT, a multi-line edit): single- and multi-line
// text with a caret and a selection (anchor and caret end), typing,
// deleting, the keyboard's moves with Shift to select, mouse selection by
// press and drag and by double click, cut, copy and paste through the
// clipboard, one level of undo, a text limit (input is cut at it and the
// parent gets EN_MAXTEXT), upper and lower case, password characters, read
// only, alignment, word wrap, scrolling with the window's scroll bars, the
// EM_ messages and the notifications EN_SETFOCUS, EN_KILLFOCUS, EN_UPDATE,
// EN_CHANGE, EN_MAXTEXT, EN_HSCROLL and EN_VSCROLL.
//
// The text is kept as bytes of the ANSI code page; a line break of a
// multi-line edit is CR LF. Lines are laid out again whenever the text, the
// font or the size changes; positions of characters come from the font's
// extents, so a click lands on the character a user sees there.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/ctl/ctl.h"
#include "platform/gdi/codepage.h"

namespace plat::ctl {

namespace {

struct Line {
  size_t start = 0;
  size_t length = 0;   // characters shown (without the break)
  size_t brk = 0;      // 2 for a CR LF ending it, 0 for a wrap or the last line
};

struct Edit {
  std::string text;
  size_t anchor = 0, caret = 0;  // the selection runs from anchor to caret
  size_t limit = 32767;
  HFONT font = nullptr;
  int line_h = 16;
  int avg_w = 7;
  int margin_left = 1, margin_right = 1;
  RECT fmt{0, 0, 0, 0};  // where text goes, client coordinates
  bool fmt_set = false;  // given by EM_SETRECT
  int x_offset = 0;      // horizontal scroll in pixels
  size_t first_line = 0;
  std::vector<Line> lines;
  int widest = 0;  // widest line in pixels
  bool modified = false;
  // One level of undo: the whole text and selection before the last change.
  bool can_undo = false;
  std::string undo_text;
  size_t undo_anchor = 0, undo_caret = 0;
  bool typing = false;  // the last change was typing that the next key may join
  char password = 0;
  bool focus = false;
  bool selecting = false;  // a mouse drag selects
  int goal_x = -1;         // column kept across Up and Down
  std::vector<int> tabs;
};

LONG_PTR style_of(HWND hwnd) { return GetWindowLongA(hwnd, GWL_STYLE); }
bool multiline(HWND hwnd) { return (style_of(hwnd) & ES_MULTILINE) != 0; }
bool read_only(HWND hwnd) { return (style_of(hwnd) & ES_READONLY) != 0; }

bool lead_at(const std::string &t, size_t i) {
  return i < t.size() && plat::gdi::lead_byte(static_cast<unsigned char>(t[i]));
}

// The start of the character before position i (a double-byte character
// counts as one; CR LF as one).
size_t prev_char(const std::string &t, size_t i) {
  if (i == 0) return 0;
  if (i >= 2 && t[i - 2] == '\r' && t[i - 1] == '\n') return i - 2;
  size_t p = 0, last = 0;
  while (p < i) {
    last = p;
    p += lead_at(t, p) && p + 1 < t.size() ? 2 : 1;
  }
  return last;
}

size_t next_char(const std::string &t, size_t i) {
  if (i >= t.size()) return t.size();
  if (t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n') return i + 2;
  return std::min(t.size(), i + (lead_at(t, i) && i + 1 < t.size() ? 2 : 1));
}

// Moves a position off the middle of a double-byte character or of CR LF.
size_t snap(const std::string &t, size_t i) {
  i = std::min(i, t.size());
  if (i > 0 && i < t.size() && t[i - 1] == '\r' && t[i] == '\n') return i - 1;
  size_t p = 0;
  while (p < i) {
    size_t n = next_char(t, p);
    if (n > i) return p;
    p = n;
  }
  return p;
}

bool word_char(char c) { return c != ' ' && c != '\t' && c != '\r' && c != '\n'; }

// ---- measuring ----

struct Measure {
  HDC hdc;
  HGDIOBJ old;
  explicit Measure(HFONT font) : hdc(GetDC(nullptr)), old(SelectObject(hdc, font_or_system(font))) {}
  ~Measure() {
    SelectObject(hdc, old);
    ReleaseDC(nullptr, hdc);
  }
};

std::string shown(const Edit &e, HWND hwnd, size_t start, size_t length) {
  if ((style_of(hwnd) & ES_PASSWORD) && !multiline(hwnd) && e.password != 0) return std::string(length, e.password);
  return e.text.substr(start, length);
}

// The x of every position of a piece of text, from 0 for its start (tabs go
// to the next tab stop).
std::vector<int> positions(HDC hdc, const std::string &s, int tab_width) {
  std::vector<int> xs(s.size() + 1, 0);
  size_t i = 0;
  int x = 0;
  while (i < s.size()) {
    if (s[i] == '\t') {
      x = tab_width > 0 ? (x / tab_width + 1) * tab_width : x;
      xs[++i] = x;
      continue;
    }
    size_t end = s.find('\t', i);
    if (end == std::string::npos) end = s.size();
    int n = static_cast<int>(end - i);
    std::vector<int> dx(static_cast<size_t>(n), 0);
    int fit = 0;
    SIZE sz{0, 0};
    GetTextExtentExPointA(hdc, s.data() + i, n, 0x7fffffff, &fit, dx.data(), &sz);
    for (int k = 0; k < n; ++k) xs[i + static_cast<size_t>(k) + 1] = x + dx[static_cast<size_t>(k)];
    // The trail byte of a double-byte character sits where its lead does.
    for (size_t k = i; k < end; ++k)
      if (plat::gdi::lead_byte(static_cast<unsigned char>(s[k])) && k + 1 < end) xs[k + 1] = xs[k];
    x = xs[end];
    i = end;
  }
  return xs;
}

int tab_width(const Edit &e) { return e.tabs.empty() ? e.avg_w * 8 : std::max(1, e.tabs[0]); }

// Lays the text out into lines: CR LF breaks them; a multi-line edit
// without ES_AUTOHSCROLL also wraps at the formatting rectangle's width,
// after a blank where it can.
void layout(HWND hwnd, Edit &e) {
  Measure m(e.font);
  TEXTMETRICA tm{};
  GetTextMetricsA(m.hdc, &tm);
  e.line_h = std::max(1, static_cast<int>(tm.tmHeight));
  e.avg_w = std::max(1, static_cast<int>(tm.tmAveCharWidth));
  if (!e.fmt_set) {
    GetClientRect(hwnd, &e.fmt);
    e.fmt.left += e.margin_left;
    e.fmt.right -= e.margin_right;
    if (e.fmt.right < e.fmt.left) e.fmt.right = e.fmt.left;
  }
  e.lines.clear();
  e.widest = 0;
  if (!multiline(hwnd)) {
    e.lines.push_back(Line{0, e.text.size(), 0});
    e.widest = positions(m.hdc, shown(e, hwnd, 0, e.text.size()), tab_width(e)).back();
    return;
  }
  bool wrap = !(style_of(hwnd) & ES_AUTOHSCROLL) && !(style_of(hwnd) & WS_HSCROLL);
  int width = std::max(1, static_cast<int>(e.fmt.right - e.fmt.left));
  size_t start = 0;
  for (;;) {
    size_t end = e.text.find("\r\n", start);
    size_t hard = end == std::string::npos ? e.text.size() : end;
    // One paragraph: wrap it into lines.
    size_t p = start;
    for (;;) {
      size_t len = hard - p;
      if (wrap && len > 0) {
        std::vector<int> xs = positions(m.hdc, e.text.substr(p, len), tab_width(e));
        if (xs.back() > width) {
          size_t fit = 0;
          while (fit < len && xs[fit + 1] <= width) fit = next_char(e.text, p + fit) - p;
          if (fit == 0) fit = next_char(e.text, p) - p;  // at least one character per line
          size_t cut = fit;
          // Break after the last blank that fits, if there is one.
          for (size_t k = fit; k > 0; --k)
            if (e.text[p + k - 1] == ' ' || e.text[p + k - 1] == '\t') {
              cut = k;
              break;
            }
          e.lines.push_back(Line{p, cut, 0});
          e.widest = std::max(e.widest, xs[cut]);
          p += cut;
          continue;
        }
        e.widest = std::max(e.widest, xs.back());
      } else if (len > 0) {
        e.widest = std::max(e.widest, positions(m.hdc, e.text.substr(p, len), tab_width(e)).back());
      }
      e.lines.push_back(Line{p, len, end == std::string::npos ? 0u : 2u});
      break;
    }
    if (end == std::string::npos) break;
    start = end + 2;
  }
}

size_t line_of(const Edit &e, size_t pos) {
  for (size_t i = 0; i + 1 < e.lines.size(); ++i)
    if (pos < e.lines[i + 1].start) return i;
  return e.lines.empty() ? 0 : e.lines.size() - 1;
}

int visible_lines(const Edit &e) { return std::max(1, static_cast<int>((e.fmt.bottom - e.fmt.top) / e.line_h)); }

// The left of a line's text in client coordinates (alignment and scroll).
int line_left(HWND hwnd, const Edit &e, int width) {
  int room = e.fmt.right - e.fmt.left;
  LONG_PTR align = style_of(hwnd) & (ES_CENTER | ES_RIGHT);
  int x = e.fmt.left - e.x_offset;
  if (width < room) {
    if (align == ES_CENTER) x += (room - width) / 2;
    else if (align == ES_RIGHT) x += room - width;
  }
  return x;
}

std::vector<int> line_positions(HWND hwnd, const Edit &e, size_t line) {
  Measure m(e.font);
  const Line &l = e.lines[line];
  return positions(m.hdc, shown(e, hwnd, l.start, l.length), tab_width(e));
}

POINT pos_of(HWND hwnd, const Edit &e, size_t pos) {
  size_t line = line_of(e, pos);
  const Line &l = e.lines[line];
  std::vector<int> xs = line_positions(hwnd, e, line);
  size_t k = std::min(pos - std::min(pos, l.start), l.length);
  int x = line_left(hwnd, e, xs.back()) + xs[k];
  int y = e.fmt.top + (static_cast<int>(line) - static_cast<int>(e.first_line)) * e.line_h;
  return POINT{x, y};
}

// The position nearest a client point.
size_t pos_at(HWND hwnd, const Edit &e, POINT pt) {
  int row = pt.y < e.fmt.top ? -1 : (pt.y - e.fmt.top) / e.line_h;
  int line = static_cast<int>(e.first_line) + row;
  line = std::clamp(line, 0, static_cast<int>(e.lines.size()) - 1);
  const Line &l = e.lines[static_cast<size_t>(line)];
  std::vector<int> xs = line_positions(hwnd, e, static_cast<size_t>(line));
  int x = pt.x - line_left(hwnd, e, xs.back());
  size_t best = 0;
  for (size_t k = 0; k <= l.length; k = next_char(e.text, l.start + k) - l.start) {
    if (k > 0 && x < (xs[best] + xs[k]) / 2) break;
    best = k;
    if (k == l.length) break;
  }
  return l.start + best;
}

// ---- scrolling ----

void update_bars(HWND hwnd, Edit &e) {
  LONG_PTR style = style_of(hwnd);
  if (style & WS_VSCROLL) {
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL, 0,
                  static_cast<int>(e.lines.size()) - 1, static_cast<UINT>(visible_lines(e)),
                  static_cast<int>(e.first_line), 0};
    SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
  }
  if (style & WS_HSCROLL) {
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL, 0, e.widest,
                  static_cast<UINT>(std::max(1, static_cast<int>(e.fmt.right - e.fmt.left))), e.x_offset, 0};
    SetScrollInfo(hwnd, SB_HORZ, &si, TRUE);
  }
}

void place_caret(HWND hwnd, Edit &e) {
  if (!e.focus) return;
  POINT p = pos_of(hwnd, e, e.caret);
  SetCaretPos(p.x, p.y);
}

// Scrolls so that the caret is in view.
void scroll_to_caret(HWND hwnd, Edit &e) {
  size_t line = line_of(e, e.caret);
  bool moved = false;
  if (multiline(hwnd)) {
    size_t vis = static_cast<size_t>(visible_lines(e));
    if (line < e.first_line) {
      e.first_line = line;
      moved = true;
    } else if (line >= e.first_line + vis) {
      e.first_line = line - vis + 1;
      moved = true;
    }
  }
  bool wraps = multiline(hwnd) && !(style_of(hwnd) & ES_AUTOHSCROLL) && !(style_of(hwnd) & WS_HSCROLL);
  if (!wraps) {
    POINT p = pos_of(hwnd, e, e.caret);
    int room = e.fmt.right - e.fmt.left;
    if (p.x < e.fmt.left) {
      e.x_offset = std::max(0, e.x_offset - (e.fmt.left - p.x) - room / 3);
      moved = true;
    } else if (p.x >= e.fmt.right) {
      e.x_offset += p.x - e.fmt.right + 1 + room / 3;
      moved = true;
    }
    // Nothing scrolled out to the left when everything fits.
    if (e.widest <= room && e.x_offset != 0) {
      e.x_offset = 0;
      moved = true;
    }
  }
  if (moved) {
    InvalidateRect(hwnd, nullptr, TRUE);
    update_bars(hwnd, e);
  }
  place_caret(hwnd, e);
}

// ---- changes ----

Edit *rec(HWND hwnd) { return record<Edit>(hwnd); }

void refresh(HWND hwnd, Edit &e) {
  layout(hwnd, e);
  if (e.first_line >= e.lines.size()) e.first_line = e.lines.size() - 1;
  update_bars(hwnd, e);
  InvalidateRect(hwnd, nullptr, TRUE);
}

void set_selection(HWND hwnd, Edit &e, size_t anchor, size_t caret) {
  anchor = snap(e.text, anchor);
  caret = snap(e.text, caret);
  if (anchor == e.anchor && caret == e.caret) return;
  e.anchor = anchor;
  e.caret = caret;
  e.typing = false;
  InvalidateRect(hwnd, nullptr, FALSE);
}

size_t sel_start(const Edit &e) { return std::min(e.anchor, e.caret); }
size_t sel_end(const Edit &e) { return std::max(e.anchor, e.caret); }

// Replaces the selection with text. A change by the user (typing, paste,
// EM_REPLACESEL) keeps to the limit, the case styles and, in a single-line
// edit, the first line of what is inserted.
void replace(HWND hwnd, const std::string &in, bool user, bool undoable, bool typing = false) {
  Edit *e = rec(hwnd);
  if (e == nullptr) return;
  std::string ins = in;
  LONG_PTR style = style_of(hwnd);
  if (!(style & ES_MULTILINE)) {
    size_t cut = ins.find_first_of("\r\n");
    if (cut != std::string::npos) ins.resize(cut);
  }
  if (style & ES_UPPERCASE)
    for (char &c : ins) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  else if (style & ES_LOWERCASE)
    for (char &c : ins) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  size_t s = sel_start(*e), t = sel_end(*e);
  bool over = false;
  if (user) {
    size_t room = e->limit > e->text.size() - (t - s) ? e->limit - (e->text.size() - (t - s)) : 0;
    if (ins.size() > room) {
      over = true;
      // Cut at the limit, never inside a character or a line break.
      size_t n = 0;
      while (n < ins.size()) {
        size_t next = next_char(ins, n);
        if (next > room) break;
        n = next;
      }
      ins.resize(n);
    }
  }
  if (ins.empty() && s == t) {
    if (over) notify(hwnd, EN_MAXTEXT);
    return;
  }
  if (undoable && !(typing && e->typing && e->can_undo)) {
    e->undo_text = e->text;
    e->undo_anchor = e->anchor;
    e->undo_caret = e->caret;
    e->can_undo = true;
  }
  e->text.replace(s, t - s, ins);
  e->anchor = e->caret = s + ins.size();
  e->typing = typing;
  e->modified = true;
  e->goal_x = -1;
  refresh(hwnd, *e);
  scroll_to_caret(hwnd, *e);
  notify(hwnd, EN_UPDATE);
  if ((e = rec(hwnd)) == nullptr) return;
  UpdateWindow(hwnd);
  notify(hwnd, EN_CHANGE);
  if (over && IsWindow(hwnd)) notify(hwnd, EN_MAXTEXT);
}

void set_text(HWND hwnd, const char *text) {
  Edit *e = rec(hwnd);
  if (e == nullptr) return;
  e->text = text != nullptr ? text : "";
  e->anchor = e->caret = 0;
  e->first_line = 0;
  e->x_offset = 0;
  e->can_undo = false;
  e->typing = false;
  e->modified = false;
  refresh(hwnd, *e);
  place_caret(hwnd, *e);
  notify(hwnd, EN_UPDATE);
  if (rec(hwnd) != nullptr) notify(hwnd, EN_CHANGE);
}

void undo(HWND hwnd) {
  Edit *e = rec(hwnd);
  if (e == nullptr || !e->can_undo) return;
  // Undoing swaps the text with the saved one, so a second undo redoes.
  std::swap(e->text, e->undo_text);
  std::swap(e->anchor, e->undo_anchor);
  std::swap(e->caret, e->undo_caret);
  e->typing = false;
  e->modified = true;
  refresh(hwnd, *e);
  scroll_to_caret(hwnd, *e);
  notify(hwnd, EN_UPDATE);
  if (rec(hwnd) != nullptr) notify(hwnd, EN_CHANGE);
}

// ---- clipboard ----

void copy(HWND hwnd) {
  Edit *e = rec(hwnd);
  if (e == nullptr || sel_start(*e) == sel_end(*e) || (style_of(hwnd) & ES_PASSWORD)) return;
  std::string s = e->text.substr(sel_start(*e), sel_end(*e) - sel_start(*e));
  if (!OpenClipboard(hwnd)) return;
  EmptyClipboard();
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, s.size() + 1);
  if (h != nullptr) {
    std::memcpy(GlobalLock(h), s.c_str(), s.size() + 1);
    GlobalUnlock(h);
    SetClipboardData(CF_TEXT, h);
  }
  CloseClipboard();
}

void paste(HWND hwnd) {
  if (read_only(hwnd) || !OpenClipboard(hwnd)) return;
  std::string s;
  if (HANDLE h = GetClipboardData(CF_TEXT)) {
    const char *p = static_cast<const char *>(GlobalLock(h));
    if (p != nullptr) s.assign(p, strnlen(p, GlobalSize(h)));
    GlobalUnlock(h);
  }
  CloseClipboard();
  if (!s.empty()) replace(hwnd, s, true, true);
}

void clear(HWND hwnd) {
  Edit *e = rec(hwnd);
  if (e == nullptr || read_only(hwnd) || sel_start(*e) == sel_end(*e)) return;
  replace(hwnd, "", true, true);
}

// ---- keys ----

size_t word_left(const std::string &t, size_t i) {
  while (i > 0 && !word_char(t[i - 1])) --i;
  while (i > 0 && word_char(t[i - 1])) --i;
  return i;
}

size_t word_right(const std::string &t, size_t i) {
  while (i < t.size() && word_char(t[i])) ++i;
  while (i < t.size() && !word_char(t[i])) ++i;
  return i;
}

// Moves the caret to pos; with Shift the anchor stays (the selection grows).
void move_to(HWND hwnd, Edit &e, size_t pos, bool extend, bool keep_goal = false) {
  if (!keep_goal) e.goal_x = -1;
  set_selection(hwnd, e, extend ? e.anchor : pos, pos);
  scroll_to_caret(hwnd, e);
}

void vertical_move(HWND hwnd, Edit &e, int lines, bool extend) {
  size_t line = line_of(e, e.caret);
  if (e.goal_x < 0) e.goal_x = pos_of(hwnd, e, e.caret).x;
  int target = std::clamp(static_cast<int>(line) + lines, 0, static_cast<int>(e.lines.size()) - 1);
  POINT p{e.goal_x, e.fmt.top + (target - static_cast<int>(e.first_line)) * e.line_h};
  move_to(hwnd, e, pos_at(hwnd, e, p), extend, true);
}

void scroll_lines(HWND hwnd, Edit &e, int lines);

void key_down(HWND hwnd, WPARAM vk) {
  Edit *e = rec(hwnd);
  if (e == nullptr) return;
  bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
  bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
  bool multi = multiline(hwnd);
  const Line &cur = e->lines[line_of(*e, e->caret)];
  switch (vk) {
    case VK_LEFT:
      if (!shift && sel_start(*e) != sel_end(*e) && !ctrl)
        move_to(hwnd, *e, sel_start(*e), false);
      else
        move_to(hwnd, *e, ctrl ? word_left(e->text, e->caret) : prev_char(e->text, e->caret), shift);
      return;
    case VK_RIGHT:
      if (!shift && sel_start(*e) != sel_end(*e) && !ctrl)
        move_to(hwnd, *e, sel_end(*e), false);
      else
        move_to(hwnd, *e, ctrl ? word_right(e->text, e->caret) : next_char(e->text, e->caret), shift);
      return;
    case VK_UP:
    case VK_DOWN: {
      const int step = vk == VK_UP ? -1 : 1;
      if (!multi) {
        move_to(hwnd, *e, step < 0 ? prev_char(e->text, e->caret) : next_char(e->text, e->caret), shift);
        return;
      }
      // Read-only text is read, not edited: its caret is not shown, so the
      // arrows scroll it a line (the caret going along).
      if (read_only(hwnd)) scroll_lines(hwnd, *e, step);
      vertical_move(hwnd, *e, step, shift);
      return;
    }
    case VK_PRIOR:
    case VK_NEXT: {
      if (!multi) return;
      // A page: the text scrolls by one, the caret keeps its place in view.
      const int page = vk == VK_PRIOR ? -visible_lines(*e) : visible_lines(*e);
      scroll_lines(hwnd, *e, page);
      vertical_move(hwnd, *e, page, shift);
      return;
    }
    case VK_HOME: move_to(hwnd, *e, ctrl || !multi ? 0 : cur.start, shift); return;
    case VK_END: move_to(hwnd, *e, ctrl || !multi ? e->text.size() : cur.start + cur.length, shift); return;
    case VK_DELETE:
      if (read_only(hwnd)) return;
      if (shift) {
        copy(hwnd);
        clear(hwnd);
        return;
      }
      if (sel_start(*e) == sel_end(*e)) {
        if (e->caret >= e->text.size()) return;
        e->anchor = next_char(e->text, e->caret);
      }
      replace(hwnd, "", false, true);
      return;
    case VK_INSERT:
      if (ctrl) copy(hwnd);
      else if (shift) paste(hwnd);
      return;
    default: return;
  }
}

void char_typed(HWND hwnd, WPARAM wp) {
  Edit *e = rec(hwnd);
  if (e == nullptr) return;
  unsigned char c = static_cast<unsigned char>(wp);
  switch (c) {
    case 0x03: copy(hwnd); return;
    case 0x16: paste(hwnd); return;
    case 0x18:
      if (!read_only(hwnd)) {
        copy(hwnd);
        clear(hwnd);
      }
      return;
    case 0x1A: undo(hwnd); return;
    default: break;
  }
  if (read_only(hwnd)) return;
  if (c == 0x08) {
    if (sel_start(*e) == sel_end(*e)) {
      if (e->caret == 0) return;
      e->anchor = prev_char(e->text, e->caret);
    }
    replace(hwnd, "", false, true);
    return;
  }
  if (c == '\r') {
    if (multiline(hwnd)) replace(hwnd, "\r\n", true, true);
    return;
  }
  if (c == '\t') {
    if (multiline(hwnd)) replace(hwnd, "\t", true, true, true);
    return;
  }
  if (c < 0x20) return;
  if ((style_of(hwnd) & ES_NUMBER) && (c < '0' || c > '9')) {
    MessageBeep(0);
    return;
  }
  replace(hwnd, std::string(1, static_cast<char>(c)), true, true, true);
}

// ---- painting ----

void paint(HWND hwnd, HDC hdc) {
  Edit *e = rec(hwnd);
  if (e == nullptr) return;
  DcState keep(hdc);
  bool enabled = IsWindowEnabled(hwnd) != FALSE;
  HBRUSH brush = control_colors(hwnd, hdc, (read_only(hwnd) || !enabled) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
  if ((e = rec(hwnd)) == nullptr) return;
  RECT rc;
  GetClientRect(hwnd, &rc);
  FillRect(hdc, &rc, brush);
  SelectObject(hdc, font_or_system(e->font));
  COLORREF text_color = enabled ? GetTextColor(hdc) : GetSysColor(COLOR_GRAYTEXT);
  COLORREF back = GetBkColor(hdc);
  SetBkMode(hdc, OPAQUE);
  IntersectClipRect(hdc, e->fmt.left, e->fmt.top, e->fmt.right, std::max(e->fmt.bottom, e->fmt.top + e->line_h));
  bool show_sel = e->focus || (style_of(hwnd) & ES_NOHIDESEL);
  size_t s = sel_start(*e), t = sel_end(*e);
  for (size_t li = e->first_line; li < e->lines.size(); ++li) {
    int y = e->fmt.top + static_cast<int>(li - e->first_line) * e->line_h;
    if (y >= rc.bottom) break;
    const Line &l = e->lines[li];
    std::string str = shown(*e, hwnd, l.start, l.length);
    std::vector<int> xs = positions(hdc, str, tab_width(*e));
    int x0 = line_left(hwnd, *e, xs.back());
    // The line in up to three runs: before, inside and after the selection.
    size_t a = std::clamp(s, l.start, l.start + l.length) - l.start;
    size_t b = std::clamp(t, l.start, l.start + l.length) - l.start;
    if (!show_sel || s == t) a = b = 0;
    auto run = [&](size_t from, size_t to, bool selected) {
      if (from >= to) return;
      SetTextColor(hdc, selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : text_color);
      SetBkColor(hdc, selected ? GetSysColor(COLOR_HIGHLIGHT) : back);
      std::string piece = str.substr(from, to - from);
      RECT box{x0 + xs[from], y, x0 + xs[to], y + e->line_h};
      if (piece.find('\t') == std::string::npos) {
        ExtTextOutA(hdc, box.left, y, ETO_OPAQUE, &box, piece.data(), static_cast<UINT>(piece.size()), nullptr);
      } else {
        FillRect(hdc, &box, selected ? GetSysColorBrush(COLOR_HIGHLIGHT) : brush);
        size_t k = 0;
        while (k < piece.size()) {
          size_t end = piece.find('\t', k);
          if (end == std::string::npos) end = piece.size();
          if (end > k)
            ExtTextOutA(hdc, x0 + xs[from + k], y, 0, nullptr, piece.data() + k, static_cast<UINT>(end - k), nullptr);
          k = end + 1;
        }
      }
    };
    run(0, a, false);
    run(a, b, true);
    run(b, l.length, false);
    // A selected line break shows as a little highlighted block.
    if (show_sel && s != t && l.brk > 0 && s <= l.start + l.length && t > l.start + l.length) {
      RECT box{x0 + xs.back(), y, x0 + xs.back() + e->avg_w / 2 + 1, y + e->line_h};
      FillRect(hdc, &box, GetSysColorBrush(COLOR_HIGHLIGHT));
    }
  }
}

// ---- messages ----

LRESULT get_line(Edit &e, HWND hwnd, WPARAM line, char *buffer) {
  if (buffer == nullptr) return 0;
  WORD room;
  std::memcpy(&room, buffer, sizeof room);
  size_t index = multiline(hwnd) ? static_cast<size_t>(line) : 0;
  if (index >= e.lines.size()) return 0;
  const Line &l = e.lines[index];
  size_t n = std::min<size_t>(l.length, room);
  std::memcpy(buffer, e.text.data() + l.start, n);
  if (n < room) buffer[n] = '\0';
  return static_cast<LRESULT>(n);
}

LRESULT line_length(Edit &e, HWND hwnd, WPARAM wp) {
  if (!multiline(hwnd)) return static_cast<LRESULT>(e.text.size());
  if (static_cast<intptr_t>(wp) == -1) {
    // The characters of the selected lines that are not selected.
    size_t s = sel_start(e), t = sel_end(e);
    const Line &first = e.lines[line_of(e, s)], &last = e.lines[line_of(e, t)];
    return static_cast<LRESULT>((s - first.start) + (last.start + last.length - std::min(t, last.start + last.length)));
  }
  if (wp > e.text.size()) return 0;
  return static_cast<LRESULT>(e.lines[line_of(e, wp)].length);
}

void scroll_lines(HWND hwnd, Edit &e, int lines) {
  int max_first = std::max(0, static_cast<int>(e.lines.size()) - visible_lines(e));
  size_t first = static_cast<size_t>(std::clamp(static_cast<int>(e.first_line) + lines, 0, std::max(max_first, 0)));
  if (first == e.first_line) return;
  e.first_line = first;
  update_bars(hwnd, e);
  InvalidateRect(hwnd, nullptr, TRUE);
  place_caret(hwnd, e);
}

void scroll_x(HWND hwnd, Edit &e, int x) {
  int room = e.fmt.right - e.fmt.left;
  x = std::clamp(x, 0, std::max(0, e.widest - room + 1));
  if (x == e.x_offset) return;
  e.x_offset = x;
  update_bars(hwnd, e);
  InvalidateRect(hwnd, nullptr, TRUE);
  place_caret(hwnd, e);
}

LRESULT on_vscroll(HWND hwnd, Edit &e, WORD code, int thumb, bool from_bar) {
  int before = static_cast<int>(e.first_line);
  switch (code) {
    case SB_LINEUP: scroll_lines(hwnd, e, -1); break;
    case SB_LINEDOWN: scroll_lines(hwnd, e, 1); break;
    case SB_PAGEUP: scroll_lines(hwnd, e, -visible_lines(e)); break;
    case SB_PAGEDOWN: scroll_lines(hwnd, e, visible_lines(e)); break;
    case SB_TOP: scroll_lines(hwnd, e, -before); break;
    case SB_BOTTOM: scroll_lines(hwnd, e, static_cast<int>(e.lines.size())); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: scroll_lines(hwnd, e, thumb - before); break;
    default: return 0;
  }
  if (from_bar && static_cast<int>(e.first_line) != before) notify(hwnd, EN_VSCROLL);
  return static_cast<int>(e.first_line) - before;
}

}  // namespace

LRESULT CALLBACK edit_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  Edit *e = rec(hwnd);
  if (e == nullptr && msg != WM_NCCREATE) return DefWindowProcA(hwnd, msg, wp, lp);
  switch (msg) {
    case WM_NCCREATE: {
      e = make_record<Edit>(hwnd);
      if (style_of(hwnd) & ES_PASSWORD) e->password = '*';
      // A multi-line edit wraps unless it scrolls sideways.
      return DefWindowProcA(hwnd, msg, wp, lp);
    }
    case WM_NCDESTROY:
      drop_record<Edit>(hwnd);
      return DefWindowProcA(hwnd, msg, wp, lp);
    case WM_CREATE: {
      auto *cs = reinterpret_cast<const CREATESTRUCTA *>(lp);
      e->text = cs != nullptr && cs->lpszName != nullptr && !IS_INTRESOURCE(cs->lpszName) ? cs->lpszName : "";
      refresh(hwnd, *e);
      return 0;
    }
    case WM_SIZE:
      layout(hwnd, *e);
      if (e->first_line >= e->lines.size()) e->first_line = e->lines.size() - 1;
      update_bars(hwnd, *e);
      InvalidateRect(hwnd, nullptr, TRUE);
      place_caret(hwnd, *e);
      return 0;
    case WM_SETTEXT: set_text(hwnd, reinterpret_cast<const char *>(lp)); return TRUE;
    case WM_GETTEXT: {
      char *buffer = reinterpret_cast<char *>(lp);
      if (buffer == nullptr || wp == 0) return 0;
      size_t n = std::min(e->text.size(), static_cast<size_t>(wp - 1));
      std::memcpy(buffer, e->text.data(), n);
      buffer[n] = '\0';
      return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(e->text.size());
    case WM_SETFONT:
      e->font = reinterpret_cast<HFONT>(wp);
      refresh(hwnd, *e);
      if (e->focus) {
        CreateCaret(hwnd, nullptr, 1, e->line_h);
        ShowCaret(hwnd);
      }
      scroll_to_caret(hwnd, *e);
      if (!LOWORD(lp)) ValidateRect(hwnd, nullptr);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(e->font);
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
      if (multiline(hwnd)) code |= DLGC_WANTALLKEYS;
      return code;
    }
    case WM_ERASEBKGND: return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT: return paint_message(hwnd, wp, paint);
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, TRUE); return 0;
    case WM_SETFOCUS:
      e->focus = true;
      CreateCaret(hwnd, nullptr, 1, e->line_h);
      place_caret(hwnd, *e);
      ShowCaret(hwnd);
      if (!(style_of(hwnd) & ES_NOHIDESEL)) InvalidateRect(hwnd, nullptr, FALSE);
      notify(hwnd, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      e->focus = false;
      e->selecting = false;
      DestroyCaret();
      if (!(style_of(hwnd) & ES_NOHIDESEL)) InvalidateRect(hwnd, nullptr, FALSE);
      notify(hwnd, EN_KILLFOCUS);
      return 0;
    case WM_KEYDOWN: key_down(hwnd, wp); return 0;
    case WM_CHAR: char_typed(hwnd, wp); return 0;
    case WM_LBUTTONDOWN: {
      if (!e->focus) {
        SetFocus(hwnd);
        if ((e = rec(hwnd)) == nullptr || !e->focus) return 0;
      }
      POINT pt{static_cast<SHORT>(LOWORD(lp)), static_cast<SHORT>(HIWORD(lp))};
      move_to(hwnd, *e, pos_at(hwnd, *e, pt), (wp & MK_SHIFT) != 0);
      e->selecting = true;
      SetCapture(hwnd);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (e->selecting && GetCapture() == hwnd) {
        POINT pt{static_cast<SHORT>(LOWORD(lp)), static_cast<SHORT>(HIWORD(lp))};
        move_to(hwnd, *e, pos_at(hwnd, *e, pt), true);
      }
      return 0;
    case WM_LBUTTONUP:
      if (e->selecting) {
        e->selecting = false;
        if (GetCapture() == hwnd) ReleaseCapture();
      }
      return 0;
    case WM_CAPTURECHANGED:
      if (reinterpret_cast<HWND>(lp) != hwnd) e->selecting = false;
      return 0;
    case WM_LBUTTONDBLCLK: {
      POINT pt{static_cast<SHORT>(LOWORD(lp)), static_cast<SHORT>(HIWORD(lp))};
      size_t p = pos_at(hwnd, *e, pt);
      size_t a = p, b = p;
      if (p < e->text.size() && word_char(e->text[p])) {
        while (a > 0 && word_char(e->text[a - 1])) --a;
        while (b < e->text.size() && word_char(e->text[b])) ++b;
      }
      set_selection(hwnd, *e, a, b);
      scroll_to_caret(hwnd, *e);
      return 0;
    }
    case WM_VSCROLL:
      if (multiline(hwnd)) on_vscroll(hwnd, *e, LOWORD(wp), static_cast<SHORT>(HIWORD(wp)), true);
      return 0;
    case WM_HSCROLL: {
      int before = e->x_offset, room = e->fmt.right - e->fmt.left;
      switch (LOWORD(wp)) {
        case SB_LINELEFT: scroll_x(hwnd, *e, e->x_offset - e->avg_w); break;
        case SB_LINERIGHT: scroll_x(hwnd, *e, e->x_offset + e->avg_w); break;
        case SB_PAGELEFT: scroll_x(hwnd, *e, e->x_offset - room); break;
        case SB_PAGERIGHT: scroll_x(hwnd, *e, e->x_offset + room); break;
        case SB_LEFT: scroll_x(hwnd, *e, 0); break;
        case SB_RIGHT: scroll_x(hwnd, *e, e->widest); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: scroll_x(hwnd, *e, static_cast<SHORT>(HIWORD(wp))); break;
        default: break;
      }
      if (e->x_offset != before) notify(hwnd, EN_HSCROLL);
      return 0;
    }
    case WM_MOUSEWHEEL:
      if (multiline(hwnd)) scroll_lines(hwnd, *e, -3 * static_cast<SHORT>(HIWORD(wp)) / WHEEL_DELTA);
      return 0;
    case WM_CUT:
      if (!read_only(hwnd)) {
        copy(hwnd);
        clear(hwnd);
      }
      return 0;
    case WM_COPY: copy(hwnd); return 0;
    case WM_PASTE: paste(hwnd); return 0;
    case WM_CLEAR: clear(hwnd); return 0;
    case WM_UNDO:
    case EM_UNDO: {
      bool could = e->can_undo;
      undo(hwnd);
      return could;
    }
    case EM_CANUNDO: return e->can_undo;
    case EM_EMPTYUNDOBUFFER:
      e->can_undo = false;
      e->typing = false;
      return 0;
    case EM_GETSEL: {
      DWORD s = static_cast<DWORD>(sel_start(*e)), t = static_cast<DWORD>(sel_end(*e));
      if (wp != 0) *reinterpret_cast<DWORD *>(wp) = s;
      if (lp != 0) *reinterpret_cast<DWORD *>(lp) = t;
      return MAKELONG(std::min<DWORD>(s, 0xFFFF), std::min<DWORD>(t, 0xFFFF));
    }
    case EM_SETSEL: {
      intptr_t s = static_cast<intptr_t>(static_cast<int32_t>(wp)), t = static_cast<int32_t>(lp);
      size_t len = e->text.size();
      if (s == -1) {
        set_selection(hwnd, *e, e->caret, e->caret);  // no selection; the caret stays
      } else {
        size_t a = s < 0 ? len : std::min<size_t>(static_cast<size_t>(s), len);
        size_t b = t < 0 ? len : std::min<size_t>(static_cast<size_t>(t), len);
        set_selection(hwnd, *e, a, b);
      }
      if (!multiline(hwnd)) scroll_to_caret(hwnd, *e);
      else place_caret(hwnd, *e);
      return 0;
    }
    case EM_REPLACESEL: replace(hwnd, lp != 0 ? reinterpret_cast<const char *>(lp) : "", true, wp != 0); return 0;
    case EM_LIMITTEXT:
      e->limit = wp == 0 ? 0x7FFFFFFE : static_cast<size_t>(wp);
      return 0;
    case EM_GETLIMITTEXT: return static_cast<LRESULT>(e->limit);
    case EM_GETMODIFY: return e->modified;
    case EM_SETMODIFY: e->modified = wp != 0; return 0;
    case EM_GETLINECOUNT: return multiline(hwnd) ? static_cast<LRESULT>(e->lines.size()) : 1;
    case EM_LINEINDEX: {
      if (!multiline(hwnd)) return static_cast<intptr_t>(wp) == -1 || wp == 0 ? 0 : -1;
      size_t line = static_cast<intptr_t>(wp) == -1 ? line_of(*e, e->caret) : static_cast<size_t>(wp);
      return line < e->lines.size() ? static_cast<LRESULT>(e->lines[line].start) : -1;
    }
    case EM_LINELENGTH: return line_length(*e, hwnd, wp);
    case EM_LINEFROMCHAR: {
      if (!multiline(hwnd)) return 0;
      size_t pos = static_cast<intptr_t>(wp) == -1 ? sel_start(*e) : std::min<size_t>(wp, e->text.size());
      return static_cast<LRESULT>(line_of(*e, pos));
    }
    case EM_GETLINE: return get_line(*e, hwnd, wp, reinterpret_cast<char *>(lp));
    case EM_GETFIRSTVISIBLELINE:
      if (multiline(hwnd)) return static_cast<LRESULT>(e->first_line);
      return static_cast<LRESULT>(pos_at(hwnd, *e, POINT{e->fmt.left, e->fmt.top}));
    case EM_LINESCROLL:
      if (!multiline(hwnd)) return FALSE;
      scroll_lines(hwnd, *e, static_cast<int>(lp));
      if (wp != 0 && (style_of(hwnd) & (ES_AUTOHSCROLL | WS_HSCROLL)))
        scroll_x(hwnd, *e, e->x_offset + static_cast<int>(static_cast<intptr_t>(wp)) * e->avg_w);
      return TRUE;
    case EM_SCROLL: {
      if (!multiline(hwnd)) return FALSE;
      LRESULT moved = on_vscroll(hwnd, *e, static_cast<WORD>(wp), 0, false);
      return MAKELONG(static_cast<WORD>(static_cast<SHORT>(moved)), TRUE);
    }
    case EM_SCROLLCARET: scroll_to_caret(hwnd, *e); return TRUE;
    case EM_SETREADONLY: {
      LONG_PTR style = style_of(hwnd);
      SetWindowLongA(hwnd, GWL_STYLE, wp ? (style | ES_READONLY) : (style & ~static_cast<LONG_PTR>(ES_READONLY)));
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case EM_SETPASSWORDCHAR: {
      e->password = static_cast<char>(wp);
      LONG_PTR style = style_of(hwnd);
      if (!multiline(hwnd))
        SetWindowLongA(hwnd, GWL_STYLE, wp ? (style | ES_PASSWORD) : (style & ~static_cast<LONG_PTR>(ES_PASSWORD)));
      refresh(hwnd, *e);
      return 0;
    }
    case EM_GETPASSWORDCHAR: return (style_of(hwnd) & ES_PASSWORD) ? static_cast<unsigned char>(e->password) : 0;
    case EM_SETMARGINS:
      if (wp & EC_LEFTMARGIN) e->margin_left = LOWORD(lp) == EC_USEFONTINFO ? e->avg_w / 2 : LOWORD(lp);
      if (wp & EC_RIGHTMARGIN) e->margin_right = HIWORD(lp) == EC_USEFONTINFO ? e->avg_w / 2 : HIWORD(lp);
      e->fmt_set = false;
      refresh(hwnd, *e);
      return 0;
    case EM_GETMARGINS: return MAKELONG(e->margin_left, e->margin_right);
    case EM_GETRECT:
      if (lp != 0) *reinterpret_cast<RECT *>(lp) = e->fmt;
      return 0;
    case EM_SETRECT:
    case EM_SETRECTNP:
      if (lp == 0) {
        e->fmt_set = false;
      } else {
        e->fmt = *reinterpret_cast<const RECT *>(lp);
        e->fmt_set = true;
      }
      refresh(hwnd, *e);
      if (msg == EM_SETRECTNP) ValidateRect(hwnd, nullptr);
      return 0;
    case EM_POSFROMCHAR: {
      if (wp > e->text.size()) return -1;
      POINT p = pos_of(hwnd, *e, static_cast<size_t>(wp));
      return MAKELONG(static_cast<WORD>(p.x), static_cast<WORD>(p.y));
    }
    case EM_CHARFROMPOS: {
      POINT pt{static_cast<SHORT>(LOWORD(lp)), static_cast<SHORT>(HIWORD(lp))};
      size_t p = pos_at(hwnd, *e, pt);
      return MAKELONG(static_cast<WORD>(std::min<size_t>(p, 0xFFFF)), static_cast<WORD>(line_of(*e, p)));
    }
    case EM_SETTABSTOPS: {
      e->tabs.clear();
      const int *stops = reinterpret_cast<const int *>(lp);
      // Tab stops come in dialog units: a quarter of the average width each.
      if (wp == 1 && stops != nullptr) e->tabs.push_back(std::max(1, stops[0] * e->avg_w / 4));
      else if (wp > 1 && stops != nullptr) e->tabs.push_back(std::max(1, stops[0] * e->avg_w / 4));
      refresh(hwnd, *e);
      return multiline(hwnd);
    }
    case EM_FMTLINES: return wp;
    case EM_SETWORDBREAKPROC:
    case EM_GETWORDBREAKPROC:
    case EM_SETHANDLE:
    case EM_GETHANDLE:
    case EM_GETTHUMB: return 0;
    default: return DefWindowProcA(hwnd, msg, wp, lp);
  }
}

}  // namespace plat::ctl
