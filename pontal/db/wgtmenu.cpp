// QV menu records: the panel, comment, ard value and position number, type,
// value, lpr and dit values, area link, and the item chain with its count.
// Menus of one group are numbered in chain order, in two sequences split by
// their ard value, after every add.
#include <cstdio>

#include "pontal/db/aeutils.h"
#include "pontal/db/appgendb.h"
#include "pontal/db/wgtfuncs.h"
#include "pontal/db/wgtutil.h"

namespace {
constexpr const char *kSource = "wgtmenu";

void StoreValues(QVMenuRec *rec, const char *comment, uint32_t ard, uint32_t value, uint32_t type, uint32_t lpr,
                 uint32_t dit) {
  DbReplaceText(rec->comment, comment);
  rec->ard = ard;
  rec->value = value;
  rec->type = type;
  rec->lpr = lpr;
  rec->dit = dit;
}
}  // namespace

Entno DbAddQVMenu(int32_t env, Entno window, Entno parent, const char *name, const char *comment, uint32_t ard,
                  uint32_t value, uint32_t type, uint32_t lpr, uint32_t dit, int32_t position, const StdEnv *std) {
  auto *rec = static_cast<QVMenuRec *>(DbNewRecord(env, sizeof(QVMenuRec), window, parent, nullptr, name, std));
  if (rec == nullptr) return 0;
  StoreValues(rec, comment, ard, value, type, lpr, dit);
  const Entno slot = DbLogNew(env, KIND_QVMENU, position, rec);
  DbQVMenuSetPosition(env, parent);
  return slot;
}

void DbReAddQVMenu(int32_t env, Entno slot, const char *name, const char *comment, uint32_t ard, uint32_t value,
                   uint32_t type, uint32_t lpr, uint32_t dit) {
  auto *rec = DbReAddBegin<QVMenuRec>(env, slot, KIND_QVMENU, kSource, __LINE__);
  if (rec == nullptr) return;
  rec->hd.flags = 0;
  DbReplaceText(rec->hd.name, name);
  StoreValues(rec, comment, ard, value, type, lpr, dit);
}

int32_t DbQVMenuSetPosition(int32_t env, Entno group) {
  const auto *rec = DbRecOfKind<QVMenuGroupRec>(env, group, KIND_QVMENUGROUP);
  if (group == 0 || rec == nullptr) return -1;
  for (uint32_t ard = 0; ard <= 1; ++ard) {
    uint32_t number = 1;
    for (Entno m = rec->firstMenu; m != 0;) {
      auto *menu = DbRecOfKind<QVMenuRec>(env, m, KIND_QVMENU);
      if (menu == nullptr) break;
      if (menu->ard == ard) menu->position = number++;
      m = menu->hd.next;
    }
  }
  return 0;
}

void DbFreeQVMenu(int32_t env, Entno slot, uint16_t mode, void *record) {
  WgtRecord *hd = DbFreeBegin(env, slot, record, kSource, __LINE__, false);
  if (hd == nullptr) return;
  HeapFreeText(&reinterpret_cast<QVMenuRec *>(hd)->comment);
  hd->genState = GEN_RECORDED;
  DbFreeEnd(env, slot, mode, hd);
}

void DbPrtQVMenu(int32_t env, Entno slot) {
  const WgtRecord *hd = DbPrtBegin(env, slot, KIND_QVMENU, kSource, __LINE__);
  if (hd != nullptr) printf("%hu:QVMenu(%hu)\n", slot, static_cast<unsigned short>(hd->flags));
}

// The kind's row of the entity database's dispatch table.
EntKindOps kQVMenuOps = {.gen = nullptr,
                                .copy = nullptr,
                                .copyChildren = nullptr,
                                .free = DbFreeQVMenu,
                                .print = DbPrtQVMenu,
                                .unlink = UnlinkQVMenuWgt,
                                .unlog = nullptr,
                                .copyTab = nullptr};
