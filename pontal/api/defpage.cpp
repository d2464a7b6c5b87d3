// The notify procedures of property pages, their tabs and the shift
// buttons of the tab row, and PropertyPageToggle, which brings a tab's page
// to the front for a click on the tab and for the object interface.
//
// The tab row itself (placement, first visible tab, layout, shifting) is
// the back end's; this unit decides when the active page changes and who is
// told.
#include "platform/winuser.h"
#include "pontal/api/defprocs.h"
#include "pontal/api/defutil.h"
#include "pontal/db/tabgeom.h"
#include "pontal/db/uifocus.h"
#include "pontal/db/wgtrecs.h"
#include "pontal/db/wgtutil.h"
#include "pontal/uiattr.h"
#include "pontal/win32/w32input.h"
#include "pontal/win32/w32ptab.h"
#include "pontal/win32/xcompat.h"

namespace {

// The sheet of a page, null when it has none.
PropertySheetRec *SheetOfPage(int32_t env, Entno page) {
  const WgtRecord *rec = DbRecord(env, page);
  return rec != nullptr ? DbRecOfKind<PropertySheetRec>(env, rec->parent, KIND_PROPERTYSHEET) : nullptr;
}

uint32_t PageOwn(HWND window, uint32_t message, WPARAM, LPARAM, uint32_t *) {
  if (message != WM_PAINT) return 0;
  NfyObject o;
  if (!NfyObjectOf(window, &o)) return 0;
  const PropertySheetRec *sheet = SheetOfPage(o.env, o.slot);
  // The seam joins the active tab to its page: repainting the page would
  // otherwise paint over it.
  if (sheet != nullptr && sheet->tabMode != 1 && sheet->seamWindow != nullptr)
    InvalidateRect(sheet->seamWindow, nullptr, TRUE);
  return 0;
}

uint32_t TabOwn(HWND window, uint32_t message, WPARAM, LPARAM, uint32_t *handled) {
  if (message != WM_LBUTTONDOWN && message != WM_LBUTTONUP) return 0;
  // The tab is no button of its own: neither press nor release reaches it.
  if (handled != nullptr) *handled = 1;
  NfyObject o;
  if (message != WM_LBUTTONDOWN || !NfyObjectOf(window, &o) || !NfyInRange(o.env, o.slot)) return 0;
  const auto *tab = DbRecOfKind<PropertyPageTabRec>(o.env, o.slot, KIND_PROPERTYPAGETAB);
  if (tab == nullptr) return 0;
  const Entno page = tab->page;
  const Entno sheet = tab->hd.parent;
  if (PropertyPageToggle(o.env, o.slot) == 0) return 0;
  uint32_t ran = 0;
  if (const CallbackStructure *node = NfyHandler(o.env, sheet, UI_CB_ACTIVATE)) {
    ran = NfyCall(
        o.env, sheet, page, node->handler, node->clientData, UI_EV_PAGE_ACTIVATE,
        [](EventRecord *r) {
          r->word[UI_EVW_STATE] = UIP_win32_GetModifierState();
          r->word[UI_EVW_PAGE_ACTIVATE] = 1;
        },
        NfyNoWords);
  }
  UIP_SetFocus(o.env, page);
  return ran != 0 ? ran : 1;
}

uint32_t ShiftOwn(HWND window, uint32_t message, WPARAM, LPARAM, uint32_t *) {
  NfyObject o;
  if (message != WM_LBUTTONDOWN || !NfyObjectOf(window, &o) || !NfyInRange(o.env, o.slot)) return 0;
  UIP_PTabShift(o.env, o.slot);
  return 0;
}

}  // namespace

uint32_t ExecPropertyPageNfy(uint32_t phase, HWND window, uint32_t message, WPARAM wParam, LPARAM lParam,
                             uint32_t *handled) {
  return NfyCommonShape(phase, window, message, wParam, lParam, handled, PageOwn);
}

uint32_t ExecPropertyPageTabNfy(uint32_t phase, HWND window, uint32_t message, WPARAM wParam, LPARAM lParam,
                                uint32_t *handled) {
  return NfyCommonShape(phase, window, message, wParam, lParam, handled, TabOwn);
}

uint32_t ExecPropertyPageShiftNfy(uint32_t phase, HWND window, uint32_t message, WPARAM wParam, LPARAM lParam,
                                  uint32_t *handled) {
  return NfyCommonShape(phase, window, message, wParam, lParam, handled, ShiftOwn);
}

int32_t PropertyPageToggle(int32_t env, Entno tab) {
  if (tab == 0) return 0;
  const auto *tabRec = DbRecOfKind<PropertyPageTabRec>(env, tab, KIND_PROPERTYPAGETAB);
  if (tabRec == nullptr) return 0;
  const Entno page = tabRec->page;
  const Entno sheetSlot = tabRec->hd.parent;
  auto *sheet = DbRecOfKind<PropertySheetRec>(env, sheetSlot, KIND_PROPERTYSHEET);
  if (sheet == nullptr || sheet->activePage == page) return 0;
  const int32_t placement = UIP_PTabPagePlacement(env, tab);
  const Entno previous = sheet->activePage;
  const WgtRecord *pageRec = DbRecord(env, page);
  if (pageRec != nullptr && pageRec->handle != nullptr) {
    sheet->activePage = page;
    SetVisibility(env, page, 0);
    if (previous != 0 && DbRecord(env, previous) != nullptr) SetVisibility(env, previous, 1);
  }
  // The appliers may have run application code: read the sheet again.
  sheet = DbRecOfKind<PropertySheetRec>(env, sheetSlot, KIND_PROPERTYSHEET);
  if (sheet == nullptr) return 1;
  const bool tabsShown = sheet->tabMode != 1;
  if (tabsShown) {
    EnlargeActivePropertyPageTab(env, page, previous);
    MoveSeamWgt(env, sheetSlot);
  }
  if (placement == 1 || placement == 3) {
    sheet = DbRecOfKind<PropertySheetRec>(env, sheetSlot, KIND_PROPERTYSHEET);
    if (sheet != nullptr) {
      sheet->firstShownPage = placement == 1 ? page : UIP_PTabFirstVisible(env, tab);
      if (tabsShown) UIP_PTabRePosition(env, sheetSlot);
    }
  }
  if (const WgtRecord *sheetRec = DbRecord(env, sheetSlot))
    UIP_xcompat_PageToggled(static_cast<HWND>(sheetRec->handle));
  return 1;
}
