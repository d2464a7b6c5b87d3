// Helpers of the entity-database tests: an environment with error recording
// on, records made the way the kinds' add functions make them, and the
// recorded errors as (code, text) pairs.
#ifndef TESTS_PONTAL_DB_DBTEST_H
#define TESTS_PONTAL_DB_DBTEST_H

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "pontal/db/database.h"
#include "pontal/db/errordb.h"
#include "pontal/db/wgtrecs.h"

namespace dbtest {

inline size_t RecordSize(EntType kind) {
  switch (kind) {
    case KIND_SET: return sizeof(SetRec);
    case KIND_WINDOW: return sizeof(WindowRec);
    case KIND_PANEL: return sizeof(PanelRec);
    case KIND_SPANL: return sizeof(SPanlRec);
    case KIND_QVMENUAREA: return sizeof(QVMenuAreaRec);
    case KIND_QVFUNC: return sizeof(QVFuncRec);
    case KIND_QVBLOCK: return sizeof(QVBlockRec);
    case KIND_QVMENUGROUP: return sizeof(QVMenuGroupRec);
    case KIND_QVMENU: return sizeof(QVMenuRec);
    case KIND_QVMENUITEM: return sizeof(QVMenuItemRec);
    case KIND_QVLEVEL: return sizeof(QVLevelRec);
    case KIND_QVMESSAGE: return sizeof(QVMessageRec);
    case KIND_QVSYSBLOCK: return sizeof(QVSysBlockRec);
    case KIND_PROPERTYSHEET: return sizeof(PropertySheetRec);
    case KIND_PROPERTYPAGE: return sizeof(PropertyPageRec);
    case KIND_PROPERTYPAGETAB: return sizeof(PropertyPageTabRec);
    case KIND_PROPERTYPAGESHIFT: return sizeof(PropertyPageShiftRec);
    case KIND_TEXTBUTTON: return sizeof(TextButtonRec);
    case KIND_TEXTAREA: return sizeof(TextAreaRec);
    case KIND_TEXTEDIT: return sizeof(TextEditRec);
    case KIND_LISTBOX: return sizeof(ListBoxRec);
    case KIND_SCROLLBAR: return sizeof(ScrollBarRec);
    case KIND_MENUROOT: return sizeof(MenuRootRec);
    case KIND_CHOICEBOX: return sizeof(ChoiceBoxRec);
    case KIND_SLIDER: return sizeof(SliderRec);
    case KIND_ICONAREA: return sizeof(IconAreaRec);
    case KIND_DRAWAREA: return sizeof(DrawAreaRec);
    case KIND_MENUITEM: return sizeof(MenuItemRec);
    case KIND_MSEP: return sizeof(MSepRec);
    case KIND_PUMENU: return sizeof(PUMenuRec);
    case KIND_TREEVIEW: return sizeof(TreeViewRec);
    case KIND_SPLITTER: return sizeof(SplitterRec);
    case KIND_DOCKSERVER: return sizeof(DockServerRec);
    case KIND_TOOLBAR: return sizeof(ToolbarRec);
    default: return sizeof(WgtRecord);
  }
}

// A zero-filled record of kind, as an add function prepares it before logging.
inline WgtRecord *NewRecord(EntType kind, Entno parent = 0, Entno window = 0, uint32_t oid = 0) {
  auto *rec = static_cast<WgtRecord *>(UI_HeapAlloc(RecordSize(kind)));
  rec->parent = parent;
  rec->window = window;
  rec->objectId = oid;
  rec->genState = GEN_RECORDED;
  return rec;
}

template <typename Rec>
Rec *Rec_(int32_t env, Entno slot) {
  return reinterpret_cast<Rec *>(DbRecord(env, slot));
}

// Logs a new entity of kind (appended) and returns its slot.
inline Entno Add(int32_t env, EntType kind, Entno parent = 0, Entno window = 0, int32_t position = 0,
                 uint32_t oid = 0) {
  return DbLogEntity(env, kind, 0, 0, position, NewRecord(kind, parent, window, oid));
}

// A window logged as DbAddWindow does: its own owning window.
inline Entno AddWindow(int32_t env, Entno parent = 0, uint32_t oid = 0) {
  Entno window = Add(env, KIND_WINDOW, parent, 0, 0, oid);
  DbRecord(env, window)->window = window;
  return window;
}

using ErrorEntries = std::vector<std::pair<int32_t, std::string>>;

inline ErrorEntries Errors(int32_t env = 1) {
  uint32_t count = 0;
  QueryErrors(env, &count);
  ErrorList list{};
  GetErrors(env, &list);
  ErrorEntries entries;
  for (uint32_t i = 0; i < count; ++i) entries.emplace_back(list.codes[i], list.texts[i] ? list.texts[i] : "");
  return entries;
}

// True when text is one or more digits, after a minus sign if signed.
inline bool IsNumber(const std::string &text, bool signed_) {
  const size_t from = signed_ && !text.empty() && text[0] == '-' ? 1 : 0;
  return text.size() > from && text.find_first_not_of("0123456789", from) == std::string::npos;
}

// Matches "<unit> <line> <value>": the unit and the value as given, the line
// one or more digits. (Matched by hand: std::regex doubles the compile time
// of every test file that includes this header.)
inline bool IsErrorText(const std::string &text, const std::string &unit, const std::string &value) {
  const std::string head = unit + " ", tail = " " + value;
  if (text.size() < head.size() + 1 + tail.size() || text.compare(0, head.size(), head) != 0 ||
      text.compare(text.size() - tail.size(), tail.size(), tail) != 0)
    return false;
  return IsNumber(text.substr(head.size(), text.size() - head.size() - tail.size()), false);
}

// Matches "<unit> <line> <number>", the number of any sign.
inline bool IsErrorTextWithANumber(const std::string &text, const std::string &unit) {
  const size_t space = text.rfind(' ');
  return space != std::string::npos && IsNumber(text.substr(space + 1), true) &&
         IsErrorText(text, unit, text.substr(space + 1));
}

// Environment env created with error recording on.
class EnvTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(AllocEntDB(1), 0);
    StartRecordingErrors(1);
  }
  EntDB *db() { return DbEnv(1); }
};

// The chain that starts at head, as a list of slots.
inline std::vector<Entno> Chain(int32_t env, Entno head) {
  std::vector<Entno> slots;
  for (Entno at = head; at != 0 && slots.size() < 100; at = DbRecord(env, at)->next) slots.push_back(at);
  return slots;
}

}  // namespace dbtest

#endif
