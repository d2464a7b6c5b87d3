// Draw area records: the head alone; the flags byte is always 0.
#include <cstdio>

#include "pontal/db/aeutils.h"
#include "pontal/db/appgendb.h"
#include "pontal/db/wgtfuncs.h"
#include "pontal/db/wgtutil.h"

namespace {
constexpr const char *kSource = "wgtdraw";
}

Entno DbAddDrawArea(int32_t env, Entno window, Entno parent, const ResBox *box, const char *name, const StdEnv *std) {
  auto *rec = static_cast<DrawAreaRec *>(DbNewRecord(env, sizeof(DrawAreaRec), window, parent, box, name, std));
  if (rec == nullptr) return 0;
  return DbLogNew(env, KIND_DRAWAREA, 0, rec);
}

void DbReAddDrawArea(int32_t env, Entno slot, const ResBox *box, const char *name) {
  auto *rec = DbReAddBegin<DrawAreaRec>(env, slot, KIND_DRAWAREA, kSource, __LINE__);
  if (rec == nullptr) return;
  if (box != nullptr) rec->hd.box = *box;
  DbReplaceText(rec->hd.name, name);
  rec->hd.flags = 0;
}

void DbFreeDrawArea(int32_t env, Entno slot, uint16_t mode, void *record) {
  WgtRecord *hd = DbFreeBegin(env, slot, record, kSource, __LINE__, true);
  if (hd != nullptr) DbFreeEnd(env, slot, mode, hd);
}

void DbMoveDrawArea(int32_t env, Entno slot) { DbMoveBox(env, slot, KIND_DRAWAREA, kSource, __LINE__); }

Entno DbCopyDrawArea(int32_t env, Entno source, Entno newParent) {
  char name[DB_NAME_MAX];
  Entno window = 0;
  WgtRecord *hd = DbCopyBegin(env, source, KIND_DRAWAREA, newParent, kSource, __LINE__, name, &window);
  if (hd == nullptr) return 0;
  const Entno copy = DbAddDrawArea(env, window, newParent, &hd->box, name, &hd->std);
  DbAssignNewWgtId(env, hd->resFileId, source, copy);
  return copy;
}

void DbPrtDrawArea(int32_t env, Entno slot) {
  const WgtRecord *hd = DbPrtBegin(env, slot, KIND_DRAWAREA, kSource, __LINE__);
  if (hd == nullptr) return;
  printf("%hu:DrawArea(%hu, (%hd, %hd, %hd, %hd), %s\n", slot, hd->parent, hd->box.x, hd->box.y, hd->box.w, hd->box.h,
         DbShow(hd->name));
}

// The kind's row of the entity database's dispatch table.
EntKindOps kDrawAreaOps = {.gen = nullptr,
                                .copy = DbCopyDrawArea,
                                .copyChildren = nullptr,
                                .free = DbFreeDrawArea,
                                .print = DbPrtDrawArea,
                                .unlink = UnlinkCtrlWgt,
                                .unlog = UnLogCtrlWgt,
                                .copyTab = nullptr};
