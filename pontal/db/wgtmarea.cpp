// QV menu area records: layout (as set and as created), mode, item width and
// separation, and the second box and item order that the QV menu layout
// fills. The only QV kind with a box; generated as an empty embedded window.
#include <cstdio>

#include "pontal/db/aeutils.h"
#include "pontal/db/appgendb.h"
#include "pontal/db/wgtfuncs.h"
#include "pontal/db/wgtutil.h"

namespace {
constexpr const char *kSource = "wgtmarea";
}

Entno DbAddQVMenuArea(int32_t env, Entno window, Entno parent, const ResBox *box, const char *name, uint8_t layout,
                      uint8_t mode, uint32_t itemWidth, uint32_t separation, int32_t position, const StdEnv *std) {
  auto *rec = static_cast<QVMenuAreaRec *>(DbNewRecord(env, sizeof(QVMenuAreaRec), window, parent, box, name, std));
  if (rec == nullptr) return 0;
  rec->layout = layout;
  rec->layoutAtCreation = layout;
  rec->mode = mode;
  rec->itemWidth = itemWidth;
  rec->separation = separation;
  return DbLogNew(env, KIND_QVMENUAREA, position, rec);
}

void DbReAddQVMenuArea(int32_t env, Entno slot, const ResBox *box, const char *name, uint8_t layout, uint8_t mode,
                       uint32_t itemWidth, uint32_t separation) {
  auto *rec = DbReAddBegin<QVMenuAreaRec>(env, slot, KIND_QVMENUAREA, kSource, __LINE__);
  if (rec == nullptr) return;
  if (box != nullptr) rec->hd.box = *box;
  DbReplaceText(rec->hd.name, name);
  rec->layout = layout;
  rec->mode = mode;
  rec->itemWidth = itemWidth;
  rec->separation = separation;
}

void DbFreeQVMenuArea(int32_t env, Entno slot, uint16_t mode, void *record) {
  WgtRecord *hd = DbFreeBegin(env, slot, record, kSource, __LINE__, true);
  if (hd == nullptr) return;
  DbDisposeArray(reinterpret_cast<QVMenuAreaRec *>(hd)->itemOrder);
  DbFreeEnd(env, slot, mode, hd);
}

void DbPrtQVMenuArea(int32_t env, Entno slot) {
  const WgtRecord *hd = DbPrtBegin(env, slot, KIND_QVMENUAREA, kSource, __LINE__);
  if (hd != nullptr) printf("%hu:QVMenuArea(%hu)\n", slot, hd->parent);
}

// The kind's row of the entity database's dispatch table.
EntKindOps kQVMenuAreaOps = {.gen = nullptr,
                                .copy = nullptr,
                                .copyChildren = nullptr,
                                .free = DbFreeQVMenuArea,
                                .print = DbPrtQVMenuArea,
                                .unlink = UnlinkQVMenuAreaWgt,
                                .unlog = nullptr,
                                .copyTab = nullptr};
