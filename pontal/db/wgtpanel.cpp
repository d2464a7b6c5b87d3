// Panel records: mode, the chains of property sheets and controls, label and
// justification, tab order. Panels nested in panels stand in their window's
// panel chain behind their parent panel, not in a chain of their own.
#include <cstdio>

#include "pontal/db/aeutils.h"
#include "pontal/db/appgendb.h"
#include "pontal/db/travwgt.h"
#include "pontal/db/wgtfuncs.h"
#include "pontal/db/wgtutil.h"

namespace {
constexpr const char *kSource = "wgtpanel";
}

Entno DbAddPanel(int32_t env, Entno window, Entno parent, const ResBox *box, const char *name, StringRecord *label,
                 uint8_t mode, uint16_t justification, uint8_t flags, const StdEnv *std) {
  auto *rec = static_cast<PanelRec *>(DbNewRecord(env, sizeof(PanelRec), window, parent, box, name, std));
  if (rec == nullptr) return 0;
  rec->hd.flags = flags;
  DbTakeLabel(rec->label, label);
  rec->mode = mode;
  rec->justification = justification;
  return DbLogNew(env, KIND_PANEL, 0, rec);
}

void DbReAddPanel(int32_t env, Entno slot, const ResBox *box, const char *name, StringRecord *label, uint8_t mode,
                  uint16_t justification, uint8_t flags) {
  auto *rec = DbReAddBegin<PanelRec>(env, slot, KIND_PANEL, kSource, __LINE__);
  if (rec == nullptr) return;
  if (box != nullptr) rec->hd.box = *box;
  DbReplaceText(rec->hd.name, name);
  DbReplaceLabel(env, rec->label, label);
  rec->mode = mode;
  rec->justification = justification;
  rec->hd.flags = flags;
}

void DbFreePanel(int32_t env, Entno slot, uint16_t mode, void *record) {
  WgtRecord *hd = DbFreeBegin(env, slot, record, kSource, __LINE__, true);
  if (hd == nullptr) return;
  DbReleaseLabel(env, reinterpret_cast<PanelRec *>(hd)->label);
  DbFreeEnd(env, slot, mode, hd);
}

void DbMovePanel(int32_t env, Entno slot) { DbMoveBox(env, slot, KIND_PANEL, kSource, __LINE__); }

Entno DbCopyPanel(int32_t env, Entno source, Entno newParent) {
  char name[DB_NAME_MAX];
  Entno window = 0;
  WgtRecord *hd = DbCopyBegin(env, source, KIND_PANEL, newParent, kSource, __LINE__, name, &window);
  if (hd == nullptr) return 0;
  const auto *src = reinterpret_cast<PanelRec *>(hd);
  const Entno copy = DbAddPanel(env, window, newParent, &hd->box, name, DbCopyLabel(env, src->label, hd->resFileId),
                                src->mode, src->justification, hd->flags, &hd->std);
  DbAssignNewWgtId(env, hd->resFileId, source, copy);
  return copy;
}

void DbPrtPanel(int32_t env, Entno slot) {
  const WgtRecord *hd = DbPrtBegin(env, slot, KIND_PANEL, kSource, __LINE__);
  if (hd == nullptr) return;
  const auto *rec = reinterpret_cast<const PanelRec *>(hd);
  printf("%hu:Panel(%hu (%hd, %hd, %hd, %hd), %hu %s %hu %s\n", slot, hd->parent, hd->box.x, hd->box.y, hd->box.w,
         hd->box.h, rec->firstControl, DbLabelText(rec->label), rec->justification, DbShow(hd->name));
}

// The kind's row of the entity database's dispatch table.
EntKindOps kPanelOps = {.gen = nullptr,
                                .copy = DbCopyPanel,
                                .copyChildren = TravPanel,
                                .free = DbFreePanel,
                                .print = DbPrtPanel,
                                .unlink = UnlinkPanelWgt,
                                .unlog = UnLogPanelWgt,
                                .copyTab = nullptr};
