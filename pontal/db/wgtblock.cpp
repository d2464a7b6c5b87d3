// QV block records: comment, definition name, and the message and menu-group
// chains with their counts. Blocks stand in the environment's block list.
#include <cstdio>

#include "pontal/db/aeutils.h"
#include "pontal/db/appgendb.h"
#include "pontal/db/wgtfuncs.h"
#include "pontal/db/wgtutil.h"

namespace {
constexpr const char *kSource = "wgtblock";
}

Entno DbAddQVBlock(int32_t env, Entno window, Entno parent, const char *name, const char *comment,
                   const char *definition, int32_t position, const StdEnv *std) {
  auto *rec = static_cast<QVBlockRec *>(DbNewRecord(env, sizeof(QVBlockRec), window, parent, nullptr, name, std));
  if (rec == nullptr) return 0;
  rec->comment = HeapStrdupNonEmpty(comment);
  rec->definition = HeapStrdupNonEmpty(definition);
  return DbLogNew(env, KIND_QVBLOCK, position, rec);
}

void DbReAddQVBlock(int32_t env, Entno window, Entno slot, const char *name, const char *comment,
                    const char *definition) {
  auto *rec = DbReAddBegin<QVBlockRec>(env, slot, KIND_QVBLOCK, kSource, __LINE__);
  if (rec == nullptr) return;
  rec->hd.window = window;
  DbReplaceText(rec->hd.name, name);
  DbReplaceText(rec->comment, comment);
  DbReplaceText(rec->definition, definition);
}

void DbFreeQVBlock(int32_t env, Entno slot, uint16_t mode, void *record) {
  WgtRecord *hd = DbFreeBegin(env, slot, record, kSource, __LINE__, false);
  if (hd == nullptr) return;
  auto *rec = reinterpret_cast<QVBlockRec *>(hd);
  HeapFreeText(&rec->comment);
  HeapFreeText(&rec->definition);
  DbFreeEnd(env, slot, mode, hd);
}

void DbPrtQVBlock(int32_t env, Entno slot) {
  const WgtRecord *hd = DbPrtBegin(env, slot, KIND_QVBLOCK, kSource, __LINE__);
  if (hd == nullptr) return;
  const auto *rec = reinterpret_cast<const QVBlockRec *>(hd);
  printf("%hu:QVBlock(%hu, %hu, %hu, %hu)\n", slot, hd->parent, static_cast<unsigned short>(rec->messageCount),
         static_cast<unsigned short>(rec->groupCount), static_cast<unsigned short>(hd->objectId));
}

// The kind's row of the entity database's dispatch table.
EntKindOps kQVBlockOps = {.gen = nullptr,
                                .copy = nullptr,
                                .copyChildren = nullptr,
                                .free = DbFreeQVBlock,
                                .print = DbPrtQVBlock,
                                .unlink = UnlinkQVBlockWgt,
                                .unlog = nullptr,
                                .copyTab = nullptr};
