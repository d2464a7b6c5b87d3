// List box records. The list's entries are a separate set entity named by the
// record; the three column lists are Arrays the record owns. A re-add keeps
// the column lists and the cpn, hsl, focus-box, hex and hey values it has.
#include <cstdio>

#include "pontal/db/aeutils.h"
#include "pontal/db/appgendb.h"
#include "pontal/db/sets.h"
#include "pontal/db/wgtfuncs.h"
#include "pontal/db/wgtutil.h"

namespace {
constexpr const char *kSource = "wgtlbox";

// A list handed to a re-add that keeps its own is not taken over: the record
// owns what it is given, so a list it does not keep is disposed of.
void DropUnlessKept(Array *given, const Array *kept) {
  if (given != nullptr && given != kept) DbDisposeArray(given);
}
}  // namespace

Entno DbAddListBox(int32_t env, Entno window, Entno parent, const ResBox *box, const char *name, Entno set,
                   uint32_t type, uint16_t rows, uint16_t columns, uint16_t scrollFlags, uint16_t selectionMode,
                   uint32_t cpn, uint32_t hsl, uint32_t keyboardFocusBox, const int16_t *hexHey, Array *scl,
                   Array *columnWidths, Array *columnJustifications, uint32_t rht, uint32_t userFlags,
                   const StdEnv *std) {
  auto *rec = static_cast<ListBoxRec *>(DbNewRecord(env, sizeof(ListBoxRec), window, parent, box, name, std));
  if (rec == nullptr) return 0;
  rec->set = set;
  rec->type = type;
  rec->rows = rows;
  rec->columns = columns;
  rec->scrollFlags = scrollFlags;
  rec->selectionMode = selectionMode;
  rec->cpn = cpn;
  rec->hsl = hsl;
  rec->keyboardFocusBox = keyboardFocusBox;
  if (hexHey != nullptr) {
    rec->hex = hexHey[0];
    rec->hey = hexHey[1];
  }
  rec->scl = scl;
  rec->columnWidths = columnWidths;
  rec->columnJustifications = columnJustifications;
  rec->rht = rht;
  rec->userFlags = userFlags;
  return DbLogNew(env, KIND_LISTBOX, 0, rec);
}

void DbReAddListBox(int32_t env, Entno slot, const ResBox *box, const char *name, Entno set, uint32_t type,
                    uint16_t rows, uint16_t columns, uint16_t scrollFlags, uint16_t selectionMode, uint32_t cpn,
                    uint32_t hsl, uint32_t keyboardFocusBox, const int16_t *hexHey, Array *scl, Array *columnWidths,
                    Array *columnJustifications, uint32_t rht, uint32_t userFlags) {
  (void)cpn, (void)hsl, (void)keyboardFocusBox, (void)hexHey;
  auto *rec = DbReAddBegin<ListBoxRec>(env, slot, KIND_LISTBOX, kSource, __LINE__);
  if (rec == nullptr) return;
  if (box != nullptr) rec->hd.box = *box;
  DbReplaceText(rec->hd.name, name);
  rec->set = set;
  rec->type = type;
  rec->rows = rows;
  rec->columns = columns;
  rec->scrollFlags = scrollFlags;
  rec->selectionMode = selectionMode;
  rec->rht = rht;
  rec->userFlags = userFlags;
  DropUnlessKept(scl, rec->scl);
  DropUnlessKept(columnWidths, rec->columnWidths);
  DropUnlessKept(columnJustifications, rec->columnJustifications);
}

void DbFreeListBox(int32_t env, Entno slot, uint16_t mode, void *record) {
  WgtRecord *hd = DbFreeBegin(env, slot, record, kSource, __LINE__, true);
  if (hd == nullptr) return;
  auto *rec = reinterpret_cast<ListBoxRec *>(hd);
  DbDisposeArray(rec->scl);
  DbDisposeArray(rec->columnWidths);
  DbDisposeArray(rec->columnJustifications);
  DbFreeEnd(env, slot, mode, hd);
}

void DbMoveListBox(int32_t env, Entno slot) { DbMoveBox(env, slot, KIND_LISTBOX, kSource, __LINE__); }

Entno DbCopyListBox(int32_t env, Entno source, Entno newParent) {
  char name[DB_NAME_MAX];
  Entno window = 0;
  WgtRecord *hd = DbCopyBegin(env, source, KIND_LISTBOX, newParent, kSource, __LINE__, name, &window);
  if (hd == nullptr) return 0;
  const auto *src = reinterpret_cast<ListBoxRec *>(hd);
  const int16_t hexHey[2] = {src->hex, src->hey};
  const Entno copy = DbAddListBox(env, window, newParent, &hd->box, name, 0, src->type, src->rows, src->columns,
                                  src->scrollFlags, src->selectionMode, src->cpn, src->hsl, src->keyboardFocusBox,
                                  hexHey, Array_Clone(src->scl), Array_Clone(src->columnWidths),
                                  Array_Clone(src->columnJustifications), src->rht, src->userFlags, &hd->std);
  DbAssignNewWgtId(env, hd->resFileId, source, copy);
  if (copy != 0 && src->set != 0) {
    const Entno set = DbCopySet(env, src->set, copy);
    if (set != DB_NO_SET_COPY) DbRecOfKind<ListBoxRec>(env, copy, KIND_LISTBOX)->set = set;
  }
  return copy;
}

void DbPrtListBox(int32_t env, Entno slot) {
  const WgtRecord *hd = DbPrtBegin(env, slot, KIND_LISTBOX, kSource, __LINE__);
  if (hd == nullptr) return;
  const auto *rec = reinterpret_cast<const ListBoxRec *>(hd);
  printf("%hu:ListBox(%hu, (%hd, %hd, %hd, %hd), %hu %hu %hu %hu %hu) %s \n", slot, hd->parent, hd->box.x, hd->box.y,
         hd->box.w, hd->box.h, rec->set, rec->rows, rec->columns, rec->scrollFlags, rec->selectionMode,
         DbShow(hd->name));
}

// The kind's row of the entity database's dispatch table.
EntKindOps kListBoxOps = {.gen = nullptr,
                                .copy = DbCopyListBox,
                                .copyChildren = nullptr,
                                .free = DbFreeListBox,
                                .print = DbPrtListBox,
                                .unlink = UnlinkCtrlWgt,
                                .unlog = UnLogCtrlWgt,
                                .copyTab = nullptr};
