// Drawing of the non-client area as the system draws it: the border by style
// (sizing frame, dialog frame, thin border), the caption bar in the active
// or inactive colours with the window's small icon, its title in the caption
// font and the minimise, maximise and close boxes (pushed while a press on
// them is tracked), and the client edges. Everything is drawn with the
// graphics layer's calls through a window DC. The layout is nonclient.cpp's;
// the menu bar and the scroll bars are drawn by their hooks (menubar.cpp and
// the scroll bar control).
#include <algorithm>

#include "platform/user/user.h"
#include "platform/wingdi.h"

namespace plat::user {

namespace {

// A window DC held for one paint.
class WindowDc {
 public:
  explicit WindowDc(HWND hwnd) : hwnd_(hwnd), hdc_(GetWindowDC(hwnd)) {}
  ~WindowDc() {
    if (hdc_ != nullptr) ReleaseDC(hwnd_, hdc_);
  }
  WindowDc(const WindowDc &) = delete;
  WindowDc &operator=(const WindowDc &) = delete;
  HDC get() const { return hdc_; }

 private:
  HWND hwnd_;
  HDC hdc_;
};

bool has_dialog_frame(const Window *w) {
  return (w->style & (WS_THICKFRAME | WS_DLGFRAME)) || (w->ex_style & WS_EX_DLGMODALFRAME);
}

// Draws the border inside r and moves r inside it. Sizing and dialog frames
// are a raised edge with the rest of their width in the border colour (the
// active or inactive one for sizing frames, the face colour for dialog
// frames); a thin border is one line in the window frame colour.
void paint_border(HDC hdc, const Window *w, SIZE frame, RECT *r) {
  if (frame.cx <= 0) return;
  if (!has_dialog_frame(w)) {
    FrameRect(hdc, r, GetSysColorBrush(COLOR_WINDOWFRAME));
    InflateRect(r, -1, -1);
    return;
  }
  DrawEdge(hdc, r, EDGE_RAISED, BF_RECT | BF_ADJUST);
  int color = COLOR_BTNFACE;
  if (w->style & WS_THICKFRAME) color = w->nc_active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER;
  HBRUSH brush = GetSysColorBrush(color);
  for (int i = GetSystemMetrics(SM_CXEDGE); i < frame.cx; ++i) {
    FrameRect(hdc, r, brush);
    InflateRect(r, -1, -1);
  }
}

// The icon shown in the caption: the window's or its class's, small first;
// the system's application icon for windows without one. Dialog frames
// (WS_EX_DLGMODALFRAME) show none.
HICON caption_icon(const Window *w) {
  if (w->ex_style & WS_EX_DLGMODALFRAME) return nullptr;
  for (HICON icon : {w->icon_small, w->cls->icon_small, w->icon_big, w->cls->icon})
    if (icon != nullptr) return icon;
  return LoadIconA(nullptr, IDI_APPLICATION);
}

// The DrawFrameControl state of a caption box: its glyph, greyed when the
// command is not available, pushed while a press on it is tracked.
UINT box_state(Window *w, int hit) {
  UINT state = 0;
  switch (hit) {
    case HTCLOSE:
      state = DFCS_CAPTIONCLOSE;
      if ((w->cls->style & CS_NOCLOSE) || !system_command_enabled(w, SC_CLOSE)) state |= DFCS_INACTIVE;
      break;
    case HTMAXBUTTON:
      state = (w->style & WS_MAXIMIZE) ? DFCS_CAPTIONRESTORE : DFCS_CAPTIONMAX;
      if (!(w->style & WS_MAXIMIZEBOX)) state |= DFCS_INACTIVE;
      break;
    default:
      state = (w->style & WS_MINIMIZE) ? DFCS_CAPTIONRESTORE : DFCS_CAPTIONMIN;
      if (!(w->style & WS_MINIMIZEBOX)) state |= DFCS_INACTIVE;
      break;
  }
  if (w->nc_pressed == hit) state |= DFCS_PUSHED;
  return state;
}

const RECT *box_rect(const NcLayout &l, int hit) {
  switch (hit) {
    case HTCLOSE: return &l.close;
    case HTMAXBUTTON: return &l.max;
    case HTMINBUTTON: return &l.min;
    default: return nullptr;
  }
}

void paint_caption(HDC hdc, Window *w, const NcLayout &l) {
  const bool active = w->nc_active;
  FillRect(hdc, &l.caption, GetSysColorBrush(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
  if (!(w->style & WS_MINIMIZE)) {
    RECT line{l.caption.left, l.caption.bottom, l.caption.right, l.caption.bottom + 1};
    FillRect(hdc, &line, GetSysColorBrush(COLOR_BTNFACE));
  }
  int text_left = l.caption.left + 2;
  if (!IsRectEmpty(&l.sysmenu)) {
    if (HICON icon = caption_icon(w)) {
      int cx = GetSystemMetrics(SM_CXSMICON), cy = GetSystemMetrics(SM_CYSMICON);
      int top = l.sysmenu.top + (l.sysmenu.bottom - l.sysmenu.top - cy) / 2;
      DrawIconEx(hdc, l.sysmenu.left + 1, top, icon, cx, cy, 0, nullptr, DI_NORMAL);
      text_left = l.sysmenu.right + 2;
    }
  }
  int text_right = l.caption.right - 2;
  for (int hit : {HTCLOSE, HTMAXBUTTON, HTMINBUTTON}) {
    const RECT *box = box_rect(l, hit);
    if (IsRectEmpty(box)) continue;
    text_right = std::min(text_right, static_cast<int>(box->left) - 2);
    RECT r = *box;
    DrawFrameControl(hdc, &r, DFC_CAPTION, box_state(w, hit));
  }
  if (w->text.empty() || text_right <= text_left) return;
  SetBkMode(hdc, TRANSPARENT);
  SetTextColor(hdc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
  HGDIOBJ old = SelectObject(hdc, caption_font());
  RECT tr{text_left, l.caption.top, text_right, l.caption.bottom};
  DrawTextA(hdc, w->text.c_str(), static_cast<int>(w->text.size()), &tr,
            DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX | DT_END_ELLIPSIS);
  SelectObject(hdc, old);
}

}  // namespace

// The system's bold 8-point sans serif, made once and kept for the life of
// the process.
HFONT caption_font() {
  static HFONT font = CreateFontA(-11, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                                  CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS, "MS Sans Serif");
  return font;
}

void nc_paint(Window *w) {
  if (w->destroyed || !is_visible(w)) return;
  NcLayout l = nc_layout(w);
  if (EqualRect(&l.client, &l.window)) return;  // all client: nothing to draw
  WindowDc dc(w->handle);
  HDC hdc = dc.get();
  if (hdc == nullptr) return;
  RECT inside = l.window;
  paint_border(hdc, w, l.frame, &inside);
  if (!IsRectEmpty(&l.caption)) paint_caption(hdc, w, l);
  if (!IsRectEmpty(&l.menu)) nc_menu_bar_paint(w, hdc, l.menu);
  if (!IsRectEmpty(&l.edge)) {
    RECT e = l.edge;
    if (w->ex_style & WS_EX_CLIENTEDGE) DrawEdge(hdc, &e, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    if (w->ex_style & WS_EX_STATICEDGE) DrawEdge(hdc, &e, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
  }
  if (!IsRectEmpty(&l.vscroll) || !IsRectEmpty(&l.hscroll)) nc_scroll_bars_paint(w, hdc, l);
}

void nc_paint_box(Window *w, int hit, bool pressed) {
  w->nc_pressed = pressed ? hit : 0;
  if (w->destroyed || !is_visible(w)) return;
  NcLayout l = nc_layout(w);
  const RECT *box = box_rect(l, hit);
  if (box == nullptr || IsRectEmpty(box)) return;
  WindowDc dc(w->handle);
  if (dc.get() == nullptr) return;
  RECT r = *box;
  DrawFrameControl(dc.get(), &r, DFC_CAPTION, box_state(w, hit));
}

}  // namespace plat::user
