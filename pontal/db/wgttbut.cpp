// Text button records: label, icon, mode, default and cancel flags, help flag
// and key elements. A button logged with the default (or cancel) bit becomes
// its window's default (or cancel) button; a copy never does.
#include <cstdio>

#include "pontal/db/aeutils.h"
#include "pontal/db/appgendb.h"
#include "pontal/db/wgtfuncs.h"
#include "pontal/db/wgtutil.h"

namespace {
constexpr const char *kSource = "wgttbut";
}

Entno DbAddTextButton(int32_t env, Entno window, Entno parent, const ResBox *box, const char *name,
                      StringRecord *label, const char *icon, uint16_t mode, Array *keyElements, uint32_t defCancel,
                      uint32_t helpFlag, const StdEnv *std) {
  auto *rec = static_cast<TextButtonRec *>(DbNewRecord(env, sizeof(TextButtonRec), window, parent, box, name, std));
  if (rec == nullptr) return 0;
  DbTakeLabel(rec->label, label);
  rec->icon = HeapStrdupNonEmpty(icon);
  rec->mode = mode;
  rec->defCancel = defCancel;
  rec->helpFlag = helpFlag;
  rec->keyElements = keyElements;
  const Entno slot = DbLogNew(env, KIND_TEXTBUTTON, 0, rec);
  if (slot == 0) return 0;
  // A later button with the same bit takes the place over.
  if (auto *w = DbRecOfKind<WindowRec>(env, window, KIND_WINDOW)) {
    if ((defCancel & 1) != 0) w->defaultButton = slot;
    if ((defCancel & 2) != 0) w->cancelButton = slot;
  }
  return slot;
}

void DbReAddTextButton(int32_t env, Entno slot, const ResBox *box, const char *name, StringRecord *label,
                       const char *icon, uint16_t mode, Array *keyElements, uint32_t defCancel, uint32_t helpFlag) {
  auto *rec = DbReAddBegin<TextButtonRec>(env, slot, KIND_TEXTBUTTON, kSource, __LINE__);
  if (rec == nullptr) return;
  if (box != nullptr) rec->hd.box = *box;
  DbReplaceText(rec->hd.name, name);
  DbReplaceLabel(env, rec->label, label);
  DbReplaceText(rec->icon, icon);
  DbReplaceArray(rec->keyElements, keyElements);
  rec->mode = mode;
  rec->defCancel = defCancel;
  rec->helpFlag = helpFlag;
}

void DbFreeTextButton(int32_t env, Entno slot, uint16_t mode, void *record) {
  WgtRecord *hd = DbFreeBegin(env, slot, record, kSource, __LINE__, true);
  if (hd == nullptr) return;
  auto *rec = reinterpret_cast<TextButtonRec *>(hd);
  DbReleaseLabel(env, rec->label);
  HeapFreeText(&rec->icon);
  DbDisposeArray(rec->keyElements);
  DbFreeEnd(env, slot, mode, hd);
}

void DbMoveTextButton(int32_t env, Entno slot) { DbMoveBox(env, slot, KIND_TEXTBUTTON, kSource, __LINE__); }

Entno DbCopyTextButton(int32_t env, Entno source, Entno newParent) {
  char name[DB_NAME_MAX];
  Entno window = 0;
  WgtRecord *hd = DbCopyBegin(env, source, KIND_TEXTBUTTON, newParent, kSource, __LINE__, name, &window);
  if (hd == nullptr) return 0;
  const auto *src = reinterpret_cast<TextButtonRec *>(hd);
  const Entno copy = DbAddTextButton(env, window, newParent, &hd->box, name, DbCopyLabel(env, src->label, hd->resFileId),
                                     src->icon, src->mode, Array_Clone(src->keyElements), 0, src->helpFlag, &hd->std);
  DbAssignNewWgtId(env, hd->resFileId, source, copy);
  return copy;
}

void DbPrtTextButton(int32_t env, Entno slot) {
  const WgtRecord *hd = DbPrtBegin(env, slot, KIND_TEXTBUTTON, kSource, __LINE__);
  if (hd == nullptr) return;
  const auto *rec = reinterpret_cast<const TextButtonRec *>(hd);
  printf("%hu:TextButton(%hu (%hd, %hd, %hd, %hd), %hu %s %s %s\n", slot, hd->parent, hd->box.x, hd->box.y, hd->box.w,
         hd->box.h, rec->mode, DbShow(rec->icon), DbLabelText(rec->label), DbShow(hd->name));
}

// The kind's row of the entity database's dispatch table.
EntKindOps kTextButtonOps = {.gen = nullptr,
                                .copy = DbCopyTextButton,
                                .copyChildren = nullptr,
                                .free = DbFreeTextButton,
                                .print = DbPrtTextButton,
                                .unlink = UnlinkCtrlWgt,
                                .unlog = UnLogCtrlWgt,
                                .copyTab = nullptr};
