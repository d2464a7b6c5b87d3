// System metrics and colours. The colours are the classic scheme (grey
// faces, navy captions, white windows) and the metrics those of a 96-dpi
// display with the classic look: fixed and documented here, so that what the
// toolkit draws and measures is the same on every machine. The screen size
// comes from the screen back end.
#include <atomic>
#include <algorithm>
#include <iterator>

#include "platform/plat.h"
#include "platform/user/user.h"
#include "platform/wingdi.h"

namespace {

// Index by COLOR_ value.
COLORREF g_colors[] = {
    RGB(192, 192, 192),  // COLOR_SCROLLBAR
    RGB(0, 128, 128),    // COLOR_BACKGROUND
    RGB(0, 0, 128),      // COLOR_ACTIVECAPTION
    RGB(128, 128, 128),  // COLOR_INACTIVECAPTION
    RGB(192, 192, 192),  // COLOR_MENU
    RGB(255, 255, 255),  // COLOR_WINDOW
    RGB(0, 0, 0),        // COLOR_WINDOWFRAME
    RGB(0, 0, 0),        // COLOR_MENUTEXT
    RGB(0, 0, 0),        // COLOR_WINDOWTEXT
    RGB(255, 255, 255),  // COLOR_CAPTIONTEXT
    RGB(192, 192, 192),  // COLOR_ACTIVEBORDER
    RGB(192, 192, 192),  // COLOR_INACTIVEBORDER
    RGB(128, 128, 128),  // COLOR_APPWORKSPACE
    RGB(0, 0, 128),      // COLOR_HIGHLIGHT
    RGB(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
    RGB(192, 192, 192),  // COLOR_BTNFACE
    RGB(128, 128, 128),  // COLOR_BTNSHADOW
    RGB(128, 128, 128),  // COLOR_GRAYTEXT
    RGB(0, 0, 0),        // COLOR_BTNTEXT
    RGB(192, 192, 192),  // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255),  // COLOR_BTNHIGHLIGHT
    RGB(0, 0, 0),        // COLOR_3DDKSHADOW
    RGB(223, 223, 223),  // COLOR_3DLIGHT
    RGB(0, 0, 0),        // COLOR_INFOTEXT
    RGB(255, 255, 225),  // COLOR_INFOBK
    RGB(0, 0, 0),        // (unused)
    RGB(0, 0, 255),      // COLOR_HOTLIGHT
    RGB(16, 132, 208),   // COLOR_GRADIENTACTIVECAPTION
    RGB(181, 181, 181),  // COLOR_GRADIENTINACTIVECAPTION
};
constexpr int kColorCount = static_cast<int>(std::size(g_colors));
HBRUSH g_brushes[kColorCount] = {};

struct MetricRow {
  int index;
  int value;
};

// Metrics that do not depend on the screen size.
constexpr MetricRow kMetrics[] = {
    {SM_CXVSCROLL, 16},   {SM_CYHSCROLL, 16},    {SM_CYCAPTION, 19},     {SM_CXBORDER, 1},
    {SM_CYBORDER, 1},     {SM_CXDLGFRAME, 3},    {SM_CYDLGFRAME, 3},     {SM_CYVTHUMB, 16},
    {SM_CXHTHUMB, 16},    {SM_CXICON, 32},       {SM_CYICON, 32},        {SM_CXCURSOR, 32},
    {SM_CYCURSOR, 32},    {SM_CYMENU, 19},       {SM_CYKANJIWINDOW, 0},  {SM_MOUSEPRESENT, 1},
    {SM_CYVSCROLL, 16},   {SM_CXHSCROLL, 16},    {SM_DEBUG, 0},          {SM_SWAPBUTTON, 0},
    {SM_CXMIN, 112},      {SM_CYMIN, 27},        {SM_CXSIZE, 18},        {SM_CYSIZE, 18},
    {SM_CXFRAME, 4},      {SM_CYFRAME, 4},       {SM_CXMINTRACK, 112},   {SM_CYMINTRACK, 27},
    {SM_CXDOUBLECLK, 4},  {SM_CYDOUBLECLK, 4},   {SM_CXICONSPACING, 75}, {SM_CYICONSPACING, 75},
    {SM_MENUDROPALIGNMENT, 0}, {SM_PENWINDOWS, 0}, {SM_DBCSENABLED, 0},  {SM_CMOUSEBUTTONS, 3},
    {SM_SECURE, 0},       {SM_CXEDGE, 2},        {SM_CYEDGE, 2},         {SM_CXMINSPACING, 160},
    {SM_CYMINSPACING, 24}, {SM_CXSMICON, 16},    {SM_CYSMICON, 16},      {SM_CYSMCAPTION, 15},
    {SM_CXSMSIZE, 12},    {SM_CYSMSIZE, 14},     {SM_CXMENUSIZE, 18},    {SM_CYMENUSIZE, 18},
    {SM_ARRANGE, 8},      {SM_CXMINIMIZED, 160}, {SM_CYMINIMIZED, 24},   {SM_NETWORK, 1},
    {SM_CLEANBOOT, 0},    {SM_CXDRAG, 4},        {SM_CYDRAG, 4},         {SM_SHOWSOUNDS, 0},
    {SM_CXMENUCHECK, 13}, {SM_CYMENUCHECK, 13},  {SM_SLOWMACHINE, 0},    {SM_MIDEASTENABLED, 0},
    {SM_MOUSEWHEELPRESENT, 1}, {SM_XVIRTUALSCREEN, 0}, {SM_YVIRTUALSCREEN, 0}, {SM_CMONITORS, 1},
};

}  // namespace

namespace plat::user {

LRESULT ctl_color(HDC hdc, UINT msg) {
  int back = COLOR_BTNFACE;
  if (msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX) back = COLOR_WINDOW;
  if (msg == WM_CTLCOLORSCROLLBAR) back = COLOR_SCROLLBAR;
  if (hdc != nullptr) {
    SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(hdc, GetSysColor(back));
  }
  return reinterpret_cast<LRESULT>(GetSysColorBrush(back));
}

}  // namespace plat::user

using namespace plat::user;
using plat::Region;
using plat::RegionOp;

int GetSystemMetrics(int index) {
  int w = 0, h = 0;
  switch (index) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN:
    case SM_CXVIRTUALSCREEN:
    case SM_CXMAXIMIZED:
      screen().size(&w, &h);
      return index == SM_CXMAXIMIZED ? w + 2 * 4 : w;
    case SM_CYSCREEN:
    case SM_CYVIRTUALSCREEN:
    case SM_CYMAXIMIZED:
      screen().size(&w, &h);
      return index == SM_CYMAXIMIZED ? h + 2 * 4 : h;
    case SM_CYFULLSCREEN:
      screen().size(&w, &h);
      return h - 19;
    case SM_CXMAXTRACK:
      screen().size(&w, &h);
      return w + 12;
    case SM_CYMAXTRACK:
      screen().size(&w, &h);
      return h + 12;
    default: break;
  }
  for (const MetricRow &r : kMetrics)
    if (r.index == index) return r.value;
  return 0;
}

DWORD GetSysColor(int index) {
  if (index < 0 || index >= kColorCount) return 0;
  return g_colors[index];
}

HBRUSH GetSysColorBrush(int index) {
  if (index < 0 || index >= kColorCount) return nullptr;
  if (g_brushes[index] == nullptr) g_brushes[index] = CreateSolidBrush(g_colors[index]);
  return g_brushes[index];
}

BOOL SetSysColors(int count, const INT *indexes, const COLORREF *colors) {
  if (count < 0 || (count > 0 && (indexes == nullptr || colors == nullptr))) return FALSE;
  for (int i = 0; i < count; ++i)
    if (indexes[i] >= 0 && indexes[i] < kColorCount) g_colors[indexes[i]] = colors[i];
  // Brushes handed out keep their colour; new ones are made on demand.
  std::fill(std::begin(g_brushes), std::end(g_brushes), nullptr);
  SendMessageA(HWND_BROADCAST, WM_SYSCOLORCHANGE, 0, 0);
  // Every window, frame included, is drawn again in the new colours.
  RedrawWindow(nullptr, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
  return TRUE;
}

namespace {
std::atomic<UINT> g_beeps{0};
}  // namespace

BOOL MessageBeep(UINT) {
  ++g_beeps;
  screen().beep();
  return TRUE;
}

UINT plat_beep_count(void) { return g_beeps; }
