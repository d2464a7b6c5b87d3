// Windows of window entities (see w32window.h): creation, the window
// procedure of both classes, the toolkit palette and the tablet driver.
//
// The procedure adds four things to the three-phase protocol: the first
// window created on a palette display builds the toolkit palette, and
// windows realise it when palettes change; the tablet driver sees every
// message of MDI children; pointing-device messages go to the toolkit
// window under the point; and the mnemonics of owner-drawn menus are
// matched on WM_MENUCHAR.
#include "pontal/win32/w32window.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/winbase.h"
#include "platform/wingdi.h"
#include "platform/winuser.h"
#include "pontal/db/wgtrecs.h"
#include "pontal/win32/w32entity.h"
#include "pontal/win32/w32hash.h"
#include "pontal/win32/w32mdi.h"
#include "pontal/win32/w32msgs.h"
#include "pontal/win32/w32odraw.h"
#include "pontal/win32/w32proc.h"
#include "pontal/win32/w32util.h"
#include "pontal/win32/wininfo.h"
#include "pontal/win32/xcompat.h"

namespace {

constexpr char kWindowClass[] = "UIP_WINDOWCLASS";
constexpr char kMDIWindowClass[] = "UIP_MDIWINDOWCLASS";

// The classes, the toolkit palette and the tablet driver: set up once per
// process and kept.
struct WindowState {
  ATOM classAtom;                 // of the second registration; 0 until registered
  HPALETTE palette;               // null until made (or on a display without palettes)
  bool tabletLooked;              // the driver was looked for
  UIP_ManageTablet manageTablet;  // its entry, null without driver
  uint32_t buttonMap[3];          // logical buttons of the left, middle and right button
};
WindowState g_state;

bool RegisterClasses() {
  if (g_state.classAtom != 0) return true;
  WNDCLASSA wc{};
  wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_OWNDC;
  wc.lpfnWndProc = UIP_win32_WindowProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = kWindowClass;
  RegisterClassA(&wc);
  wc.lpszClassName = kMDIWindowClass;
  g_state.classAtom = RegisterClassA(&wc);
  return g_state.classAtom != 0;
}

// The palette of the first window on a palette display: the system
// palette's entries, the static colours at both ends standing for
// themselves.
void BuildPalette(HWND window) {
  HDC dc = GetDC(window);
  if (dc == nullptr) return;
  if ((GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE) == 0) {
    ReleaseDC(window, dc);
    return;
  }
  const int size = GetDeviceCaps(dc, SIZEPALETTE);
  const int reserved = GetDeviceCaps(dc, NUMRESERVED);
  if (size <= 0) {
    ReleaseDC(window, dc);
    return;
  }
  std::vector<unsigned char> block(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * static_cast<size_t>(size));
  auto *logical = reinterpret_cast<LOGPALETTE *>(block.data());
  logical->palVersion = 0x300;
  logical->palNumEntries = static_cast<WORD>(size);
  const int got = static_cast<int>(GetSystemPaletteEntries(dc, 0, static_cast<UINT>(size), logical->palPalEntry));
  for (int i = 0; i < got; ++i) logical->palPalEntry[i].peFlags = PC_NOCOLLAPSE;
  const int half = reserved / 2;
  for (int i = 0; i < got; ++i) {
    if (i >= half && i < got - half) continue;
    PALETTEENTRY &e = logical->palPalEntry[i];
    e.peRed = static_cast<BYTE>(i & 0xFF);
    e.peGreen = static_cast<BYTE>((i >> 8) & 0xFF);
    e.peBlue = 0;
    e.peFlags = PC_EXPLICIT;
  }
  g_state.palette = CreatePalette(logical);
  if (g_state.palette != nullptr) {
    UnrealizeObject(g_state.palette);
    HPALETTE old = SelectPalette(dc, g_state.palette, FALSE);
    RealizePalette(dc);
    SelectPalette(dc, old, FALSE);
  }
  ReleaseDC(window, dc);
}

// The driver is looked for once per process, only where plug-ins may come
// from (the platform's plug-in folder); without it there is no tablet.
void LookForTablet(HWND window, UINT message, WPARAM wParam) {
  g_state.tabletLooked = true;
  HMODULE module = GetModuleHandleA(UIP_TABLET_DRIVER);
  if (module == nullptr) module = LoadLibraryA(UIP_TABLET_DRIVER);
  if (module == nullptr) return;
  // FARPROC stands for any entry; the driver's has its own signature.
  g_state.manageTablet = reinterpret_cast<UIP_ManageTablet>(
      reinterpret_cast<void (*)()>(GetProcAddress(module, UIP_TABLET_ENTRY)));
  if (g_state.manageTablet != nullptr)
    g_state.manageTablet(window, 3, message, wParam, reinterpret_cast<LPARAM>(g_state.buttonMap));
}

void TellTablet(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  char name[257];
  if (GetClassNameA(window, name, sizeof name) > 0 && std::strcmp(name, kMDIWindowClass) == 0)
    g_state.manageTablet(window, 2, message, wParam, lParam);
}

// A pointing-device message over another toolkit window goes to that
// window, with the point in its client coordinates. True when sent.
bool ForwardPoint(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result) {
  POINT p{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
  ClientToScreen(window, &p);
  HWND under = WindowFromPoint(p);
  if (under == nullptr || under == window || UIP_win32_win_info(under) == nullptr) return false;
  ScreenToClient(under, &p);
  *result = SendMessageA(under, message, wParam, MAKELPARAM(p.x, p.y));
  return true;
}

// The menu item whose record item data names, when it is the record of a
// live menu-item entity; null for anything else.
const MenuItemRec *LiveMenuItem(ULONG_PTR data) {
  if (data == 0) return nullptr;
  for (int32_t env = 1; env <= kMaxEnv; ++env) {
    const EntDB *db = DbEnv(env);
    if (db == nullptr) continue;
    for (uint32_t s = 1; s <= db->highest; ++s) {
      if (reinterpret_cast<ULONG_PTR>(DbRecord(env, static_cast<Entno>(s))) != data) continue;
      if (DbKind(env, static_cast<Entno>(s)) != KIND_MENUITEM) return nullptr;
      return reinterpret_cast<const MenuItemRec *>(DbRecord(env, static_cast<Entno>(s)));
    }
  }
  return nullptr;
}

// WM_MENUCHAR of an owner-drawn pop-up: the enabled, unchecked item whose
// label marks the typed character is executed; no match closes the menu.
LRESULT MenuChar(WPARAM wParam, LPARAM lParam) {
  HMENU menu = reinterpret_cast<HMENU>(lParam);
  const int typed = std::tolower(static_cast<unsigned char>(LOWORD(wParam)));
  const int count = GetMenuItemCount(menu);
  for (int position = 0; position < count; ++position) {
    MENUITEMINFOA mii{};
    mii.cbSize = sizeof mii;
    mii.fMask = MIIM_STATE | MIIM_TYPE | MIIM_DATA;
    if (!GetMenuItemInfoA(menu, static_cast<UINT>(position), TRUE, &mii)) continue;
    if ((mii.fType & MFT_OWNERDRAW) == 0 || mii.fState != 0) continue;
    const MenuItemRec *item = LiveMenuItem(mii.dwItemData);
    if (item == nullptr || item->label == nullptr || item->label->text == nullptr) continue;
    const char mnemonic = UIP_win32_GetMnemonicChar(item->label->text);
    if (mnemonic != 0 && std::tolower(static_cast<unsigned char>(mnemonic)) == typed)
      return static_cast<LRESULT>(position) | (MNC_EXECUTE << 16);
  }
  return MNC_CLOSE << 16;
}

void RealiseOn(HWND window, UINT *realised) {
  HDC dc = GetDC(window);
  HPALETTE old = SelectPalette(dc, g_state.palette, FALSE);
  *realised = RealizePalette(dc);
  SelectPalette(dc, old, FALSE);
  ReleaseDC(window, dc);
}

// A restore rectangle set while an MDI child was maximised becomes its size
// at its next normal placement, unless its client tiles or cascades first.
void MdiChildPlacement(HWND window, WinInfo *info, WINDOWPOS *pos) {
  HWND client = GetParent(window);
  uint32_t state = UIP_MDI_NORMAL;
  if (UIP_win32_MDIGetState(client, &state) != 0) state = UIP_MDI_NORMAL;
  info = UIP_win32_win_info(window);
  if (info == nullptr) return;
  const WinInfo *clientInfo = UIP_win32_win_info(client);
  if (clientInfo != nullptr && (clientInfo->state & (UIP_WIS_TILING | UIP_WIS_CASCADING)) != 0)
    info->state &= ~UIP_WIS_RESTORE;
  if (IsZoomed(window) || IsIconic(window) || (info->state & UIP_WIS_RESTORE) == 0 || state != UIP_MDI_NORMAL)
    return;
  pos->x = info->pending[0];
  pos->y = info->pending[1];
  pos->cx = info->pending[2];
  pos->cy = info->pending[3];
  info->state &= ~UIP_WIS_RESTORE;
}

// The window's own steps after the hook's phase 0.
int32_t WindowBefore(HWND window, WinInfo *info, UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result) {
  if (info == nullptr) return 0;
  switch (message) {
    case WM_QUERYNEWPALETTE:
    case WM_PALETTECHANGED: {
      if (g_state.palette == nullptr) return 0;
      *result = 0;
      // The change this window's own realisation caused needs nothing.
      if (message == WM_PALETTECHANGED && reinterpret_cast<HWND>(wParam) == window) return 1;
      UINT realised = 0;
      RealiseOn(window, &realised);
      *result = 1;
      if (message == WM_QUERYNEWPALETTE && realised == 0) return 1;
      RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_FRAME);
      return 1;
    }
    case WM_MENUCHAR:
      if (UIP_win32_IsLookRevision(5) == 0 || (HIWORD(wParam) & MF_POPUP) == 0) return 0;
      *result = MenuChar(wParam, lParam);
      return 1;
    case WM_WINDOWPOSCHANGING:
      if (UIP_win32_WindowTypeOf(info) == UIP_WINTYPE_MDICHILD && lParam != 0)
        MdiChildPlacement(window, info, reinterpret_cast<WINDOWPOS *>(lParam));
      return 0;
    default:
      return 0;
  }
}

}  // namespace

HWND UIP_win32_CreateWindow(HWND parent, const uint32_t *clientData, int32_t x, int32_t y, int32_t width,
                            int32_t height, NfyProc hook, const char *title, int32_t type, int32_t topmost,
                            uint32_t extraStyle, int32_t mode, HMENU menu) {
  if (!RegisterClasses()) return nullptr;
  const uint32_t slot = clientData != nullptr ? clientData[0] : 0;
  const uint32_t env = clientData != nullptr ? clientData[1] : 0;
  DWORD style = WS_OVERLAPPEDWINDOW;
  DWORD exStyle = 0;
  if (type == UIP_WINTYPE_EMBEDDED) {
    // The resource editor draws over its windows' children.
    style = env == 2 ? WS_CHILD | WS_CLIPSIBLINGS : WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  } else if (type == UIP_WINTYPE_TOPLEVEL) {
    parent = nullptr;
    if (topmost != 0) exStyle = WS_EX_TOPMOST;
  }
  const bool modal = (mode == 1 || mode == 2) && type == UIP_WINTYPE_OWNED && parent != nullptr;
  if (type == UIP_WINTYPE_OWNED && parent != nullptr) UIP_xcompat_SetModalHint(1, modal ? 1 : 0);
  RECT outer{x, y, x + width, y + height};
  AdjustWindowRectEx(&outer, style, FALSE, exStyle);
  const int32_t outerW = outer.right - outer.left;
  const int32_t outerH = outer.bottom - outer.top;
  HINSTANCE instance = GetModuleHandleA(nullptr);

  HWND window = nullptr;
  if (type == UIP_WINTYPE_MDICHILD) {
    const WinInfo *container = UIP_win32_win_info(parent);
    if (container == nullptr) return nullptr;
    HWND client = nullptr;
    if (container->kind == UIP_WI_MDICLIENT) {
      client = parent;
    } else if (container->kind == UIP_WI_WINDOW) {
      client = container->mdiClient;
      if (client == nullptr) {
        client = UIP_win32_CreateMDIClient(parent, clientData, 0, 0, 0, 0, nullptr, title, 5, 0);
        // The frame's default processing sizes its client at its next
        // WM_SIZE, which a frame already shown may never get: the client
        // fills the frame's client area now.
        RECT area;
        if (client != nullptr && GetClientRect(parent, &area))
          MoveWindow(client, 0, 0, area.right, area.bottom, TRUE);
      }
    }
    if (client == nullptr) return nullptr;
    MDICREATESTRUCTA create{kMDIWindowClass, title, instance, x, y, outerW, outerH, style, 0};
    window = reinterpret_cast<HWND>(SendMessageA(client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&create)));
  } else {
    window = CreateWindowExA(exStyle, kWindowClass, title, style, x, y, outerW, outerH, parent, menu, instance,
                             nullptr);
  }
  if (window == nullptr) return nullptr;

  WinInfo *info = UIP_win32_create_win_info(window);
  if (info != nullptr) {
    info->kind = UIP_WI_WINDOW;
    info->bgColor = GetSysColor(COLOR_WINDOW);
    info->fgColor = GetSysColor(COLOR_WINDOWTEXT);
    info->slot = slot;
    info->env = env;
    UIP_win32_SetGeometry(info, x, y, outerW, outerH);
    if (type == UIP_WINTYPE_EMBEDDED) info->owner = UIP_win32_GetOwnerWindow(parent);
    info->nfy = hook;
    if (auto *ext = static_cast<WindowExt *>(std::calloc(1, sizeof(WindowExt)))) {
      ext->winType = type;
      if (type != UIP_WINTYPE_EMBEDDED) {
        ext->clientW = width;
        ext->clientH = height;
      }
      ext->modal = modal ? 1 : 0;
      info->ext = ext;
      info->extFree = UIP_win32_FreeWindowExt;
    }
    UIP_xcompat_WindowCreated(window, info, type);
  }

  if (type == UIP_WINTYPE_MDICHILD) {
    // Shown later, in the state asked for now.
    if (info != nullptr) {
      if ((extraStyle & WS_MAXIMIZE) != 0) info->state |= UIP_WIS_MAXIMIZE;
      if ((extraStyle & WS_MINIMIZE) != 0) info->state |= UIP_WIS_MINIMIZE;
    }
    ShowWindow(window, SW_HIDE);
    return window;
  }
  if (type == UIP_WINTYPE_EMBEDDED) {
    const EntType kind = DbKind(static_cast<int32_t>(env), static_cast<Entno>(slot));
    if (kind == 0 || kind == KIND_DRAWAREA) UIP_xcompat_DrawWindowCreated(window);
    ShowWindow(window, SW_SHOWNA);
  }
  UpdateWindow(window);
  return window;
}

LRESULT CALLBACK UIP_win32_WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  static const UIP_WinProcSteps steps = [] {
    UIP_WinProcSteps s{};
    s.before = WindowBefore;
    return s;
  }();
  if (message == WM_CREATE && g_state.palette == nullptr) BuildPalette(window);
  if (!g_state.tabletLooked) LookForTablet(window, message, wParam);
  if (g_state.manageTablet != nullptr) TellTablet(window, message, wParam, lParam);
  if (message == UIP_WM_POINT_DOWN || message == UIP_WM_POINT_UP) {
    LRESULT result = 0;
    if (ForwardPoint(window, message, wParam, lParam, &result)) return result;
  }
  return UIP_win32_RunWindowProc(&steps, window, message, wParam, lParam);
}

const uint32_t *UIP_win32_GetTabletButtonMap(void) {
  return g_state.manageTablet != nullptr ? g_state.buttonMap : nullptr;
}

HPALETTE UIP_win32_GetToolkitPalette(void) { return g_state.palette; }

void UIP_win32_SetToolkitPalette(HPALETTE palette) {
  if (g_state.palette == nullptr) g_state.palette = palette;
}
