// Quick help: the text of the object under the mouse cursor, shown in a tip
// window after the cursor rested (mode 0), in the label of a status-line
// object (mode 1), or as a map window the application pops up over the
// object (mode 3); mode 2 is off. A timer of the hidden timer window polls
// the cursor; while it runs, objects also get enter and leave notices. The
// same look-up keeps the help context of the object under the cursor.
//
// The tip window exists only while a tip is shown. In mode 3 the map
// window's native window is the tip: hiding releases its widget (the entity
// stays), so the next show initialises the window again.
//
// Toolbars are asked which fly-out is open and which item lies under the
// pointer: over a toolbar the item's label is the text and the item is the
// part that tells one tip from the next on the same toolbar.
#include "pontal/api/uiqhelp.h"

#include <algorithm>
#include <cstring>

#include "platform/commctrl.h"
#include "platform/winbase.h"
#include "platform/wingdi.h"
#include "platform/winuser.h"
#include "pontal/api/defprocs.h"
#include "pontal/db/aeutils.h"
#include "pontal/db/database.h"
#include "pontal/uiapi.h"
#include "pontal/uiattr.h"
#include "pontal/uievent.h"
#include "pontal/uihelp.h"
#include "pontal/uihmenu.h"
#include "pontal/uiobject.h"
#include "pontal/win32/lookpref.h"
#include "pontal/win32/w32geom.h"
#include "pontal/win32/w32hash.h"
#include "pontal/win32/w32modal.h"
#include "pontal/win32/w32paint.h"
#include "pontal/win32/w32tbar.h"
#include "pontal/win32/w32util.h"
#include "pontal/win32/wininfo.h"

namespace {

constexpr size_t kTextSize = 1024;
constexpr uint32_t kTipPreferenceRow = 24;  // "TOOL_TIP"
constexpr UINT kClassStyle = 0x823;
constexpr DWORD kOwnerStyle = 0xEFFFFFFF;
constexpr DWORD kTipStyle = WS_POPUP | WS_BORDER;
constexpr uintptr_t kTextRequest = 32;
constexpr uintptr_t kShowNotice = 33;

struct QuickHelp {
  int32_t mode = UI_QHELP_OFF;
  int32_t object = -1;             // status-line object (mode 1) or map window (mode 3)
  QuickHelpProc callback = nullptr;
  uint32_t delay = 100;
  uint32_t period = 10;
  HWND tip = nullptr;              // the tip, or the map window's native window
  HWND mapChild = nullptr;
  HWND owner = nullptr;            // invisible owner of the tip
  bool classRegistered = false;
  HWND current = nullptr;          // object window the tip is shown for
  uintptr_t currentPart = 0;       // toolbar item of the tip
  uintptr_t partUnder = 0;         // toolbar item under the cursor
  HWND lastEntered = nullptr;
  uint32_t rest = 0;               // milliseconds the cursor rested
  uint32_t shown = 0;              // milliseconds the tip is up
  bool due = false;
  char text[kTextSize] = {};
  COLORREF textColour = 0;
  COLORREF background = 0;
  HFONT font = nullptr;
  bool ownFont = false;            // the font is a copy this unit deletes
  HBRUSH brush = nullptr;
};
QuickHelp g_qh;

void OnTimer(uint32_t id);

void StartTimer() { UIP_win32_StartTimer(OnTimer, UIP_QUICK_HELP_TIMER, g_qh.period); }

// ---- Toolbars

// The open fly-out toolbar and the toolbar that opened it; null when none
// is open.
HWND OpenFlyout(HWND *owner) {
  *owner = nullptr;
  HWND flyout = UIP_win32_GetOpenFlyout(owner);
  if (flyout == nullptr) *owner = nullptr;
  return flyout;
}

// The toolbar item (or its current child) under a screen point, 0 when
// none; flyout is the open fly-out when the point lies on it, whose slots
// are then the ones looked at.
uintptr_t ToolbarPartAt(HWND toolbar, HWND flyout, POINT at) {
  HMenuItem *item = nullptr;
  if (UIP_win32_ToolbarItemFromPoint(toolbar, flyout, at, &item, nullptr) != 0) return 0;
  return reinterpret_cast<uintptr_t>(item);
}

// ---- The object under the cursor

bool OfThisProcess(HWND window) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  return window != nullptr && process == GetCurrentProcessId();
}

// The record of a toolkit object carried by window, or null.
WgtRecord *ObjectOf(HWND window) {
  const WinInfo *info = UIP_win32_win_info(window);
  if (info == nullptr) return nullptr;
  const Entno slot = static_cast<Entno>(info->slot & 0xFFFF);
  const auto env = static_cast<int32_t>(info->env);
  const EntDB *db = DbEnv(env);
  if (db == nullptr || slot < 1 || slot > db->highest) return nullptr;
  return DbRecord(env, slot);
}

// The Entno of the object window carries, 0 without one.
Entno SlotOf(HWND window) {
  const WinInfo *info = ObjectOf(window) != nullptr ? UIP_win32_win_info(window) : nullptr;
  return info != nullptr ? static_cast<Entno>(info->slot & 0xFFFF) : 0;
}

bool Changed(HWND window) {
  return g_qh.mode == UI_QHELP_MAP || window != g_qh.current || g_qh.partUnder != g_qh.currentPart;
}

// Sends the object a help payload {word0, word1, part, 0}.
int32_t Notify(HWND object, uintptr_t word0, uintptr_t word1, uintptr_t part) {
  if (object == nullptr) return -1;
  uintptr_t payload[4] = {word0, word1, part, 0};
  return UIP_CallHelpHandler(object, payload);
}

uint32_t HelpIdOf(const WgtRecord *rec) { return rec != nullptr && rec->help != nullptr ? rec->help->helpKey : 0; }

// ---- The tip window

LRESULT CALLBACK TipProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    RECT client;
    GetClientRect(window, &client);
    if (g_qh.brush != nullptr) FillRect(dc, &client, g_qh.brush);
    char text[kTextSize];
    GetWindowTextA(window, text, sizeof text);
    HGDIOBJ previous = g_qh.font != nullptr ? SelectObject(dc, g_qh.font) : nullptr;
    UIP_win32_DrawLabel(window, dc, text, nullptr, &client, g_qh.textColour, g_qh.background, DT_CENTER | DT_VCENTER,
                        TRANSPARENT, UIP_LABEL_ENABLED);
    if (previous != nullptr) SelectObject(dc, previous);
    EndPaint(window, &ps);
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

bool MakeTipWindow() {
  HINSTANCE instance = GetModuleHandleA(nullptr);
  if (!g_qh.classRegistered) {
    WNDCLASSA tip{};
    tip.style = kClassStyle;
    tip.lpfnWndProc = TipProc;
    tip.hInstance = instance;
    tip.lpszClassName = "UIP_TT_WINDOWCLASS";
    WNDCLASSA owner = tip;
    owner.lpfnWndProc = DefWindowProcA;
    owner.lpszClassName = "UIP_INVISIBLE_WINDOWCLASS";
    if (RegisterClassA(&tip) == 0 || RegisterClassA(&owner) == 0) return false;
    g_qh.classRegistered = true;
  }
  if (g_qh.owner == nullptr) {
    g_qh.owner = CreateWindowExA(0, "UIP_INVISIBLE_WINDOWCLASS", "", kOwnerStyle, 0, 0, 30, 30, GetDesktopWindow(),
                                 nullptr, instance, nullptr);
    if (g_qh.owner == nullptr) return false;
  }
  g_qh.tip = CreateWindowExA(0, "UIP_TT_WINDOWCLASS", "", kTipStyle, 0, 0, 10, 10, g_qh.owner, nullptr, instance,
                             nullptr);
  return g_qh.tip != nullptr;
}

void SetTipFont(HFONT font, bool own) {
  if (g_qh.ownFont && g_qh.font != nullptr && g_qh.font != font) DeleteObject(g_qh.font);
  g_qh.font = font;
  g_qh.ownFont = own;
}

// Colours and font: the system's tooltip look where the system has tooltip
// controls, else the window colours and the system font; the preferences'
// "TOOL_TIP" row overrides both.
void ChooseTipLook() {
  HWND probe = nullptr;
  const int32_t os = UIP_win32_GetOS();
  if (os == UIP_OS_WIN95 || os == UIP_OS_NT4)
    probe = CreateWindowExA(0, TOOLTIPS_CLASSA, "", TTS_ALWAYSTIP, 0, 0, 2, 2, g_qh.tip, nullptr,
                            GetModuleHandleA(nullptr), nullptr);
  if (probe != nullptr) {
    g_qh.background = GetSysColor(COLOR_INFOBK);
    g_qh.textColour = GetSysColor(COLOR_INFOTEXT);
    LOGFONTA lf{};
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(probe, WM_GETFONT, 0, 0));
    HFONT copy = font != nullptr && GetObjectA(font, sizeof lf, &lf) != 0 ? CreateFontIndirectA(&lf) : nullptr;
    if (copy != nullptr)
      SetTipFont(copy, true);
    else
      SetTipFont(static_cast<HFONT>(GetStockObject(SYSTEM_FONT)), false);
    DestroyWindow(probe);
  } else {
    g_qh.background = GetSysColor(COLOR_WINDOW);
    g_qh.textColour = GetSysColor(COLOR_WINDOWTEXT);
    SetTipFont(static_cast<HFONT>(GetStockObject(SYSTEM_FONT)), false);
  }
  if (const LookPreferences *prefs = GetLookPreferences()) {
    const LookPreferenceRow &row = prefs->row[kTipPreferenceRow];
    if (row.bgc != row.fgc) {
      g_qh.background = row.bgc;
      g_qh.textColour = row.fgc;
    }
    if (row.font != nullptr) SetTipFont(row.font, false);
  }
  if (g_qh.brush != nullptr) DeleteObject(g_qh.brush);
  g_qh.brush = CreateSolidBrush(g_qh.background);
}

// Hides and destroys the tip; object gets the hide notice.
void HideTip(HWND object) {
  HWND tip = g_qh.tip;
  if (tip == nullptr) return;
  g_qh.tip = nullptr;
  if (g_qh.mode == UI_QHELP_MAP && g_qh.object > 0) {
    // The map window's entity stays and is initialised again next time.
    g_qh.mapChild = nullptr;
    ShowWindow(tip, SW_HIDE);
    ReleaseWidget(1, static_cast<Entno>(g_qh.object), 1);
  } else {
    ShowWindow(tip, SW_HIDE);
    DestroyWindow(tip);
  }
  Notify(object, kShowNotice, 0, g_qh.partUnder);
}

// Hot-spot height of the current cursor (the arrow without one); 0 counts
// as 16.
int32_t HotSpotHeight() {
  HCURSOR cursor = GetCursor();
  if (cursor == nullptr) cursor = LoadCursorA(nullptr, IDC_ARROW);
  ICONINFO info{};
  int32_t height = 0;
  if (cursor != nullptr && GetIconInfo(cursor, &info)) {
    height = static_cast<int32_t>(info.yHotspot);
    if (info.hbmMask != nullptr) DeleteObject(info.hbmMask);
    if (info.hbmColor != nullptr) DeleteObject(info.hbmColor);
  }
  return height != 0 ? height : 16;
}

POINT CursorAt() {
  POINT at{0, 0};
  GetCursorPos(&at);
  return at;
}

void ShowTip(HWND object, const char *text) {
  if (g_qh.tip == nullptr) {
    if (!MakeTipWindow()) return;
    ChooseTipLook();
  }
  if (g_qh.current != nullptr) Notify(g_qh.current, kShowNotice, 0, g_qh.currentPart);
  Notify(object, kShowNotice, 1, g_qh.partUnder);
  if (g_qh.tip == nullptr) return;  // a notice's handler hid it
  HDC dc = GetDC(g_qh.tip);
  HGDIOBJ previous = g_qh.font != nullptr ? SelectObject(dc, g_qh.font) : nullptr;
  const RECT box{0, 0, 0, 0};
  RECT r{0, 0, 0, 0};
  UIP_win32_CalcLabelRect(g_qh.tip, dc, text, 0, &box, &r);
  if (previous != nullptr) SelectObject(dc, previous);
  ReleaseDC(g_qh.tip, dc);
  const int32_t width = (r.right - r.left) + 6;
  const int32_t height = (r.bottom - r.top) + 6;
  const POINT at = CursorAt();
  const int32_t below = 32 - HotSpotHeight();
  const int32_t screenWidth = GetSystemMetrics(SM_CXSCREEN);
  const int32_t screenHeight = GetSystemMetrics(SM_CYSCREEN);
  int32_t left = at.x;
  int32_t top = at.y + below;
  if (left + width > screenWidth) left = screenWidth - width;
  if (top + height > screenHeight) top = at.y - below - height;
  ShowWindow(g_qh.tip, SW_HIDE);
  MoveWindow(g_qh.tip, left, top, width, height, FALSE);
  SetWindowTextA(g_qh.tip, text);
  ShowWindow(g_qh.tip, SW_SHOWNA);
  InvalidateRect(g_qh.tip, nullptr, TRUE);
  UpdateWindow(g_qh.tip);
}

// Mode 3: the map window, initialised when it has no native window, centred
// on the cursor with its first child filling it.
void ShowMap() {
  if (g_qh.tip == nullptr && g_qh.object > 0) {
    UI_uiapi_InitWindow(g_qh.object);
    const WgtRecord *rec = DbRecord(1, static_cast<Entno>(g_qh.object));
    g_qh.tip = rec != nullptr ? static_cast<HWND>(rec->handle) : nullptr;
  }
  if (g_qh.tip == nullptr) return;
  int32_t box[4] = {0, 0, 0, 0};
  UIP_win32_GetResBox(g_qh.tip, box);
  const int32_t width = box[2];
  const int32_t boxHeight = box[3];
  const POINT at = CursorAt();
  const int32_t height = std::max(boxHeight - 27, 20);
  const int32_t left = std::max<int32_t>(at.x - width / 2, 0);
  const int32_t top = std::max<int32_t>(at.y - height / 2, 0);
  ShowWindow(g_qh.tip, SW_HIDE);
  MoveWindow(g_qh.tip, left, top, width, height, FALSE);
  g_qh.mapChild = GetWindow(g_qh.tip, GW_CHILD);
  if (g_qh.mapChild != nullptr) {
    RECT client;
    GetClientRect(g_qh.tip, &client);
    MoveWindow(g_qh.mapChild, 0, 0, client.right, client.bottom, TRUE);
  }
  ShowWindow(g_qh.tip, SW_SHOW);
}

void Forget() {
  g_qh.current = nullptr;
  g_qh.currentPart = 0;
}

// The map's child was activated: the callback gets the object's help id
// and quick-help string, and the map goes.
int32_t MapChildActivated(uint32_t, EventRecord *, uintptr_t clientData) {
  const WgtRecord *rec = DbRecord(1, static_cast<Entno>(clientData));
  const HelpBlock *help = rec != nullptr ? rec->help : nullptr;
  if (g_qh.callback != nullptr && help != nullptr)
    g_qh.callback(static_cast<uintptr_t>(static_cast<intptr_t>(g_qh.object)), help->helpKey, help->qhStringId);
  HideTip(g_qh.current);
  Forget();
  return 0;
}

// Copies the looked-up text into the buffer (cut to fit) and lets the
// object's help handler replace it; the buffer always ends in a NUL.
void FillText(HWND object, const char *looked) {
  g_qh.text[0] = '\0';
  if (looked != nullptr) {
    const size_t n = std::min(std::strlen(looked), kTextSize - 1);
    std::memcpy(g_qh.text, looked, n);
    g_qh.text[n] = '\0';
  }
  Notify(object, kTextRequest, reinterpret_cast<uintptr_t>(g_qh.text), g_qh.partUnder);
  g_qh.text[kTextSize - 1] = '\0';
}

void TipTick(HWND window, const WgtRecord *rec, const char *looked, bool changed) {
  if (g_qh.rest > g_qh.delay) {
    g_qh.rest = 0;
    g_qh.due = true;
  }
  if (!g_qh.due) return;
  if (changed) FillText(window, looked);
  bool hidden = false;
  if (g_qh.text[0] == '\0') {
    hidden = g_qh.tip != nullptr;
    HideTip(g_qh.current);
    Forget();
    g_qh.due = false;
  } else if (!changed) {
    if (g_qh.shown > 6 * g_qh.delay && g_qh.tip != nullptr) {
      HideTip(g_qh.current);
      hidden = true;
    }
  } else {
    ShowTip(window, g_qh.text);
    g_qh.current = window;
    g_qh.currentPart = g_qh.partUnder;
    if (g_qh.callback != nullptr && rec->help != nullptr)
      g_qh.callback(reinterpret_cast<uintptr_t>(window), rec->help->helpKey, reinterpret_cast<uintptr_t>(g_qh.text));
    g_qh.shown = 0;
  }
  if (hidden) g_qh.rest = 0;
}

// A tip destroyed from outside (a map window closed by its close box) is
// forgotten, so that the next show makes or initialises it again.
void ForgetDeadTip() {
  if (g_qh.tip != nullptr && IsWindow(g_qh.tip) == FALSE) {
    g_qh.tip = nullptr;
    g_qh.mapChild = nullptr;
  }
}

void OnTimer(uint32_t id) {
  if (id != UIP_QUICK_HELP_TIMER) return;
  ForgetDeadTip();
  WgtRecord *rec = nullptr;
  char *text = nullptr;
  HWND window = UIP_uiapi_ObjectUnderCursor(&rec, &text);
  if (window != nullptr && rec != nullptr) {
    if (window != g_qh.lastEntered) {
      if (g_qh.lastEntered != nullptr) UIP_CallEnterLeaveHandler(g_qh.lastEntered, 1);
      UIP_CallEnterLeaveHandler(window, 0);
      g_qh.lastEntered = window;
    }
    const bool changed = Changed(window);
    switch (g_qh.mode) {
      case UI_QHELP_TIPS:
        TipTick(window, rec, text, changed);
        break;
      case UI_QHELP_MAP:
        HideTip(g_qh.current);
        UIP_win32_StopTimer(UIP_QUICK_HELP_TIMER);
        Forget();
        return;
      case UI_QHELP_STATUS_LINE:
        if (g_qh.object != -1 && changed) {
          g_qh.current = window;
          g_qh.currentPart = g_qh.partUnder;
          UI_uiapi_VaSetValues(g_qh.object, UI_ATTR_LABEL, text != nullptr ? text : " ", 0);
          if (g_qh.callback != nullptr && rec->help != nullptr)
            g_qh.callback(reinterpret_cast<uintptr_t>(window), rec->help->helpKey, reinterpret_cast<uintptr_t>(text));
        }
        break;
      default:
        break;
    }
  }
  if (g_qh.mode == UI_QHELP_TIPS) {
    g_qh.rest += g_qh.period;
    g_qh.shown += g_qh.period;
    if (g_qh.tip != nullptr && Changed(window)) {
      HideTip(g_qh.current);
      Forget();
      g_qh.due = false;
    }
  }
  StartTimer();
}

}  // namespace

int32_t UIP_QuickHelpMode(void) { return g_qh.mode; }

HWND UIP_uiapi_ObjectUnderCursor(WgtRecord **record, char **text) {
  if (record != nullptr) *record = nullptr;
  if (text != nullptr) *text = nullptr;
  const DWORD position = GetMessagePos();
  const POINT at{static_cast<int16_t>(LOWORD(position)), static_cast<int16_t>(HIWORD(position))};
  HWND window = WindowFromPoint(at);
  HWND flyoutOwner = nullptr;
  HWND flyout = OpenFlyout(&flyoutOwner);
  HWND overFlyout = nullptr;
  if (flyout != nullptr && flyout == window) {
    overFlyout = flyout;
    window = flyoutOwner;
  } else if (GetCapture() != nullptr) {
    return nullptr;
  }
  if (!OfThisProcess(GetForegroundWindow())) return nullptr;
  WgtRecord *rec = nullptr;
  HWND found = nullptr;
  for (int i = 0; i < 4 && window != nullptr && found == nullptr; ++i, window = GetParent(window)) {
    if (!OfThisProcess(window)) return nullptr;
    if (window == g_qh.tip || window == g_qh.mapChild) continue;
    rec = ObjectOf(window);
    if (rec != nullptr) found = window;
  }
  if (found == nullptr) return nullptr;
  HWND modal = UIP_win32_GetModalWindow();
  if (modal != nullptr && modal != UIP_win32_GetOwnerWindow(found)) return nullptr;
  const char *label = nullptr;
  g_qh.partUnder = 0;
  const WinInfo *info = UIP_win32_win_info(found);
  if (info != nullptr && info->kind == UIP_WI_TOOLBAR) {
    g_qh.partUnder = ToolbarPartAt(found, found == flyoutOwner ? overFlyout : nullptr, at);
    if (g_qh.partUnder != 0) label = reinterpret_cast<const HMenuItem *>(g_qh.partUnder)->label;
  }
  if (rec->help != nullptr) {
    if (rec->help->qhStringId != 0)
      label = UI_uiapi_FindStringById(rec->resFileId, static_cast<int32_t>(rec->help->qhStringId));
    UI_uiapi_SetHelpContext(UI_HELP_POINTER, rec->help->helpKey);
  }
  if (record != nullptr) *record = rec;
  if (text != nullptr) *text = const_cast<char *>(label);
  return found;
}

int32_t UI_uiapi_SetQuickHelpMode(int32_t mode, int32_t object, uint32_t delay, QuickHelpProc callback) {
  switch (mode) {
    case UI_QHELP_TIPS:
      if (delay != 0) {
        g_qh.delay = delay;
        g_qh.period = std::max<uint32_t>(delay / 20, 10);
      }
      StartTimer();
      g_qh.mode = UI_QHELP_TIPS;
      HideTip(g_qh.current);
      break;
    case UI_QHELP_STATUS_LINE:
      if (object != -1) {
        StartTimer();
        g_qh.mode = UI_QHELP_STATUS_LINE;
        HideTip(g_qh.current);
      } else {
        g_qh.mode = UI_QHELP_OFF;
      }
      break;
    case UI_QHELP_OFF:
      if (g_qh.mode == UI_QHELP_TIPS) UIP_win32_StopTimer(UIP_QUICK_HELP_TIMER);
      g_qh.mode = UI_QHELP_OFF;
      break;
    case UI_QHELP_MAP:
      g_qh.mode = UI_QHELP_MAP;
      break;
    default:
      g_qh.mode = UI_QHELP_OFF;
      break;
  }
  g_qh.object = object;
  g_qh.callback = callback;
  return 0;
}

int32_t UIP_uiapi_ActivateQuickHelpMap(void) {
  if (g_qh.mode != UI_QHELP_MAP) return 0;
  ForgetDeadTip();
  WgtRecord *rec = nullptr;
  char *text = nullptr;
  HWND window = UIP_uiapi_ObjectUnderCursor(&rec, &text);
  if (window == nullptr || rec == nullptr) {
    HideTip(g_qh.current);
    Forget();
    return 0;
  }
  const uint32_t helpId = HelpIdOf(rec);
  if (helpId == 0) return 0;
  ShowMap();
  if (g_qh.mapChild == nullptr) {
    if (g_qh.callback != nullptr) g_qh.callback(SlotOf(window), helpId, reinterpret_cast<uintptr_t>(text));
  } else if (const Entno child = SlotOf(g_qh.mapChild); child != 0) {
    UI_uiapi_RegisterEventHandler(child, UI_CB_ACTIVATE, MapChildActivated, SlotOf(window));
  }
  g_qh.current = window;
  g_qh.currentPart = g_qh.partUnder;
  StartTimer();
  return 0;
}

int32_t UIP_uiapi_HideQuickHelp(int32_t keep) {
  g_qh.rest = 0;
  ForgetDeadTip();
  if (keep != 0 || g_qh.tip == nullptr || g_qh.mode == UI_QHELP_MAP) return 0;
  HideTip(g_qh.current);
  g_qh.due = false;
  Forget();
  return 0;
}

int32_t UIP_uiapi_QuickHelpActive(void) {
  ForgetDeadTip();
  return g_qh.tip != nullptr ? 1 : 0;
}
