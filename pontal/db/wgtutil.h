// Shared steps of the per-kind record functions: taking a slot's record of a
// kind, recording an error under a source name, filling a new record's head,
// the owned-text and label rules of wgtrecs.h, and the release of a record's
// native widget and handlers before it is freed.
#ifndef PONTAL_DB_WGTUTIL_H
#define PONTAL_DB_WGTUTIL_H

#include <cstddef>
#include <cstdint>

#include "pontal/db/errordb.h"
#include "pontal/db/memmgr.h"
#include "pontal/db/statedb.h"
#include "pontal/db/wgtrecs.h"
#include "pontal/uiheap.h"

// The record of slot when it holds an entity of kind, else null.
template <class Rec>
Rec *DbRecOfKind(int32_t env, Entno slot, EntType kind) {
  return KindRecord<Rec>(DbRecordOf(env, slot, kind));
}

// Allocates a zero-filled record of size bytes and fills its head: a copy of
// std with its own cursor names, window, parent, box (or all zero), a copy of
// the name, generation state 1. Null when env does not exist or the heap is
// exhausted.
void *DbNewRecord(int32_t env, size_t size, int32_t window, Entno parent, const ResBox *box, const char *name,
                  const StdEnv *std);

// Labels (see wgtrecs.h). Every entity field that names a string record as
// its label is one of the record's holders, and so is every help block that
// names it as quick help; the record counts them. A field takes its label
// (one holder more) and lets go of it; the record leaves the string table
// when its last holder lets go. A field filled without taking counts as the
// record's only holder when it lets go.
void DbTakeLabel(StringRecord *&field, StringRecord *label);
void DbReleaseLabel(int32_t env, StringRecord *&field);
// A new ordinary string (type 1, no name, next free id of resFileId) with the
// text of source; null for a null source.
StringRecord *DbCopyLabel(int32_t env, const StringRecord *source, uint32_t resFileId);
// The text of a label, "" for none (for printing).
const char *DbLabelText(const StringRecord *label);
// The label fields of a record of kind: their addresses go to fields (room
// for kMaxLabelFields), the result is their number (0 for a kind without).
inline constexpr int kMaxLabelFields = 3;
int DbLabelFields(EntType kind, void *record, StringRecord **fields[kMaxLabelFields]);

// Help blocks (see database.h). DbSetHelpBlock gives rec a help block (made
// zeroed when it has none) with helpKey and the quick-help string qhStringId
// of rec's resource file, which the block then holds in place of the one it
// held before; -1 when no block can be made (nothing changes), else 0.
// DbFreeHelpBlock lets go of the block's string and frees the block.
int32_t DbSetHelpBlock(int32_t env, WgtRecord *rec, uint32_t helpKey, uint32_t qhStringId);
void DbFreeHelpBlock(int32_t env, WgtRecord *rec);

// Owned Arrays: disposes of the list and clears the field.
void DbDisposeArray(Array *&field);

// Refills of a record: the field takes next first and lets go of what it held
// afterwards, so a caller may pass the record's own value back.
void DbReplaceLabel(int32_t env, StringRecord *&field, StringRecord *next);
void DbReplaceText(char *&field, const char *next);
void DbReplaceArray(Array *&field, Array *next);

// First steps of freeing a record that has a native widget: release the
// widget (destroying it) and drop the entity's handler registrations.
void DbReleaseWidgetAndHandlers(int32_t env, Entno slot);

// Logs a new record (kind, link position) and returns its slot; when it
// cannot be logged (no slot left) the record and the texts of its head are
// freed and the result is 0.
Entno DbLogNew(int32_t env, EntType kind, int32_t position, void *record);

// The common steps of DbFree<Kind> (see wgtfuncs.h): a null record records
// error 2 under source and gives null; with widget set the native widget and
// the handlers are released first.
WgtRecord *DbFreeBegin(int32_t env, Entno slot, void *record, const char *source, int line, bool widget);
// Frees the name and, in mode 1, unlinks the slot.
void DbFreeEnd(int32_t env, Entno slot, uint16_t mode, WgtRecord *hd);

// The first steps of DbReAdd<Kind>: the slot's record of kind, brought up to
// date (FixDlPtr); null after error 2 under source when there is none.
template <class Rec>
Rec *DbReAddBegin(int32_t env, Entno slot, EntType kind, const char *source, int line) {
  Rec *rec = DbRecOfKind<Rec>(env, slot, kind);
  if (rec == nullptr) {
    RecordError(env, 2, source, line, slot);
    return nullptr;
  }
  FixDlPtr(env, slot, rec);
  return rec;
}

// DbMove<Kind>: the slot's record of kind (error 2 under source when there
// is none), brought up to date and its box run through TransScaleWgt.
void DbMoveBox(int32_t env, Entno slot, EntType kind, const char *source, int line);

// The first steps of DbCopy<Kind>: the source record of kind (error 2 under
// source and null when there is none); name receives a new name for kind
// under newParent and window the new parent's owning window.
WgtRecord *DbCopyBegin(int32_t env, Entno source, EntType kind, Entno newParent, const char *srcName, int line,
                       char *name, Entno *window);

// DbCopy<Kind> of the kinds whose copy takes only the head (box, name and
// standard environment): add is the kind's DbAdd.
using DbHeadAdd = Entno (*)(int32_t env, Entno window, Entno parent, const ResBox *box, const char *name,
                            const StdEnv *std);
Entno DbCopyHeadOnly(int32_t env, Entno source, EntType kind, Entno newParent, const char *srcName, int line,
                     DbHeadAdd add);

// The kinds the run-time interfaces fill (dock servers, splitters, toolbars,
// tree views, pull-up menu bars). DbAddRunTimeKind makes a record of size
// bytes holding only the head and logs it (0 when it cannot be made).
// DbFreeRunTimeKind is their DbFree<Kind>: they let go of their own texts
// before their native widget, so the name is freed first, then ownTexts
// (when given) releases what the kind holds, then the widget and handlers
// go and, in mode 1, the slot; a null record records error 2 under source.
Entno DbAddRunTimeKind(int32_t env, EntType kind, size_t size, Entno window, Entno parent, const ResBox *box,
                       const char *name, const StdEnv *std);
void DbFreeRunTimeKind(int32_t env, Entno slot, uint16_t mode, void *record, const char *source, int line,
                       void (*ownTexts)(int32_t env, void *record));

// DbPrt<Kind> of the kinds that print "<slot>:<word>(<parent>, (<box>), <name>".
void DbPrtHeadLine(int32_t env, Entno slot, EntType kind, const char *source, int line, const char *word);

// DbPrt<Kind>: the slot's record of kind, or null after error 2.
WgtRecord *DbPrtBegin(int32_t env, Entno slot, EntType kind, const char *source, int line);

// A name for display: "" for none.
inline const char *DbShow(const char *text) { return text != nullptr ? text : ""; }

#endif
