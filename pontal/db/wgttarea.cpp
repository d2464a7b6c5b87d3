// Text area records: a label and its justification.
#include <cstdio>

#include "pontal/db/aeutils.h"
#include "pontal/db/appgendb.h"
#include "pontal/db/wgtfuncs.h"
#include "pontal/db/wgtutil.h"

namespace {
constexpr const char *kSource = "wgttarea";
}

Entno DbAddTextArea(int32_t env, Entno window, Entno parent, const ResBox *box, const char *name, StringRecord *label,
                    uint16_t justification, const StdEnv *std) {
  auto *rec = static_cast<TextAreaRec *>(DbNewRecord(env, sizeof(TextAreaRec), window, parent, box, name, std));
  if (rec == nullptr) return 0;
  DbTakeLabel(rec->label, label);
  rec->justification = justification;
  return DbLogNew(env, KIND_TEXTAREA, 0, rec);
}

void DbReAddTextArea(int32_t env, Entno slot, const ResBox *box, const char *name, StringRecord *label,
                     uint16_t justification) {
  auto *rec = DbReAddBegin<TextAreaRec>(env, slot, KIND_TEXTAREA, kSource, __LINE__);
  if (rec == nullptr) return;
  if (box != nullptr) rec->hd.box = *box;
  DbReplaceText(rec->hd.name, name);
  DbReplaceLabel(env, rec->label, label);
  rec->justification = justification;
}

void DbFreeTextArea(int32_t env, Entno slot, uint16_t mode, void *record) {
  WgtRecord *hd = DbFreeBegin(env, slot, record, kSource, __LINE__, true);
  if (hd == nullptr) return;
  DbReleaseLabel(env, reinterpret_cast<TextAreaRec *>(hd)->label);
  DbFreeEnd(env, slot, mode, hd);
}

void DbMoveTextArea(int32_t env, Entno slot) { DbMoveBox(env, slot, KIND_TEXTAREA, kSource, __LINE__); }

Entno DbCopyTextArea(int32_t env, Entno source, Entno newParent) {
  char name[DB_NAME_MAX];
  Entno window = 0;
  WgtRecord *hd = DbCopyBegin(env, source, KIND_TEXTAREA, newParent, kSource, __LINE__, name, &window);
  if (hd == nullptr) return 0;
  const auto *src = reinterpret_cast<TextAreaRec *>(hd);
  const Entno copy = DbAddTextArea(env, window, newParent, &hd->box, name, DbCopyLabel(env, src->label, hd->resFileId),
                                   src->justification, &hd->std);
  DbAssignNewWgtId(env, hd->resFileId, source, copy);
  return copy;
}

void DbPrtTextArea(int32_t env, Entno slot) {
  const WgtRecord *hd = DbPrtBegin(env, slot, KIND_TEXTAREA, kSource, __LINE__);
  if (hd == nullptr) return;
  const auto *rec = reinterpret_cast<const TextAreaRec *>(hd);
  printf("%hu:TextArea(%hu (%hd, %hd, %hd, %hd), %hd %s %s)\n", slot, hd->parent, hd->box.x, hd->box.y, hd->box.w,
         hd->box.h, static_cast<short>(rec->justification), DbLabelText(rec->label), DbShow(hd->name));
}

// The kind's row of the entity database's dispatch table.
EntKindOps kTextAreaOps = {.gen = nullptr,
                                .copy = DbCopyTextArea,
                                .copyChildren = nullptr,
                                .free = DbFreeTextArea,
                                .print = DbPrtTextArea,
                                .unlink = UnlinkCtrlWgt,
                                .unlog = UnLogCtrlWgt,
                                .copyTab = nullptr};
