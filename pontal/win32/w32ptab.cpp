// Property sheets' tab rows (see w32ptab.h).
//
// The row runs from x 10 to the sheet's width less 50 (room for the two
// shift buttons), or less 15 for the last shown tab of a row that starts
// at the first shown tab (no shift buttons needed). A tab that leaves less
// than 30 pixels behind it, or the last one that does not fit, is cut off
// and every later tab hidden. The active tab is 4 wider and starts 2 further
// left, overlapping its neighbours (only 2 wider when it starts the row).
// The comparisons are made in single precision, as the sheet's float width
// is.
#include "pontal/win32/w32ptab.h"

#include <cstring>

#include "platform/winuser.h"
#include "pontal/db/aeutils.h"
#include "pontal/db/tabgeom.h"
#include "pontal/db/wgtrecs.h"
#include "pontal/db/wgtutil.h"
#include "pontal/uiattr.h"
#include "pontal/win32/w32apiops.h"
#include "pontal/win32/w32attr.h"
#include "pontal/win32/w32ctl.h"
#include "pontal/win32/w32geom.h"
#include "pontal/win32/w32odraw.h"
#include "pontal/win32/w32proc.h"
#include "pontal/win32/w32tedit.h"
#include "pontal/win32/wgtapply.h"
#include "pontal/win32/xcompat.h"

namespace {

constexpr char kTabClass[] = "UIP_PTABCLASS";
constexpr char kShiftClass[] = "UIP_PSHIFTCLASS";
constexpr UINT kClassStyle = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_CLASSDC;  // 0x4B
constexpr DWORD kButtonStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | BS_OWNERDRAW;  // 0x5400000B
constexpr int32_t kLabelLimit = 1024;

struct TabState {
  ATOM tabClass = 0;
  ATOM shiftClass = 0;
  WNDPROC buttonProc = nullptr;  // the BUTTON class procedure
  // The label edit: the page (-1 none), its environment, editor and hook.
  int32_t editedPage = -1;
  int32_t editEnv = 0;
  HWND editor = nullptr;
  HHOOK mouseHook = nullptr;
};
TabState g_tab;

PropertySheetRec *Sheet(int32_t env, Entno slot) {
  return slot != 0 ? DbRecOfKind<PropertySheetRec>(env, slot, KIND_PROPERTYSHEET) : nullptr;
}
PropertyPageRec *Page(int32_t env, Entno slot) {
  return slot != 0 ? DbRecOfKind<PropertyPageRec>(env, slot, KIND_PROPERTYPAGE) : nullptr;
}
PropertyPageTabRec *TabOf(int32_t env, const PropertyPageRec *page) {
  return page != nullptr && page->tab != 0 ? DbRecOfKind<PropertyPageTabRec>(env, page->tab, KIND_PROPERTYPAGETAB)
                                           : nullptr;
}
HWND Handle(const WgtRecord *rec) { return rec != nullptr ? static_cast<HWND>(rec->handle) : nullptr; }

bool TabShown(int32_t env, Entno page) {
  const PropertyPageRec *rec = Page(env, page);
  return rec != nullptr && rec->tabHidden == 0;
}

Entno Next(int32_t env, Entno page) { return DbNextSibling(env, page); }

// The tab's live box {x, y, w, h}; its stored box without a window.
void BoxOf(const PropertyPageTabRec *tab, int32_t box[4]) {
  if (UIP_win32_GetResBox(Handle(&tab->hd), box) == 0) return;
  box[0] = tab->hd.box.x;
  box[1] = tab->hd.box.y;
  box[2] = tab->hd.box.w;
  box[3] = tab->hd.box.h;
}

void Place(const PropertyPageTabRec *tab, int32_t x, int32_t width) {
  int32_t box[4];
  BoxOf(tab, box);
  box[0] = x;
  box[2] = width;
  UIP_win32_SetResBox(Handle(&tab->hd), box);
}

int32_t BoxX(const PropertyPageTabRec *tab) {
  int32_t box[4];
  BoxOf(tab, box);
  return box[0];
}

void ShowSeam(const PropertySheetRec *sheet, int show) {
  if (sheet->seamWindow != nullptr) ShowWindow(sheet->seamWindow, show);
}

void ShowTab(int32_t env, Entno tab, bool shown) {
  const WgtRecord *rec = DbRecord(env, tab);
  if (rec == nullptr) return;
  const uint16_t wanted = shown ? 0 : 1;
  if (rec->std.visibility != wanted || (Handle(rec) != nullptr && (IsWindowVisible(Handle(rec)) != 0) != shown))
    W32Api().SetVisibility(env, tab, wanted);
}

// Every page after `from` loses its tab from the row.
void HideAfter(int32_t env, Entno sheetSlot, Entno from) {
  for (Entno p = Next(env, from); p != 0; p = Next(env, p)) {
    PropertyPageRec *page = Page(env, p);
    if (page == nullptr) break;
    PropertyPageTabRec *tab = TabOf(env, page);
    if (tab != nullptr) {
      ShowTab(env, page->tab, false);
      if (tab->clipped != 0) {
        tab->clipped = 0;
        Place(tab, BoxX(tab), static_cast<int32_t>(tab->measuredWidth));
      }
    }
    if (const PropertySheetRec *sheet = Sheet(env, sheetSlot); sheet != nullptr && sheet->activePage == p)
      ShowSeam(sheet, SW_HIDE);
  }
}


// The natural width back for a tab that is out of the row.
void Restore(PropertyPageTabRec *tab) {
  tab->clipped = 0;
  Place(tab, BoxX(tab), static_cast<int32_t>(tab->measuredWidth));
}

// ---- Label editing

uint32_t EditNfy(uint32_t phase, HWND window, uint32_t message, WPARAM wParam, LPARAM, uint32_t *handled) {
  if (phase == 0) return 0;
  if (message == WM_KEYDOWN && (wParam == VK_RETURN || wParam == VK_ESCAPE)) {
    if (wParam == VK_RETURN && g_tab.editedPage > 0) {
      char text[kLabelLimit] = "";
      UIP_win32_TEditGetText(UIP_win32_win_info(window), sizeof text, text);
      const auto page = static_cast<int32_t>(g_tab.editedPage);
      const int32_t env = g_tab.editEnv;
      UIP_PTabEndEditLabel();
      if (env == 1) W32Api().VaSetValues(page, 520, text, 0);
    } else {
      UIP_PTabEndEditLabel();
    }
    if (handled != nullptr) *handled = 1;
    return 1;
  }
  if (message == WM_KILLFOCUS) {
    // Focus moving between the editor and its own field is no loss.
    const auto to = reinterpret_cast<HWND>(wParam);
    if (to != nullptr && (to == g_tab.editor || GetParent(to) == g_tab.editor)) return 1;
    if (window == g_tab.editor) {
      UIP_PTabEndEditLabel();
      if (handled != nullptr) *handled = 1;
    }
    return 1;
  }
  return message == WM_KEYDOWN ? 1 : 0;
}

bool IsPress(WPARAM message) {
  return message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDOWN ||
         message == WM_RBUTTONDBLCLK || message == WM_MBUTTONDOWN || message == WM_MBUTTONDBLCLK;
}

LRESULT CALLBACK EditMouseHook(int code, WPARAM message, LPARAM lParam) {
  const HHOOK hook = g_tab.mouseHook;
  if (code >= 0 && IsPress(message) && lParam != 0 && g_tab.editor != nullptr) {
    const auto *mh = reinterpret_cast<const MOUSEHOOKSTRUCT *>(lParam);
    POINT p = mh->pt;
    ScreenToClient(g_tab.editor, &p);
    RECT r;
    GetClientRect(g_tab.editor, &r);
    if (PtInRect(&r, p) == FALSE) UIP_PTabEndEditLabel();
  }
  return CallNextHookEx(hook, code, message, lParam);
}

// ---- Shift buttons

int32_t ShiftProcess(HWND window, WinInfo *info, UINT message, WPARAM wParam, LPARAM lParam, LRESULT *) {
  if (info == nullptr) return 0;
  switch (message) {
    case WM_LBUTTONDOWN:
      SetCapture(window);
      info->flags |= UIP_WIF_CAPTURED;
      UIP_win32_DrawButtonPressed(window, 1);
      return 1;
    case WM_LBUTTONUP:
      UIP_win32_DrawButtonPressed(window, 0);
      ReleaseCapture();
      if ((info = UIP_win32_win_info(window)) == nullptr) return 1;
      info->flags &= static_cast<uint8_t>(~UIP_WIF_CAPTURED);
      if ((info->flags & UIP_WIF_DISABLEPENDING) != 0) {
        info->flags &= static_cast<uint8_t>(~UIP_WIF_DISABLEPENDING);
        SetEnabledResource(UIP_win32_EnvOf(info), UIP_win32_SlotOf(info));
      }
      return 1;
    case WM_LBUTTONDBLCLK:
      SendMessageA(window, WM_LBUTTONDOWN, wParam, lParam);
      return 0;
    default:
      return 0;
  }
}

// A handled press or release ends after the hook's phase 1.
int32_t ShiftAfterHook(HWND, WinInfo *, UINT message, WPARAM, LPARAM, LRESULT *result) {
  if (message != WM_LBUTTONDOWN && message != WM_LBUTTONUP) return 0;
  *result = 1;
  return 1;
}

HWND CreateButton(ATOM *atom, const char *className, WNDPROC proc, uint32_t kind, HWND parent,
                  const uint32_t *clientData, int32_t x, int32_t y, int32_t width, int32_t height, NfyProc hook,
                  const char *label) {
  if (!UIP_win32_RegisterControlClass(atom, className, kClassStyle, proc)) return nullptr;
  HWND button = CreateWindowExA(0, "BUTTON", label != nullptr ? label : "", kButtonStyle, x, y, width, height,
                                parent, nullptr, GetModuleHandleA(nullptr), nullptr);
  if (button == nullptr) return nullptr;
  WinInfo *info = UIP_win32_create_win_info(button);
  if (info == nullptr) {
    DestroyWindow(button);
    return nullptr;
  }
  UIP_win32_FillControlInfo(info, kind, COLOR_BTNFACE, COLOR_BTNTEXT, clientData, parent, x, y, width, height,
                            hook);
  info->justify = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
  WNDPROC saved = g_tab.buttonProc;
  UIP_win32_SubclassChild(button, proc, &saved);
  g_tab.buttonProc = saved;
  info->origProc = saved;
  return button;
}

}  // namespace

HWND UIP_win32_CreatePTab(HWND parent, const uint32_t *clientData, int32_t x, int32_t y, int32_t width,
                          int32_t height, NfyProc hook, const char *label) {
  HWND tab = CreateButton(&g_tab.tabClass, kTabClass, UIP_win32_PTabProc, UIP_WI_PTAB, parent, clientData, x, y,
                          width, height, hook, label);
  if (tab != nullptr) {
    UIP_xcompat_PushButtonCreated(tab, 0);
    UIP_xcompat_DrawWindowCreated(tab);
  }
  return tab;
}

HWND UIP_win32_CreatePShift(HWND parent, const uint32_t *clientData, int32_t x, int32_t y, int32_t width,
                            int32_t height, uint32_t, NfyProc hook) {
  return CreateButton(&g_tab.shiftClass, kShiftClass, UIP_win32_PShiftProc, UIP_WI_PSHIFT, parent, clientData, x, y,
                      width, height, hook, nullptr);
}

LRESULT CALLBACK UIP_win32_PTabProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  static const UIP_WinProcSteps steps = [] {
    UIP_WinProcSteps s{};
    s.fallback = g_tab.buttonProc;
    return s;
  }();
  return UIP_win32_RunWindowProc(&steps, window, message, wParam, lParam);
}

LRESULT CALLBACK UIP_win32_PShiftProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  static const UIP_WinProcSteps steps = [] {
    UIP_WinProcSteps s{};
    s.process = ShiftProcess;
    s.afterHook = ShiftAfterHook;
    s.fallback = g_tab.buttonProc;
    return s;
  }();
  return UIP_win32_RunWindowProc(&steps, window, message, wParam, lParam);
}

Entno UIP_PTabFirstShownPage(int32_t env, Entno sheetSlot) {
  const PropertySheetRec *sheet = Sheet(env, sheetSlot);
  if (sheet == nullptr) return 0;
  for (Entno p = sheet->firstPage; p != 0 && Page(env, p) != nullptr; p = Next(env, p))
    if (TabShown(env, p)) return p;
  return 0;
}

Entno UIP_PTabLastShownPage(int32_t env, Entno sheetSlot) {
  const PropertySheetRec *sheet = Sheet(env, sheetSlot);
  if (sheet == nullptr) return 0;
  Entno last = sheet->firstPage;
  for (Entno p = sheet->firstPage; p != 0 && Page(env, p) != nullptr; p = Next(env, p))
    if (TabShown(env, p)) last = p;
  return last;
}

int32_t UIP_PTabUpdateShiftButtons(int32_t env, Entno sheetSlot) {
  const PropertySheetRec *sheet = Sheet(env, sheetSlot);
  if (sheet == nullptr || DbRecord(env, sheet->firstShownPage) == nullptr || sheet->firstShownPage == 0 ||
      sheet->lastShownPage == 0 || DbRecord(env, sheet->lastShownPage) == nullptr)
    return -1;
  const Entno first = sheet->firstShownPage, last = sheet->lastShownPage;
  const Entno leftButton = sheet->leftShift, rightButton = sheet->rightShift;
  bool left = false;
  for (Entno p = DbGetPrevPage(env, first); p != 0 && !left; p = DbGetPrevPage(env, p)) left = TabShown(env, p);
  const PropertyPageTabRec *lastTab = TabOf(env, Page(env, last));
  bool right = lastTab != nullptr && lastTab->clipped != 0;
  for (Entno p = Next(env, last); p != 0 && !right && Page(env, p) != nullptr; p = Next(env, p))
    right = TabShown(env, p);
  if (leftButton != 0) W32Api().SetEnabled(env, leftButton, left ? 1 : 0);
  if (rightButton != 0) W32Api().SetEnabled(env, rightButton, right ? 1 : 0);
  const int32_t hidden = left || right ? 0 : 1;
  if (leftButton != 0) W32Api().SetVisibility(env, leftButton, hidden);
  if (rightButton != 0) W32Api().SetVisibility(env, rightButton, hidden);
  return 0;
}

int32_t UIP_PTabRePosition(int32_t env, Entno sheetSlot) {
  PropertySheetRec *sheet = Sheet(env, sheetSlot);
  const WinInfo *info = sheet != nullptr ? UIP_win32_win_info(Handle(&sheet->hd)) : nullptr;
  if (info == nullptr) return 0;
  const float fw = info->fw;
  const float limit = fw - 50.0f;
  const float lastLimit = fw - 15.0f;
  if (sheet->firstShownPage == 0) sheet->firstShownPage = sheet->firstPage;
  const Entno firstVisible = sheet->firstShownPage;
  // Tabs before the row go out of it.
  for (Entno p = sheet->firstPage; p != 0 && p != firstVisible; p = Next(env, p)) {
    PropertyPageRec *page = Page(env, p);
    if (page == nullptr) break;
    if (PropertyPageTabRec *tab = TabOf(env, page); tab != nullptr && page->tabHidden == 0) {
      Restore(tab);
      ShowTab(env, page->tab, false);
    }
    if ((sheet = Sheet(env, sheetSlot)) == nullptr) return 0;
    if (sheet->activePage == p) ShowSeam(sheet, SW_HIDE);
  }
  const Entno firstShown = UIP_PTabFirstShownPage(env, sheetSlot);
  const Entno lastShown = UIP_PTabLastShownPage(env, sheetSlot);
  int32_t x = 10;
  bool reached = false;
  int32_t result = 0;
  for (Entno p = firstVisible; p != 0; p = Next(env, p)) {
    PropertyPageRec *page = Page(env, p);
    if ((sheet = Sheet(env, sheetSlot)) == nullptr || page == nullptr) break;
    PropertyPageTabRec *tab = TabOf(env, page);
    if (page->tabHidden != 0 || tab == nullptr) {
      if (tab != nullptr) ShowTab(env, page->tab, false);
      continue;
    }
    const bool first = !reached;
    if (first) sheet->firstShownPage = p;
    sheet->lastShownPage = p;
    reached = true;
    const bool active = sheet->activePage == p;
    ShowTab(env, page->tab, true);
    if ((sheet = Sheet(env, sheetSlot)) == nullptr || (tab = TabOf(env, Page(env, p))) == nullptr) break;
    if (active) ShowSeam(sheet, SW_SHOW);
    auto w = static_cast<int32_t>(tab->measuredWidth);
    tab->clipped = 0;
    if (active) {
      w += first ? 2 : 4;
      if (!first) x -= 2;
    } else if (first) {
      x += 2;
    }
    Place(tab, x, w);
    if (active) MoveSeamWgt(env, sheetSlot);
    const float end = static_cast<float>(x + w);
    bool overflow = false;
    if (p == lastShown)
      overflow = firstVisible == firstShown ? end > lastLimit : end > limit;
    else
      overflow = limit - end < 30.0f;
    if (!overflow) {
      x += w;
      if (active) x -= 2;
      continue;
    }
    tab->clipped = 1;
    const int32_t cut =
        static_cast<float>(w) < limit - static_cast<float>(x) ? w - 1 : static_cast<int32_t>(limit) - x - 1;
    Place(tab, x, cut);
    if (active) MoveSeamWgt(env, sheetSlot);
    HideAfter(env, sheetSlot, p);
    result = 1;
    break;
  }
  UIP_PTabUpdateShiftButtons(env, sheetSlot);
  return result;
}

int32_t UIP_PTabRePositionPage(int32_t env, Entno slot) {
  const EntDB *db = DbEnv(env);
  if (db == nullptr || slot == 0 || slot > db->highest) return -1;
  if (const PropertyPageRec *page = Page(env, slot)) UIP_PTabRePosition(env, page->hd.parent);
  return 0;
}

int32_t UIP_PTabShift(int32_t env, Entno button) {
  const auto *shift = button != 0 ? DbRecOfKind<PropertyPageShiftRec>(env, button, KIND_PROPERTYPAGESHIFT) : nullptr;
  PropertySheetRec *sheet = shift != nullptr ? Sheet(env, shift->hd.parent) : nullptr;
  if (sheet == nullptr) return 0;
  const Entno from = sheet->firstShownPage;
  if (Page(env, from) == nullptr) return 0;
  Entno to = from;
  do {
    to = shift->direction == 2 ? Next(env, to) : DbGetPrevPage(env, to);
  } while (to != 0 && Page(env, to) != nullptr && !TabShown(env, to));
  if (to == 0 || !TabShown(env, to) || to == from) return 0;
  sheet->firstShownPage = to;
  UIP_PTabRePosition(env, shift->hd.parent);
  return 0;
}

int32_t UIP_PTabPagePlacement(int32_t env, Entno tabSlot) {
  const auto *tab = tabSlot != 0 ? DbRecOfKind<PropertyPageTabRec>(env, tabSlot, KIND_PROPERTYPAGETAB) : nullptr;
  const PropertySheetRec *sheet = tab != nullptr ? Sheet(env, tab->hd.parent) : nullptr;
  if (sheet == nullptr) return 0;
  int32_t result = 1;
  for (Entno p = sheet->firstPage; p != 0 && Page(env, p) != nullptr; p = Next(env, p)) {
    if (p == sheet->firstShownPage) result = 2;
    if (p == tab->page) return result;
    if (p == sheet->lastShownPage) result = 3;
  }
  return 1;
}

Entno UIP_PTabFirstVisible(int32_t env, Entno tabSlot) {
  const auto *tab = tabSlot != 0 ? DbRecOfKind<PropertyPageTabRec>(env, tabSlot, KIND_PROPERTYPAGETAB) : nullptr;
  const PropertySheetRec *sheet = tab != nullptr ? Sheet(env, tab->hd.parent) : nullptr;
  if (sheet == nullptr) return 0;
  int32_t room = -30;
  if (const WgtRecord *left = DbRecord(env, sheet->leftShift)) {
    int32_t box[4] = {left->box.x, left->box.y, left->box.w, left->box.h};
    UIP_win32_GetResBox(Handle(left), box);
    room += box[0];
  }
  Entno result = sheet->firstPage;
  for (Entno p = tab->page; p != 0; p = DbGetPrevPage(env, p)) {
    const PropertyPageRec *page = Page(env, p);
    if (page == nullptr) break;
    if (page->tabHidden != 0) continue;
    const PropertyPageTabRec *pageTab = TabOf(env, page);
    room -= pageTab != nullptr ? static_cast<int32_t>(pageTab->measuredWidth) : 0;
    if (room < 10) break;
    result = p;
  }
  return result;
}

int32_t UIP_PTabEditLabel(int32_t env, Entno pageSlot, int32_t maxLength, const char *text) {
  // One edit at a time: an open one ends first, taking its hook along.
  UIP_PTabEndEditLabel();
  if (text == nullptr) return 0;
  const PropertyPageTabRec *tab = TabOf(env, Page(env, pageSlot));
  HWND tabWindow = tab != nullptr ? Handle(&tab->hd) : nullptr;
  const WinInfo *tabInfo = UIP_win32_win_info(tabWindow);
  if (tabInfo == nullptr) return -1;
  RECT r;
  GetClientRect(tabWindow, &r);
  InflateRect(&r, -2, -2);
  const uint32_t clientData[2] = {0, static_cast<uint32_t>(env)};
  HWND editor = UIP_win32_CreateTextEdit(tabWindow, clientData, r.left, r.top, r.right - r.left, r.bottom - r.top,
                                         EditNfy, text, ES_AUTOVSCROLL | ES_AUTOHSCROLL);
  WinInfo *info = UIP_win32_win_info(editor);
  if (info == nullptr) {
    if (editor != nullptr) DestroyWindow(editor);
    return -1;
  }
  g_tab.editedPage = pageSlot;
  g_tab.editEnv = env;
  g_tab.editor = editor;
  tabInfo = UIP_win32_win_info(tabWindow);
  if (tabInfo != nullptr) {
    info->bgColor = tabInfo->bgColor;
    info->fgColor = tabInfo->fgColor;
    info->pattern = tabInfo->pattern;
    info->owner = tabInfo->owner;
    if (tabInfo->font != nullptr) UIP_win32_SetControlFont(editor, tabInfo->font);
  }
  info->frameStyle = 11;
  info->kind = UIP_WI_INPLACE_EDIT;
  UIP_win32_TEditSetMaxLength(info, maxLength);
  UIP_win32_TEditSetText(info, text);
  UIP_win32_TEditSetCursorPos(info, -1);
  ShowWindow(editor, SW_SHOWNA);
  SetFocus(editor);
  g_tab.mouseHook = SetWindowsHookExA(WH_MOUSE, EditMouseHook, nullptr, GetCurrentThreadId());
  return 0;
}

void UIP_PTabEndEditLabel(void) {
  if (g_tab.editor == nullptr) return;
  HWND editor = g_tab.editor;
  g_tab.editor = nullptr;
  if (g_tab.mouseHook != nullptr) UnhookWindowsHookEx(g_tab.mouseHook);
  g_tab.mouseHook = nullptr;
  g_tab.editedPage = -1;
  DestroyWindow(editor);
}

HWND UIP_PTabEditor(void) { return g_tab.editor; }
