// Property sheet records: the page chain and count, the active, first and
// last shown pages, the two shift buttons, the seam window, tab order and tab
// mode. Every sheet owns exactly two shift buttons, made with it.
#include <cstdio>

#include "pontal/db/aeutils.h"
#include "pontal/db/appgendb.h"
#include "pontal/db/travwgt.h"
#include "pontal/db/wgtfuncs.h"
#include "pontal/db/wgtutil.h"

namespace {
constexpr const char *kSource = "wgtpshet";
}

Entno DbAddPropertySheet(int32_t env, Entno window, Entno parent, const ResBox *box, const char *name, uint8_t flags,
                         const StdEnv *std) {
  auto *rec =
      static_cast<PropertySheetRec *>(DbNewRecord(env, sizeof(PropertySheetRec), window, parent, box, name, std));
  if (rec == nullptr) return 0;
  rec->hd.flags = flags;
  const Entno slot = DbLogNew(env, KIND_PROPERTYSHEET, 0, rec);
  if (slot == 0) return 0;
  StdEnv buttonStd{};
  GetDefaultStdEnv(KIND_TEXTBUTTON, &buttonStd);
  const ResBox shiftBox{0, 2, 0, 0};
  const Entno left = DbAddPropertyPageShift(env, window, slot, &shiftBox, "_PPSHIFTLEFT", 1, &buttonStd);
  const Entno right = DbAddPropertyPageShift(env, window, slot, &shiftBox, "_PPSHIFTRIGHT", 2, &buttonStd);
  rec->leftShift = left;
  rec->rightShift = right;
  return slot;
}

void DbReAddPropertySheet(int32_t env, Entno slot, const ResBox *box, const char *name, uint8_t flags) {
  auto *rec = DbReAddBegin<PropertySheetRec>(env, slot, KIND_PROPERTYSHEET, kSource, __LINE__);
  if (rec == nullptr) return;
  if (box != nullptr) rec->hd.box = *box;
  DbReplaceText(rec->hd.name, name);
  rec->hd.flags = flags;
}

void DbFreePropertySheet(int32_t env, Entno slot, uint16_t mode, void *record) {
  WgtRecord *hd = DbFreeBegin(env, slot, record, kSource, __LINE__, true);
  if (hd != nullptr) DbFreeEnd(env, slot, mode, hd);
}

void DbMovePropertySheet(int32_t env, Entno slot) { DbMoveBox(env, slot, KIND_PROPERTYSHEET, kSource, __LINE__); }

Entno DbCopyPropertySheet(int32_t env, Entno source, Entno newParent) {
  char name[DB_NAME_MAX];
  Entno window = 0;
  WgtRecord *hd = DbCopyBegin(env, source, KIND_PROPERTYSHEET, newParent, kSource, __LINE__, name, &window);
  if (hd == nullptr) return 0;
  const Entno copy = DbAddPropertySheet(env, window, newParent, &hd->box, name, hd->flags, &hd->std);
  DbAssignNewWgtId(env, hd->resFileId, source, copy);
  return copy;
}

void DbPrtPropertySheet(int32_t env, Entno slot) {
  const WgtRecord *hd = DbPrtBegin(env, slot, KIND_PROPERTYSHEET, kSource, __LINE__);
  if (hd == nullptr) return;
  printf("%hu:PropertySheet(%hu (%hd, %hd, %hd, %hd), %s\n", slot, hd->parent, hd->box.x, hd->box.y, hd->box.w,
         hd->box.h, DbShow(hd->name));
}

namespace {
// The sheet unlink gives no result; the table takes one.
int32_t UnlinkSheet(int32_t env, Entno slot) {
  UnlinkPropertySheetWgt(env, slot);
  return 0;
}
}  // namespace

// The kind's row of the entity database's dispatch table.
EntKindOps kPropertySheetOps = {.gen = nullptr,
                                .copy = DbCopyPropertySheet,
                                .copyChildren = TravPropertySheet,
                                .free = DbFreePropertySheet,
                                .print = DbPrtPropertySheet,
                                .unlink = UnlinkSheet,
                                .unlog = nullptr,
                                .copyTab = nullptr};
