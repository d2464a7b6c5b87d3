// Tree view records: image size and tree flags, which the tree-view interface
// fills at run-time creation; a copy takes only the head.
#include "pontal/db/aeutils.h"
#include "pontal/db/appgendb.h"
#include "pontal/db/wgtfuncs.h"
#include "pontal/db/wgtutil.h"

namespace {
constexpr const char *kSource = "wgttreev";
}

Entno DbAddTreeView(int32_t env, Entno window, Entno parent, const ResBox *box, const char *name, const StdEnv *std) {
  return DbAddRunTimeKind(env, KIND_TREEVIEW, sizeof(TreeViewRec), window, parent, box, name, std);
}

Entno DbCopyTreeView(int32_t env, Entno source, Entno newParent) {
  return DbCopyHeadOnly(env, source, KIND_TREEVIEW, newParent, kSource, __LINE__, DbAddTreeView);
}

void DbPrtTreeView(int32_t env, Entno slot) { DbPrtHeadLine(env, slot, KIND_TREEVIEW, kSource, __LINE__, "TreeView"); }

void DbFreeTreeView(int32_t env, Entno slot, uint16_t mode, void *record) {
  DbFreeRunTimeKind(env, slot, mode, record, kSource, __LINE__, nullptr);
}

// The kind's row of the entity database's dispatch table.
EntKindOps kTreeViewOps = {.gen = nullptr,
                                .copy = DbCopyTreeView,
                                .copyChildren = nullptr,
                                .free = DbFreeTreeView,
                                .print = DbPrtTreeView,
                                .unlink = UnlinkCtrlWgt,
                                .unlog = UnLogCtrlWgt,
                                .copyTab = nullptr};
