// Property-sheet tab geometry (see tabgeom.h). Measuring text and moving
// windows go through the entity layer's native table; with no native window,
// or no back end to ask, the stored resource boxes stand in for the native
// ones. Calls the table lacks are recorded in environment 1.
#include "pontal/db/tabgeom.h"

#include <cstring>

#include "platform/winuser.h"
#include "pontal/db/dbnative.h"
#include "pontal/db/wgtutil.h"

namespace {

constexpr int32_t kIconExtra = 32;
constexpr LONG kUnmeasuredWidth = 12, kUnmeasuredHeight = 8;

const PropertySheetRec *SheetRec(int32_t env, Entno sheet) {
  return sheet != 0 ? DbRecOfKind<PropertySheetRec>(env, sheet, KIND_PROPERTYSHEET) : nullptr;
}

bool ShowsNoTabs(const PropertySheetRec *sheet) { return sheet != nullptr && sheet->tabMode == 1; }

// The text extent of label in window, false when it cannot be measured.
bool MeasureText(HWND window, const char *label, SIZE *size) {
  const auto getDC = DB_NATIVE(1, GetDC);
  const auto releaseDC = DB_NATIVE(1, ReleaseDC);
  const auto extent = DB_NATIVE(1, GetTextExtentPoint32A);
  const auto selectObject = DB_NATIVE(1, SelectObject);
  const auto winInfo = DB_NATIVE(1, UIP_win32_win_info);
  const auto winInfoFont = DB_NATIVE(1, WinInfoFont);
  if (getDC == nullptr || releaseDC == nullptr || extent == nullptr || selectObject == nullptr ||
      winInfo == nullptr || winInfoFont == nullptr)
    return false;
  HDC dc = getDC(window);
  if (dc == nullptr) return false;
  HGDIOBJ previous = nullptr;
  WinInfo *info = winInfo(window);
  HFONT font = info != nullptr ? winInfoFont(info) : nullptr;
  if (font != nullptr) previous = selectObject(dc, font);
  const BOOL measured = extent(dc, label, static_cast<int>(std::strlen(label)), size);
  if (previous != nullptr) selectObject(dc, previous);
  releaseDC(window, dc);
  return measured != FALSE;
}

// The box of a native window, or stored when it has none (or no back end
// answers): the back end knows the pending box of a window being moved.
ResBox CurrentBox(HWND window, const ResBox &stored) {
  if (window == nullptr) return stored;
  const auto get = DB_NATIVE(1, UIP_win32_GetResBox);
  int32_t box[4] = {stored.x, stored.y, stored.w, stored.h};
  if (get == nullptr || get(window, box) != 0) return stored;
  return ResBox{static_cast<int16_t>(box[0]), static_cast<int16_t>(box[1]), static_cast<int16_t>(box[2]),
                static_cast<int16_t>(box[3])};
}

void ApplyBox(HWND window, const ResBox &box) {
  if (window == nullptr) return;
  const int32_t values[4] = {box.x, box.y, box.w, box.h};
  if (const auto set = DB_NATIVE(1, UIP_win32_SetResBox)) set(window, values);
}

void BringToTop(HWND window) {
  if (window == nullptr) return;
  if (const auto bring = DB_NATIVE(1, UIP_win32_BringChildToTop)) bring(window);
}

// A tab's width in the row: its measure, or its stored width when it
// cannot be measured.
int32_t RowWidth(int32_t env, Entno tab) {
  SIZE size{};
  if (UIP_get_ptab_extents(env, tab, &size) == 0) return size.cx;
  return DbRecord(env, tab)->box.w;
}

// A colour cache of one kind of container: filled from the first entity
// asked for without a colour of its own, never again.
struct ColorCache {
  COLORREF value = 0;
  bool once = true;
};
ColorCache g_pageColor, g_sheetColor;

COLORREF ContainerColor(const WgtRecord *hd, ColorCache &cache) {
  if (hd->std.bg != 0) {
    const auto colorOf = DB_NATIVE(1, UIP_wgtgen_Get_Color_Ptr);
    return colorOf != nullptr ? colorOf(hd->std.bg) : 0;
  }
  const auto controlColors = DB_NATIVE(1, UIP_win32_GetControlColors);
  const auto makeColor = DB_NATIVE(1, UIP_win32_MakeColor);
  // Without the back end's colours nothing is cached: a later call asks again.
  if (cache.once && controlColors != nullptr && makeColor != nullptr) {
    cache.once = false;
    int32_t red = 0, green = 0, blue = 0;
    controlColors(static_cast<HWND>(hd->handle), nullptr, nullptr, nullptr, &red, &green, &blue);
    cache.value = makeColor(red, green, blue);
  }
  return cache.value;
}

}  // namespace

int32_t UIP_get_ptab_extents(int32_t env, Entno tab, SIZE *size) {
  if (size != nullptr) *size = SIZE{kUnmeasuredWidth, kUnmeasuredHeight};
  const EntDB *db = DbEnv(env);
  if (db == nullptr || tab == 0 || tab > db->highest || size == nullptr) return -1;
  const auto *rec = DbRecOfKind<PropertyPageTabRec>(env, tab, KIND_PROPERTYPAGETAB);
  if (rec == nullptr) return -1;
  const PropertySheetRec *sheet = SheetRec(env, rec->hd.parent);
  if (ShowsNoTabs(sheet)) {
    *size = SIZE{0, 0};
    return 0;
  }
  if (rec->label == nullptr || rec->label->text == nullptr) return -1;
  SIZE text{};
  const HWND window = sheet != nullptr ? static_cast<HWND>(sheet->hd.handle) : nullptr;
  if (!MeasureText(window, rec->label->text, &text)) return -1;
  const LONG iconExtra = rec->icon != nullptr ? kIconExtra : 0;
  if (iconExtra > text.cy) text.cy = 24;
  *size = SIZE{text.cx + iconExtra + 20, text.cy + 6};
  return 0;
}

int32_t CalcPropertyPageTabResbox(int32_t env, Entno tab, int32_t write, ResBox *box) {
  const auto *rec = tab != 0 ? DbRecOfKind<PropertyPageTabRec>(env, tab, KIND_PROPERTYPAGETAB) : nullptr;
  if (rec == nullptr) return -1;
  const PropertySheetRec *sheet = SheetRec(env, rec->hd.parent);
  if (sheet == nullptr) return -1;
  int32_t rowHeight = 0;
  for (Entno page = sheet->firstPage; page != 0;) {
    const auto *pageRec = DbRecOfKind<PropertyPageRec>(env, page, KIND_PROPERTYPAGE);
    if (pageRec == nullptr) break;
    if (pageRec->tab != 0) {
      SIZE size{};
      UIP_get_ptab_extents(env, pageRec->tab, &size);
      if (size.cy > rowHeight) rowHeight = size.cy;
    }
    page = pageRec->hd.next;
  }
  const WgtRecord *first = DbRecord(env, sheet->firstPage);
  int32_t x = first != nullptr ? first->box.x : 0;
  for (Entno page = sheet->firstPage; page != 0;) {
    const auto *pageRec = DbRecOfKind<PropertyPageRec>(env, page, KIND_PROPERTYPAGE);
    if (pageRec == nullptr || pageRec->tab == tab) break;
    if (pageRec->tabHidden == 0 && DbRecOfKind<PropertyPageTabRec>(env, pageRec->tab, KIND_PROPERTYPAGETAB) != nullptr)
      x += RowWidth(env, pageRec->tab);
    page = pageRec->hd.next;
  }
  if (write == 0 || box == nullptr) return 0;
  // The measure already holds the icon's room, so the boxes of the row
  // follow each other without overlapping.
  SIZE size{};
  UIP_get_ptab_extents(env, tab, &size);
  *box = ResBox{static_cast<int16_t>(x), 10, static_cast<int16_t>(size.cx), static_cast<int16_t>(rowHeight)};
  return 0;
}

int32_t EnlargeActivePropertyPageTab(int32_t env, Entno newPage, Entno oldPage) {
  const auto *page = newPage != 0 ? DbRecOfKind<PropertyPageRec>(env, newPage, KIND_PROPERTYPAGE) : nullptr;
  auto *tab = page != nullptr ? DbRecOfKind<PropertyPageTabRec>(env, page->tab, KIND_PROPERTYPAGETAB) : nullptr;
  if (tab != nullptr) {
    const PropertySheetRec *sheet = SheetRec(env, page->hd.parent);
    if (ShowsNoTabs(sheet)) return 0;
    const HWND window = static_cast<HWND>(tab->hd.handle);
    const ResBox now = CurrentBox(window, tab->hd.box);
    tab->hd.box = ResBox{static_cast<int16_t>(now.x - 2), static_cast<int16_t>(now.y - 2),
                         static_cast<int16_t>(now.w + 4), static_cast<int16_t>(now.h + 2)};
    ApplyBox(window, tab->hd.box);
    BringToTop(window);
    if (sheet != nullptr) BringToTop(sheet->seamWindow);
  }
  const auto *old = oldPage != 0 ? DbRecOfKind<PropertyPageRec>(env, oldPage, KIND_PROPERTYPAGE) : nullptr;
  auto *oldTab = old != nullptr ? DbRecOfKind<PropertyPageTabRec>(env, old->tab, KIND_PROPERTYPAGETAB) : nullptr;
  if (oldTab != nullptr) {
    const PropertySheetRec *sheet = SheetRec(env, old->hd.parent);
    int32_t clipLimit = -50;
    if (sheet != nullptr) clipLimit = CurrentBox(static_cast<HWND>(sheet->hd.handle), sheet->hd.box).w - 50;
    const HWND window = static_cast<HWND>(oldTab->hd.handle);
    const ResBox now = CurrentBox(window, oldTab->hd.box);
    ResBox box{static_cast<int16_t>(now.x + 2), static_cast<int16_t>(now.y + 2), now.w,
               static_cast<int16_t>(now.h - 2)};
    if (sheet != nullptr && sheet->firstShownPage == oldPage) box.w = static_cast<int16_t>(now.w - 4);
    else if (oldTab->clipped != 0) box.w = static_cast<int16_t>(clipLimit - box.x - 1);
    else box.w = static_cast<int16_t>(oldTab->measuredWidth);
    oldTab->hd.box = box;
    ApplyBox(window, box);
  }
  return 0;
}

void MoveSeamWgt(int32_t env, Entno sheet) {
  const PropertySheetRec *rec = SheetRec(env, sheet);
  if (rec == nullptr || ShowsNoTabs(rec)) return;
  const auto *page = DbRecOfKind<PropertyPageRec>(env, rec->activePage, KIND_PROPERTYPAGE);
  if (page == nullptr || page->tabHidden == 1) return;
  const auto *tab = DbRecOfKind<PropertyPageTabRec>(env, page->tab, KIND_PROPERTYPAGETAB);
  if (tab == nullptr || tab->hd.handle == nullptr) return;
  const ResBox box = CurrentBox(static_cast<HWND>(tab->hd.handle), tab->hd.box);
  const ResBox seam{static_cast<int16_t>(box.x + 1), static_cast<int16_t>(box.y + box.h - 1),
                    static_cast<int16_t>(box.w - 2), 3};
  const COLORREF color = GetPropertyPageBgColor(env, rec->activePage);
  const HWND window = rec->seamWindow;
  if (const auto setBg = DB_NATIVE(env, UIP_win32_SetControlBgColor))
    setBg(window, GetRValue(color), GetGValue(color), GetBValue(color), 0);
  ApplyBox(window, seam);
  if (const auto show = DB_NATIVE(env, ShowWindow)) show(window, SW_SHOW);
  if (const auto invalidate = DB_NATIVE(env, InvalidateRect)) invalidate(window, nullptr, TRUE);
}

COLORREF GetPropertyPageBgColor(int32_t env, Entno page) {
  const auto *rec = page != 0 ? DbRecOfKind<PropertyPageRec>(env, page, KIND_PROPERTYPAGE) : nullptr;
  if (rec == nullptr) return g_pageColor.value;
  if (ShowsNoTabs(SheetRec(env, rec->hd.parent))) return g_pageColor.value;
  return ContainerColor(&rec->hd, g_pageColor);
}

COLORREF GetPropertySheetBgColor(int32_t env, Entno sheet) {
  const PropertySheetRec *rec = SheetRec(env, sheet);
  if (rec == nullptr) return g_sheetColor.value;
  return ContainerColor(&rec->hd, g_sheetColor);
}
