// QV level records: the gid, mid, iid, mnv and itv values.
#include <cstdio>

#include "pontal/db/aeutils.h"
#include "pontal/db/appgendb.h"
#include "pontal/db/wgtfuncs.h"
#include "pontal/db/wgtutil.h"

namespace {
constexpr const char *kSource = "wgtlevel";

void StoreValues(QVLevelRec *rec, uint32_t gid, uint32_t mid, uint32_t iid, uint32_t mnv, uint32_t itv) {
  rec->gid = gid;
  rec->mid = mid;
  rec->iid = iid;
  rec->mnv = mnv;
  rec->itv = itv;
}
}  // namespace

Entno DbAddQVLevel(int32_t env, Entno window, Entno parent, const char *name, uint32_t gid, uint32_t mid,
                   uint32_t iid, uint32_t mnv, uint32_t itv, int32_t position, const StdEnv *std) {
  auto *rec = static_cast<QVLevelRec *>(DbNewRecord(env, sizeof(QVLevelRec), window, parent, nullptr, name, std));
  if (rec == nullptr) return 0;
  StoreValues(rec, gid, mid, iid, mnv, itv);
  return DbLogNew(env, KIND_QVLEVEL, position, rec);
}

void DbReAddQVLevel(int32_t env, Entno slot, const char *name, uint32_t gid, uint32_t mid, uint32_t iid,
                    uint32_t mnv, uint32_t itv) {
  auto *rec = DbReAddBegin<QVLevelRec>(env, slot, KIND_QVLEVEL, kSource, __LINE__);
  if (rec == nullptr) return;
  DbReplaceText(rec->hd.name, name);
  StoreValues(rec, gid, mid, iid, mnv, itv);
}

void DbFreeQVLevel(int32_t env, Entno slot, uint16_t mode, void *record) {
  WgtRecord *hd = DbFreeBegin(env, slot, record, kSource, __LINE__, false);
  if (hd != nullptr) DbFreeEnd(env, slot, mode, hd);
}

void DbPrtQVLevel(int32_t env, Entno slot) {
  const WgtRecord *hd = DbPrtBegin(env, slot, KIND_QVLEVEL, kSource, __LINE__);
  if (hd == nullptr) return;
  const auto *rec = reinterpret_cast<const QVLevelRec *>(hd);
  printf("%hu:QVLevel(%hu, %hu, %hu)\n", slot, hd->parent, static_cast<unsigned short>(rec->gid),
         static_cast<unsigned short>(rec->mid));
}

// The kind's row of the entity database's dispatch table.
EntKindOps kQVLevelOps = {.gen = nullptr,
                                .copy = nullptr,
                                .copyChildren = nullptr,
                                .free = DbFreeQVLevel,
                                .print = DbPrtQVLevel,
                                .unlink = UnlinkQVLevelWgt,
                                .unlog = nullptr,
                                .copyTab = nullptr};
