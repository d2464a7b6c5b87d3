// Toolbar records: style, name record, layout words, the button tree (owned
// by the record), dock server id and layout-state words, which the toolbar
// interface fills at run-time creation. A copy carries its own name record
// and a deep copy of the button tree, but no dock server or layout state.
#include "pontal/db/aeutils.h"
#include "pontal/db/appgendb.h"
#include "pontal/db/dbnative.h"
#include "pontal/db/wgtfuncs.h"
#include "pontal/db/wgtutil.h"

namespace {
constexpr const char *kSource = "wgttbar";
}

Entno DbAddToolbar(int32_t env, Entno window, Entno parent, const ResBox *box, const char *name, const StdEnv *std) {
  return DbAddRunTimeKind(env, KIND_TOOLBAR, sizeof(ToolbarRec), window, parent, box, name, std);
}

void DbFreeToolbar(int32_t env, Entno slot, uint16_t mode, void *record) {
  DbFreeRunTimeKind(env, slot, mode, record, kSource, __LINE__, [](int32_t env, void *record) {
    auto *rec = static_cast<ToolbarRec *>(record);
    DbReleaseLabel(env, rec->nameRec);
    rec->style = rec->layout1 = rec->layout2 = rec->dockServer = rec->layoutState1 = rec->layoutState2 = 0;
    if (rec->tree != nullptr) {
      if (auto destroy = DB_NATIVE(env, UI_uiapi_DestroyHMenuData)) destroy(rec->tree);
      rec->tree = nullptr;
    }
  });
}

Entno DbCopyToolbar(int32_t env, Entno source, Entno newParent) {
  const Entno copy = DbCopyHeadOnly(env, source, KIND_TOOLBAR, newParent, kSource, __LINE__, DbAddToolbar);
  auto *rec = DbRecOfKind<ToolbarRec>(env, copy, KIND_TOOLBAR);
  const auto *src = DbRecOfKind<ToolbarRec>(env, source, KIND_TOOLBAR);
  if (rec == nullptr || src == nullptr) return copy;
  if (src->nameRec != nullptr && src->nameRec->text != nullptr)
    DbTakeLabel(rec->nameRec, DbLogString(env, src->nameRec->text, 1, 0, "", src->hd.resFileId));
  rec->style = src->style;
  rec->layout1 = src->layout1;
  rec->layout2 = src->layout2;
  if (src->tree != nullptr)
    if (auto copyTree = DB_NATIVE(env, UI_uiapi_CopyHMenuData)) rec->tree = copyTree(src->tree);
  return copy;
}

void DbPrtToolbar(int32_t env, Entno slot) { DbPrtHeadLine(env, slot, KIND_TOOLBAR, kSource, __LINE__, "Toolbar"); }

// The kind's row of the entity database's dispatch table.
EntKindOps kToolbarOps = {.gen = nullptr,
                                .copy = DbCopyToolbar,
                                .copyChildren = nullptr,
                                .free = DbFreeToolbar,
                                .print = DbPrtToolbar,
                                .unlink = UnlinkCtrlWgt,
                                .unlog = UnLogCtrlWgt,
                                .copyTab = nullptr};
