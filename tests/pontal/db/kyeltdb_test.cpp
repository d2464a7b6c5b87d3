// The key-element table: slots, growth, automatic ids, look-ups, unlinking.
#include <gtest/gtest.h>

#include "dbtest.h"
#include "pontal/db/kyeltdb.h"

namespace {

using dbtest::Errors;
using dbtest::IsErrorText;

class KeyElements : public dbtest::EnvTest {
 protected:
  KyEltDB *table() { return db()->kyelts; }
};

TEST_F(KeyElements, NewTableHasTenSlotsWithOneToNineFree) {
  EXPECT_EQ(table()->capacity, 10);
  EXPECT_EQ(table()->freeHead, 1);
  for (int slot = 1; slot < 9; ++slot) EXPECT_EQ(table()->id[slot], slot + 1);
  EXPECT_EQ(table()->id[9], 0);
}

TEST_F(KeyElements, TheTenthKeyElementGrowsTheTableToTwenty) {
  for (int i = 1; i <= 9; ++i) EXPECT_EQ(DbLogKyElt(1, i, "K", 1, 0, 255, 1, 0), i);
  EXPECT_EQ(table()->capacity, 10);
  EXPECT_EQ(DbLogKyElt(1, 10, "K10", 1, 0, 255, 1, 0), 10);
  EXPECT_EQ(table()->capacity, 20);
  EXPECT_EQ(table()->highest, 10);
  EXPECT_EQ(LookupKyEltByName(1, 1, "K10"), 10);
}

TEST_F(KeyElements, RecordKeepsItsValues) {
  uint16_t slot = DbLogKyElt(1, 4, "KE", 2, -1, 300, 7, 65);
  EXPECT_STREQ(table()->name[slot], "KE");
  EXPECT_EQ(table()->id[slot], 4);
  EXPECT_EQ(table()->rfid[slot], 2u);
  EXPECT_EQ(table()->mmn[slot], -1);
  EXPECT_EQ(table()->mmx[slot], 300);
  EXPECT_EQ(table()->kcd[slot], 7);
  EXPECT_EQ(table()->kch[slot], 65);
}

TEST_F(KeyElements, IdZeroTakesTheSmallestFreeIdOfTheFile) {
  DbLogKyElt(1, 1, "A", 1, 0, 0, 0, 0);
  DbLogKyElt(1, 3, "B", 1, 0, 0, 0, 0);
  DbLogKyElt(1, 2, "C", 2, 0, 0, 0, 0);  // another file's id 2 does not count
  uint16_t slot = DbLogKyElt(1, 0, "D", 1, 0, 0, 0, 0);
  EXPECT_EQ(table()->id[slot], 2);
  EXPECT_TRUE(Errors().empty());
}

TEST_F(KeyElements, LookupsFindTheLowestSlotOrRecordNotFound) {
  DbLogKyElt(1, 5, "Name", 1, 0, 0, 0, 0);
  uint16_t second = DbLogKyElt(1, 5, "Name", 1, 0, 0, 0, 0);
  EXPECT_EQ(LookupKyEltById(1, 1, 5), 1);
  EXPECT_EQ(LookupKyEltByName(1, 1, "Name"), 1);
  DbUnlinkKyElt(1, 1);
  EXPECT_EQ(LookupKyEltById(1, 1, 5), second);
  EXPECT_TRUE(Errors().empty());
  EXPECT_EQ(LookupKyEltByName(1, 1, "NAME"), 0);  // case-sensitive
  EXPECT_EQ(LookupKyEltById(1, 2, 5), 0);
  auto errors = Errors();
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0].first, 1);
  EXPECT_TRUE(IsErrorText(errors[0].second, "kyeltdb", "NAME"));
  EXPECT_TRUE(IsErrorText(errors[1].second, "kyeltdb", "5"));
}

TEST_F(KeyElements, UnlinkRefusesSlotZeroAndFreeSlots) {
  EXPECT_EQ(DbUnlinkKyElt(1, 0), -1);
  uint16_t slot = DbLogKyElt(1, 1, "A", 1, 0, 0, 0, 0);
  EXPECT_EQ(DbUnlinkKyElt(1, slot), 0);
  EXPECT_EQ(DbUnlinkKyElt(1, slot), -1);  // already free: not listed twice
  auto errors = Errors();
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0].first, 2);
  EXPECT_TRUE(IsErrorText(errors[0].second, "kyeltdb", "0"));
  // The freed slot comes back once, then the list goes on.
  EXPECT_EQ(DbLogKyElt(1, 1, "B", 1, 0, 0, 0, 0), slot);
  EXPECT_EQ(DbLogKyElt(1, 2, "C", 1, 0, 0, 0, 0), 2);
}

TEST_F(KeyElements, UnlinkAllRemovesOneFileOnly) {
  DbLogKyElt(1, 1, "A", 1, 0, 0, 0, 0);
  DbLogKyElt(1, 1, "B", 2, 0, 0, 0, 0);
  uint16_t nameless = DbLogKyElt(1, 2, "", 1, 0, 0, 0, 0);
  EXPECT_EQ(table()->name[nameless], nullptr);
  EXPECT_EQ(DbUnlinkAllKyElts(1, 1), 0);
  EXPECT_EQ(table()->used[1], 0);
  EXPECT_EQ(table()->used[nameless], 0);
  EXPECT_EQ(LookupKyEltByName(1, 2, "B"), 2);
  // Freed in ascending order, so the last freed slot comes first.
  EXPECT_EQ(table()->freeHead, nameless);
}

TEST_F(KeyElements, RestoreChainsEveryFreeSlotInAscendingOrder) {
  for (int i = 1; i <= 4; ++i) DbLogKyElt(1, i, "K", 1, 0, 0, 0, 0);
  DbUnlinkKyElt(1, 2);
  DbUnlinkKyElt(1, 1);
  DbUnlinkKyElt(1, 3);
  RestoreKyEltDB(1);
  EXPECT_EQ(table()->freeHead, 1);
  EXPECT_EQ(table()->id[1], 2);
  EXPECT_EQ(table()->id[2], 3);
  EXPECT_EQ(table()->id[3], 5);  // slot 4 is still in use
  EXPECT_EQ(KyEltCreateResources(), 0);
}

}  // namespace
