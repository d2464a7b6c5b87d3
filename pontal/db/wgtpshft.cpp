// Property-page shift button records: the direction (1 shifts the tab row
// left, 2 right). A sheet names its two buttons; they stand in no chain.
#include <cstdio>

#include "pontal/db/aeutils.h"
#include "pontal/db/appgendb.h"
#include "pontal/db/wgtfuncs.h"
#include "pontal/db/wgtutil.h"

namespace {
constexpr const char *kSource = "wgtpshft";
}

Entno DbAddPropertyPageShift(int32_t env, Entno window, Entno parent, const ResBox *box, const char *name,
                             uint32_t direction, const StdEnv *std) {
  auto *rec = static_cast<PropertyPageShiftRec *>(
      DbNewRecord(env, sizeof(PropertyPageShiftRec), window, parent, box, name, std));
  if (rec == nullptr) return 0;
  rec->direction = direction;
  return DbLogNew(env, KIND_PROPERTYPAGESHIFT, 0, rec);
}

void DbFreePropertyPageShift(int32_t env, Entno slot, uint16_t mode, void *record) {
  WgtRecord *hd = DbFreeBegin(env, slot, record, kSource, __LINE__, true);
  if (hd == nullptr) return;
  if (mode == 1)
    if (auto *sheet = DbRecOfKind<PropertySheetRec>(env, hd->parent, KIND_PROPERTYSHEET)) {
      if (sheet->leftShift == slot) sheet->leftShift = 0;
      if (sheet->rightShift == slot) sheet->rightShift = 0;
    }
  DbFreeEnd(env, slot, mode, hd);
}

void DbMovePropertyPageShift(int32_t env, Entno slot) {
  DbMoveBox(env, slot, KIND_PROPERTYPAGESHIFT, kSource, __LINE__);
}

Entno DbCopyPropertyPageShift(int32_t env, Entno source, Entno newParent) {
  const auto *src = DbRecOfKind<PropertyPageShiftRec>(env, source, KIND_PROPERTYPAGESHIFT);
  if (src == nullptr) {
    RecordError(env, 2, kSource, __LINE__, source);
    return 0;
  }
  char name[DB_NAME_MAX] = "";
  GetNewWgtName(env, KIND_TEXTBUTTON, newParent, name);
  const WgtRecord *parent = DbRecord(env, newParent);
  const Entno copy = DbAddPropertyPageShift(env, parent != nullptr ? parent->window : 0, newParent, &src->hd.box, name,
                                            src->direction, &src->hd.std);
  DbAssignNewWgtId(env, src->hd.resFileId, source, copy);
  return copy;
}

void DbPrtPropertyPageShift(int32_t env, Entno slot) {
  const WgtRecord *hd = DbPrtBegin(env, slot, KIND_PROPERTYPAGESHIFT, kSource, __LINE__);
  if (hd == nullptr) return;
  printf("%hu:PropertyPageShift(%hu (%hd, %hd, %hd, %hd)\n", slot, hd->parent, hd->box.x, hd->box.y, hd->box.w,
         hd->box.h);
}

// The kind's row of the entity database's dispatch table.
EntKindOps kPropertyPageShiftOps = {.gen = nullptr,
                                .copy = DbCopyPropertyPageShift,
                                .copyChildren = nullptr,
                                .free = DbFreePropertyPageShift,
                                .print = DbPrtPropertyPageShift,
                                .unlink = nullptr,
                                .unlog = nullptr,
                                .copyTab = nullptr};
