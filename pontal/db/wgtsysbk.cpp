// QV system block records: the menu-group chain and its count. System blocks
// stand in the environment's system-block list.
#include <cstdio>

#include "pontal/db/aeutils.h"
#include "pontal/db/appgendb.h"
#include "pontal/db/wgtfuncs.h"
#include "pontal/db/wgtutil.h"

namespace {
constexpr const char *kSource = "wgtsysbk";
}

Entno DbAddQVSysBlock(int32_t env, Entno window, Entno parent, const char *name, int32_t position,
                      const StdEnv *std) {
  auto *rec = static_cast<QVSysBlockRec *>(DbNewRecord(env, sizeof(QVSysBlockRec), window, parent, nullptr, name, std));
  if (rec == nullptr) return 0;
  return DbLogNew(env, KIND_QVSYSBLOCK, position, rec);
}

void DbReAddQVSysBlock(int32_t env, Entno slot, const char *name) {
  auto *rec = DbReAddBegin<QVSysBlockRec>(env, slot, KIND_QVSYSBLOCK, kSource, __LINE__);
  if (rec == nullptr) return;
  DbReplaceText(rec->hd.name, name);
}

void DbFreeQVSysBlock(int32_t env, Entno slot, uint16_t mode, void *record) {
  WgtRecord *hd = DbFreeBegin(env, slot, record, kSource, __LINE__, false);
  if (hd != nullptr) DbFreeEnd(env, slot, mode, hd);
}

void DbPrtQVSysBlock(int32_t env, Entno slot) {
  const WgtRecord *hd = DbPrtBegin(env, slot, KIND_QVSYSBLOCK, kSource, __LINE__);
  if (hd == nullptr) return;
  printf("%hu:QVSYSBLOCK(%hu, %hu, %hu)\n", slot, hd->parent,
         static_cast<unsigned short>(reinterpret_cast<const QVSysBlockRec *>(hd)->groupCount),
         static_cast<unsigned short>(hd->objectId));
}

// The kind's row of the entity database's dispatch table.
EntKindOps kQVSysBlockOps = {.gen = nullptr,
                                .copy = nullptr,
                                .copyChildren = nullptr,
                                .free = DbFreeQVSysBlock,
                                .print = DbPrtQVSysBlock,
                                .unlink = UnlinkQVSysBlockWgt,
                                .unlog = nullptr,
                                .copyTab = nullptr};
