// Property-page tab records: the page the tab selects, label, justification,
// measured width, clipped flag and icon. A tab is a child of the sheet; its
// page names it. Tabs have no native widget of their own to release.
#include <cstdio>

#include "pontal/db/aeutils.h"
#include "pontal/db/appgendb.h"
#include "pontal/db/wgtfuncs.h"
#include "pontal/db/wgtutil.h"

namespace {
constexpr const char *kSource = "wgtptab";
}

Entno DbAddPropertyPageTab(int32_t env, Entno window, Entno parent, const ResBox *box, const char *name,
                           const char *icon, Entno page, StringRecord *label, uint16_t justification, uint8_t flags,
                           int32_t position, const StdEnv *std) {
  auto *rec =
      static_cast<PropertyPageTabRec *>(DbNewRecord(env, sizeof(PropertyPageTabRec), window, parent, box, name, std));
  if (rec == nullptr) return 0;
  rec->hd.flags = flags;
  rec->icon = HeapStrdupNonEmpty(icon);
  rec->page = page;
  DbTakeLabel(rec->label, label);
  rec->justification = justification;
  const Entno slot = DbLogNew(env, KIND_PROPERTYPAGETAB, position, rec);
  if (slot == 0) return 0;
  if (auto *p = DbRecOfKind<PropertyPageRec>(env, page, KIND_PROPERTYPAGE)) p->tab = slot;
  return slot;
}

void DbReAddPropertyPageTab(int32_t env, Entno slot, const ResBox *box, const char *name, const char *icon,
                            Entno page, StringRecord *label, uint16_t justification, uint8_t flags) {
  auto *rec = DbReAddBegin<PropertyPageTabRec>(env, slot, KIND_PROPERTYPAGETAB, kSource, __LINE__);
  if (rec == nullptr) return;
  if (box != nullptr) rec->hd.box = *box;
  DbReplaceText(rec->hd.name, name);
  DbReplaceText(rec->icon, icon);
  DbReplaceLabel(env, rec->label, label);
  rec->page = page;
  rec->justification = justification;
  rec->hd.flags = flags;
}

void DbFreePropertyPageTab(int32_t env, Entno slot, uint16_t mode, void *record) {
  WgtRecord *hd = DbFreeBegin(env, slot, record, kSource, __LINE__, false);
  if (hd == nullptr) return;
  auto *rec = reinterpret_cast<PropertyPageTabRec *>(hd);
  DbReleaseLabel(env, rec->label);
  HeapFreeText(&rec->icon);
  if (mode == 1)
    if (auto *page = DbRecOfKind<PropertyPageRec>(env, rec->page, KIND_PROPERTYPAGE); page != nullptr && page->tab == slot)
      page->tab = 0;
  DbFreeEnd(env, slot, mode, hd);
}

Entno DbCopyPropertyPageTab(int32_t env, Entno source, Entno newParent, Entno newPage) {
  char name[DB_NAME_MAX];
  Entno window = 0;
  WgtRecord *hd = DbCopyBegin(env, source, KIND_PROPERTYPAGETAB, newParent, kSource, __LINE__, name, &window);
  if (hd == nullptr) return 0;
  const auto *src = reinterpret_cast<PropertyPageTabRec *>(hd);
  ResBox box = hd->box;
  // The active page's tab is drawn 2 pixels taller; its copy is not active.
  const auto *sheet = DbRecOfKind<PropertySheetRec>(env, hd->parent, KIND_PROPERTYSHEET);
  if (sheet != nullptr && sheet->activePage != 0 && sheet->activePage == src->page) {
    box.y = static_cast<int16_t>(box.y + 2);
    box.h = static_cast<int16_t>(box.h - 2);
  }
  const Entno copy =
      DbAddPropertyPageTab(env, window, newParent, &box, name, src->icon, newPage,
                           DbCopyLabel(env, src->label, hd->resFileId), src->justification, hd->flags, 0, &hd->std);
  DbAssignNewWgtId(env, hd->resFileId, source, copy);
  return copy;
}

void DbPrtPropertyPageTab(int32_t env, Entno slot) {
  const WgtRecord *hd = DbPrtBegin(env, slot, KIND_PROPERTYPAGETAB, kSource, __LINE__);
  if (hd == nullptr) return;
  const auto *rec = reinterpret_cast<const PropertyPageTabRec *>(hd);
  printf("%hu:PropertyPageTab(%hu (%hd, %hd, %hd, %hd), %s %hu %s\n", slot, hd->parent, hd->box.x, hd->box.y,
         hd->box.w, hd->box.h, DbLabelText(rec->label), rec->justification, DbShow(hd->name));
}

// The kind's row of the entity database's dispatch table.
EntKindOps kPropertyPageTabOps = {.gen = nullptr,
                                .copy = nullptr,
                                .copyChildren = nullptr,
                                .free = DbFreePropertyPageTab,
                                .print = DbPrtPropertyPageTab,
                                .unlink = nullptr,
                                .unlog = nullptr,
                                .copyTab = DbCopyPropertyPageTab};
