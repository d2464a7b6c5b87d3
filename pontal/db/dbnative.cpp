// The entity layer's table of native calls (see dbnative.h): the library's own
// table and the switch that tests use to record the calls instead.
#include "pontal/db/dbnative.h"

#include <iterator>

#include "platform/wingdi.h"
#include "platform/winuser.h"
#include "pontal/api/uihandler.h"
#include "pontal/db/errordb.h"
#include "pontal/draw/lookpref.h"
#include "pontal/win32/xcompat.h"

namespace {

// A freed entity takes its handler registrations (and its alarm) with it.
void DeleteEntityHandlers(int32_t env, uint16_t entity) { UIP_DeleteAllEventHandlers(env, entity); }

// The cached look-and-feel preferences, as the value-table set-up reads them.
const void *LookPreferencesRecord() { return ReadLookPreferences(); }

// The window-system slots are the platform's calls; the look-and-feel and
// portability slots are the library's own. The native back end's other slots
// stay null until that layer is part of the library; the caller of a null
// slot records it and fails.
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
  ops.GetSystemMetrics = GetSystemMetrics;
  return ops;
}

const DbNativeOps kLibraryOps = MakeLibraryOps();

const DbNativeOps *gOps = &kLibraryOps;

// Every slot by name, in table order, with the test of whether it is filled.
struct SlotName {
  const char *name;
  bool (*filled)(const DbNativeOps &ops);
};
// clang-format off
#define DB_SLOT(slot) SlotName{#slot, [](const DbNativeOps &ops) { return ops.slot != nullptr; }}
// clang-format on
constexpr SlotName kSlots[] = {
    DB_SLOT(DestroyWindow),
    DB_SLOT(SendMessageA),
    DB_SLOT(GetParent),
    DB_SLOT(SetMenu),
    DB_SLOT(DestroyMenu),
    DB_SLOT(DeleteMenu),
    DB_SLOT(DrawMenuBar),
    DB_SLOT(LoadCursorA),
    DB_SLOT(GetStockObject),
    DB_SLOT(GetDC),
    DB_SLOT(PatBlt),
    DB_SLOT(ReleaseDC),
    DB_SLOT(ShowWindow),
    DB_SLOT(InvalidateRect),
    DB_SLOT(ClientToScreen),
    DB_SLOT(ScreenToClient),
    DB_SLOT(GetCursorPos),
    DB_SLOT(SelectObject),
    DB_SLOT(GetTextExtentPoint32A),
    DB_SLOT(GetSystemMetrics),
    DB_SLOT(GetMenuItemPosition),
    DB_SLOT(UIP_win32_GetOS),
    DB_SLOT(UIP_win32_GetFont),
    DB_SLOT(UIP_xcompat_InitLook),
    DB_SLOT(UIP_xcompat_PrepareDC),
    DB_SLOT(UIP_xcompat_HiliteMenuItem),
    DB_SLOT(UIP_win32_win_info),
    DB_SLOT(WinInfoKind),
    DB_SLOT(WinInfoFont),
    DB_SLOT(UIP_win32_CBoxClear),
    DB_SLOT(UIP_win32_CBoxInsertItem),
    DB_SLOT(UIP_win32_LBoxClear),
    DB_SLOT(UIP_win32_LBoxGoTo),
    DB_SLOT(UIP_win32_LBoxCurReplace),
    DB_SLOT(UIP_win32_LBoxCurSelect),
    DB_SLOT(UIP_win32_LBoxUpdateVertScroll),
    DB_SLOT(UIP_win32_GetResBox),
    DB_SLOT(UIP_win32_SetResBox),
    DB_SLOT(UIP_win32_BringChildToTop),
    DB_SLOT(UIP_win32_SetControlBgColor),
    DB_SLOT(UIP_win32_GetControlColors),
    DB_SLOT(UIP_win32_MakeColor),
    DB_SLOT(UIP_wgtgen_Get_Color_Ptr),
    DB_SLOT(UIP_win32_CanTakeFocus),
    DB_SLOT(UIP_win32_GiveFocus),
    DB_SLOT(UIP_win32_GetMenuItemHeight),
    DB_SLOT(UI_uiapi_DestroyHMenuData),
    DB_SLOT(UI_uiapi_CopyHMenuData),
    DB_SLOT(UIP_DeleteAllEventHandlers),
    DB_SLOT(ReadLookPreferences),
    DB_SLOT(LookPreferencesFont),
};
#undef DB_SLOT
// A slot added to the table is added to the list too.
static_assert(std::size(kSlots) * sizeof(void (*)()) == sizeof(DbNativeOps));

}  // namespace

const DbNativeOps &DbNative() { return *gOps; }

const DbNativeOps *DbSetNativeOps(const DbNativeOps *ops) {
  const DbNativeOps *previous = gOps;
  gOps = ops != nullptr ? ops : &kLibraryOps;
  return previous;
}

void DbNativeMissing(int32_t env, const char *slot) {
  RecordErrorName(env, UIT_ERR_UNHANDLED_KIND, "dbnative", __LINE__, slot);
}

int32_t DbNativeEmptySlots(const char **names, int32_t capacity) {
  int32_t count = 0;
  for (const SlotName &slot : kSlots) {
    if (slot.filled(kLibraryOps)) continue;
    if (names != nullptr && count < capacity) names[count] = slot.name;
    ++count;
  }
  return count;
}

int32_t DbOsFamily() {
  const auto getOs = DbNative().UIP_win32_GetOS;
  return getOs != nullptr ? getOs() : DB_OS_NT4;
}
