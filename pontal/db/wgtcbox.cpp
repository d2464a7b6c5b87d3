// Choice box records: initial text, style, set of choices, entry and length
// limits, spin range, value and step, and the list height taken from the
// height of the box the add received (a re-add keeps it).
#include <cstdio>

#include "pontal/db/aeutils.h"
#include "pontal/db/appgendb.h"
#include "pontal/db/sets.h"
#include "pontal/db/wgtfuncs.h"
#include "pontal/db/wgtutil.h"

namespace {
constexpr const char *kSource = "wgtcbox";

void StoreValues(ChoiceBoxRec *rec, uint16_t style, Entno set, uint16_t maxEntries, uint32_t maxLength,
                 uint32_t userFlags, uint32_t type, uint32_t minimum, uint32_t maximum, uint32_t value,
                 uint32_t step) {
  rec->style = style;
  rec->set = set;
  rec->maxEntries = maxEntries;
  rec->maxLength = maxLength;
  rec->userFlags = userFlags;
  rec->type = type;
  rec->minimum = minimum;
  rec->maximum = maximum;
  rec->value = value;
  rec->step = step;
}
}  // namespace

Entno DbAddChoiceBox(int32_t env, Entno window, Entno parent, const ResBox *box, const char *name, const char *text,
                     uint16_t style, Entno set, uint16_t maxEntries, uint32_t maxLength, uint32_t userFlags,
                     uint32_t type, uint32_t minimum, uint32_t maximum, uint32_t value, uint32_t step,
                     const StdEnv *std) {
  auto *rec = static_cast<ChoiceBoxRec *>(DbNewRecord(env, sizeof(ChoiceBoxRec), window, parent, box, name, std));
  if (rec == nullptr) return 0;
  rec->text = HeapStrdupNonEmpty(text);
  StoreValues(rec, style, set, maxEntries, maxLength, userFlags, type, minimum, maximum, value, step);
  rec->listHeight = box != nullptr ? box->h : 0;
  return DbLogNew(env, KIND_CHOICEBOX, 0, rec);
}

void DbReAddChoiceBox(int32_t env, Entno slot, const ResBox *box, const char *name, const char *text,
                      uint16_t style, Entno set, uint16_t maxEntries, uint32_t maxLength, uint32_t userFlags,
                      uint32_t type, uint32_t minimum, uint32_t maximum, uint32_t value, uint32_t step) {
  auto *rec = DbReAddBegin<ChoiceBoxRec>(env, slot, KIND_CHOICEBOX, kSource, __LINE__);
  if (rec == nullptr) return;
  if (box != nullptr) rec->hd.box = *box;
  DbReplaceText(rec->hd.name, name);
  DbReplaceText(rec->text, text);
  StoreValues(rec, style, set, maxEntries, maxLength, userFlags, type, minimum, maximum, value, step);
}

void DbFreeChoiceBox(int32_t env, Entno slot, uint16_t mode, void *record) {
  WgtRecord *hd = DbFreeBegin(env, slot, record, kSource, __LINE__, true);
  if (hd == nullptr) return;
  HeapFreeText(&reinterpret_cast<ChoiceBoxRec *>(hd)->text);
  DbFreeEnd(env, slot, mode, hd);
}

void DbMoveChoiceBox(int32_t env, Entno slot) { DbMoveBox(env, slot, KIND_CHOICEBOX, kSource, __LINE__); }

Entno DbCopyChoiceBox(int32_t env, Entno source, Entno newParent) {
  char name[DB_NAME_MAX];
  Entno window = 0;
  WgtRecord *hd = DbCopyBegin(env, source, KIND_CHOICEBOX, newParent, kSource, __LINE__, name, &window);
  if (hd == nullptr) return 0;
  const auto *src = reinterpret_cast<ChoiceBoxRec *>(hd);
  const Entno copy = DbAddChoiceBox(env, window, newParent, &hd->box, name, src->text, src->style, 0, src->maxEntries,
                                    src->maxLength, src->userFlags, src->type, src->minimum, src->maximum,
                                    src->value, src->step, &hd->std);
  DbAssignNewWgtId(env, hd->resFileId, source, copy);
  if (copy == 0) return 0;
  auto *rec = DbRecOfKind<ChoiceBoxRec>(env, copy, KIND_CHOICEBOX);
  rec->listHeight = src->listHeight;
  if (src->set != 0) {
    const Entno set = DbCopySet(env, src->set, copy);
    if (set != DB_NO_SET_COPY) rec->set = set;
  }
  return copy;
}

void DbPrtChoiceBox(int32_t env, Entno slot) {
  const WgtRecord *hd = DbPrtBegin(env, slot, KIND_CHOICEBOX, kSource, __LINE__);
  if (hd == nullptr) return;
  const auto *rec = reinterpret_cast<const ChoiceBoxRec *>(hd);
  printf("%hu:ChoiceBox(%hu, %hu (%hd, %hd, %hd, %hd), %hu, %hu, %hu %s)\n", slot, hd->parent, hd->window, hd->box.x,
         hd->box.y, hd->box.w, hd->box.h, rec->style, rec->set, rec->maxEntries, DbShow(hd->name));
}

// The kind's row of the entity database's dispatch table.
EntKindOps kChoiceBoxOps = {.gen = nullptr,
                                .copy = DbCopyChoiceBox,
                                .copyChildren = nullptr,
                                .free = DbFreeChoiceBox,
                                .print = DbPrtChoiceBox,
                                .unlink = UnlinkCtrlWgt,
                                .unlog = UnLogCtrlWgt,
                                .copyTab = nullptr};
