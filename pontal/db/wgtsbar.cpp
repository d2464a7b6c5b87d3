// Scroll bar records: range, thumb size, step, thc and bdc values. The
// position starts at the minimum on every add and re-add.
#include <cstdio>

#include "pontal/db/aeutils.h"
#include "pontal/db/appgendb.h"
#include "pontal/db/wgtfuncs.h"
#include "pontal/db/wgtutil.h"

namespace {
constexpr const char *kSource = "wgtsbar";

void StoreRange(ScrollBarRec *rec, uint32_t minimum, uint32_t maximum, uint32_t thumbSize, uint32_t step,
                uint32_t thc, uint32_t bdc) {
  rec->minimum = minimum;
  rec->maximum = maximum;
  rec->thumbSize = thumbSize;
  rec->step = step;
  rec->thc = thc;
  rec->bdc = bdc;
  rec->position = minimum;
}
}  // namespace

Entno DbAddScrollBar(int32_t env, Entno window, Entno parent, const ResBox *box, const char *name, uint32_t minimum,
                     uint32_t maximum, uint32_t thumbSize, uint32_t step, uint32_t thc, uint32_t bdc,
                     const StdEnv *std) {
  auto *rec = static_cast<ScrollBarRec *>(DbNewRecord(env, sizeof(ScrollBarRec), window, parent, box, name, std));
  if (rec == nullptr) return 0;
  StoreRange(rec, minimum, maximum, thumbSize, step, thc, bdc);
  return DbLogNew(env, KIND_SCROLLBAR, 0, rec);
}

void DbReAddScrollBar(int32_t env, Entno slot, const ResBox *box, const char *name, uint32_t minimum,
                      uint32_t maximum, uint32_t thumbSize, uint32_t step, uint32_t thc, uint32_t bdc) {
  auto *rec = DbReAddBegin<ScrollBarRec>(env, slot, KIND_SCROLLBAR, kSource, __LINE__);
  if (rec == nullptr) return;
  if (box != nullptr) rec->hd.box = *box;
  DbReplaceText(rec->hd.name, name);
  StoreRange(rec, minimum, maximum, thumbSize, step, thc, bdc);
}

void DbFreeScrollBar(int32_t env, Entno slot, uint16_t mode, void *record) {
  WgtRecord *hd = DbFreeBegin(env, slot, record, kSource, __LINE__, true);
  if (hd != nullptr) DbFreeEnd(env, slot, mode, hd);
}

void DbMoveScrollBar(int32_t env, Entno slot) { DbMoveBox(env, slot, KIND_SCROLLBAR, kSource, __LINE__); }

Entno DbCopyScrollBar(int32_t env, Entno source, Entno newParent) {
  char name[DB_NAME_MAX];
  Entno window = 0;
  WgtRecord *hd = DbCopyBegin(env, source, KIND_SCROLLBAR, newParent, kSource, __LINE__, name, &window);
  if (hd == nullptr) return 0;
  const auto *src = reinterpret_cast<ScrollBarRec *>(hd);
  const Entno copy = DbAddScrollBar(env, window, newParent, &hd->box, name, src->minimum, src->maximum,
                                    src->thumbSize, src->step, src->thc, src->bdc, &hd->std);
  DbAssignNewWgtId(env, hd->resFileId, source, copy);
  return copy;
}

void DbPrtScrollBar(int32_t env, Entno slot) {
  const WgtRecord *hd = DbPrtBegin(env, slot, KIND_SCROLLBAR, kSource, __LINE__);
  if (hd == nullptr) return;
  const auto *rec = reinterpret_cast<const ScrollBarRec *>(hd);
  printf("%hu:ScrollBar(%hu (%hd, %hd, %hd, %hd), %d %d %d %d %d %d\n", slot, hd->parent, hd->box.x, hd->box.y,
         hd->box.w, hd->box.h, static_cast<int>(rec->minimum), static_cast<int>(rec->maximum),
         static_cast<int>(rec->thumbSize), static_cast<int>(rec->step), static_cast<int>(rec->thc),
         static_cast<int>(rec->bdc));
}

// The kind's row of the entity database's dispatch table.
EntKindOps kScrollBarOps = {.gen = nullptr,
                                .copy = DbCopyScrollBar,
                                .copyChildren = nullptr,
                                .free = DbFreeScrollBar,
                                .print = DbPrtScrollBar,
                                .unlink = UnlinkCtrlWgt,
                                .unlog = UnLogCtrlWgt,
                                .copyTab = nullptr};
