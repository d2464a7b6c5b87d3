// The native side as the entity layer sees it: the window-system calls and
// the services of the native back end, the event layer and the look-and-feel
// preferences that releasing widgets, the value-table set-up, the default
// standard environment and the editor's inverted frames call.
//
// The calls go through one table so that the entity layer can be built and
// tested before, and independently of, the layers that carry them out, and
// includes none of their headers: the start-up wiring registers the back
// end's table (DbRegisterNativeOps) when the library is loaded. A slot
// the library does not fill yet is null: its caller records error 4 through
// DbNativeMissing and returns its own failure value, so a call that was never
// made is never reported as done. Tests put a recording double in place with
// DbSetNativeOps and put the previous table back afterwards.
#ifndef PONTAL_DB_DBNATIVE_H
#define PONTAL_DB_DBNATIVE_H

#include <cstdint>

#include "platform/windef.h"

struct HMenuItem;
struct WinInfo;  // the native back end's record of each window it makes

struct DbNativeOps {
  // Window system.
  BOOL (*DestroyWindow)(HWND window);
  LRESULT (*SendMessageA)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  HWND (*GetParent)(HWND window);
  BOOL (*SetMenu)(HWND window, HMENU menu);
  BOOL (*DestroyMenu)(HMENU menu);
  BOOL (*DeleteMenu)(HMENU menu, UINT item, UINT flags);
  BOOL (*DrawMenuBar)(HWND window);
  HCURSOR (*LoadCursorA)(HINSTANCE instance, LPCSTR name);
  HGDIOBJ (*GetStockObject)(int object);
  HDC (*GetDC)(HWND window);
  BOOL (*PatBlt)(HDC dc, int x, int y, int width, int height, DWORD rop);
  int (*ReleaseDC)(HWND window, HDC dc);
  BOOL (*ShowWindow)(HWND window, int show);
  BOOL (*InvalidateRect)(HWND window, const RECT *rect, BOOL erase);
  BOOL (*ClientToScreen)(HWND window, POINT *point);
  BOOL (*ScreenToClient)(HWND window, POINT *point);
  BOOL (*GetCursorPos)(POINT *point);
  HGDIOBJ (*SelectObject)(HDC dc, HGDIOBJ object);
  BOOL (*GetTextExtentPoint32A)(HDC dc, LPCSTR text, int length, SIZE *size);
  int (*GetSystemMetrics)(int index);

  // Native back end.
  int32_t (*GetMenuItemPosition)(int32_t env, uint16_t entry);
  int32_t (*UIP_win32_GetOS)(void);
  HFONT (*UIP_win32_GetFont)(const char *face, int32_t style, int32_t height, int32_t charset,
                             int32_t lastRow);
  void (*UIP_xcompat_InitLook)(void);
  void (*UIP_xcompat_PrepareDC)(HDC dc);
  void (*UIP_xcompat_HiliteMenuItem)(HMENU menu, int32_t position);

  // The back end's per-window record: found by handle (null for a window the
  // toolkit did not make), and the two fields the entity layer reads, its
  // kind tag (UIP_WI_*) and its font (null when it has none of its own).
  WinInfo *(*UIP_win32_win_info)(HWND window);
  uint32_t (*WinInfoKind)(const WinInfo *info);
  HFONT (*WinInfoFont)(const WinInfo *info);

  // Filling combo boxes and toolkit list boxes.
  void (*UIP_win32_CBoxClear)(WinInfo *info);
  int32_t (*UIP_win32_CBoxInsertItem)(WinInfo *info, const char *text, int32_t index);
  void (*UIP_win32_LBoxClear)(WinInfo *info);
  void (*UIP_win32_LBoxGoTo)(WinInfo *info, int32_t row, int32_t column);
  void (*UIP_win32_LBoxCurReplace)(WinInfo *info, const char *text, uintptr_t data, uintptr_t notify);
  void (*UIP_win32_LBoxCurSelect)(WinInfo *info, int32_t select);
  void (*UIP_win32_LBoxUpdateVertScroll)(WinInfo *info, int32_t flag);

  // Geometry and colours of native windows; boxes are {x, y, width,
  // height} in the parent's client coordinates.
  int32_t (*UIP_win32_GetResBox)(HWND window, int32_t box[4]);
  int32_t (*UIP_win32_SetResBox)(HWND window, const int32_t box[4]);
  int32_t (*UIP_win32_BringChildToTop)(HWND window);
  int32_t (*UIP_win32_SetControlBgColor)(HWND window, int32_t red, int32_t green, int32_t blue, int32_t flag);
  int32_t (*UIP_win32_GetControlColors)(HWND window, int32_t *fgRed, int32_t *fgGreen, int32_t *fgBlue,
                                        int32_t *bgRed, int32_t *bgGreen, int32_t *bgBlue);
  COLORREF (*UIP_win32_MakeColor)(int32_t red, int32_t green, int32_t blue);
  COLORREF (*UIP_wgtgen_Get_Color_Ptr)(int32_t index);

  // Focus and menus.
  int32_t (*UIP_win32_CanTakeFocus)(HWND window);
  void (*UIP_win32_GiveFocus)(HWND window);
  int32_t (*UIP_win32_GetMenuItemHeight)(HMENU menu);

  // Files and the screen: 1 or 0 for the three questions, 0 or -1 for the
  // copy to <path>~ and the screen's size in pixels.
  int32_t (*UIP_win32_IsFileReadable)(const char *path);
  int32_t (*UIP_win32_IsFileWritable)(const char *path);
  int32_t (*UIP_win32_IsDirectory)(const char *path);
  int32_t (*UIP_win32_BackupFile)(const char *path);
  int32_t (*UIP_win32_GetScreenSize)(int32_t *width, int32_t *height);

  // Run-time menu trees: a toolbar's button tree is destroyed and deep-copied
  // by the run-time menu code.
  void (*UI_uiapi_DestroyHMenuData)(struct HMenuItem *tree);
  struct HMenuItem *(*UI_uiapi_CopyHMenuData)(const struct HMenuItem *tree);

  // Event layer: drops every handler registration of an entity.
  void (*UIP_DeleteAllEventHandlers)(int32_t env, uint16_t entity);

  // Look-and-feel preferences: the cached record (null when there is none)
  // and its font of a named-font row (0 Default ... 11 Userdef6).
  const void *(*ReadLookPreferences)(void);
  HFONT (*LookPreferencesFont)(const void *prefs, int32_t row);
};

// The table in force.
const DbNativeOps &DbNative();

// Puts ops in force (null restores the back end's table); returns the
// table that was in force.
const DbNativeOps *DbSetNativeOps(const DbNativeOps *ops);

// The back end's table whatever a test has put in force: the file and
// screen slots are read from it, so that writing and reading resource files
// under a test's double works as it does without one.
const DbNativeOps &DbBackEnd();

// Makes ops the back end's table and puts it in force: the start-up wiring
// calls it once, before anything else runs (ops outlives the library).
void DbRegisterNativeOps(const DbNativeOps *ops);

// Records error 4 ("dbnative <line> <slot>") in environment env for a call
// whose slot is empty.
void DbNativeMissing(int32_t env, const char *slot);

// The slot's function in the table in force; when it is null, the empty slot
// is recorded in environment env first.
template <class F>
F DbNativeChecked(int32_t env, F function, const char *slot) {
  if (function == nullptr) DbNativeMissing(env, slot);
  return function;
}
#define DB_NATIVE(env, slot) DbNativeChecked((env), DbNative().slot, #slot)

// The names of the library's own table's empty slots, in table order: up to
// capacity of them are stored in names; returns how many are empty.
int32_t DbNativeEmptySlots(const char **names, int32_t capacity);

// OS families of UIP_win32_GetOS.
enum { DB_OS_WIN32S = 0, DB_OS_WIN95 = 1, DB_OS_NT3 = 2, DB_OS_NT4 = 4 };

// The OS family the native back end reports; an NT-family system of version
// 4 or later when the back end offers no answer. A question with a default
// rather than an action, it records nothing: every entity added asks it.
int32_t DbOsFamily();

#endif
