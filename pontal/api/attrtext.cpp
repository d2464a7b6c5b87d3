// Attribute accessors of labels, icon names, the texts of text edits and
// choice boxes (text, caret, length limit, justification) and of list boxes
// (columns, selection mode, column widths). Labels are string records of
// the entity's resource file: a new label is logged under the string id of
// the one it replaces, so a resource file written afterwards keeps its ids.
#include <cstring>
#include <new>
#include <string>

#include "pontal/api/attrutil.h"
#include "pontal/db/errordb.h"
#include "pontal/db/resvals.h"
#include "pontal/db/statedb.h"
#include "pontal/db/wgtutil.h"
#include "pontal/uiattr.h"
#include "pontal/win32/w32cbox.h"
#include "pontal/win32/w32sbut.h"
#include "pontal/win32/w32tedit.h"
#include "pontal/win32/wgtapply.h"
#include "pontal/win32/wininfo.h"

namespace {

// The label field that selector names in a record of kind, null when the
// kind has no such label.
StringRecord **LabelField(EntType kind, WgtRecord *rec, int32_t selector) {
  switch (selector) {
    case UI_LABEL_WINDOW:
      if (kind == KIND_WINDOW) return &KindRecord<WindowRec>(rec)->label;
      break;
    case UI_LABEL_PANEL:
      if (kind == KIND_PANEL) return &KindRecord<PanelRec>(rec)->label;
      break;
    case UI_LABEL_TBUT:
    case UI_LABEL_TBUT2:
      if (kind == KIND_TEXTBUTTON) return &KindRecord<TextButtonRec>(rec)->label;
      break;
    case UI_LABEL_TAREA:
      if (kind == KIND_TEXTAREA) return &KindRecord<TextAreaRec>(rec)->label;
      break;
    case UI_LABEL_MENU_ITEM:
      if (kind == KIND_MENUITEM) return &KindRecord<MenuItemRec>(rec)->label;
      break;
    case UI_LABEL_MENU_ACCEL:
      if (kind == KIND_MENUITEM) return &KindRecord<MenuItemRec>(rec)->accelLabel;
      break;
    case UI_LABEL_PTAB:
      if (kind == KIND_PROPERTYPAGETAB) return &KindRecord<PropertyPageTabRec>(rec)->label;
      break;
    default: break;
  }
  return nullptr;
}

// The icon-name field of the kinds that keep one.
char **IconField(EntType kind, WgtRecord *rec, bool withMenuItems) {
  switch (kind) {
    case KIND_WINDOW: return &KindRecord<WindowRec>(rec)->icon;
    case KIND_TEXTBUTTON: return &KindRecord<TextButtonRec>(rec)->icon;
    case KIND_ICONAREA: return &KindRecord<IconAreaRec>(rec)->icon;
    case KIND_MENUITEM: return withMenuItems ? &KindRecord<MenuItemRec>(rec)->icon : nullptr;
    default: return nullptr;
  }
}

// Text operations of the native forms that show a text: the text edit, a
// choice box shown as a combo box, and one shown as a spin box.
struct TextOps {
  int32_t (*length)(WinInfo *info);
  int32_t (*get)(WinInfo *info, int32_t size, char *buffer);
  int32_t (*set)(WinInfo *info, const char *text);
  int32_t (*getCursor)(WinInfo *info);
  int32_t (*setCursor)(WinInfo *info, int32_t position);
};

const TextOps kTEditOps = {UIP_win32_TEditTextLength, UIP_win32_TEditGetText, UIP_win32_TEditSetText,
                           UIP_win32_TEditGetCursorPos, UIP_win32_TEditSetCursorPos};
const TextOps kCBoxOps = {UIP_win32_CBoxTextLength, UIP_win32_CBoxGetText, UIP_win32_CBoxSetText,
                          UIP_win32_CBoxGetCursorPos, UIP_win32_CBoxSetCursorPos};
const TextOps kSButOps = {UIP_win32_SButTextLength, UIP_win32_SButGetText, UIP_win32_SButSetText,
                          UIP_win32_SButGetCursorPos, UIP_win32_SButSetCursorPos};

// The operations for the entity's native form; null for kinds without text.
const TextOps *TextOpsOf(EntType kind, const WinInfo *info) {
  if (kind == KIND_TEXTEDIT) return &kTEditOps;
  if (kind == KIND_CHOICEBOX) return info->kind == UIP_WI_CBOX ? &kCBoxOps : &kSButOps;
  return nullptr;
}

// The record and window record a text accessor needs: slot 0 records error 2
// with 0, no record or no window record error 2 with the slot.
WgtRecord *TextEntity(int32_t env, uint32_t entno, WinInfo **info, int line) {
  const Entno slot = AttrSlot(entno);
  if (slot == 0) {
    RecordError(env, 2, kAttrSource, line, 0);
    return nullptr;
  }
  WgtRecord *rec = DbRecord(env, slot);
  *info = AttrWinInfo(rec);
  if (rec == nullptr || *info == nullptr) {
    RecordError(env, 2, kAttrSource, line, slot);
    return nullptr;
  }
  return rec;
}

uint32_t *MaxLengthField(EntType kind, WgtRecord *rec) {
  if (kind == KIND_TEXTEDIT) return &KindRecord<TextEditRec>(rec)->maxLength;
  if (kind == KIND_CHOICEBOX) return &KindRecord<ChoiceBoxRec>(rec)->maxLength;
  return nullptr;
}

uint16_t *JustifField(EntType kind, WgtRecord *rec) {
  if (kind == KIND_PANEL) return &KindRecord<PanelRec>(rec)->justification;
  if (kind == KIND_TEXTAREA) return &KindRecord<TextAreaRec>(rec)->justification;
  if (kind == KIND_TEXTEDIT) return &KindRecord<TextEditRec>(rec)->justification;
  return nullptr;
}

// The list box of entno after the checks of its accessors: slot 0, another
// kind or an empty slot record error 2.
ListBoxRec *ListBox(int32_t env, uint32_t entno, int line) {
  return AttrEntityOf<ListBoxRec>(env, entno, KIND_LISTBOX, line);
}

bool AcceptedSelectionMode(int32_t mode) {
  switch (mode) {
    case 0: case 1: case 2: case 4: case 5: case 6: case 8: case 9: case 10: return true;
    default: return false;
  }
}

// The process-wide arrays a column-width get hands out.
struct ColumnArrays {
  uint32_t scl[100];
  uint32_t widths[100];
  uint32_t justifications[100];
};

ColumnArrays &Columns() {
  static ColumnArrays columns;
  return columns;
}

}  // namespace

// ---- Labels and icons ----

int32_t GetLabelBounded(int32_t env, uint32_t entno, int32_t selector, char *buffer, size_t size) {
  WgtRecord *rec = AttrEntity(env, entno, __LINE__);
  if (rec == nullptr || buffer == nullptr || size == 0) return -1;
  buffer[0] = '\0';
  StringRecord **field = LabelField(DbKind(env, AttrSlot(entno)), rec, selector);
  // The accelerator label is set only: a get of it reads nothing.
  if (field != nullptr && *field != nullptr && selector != UI_LABEL_MENU_ACCEL)
    AttrCopyText(buffer, size, (*field)->text);
  return 0;
}

int32_t GetLabel(int32_t env, uint32_t entno, int32_t selector, char *buffer) {
  return GetLabelBounded(env, entno, selector, buffer, UI_ATTR_TEXT_MAX);
}

int32_t SetLabel(int32_t env, uint32_t entno, int32_t selector, const char *text) {
  WgtRecord *rec = AttrEntity(env, entno, __LINE__);
  if (rec == nullptr) return -1;
  const Entno slot = AttrSlot(entno);
  const EntType kind = DbKind(env, slot);
  StringRecord **field = LabelField(kind, rec, selector);
  if (field == nullptr) {
    RecordError(env, 4, kAttrSource, __LINE__, kind);
  } else {
    // The text may be the old label's own (a caller that hands back what the
    // string table gave it): copy it before the old string can go.
    std::string newText;
    try {
      newText = text != nullptr ? text : "";
    } catch (const std::bad_alloc &) {
      return -1;
    }
    int32_t keptId = 0;
    if (*field != nullptr) {
      // The string goes only when this field was its last holder; a label
      // still shown elsewhere keeps its id, and the new text takes a new one
      // so that no two strings of the file share an id.
      if ((*field)->holders <= 1) keptId = (*field)->id;
      DbReleaseLabel(env, *field);
    }
    if (!newText.empty()) {
      StringRecord *label = DbLogString(env, newText.c_str(), 1, keptId, nullptr, rec->resFileId);
      if (label != nullptr) DbTakeLabel(*field, label);
    }
  }
  SetLabelResource(env, slot, selector);
  AttrMenuBarRefresh(env, slot);
  return 0;
}

int32_t GetIconBounded(int32_t env, uint32_t entno, char *buffer, size_t size) {
  WgtRecord *rec = AttrEntity(env, entno, __LINE__);
  if (rec == nullptr) return -1;
  const EntType kind = DbKind(env, AttrSlot(entno));
  char **field = IconField(kind, rec, false);
  if (field == nullptr) {
    RecordError(env, 4, kAttrSource, __LINE__, kind);
    return -1;
  }
  if (buffer == nullptr || size == 0) return -1;
  AttrCopyText(buffer, size, *field);
  return 0;
}

int32_t GetIcon(int32_t env, uint32_t entno, char *buffer) {
  return GetIconBounded(env, entno, buffer, UI_ATTR_TEXT_MAX);
}

int32_t SetIcon(int32_t env, uint32_t entno, const char *name) {
  WgtRecord *rec = AttrEntity(env, entno, __LINE__);
  if (rec == nullptr) return -1;
  const EntType kind = DbKind(env, AttrSlot(entno));
  if (IconField(kind, rec, false) == nullptr) {
    RecordError(env, 4, kAttrSource, __LINE__, kind);
    return -1;
  }
  UpdateIcon(env, entno, name);
  SetIconResource(env, AttrSlot(entno));
  return 0;
}

void UpdateIcon(int32_t env, uint32_t entno, const char *name) {
  WgtRecord *rec = DbRecord(env, AttrSlot(entno));
  if (rec == nullptr) return;
  char **field = IconField(DbKind(env, AttrSlot(entno)), rec, true);
  if (field == nullptr) return;
  DbReplaceText(*field, name != nullptr && name[0] != '\0' ? name : nullptr);
}

// ---- Texts of text edits and choice boxes ----

int32_t GetTextValue(int32_t env, uint32_t entno, char **text) {
  WinInfo *info = nullptr;
  WgtRecord *rec = TextEntity(env, entno, &info, __LINE__);
  if (rec == nullptr) return -1;
  if (text == nullptr) return -1;
  *text = nullptr;
  const Entno slot = AttrSlot(entno);
  const EntType kind = DbKind(env, slot);
  const TextOps *ops = TextOpsOf(kind, info);
  if (ops == nullptr) return 0;
  const int32_t length = ops->length(info);
  std::string current;
  try {
    current.assign(static_cast<size_t>(length > 0 ? length : 0) + 1, '\0');
  } catch (const std::bad_alloc &) {
    if (kind == KIND_CHOICEBOX) RecordError(env, 2, kAttrSource, __LINE__, slot);
    return -1;
  }
  ops->get(info, static_cast<int32_t>(current.size()), current.data());
  current.resize(std::strlen(current.c_str()));
  const uint32_t limit = *MaxLengthField(kind, rec);
  if (limit > 0 && limit < current.size()) current.resize(limit);
  char *copy = HeapStrdup(current.c_str());
  if (copy == nullptr) {
    if (kind == KIND_CHOICEBOX) RecordError(env, 2, kAttrSource, __LINE__, slot);
    return -1;
  }
  char *&kept = kind == KIND_TEXTEDIT ? KindRecord<TextEditRec>(rec)->text : KindRecord<ChoiceBoxRec>(rec)->text;
  UI_HeapFree(kept);
  kept = copy;
  *text = kept;
  return 0;
}

int32_t SetTextValue(int32_t env, uint32_t entno, const char *text) {
  WinInfo *info = nullptr;
  WgtRecord *rec = TextEntity(env, entno, &info, __LINE__);
  if (rec == nullptr) return -1;
  const TextOps *ops = TextOpsOf(DbKind(env, AttrSlot(entno)), info);
  if (ops != nullptr) ops->set(info, text);
  return 0;
}

int32_t GetTextCursorPosition(int32_t env, uint32_t entno, int32_t *position) {
  WinInfo *info = nullptr;
  WgtRecord *rec = TextEntity(env, entno, &info, __LINE__);
  if (rec == nullptr) return -1;
  const TextOps *ops = TextOpsOf(DbKind(env, AttrSlot(entno)), info);
  if (ops != nullptr && position != nullptr) *position = ops->getCursor(info);
  return 0;
}

int32_t SetTextCursorPosition(int32_t env, uint32_t entno, int32_t position) {
  WinInfo *info = nullptr;
  WgtRecord *rec = TextEntity(env, entno, &info, __LINE__);
  if (rec == nullptr) return -1;
  const TextOps *ops = TextOpsOf(DbKind(env, AttrSlot(entno)), info);
  if (ops != nullptr) ops->setCursor(info, position);
  return 0;
}

int32_t GetMaxlen(int32_t env, uint32_t entno, int32_t *value) {
  WgtRecord *rec = AttrEntity(env, entno, __LINE__);
  if (rec == nullptr) return -1;
  const EntType kind = DbKind(env, AttrSlot(entno));
  uint32_t *field = MaxLengthField(kind, rec);
  if (field == nullptr) {
    AttrWrongKind(env, kind, __LINE__);
    return -1;
  }
  if (value == nullptr) return -1;
  *value = static_cast<int32_t>(*field);
  return 0;
}

int32_t SetMaxlen(int32_t env, uint32_t entno, int32_t value) {
  WgtRecord *rec = AttrEntity(env, entno, __LINE__);
  if (rec == nullptr) return -1;
  const EntType kind = DbKind(env, AttrSlot(entno));
  uint32_t *field = MaxLengthField(kind, rec);
  if (field == nullptr) {
    AttrWrongKind(env, kind, __LINE__);
    return -1;
  }
  *field = static_cast<uint32_t>(value);
  SetMaxlenResource(env, AttrSlot(entno));
  return 0;
}

int32_t GetJustif(int32_t env, uint32_t entno, int32_t *value) {
  WgtRecord *rec = AttrEntity(env, entno, __LINE__);
  if (rec == nullptr) return -1;
  const uint16_t *field = JustifField(DbKind(env, AttrSlot(entno)), rec);
  if (field != nullptr && value != nullptr) *value = *field;
  return 0;
}

int32_t SetJustif(int32_t env, uint32_t entno, int32_t value) {
  WgtRecord *rec = AttrEntity(env, entno, __LINE__);
  if (rec == nullptr) return -1;
  uint16_t *field = JustifField(DbKind(env, AttrSlot(entno)), rec);
  if (field == nullptr) return 0;
  *field = static_cast<uint16_t>(value);
  SetJustifResource(env, AttrSlot(entno));
  return 0;
}

int32_t UIP_GetCBoxClass(int32_t env, uint32_t entno) {
  WgtRecord *rec = DbRecord(env, AttrSlot(entno));
  if (rec == nullptr) {
    RecordError(env, 2, kAttrSource, __LINE__, AttrSlot(entno));
    return -1;
  }
  if (DbKind(env, AttrSlot(entno)) != KIND_CHOICEBOX) return 1;
  ResVal *table = nullptr;
  int32_t count = 0;
  UIP_GetResValsInfo(RESVALS_CHOICE_STYLES, &table, &count);
  const uint16_t style = KindRecord<ChoiceBoxRec>(rec)->style;
  const uint32_t value = table != nullptr && style < count ? table[style].value : 0;
  switch (value) {
    case 2: return 3;
    case 3: return 2;
    case 255: return 4;
    default: return 1;
  }
}

// ---- List boxes ----

int32_t GetLBoxNumCols(int32_t env, uint32_t entno, int32_t *value) {
  const ListBoxRec *list = ListBox(env, entno, __LINE__);
  if (list == nullptr || value == nullptr) return -1;
  *value = list->columns;
  return 0;
}

int32_t SetLBoxNumCols(int32_t env, uint32_t entno, int32_t value) {
  ListBoxRec *list = ListBox(env, entno, __LINE__);
  if (list == nullptr) return -1;
  list->columns = static_cast<uint16_t>(value);
  SetLBoxNumColsResource(env, AttrSlot(entno));
  return 0;
}

int32_t GetLBoxExtSel(int32_t env, uint32_t entno, int32_t *value) {
  const ListBoxRec *list = ListBox(env, entno, __LINE__);
  if (list == nullptr || value == nullptr) return -1;
  *value = list->selectionMode;
  return 0;
}

int32_t SetLBoxExtSel(int32_t env, uint32_t entno, int32_t value) {
  ListBoxRec *list = ListBox(env, entno, __LINE__);
  if (list == nullptr) return -1;
  if (!AcceptedSelectionMode(value)) return -3;
  list->selectionMode = static_cast<uint16_t>(value);
  SetSelectionFlagsResource(env, AttrSlot(entno));
  return 0;
}

int32_t GetLBoxColWidth(int32_t env, uint32_t entno, LBoxColWidths *widths) {
  if (AttrSlot(entno) == 0 || widths == nullptr) {
    RecordError(env, 2, kAttrSource, __LINE__, 0);
    return -1;
  }
  ListBoxRec *list = ListBox(env, entno, __LINE__);
  if (list == nullptr) return -1;
  ColumnArrays &out = Columns();
  int32_t count = 0;
  const int32_t n = Array_GetLen(list->scl);
  for (int32_t i = 1; i <= n && count < 100; ++i) {
    const auto scl = static_cast<uint32_t>(Array_GetElemAt(list->scl, i));
    if (scl == 0) break;
    out.scl[count] = scl;
    out.widths[count] = static_cast<uint32_t>(Array_GetElemAt(list->columnWidths, i));
    out.justifications[count] = static_cast<uint32_t>(Array_GetElemAt(list->columnJustifications, i));
    ++count;
  }
  widths->count = count;
  widths->scl = out.scl;
  widths->widths = out.widths;
  widths->justifications = out.justifications;
  return 0;
}

int32_t SetLBoxColWidth(int32_t env, uint32_t entno, const LBoxColWidths *widths) {
  if (AttrSlot(entno) == 0 || widths == nullptr || widths->scl == nullptr || widths->widths == nullptr) {
    RecordError(env, 2, kAttrSource, __LINE__, 0);
    return -1;
  }
  ListBoxRec *list = ListBox(env, entno, __LINE__);
  if (list == nullptr) return -1;
  Array **arrays[3] = {&list->scl, &list->columnWidths, &list->columnJustifications};
  for (Array **array : arrays) {
    if (*array == nullptr)
      *array = Array_New(nullptr);
    else
      Array_Remove(*array, 0);
    if (*array == nullptr) {
      RecordError(env, 2, kAttrSource, __LINE__, AttrSlot(entno));
      return -1;
    }
  }
  for (int32_t i = 0; i < widths->count; ++i) {
    Array_Add(list->scl, 0, widths->scl[i]);
    Array_Add(list->columnWidths, 0, widths->widths[i]);
    Array_Add(list->columnJustifications, 0, widths->justifications != nullptr ? widths->justifications[i] : 1u);
  }
  SetLBoxColWidthResource(env, AttrSlot(entno));
  return 0;
}

int32_t GetKeyboardFocusBox(int32_t env, uint32_t entno, int32_t *value) {
  const auto *list = DbRecOfKind<ListBoxRec>(env, AttrSlot(entno), KIND_LISTBOX);
  if (list != nullptr && value != nullptr) *value = static_cast<int32_t>(list->keyboardFocusBox);
  return 0;
}

int32_t SetKeyboardFocusBox(int32_t env, uint32_t entno, int32_t value) {
  auto *list = DbRecOfKind<ListBoxRec>(env, AttrSlot(entno), KIND_LISTBOX);
  if (list != nullptr && (value == 0 || value == 1)) list->keyboardFocusBox = static_cast<uint32_t>(value);
  return 0;
}
