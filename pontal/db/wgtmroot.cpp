// Menu root records: the menu type (0 menu bar, 1 pop-up) and the top-level
// set of the menu tree. A menu root has no box and starts with flags 1; the
// set is an entity of its own that freeing the root does not touch.
#include <cstdio>

#include "pontal/db/aeutils.h"
#include "pontal/db/appgendb.h"
#include "pontal/db/sets.h"
#include "pontal/db/travwgt.h"
#include "pontal/db/wgtfuncs.h"
#include "pontal/db/wgtutil.h"

namespace {
constexpr const char *kSource = "wgtmroot";
}

Entno DbAddMenuRoot(int32_t env, Entno window, Entno parent, const char *name, uint16_t type, Entno set,
                    const StdEnv *std) {
  auto *rec = static_cast<MenuRootRec *>(DbNewRecord(env, sizeof(MenuRootRec), window, parent, nullptr, name, std));
  if (rec == nullptr) return 0;
  rec->hd.flags = 1;
  rec->type = type;
  rec->set = set;
  return DbLogNew(env, KIND_MENUROOT, 0, rec);
}

void DbFreeMenuRoot(int32_t env, Entno slot, uint16_t mode, void *record) {
  WgtRecord *hd = DbFreeBegin(env, slot, record, kSource, __LINE__, true);
  if (hd != nullptr) DbFreeEnd(env, slot, mode, hd);
}

Entno DbCopyMenuRoot(int32_t env, Entno source, Entno newParent) {
  char name[DB_NAME_MAX];
  Entno window = 0;
  WgtRecord *hd = DbCopyBegin(env, source, KIND_MENUROOT, newParent, kSource, __LINE__, name, &window);
  if (hd == nullptr) return 0;
  // A copy is always a menu bar; the tree walk fills its set afterwards.
  const Entno copy = DbAddMenuRoot(env, window, newParent, name, 0, 0, &hd->std);
  if (copy == 0) return 0;
  DbAssignNewWgtId(env, hd->resFileId, source, copy);
  char setName[DB_NAME_MAX] = "";
  GetNewWgtName(env, KIND_SET, copy, setName);
  StdEnv std{};
  GetDefaultStdEnv(KIND_SET, &std);
  const Entno set = DbAddSet(env, window, &std, setName, copy, copy, 0, 1);
  if (WgtRecord *setHd = DbRecord(env, set)) setHd->resFileId = hd->resFileId;
  DbRecOfKind<MenuRootRec>(env, copy, KIND_MENUROOT)->set = set;
  return copy;
}

void DbPrtMenuRoot(int32_t env, Entno slot) {
  const WgtRecord *hd = DbPrtBegin(env, slot, KIND_MENUROOT, kSource, __LINE__);
  if (hd == nullptr) return;
  const auto *rec = reinterpret_cast<const MenuRootRec *>(hd);
  printf("%hu:MenuRoot(%hu, %hu, %hu)\n", slot, hd->parent, rec->type, rec->set);
}

// The kind's row of the entity database's dispatch table.
EntKindOps kMenuRootOps = {.gen = nullptr,
                                .copy = DbCopyMenuRoot,
                                .copyChildren = TravMenuItem,
                                .free = DbFreeMenuRoot,
                                .print = DbPrtMenuRoot,
                                .unlink = UnlinkCtrlWgt,
                                .unlog = nullptr,
                                .copyTab = nullptr};
