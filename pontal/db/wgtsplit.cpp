// Splitter records: bar thickness, the native splitter's float value, flags
// and the two pane lists (heap arrays the record owns), which the splitter
// interface fills at run-time creation; a copy takes only the head.
#include "pontal/db/aeutils.h"
#include "pontal/db/appgendb.h"
#include "pontal/db/wgtfuncs.h"
#include "pontal/db/wgtutil.h"

namespace {
constexpr const char *kSource = "wgtsplit";
}

Entno DbAddSplitter(int32_t env, Entno window, Entno parent, const ResBox *box, const char *name, const StdEnv *std) {
  return DbAddRunTimeKind(env, KIND_SPLITTER, sizeof(SplitterRec), window, parent, box, name, std);
}

Entno DbCopySplitter(int32_t env, Entno source, Entno newParent) {
  return DbCopyHeadOnly(env, source, KIND_SPLITTER, newParent, kSource, __LINE__, DbAddSplitter);
}

void DbPrtSplitter(int32_t env, Entno slot) { DbPrtHeadLine(env, slot, KIND_SPLITTER, kSource, __LINE__, "Splitter"); }

void DbFreeSplitter(int32_t env, Entno slot, uint16_t mode, void *record) {
  DbFreeRunTimeKind(env, slot, mode, record, kSource, __LINE__, [](int32_t, void *record) {
    auto *rec = static_cast<SplitterRec *>(record);
    UI_HeapFree(rec->panes1);
    UI_HeapFree(rec->panes2);
    rec->panes1 = rec->panes2 = nullptr;
    rec->paneCount1 = rec->paneCount2 = 0;
  });
}

// The kind's row of the entity database's dispatch table.
EntKindOps kSplitterOps = {.gen = nullptr,
                                .copy = DbCopySplitter,
                                .copyChildren = nullptr,
                                .free = DbFreeSplitter,
                                .print = DbPrtSplitter,
                                .unlink = UnlinkCtrlWgt,
                                .unlog = UnLogCtrlWgt,
                                .copyTab = nullptr};
