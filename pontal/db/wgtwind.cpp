// Window records: the chains of panels, QV menu areas, scrolled panels,
// property sheets and controls, title, icon, frame parts, mode, extent and
// option values, default and cancel buttons, tab order and flat tab list.
// A window is made hidden and is its own owning window; in the resource
// editor's environment the file's mode and user flags are kept apart and the
// live ones are 0.
#include <cstdio>

#include "pontal/db/aeutils.h"
#include "pontal/db/appgendb.h"
#include "pontal/db/travwgt.h"
#include "pontal/db/wgtfuncs.h"
#include "pontal/db/wgtutil.h"

namespace {
constexpr const char *kSource = "wgtwind";

void StoreValues(int32_t env, WindowRec *rec, StringRecord *label, uint32_t winParts, uint16_t mode,
                 const int16_t *minExtent, const uint32_t *gdaGdxGdy, uint16_t options, uint16_t cwn,
                 uint16_t userFlags) {
  DbReplaceLabel(env, rec->label, label);
  rec->winParts = winParts;
  rec->mode = mode;
  rec->userFlags = userFlags;
  if (DbIsResed(env) != 0) {
    rec->modeAsEdited = mode;
    rec->userFlagsAsEdited = userFlags;
    rec->mode = 0;
    rec->userFlags = 0;
  }
  if (minExtent != nullptr) {
    rec->minWidth = minExtent[0];
    rec->minHeight = minExtent[1];
  }
  if (gdaGdxGdy != nullptr) {
    rec->gda = gdaGdxGdy[0];
    rec->gdx = gdaGdxGdy[1];
    rec->gdy = gdaGdxGdy[2];
  }
  rec->options = options;
  rec->cwn = cwn;
  rec->hd.flags = 0;
  rec->hd.std.visibility = 1;
}
}  // namespace

Entno DbAddWindow(int32_t env, Entno parent, const ResBox *box, const char *name, StringRecord *label,
                  uint32_t winParts, uint16_t mode, const int16_t *minExtent, const uint32_t *gdaGdxGdy,
                  uint16_t options, uint16_t cwn, const char *icon, uint16_t userFlags, const StdEnv *std) {
  auto *rec = static_cast<WindowRec *>(DbNewRecord(env, sizeof(WindowRec), 0, parent, box, name, std));
  if (rec == nullptr) return 0;
  rec->icon = HeapStrdupNonEmpty(icon);
  StoreValues(env, rec, label, winParts, mode, minExtent, gdaGdxGdy, options, cwn, userFlags);
  const Entno slot = DbLogNew(env, KIND_WINDOW, 0, rec);
  if (slot == 0) return 0;
  rec->hd.window = slot;
  return slot;
}

void DbReAddWindow(int32_t env, Entno slot, const ResBox *box, const char *name, StringRecord *label,
                   uint32_t winParts, uint16_t mode, const int16_t *minExtent, const uint32_t *gdaGdxGdy,
                   uint16_t options, uint16_t cwn, const char *icon, uint16_t userFlags) {
  auto *rec = DbReAddBegin<WindowRec>(env, slot, KIND_WINDOW, kSource, __LINE__);
  if (rec == nullptr) return;
  if (box != nullptr) rec->hd.box = *box;
  DbReplaceText(rec->hd.name, name);
  DbReplaceText(rec->icon, icon);
  StoreValues(env, rec, label, winParts, mode, minExtent, gdaGdxGdy, options, cwn, userFlags);
}

void DbFreeWindow(int32_t env, Entno slot, uint16_t mode, void *record) {
  WgtRecord *hd = DbFreeBegin(env, slot, record, kSource, __LINE__, true);
  if (hd == nullptr) return;
  auto *rec = reinterpret_cast<WindowRec *>(hd);
  DbReleaseLabel(env, rec->label);
  HeapFreeText(&rec->icon);
  if (rec->linearTabList != nullptr) Array_Dispose(rec->linearTabList);
  rec->linearTabList = nullptr;
  DbFreeEnd(env, slot, mode, hd);
}

void DbMoveWindow(int32_t env, Entno slot) { DbMoveBox(env, slot, KIND_WINDOW, kSource, __LINE__); }

Entno DbCopyWindow(int32_t env, Entno source, Entno newParent) {
  char name[DB_NAME_MAX];
  Entno window = 0;
  WgtRecord *hd = DbCopyBegin(env, source, KIND_WINDOW, newParent, kSource, __LINE__, name, &window);
  if (hd == nullptr) return 0;
  const auto *src = reinterpret_cast<WindowRec *>(hd);
  const bool resed = DbIsResed(env) != 0;
  const int16_t minExtent[2] = {src->minWidth, src->minHeight};
  const uint32_t gda[3] = {src->gda, src->gdx, src->gdy};
  const Entno copy =
      DbAddWindow(env, newParent, &hd->box, name, DbCopyLabel(env, src->label, hd->resFileId), src->winParts,
                  resed ? src->modeAsEdited : src->mode, minExtent, gda, src->options, src->cwn, src->icon,
                  resed ? src->userFlagsAsEdited : src->userFlags, &hd->std);
  DbAssignNewWgtId(env, hd->resFileId, 0, copy);
  return copy;
}

void DbPrtWindow(int32_t env, Entno slot) {
  const WgtRecord *hd = DbPrtBegin(env, slot, KIND_WINDOW, kSource, __LINE__);
  if (hd == nullptr) return;
  const auto *rec = reinterpret_cast<const WindowRec *>(hd);
  printf("%hu:Window(%hu (%hd, %hd, %hd, %hd), (%hu %hu %hu %hu) (%hd %hd %hd %hd) %s\n", slot, hd->parent, hd->box.x,
         hd->box.y, hd->box.w, hd->box.h, rec->mode, rec->options, rec->cwn, rec->userFlags, rec->minWidth,
         rec->minHeight, static_cast<short>(rec->defaultButton), static_cast<short>(rec->cancelButton),
         DbLabelText(rec->label));
}

// The kind's row of the entity database's dispatch table.
EntKindOps kWindowOps = {.gen = nullptr,
                                .copy = DbCopyWindow,
                                .copyChildren = TravWindow,
                                .free = DbFreeWindow,
                                .print = DbPrtWindow,
                                .unlink = UnlinkWinWgt,
                                .unlog = nullptr,
                                .copyTab = nullptr};
