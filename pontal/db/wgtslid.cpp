// Slider records: orientation, options, thc value and the range, step and
// value.
#include <cstdio>

#include "pontal/db/aeutils.h"
#include "pontal/db/appgendb.h"
#include "pontal/db/wgtfuncs.h"
#include "pontal/db/wgtutil.h"

namespace {
constexpr const char *kSource = "wgtslid";

void StoreValues(SliderRec *rec, uint16_t orientation, uint16_t options, uint32_t thc, const uint32_t *range) {
  rec->orientation = orientation;
  rec->options = options;
  rec->thc = thc;
  if (range != nullptr) {
    rec->minimum = range[0];
    rec->maximum = range[1];
    rec->step = range[2];
    rec->value = range[3];
  }
}
}  // namespace

Entno DbAddSlider(int32_t env, Entno window, Entno parent, const ResBox *box, const char *name, uint16_t orientation,
                  uint16_t options, uint32_t thc, const uint32_t *range, const StdEnv *std) {
  auto *rec = static_cast<SliderRec *>(DbNewRecord(env, sizeof(SliderRec), window, parent, box, name, std));
  if (rec == nullptr) return 0;
  StoreValues(rec, orientation, options, thc, range);
  return DbLogNew(env, KIND_SLIDER, 0, rec);
}

void DbReAddSlider(int32_t env, Entno slot, const ResBox *box, const char *name, uint16_t orientation,
                   uint16_t options, uint32_t thc, const uint32_t *range) {
  auto *rec = DbReAddBegin<SliderRec>(env, slot, KIND_SLIDER, kSource, __LINE__);
  if (rec == nullptr) return;
  if (box != nullptr) rec->hd.box = *box;
  DbReplaceText(rec->hd.name, name);
  StoreValues(rec, orientation, options, thc, range);
}

void DbFreeSlider(int32_t env, Entno slot, uint16_t mode, void *record) {
  WgtRecord *hd = DbFreeBegin(env, slot, record, kSource, __LINE__, true);
  if (hd != nullptr) DbFreeEnd(env, slot, mode, hd);
}

void DbMoveSlider(int32_t env, Entno slot) { DbMoveBox(env, slot, KIND_SLIDER, kSource, __LINE__); }

Entno DbCopySlider(int32_t env, Entno source, Entno newParent) {
  char name[DB_NAME_MAX];
  Entno window = 0;
  WgtRecord *hd = DbCopyBegin(env, source, KIND_SLIDER, newParent, kSource, __LINE__, name, &window);
  if (hd == nullptr) return 0;
  const auto *src = reinterpret_cast<SliderRec *>(hd);
  const uint32_t range[4] = {src->minimum, src->maximum, src->step, src->value};
  const Entno copy =
      DbAddSlider(env, window, newParent, &hd->box, name, src->orientation, src->options, src->thc, range, &hd->std);
  DbAssignNewWgtId(env, hd->resFileId, source, copy);
  return copy;
}

void DbPrtSlider(int32_t env, Entno slot) {
  const WgtRecord *hd = DbPrtBegin(env, slot, KIND_SLIDER, kSource, __LINE__);
  if (hd == nullptr) return;
  printf("%hu:Slider(%hu (%hd, %hd, %hd, %hd), %hu) %s\n", slot, hd->parent, hd->box.x, hd->box.y, hd->box.w,
         hd->box.h, reinterpret_cast<const SliderRec *>(hd)->options, DbShow(hd->name));
}

// The kind's row of the entity database's dispatch table.
EntKindOps kSliderOps = {.gen = nullptr,
                                .copy = DbCopySlider,
                                .copyChildren = nullptr,
                                .free = DbFreeSlider,
                                .print = DbPrtSlider,
                                .unlink = UnlinkCtrlWgt,
                                .unlog = UnLogCtrlWgt,
                                .copyTab = nullptr};
