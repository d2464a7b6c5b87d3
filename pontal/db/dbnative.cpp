// The entity layer's table of native calls (see dbnative.h): the library's own
// table and the switch that tests use to record the calls instead.
#include "pontal/db/dbnative.h"

#include "platform/wingdi.h"
#include "platform/winuser.h"
#include "pontal/api/uihandler.h"
#include "pontal/draw/lookpref.h"
#include "pontal/win32/xcompat.h"

namespace {

// A freed entity takes its handler registrations (and its alarm) with it.
void DeleteEntityHandlers(int32_t env, uint16_t entity) { UIP_DeleteAllEventHandlers(env, entity); }

// The cached look-and-feel preferences, as the value-table set-up reads them.
const void *LookPreferencesRecord() { return ReadLookPreferences(); }

// The window-system slots are the platform's calls; the look-and-feel and
// portability slots are the library's own. The native back end's other slots
// stay null until that layer is part of the library; a null slot's call is
// skipped by its caller.
constexpr DbNativeOps MakeLibraryOps() {
  DbNativeOps ops{};
  ops.DestroyWindow = DestroyWindow;
  ops.SendMessageA = SendMessageA;
  ops.GetParent = GetParent;
  ops.SetMenu = SetMenu;
  ops.DestroyMenu = DestroyMenu;
  ops.DeleteMenu = DeleteMenu;
  ops.DrawMenuBar = DrawMenuBar;
  ops.LoadCursorA = LoadCursorA;
  ops.GetStockObject = GetStockObject;
  ops.GetDC = GetDC;
  ops.PatBlt = PatBlt;
  ops.ReleaseDC = ReleaseDC;
  ops.UIP_DeleteAllEventHandlers = DeleteEntityHandlers;
  ops.ReadLookPreferences = LookPreferencesRecord;
  ops.UIP_xcompat_InitLook = UIP_xcompat_InitLook;
  ops.ShowWindow = ShowWindow;
  ops.InvalidateRect = InvalidateRect;
  ops.ClientToScreen = ClientToScreen;
  ops.ScreenToClient = ScreenToClient;
  ops.GetCursorPos = GetCursorPos;
  ops.SelectObject = SelectObject;
  ops.GetTextExtentPoint32A = GetTextExtentPoint32A;
  return ops;
}

const DbNativeOps kLibraryOps = MakeLibraryOps();

const DbNativeOps *gOps = &kLibraryOps;

}  // namespace

const DbNativeOps &DbNative() { return *gOps; }

const DbNativeOps *DbSetNativeOps(const DbNativeOps *ops) {
  const DbNativeOps *previous = gOps;
  gOps = ops != nullptr ? ops : &kLibraryOps;
  return previous;
}

int32_t DbOsFamily() {
  const auto getOs = DbNative().UIP_win32_GetOS;
  return getOs != nullptr ? getOs() : DB_OS_NT4;
}
