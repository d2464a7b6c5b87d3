// QV function records: label, second label (from a string id), icon and
// second icon. Functions stand in the environment's function list.
#include <cstdio>

#include "pontal/db/aeutils.h"
#include "pontal/db/appgendb.h"
#include "pontal/db/wgtfuncs.h"
#include "pontal/db/wgtutil.h"

namespace {
constexpr const char *kSource = "wgtfunc";
}

Entno DbAddQVFunc(int32_t env, Entno window, Entno parent, const char *name, StringRecord *label,
                  StringRecord *label2, const char *icon, const char *icon2, int32_t position, const StdEnv *std) {
  auto *rec = static_cast<QVFuncRec *>(DbNewRecord(env, sizeof(QVFuncRec), window, parent, nullptr, name, std));
  if (rec == nullptr) return 0;
  DbTakeLabel(rec->label, label);
  DbTakeLabel(rec->label2, label2);
  rec->icon = HeapStrdupNonEmpty(icon);
  rec->icon2 = HeapStrdupNonEmpty(icon2);
  return DbLogNew(env, KIND_QVFUNC, position, rec);
}

void DbReAddQVFunc(int32_t env, Entno slot, const char *name, StringRecord *label, StringRecord *label2,
                   const char *icon, const char *icon2) {
  auto *rec = DbReAddBegin<QVFuncRec>(env, slot, KIND_QVFUNC, kSource, __LINE__);
  if (rec == nullptr) return;
  DbReplaceText(rec->hd.name, name);
  DbReplaceText(rec->icon, icon);
  DbReplaceText(rec->icon2, icon2);
  DbReplaceLabel(env, rec->label, label);
  DbReplaceLabel(env, rec->label2, label2);
}

void DbFreeQVFunc(int32_t env, Entno slot, uint16_t mode, void *record) {
  WgtRecord *hd = DbFreeBegin(env, slot, record, kSource, __LINE__, false);
  if (hd == nullptr) return;
  auto *rec = reinterpret_cast<QVFuncRec *>(hd);
  DbReleaseLabel(env, rec->label);
  DbReleaseLabel(env, rec->label2);
  HeapFreeText(&rec->icon);
  HeapFreeText(&rec->icon2);
  DbFreeEnd(env, slot, mode, hd);
}

void DbPrtQVFunc(int32_t env, Entno slot) {
  const WgtRecord *hd = DbPrtBegin(env, slot, KIND_QVFUNC, kSource, __LINE__);
  if (hd != nullptr) printf("%hu:QVFunc(%hu, %hu, %hu)\n", slot, hd->parent, hd->window, static_cast<unsigned short>(hd->objectId));
}

// The kind's row of the entity database's dispatch table.
EntKindOps kQVFuncOps = {.gen = nullptr,
                                .copy = nullptr,
                                .copyChildren = nullptr,
                                .free = DbFreeQVFunc,
                                .print = DbPrtQVFunc,
                                .unlink = UnlinkQVFuncWgt,
                                .unlog = nullptr,
                                .copyTab = nullptr};
