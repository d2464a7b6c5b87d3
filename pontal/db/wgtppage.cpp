// Property page records: the chains of controls and panels, the page's tab,
// tab order and tab-hidden flag. A copied page follows the new sheet's active
// page when the sheet has one in its chain.
#include <cstdio>

#include "pontal/db/aeutils.h"
#include "pontal/db/appgendb.h"
#include "pontal/db/travwgt.h"
#include "pontal/db/wgtfuncs.h"
#include "pontal/db/wgtutil.h"

namespace {
constexpr const char *kSource = "wgtppage";
}

Entno DbAddPropertyPage(int32_t env, Entno window, Entno parent, const ResBox *box, const char *name, uint8_t flags,
                        int32_t position, const StdEnv *std) {
  auto *rec = static_cast<PropertyPageRec *>(DbNewRecord(env, sizeof(PropertyPageRec), window, parent, box, name, std));
  if (rec == nullptr) return 0;
  rec->hd.flags = flags;
  return DbLogNew(env, KIND_PROPERTYPAGE, position, rec);
}

void DbReAddPropertyPage(int32_t env, Entno slot, const ResBox *box, const char *name, uint8_t flags) {
  auto *rec = DbReAddBegin<PropertyPageRec>(env, slot, KIND_PROPERTYPAGE, kSource, __LINE__);
  if (rec == nullptr) return;
  if (box != nullptr) rec->hd.box = *box;
  DbReplaceText(rec->hd.name, name);
  rec->hd.flags = flags;
}

void DbFreePropertyPage(int32_t env, Entno slot, uint16_t mode, void *record) {
  WgtRecord *hd = DbFreeBegin(env, slot, record, kSource, __LINE__, true);
  if (hd != nullptr) DbFreeEnd(env, slot, mode, hd);
}

Entno DbCopyPropertyPage(int32_t env, Entno source, Entno newParent) {
  char name[DB_NAME_MAX];
  Entno window = 0;
  WgtRecord *hd = DbCopyBegin(env, source, KIND_PROPERTYPAGE, newParent, kSource, __LINE__, name, &window);
  if (hd == nullptr) return 0;
  int32_t position = 0;
  if (const auto *sheet = DbRecOfKind<PropertySheetRec>(env, newParent, KIND_PROPERTYSHEET)) {
    int32_t counter = 2;
    for (Entno p = sheet->firstPage; p != 0; ++counter) {
      if (p == sheet->activePage) {
        position = counter;
        break;
      }
      const WgtRecord *page = DbRecord(env, p);
      p = page != nullptr ? page->next : 0;
    }
  }
  const Entno copy = DbAddPropertyPage(env, window, newParent, &hd->box, name, hd->flags, position, &hd->std);
  DbAssignNewWgtId(env, hd->resFileId, source, copy);
  return copy;
}

void DbPrtPropertyPage(int32_t env, Entno slot) {
  const WgtRecord *hd = DbPrtBegin(env, slot, KIND_PROPERTYPAGE, kSource, __LINE__);
  if (hd == nullptr) return;
  printf("%hu:PropertyPage(%hu (%hd, %hd, %hd, %hd), %hu %s\n", slot, hd->parent, hd->box.x, hd->box.y, hd->box.w,
         hd->box.h, reinterpret_cast<const PropertyPageRec *>(hd)->firstControl, DbShow(hd->name));
}

namespace {
// The page unlink gives no result; the table takes one.
int32_t UnlinkPage(int32_t env, Entno slot) {
  UnlinkPropertyPageWgt(env, slot);
  return 0;
}
}  // namespace

// The kind's row of the entity database's dispatch table.
EntKindOps kPropertyPageOps = {.gen = nullptr,
                                .copy = DbCopyPropertyPage,
                                .copyChildren = TravPropertyPage,
                                .free = DbFreePropertyPage,
                                .print = DbPrtPropertyPage,
                                .unlink = UnlinkPage,
                                .unlog = nullptr,
                                .copyTab = nullptr};
