// Formatted text: DrawTextA and DrawTextExA (lines, word breaks, tabs,
// alignment, the "&" mnemonic prefix with its underline, ellipses and
// DT_CALCRECT), TabbedTextOutA and GetTabbedTextExtentA.
//
// The caller's string is never written: DT_MODIFYSTRING is ignored, since
// the shortened text can be longer than the buffer the caller passed.
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/gdi/draw.h"
#include "platform/gdi/font.h"
#include "platform/winuser.h"

using namespace plat;
using namespace plat::gdi;

namespace {

// One line to draw: its bytes, and the byte index of the underlined
// mnemonic character (or -1).
struct Line {
  std::string text;
  int underline = -1;
  int width = 0;
};

struct TextFormat {
  UINT flags;
  int tab_width;  // pixels
  int left_margin = 0;
  int right_margin = 0;
};

// Widths of the characters of a byte string (per byte: the second byte of a
// double-byte character has width 0).
std::vector<int> byte_widths(DC &dc, const std::string &s) {
  std::vector<CodeChar> chars;
  std::vector<int> adv;
  layout_text(dc, s.data(), s.size(), chars, adv);
  std::vector<int> out;
  out.reserve(s.size());
  for (size_t i = 0; i < chars.size(); ++i) {
    out.push_back(adv[i]);
    for (int k = 1; k < chars[i].bytes; ++k) out.push_back(0);
  }
  out.resize(s.size(), 0);
  return out;
}

int width_of(DC &dc, const std::string &s, int tab_width, bool tabs) {
  std::vector<int> w = byte_widths(dc, s);
  int x = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if (tabs && s[i] == '\t' && tab_width > 0)
      x = (x / tab_width + 1) * tab_width;
    else
      x += w[i];
  }
  return x;
}

// Removes mnemonic marks: "&&" becomes "&", "&x" becomes x with x noted.
std::string strip_prefix(const std::string &s, int &underline) {
  std::string out;
  underline = -1;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '&') {
      if (i + 1 < s.size() && s[i + 1] == '&') {
        out.push_back('&');
        ++i;
        continue;
      }
      if (i + 1 < s.size()) underline = static_cast<int>(out.size());
      continue;
    }
    out.push_back(s[i]);
    if (lead_byte(static_cast<unsigned char>(s[i])) && i + 1 < s.size()) out.push_back(s[++i]);
  }
  return out;
}

// Breaks a line into lines no wider than limit at blanks; a word longer
// than the limit stays whole (it is clipped).
std::vector<Line> break_words(DC &dc, const Line &line, int limit, const TextFormat &f) {
  bool tabs = (f.flags & DT_EXPANDTABS) != 0;
  std::vector<Line> out;
  const std::string &s = line.text;
  const std::vector<int> w = byte_widths(dc, s);
  size_t start = 0;
  while (start <= s.size()) {
    // Walk the characters, keeping the running width of the line so far.
    size_t end = start, last_break = std::string::npos;
    int x = 0;
    while (end < s.size()) {
      size_t next = end + (lead_byte(static_cast<unsigned char>(s[end])) && end + 1 < s.size() ? 2 : 1);
      // A blank is a place to break, whether or not it fits itself.
      if (s[end] == ' ' || s[end] == '\t') last_break = end;
      int nx = x;
      if (tabs && s[end] == '\t' && f.tab_width > 0)
        nx = (x / f.tab_width + 1) * f.tab_width;
      else
        for (size_t k = end; k < next; ++k) nx += w[k];
      if (nx > limit && end > start) break;
      x = nx;
      end = next;
    }
    size_t cut = end;
    size_t resume = end;
    if (end < s.size()) {
      if (last_break != std::string::npos && last_break > start) {
        cut = last_break;
        resume = last_break + 1;
      } else {
        // One word wider than the line: it stays whole up to the next blank.
        size_t blank = s.find(' ', end);
        cut = blank == std::string::npos ? s.size() : blank;
        resume = blank == std::string::npos ? s.size() : blank + 1;
      }
    }
    Line piece;
    piece.text = s.substr(start, cut - start);
    while (!piece.text.empty() && piece.text.back() == ' ') piece.text.pop_back();
    if (line.underline >= static_cast<int>(start) && line.underline < static_cast<int>(cut))
      piece.underline = line.underline - static_cast<int>(start);
    out.push_back(piece);
    if (resume >= s.size()) break;
    start = resume;
    while (start < s.size() && s[start] == ' ') ++start;
    if (start >= s.size()) break;
  }
  if (out.empty()) out.push_back(Line{});
  return out;
}

// Shortens a line to fit the limit with "...": at its end, at a word end, or
// in the middle of a path. Widths are summed once, so a long line costs no
// more than its length.
void ellipsize(DC &dc, Line &line, int limit, const TextFormat &f) {
  bool tabs = (f.flags & DT_EXPANDTABS) != 0;
  if (width_of(dc, line.text, f.tab_width, tabs) <= limit) return;
  const std::string dots = "...";
  const std::string &s = line.text;
  const std::vector<int> w = byte_widths(dc, s);
  // prefix[i]: the width of the first i bytes.
  std::vector<int> prefix(s.size() + 1, 0);
  for (size_t i = 0; i < s.size(); ++i) {
    if (tabs && s[i] == '\t' && f.tab_width > 0)
      prefix[i + 1] = (prefix[i] / f.tab_width + 1) * f.tab_width;
    else
      prefix[i + 1] = prefix[i] + w[i];
  }
  std::vector<bool> boundary(s.size() + 1, false);  // where a character starts
  for (size_t k = 0; k < s.size(); k += (lead_byte(static_cast<unsigned char>(s[k])) && k + 1 < s.size()) ? 2 : 1)
    boundary[k] = true;
  boundary[s.size()] = true;
  auto starts_char = [&](size_t i) { return static_cast<bool>(boundary[i]); };
  if (f.flags & DT_PATH_ELLIPSIS) {
    size_t slash = s.find_last_of("\\/");
    if (slash != std::string::npos) {
      std::string tail = s.substr(slash);
      int rest = width_of(dc, dots + tail, f.tab_width, tabs);
      size_t keep = slash;
      while (keep > 0 && (prefix[keep] + rest > limit || !starts_char(keep))) --keep;
      line.text = s.substr(0, keep) + dots + tail;
      line.underline = -1;
      return;
    }
  }
  int dots_width = width_of(dc, dots, f.tab_width, false);
  size_t keep = s.size();
  while (keep > 0 && (prefix[keep] + dots_width > limit || !starts_char(keep) ||
                      ((f.flags & DT_WORD_ELLIPSIS) && s[keep - 1] != ' ' && keep < s.size() && s[keep] != ' ')))
    --keep;
  if (line.underline >= static_cast<int>(keep)) line.underline = -1;
  line.text = s.substr(0, keep) + dots;
}

// Draws one line at (x, y) logical, tabs expanded, clipped to clip (or not).
void draw_line(HDC hdc, DC &dc, const Line &line, int x, int y, const RECT *clip, const TextFormat &f,
               const TEXTMETRICA &tm) {
  bool tabs = (f.flags & DT_EXPANDTABS) != 0;
  std::vector<int> w = byte_widths(dc, line.text);
  std::vector<INT> dx(line.text.size(), 0);
  int pos = 0;
  for (size_t i = 0; i < line.text.size(); ++i) {
    int before = pos;
    if (tabs && line.text[i] == '\t' && f.tab_width > 0)
      pos = (pos / f.tab_width + 1) * f.tab_width;
    else
      pos += w[i];
    dx[i] = pos - before;
  }
  // Tabs are drawn as blanks of their width.
  std::string shown = line.text;
  for (char &c : shown)
    if (c == '\t') c = ' ';
  if (!(f.flags & DT_PREFIXONLY))
    ExtTextOutA(hdc, x, y, clip != nullptr ? ETO_CLIPPED : 0, clip, shown.data(), static_cast<UINT>(shown.size()),
                dx.data());
  if (line.underline >= 0 && line.underline < static_cast<int>(line.text.size()) && !(f.flags & DT_HIDEPREFIX)) {
    int ux = x;
    for (int i = 0; i < line.underline; ++i) ux += dx[static_cast<size_t>(i)];
    int uw = dx[static_cast<size_t>(line.underline)];
    if (line.underline + 1 < static_cast<int>(line.text.size()) &&
        lead_byte(static_cast<unsigned char>(line.text[static_cast<size_t>(line.underline)])))
      uw += dx[static_cast<size_t>(line.underline) + 1];
    FontInstance *inst = font_instance(*dc_font(dc));
    int offset = inst != nullptr ? inst->underline_pos : 1;
    int thick = inst != nullptr ? inst->underline_thickness : 1;
    RECT u = to_device(dc, RECT{ux, y + tm.tmAscent + offset, ux + uw, y + tm.tmAscent + offset + thick});
    if (clip != nullptr) {
      RECT c = to_device(dc, *clip);
      u = {std::max(u.left, c.left), std::max(u.top, c.top), std::min(u.right, c.right), std::min(u.bottom, c.bottom)};
    }
    if (u.left < u.right && u.top < u.bottom) {
      Drawing d(dc);
      for (Canvas &c : d.canvases()) paint_rect(c, solid_paint(dc, c, dc.s.text_color, R2_COPYPEN), u);
    }
  }
}

int draw_text(HDC hdc, const char *text, int count, RECT *rect, TextFormat f, UINT *drawn) {
  DC *dc = get_dc(hdc);
  if (dc == nullptr) return 0;
  if (rect == nullptr || (text == nullptr && count != 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  size_t n = count < 0 ? std::strlen(text) : static_cast<size_t>(count);
  UINT flags = f.flags;
  if (flags & DT_TABSTOP) flags &= ~(DT_NOCLIP | DT_EXTERNALLEADING | DT_CALCRECT | DT_NOPREFIX | DT_INTERNAL);
  f.flags = flags;
  TEXTMETRICA tm{};
  text_metrics(*dc_font(*dc), tm);
  const int line_height = tm.tmHeight + ((flags & DT_EXTERNALLEADING) ? tm.tmExternalLeading : 0);
  RECT box{rect->left + f.left_margin, rect->top, rect->right - f.right_margin, rect->bottom};
  const int limit = box.right - box.left;
  // Logical lines, then prefixes, word breaks and ellipses.
  std::vector<Line> lines;
  std::string all(text != nullptr ? text : "", n);
  std::vector<std::string> raw;
  if (flags & DT_SINGLELINE) {
    raw.push_back(all);
  } else {
    size_t start = 0;
    for (size_t i = 0; i <= all.size(); ++i) {
      if (i == all.size() || all[i] == '\r' || all[i] == '\n') {
        raw.push_back(all.substr(start, i - start));
        if (i < all.size() && all[i] == '\r' && i + 1 < all.size() && all[i + 1] == '\n') ++i;
        start = i + 1;
      }
    }
  }
  for (const std::string &r : raw) {
    Line line;
    if (flags & DT_NOPREFIX)
      line.text = r;
    else
      line.text = strip_prefix(r, line.underline);
    if ((flags & DT_WORDBREAK) && !(flags & DT_SINGLELINE) && limit > 0) {
      for (Line &piece : break_words(*dc, line, limit, f)) lines.push_back(std::move(piece));
    } else {
      lines.push_back(std::move(line));
    }
  }
  if (flags & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS))
    for (Line &line : lines) ellipsize(*dc, line, limit, f);
  bool tabs = (flags & DT_EXPANDTABS) != 0;
  int widest = 0;
  for (Line &line : lines) {
    line.width = width_of(*dc, line.text, f.tab_width, tabs);
    widest = std::max(widest, line.width);
  }
  const int height = line_height * static_cast<int>(lines.size());
  if (drawn != nullptr) *drawn = static_cast<UINT>(n);
  if (flags & DT_CALCRECT) {
    rect->right = rect->left + f.left_margin + widest + f.right_margin;
    rect->bottom = rect->top + height;
    return height;
  }
  int y = box.top;
  bool single = (flags & DT_SINGLELINE) != 0;
  if (single && (flags & DT_VCENTER))
    y = box.top + (box.bottom - box.top - line_height) / 2;
  else if (single && (flags & DT_BOTTOM))
    y = box.bottom - line_height;
  const int top = y;
  UINT old_align = SetTextAlign(hdc, TA_LEFT | TA_TOP | TA_NOUPDATECP);
  const RECT *clip = (flags & DT_NOCLIP) ? nullptr : rect;
  for (const Line &line : lines) {
    int x = box.left;
    if (flags & DT_CENTER)
      x = box.left + (limit - line.width) / 2;
    else if (flags & DT_RIGHT)
      x = box.right - line.width;
    draw_line(hdc, *dc, line, x, y, clip, f, tm);
    y += line_height;
  }
  SetTextAlign(hdc, old_align);
  if (single && (flags & (DT_VCENTER | DT_BOTTOM))) return top - rect->top + line_height;
  return height;
}

TextFormat make_format(DC *dc, UINT flags, int tab_chars) {
  TEXTMETRICA tm{};
  if (dc != nullptr) text_metrics(*dc_font(*dc), tm);
  TextFormat f{flags, 0};
  int chars = (flags & DT_TABSTOP) ? static_cast<int>((flags >> 8) & 0xFF) : 8;
  if (tab_chars > 0) chars = tab_chars;
  f.tab_width = chars * std::max<LONG>(tm.tmAveCharWidth, 1);
  return f;
}

}  // namespace

int DrawTextA(HDC hdc, LPCSTR text, int count, LPRECT rect, UINT format) {
  GDI_LOCK;
  DC *dc = get_dc(hdc);
  if (dc == nullptr) return 0;
  return draw_text(hdc, text, count, rect, make_format(dc, format, 0), nullptr);
}

int DrawTextExA(HDC hdc, LPSTR text, int count, LPRECT rect, UINT format, LPDRAWTEXTPARAMS params) {
  GDI_LOCK;
  DC *dc = get_dc(hdc);
  if (dc == nullptr) return 0;
  if (params != nullptr && params->cbSize != sizeof(DRAWTEXTPARAMS)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  TextFormat f = make_format(dc, format, params != nullptr ? params->iTabLength : 0);
  if (params != nullptr) {
    f.left_margin = params->iLeftMargin;
    f.right_margin = params->iRightMargin;
  }
  UINT drawn = 0;
  int h = draw_text(hdc, text, count, rect, f, &drawn);
  if (params != nullptr) params->uiLengthDrawn = drawn;
  return h;
}

namespace {

// Tab stops: the positions given (relative to origin), or every 8 average
// characters; one position means that spacing.
int next_tab(int x, int origin, int tabs, const INT *positions, int avg) {
  if (tabs <= 0 || positions == nullptr) {
    int step = 8 * avg;
    return origin + ((x - origin) / step + 1) * step;
  }
  if (tabs == 1) {
    int step = std::max(positions[0], 1);
    return origin + ((x - origin) / step + 1) * step;
  }
  for (int i = 0; i < tabs; ++i)
    if (origin + positions[i] > x) return origin + positions[i];
  return x;
}

LONG tabbed(HDC hdc, int x, int y, LPCSTR text, int count, int tabs, const INT *positions, int origin, bool draw) {
  DC *dc = get_dc(hdc);
  if (dc == nullptr || count < 0 || (text == nullptr && count > 0)) return 0;
  TEXTMETRICA tm{};
  text_metrics(*dc_font(*dc), tm);
  int avg = std::max<LONG>(tm.tmAveCharWidth, 1);
  int pos = x;
  int start = 0;
  for (int i = 0; i <= count; ++i) {
    if (i == count || text[i] == '\t') {
      SIZE sz{0, 0};
      GetTextExtentPoint32A(hdc, text + start, i - start, &sz);
      if (draw && i > start) TextOutA(hdc, pos, y, text + start, i - start);
      pos += sz.cx;
      if (i < count) pos = next_tab(pos, origin, tabs, positions, avg);
      start = i + 1;
    }
  }
  int width = pos - x;
  return static_cast<LONG>((static_cast<DWORD>(tm.tmHeight) << 16) | (static_cast<DWORD>(width) & 0xFFFF));
}

}  // namespace

LONG TabbedTextOutA(HDC hdc, int x, int y, LPCSTR text, int count, int tabs, const INT *positions, int origin) {
  GDI_LOCK;
  return tabbed(hdc, x, y, text, count, tabs, positions, origin, true);
}

DWORD GetTabbedTextExtentA(HDC hdc, LPCSTR text, int count, int tabs, const INT *positions) {
  GDI_LOCK;
  return static_cast<DWORD>(tabbed(hdc, 0, 0, text, count, tabs, positions, 0, false));
}
