// Helpers of the entity-database tests: an environment with error recording
// on, records made the way the kinds' add functions make them, and the
// recorded errors as (code, text) pairs.
#ifndef TESTS_PONTAL_DB_DBTEST_H
#define TESTS_PONTAL_DB_DBTEST_H

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "pontal/db/database.h"
#include "pontal/db/errordb.h"
#include "pontal/db/wgtrec.h"

namespace dbtest {

inline size_t RecordSize(EntType kind) {
  switch (kind) {
    case ENT_SET: return sizeof(SetRec);
    case ENT_WINDOW: return sizeof(WindowRec);
    case ENT_PANEL: return sizeof(PanelRec);
    case ENT_SPANL: return sizeof(SPanlRec);
    case ENT_QVMENUAREA: return sizeof(QVMenuAreaRec);
    case ENT_QVFUNCTION: return sizeof(QVFunctionRec);
    case ENT_QVBLOCK: return sizeof(QVBlockRec);
    case ENT_QVMENUGROUP: return sizeof(QVMenuGroupRec);
    case ENT_QVMENU: return sizeof(QVMenuRec);
    case ENT_QVMENUITEM: return sizeof(QVMenuItemRec);
    case ENT_QVLEVEL: return sizeof(QVLevelRec);
    case ENT_QVMESSAGE: return sizeof(QVMessageRec);
    case ENT_QVSYSBLOCK: return sizeof(QVSysBlockRec);
    case ENT_PROPERTYSHEET: return sizeof(PropertySheetRec);
    case ENT_PROPERTYPAGE: return sizeof(PropertyPageRec);
    case ENT_PROPERTYPAGETAB: return sizeof(PropertyPageTabRec);
    case ENT_PROPERTYPAGESHIFT: return sizeof(PropertyPageShiftRec);
    default: return sizeof(WgtRecord) + 64;  // controls: the database touches only the head
  }
}

// A zero-filled record of kind, as an add function prepares it before logging.
inline WgtRecord *NewRecord(EntType kind, Entno parent = 0, Entno window = 0, uint32_t oid = 0) {
  auto *rec = static_cast<WgtRecord *>(UI_HeapAlloc(RecordSize(kind)));
  rec->parent = parent;
  rec->window = window;
  rec->oid = oid;
  rec->gen = kGenRecorded;
  return rec;
}

template <typename Rec>
Rec *Rec_(int32_t env, Entno slot) {
  return static_cast<Rec *>(DbRecord(env, slot));
}

// Logs a new entity of kind (appended) and returns its slot.
inline Entno Add(int32_t env, EntType kind, Entno parent = 0, Entno window = 0, int32_t position = 0,
                 uint32_t oid = 0) {
  return DbLogEntity(env, kind, 0, 0, position, NewRecord(kind, parent, window, oid));
}

// A window logged as DbAddWindow does: its own owning window.
inline Entno AddWindow(int32_t env, Entno parent = 0, uint32_t oid = 0) {
  Entno window = Add(env, ENT_WINDOW, parent, 0, 0, oid);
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

// Matches "<unit> <line> <value>".
inline bool IsErrorText(const std::string &text, const std::string &unit, const std::string &value) {
  return std::regex_match(text, std::regex(unit + " [0-9]+ " + value));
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
