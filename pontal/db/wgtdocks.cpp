// Dock server records: side flags, thickness and owner, which the dock
// interface fills at run-time creation; a copy takes only the head.
#include "pontal/db/aeutils.h"
#include "pontal/db/appgendb.h"
#include "pontal/db/wgtfuncs.h"
#include "pontal/db/wgtutil.h"

namespace {
constexpr const char *kSource = "wgtdocks";
}

Entno DbAddDockServer(int32_t env, Entno window, Entno parent, const ResBox *box, const char *name, const StdEnv *std) {
  return DbAddRunTimeKind(env, KIND_DOCKSERVER, sizeof(DockServerRec), window, parent, box, name, std);
}

Entno DbCopyDockServer(int32_t env, Entno source, Entno newParent) {
  return DbCopyHeadOnly(env, source, KIND_DOCKSERVER, newParent, kSource, __LINE__, DbAddDockServer);
}

void DbPrtDockServer(int32_t env, Entno slot) { DbPrtHeadLine(env, slot, KIND_DOCKSERVER, kSource, __LINE__, "DockServer"); }

void DbFreeDockServer(int32_t env, Entno slot, uint16_t mode, void *record) {
  DbFreeRunTimeKind(env, slot, mode, record, kSource, __LINE__, nullptr);
}

// The kind's row of the entity database's dispatch table.
EntKindOps kDockServerOps = {.gen = nullptr,
                                .copy = DbCopyDockServer,
                                .copyChildren = nullptr,
                                .free = DbFreeDockServer,
                                .print = DbPrtDockServer,
                                .unlink = UnlinkCtrlWgt,
                                .unlog = UnLogCtrlWgt,
                                .copyTab = nullptr};
