// The entity database: environments, slot allocation and reuse, linking into
// chains, the link table, deletion, re-logging and the per-kind dispatchers.
// Kinds are stood in for by small test rows where a dispatcher needs one.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "dbtest.h"
#include "pontal/db/appgendb.h"
#include "pontal/db/kyeltdb.h"
#include "pontal/db/memmgr.h"
#include "pontal/db/statedb.h"
#include "pontal/db/travers.h"

namespace {

using dbtest::Add;
using dbtest::AddWindow;
using dbtest::Chain;
using dbtest::Errors;
using dbtest::IsErrorText;
using dbtest::NewRecord;
using dbtest::Rec_;

class Database : public dbtest::EnvTest {};

// ---------------------------------------------------------------------------
// Test rows: what the kinds' own functions do, as far as the database relies
// on it.

std::vector<std::string> g_calls;

bool Unhook(Entno *head, Entno slot) {
  for (Entno *link = head; *link != 0; link = &DbRecord(1, *link)->next) {
    if (*link != slot) continue;
    *link = DbRecord(1, slot)->next;
    DbRecord(1, slot)->next = 0;
    return true;
  }
  return false;
}

Entno *ControlChainOf(int32_t env, Entno parent) {
  switch (DbKind(env, parent)) {
    case KIND_WINDOW: return &Rec_<WindowRec>(env, parent)->firstControl;
    case KIND_PANEL: return &Rec_<PanelRec>(env, parent)->firstControl;
    default: return nullptr;
  }
}

void FakeFree(int32_t env, Entno slot, uint16_t mode, void *) {
  g_calls.push_back("free " + std::to_string(slot));
  if (mode == 1) DbUnlinkEnt(env, slot);
}

int32_t FakeUnlinkControl(int32_t env, Entno slot) {
  Entno *head = ControlChainOf(env, DbRecord(env, slot)->parent);
  return head != nullptr && Unhook(head, slot) ? 0 : -1;
}

int32_t FakeUnlinkWindow(int32_t env, Entno slot) {
  return Unhook(&DbEnv(env)->firstWindow, slot) ? 0 : -1;
}

int32_t FakeUnlinkMember(int32_t env, Entno slot) {
  auto *set = Rec_<SetRec>(env, DbRecord(env, slot)->parent);
  for (uint16_t i = 0; set != nullptr && i < set->memberCount; ++i) {
    if (set->members[i] != slot) continue;
    for (uint16_t j = i; j + 1 < set->memberCount; ++j) set->members[j] = set->members[j + 1];
    --set->memberCount;
    return 0;
  }
  return 0;
}

void FakeGen(int32_t, Entno slot) { g_calls.push_back("gen " + std::to_string(slot)); }
void FakePrint(int32_t, Entno slot) { g_calls.push_back("print " + std::to_string(slot)); }

Entno FakeCopy(int32_t env, Entno slot, Entno new_parent) {
  EntType kind = DbKind(env, slot);
  WgtRecord *source = DbRecord(env, slot);
  g_calls.push_back("copy " + std::to_string(slot));
  return DbLogEntity(env, kind, 0, 0, 0, NewRecord(kind, new_parent, source->window, source->objectId));
}

void FakeCopyChildren(int32_t, Entno from, Entno to) {
  g_calls.push_back("children " + std::to_string(from) + "->" + std::to_string(to));
}

Entno FakeCopyTab(int32_t env, Entno tab, Entno new_sheet, Entno new_page) {
  g_calls.push_back("tab " + std::to_string(tab) + " sheet " + std::to_string(new_sheet) + " page " +
                    std::to_string(new_page));
  auto *copy = reinterpret_cast<PropertyPageTabRec *>(NewRecord(KIND_PROPERTYPAGETAB, new_sheet));
  copy->page = new_page;
  return DbLogEntity(env, KIND_PROPERTYPAGETAB, 0, 0, 0, copy);
}

int32_t FakeUnlogControl(int32_t env, Entno slot) {
  Entno *head = ControlChainOf(env, DbRecord(env, slot)->parent);
  return head != nullptr && Unhook(head, slot) ? 0 : -1;
}

const EntKindOps kFakeControl{FakeGen, FakeCopy, nullptr, FakeFree, FakePrint, FakeUnlinkControl,
                              FakeUnlogControl, nullptr};
const EntKindOps kFakeContainer{FakeGen, FakeCopy, FakeCopyChildren, FakeFree, FakePrint, FakeUnlinkWindow,
                                nullptr, nullptr};
const EntKindOps kFakeSet{nullptr, FakeCopy, nullptr, FakeFree, FakePrint, nullptr, nullptr, nullptr};
const EntKindOps kFakeMember{nullptr, FakeCopy, nullptr, FakeFree, FakePrint, FakeUnlinkMember, nullptr,
                             nullptr};
const EntKindOps kFakeTab{FakeGen, nullptr, nullptr, FakeFree, FakePrint, nullptr, nullptr, FakeCopyTab};

// ---------------------------------------------------------------------------
// Environments.

TEST(Environments, TableAppearsWithTheFirstEnvironment) {
  EXPECT_EQ(UIP_GetEntdb(), nullptr);
  EXPECT_EQ(AllocEntDB(3), 0);
  ASSERT_NE(UIP_GetEntdb(), nullptr);
  EXPECT_EQ(UIP_GetEntdb()[3], DbEnv(3));
  EXPECT_EQ(UIP_GetEntdb()[1], nullptr);
  EXPECT_EQ(UIP_DbInitialize(31), 0);
}

TEST(Environments, BadOrRepeatedEnvironmentsAreRefused) {
  EXPECT_EQ(AllocEntDB(0), -1);
  EXPECT_EQ(AllocEntDB(32), -1);
  EXPECT_EQ(AllocEntDB(-1), -1);
  ASSERT_EQ(AllocEntDB(1), 0);
  EntDB *first = DbEnv(1);
  Entno slot = NextFreeEnt(1);
  EXPECT_EQ(AllocEntDB(1), -1);
  EXPECT_EQ(DbEnv(1), first);
  EXPECT_EQ(DbEnv(1)->highest, slot);
  EXPECT_EQ(DbEnv(0), nullptr);
  EXPECT_EQ(DbEnv(32), nullptr);
}

TEST(Environments, NewEnvironmentIsSetUpForApplications) {
  ASSERT_EQ(AllocEntDB(2), 0);
  EntDB *db = DbEnv(2);
  EXPECT_EQ(db->capacity, 2255);
  EXPECT_EQ(db->freeHead, 1);
  EXPECT_EQ(db->highest, 0);
  EXPECT_EQ(db->appMode, 1);
  EXPECT_EQ(db->tabTravFlag, 1u);
  EXPECT_NE(db->dcCache, nullptr);
  EXPECT_NE(db->strings, nullptr);
  EXPECT_NE(db->kyelts, nullptr);
  EXPECT_NE(db->resfiles, nullptr);
  ASSERT_NE(db->errors, nullptr);
  EXPECT_EQ(db->errors->recording, 0);
  EXPECT_EQ(db->aux[1], 2);
  EXPECT_EQ(db->aux[2253], 2254);
  EXPECT_EQ(db->aux[2254], 0);
  TermEntDB();
}

TEST(Environments, CallsOnAMissingEnvironmentDoNothing) {
  EXPECT_EQ(NextFreeEnt(4), 0);
  EXPECT_EQ(DbLogEntity(4, KIND_SET, 0, 0, 0, nullptr), 0);
  EXPECT_EQ(DbReLogEntity(4, 1, 0, 0), -1);
  DbUnlinkEnt(4, 1);
  DeleteEnt(4, 0);
  testing::internal::CaptureStdout();
  DbFreeAny(4, 1, 1, nullptr);
  DbGenAny(4, 1);
  EXPECT_EQ(DbCopyAny(4, 1, 0), 0);
  DbPrtAny(4, 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(UIP_DbDelete(4, 1), 0);
  UIP_DbOptimizeFreeList(4);
}

// ---------------------------------------------------------------------------
// Slots.

TEST_F(Database, SlotsAreHandedOutInOrderAndGrowBy2255) {
  EXPECT_EQ(Add(1, KIND_SET), 1);
  EXPECT_EQ(Add(1, KIND_SET), 2);
  EXPECT_EQ(Add(1, KIND_SET), 3);
  for (int i = 4; i < 2254; ++i) Add(1, KIND_SET);
  EXPECT_EQ(Add(1, KIND_SET), 2254);
  EXPECT_EQ(db()->capacity, 2255);
  EXPECT_EQ(db()->freeHead, 0);
  EXPECT_EQ(Add(1, KIND_SET), 2255);  // the 2255th allocation
  EXPECT_EQ(db()->capacity, 4510);
  EXPECT_EQ(db()->freeHead, 2256);
  EXPECT_EQ(db()->aux[4509], 0);
  EXPECT_EQ(db()->highest, 2255);
  EXPECT_EQ(DbKind(1, 1), KIND_SET);  // contents survive the growth
  EXPECT_NE(DbRecord(1, 1), nullptr);
  EXPECT_EQ(DbKind(1, 2256), 0);
}

TEST_F(Database, SlotSpaceEndsAt65394WithoutOverwritingAnything) {
  Entno last = 0;
  for (Entno slot; (slot = NextFreeEnt(1)) != 0;) last = slot;
  EXPECT_EQ(last, 65394);
  EXPECT_EQ(db()->capacity, 65395);
  EXPECT_EQ(ReAllocEntDB(1), -1);
  WgtRecord *rec = NewRecord(KIND_SET);
  EXPECT_EQ(DbLogEntity(1, KIND_SET, 0, 0, 0, rec), 0);
  UI_HeapFree(rec);
  auto errors = Errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].first, 2);
  EXPECT_EQ(db()->capacity, 65395);
}

TEST_F(Database, TheMostRecentlyFreedSlotIsReusedFirst) {
  for (int i = 0; i < 10; ++i) Add(1, KIND_SET);
  DbUnlinkEnt(1, 5);
  EXPECT_EQ(DbKind(1, 5), 0);
  EXPECT_EQ(DbRecord(1, 5), nullptr);
  EXPECT_EQ(Add(1, KIND_SET), 5);
  DbUnlinkEnt(1, 3);
  DbUnlinkEnt(1, 9);
  DbUnlinkEnt(1, 4);
  EXPECT_EQ(Add(1, KIND_SET), 4);
  EXPECT_EQ(Add(1, KIND_SET), 9);
  EXPECT_EQ(Add(1, KIND_SET), 3);
  EXPECT_EQ(Add(1, KIND_SET), 11);
}

TEST_F(Database, OptimizedFreeListHandsOutTheLowestSlotsFirst) {
  for (int i = 0; i < 10; ++i) Add(1, KIND_SET);
  DbUnlinkEnt(1, 3);
  DbUnlinkEnt(1, 9);
  DbUnlinkEnt(1, 4);
  UIP_DbOptimizeFreeList(1);
  EXPECT_EQ(Add(1, KIND_SET), 3);
  EXPECT_EQ(Add(1, KIND_SET), 4);
  EXPECT_EQ(Add(1, KIND_SET), 9);
  EXPECT_EQ(Add(1, KIND_SET), 11);
}

TEST_F(Database, OptimizingAFullTableLeavesTheListEmpty) {
  for (Entno slot; (slot = NextFreeEnt(1)) != 2254;) db()->kinds[slot] = KIND_SET;
  db()->kinds[2254] = KIND_SET;
  UIP_DbOptimizeFreeList(1);
  EXPECT_EQ(db()->freeHead, 0);
  EXPECT_EQ(NextFreeEnt(1), 2255);
}

TEST_F(Database, LogStoresKindAuxAndRecordAndClearsTheHelpBlock) {
  WgtRecord *rec = NewRecord(KIND_SET);
  rec->help = reinterpret_cast<HelpBlock *>(0x1);  // not a block of this record yet
  Entno slot = DbLogEntity(1, KIND_SET, 77, 0, 0, rec);
  EXPECT_EQ(DbKind(1, slot), KIND_SET);
  EXPECT_EQ(db()->aux[slot], 77);
  EXPECT_EQ(DbRecord(1, slot), rec);
  EXPECT_EQ(rec->help, nullptr);
}

TEST_F(Database, LogRefusesBadKindsRecordsAndSlots) {
  WgtRecord *rec = NewRecord(KIND_SET);
  EXPECT_EQ(DbLogEntity(1, 300, 0, 0, 0, rec), 0);
  EXPECT_EQ(DbLogEntity(1, 209, 0, 0, 0, rec), 0);
  EXPECT_EQ(DbLogEntity(1, KIND_SET, 0, 0, 0, nullptr), 0);
  Entno other = Add(1, KIND_SET);
  EXPECT_EQ(DbLogEntity(1, KIND_SET, 0, other, 0, rec), 0);  // would overwrite another entity
  EXPECT_EQ(DbLogEntity(1, KIND_SET, 0, 40, 0, rec), 0);     // past the highest slot: on the free list
  EXPECT_EQ(db()->highest, other);
  auto errors = Errors();
  ASSERT_EQ(errors.size(), 5u);
  for (const auto &error : errors) EXPECT_EQ(error.first, 2);
  EXPECT_TRUE(IsErrorText(errors[0].second, "database", "300"));
  EXPECT_TRUE(IsErrorText(errors[4].second, "database", "40"));
  UI_HeapFree(rec);
}

// ---------------------------------------------------------------------------
// Chains.

struct LinkCase {
  int32_t position;
  std::vector<char> expected;
  int32_t result;
  uint32_t counter;
};

// The same, whether or not a read keeps the chains' ends.
TEST_F(Database, LinkPutsTheSlotAtItsPosition) {
  const LinkCase cases[] = {
      {0, {'A', 'B', 'X'}, 0, 3}, {1, {'X', 'A', 'B'}, 0, 3}, {2, {'A', 'X', 'B'}, 0, 3},
      {3, {'A', 'B', 'X'}, 0, 3}, {4, {'A', 'B'}, 0, 2},      {-1, {'A', 'B'}, -1, 2},
  };
  for (const bool reading : {false, true})
    for (const LinkCase &c : cases) {
      std::optional<DbReadScope> read;
      if (reading) read.emplace();
      Entno a = Add(1, KIND_SET), b = Add(1, KIND_SET), x = Add(1, KIND_SET);
      Entno head = 0;
      uint32_t counter = 0;
      DbLinkEnt(1, &head, a, &counter, 0);
      DbLinkEnt(1, &head, b, &counter, 0);
      testing::internal::CaptureStdout();
      EXPECT_EQ(DbLinkEnt(1, &head, x, &counter, c.position), c.result);
      std::string out = testing::internal::GetCapturedStdout();
      EXPECT_EQ(out, c.position < 0 ? "Invalid log position (-1) in DbLinkEnt\n" : "") << c.position;
      std::vector<char> names;
      for (Entno at : Chain(1, head)) names.push_back(at == a ? 'A' : at == b ? 'B' : 'X');
      EXPECT_EQ(names, c.expected) << "position " << c.position;
      EXPECT_EQ(counter, c.counter) << "position " << c.position;
    }
}

TEST_F(Database, LinkIntoAnEmptyChainIgnoresThePosition) {
  for (int32_t position : {5, 0, 1, -1}) {
    Entno x = Add(1, KIND_SET);
    Entno head = 0;
    uint32_t counter = 0;
    testing::internal::CaptureStdout();
    EXPECT_EQ(DbLinkEnt(1, &head, x, &counter, position), 0) << position;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << position;
    EXPECT_EQ(head, x) << position;
    EXPECT_EQ(counter, 1u) << position;
  }
}

TEST_F(Database, LinkRefusesASlotAlreadyInTheChain) {
  for (const bool reading : {false, true}) {
    std::optional<DbReadScope> read;
    if (reading) read.emplace();
    Entno a = Add(1, KIND_SET), b = Add(1, KIND_SET), c = Add(1, KIND_SET);
    Entno head = 0, other = 0;
    DbLinkEnt(1, &head, a, nullptr, 0);
    DbLinkEnt(1, &head, b, nullptr, 0);
    DbLinkEnt(1, &head, c, nullptr, 0);
    EXPECT_EQ(DbLinkEnt(1, &head, a, nullptr, 1), -1);
    EXPECT_EQ(DbLinkEnt(1, &head, b, nullptr, 0), -1);
    EXPECT_EQ(DbLinkEnt(1, &head, c, nullptr, 2), -1);
    // An element with a successor stands in a chain: a second chain would
    // take the rest of the first along.
    DbLinkEnt(1, &other, Add(1, KIND_SET), nullptr, 0);
    EXPECT_EQ(DbLinkEnt(1, &other, b, nullptr, 0), -1);
    EXPECT_EQ(Chain(1, head), (std::vector<Entno>{a, b, c}));
    EXPECT_EQ(DbLinkEnt(1, nullptr, b, nullptr, 0), -1);
    EXPECT_EQ(DbLinkEnt(1, &head, 999, nullptr, 0), -1);
  }
}

// While a read keeps the chains' ends, an element that leaves a chain (or a
// chain emptied) is never taken for its end.
TEST_F(Database, KeptChainEndsFollowElementsThatLeave) {
  DbReadScope read;
  Entno a = Add(1, KIND_SET), b = Add(1, KIND_SET), c = Add(1, KIND_SET), d = Add(1, KIND_SET);
  Entno head = 0, other = 0;
  for (Entno e : {a, b, c}) DbLinkEnt(1, &head, e, nullptr, 0);
  ASSERT_TRUE(DbUnhook(1, &head, c, nullptr));
  EXPECT_EQ(DbLinkEnt(1, &other, c, nullptr, 0), 0);
  EXPECT_EQ(DbLinkEnt(1, &head, d, nullptr, 0), 0);
  EXPECT_EQ(Chain(1, head), (std::vector<Entno>{a, b, d}));
  EXPECT_EQ(Chain(1, other), std::vector<Entno>{c});
  // Put after the last element, a slot becomes the new end.
  Entno e = Add(1, KIND_SET), f = Add(1, KIND_SET);
  EXPECT_EQ(DbLinkEnt(1, &head, e, nullptr, 4), 0);
  EXPECT_EQ(DbLinkEnt(1, &head, f, nullptr, 0), 0);
  EXPECT_EQ(Chain(1, head), (std::vector<Entno>{a, b, d, e, f}));
  // A head emptied by hand starts a new chain.
  head = 0;
  Entno g = Add(1, KIND_SET), h = Add(1, KIND_SET);
  DbLinkEnt(1, &head, g, nullptr, 0);
  DbLinkEnt(1, &head, h, nullptr, 0);
  EXPECT_EQ(Chain(1, head), (std::vector<Entno>{g, h}));
}

// Where a child lands under each kind of parent.
struct PlacementCase {
  EntType parent_kind;
  EntType child_kind;
  Entno *(*chain)(int32_t env, Entno parent);  // null: in no chain
  int32_t error;                                // 0: none recorded
};

template <typename Rec, Entno Rec::*Field>
Entno *FieldOf(int32_t env, Entno parent) {
  return &(Rec_<Rec>(env, parent)->*Field);
}

TEST_F(Database, ChildrenLandInTheChainTheirParentKeepsForThem) {
  const PlacementCase cases[] = {
      {KIND_WINDOW, KIND_TEXTBUTTON, FieldOf<WindowRec, &WindowRec::firstControl>, 0},
      {KIND_WINDOW, KIND_TOOLBAR, FieldOf<WindowRec, &WindowRec::firstControl>, 0},
      {KIND_WINDOW, KIND_PANEL, FieldOf<WindowRec, &WindowRec::firstPanel>, 0},
      {KIND_WINDOW, KIND_SPANL, FieldOf<WindowRec, &WindowRec::firstSPanl>, 0},
      {KIND_WINDOW, KIND_QVMENUAREA, FieldOf<WindowRec, &WindowRec::firstQVMenuArea>, 0},
      {KIND_WINDOW, KIND_PROPERTYSHEET, FieldOf<WindowRec, &WindowRec::firstPropertySheet>, 0},
      {KIND_WINDOW, KIND_QVMENU, nullptr, 28},
      {KIND_PANEL, KIND_TEXTEDIT, FieldOf<PanelRec, &PanelRec::firstControl>, 0},
      {KIND_PANEL, KIND_PROPERTYSHEET, FieldOf<PanelRec, &PanelRec::firstPropertySheet>, 0},
      {KIND_PANEL, KIND_SPANL, nullptr, 28},
      {KIND_SPANL, KIND_LISTBOX, FieldOf<SPanlRec, &SPanlRec::firstControl>, 0},
      {KIND_SPANL, KIND_PROPERTYSHEET, nullptr, 0},
      {KIND_QVBLOCK, KIND_QVMENUGROUP, FieldOf<QVBlockRec, &QVBlockRec::firstGroup>, 0},
      {KIND_QVBLOCK, KIND_QVMESSAGE, FieldOf<QVBlockRec, &QVBlockRec::firstMessage>, 0},
      {KIND_QVBLOCK, KIND_TEXTBUTTON, nullptr, 0},
      {KIND_QVMENUGROUP, KIND_QVLEVEL, FieldOf<QVMenuGroupRec, &QVMenuGroupRec::firstLevel>, 0},
      {KIND_QVMENUGROUP, KIND_QVMENU, FieldOf<QVMenuGroupRec, &QVMenuGroupRec::firstMenu>, 0},
      {KIND_QVMENU, KIND_QVMENUITEM, FieldOf<QVMenuRec, &QVMenuRec::firstItem>, 0},
      {KIND_QVMENU, KIND_PANEL, FieldOf<QVMenuRec, &QVMenuRec::firstPanel>, 0},
      {KIND_QVSYSBLOCK, KIND_QVMENUGROUP, FieldOf<QVSysBlockRec, &QVSysBlockRec::firstGroup>, 0},
      {KIND_PROPERTYSHEET, KIND_PROPERTYPAGE, FieldOf<PropertySheetRec, &PropertySheetRec::firstPage>, 0},
      {KIND_PROPERTYPAGE, KIND_SLIDER, FieldOf<PropertyPageRec, &PropertyPageRec::firstControl>, 0},
      {KIND_PROPERTYPAGE, KIND_PANEL, FieldOf<PropertyPageRec, &PropertyPageRec::firstPanel>, 0},
      {KIND_QVMENUITEM, KIND_TEXTBUTTON, nullptr, 29},
      {KIND_QVMENUAREA, KIND_TEXTBUTTON, nullptr, 29},
      {KIND_QVLEVEL, KIND_PANEL, nullptr, 29},
      {KIND_TEXTBUTTON, KIND_TEXTAREA, nullptr, 29},
      {KIND_SET, KIND_TEXTAREA, nullptr, 29},
  };
  for (const PlacementCase &c : cases) {
    Entno window = AddWindow(1);
    Entno parent = c.parent_kind == KIND_WINDOW ? window : Add(1, c.parent_kind, window, window);
    UIT_error_ClearErrors();
    Entno child = Add(1, c.child_kind, parent, window);
    std::string what = std::to_string(c.parent_kind) + " > " + std::to_string(c.child_kind);
    ASSERT_NE(child, 0) << what;
    EXPECT_EQ(DbKind(1, child), c.child_kind) << what;  // logged in its slot either way
    if (c.chain != nullptr) {
      EXPECT_EQ(Chain(1, *c.chain(1, parent)), std::vector<Entno>{child}) << what;
    }
    auto errors = Errors();
    if (c.error == 0) {
      EXPECT_TRUE(errors.empty()) << what;
    } else {
      ASSERT_EQ(errors.size(), 1u) << what;
      EXPECT_EQ(errors[0].first, c.error) << what;
      EXPECT_TRUE(IsErrorText(errors[0].second, "database", std::to_string(c.child_kind))) << what;
    }
  }
}

TEST_F(Database, CountedChainsRaiseTheirCounters) {
  Entno block = Add(1, KIND_QVBLOCK);
  Add(1, KIND_QVMENUGROUP, block);
  Add(1, KIND_QVMENUGROUP, block);
  Add(1, KIND_QVMESSAGE, block);
  EXPECT_EQ(Rec_<QVBlockRec>(1, block)->groupCount, 2u);
  EXPECT_EQ(Rec_<QVBlockRec>(1, block)->messageCount, 1u);
  Entno window = AddWindow(1);
  Entno sheet = Add(1, KIND_PROPERTYSHEET, window, window);
  Add(1, KIND_PROPERTYPAGE, sheet, window);
  Add(1, KIND_PROPERTYPAGE, sheet, window);
  EXPECT_EQ(Rec_<PropertySheetRec>(1, sheet)->pageCount, 2u);
}

TEST_F(Database, TopLevelKindsLandInTheEnvironmentsChains) {
  Entno w1 = AddWindow(1);
  Entno w2 = AddWindow(1, w1);  // a window with a parent is top-level all the same
  Entno func = Add(1, KIND_QVFUNC, w1);
  Entno sys = Add(1, KIND_QVSYSBLOCK);
  Entno block1 = Add(1, KIND_QVBLOCK);
  Entno block0 = Add(1, KIND_QVBLOCK, 0, 0, 1);
  EXPECT_EQ(Chain(1, db()->firstWindow), (std::vector<Entno>{w1, w2}));
  EXPECT_EQ(Chain(1, db()->firstQVFunc), std::vector<Entno>{func});
  EXPECT_EQ(Chain(1, db()->firstQVSysBlock), std::vector<Entno>{sys});
  EXPECT_EQ(Chain(1, db()->firstQVBlock), (std::vector<Entno>{block0, block1}));
  EXPECT_EQ(db()->qvFuncCount, 1u);
  EXPECT_EQ(db()->qvSysBlockCount, 1u);
  EXPECT_EQ(db()->qvBlockCount, 2u);
  EXPECT_TRUE(Errors().empty());
}

TEST_F(Database, SetsMenuItemsAndSeparatorsStandInNoChain) {
  Entno window = AddWindow(1);
  Add(1, KIND_SET, window, window);
  Add(1, KIND_MENUITEM, window, window);
  Add(1, KIND_MSEP, window, window);
  EXPECT_EQ(Rec_<WindowRec>(1, window)->firstControl, 0);
  EXPECT_TRUE(Errors().empty());
}

TEST_F(Database, NestedPanelsJoinTheirParentsChainBehindIt) {
  Entno window = AddWindow(1);
  Entno p = Add(1, KIND_PANEL, window, window);
  Entno s = Add(1, KIND_PANEL, window, window);
  Entno last = Add(1, KIND_PANEL, p, window, 0);
  Entno behind = Add(1, KIND_PANEL, p, window, 1);
  EXPECT_EQ(Chain(1, Rec_<WindowRec>(1, window)->firstPanel), (std::vector<Entno>{p, behind, s, last}));
}

TEST_F(Database, QVMenuAreaInAPanelGoesToTheWindowAbove) {
  Entno window = AddWindow(1);
  Entno outer = Add(1, KIND_PANEL, window, window);
  Entno inner = Add(1, KIND_PANEL, outer, window);
  Entno area = Add(1, KIND_QVMENUAREA, inner, window);
  EXPECT_EQ(Chain(1, Rec_<WindowRec>(1, window)->firstQVMenuArea), std::vector<Entno>{area});
  Entno orphan_panel = Add(1, KIND_PANEL, Add(1, KIND_QVMENU), 0);
  UIT_error_ClearErrors();
  Add(1, KIND_QVMENUAREA, orphan_panel, 0);
  auto errors = Errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].first, 27);
  EXPECT_TRUE(IsErrorText(errors[0].second, "database", "0"));
}

TEST_F(Database, PanelInAScrolledPanelGoesToTheWindowsPanelChain) {
  Entno window = AddWindow(1);
  Entno spanl = Add(1, KIND_SPANL, window, window);
  Entno panel = Add(1, KIND_PANEL, spanl, window);
  EXPECT_EQ(Chain(1, Rec_<WindowRec>(1, window)->firstPanel), std::vector<Entno>{panel});
}

TEST_F(Database, TabsAndShiftButtonsAreRecordedInTheirSheet) {
  Entno window = AddWindow(1);
  Entno sheet = Add(1, KIND_PROPERTYSHEET, window, window);
  Entno page = Add(1, KIND_PROPERTYPAGE, sheet, window);
  auto *tab = reinterpret_cast<PropertyPageTabRec *>(NewRecord(KIND_PROPERTYPAGETAB, sheet, window));
  tab->page = page;
  Entno tab_slot = DbLogEntity(1, KIND_PROPERTYPAGETAB, 0, 0, 0, tab);
  auto *left = reinterpret_cast<PropertyPageShiftRec *>(NewRecord(KIND_PROPERTYPAGESHIFT, sheet, window));
  left->direction = 1;
  auto *right = reinterpret_cast<PropertyPageShiftRec *>(NewRecord(KIND_PROPERTYPAGESHIFT, sheet, window));
  right->direction = 2;
  Entno left_slot = DbLogEntity(1, KIND_PROPERTYPAGESHIFT, 0, 0, 0, left);
  Entno right_slot = DbLogEntity(1, KIND_PROPERTYPAGESHIFT, 0, 0, 0, right);
  EXPECT_EQ(Rec_<PropertyPageRec>(1, page)->tab, tab_slot);
  EXPECT_EQ(Rec_<PropertySheetRec>(1, sheet)->leftShift, left_slot);
  EXPECT_EQ(Rec_<PropertySheetRec>(1, sheet)->rightShift, right_slot);
  EXPECT_EQ(Chain(1, Rec_<PropertySheetRec>(1, sheet)->firstPage), std::vector<Entno>{page});
  EXPECT_EQ(Rec_<WindowRec>(1, window)->widgetCount, 5u);
}

TEST_F(Database, NegativePositionLeavesTheEntityLoggedButUnlinked) {
  Entno window = AddWindow(1);
  Entno sheet = Add(1, KIND_PROPERTYSHEET, window, window);
  Entno first = Add(1, KIND_PROPERTYPAGE, sheet, window);
  testing::internal::CaptureStdout();
  Entno page = Add(1, KIND_PROPERTYPAGE, sheet, window, -3);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Invalid log position (-3) in DbLinkEnt\n");
  EXPECT_NE(page, 0);
  EXPECT_EQ(DbKind(1, page), KIND_PROPERTYPAGE);
  EXPECT_EQ(Chain(1, Rec_<PropertySheetRec>(1, sheet)->firstPage), std::vector<Entno>{first});
  EXPECT_EQ(Rec_<PropertySheetRec>(1, sheet)->pageCount, 1u);
}

TEST_F(Database, NegativePositionStillLinksTheFirstChildOfAChain) {
  Entno window = AddWindow(1);
  Entno sheet = Add(1, KIND_PROPERTYSHEET, window, window);
  testing::internal::CaptureStdout();
  Entno page = Add(1, KIND_PROPERTYPAGE, sheet, window, -3);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(Chain(1, Rec_<PropertySheetRec>(1, sheet)->firstPage), std::vector<Entno>{page});
  EXPECT_EQ(Rec_<PropertySheetRec>(1, sheet)->pageCount, 1u);
}

TEST_F(Database, WindowMembersAreCountedInTheirOwningWindow) {
  Entno window = AddWindow(1);
  Entno panel = Add(1, KIND_PANEL, window, window);
  Add(1, KIND_TEXTBUTTON, panel, window);
  Add(1, KIND_MENUITEM, 0, window);
  Add(1, KIND_MENUROOT, window, window);  // not a member kind
  Add(1, KIND_TOOLBAR, window, window);   // nor this
  Add(1, KIND_TEXTAREA, window, 0);       // no owning window
  EXPECT_EQ(Rec_<WindowRec>(1, window)->widgetCount, 3u);
  Entno not_a_window = Add(1, KIND_SET);
  Add(1, KIND_TEXTAREA, window, not_a_window);  // an owning window of another kind is left alone
  EXPECT_EQ(Rec_<SetRec>(1, not_a_window)->memberCount, 0);
}

TEST_F(Database, FocusableKindsJoinTheTabOrderWhileTheFlagIsSet) {
  Entno window = AddWindow(1);
  Entno edit = Add(1, KIND_TEXTEDIT, window, window);
  Add(1, KIND_TEXTAREA, window, window);  // not focusable
  db()->tabTravFlag = 0;
  Add(1, KIND_TEXTBUTTON, window, window);
  db()->tabTravFlag = 1;
  Entno button = Add(1, KIND_TEXTBUTTON, window, window, 1);  // the order takes no position
  TabTraversal *order = GetTabTraversal(1, window);
  ASSERT_NE(order, nullptr);
  ASSERT_EQ(Array_GetLen(order->order), 2);
  EXPECT_EQ(UIP_GetTabPos(1, edit), 1);
  EXPECT_EQ(UIP_GetTabPos(1, button), 2);
}

// ---------------------------------------------------------------------------
// Unlinking and deletion.

TEST_F(Database, UnlinkTakesTheEntityOutOfEverything) {
  DbSetKindOps(KIND_TEXTBUTTON, &kFakeControl);
  Entno window = AddWindow(1);
  Entno a = Add(1, KIND_TEXTBUTTON, window, window);
  Entno b = Add(1, KIND_TEXTBUTTON, window, window);
  DbUnlinkEnt(1, a);
  EXPECT_EQ(Chain(1, Rec_<WindowRec>(1, window)->firstControl), std::vector<Entno>{b});
  EXPECT_EQ(Rec_<WindowRec>(1, window)->widgetCount, 1u);
  EXPECT_EQ(UIP_GetTabPos(1, b), 1);
  EXPECT_EQ(Array_GetLen(GetTabTraversal(1, window)->order), 1);
  EXPECT_EQ(db()->freeHead, a);
}

TEST_F(Database, UnlinkWithoutTheKindsUnlinkFunctionLeavesTheEntity) {
  DbSetKindOps(KIND_TEXTBUTTON, nullptr);  // a kind without its functions
  Entno window = AddWindow(1);
  Entno button = Add(1, KIND_TEXTBUTTON, window, window);
  testing::internal::CaptureStdout();
  DbUnlinkEnt(1, button);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR: Unhandled type in DbUnlinkEnt\n");
  EXPECT_EQ(DbKind(1, button), KIND_TEXTBUTTON);
  EXPECT_EQ(Chain(1, Rec_<WindowRec>(1, window)->firstControl), std::vector<Entno>{button});
  EXPECT_EQ(UIP_GetTabPos(1, button), 1);
  auto errors = Errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].first, 4);
  EXPECT_TRUE(IsErrorText(errors[0].second, "database", "226"));
  DbUnlinkEnt(1, 0);
  DbUnlinkEnt(1, 4000);
  EXPECT_EQ(Errors().size(), 3u);
}

TEST_F(Database, DeletingSlotFiveThenLoggingReusesIt) {
  DbSetKindOps(KIND_SET, &kFakeSet);
  for (int i = 0; i < 8; ++i) Add(1, KIND_SET);
  DeleteEnt(1, 5);
  EXPECT_EQ(DbKind(1, 5), 0);
  EXPECT_EQ(Add(1, KIND_SET), 5);
}

TEST_F(Database, DeletingASetDeletesItsMembersLastFirstThenTheSet) {
  DbSetKindOps(KIND_SET, &kFakeSet);
  DbSetKindOps(KIND_MENUITEM, &kFakeMember);
  Entno set = Add(1, KIND_SET);
  std::vector<Entno> members;
  for (int i = 0; i < 3; ++i) members.push_back(Add(1, KIND_MENUITEM, set));
  auto *rec = Rec_<SetRec>(1, set);
  // The stand-in set's free leaves the member array to the test.
  Entno *memberArray = static_cast<Entno *>(UI_HeapAlloc(3 * sizeof(Entno)));
  rec->members = memberArray;
  for (int i = 0; i < 3; ++i) rec->members[i] = members[i];
  rec->memberCount = 3;
  g_calls.clear();
  DeleteEnt(1, set);
  std::vector<std::string> expected;
  for (int i = 2; i >= 0; --i) expected.push_back("free " + std::to_string(members[i]));
  expected.push_back("free " + std::to_string(set));
  EXPECT_EQ(g_calls, expected);
  for (Entno member : members) EXPECT_EQ(DbKind(1, member), 0);
  EXPECT_EQ(DbKind(1, set), 0);
  UI_HeapFree(memberArray);
}

TEST_F(Database, DeletingSlotZeroEmptiesTheEnvironment) {
  DbSetKindOps(KIND_SET, &kFakeSet);
  DbSetKindOps(KIND_WINDOW, &kFakeContainer);
  DbSetKindOps(KIND_TEXTBUTTON, &kFakeControl);
  Entno window = AddWindow(1);
  Add(1, KIND_TEXTBUTTON, window, window);
  Add(1, KIND_SET);
  DeleteEnt(1, 0);
  for (Entno slot = 1; slot <= db()->highest; ++slot) EXPECT_EQ(DbKind(1, slot), 0) << slot;
  EXPECT_EQ(db()->firstWindow, 0);
  EXPECT_TRUE(Errors().empty());
}

TEST_F(Database, FreeAnyReleasesHelpBlockAndStdEnvTextsBeforeTheKind) {
  DbSetKindOps(KIND_TEXTBUTTON, &kFakeControl);
  Entno window = AddWindow(1);
  Entno button = Add(1, KIND_TEXTBUTTON, window, window);
  WgtRecord *rec = DbRecord(1, button);
  rec->resFileId = 4;
  DbLogString(1, "quick help", 1, 12, nullptr, 4);
  rec->help = static_cast<HelpBlock *>(UI_HeapAlloc(sizeof(HelpBlock)));
  rec->help->qhStringId = 12;
  rec->std.cursor = HeapStrdup("Curs.Wait");
  rec->std.resedCursor = HeapStrdup("Curs.Cross");
  rec->std.fontDesc = HeapStrdup("Arial,0,10,0");
  g_calls.clear();
  DbFreeAny(1, button, 0, rec);
  EXPECT_EQ(g_calls, std::vector<std::string>{"free " + std::to_string(button)});
  EXPECT_EQ(rec->help, nullptr);
  EXPECT_EQ(rec->std.cursor, nullptr);
  EXPECT_EQ(rec->std.resedCursor, nullptr);
  EXPECT_EQ(rec->std.fontDesc, nullptr);
  EXPECT_EQ(LookupStringById(1, 4, 12, nullptr, 0), nullptr);
  EXPECT_EQ(DbKind(1, button), KIND_TEXTBUTTON);  // mode 0 keeps the slot
}

// ---------------------------------------------------------------------------
// Dispatchers without a row, or for kinds they do not handle.

TEST_F(Database, FreeAnyOfAnUnhandledKindChangesNothing) {
  DbSetKindOps(KIND_TEXTBUTTON, nullptr);  // a kind without its functions
  Entno window = AddWindow(1);
  Entno button = Add(1, KIND_TEXTBUTTON, window, window);
  WgtRecord *rec = DbRecord(1, button);
  rec->std.cursor = HeapStrdup("Curs.Wait");
  testing::internal::CaptureStdout();
  DbFreeAny(1, button, 1, rec);
  DbFreeAny(1, 999, 1, nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "ERROR: Unhandled type in DbFreeAny\nERROR: Unhandled type in DbFreeAny\n");
  EXPECT_STREQ(rec->std.cursor, "Curs.Wait");
  EXPECT_EQ(DbKind(1, button), KIND_TEXTBUTTON);
  auto errors = Errors();
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0].first, 4);
  EXPECT_TRUE(IsErrorText(errors[0].second, "database", "226"));
  EXPECT_TRUE(IsErrorText(errors[1].second, "database", "0"));
}

TEST_F(Database, GenAnySkipsMenuEntriesAndReportsUnhandledKinds) {
  DbSetKindOps(KIND_QVFUNC, &kFakeControl);  // a gen function the dispatcher must not call
  Entno set = Add(1, KIND_SET);
  Entno item = Add(1, KIND_MENUITEM);
  Entno sep = Add(1, KIND_MSEP);
  Entno window = AddWindow(1);
  Entno button = Add(1, KIND_TEXTBUTTON, window, window);
  Entno func = Add(1, KIND_QVFUNC);
  g_calls.clear();
  testing::internal::CaptureStdout();
  DbGenAny(1, set);
  DbGenAny(1, item);
  DbGenAny(1, sep);
  DbGenAny(1, button);  // generated: without its window's native window it gets none
  DbGenAny(1, func);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "ERROR: Unhandled type in DbGenAny (" + std::to_string(func) + ",214)\n");
  EXPECT_TRUE(g_calls.empty());
  EXPECT_EQ(DbRecord(1, button)->genState, GEN_GENERATED);
  EXPECT_EQ(DbRecord(1, button)->handle, nullptr);
  auto errors = Errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].first, 4);
  EXPECT_TRUE(IsErrorText(errors[0].second, "database", "214"));
  DbSetKindOps(KIND_TEXTBUTTON, &kFakeControl);
  DbGenAny(1, button);
  EXPECT_EQ(g_calls, std::vector<std::string>{"gen " + std::to_string(button)});
}

TEST_F(Database, CopyAnyReportsKindsItDoesNotCopy) {
  DbSetKindOps(KIND_QVMENUITEM, &kFakeControl);  // has a copy function, yet is not copied
  Entno item = Add(1, KIND_QVMENUITEM);
  UIT_error_ClearErrors();
  g_calls.clear();
  testing::internal::CaptureStdout();
  EXPECT_EQ(DbCopyAny(1, item, 0), 0);
  EXPECT_EQ(DbCopyAny(1, 3000, 0), 0);  // a free slot: reported, no error
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "ERROR: Unhandled type in DbCopyAny\nERROR: Unhandled type in DbCopyAny\n");
  EXPECT_TRUE(g_calls.empty());
  auto errors = Errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].first, 4);
  EXPECT_TRUE(IsErrorText(errors[0].second, "database", "218"));
}

TEST_F(Database, CopyAnyOfASetIsSilentAndTakesTheSourcesResourceFile) {
  DbSetKindOps(KIND_SET, &kFakeSet);
  Entno set = Add(1, KIND_SET);
  DbRecord(1, set)->resFileId = 6;
  testing::internal::CaptureStdout();
  Entno copy = DbCopyAny(1, set, 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  ASSERT_NE(copy, 0);
  EXPECT_EQ(DbKind(1, copy), KIND_SET);
  EXPECT_EQ(DbRecord(1, copy)->resFileId, 6u);
}

TEST_F(Database, CopyAnyNeedsEveryFunctionOfTheCopyBeforeMakingAnything) {
  const EntKindOps no_children{FakeGen, FakeCopy, nullptr, FakeFree, FakePrint, FakeUnlinkWindow, nullptr,
                               nullptr};
  DbSetKindOps(KIND_WINDOW, &no_children);
  Entno window = AddWindow(1);
  Entno highest = db()->highest;
  g_calls.clear();
  testing::internal::CaptureStdout();
  EXPECT_EQ(DbCopyAny(1, window, 0), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR: Unhandled type in DbCopyAny\n");
  EXPECT_TRUE(g_calls.empty());
  EXPECT_EQ(db()->highest, highest);
  DbSetKindOps(KIND_WINDOW, &kFakeContainer);
  DbRecord(1, window)->resFileId = 2;
  Entno copy = DbCopyAny(1, window, 0);
  ASSERT_NE(copy, 0);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"copy " + std::to_string(window),
                                               "children " + std::to_string(window) + "->" +
                                                   std::to_string(copy)}));
  EXPECT_EQ(DbRecord(1, copy)->resFileId, 2u);
}

TEST_F(Database, CopyAnyOfAPageCopiesItsTabThenItsChildren) {
  DbSetKindOps(KIND_PROPERTYPAGETAB, nullptr);  // a kind without its functions
  DbSetKindOps(KIND_PROPERTYPAGE, &kFakeContainer);
  Entno window = AddWindow(1);
  Entno sheet = Add(1, KIND_PROPERTYSHEET, window, window);
  Entno other_sheet = Add(1, KIND_PROPERTYSHEET, window, window);
  Entno page = Add(1, KIND_PROPERTYPAGE, sheet, window);
  auto *tab = reinterpret_cast<PropertyPageTabRec *>(NewRecord(KIND_PROPERTYPAGETAB, sheet, window));
  tab->page = page;
  Entno tab_slot = DbLogEntity(1, KIND_PROPERTYPAGETAB, 0, 0, 0, tab);
  testing::internal::CaptureStdout();
  EXPECT_EQ(DbCopyAny(1, page, other_sheet), 0);  // the tab's copy function is missing
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR: Unhandled type in DbCopyAny\n");
  DbSetKindOps(KIND_PROPERTYPAGETAB, &kFakeTab);
  g_calls.clear();
  Entno copy = DbCopyAny(1, page, other_sheet);
  ASSERT_NE(copy, 0);
  EXPECT_EQ(g_calls, (std::vector<std::string>{
                         "copy " + std::to_string(page),
                         "tab " + std::to_string(tab_slot) + " sheet " + std::to_string(other_sheet) +
                             " page " + std::to_string(copy),
                         "children " + std::to_string(page) + "->" + std::to_string(copy)}));
  EXPECT_NE(Rec_<PropertyPageRec>(1, copy)->tab, 0);
  EXPECT_NE(Rec_<PropertyPageRec>(1, copy)->tab, tab_slot);
}

TEST_F(Database, PrtAnyPrintsOnlyTheKindsItHandles) {
  DbSetKindOps(KIND_WINDOW, nullptr);  // a kind without its functions
  DbSetKindOps(KIND_TEXTBUTTON, &kFakeControl);
  DbSetKindOps(KIND_ICONAREA, &kFakeControl);  // icon areas are not printed by the dispatcher
  Entno window = AddWindow(1);
  Entno button = Add(1, KIND_TEXTBUTTON, window, window);
  Entno icon = Add(1, KIND_ICONAREA, window, window);
  g_calls.clear();
  testing::internal::CaptureStdout();
  DbPrtAny(1, button);
  DbPrtAny(1, icon);
  DbPrtAny(1, window);  // no row yet
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "ERROR: Unhandled type in DbPrtAny\nERROR: Unhandled type in DbPrtAny\n");
  EXPECT_EQ(g_calls, std::vector<std::string>{"print " + std::to_string(button)});
  auto errors = Errors();
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_TRUE(IsErrorText(errors[0].second, "database", "234"));
  EXPECT_TRUE(IsErrorText(errors[1].second, "database", "210"));
}

// ---------------------------------------------------------------------------
// Generation state, boxes, re-logging, store reset.

TEST_F(Database, FixDlPtrBringsTheGenerationStateUpToDate) {
  DbSetKindOps(KIND_TEXTBUTTON, &kFakeControl);
  Entno window = AddWindow(1);
  Entno button = Add(1, KIND_TEXTBUTTON, window, window);
  WgtRecord *rec = DbRecord(1, button);
  const struct {
    uint8_t before, after;
    bool generated;
  } cases[] = {{1, 1, false}, {2, 4, true}, {3, 4, false}, {4, 4, false}, {5, 5, false}, {7, 7, false}};
  for (const auto &c : cases) {
    g_calls.clear();
    rec->genState = c.before;
    FixDlPtr(1, button, rec);
    EXPECT_EQ(rec->genState, c.after) << int(c.before);
    EXPECT_EQ(g_calls.size(), c.generated ? 1u : 0u) << int(c.before);
  }
  auto errors = Errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].first, 10);
  EXPECT_TRUE(IsErrorText(errors[0].second, "database", "7"));
  FixDlPtr(1, button, nullptr);
  EXPECT_EQ(Errors().size(), 2u);
}

TEST(Boxes, OffsetAddsTenToThePositionAndTransScaleKeepsTheBox) {
  const int16_t position[2] = {-5, 32760};
  const int16_t size[2] = {100, 40};
  ResBox out{};
  EXPECT_EQ(OffsetWgt(position, size, &out), &out);
  EXPECT_EQ(out.x, 5);
  EXPECT_EQ(out.y, -32766);  // signed 16-bit arithmetic
  EXPECT_EQ(out.w, 100);
  EXPECT_EQ(out.h, 40);
  EXPECT_EQ(TransScaleWgt(position, size, &out), &out);
  EXPECT_EQ(out.x, -5);
  EXPECT_EQ(out.y, 32760);
  EXPECT_EQ(OffsetWgt(nullptr, size, &out), &out);
}

TEST_F(Database, ReLogMovesAControlAndKeepsItsSlotHelpAndCount) {
  DbSetKindOps(KIND_TEXTBUTTON, &kFakeControl);
  Entno window = AddWindow(1);
  Entno a = Add(1, KIND_TEXTBUTTON, window, window);
  Entno b = Add(1, KIND_TEXTBUTTON, window, window);
  Entno c = Add(1, KIND_TEXTBUTTON, window, window);
  auto *help = static_cast<HelpBlock *>(UI_HeapAlloc(sizeof(HelpBlock)));
  DbRecord(1, c)->help = help;
  EXPECT_EQ(DbReLogEntity(1, c, 0, 1), 0);
  EXPECT_EQ(Chain(1, Rec_<WindowRec>(1, window)->firstControl), (std::vector<Entno>{c, a, b}));
  EXPECT_EQ(DbRecord(1, c)->help, help);
  EXPECT_EQ(Rec_<WindowRec>(1, window)->widgetCount, 3u);
  EXPECT_EQ(UIP_GetTabPos(1, c), 3);  // its tab place does not follow the chain
  Entno panel = Add(1, KIND_PANEL, window, window);
  EXPECT_EQ(DbReLogEntity(1, a, panel, 0), 0);
  EXPECT_EQ(DbRecord(1, a)->parent, panel);
  EXPECT_EQ(Chain(1, Rec_<WindowRec>(1, window)->firstControl), (std::vector<Entno>{c, b}));
  EXPECT_EQ(Chain(1, Rec_<PanelRec>(1, panel)->firstControl), std::vector<Entno>{a});
  EXPECT_EQ(UIP_GetTabPos(1, a), 1);  // in the panel's order now, out of the window's
  EXPECT_EQ(Array_GetLen(GetTabTraversal(1, window)->order), 3);
  EXPECT_TRUE(Errors().empty());
}

TEST_F(Database, ReLogRefusesBadSlotsAndKindsItCannotMove) {
  DbSetKindOps(KIND_TEXTBUTTON, nullptr);  // a kind without its functions
  Entno window = AddWindow(1);
  Entno button = Add(1, KIND_TEXTBUTTON, window, window);  // no row: cannot be taken out
  EXPECT_EQ(DbReLogEntity(1, 0, 0, 0), -1);
  EXPECT_EQ(DbReLogEntity(1, 500, 0, 0), -1);
  EXPECT_EQ(DbReLogEntity(1, window, 0, 0), -1);
  EXPECT_EQ(DbReLogEntity(1, button, 0, 0), -1);
  DbSetKindOps(KIND_MENUROOT, &kFakeControl);
  Entno root = Add(1, KIND_MENUROOT, window, window);
  EXPECT_EQ(DbReLogEntity(1, root, 0, 0), -1);  // menu roots never move
  auto errors = Errors();
  ASSERT_EQ(errors.size(), 5u);
  std::vector<std::string> values{"0", "500", "210", "226", "231"};
  for (size_t i = 0; i < values.size(); ++i) {
    EXPECT_EQ(errors[i].first, 2);
    EXPECT_TRUE(IsErrorText(errors[i].second, "database", values[i])) << errors[i].second;
  }
  EXPECT_EQ(Chain(1, Rec_<WindowRec>(1, window)->firstControl), (std::vector<Entno>{button, root}));
}

TEST_F(Database, DeleteStoreEmptiesEntitiesAndOneFilesTables) {
  DbSetKindOps(KIND_WINDOW, &kFakeContainer);
  DbSetKindOps(KIND_TEXTBUTTON, &kFakeControl);
  DbSetKindOps(KIND_SET, &kFakeSet);
  Entno main_window = AddWindow(1);
  Entno child_window = AddWindow(1, main_window);
  Add(1, KIND_TEXTBUTTON, main_window, main_window);
  Add(1, KIND_SET);
  DbLogString(1, "mine", 1, 1, nullptr, 1);
  DbLogString(1, "theirs", 1, 1, nullptr, 2);
  DbLogKyElt(1, 1, "K", 1, 0, 0, 0, 0);
  DbLogKyElt(1, 1, "K", 2, 0, 0, 0, 0);
  db()->resComment = HeapStrdup("# comment");
  g_calls.clear();
  EXPECT_EQ(UIP_DbDelete(1, 1), 0);
  ASSERT_FALSE(g_calls.empty());
  EXPECT_EQ(g_calls[0], "free " + std::to_string(child_window));  // windows with a parent first
  EXPECT_EQ(g_calls[1], "free " + std::to_string(main_window));
  for (Entno slot = 1; slot <= db()->highest; ++slot) EXPECT_EQ(DbKind(1, slot), 0);
  EXPECT_EQ(db()->firstWindow, 0);
  EXPECT_EQ(db()->resComment, nullptr);
  EXPECT_EQ(UIP_FindStringById(1, 1, 1), nullptr);
  EXPECT_STREQ(UIP_FindStringById(1, 2, 1), "theirs");
  EXPECT_EQ(LookupKyEltById(1, 2, 1), 2);
  EXPECT_EQ(db()->freeHead, 1);  // sorted again
  EXPECT_EQ(Add(1, KIND_SET), 1);
  EXPECT_EQ(Add(1, KIND_SET), 2);
}

}  // namespace
