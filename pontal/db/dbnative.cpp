// The entity layer's table of native calls (see dbnative.h): the back end's
// table, which the start-up wiring registers (pontal/start/uistart.cpp), and
// the switch that tests use to record the calls instead.
#include "pontal/db/dbnative.h"

#include <iterator>

#include "pontal/db/errordb.h"

namespace {

// The back end's table, put in by the start-up wiring; every slot empty
// before it.
const DbNativeOps kNoOps{};
const DbNativeOps *gLibrary = &kNoOps;
const DbNativeOps *gOps = &kNoOps;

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
    DB_SLOT(UIP_win32_IsFileReadable),
    DB_SLOT(UIP_win32_IsFileWritable),
    DB_SLOT(UIP_win32_IsDirectory),
    DB_SLOT(UIP_win32_BackupFile),
    DB_SLOT(UIP_win32_GetScreenSize),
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
  gOps = ops != nullptr ? ops : gLibrary;
  return previous;
}

const DbNativeOps &DbBackEnd() { return *gLibrary; }

void DbRegisterNativeOps(const DbNativeOps *ops) {
  gLibrary = ops != nullptr ? ops : &kNoOps;
  gOps = gLibrary;
}

void DbNativeMissing(int32_t env, const char *slot) {
  RecordErrorName(env, UIT_ERR_UNHANDLED_KIND, "dbnative", __LINE__, slot);
}

int32_t DbNativeEmptySlots(const char **names, int32_t capacity) {
  int32_t count = 0;
  for (const SlotName &slot : kSlots) {
    if (slot.filled(*gLibrary)) continue;
    if (names != nullptr && count < capacity) names[count] = slot.name;
    ++count;
  }
  return count;
}

int32_t DbOsFamily() {
  const auto getOs = DbNative().UIP_win32_GetOS;
  return getOs != nullptr ? getOs() : DB_OS_NT4;
}
