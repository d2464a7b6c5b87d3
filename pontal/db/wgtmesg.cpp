// QV message records: position value, format, field, type and label.
// Messages have no re-add.
#include <cstdio>

#include "pontal/db/aeutils.h"
#include "pontal/db/appgendb.h"
#include "pontal/db/wgtfuncs.h"
#include "pontal/db/wgtutil.h"

namespace {
constexpr const char *kSource = "wgtmesg";
}

Entno DbAddQVMessage(int32_t env, Entno window, Entno parent, const char *name, StringRecord *label, uint32_t pos,
                     uint32_t format, uint32_t field, uint32_t type, int32_t position, const StdEnv *std) {
  auto *rec = static_cast<QVMessageRec *>(DbNewRecord(env, sizeof(QVMessageRec), window, parent, nullptr, name, std));
  if (rec == nullptr) return 0;
  DbTakeLabel(rec->label, label);
  rec->pos = pos;
  rec->format = format;
  rec->field = field;
  rec->type = type;
  return DbLogNew(env, KIND_QVMESSAGE, position, rec);
}

void DbFreeQVMessage(int32_t env, Entno slot, uint16_t mode, void *record) {
  WgtRecord *hd = DbFreeBegin(env, slot, record, kSource, __LINE__, false);
  if (hd == nullptr) return;
  DbReleaseLabel(env, reinterpret_cast<QVMessageRec *>(hd)->label);
  DbFreeEnd(env, slot, mode, hd);
}

void DbPrtQVMessage(int32_t env, Entno slot) {
  const WgtRecord *hd = DbPrtBegin(env, slot, KIND_QVMESSAGE, kSource, __LINE__);
  if (hd != nullptr) printf("%hu:QVMessage(%hu)\n", slot, hd->parent);
}

// The kind's row of the entity database's dispatch table.
EntKindOps kQVMessageOps = {.gen = nullptr,
                                .copy = nullptr,
                                .copyChildren = nullptr,
                                .free = DbFreeQVMessage,
                                .print = DbPrtQVMessage,
                                .unlink = UnlinkQVMessageWgt,
                                .unlog = nullptr,
                                .copyTab = nullptr};
