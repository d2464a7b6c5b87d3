// Scrolled panel records: the control chain, scroll flags, work extent and
// tab order. Windows held as MDI children stand in the environment's window
// list, not in a chain of the scrolled panel.
#include <cstdio>

#include "pontal/db/aeutils.h"
#include "pontal/db/appgendb.h"
#include "pontal/db/travwgt.h"
#include "pontal/db/wgtfuncs.h"
#include "pontal/db/wgtutil.h"

namespace {
constexpr const char *kSource = "wgtspanl";

void StoreValues(SPanlRec *rec, uint16_t scrollFlags, const int16_t *workExtent, uint8_t flags) {
  rec->scrollFlags = scrollFlags;
  if (workExtent != nullptr) {
    rec->workWidth = workExtent[0];
    rec->workHeight = workExtent[1];
  }
  rec->hd.flags = flags;
}
}  // namespace

Entno DbAddSPanl(int32_t env, Entno window, Entno parent, const ResBox *box, const char *name, uint16_t scrollFlags,
                 const int16_t *workExtent, uint8_t flags, const StdEnv *std) {
  auto *rec = static_cast<SPanlRec *>(DbNewRecord(env, sizeof(SPanlRec), window, parent, box, name, std));
  if (rec == nullptr) return 0;
  StoreValues(rec, scrollFlags, workExtent, flags);
  return DbLogNew(env, KIND_SPANL, 0, rec);
}

void DbReAddSPanl(int32_t env, Entno slot, const ResBox *box, const char *name, uint16_t scrollFlags,
                  const int16_t *workExtent, uint8_t flags) {
  auto *rec = DbReAddBegin<SPanlRec>(env, slot, KIND_SPANL, kSource, __LINE__);
  if (rec == nullptr) return;
  if (box != nullptr) rec->hd.box = *box;
  DbReplaceText(rec->hd.name, name);
  StoreValues(rec, scrollFlags, workExtent, flags);
}

void DbFreeSPanl(int32_t env, Entno slot, uint16_t mode, void *record) {
  WgtRecord *hd = DbFreeBegin(env, slot, record, kSource, __LINE__, true);
  if (hd != nullptr) DbFreeEnd(env, slot, mode, hd);
}

void DbMoveSPanl(int32_t env, Entno slot) { DbMoveBox(env, slot, KIND_SPANL, kSource, __LINE__); }

Entno DbCopySPanl(int32_t env, Entno source, Entno newParent) {
  char name[DB_NAME_MAX];
  Entno window = 0;
  WgtRecord *hd = DbCopyBegin(env, source, KIND_SPANL, newParent, kSource, __LINE__, name, &window);
  if (hd == nullptr) return 0;
  const auto *src = reinterpret_cast<SPanlRec *>(hd);
  const int16_t work[2] = {src->workWidth, src->workHeight};
  const Entno copy =
      DbAddSPanl(env, window, newParent, &hd->box, name, src->scrollFlags, work, hd->flags, &hd->std);
  DbAssignNewWgtId(env, hd->resFileId, source, copy);
  return copy;
}

void DbPrtSPanl(int32_t env, Entno slot) {
  const WgtRecord *hd = DbPrtBegin(env, slot, KIND_SPANL, kSource, __LINE__);
  if (hd == nullptr) return;
  const auto *rec = reinterpret_cast<const SPanlRec *>(hd);
  printf("%hu:SPanl(%hu (%hd, %hd, %hd, %hd), %hu %hu (%hd %hd) (%hd %hd) (%hd %hd) (%hd %hd) %s\n", slot,
         hd->parent, hd->box.x, hd->box.y, hd->box.w, hd->box.h, rec->firstControl, rec->scrollFlags, rec->workWidth,
         rec->workHeight, hd->box.x, hd->box.y, hd->box.w, hd->box.h, static_cast<short>(hd->flags),
         static_cast<short>(hd->genState), DbShow(hd->name));
}

// The kind's row of the entity database's dispatch table.
EntKindOps kSPanlOps = {.gen = nullptr,
                                .copy = DbCopySPanl,
                                .copyChildren = TravSPanl,
                                .free = DbFreeSPanl,
                                .print = DbPrtSPanl,
                                .unlink = UnlinkSPanlWgt,
                                .unlog = nullptr,
                                .copyTab = nullptr};
