// Icon area records: an icon name; the flags byte is the caller's.
#include <cstdio>

#include "pontal/db/aeutils.h"
#include "pontal/db/appgendb.h"
#include "pontal/db/wgtfuncs.h"
#include "pontal/db/wgtutil.h"

namespace {
constexpr const char *kSource = "wgtiarea";
}

Entno DbAddIconArea(int32_t env, Entno window, Entno parent, const ResBox *box, const char *name, const char *icon,
                    uint8_t flags, const StdEnv *std) {
  auto *rec = static_cast<IconAreaRec *>(DbNewRecord(env, sizeof(IconAreaRec), window, parent, box, name, std));
  if (rec == nullptr) return 0;
  rec->hd.flags = flags;
  rec->icon = HeapStrdupNonEmpty(icon);
  return DbLogNew(env, KIND_ICONAREA, 0, rec);
}

void DbReAddIconArea(int32_t env, Entno slot, const ResBox *box, const char *name, const char *icon) {
  auto *rec = DbReAddBegin<IconAreaRec>(env, slot, KIND_ICONAREA, kSource, __LINE__);
  if (rec == nullptr) return;
  if (box != nullptr) rec->hd.box = *box;
  DbReplaceText(rec->hd.name, name);
  DbReplaceText(rec->icon, icon);
}

void DbFreeIconArea(int32_t env, Entno slot, uint16_t mode, void *record) {
  WgtRecord *hd = DbFreeBegin(env, slot, record, kSource, __LINE__, true);
  if (hd == nullptr) return;
  HeapFreeText(&reinterpret_cast<IconAreaRec *>(hd)->icon);
  DbFreeEnd(env, slot, mode, hd);
}

void DbMoveIconArea(int32_t env, Entno slot) { DbMoveBox(env, slot, KIND_ICONAREA, kSource, __LINE__); }

Entno DbCopyIconArea(int32_t env, Entno source, Entno newParent) {
  char name[DB_NAME_MAX];
  Entno window = 0;
  WgtRecord *hd = DbCopyBegin(env, source, KIND_ICONAREA, newParent, kSource, __LINE__, name, &window);
  if (hd == nullptr) return 0;
  const Entno copy = DbAddIconArea(env, window, newParent, &hd->box, name, reinterpret_cast<IconAreaRec *>(hd)->icon,
                                   hd->flags, &hd->std);
  DbAssignNewWgtId(env, hd->resFileId, source, copy);
  return copy;
}

void DbPrtIconArea(int32_t env, Entno slot) {
  const WgtRecord *hd = DbPrtBegin(env, slot, KIND_ICONAREA, kSource, __LINE__);
  if (hd == nullptr) return;
  printf("%hu:IconArea(%hu, (%hd, %hd, %hd, %hd), %s %s)\n", slot, hd->parent, hd->box.x, hd->box.y, hd->box.w,
         hd->box.h, DbShow(reinterpret_cast<const IconAreaRec *>(hd)->icon), DbShow(hd->name));
}

// The kind's row of the entity database's dispatch table.
EntKindOps kIconAreaOps = {.gen = nullptr,
                                .copy = DbCopyIconArea,
                                .copyChildren = nullptr,
                                .free = DbFreeIconArea,
                                .print = DbPrtIconArea,
                                .unlink = UnlinkCtrlWgt,
                                .unlog = UnLogCtrlWgt,
                                .copyTab = nullptr};
