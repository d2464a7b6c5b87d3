// Shared steps of the per-kind record functions (see wgtutil.h), and the one
// rule by which label and quick-help strings leave the string table: a count
// of holders on the string record, so that letting go costs the same however
// many entities there are.
#include "pontal/db/wgtutil.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "pontal/db/aeutils.h"
#include "pontal/db/dbnative.h"

void *DbNewRecord(int32_t env, size_t size, int32_t window, Entno parent, const ResBox *box, const char *name,
                  const StdEnv *std) {
  if (DbEnv(env) == nullptr) return nullptr;
  auto *hd = static_cast<WgtRecord *>(UI_HeapAlloc(size));
  if (hd == nullptr) return nullptr;
  if (std != nullptr) {
    hd->std = *std;
    hd->std.cursor = HeapStrdupNonEmpty(std->cursor);
    hd->std.resedCursor = HeapStrdupNonEmpty(std->resedCursor);
    // The font description is set at run time on the entity itself; a
    // caller's pointer is never taken over.
    hd->std.fontDesc = nullptr;
  }
  hd->window = static_cast<Entno>(window);
  hd->parent = parent;
  if (box != nullptr) hd->box = *box;
  hd->name = HeapStrdupNonEmpty(name);
  hd->genState = GEN_RECORDED;
  return hd;
}

const char *DbLabelText(const StringRecord *label) {
  return label != nullptr && label->text != nullptr ? label->text : "";
}

StringRecord *DbCopyLabel(int32_t env, const StringRecord *source, uint32_t resFileId) {
  if (source == nullptr || source->text == nullptr) return nullptr;
  return DbLogString(env, source->text, 1, 0, nullptr, resFileId);
}

namespace {

// Where each kind keeps label records: offsets of its StringRecord* fields.
struct LabelFields {
  EntType kind;
  size_t offsets[kMaxLabelFields];
  int count;
};

constexpr LabelFields kLabelFields[] = {
    {KIND_WINDOW, {offsetof(WindowRec, label)}, 1},
    {KIND_PANEL, {offsetof(PanelRec, label)}, 1},
    {KIND_PROPERTYPAGETAB, {offsetof(PropertyPageTabRec, label)}, 1},
    {KIND_TOOLBAR, {offsetof(ToolbarRec, nameRec)}, 1},
    {KIND_TEXTBUTTON, {offsetof(TextButtonRec, label)}, 1},
    {KIND_TEXTAREA, {offsetof(TextAreaRec, label)}, 1},
    {KIND_QVFUNC, {offsetof(QVFuncRec, label), offsetof(QVFuncRec, label2)}, 2},
    {KIND_QVMENUITEM, {offsetof(QVMenuItemRec, label), offsetof(QVMenuItemRec, label2)}, 2},
    {KIND_QVMESSAGE, {offsetof(QVMessageRec, label)}, 1},
    {KIND_MENUITEM,
     {offsetof(MenuItemRec, label), offsetof(MenuItemRec, accelLabel), offsetof(MenuItemRec, achLabel)},
     3},
};

// One holder fewer; the last one unlinks the record. A record nobody took
// (a field filled directly) has no count and goes with the field.
void LetGo(int32_t env, StringRecord *label) {
  if (label == nullptr) return;
  if (label->holders > 0) --label->holders;
  if (label->holders == 0) DbUnlinkString(env, label);
}

}  // namespace

int DbLabelFields(EntType kind, void *record, StringRecord **fields[kMaxLabelFields]) {
  if (record == nullptr) return 0;
  for (const LabelFields &f : kLabelFields) {
    if (f.kind != kind) continue;
    auto *base = static_cast<unsigned char *>(record);
    for (int i = 0; i < f.count; ++i) fields[i] = reinterpret_cast<StringRecord **>(base + f.offsets[i]);
    return f.count;
  }
  return 0;
}

void DbTakeLabel(StringRecord *&field, StringRecord *label) {
  field = label;
  if (label != nullptr) ++label->holders;
}

void DbReleaseLabel(int32_t env, StringRecord *&field) {
  StringRecord *label = field;
  field = nullptr;
  LetGo(env, label);
}

int32_t DbSetHelpBlock(int32_t env, WgtRecord *rec, uint32_t helpKey, uint32_t qhStringId) {
  if (rec == nullptr) return -1;
  if (rec->help == nullptr) {
    rec->help = static_cast<HelpBlock *>(UI_HeapAlloc(sizeof(HelpBlock)));
    if (rec->help == nullptr) return -1;
  }
  HelpBlock *help = rec->help;
  // Take the new string before letting go of the old, which may be the same.
  StringRecord *held = help->quickHelp;
  help->quickHelp = nullptr;
  if (qhStringId != 0)
    DbTakeLabel(help->quickHelp, LookupStringById(env, rec->resFileId, static_cast<int32_t>(qhStringId), nullptr, 0));
  help->helpKey = helpKey;
  help->qhStringId = qhStringId;
  LetGo(env, held);
  return 0;
}

void DbFreeHelpBlock(int32_t env, WgtRecord *rec) {
  if (rec == nullptr || rec->help == nullptr) return;
  HelpBlock *help = rec->help;
  rec->help = nullptr;
  StringRecord *text = help->qhStringId == 0 ? nullptr
                       : LookupStringById(env, rec->resFileId, static_cast<int32_t>(help->qhStringId), nullptr, 0);
  // The block lets go of the string it holds. A block filled without
  // DbSetHelpBlock holds nothing: its string goes unless someone holds it.
  // A held string the table no longer has under the block's id (unlinked
  // behind the block's back) is not touched.
  if (text != nullptr && (text == help->quickHelp || (help->quickHelp == nullptr && text->holders == 0)))
    LetGo(env, text);
  UI_HeapFree(help);
}

void DbDisposeArray(Array *&field) {
  if (field != nullptr) Array_Dispose(field);
  field = nullptr;
}

void DbReleaseWidgetAndHandlers(int32_t env, Entno slot) {
  ReleaseWidget(env, slot, 1);
  const auto dropHandlers = DB_NATIVE(env, UIP_DeleteAllEventHandlers);
  if (dropHandlers != nullptr) dropHandlers(env, slot);
}

Entno DbLogNew(int32_t env, EntType kind, int32_t position, void *record) {
  const Entno slot = DbLogEntity(env, kind, 0, 0, position, record);
  if (slot == 0) {
    // The record never became an entity: its labels are as if never taken.
    StringRecord **fields[kMaxLabelFields];
    for (int i = 0, n = DbLabelFields(kind, record, fields); i < n; ++i)
      if (*fields[i] != nullptr && (*fields[i])->holders > 0) --(*fields[i])->holders;
    auto *hd = static_cast<WgtRecord *>(record);
    HeapFreeText(&hd->name);
    HeapFreeText(&hd->std.cursor);
    HeapFreeText(&hd->std.resedCursor);
    UI_HeapFree(hd);
  }
  return slot;
}

WgtRecord *DbFreeBegin(int32_t env, Entno slot, void *record, const char *source, int line, bool widget) {
  if (record == nullptr) {
    RecordError(env, 2, source, line, 0);
    return nullptr;
  }
  if (widget) DbReleaseWidgetAndHandlers(env, slot);
  return static_cast<WgtRecord *>(record);
}

void DbFreeEnd(int32_t env, Entno slot, uint16_t mode, WgtRecord *hd) {
  HeapFreeText(&hd->name);
  if (mode == 1) DbUnlinkEnt(env, slot);
}

void DbMoveBox(int32_t env, Entno slot, EntType kind, const char *source, int line) {
  WgtRecord *hd = DbKind(env, slot) == kind ? DbRecord(env, slot) : nullptr;
  if (hd == nullptr) {
    RecordError(env, 2, source, line, slot);
    return;
  }
  FixDlPtr(env, slot, hd);
  const int16_t position[2] = {hd->box.x, hd->box.y};
  const int16_t size[2] = {hd->box.w, hd->box.h};
  ResBox out{};
  TransScaleWgt(position, size, &out);
  hd->box = out;
}

WgtRecord *DbCopyBegin(int32_t env, Entno source, EntType kind, Entno newParent, const char *srcName, int line,
                       char *name, Entno *window) {
  WgtRecord *hd = DbKind(env, source) == kind ? DbRecord(env, source) : nullptr;
  if (hd == nullptr) {
    RecordError(env, 2, srcName, line, source);
    return nullptr;
  }
  name[0] = '\0';
  GetNewWgtName(env, kind, newParent, name);
  const WgtRecord *parent = DbRecord(env, newParent);
  *window = parent != nullptr ? parent->window : 0;
  return hd;
}

WgtRecord *DbPrtBegin(int32_t env, Entno slot, EntType kind, const char *source, int line) {
  WgtRecord *hd = DbKind(env, slot) == kind ? DbRecord(env, slot) : nullptr;
  if (hd == nullptr) RecordError(env, 2, source, line, slot);
  return hd;
}

void DbReplaceLabel(int32_t env, StringRecord *&field, StringRecord *next) {
  if (field == next) return;
  StringRecord *old = field;
  DbTakeLabel(field, next);
  LetGo(env, old);
}

void DbReplaceText(char *&field, const char *next) {
  char *copy = HeapStrdupNonEmpty(next);
  UI_HeapFree(field);
  field = copy;
}

void DbReplaceArray(Array *&field, Array *next) {
  Array *old = field;
  field = next;
  if (old != next) DbDisposeArray(old);
}

Entno DbCopyHeadOnly(int32_t env, Entno source, EntType kind, Entno newParent, const char *srcName, int line,
                     DbHeadAdd add) {
  char name[DB_NAME_MAX];
  Entno window = 0;
  WgtRecord *hd = DbCopyBegin(env, source, kind, newParent, srcName, line, name, &window);
  if (hd == nullptr) return 0;
  const Entno copy = add(env, window, newParent, &hd->box, name, &hd->std);
  DbAssignNewWgtId(env, hd->resFileId, source, copy);
  return copy;
}

Entno DbAddRunTimeKind(int32_t env, EntType kind, size_t size, Entno window, Entno parent, const ResBox *box,
                       const char *name, const StdEnv *std) {
  void *rec = DbNewRecord(env, size, window, parent, box, name, std);
  if (rec == nullptr) return 0;
  return DbLogNew(env, kind, 0, rec);
}

void DbFreeRunTimeKind(int32_t env, Entno slot, uint16_t mode, void *record, const char *source, int line,
                       void (*ownTexts)(int32_t env, void *record)) {
  if (record == nullptr) {
    RecordError(env, 2, source, line, 0);
    return;
  }
  auto *hd = static_cast<WgtRecord *>(record);
  HeapFreeText(&hd->name);
  if (ownTexts != nullptr) ownTexts(env, record);
  DbReleaseWidgetAndHandlers(env, slot);
  DbFreeEnd(env, slot, mode, hd);
}

void DbPrtHeadLine(int32_t env, Entno slot, EntType kind, const char *source, int line, const char *word) {
  const WgtRecord *hd = DbPrtBegin(env, slot, kind, source, line);
  if (hd == nullptr) return;
  printf("%hu:%s(%hu, (%hd, %hd, %hd, %hd), %s\n", slot, word, hd->parent, hd->box.x, hd->box.y, hd->box.w,
         hd->box.h, DbShow(hd->name));
}
