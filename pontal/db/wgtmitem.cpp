// QV menu item records: value, area link, label and second label. In a menu
// of type 2 every item after the first shows the first item's label and
// keeps its own text as second label.
#include <cstdio>

#include "pontal/db/aeutils.h"
#include "pontal/db/appgendb.h"
#include "pontal/db/wgtfuncs.h"
#include "pontal/db/wgtutil.h"

namespace {
constexpr const char *kSource = "wgtmitem";

void ApplyModeTwoLabels(int32_t env, Entno slot, QVMenuItemRec *item) {
  const auto *menu = DbRecOfKind<QVMenuRec>(env, item->hd.parent, KIND_QVMENU);
  if (menu == nullptr || menu->type != 2 || menu->firstItem == slot) return;
  const auto *first = DbRecOfKind<QVMenuItemRec>(env, menu->firstItem, KIND_QVMENUITEM);
  if (first == nullptr) return;
  if (item->label != nullptr) {
    DbTakeLabel(item->label2, DbCopyLabel(env, item->label, item->label->resFileId));
    DbReleaseLabel(env, item->label);
  }
  if (first->label != nullptr) DbTakeLabel(item->label, DbCopyLabel(env, first->label, first->label->resFileId));
}
}  // namespace

Entno DbAddQVMenuItem(int32_t env, Entno window, Entno parent, const char *name, StringRecord *label, uint32_t value,
                      int32_t position, const StdEnv *std) {
  auto *rec = static_cast<QVMenuItemRec *>(DbNewRecord(env, sizeof(QVMenuItemRec), window, parent, nullptr, name, std));
  if (rec == nullptr) return 0;
  DbTakeLabel(rec->label, label);
  rec->value = value;
  const Entno slot = DbLogNew(env, KIND_QVMENUITEM, position, rec);
  if (slot == 0) return 0;
  ApplyModeTwoLabels(env, slot, rec);
  return slot;
}

void DbReAddQVMenuItem(int32_t env, Entno slot, const char *name, StringRecord *label, uint32_t value) {
  auto *rec = DbReAddBegin<QVMenuItemRec>(env, slot, KIND_QVMENUITEM, kSource, __LINE__);
  if (rec == nullptr) return;
  DbReplaceText(rec->hd.name, name);
  DbReplaceLabel(env, rec->label, label);
  rec->value = value;
}

void DbFreeQVMenuItem(int32_t env, Entno slot, uint16_t mode, void *record) {
  WgtRecord *hd = DbFreeBegin(env, slot, record, kSource, __LINE__, true);
  if (hd == nullptr) return;
  auto *rec = reinterpret_cast<QVMenuItemRec *>(hd);
  DbReleaseLabel(env, rec->label);
  DbReleaseLabel(env, rec->label2);
  DbFreeEnd(env, slot, mode, hd);
}

void DbPrtQVMenuItem(int32_t env, Entno slot) {
  const WgtRecord *hd = DbPrtBegin(env, slot, KIND_QVMENUITEM, kSource, __LINE__);
  if (hd != nullptr) printf("%hu:QVMenuItem(%hu)\n", slot, hd->parent);
}

// The kind's row of the entity database's dispatch table.
EntKindOps kQVMenuItemOps = {.gen = nullptr,
                                .copy = nullptr,
                                .copyChildren = nullptr,
                                .free = DbFreeQVMenuItem,
                                .print = DbPrtQVMenuItem,
                                .unlink = UnlinkQVMenuItemWgt,
                                .unlog = nullptr,
                                .copyTab = nullptr};
