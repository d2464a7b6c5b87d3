// Pull-up menu bar records: the state of the bar that the pull-up interface
// keeps (entry lists, current choices, menus and the heap labels of the
// second-list entries, owned by the record); a copy takes only the head.
#include "pontal/db/aeutils.h"
#include "pontal/db/appgendb.h"
#include "pontal/db/wgtfuncs.h"
#include "pontal/db/wgtutil.h"

namespace {
constexpr const char *kSource = "wgtpumnu";
}

Entno DbAddPUMenu(int32_t env, Entno window, Entno parent, const ResBox *box, const char *name, const StdEnv *std) {
  auto *rec = static_cast<PUMenuRec *>(DbNewRecord(env, sizeof(PUMenuRec), window, parent, box, name, std));
  if (rec == nullptr) return 0;
  rec->choiceNoIndex = -1;
  return DbLogNew(env, KIND_PUMENU, 0, rec);
}

Entno DbCopyPUMenu(int32_t env, Entno source, Entno newParent) {
  return DbCopyHeadOnly(env, source, KIND_PUMENU, newParent, kSource, __LINE__, DbAddPUMenu);
}

void DbPrtPUMenu(int32_t env, Entno slot) { DbPrtHeadLine(env, slot, KIND_PUMENU, kSource, __LINE__, "PUMenu"); }

void DbFreePUMenu(int32_t env, Entno slot, uint16_t mode, void *record) {
  DbFreeRunTimeKind(env, slot, mode, record, kSource, __LINE__, [](int32_t, void *record) {
    auto *rec = static_cast<PUMenuRec *>(record);
    // Every entry's label: the list may have shrunk since one was set.
    for (char *&label : rec->labels) HeapFreeText(&label);
  });
}

// The kind's row of the entity database's dispatch table.
EntKindOps kPUMenuOps = {.gen = nullptr,
                                .copy = DbCopyPUMenu,
                                .copyChildren = nullptr,
                                .free = DbFreePUMenu,
                                .print = DbPrtPUMenu,
                                .unlink = UnlinkCtrlWgt,
                                .unlog = UnLogCtrlWgt,
                                .copyTab = nullptr};
