// Text edit records: initial text, scroll flags, options, maximum length,
// justification and user flags. In the resource editor's environment the
// options keep the file's value apart and carry option value 2 as well.
#include <cstdio>

#include "pontal/db/aeutils.h"
#include "pontal/db/appgendb.h"
#include "pontal/db/wgtfuncs.h"
#include "pontal/db/wgtutil.h"

namespace {
constexpr const char *kSource = "wgttedit";

void StoreOptions(int32_t env, TextEditRec *rec, uint16_t options) {
  rec->options = options;
  if (DbIsResed(env) != 0) {
    rec->optionsAsEdited = options;
    rec->options = static_cast<uint16_t>(options | 2);
  }
}
}  // namespace

Entno DbAddTextEdit(int32_t env, Entno window, Entno parent, const ResBox *box, const char *name, const char *text,
                    uint16_t scrollFlags, uint16_t options, uint32_t maxLength, uint16_t justification,
                    uint32_t userFlags, const StdEnv *std) {
  auto *rec = static_cast<TextEditRec *>(DbNewRecord(env, sizeof(TextEditRec), window, parent, box, name, std));
  if (rec == nullptr) return 0;
  rec->text = HeapStrdupNonEmpty(text);
  rec->scrollFlags = scrollFlags;
  StoreOptions(env, rec, options);
  rec->maxLength = maxLength;
  rec->justification = justification;
  rec->userFlags = userFlags;
  return DbLogNew(env, KIND_TEXTEDIT, 0, rec);
}

void DbReAddTextEdit(int32_t env, Entno slot, const ResBox *box, const char *name, const char *text,
                     uint16_t scrollFlags, uint16_t options, uint32_t maxLength, uint16_t justification,
                     uint32_t userFlags) {
  auto *rec = DbReAddBegin<TextEditRec>(env, slot, KIND_TEXTEDIT, kSource, __LINE__);
  if (rec == nullptr) return;
  if (box != nullptr) rec->hd.box = *box;
  DbReplaceText(rec->hd.name, name);
  DbReplaceText(rec->text, text);
  rec->scrollFlags = scrollFlags;
  StoreOptions(env, rec, options);
  rec->maxLength = maxLength;
  rec->justification = justification;
  rec->userFlags = userFlags;
}

void DbFreeTextEdit(int32_t env, Entno slot, uint16_t mode, void *record) {
  WgtRecord *hd = DbFreeBegin(env, slot, record, kSource, __LINE__, true);
  if (hd == nullptr) return;
  HeapFreeText(&reinterpret_cast<TextEditRec *>(hd)->text);
  DbFreeEnd(env, slot, mode, hd);
}

void DbMoveTextEdit(int32_t env, Entno slot) { DbMoveBox(env, slot, KIND_TEXTEDIT, kSource, __LINE__); }

Entno DbCopyTextEdit(int32_t env, Entno source, Entno newParent) {
  char name[DB_NAME_MAX];
  Entno window = 0;
  WgtRecord *hd = DbCopyBegin(env, source, KIND_TEXTEDIT, newParent, kSource, __LINE__, name, &window);
  if (hd == nullptr) return 0;
  const auto *src = reinterpret_cast<TextEditRec *>(hd);
  // The editor's extra option value is not passed on twice.
  const uint16_t options = DbIsResed(env) != 0 ? src->optionsAsEdited : src->options;
  const Entno copy = DbAddTextEdit(env, window, newParent, &hd->box, name, src->text, src->scrollFlags, options,
                                   src->maxLength, src->justification, src->userFlags, &hd->std);
  DbAssignNewWgtId(env, hd->resFileId, source, copy);
  return copy;
}

void DbPrtTextEdit(int32_t env, Entno slot) {
  const WgtRecord *hd = DbPrtBegin(env, slot, KIND_TEXTEDIT, kSource, __LINE__);
  if (hd == nullptr) return;
  const auto *rec = reinterpret_cast<const TextEditRec *>(hd);
  // The length is a 32-bit word printed as a signed long of 32 bits, as on
  // the toolkit's own platform: the largest length prints as -1.
  printf("%hu:TextEdit(%hu (%hd, %hd, %hd, %hd), %hd, %hu, %ld, %hu %d) %s\n", slot, hd->parent, hd->box.x, hd->box.y,
         hd->box.w, hd->box.h, static_cast<short>(rec->scrollFlags), rec->options,
         static_cast<long>(static_cast<int32_t>(rec->maxLength)),
         rec->justification, static_cast<int>(rec->userFlags), DbShow(hd->name));
}

// The kind's row of the entity database's dispatch table.
EntKindOps kTextEditOps = {.gen = nullptr,
                                .copy = DbCopyTextEdit,
                                .copyChildren = nullptr,
                                .free = DbFreeTextEdit,
                                .print = DbPrtTextEdit,
                                .unlink = UnlinkCtrlWgt,
                                .unlog = UnLogCtrlWgt,
                                .copyTab = nullptr};
