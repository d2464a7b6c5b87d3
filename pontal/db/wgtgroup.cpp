// QV menu group records: comment, dpu value, and the level and menu chains
// with their counts.
#include <cstdio>

#include "pontal/db/aeutils.h"
#include "pontal/db/appgendb.h"
#include "pontal/db/wgtfuncs.h"
#include "pontal/db/wgtutil.h"

namespace {
constexpr const char *kSource = "wgtgroup";
}

Entno DbAddQVMenuGroup(int32_t env, Entno window, Entno parent, const char *name, const char *comment, uint32_t dpu,
                       int32_t position, const StdEnv *std) {
  auto *rec = static_cast<QVMenuGroupRec *>(DbNewRecord(env, sizeof(QVMenuGroupRec), window, parent, nullptr, name, std));
  if (rec == nullptr) return 0;
  rec->comment = HeapStrdupNonEmpty(comment);
  rec->dpu = dpu;
  return DbLogNew(env, KIND_QVMENUGROUP, position, rec);
}

void DbReAddQVMenuGroup(int32_t env, Entno slot, const char *name, const char *comment, uint32_t dpu) {
  auto *rec = DbReAddBegin<QVMenuGroupRec>(env, slot, KIND_QVMENUGROUP, kSource, __LINE__);
  if (rec == nullptr) return;
  DbReplaceText(rec->hd.name, name);
  DbReplaceText(rec->comment, comment);
  rec->dpu = dpu;
}

void DbFreeQVMenuGroup(int32_t env, Entno slot, uint16_t mode, void *record) {
  WgtRecord *hd = DbFreeBegin(env, slot, record, kSource, __LINE__, false);
  if (hd == nullptr) return;
  HeapFreeText(&reinterpret_cast<QVMenuGroupRec *>(hd)->comment);
  DbFreeEnd(env, slot, mode, hd);
}

void DbPrtQVMenuGroup(int32_t env, Entno slot) {
  const WgtRecord *hd = DbPrtBegin(env, slot, KIND_QVMENUGROUP, kSource, __LINE__);
  if (hd == nullptr) return;
  const auto *rec = reinterpret_cast<const QVMenuGroupRec *>(hd);
  printf("%hu:QVMenuGroup(%hu, %hu, %hu)\n", slot, hd->parent, static_cast<unsigned short>(rec->levelCount),
         static_cast<unsigned short>(rec->menuCount));
}

// The kind's row of the entity database's dispatch table.
EntKindOps kQVMenuGroupOps = {.gen = nullptr,
                                .copy = nullptr,
                                .copyChildren = nullptr,
                                .free = DbFreeQVMenuGroup,
                                .print = DbPrtQVMenuGroup,
                                .unlink = UnlinkQVMenuGroupWgt,
                                .unlog = nullptr,
                                .copyTab = nullptr};
