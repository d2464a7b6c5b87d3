// The help text's string sequence and its joining within the 6000-byte
// buffer: an empty first string, an empty or missing string midway, and
// strings that outgrow 5999 characters.
#include "dravik/helptext.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

TEST(HelpSequence, HoldsTheRunsAndTheRepeatedStringThenZero) {
  std::vector<int32_t> expected;
  for (int32_t id = 37; id <= 87; ++id) expected.push_back(id);
  expected.push_back(207);
  for (int32_t id = 88; id <= 113; ++id) expected.push_back(id);
  expected.push_back(207);
  for (int32_t id = 114; id <= 136; ++id) expected.push_back(id);
  for (int32_t id = 175; id <= 205; ++id) expected.push_back(id);
  ASSERT_EQ(expected.size(), static_cast<size_t>(HELP_STRING_COUNT));
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(kHelpStringIds[i], expected[i]) << i;
  EXPECT_EQ(kHelpStringIds[HELP_STRING_COUNT], 0);
}

// A string table for the join: ids not in it are missing.
struct Table {
  std::map<int32_t, std::string> strings;
  std::vector<int32_t> asked;
};

const char *Lookup(int32_t id, void *context) {
  auto *table = static_cast<Table *>(context);
  table->asked.push_back(id);
  auto it = table->strings.find(id);
  return it == table->strings.end() ? nullptr : it->second.c_str();
}

Table Filled(size_t length) {
  Table table;
  for (int i = 0; i < HELP_STRING_COUNT; ++i)
    table.strings[kHelpStringIds[i]] = std::string(length, static_cast<char>('a' + i % 26));
  return table;
}

std::string Join(Table &table, size_t *joined = nullptr) {
  char out[HELP_TEXT_SIZE];
  size_t n = JoinHelpText(Lookup, &table, out, sizeof out);
  if (joined != nullptr) *joined = n;
  EXPECT_EQ(std::string(out).size(), n);
  return out;
}

TEST(HelpJoin, EveryStringInOrderWithoutSeparators) {
  Table table;
  for (int i = 0; i < HELP_STRING_COUNT; ++i) table.strings[kHelpStringIds[i]] = "<" + std::to_string(kHelpStringIds[i]) + ">";
  std::string text = Join(table);
  EXPECT_EQ(text.substr(0, 12), "<37><38><39>");
  EXPECT_NE(text.find("<87><207><88>"), std::string::npos);
  EXPECT_NE(text.find("<113><207><114>"), std::string::npos);
  EXPECT_NE(text.find("<136><175>"), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 5), "<205>");
  EXPECT_EQ(table.asked.size(), static_cast<size_t>(HELP_STRING_COUNT));
}

TEST(HelpJoin, EmptyFirstStringGivesAnEmptyText) {
  Table table = Filled(10);
  table.strings[37] = "";
  size_t joined = 99;
  EXPECT_EQ(Join(table, &joined), "");
  EXPECT_EQ(joined, 0u);
  EXPECT_EQ(table.asked, std::vector<int32_t>{37});
}

TEST(HelpJoin, EmptyOrMissingStringMidwayEndsTheText) {
  Table table = Filled(3);
  table.strings[90] = "";
  std::string text = Join(table);
  // 51 strings, then 207, then 88 and 89: 54 strings of 3 characters.
  EXPECT_EQ(text.size(), 54u * 3);
  EXPECT_EQ(table.asked.back(), 90);
  table = Filled(3);
  table.strings.erase(120);
  text = Join(table);
  EXPECT_EQ(table.asked.back(), 120);
  EXPECT_EQ(text.size(), (51u + 1 + 26 + 1 + 6) * 3);
}

TEST(HelpJoin, StopsBeforeTheFirstStringThatWouldPassTheLimit) {
  // 133 strings of 45 characters: 5985 fit (133 x 45), so all are shown.
  Table fits = Filled(45);
  EXPECT_EQ(Join(fits).size(), 5985u);
  // Of 46 characters: 130 strings make 5980; the 131st would make 6026.
  Table over = Filled(46);
  std::string text = Join(over);
  EXPECT_EQ(text.size(), 5980u);
  EXPECT_EQ(over.asked.size(), 131u);
  // Exactly 5999 characters still fit with the terminator; 6000 do not.
  Table exact;
  exact.strings[37] = std::string(5999, 'x');
  exact.strings[38] = "y";
  EXPECT_EQ(Join(exact).size(), 5999u);
  Table whole;
  whole.strings[37] = std::string(5990, 'x');
  whole.strings[38] = std::string(10, 'y');  // one more than fits: not cut
  whole.strings[39] = "z";
  EXPECT_EQ(Join(whole), std::string(5990, 'x'));
  EXPECT_EQ(whole.asked.size(), 2u);
}

}  // namespace
