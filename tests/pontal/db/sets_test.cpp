// Sets: where DbReAddSet puts a member (append, insert or replace by
// position and mode), taking members out with DelSetRef, and the two tests
// CheckSetType and EntInSet, with the error 2 of a slot that holds no set.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entfixture.h"

using namespace enttest;

namespace {

struct Sets : Env {
  Entno w = 0;
  Entno set = 0;
  Entno item[6] = {};

  void SetUp() override {
    Env::SetUp();
    w = Window("WN1");
    set = Set(w, 0, 0, 2, "SE1");
    // Entries made for the set but not yet in it.
    const StdEnv std = Std(KIND_MENUITEM);
    for (Entno &i : item)
      i = DbAddMenuItem(kEnv, w, set, "MI", 0, nullptr, 0, 2, 0, 0, 0, 0, nullptr, nullptr, nullptr, &std);
  }
  const SetRec *Rec() const { return DbRecOfKind<SetRec>(kEnv, set, KIND_SET); }
  std::vector<Entno> Members() const {
    const SetRec *rec = Rec();
    return std::vector<Entno>(rec->members, rec->members + rec->memberCount);
  }
};

TEST_F(Sets, ReAddAppendsInsertsOrReplacesByPositionAndMode) {
  // Indexes into item[]; the set starts as {0, 1, 2}.
  struct Case {
    const char *what;
    uint16_t position;
    int32_t mode;
    int member;
    std::vector<int> after;
  };
  const Case cases[] = {
      {"position 0 appends", 0, 0, 3, {0, 1, 2, 3}},
      {"position 0 appends also in insert mode", 0, 1, 3, {0, 1, 2, 3}},
      {"the position after the last appends", 4, 0, 3, {0, 1, 2, 3}},
      {"a position far past the end appends", 9, 1, 3, {0, 1, 2, 3}},
      {"position 1 in mode 1 inserts at the front", 1, 1, 3, {3, 0, 1, 2}},
      {"position 3 in mode 1 inserts before the third", 3, 1, 3, {0, 1, 3, 2}},
      {"position 1 in mode 0 replaces the first", 1, 0, 3, {3, 1, 2}},
      {"any mode but 1 replaces", 3, 7, 3, {0, 1, 3}},
      {"a member already in the set changes nothing (insert)", 1, 1, 2, {0, 1, 2}},
      {"a member already in the set changes nothing (replace)", 1, 0, 2, {0, 1, 2}},
      {"a member already in the set changes nothing (append)", 0, 0, 0, {0, 1, 2}},
  };
  for (const Case &c : cases) {
    DelSetRef(kEnv, item[0], set);
    DelSetRef(kEnv, item[1], set);
    DelSetRef(kEnv, item[2], set);
    DelSetRef(kEnv, item[3], set);
    ASSERT_EQ(Rec()->memberCount, 0) << c.what;
    for (int i : {0, 1, 2}) DbReAddSet(kEnv, set, 0, 0, item[i]);
    DbReAddSet(kEnv, set, c.position, c.mode, item[c.member]);
    std::vector<Entno> expected;
    for (int i : c.after) expected.push_back(item[i]);
    EXPECT_EQ(Members(), expected) << c.what;
  }
  // A replaced entry is only dropped from the set; the entity stays.
  EXPECT_EQ(DbKind(kEnv, item[2]), KIND_MENUITEM);
}

TEST_F(Sets, DelSetRefTakesOneEntryOutAndFreesAnEmptyArray) {
  for (int i : {0, 1, 2}) DbReAddSet(kEnv, set, 0, 0, item[i]);
  DelSetRef(kEnv, item[1], set);
  EXPECT_EQ(Members(), (std::vector<Entno>{item[0], item[2]}));
  DelSetRef(kEnv, item[4], set);  // not a member: nothing changes
  EXPECT_EQ(Members(), (std::vector<Entno>{item[0], item[2]}));
  DelSetRef(kEnv, item[0], set);
  DelSetRef(kEnv, item[2], set);
  EXPECT_EQ(Rec()->memberCount, 0);
  EXPECT_EQ(Rec()->members, nullptr);
  DbReAddSet(kEnv, set, 1, 1, item[5]);  // a new array on the next add
  EXPECT_EQ(Members(), (std::vector<Entno>{item[5]}));
}

TEST_F(Sets, SetTestsAndSlotsWithoutASet) {
  const Entno mixed = Set(w, 0, 0, 2, "SE2");
  Item(w, mixed, "MI9");
  Sep(w, mixed, "MS1");
  for (int i : {0, 1}) DbReAddSet(kEnv, set, 0, 0, item[i]);
  const Entno empty = Set(w, 0, 0, 2, "SE3");
  struct Case {
    const char *what;
    Entno set;
    int32_t result;
  };
  const Case types[] = {{"menu items only", set, 1}, {"an item and a separator", mixed, 0}, {"empty", empty, 1}};
  for (const Case &c : types) EXPECT_EQ(CheckSetType(kEnv, c.set), c.result) << c.what;
  EXPECT_EQ(EntInSet(kEnv, set, item[1]), 1);
  EXPECT_EQ(EntInSet(kEnv, set, item[2]), 0);

  // A slot that holds no set: error 2 under "sets" with the number asked for
  // (the set, or the member for DelSetRef), and nothing else.
  ClearErrorList();
  EXPECT_EQ(CheckSetType(kEnv, w), 0);
  EXPECT_EQ(EntInSet(kEnv, w, item[0]), 0);
  DbReAddSet(kEnv, w, 0, 0, item[0]);
  DelSetRef(kEnv, item[0], w);
  const auto errors = Errors();
  const std::string setNumber = " " + std::to_string(w), memberNumber = " " + std::to_string(item[0]);
  const std::string ends[] = {setNumber, setNumber, setNumber, memberNumber};
  ASSERT_EQ(errors.size(), 4u);
  for (size_t i = 0; i < errors.size(); ++i) {
    EXPECT_EQ(errors[i].first, 2) << i;
    EXPECT_EQ(errors[i].second.rfind("sets ", 0), 0u) << errors[i].second;
    EXPECT_EQ(errors[i].second.substr(errors[i].second.size() - ends[i].size()), ends[i]) << errors[i].second;
  }
  EXPECT_EQ(Members(), (std::vector<Entno>{item[0], item[1]}));
}

}  // namespace
