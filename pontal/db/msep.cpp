// Menu separator records: a style word. Separators stand in no chain: their
// set holds them.
#include <cstdio>

#include "pontal/db/aeutils.h"
#include "pontal/db/appgendb.h"
#include "pontal/db/sets.h"
#include "pontal/db/wgtfuncs.h"
#include "pontal/db/wgtutil.h"

namespace {
constexpr const char *kSource = "msep";
}

Entno DbAddMSep(int32_t env, Entno window, Entno parent, const char *name, uint8_t flags, uint16_t style,
                const StdEnv *std) {
  auto *rec = static_cast<MSepRec *>(DbNewRecord(env, sizeof(MSepRec), window, parent, nullptr, name, std));
  if (rec == nullptr) return 0;
  rec->hd.flags = flags;
  rec->style = style;
  return DbLogNew(env, KIND_MSEP, 0, rec);
}

void DbFreeMSep(int32_t env, Entno slot, uint16_t mode, void *record) {
  WgtRecord *hd = DbFreeBegin(env, slot, record, kSource, __LINE__, true);
  if (hd == nullptr) return;
  hd->genState = GEN_RECORDED;
  DbFreeEnd(env, slot, mode, hd);
}

Entno DbCopyMSep(int32_t env, Entno source, Entno newParent) {
  char name[DB_NAME_MAX];
  Entno window = 0;
  WgtRecord *hd = DbCopyBegin(env, source, KIND_MSEP, newParent, kSource, __LINE__, name, &window);
  if (hd == nullptr) return 0;
  const Entno copy =
      DbAddMSep(env, window, newParent, name, hd->flags, reinterpret_cast<MSepRec *>(hd)->style, &hd->std);
  DbAssignNewWgtId(env, hd->resFileId, source, copy);
  return copy;
}

void DbPrtMSep(int32_t env, Entno slot) {
  const WgtRecord *hd = DbPrtBegin(env, slot, KIND_MSEP, kSource, __LINE__);
  if (hd == nullptr) return;
  printf("%hu:MSep(%hu ", slot, static_cast<unsigned short>(hd->flags));
}

namespace {
// A separator stands only in its set.
int32_t UnlinkSeparator(int32_t env, Entno slot) {
  const WgtRecord *rec = DbRecord(env, slot);
  if (rec != nullptr) DelSetRef(env, slot, rec->parent);
  return 0;
}
}  // namespace

// The kind's row of the entity database's dispatch table.
EntKindOps kMSepOps = {.gen = nullptr,
                                .copy = DbCopyMSep,
                                .copyChildren = nullptr,
                                .free = DbFreeMSep,
                                .print = DbPrtMSep,
                                .unlink = UnlinkSeparator,
                                .unlog = nullptr,
                                .copyTab = nullptr};
