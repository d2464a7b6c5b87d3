// The reference page of the attribute ids (docs/attributes.md) against the
// toolkit's table of ids and the names pontal/uiattr.h gives them: every id
// of the table has exactly one row on the page and the page no other; a
// row's name is the header's name of that id ("—" where it has none), its
// set and get forms are the table's, and its kinds are the kinds the table
// lets through ("all" where the accessor decides). A caller reading the page
// must never be told to pass a buffer where the toolkit hands back a pointer.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "pontal/api/attrtable.h"
#include "pontal/db/wgtres.h"

namespace {

std::string ReadFile(const std::string &path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The tree's own folder, from the test data folder tests/pontal/api/data.
std::string TreeFile(const char *relative) { return std::string(PONTAL_TEST_DATA) + "/../../../../" + relative; }

std::string Trim(const std::string &text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string Unquote(const std::string &text) {
  if (text.size() >= 2 && text.front() == '`' && text.back() == '`') return text.substr(1, text.size() - 2);
  return text;
}

struct DocRow {
  std::string name;
  std::string kinds;
  std::string set;
  std::string get;
};

// The rows of the page's table of ids: lines "| <id> | name | kinds | set |
// get | note |" after the heading "## The ids". A second row of one id is
// kept under a key the table cannot have, so that it shows as a difference.
std::map<uint32_t, DocRow> DocRows(const std::string &page, std::vector<std::string> *duplicates) {
  std::map<uint32_t, DocRow> rows;
  std::istringstream lines(page);
  std::string line;
  bool inIds = false;
  const std::regex rowLine(R"(^\| *([0-9]+) *\|(.*)$)");
  while (std::getline(lines, line)) {
    if (line.rfind("## ", 0) == 0) inIds = line == "## The ids";
    std::smatch m;
    if (!inIds || !std::regex_match(line, m, rowLine)) continue;
    std::vector<std::string> cells;
    std::istringstream rest(m[2].str());
    std::string cell;
    while (std::getline(rest, cell, '|')) cells.push_back(Trim(cell));
    const auto id = static_cast<uint32_t>(std::stoul(m[1].str()));
    DocRow row;
    if (cells.size() >= 4) row = DocRow{Unquote(cells[0]), cells[1], cells[2], cells[3]};
    if (!rows.emplace(id, row).second) duplicates->push_back(std::to_string(id));
  }
  return rows;
}

// UI_ATTR_<name> = <id> of the header's enum.
std::map<uint32_t, std::string> HeaderNames(const std::string &header) {
  std::map<uint32_t, std::string> names;
  const std::regex entry(R"(\b(UI_ATTR_[A-Z0-9_]+) = ([0-9]+))");
  for (auto it = std::sregex_iterator(header.begin(), header.end(), entry); it != std::sregex_iterator(); ++it)
    names[static_cast<uint32_t>(std::stoul((*it)[2].str()))] = (*it)[1].str();
  return names;
}

// The Kinds cell the table's mask calls for: "all", or the record keywords
// of the kinds in kind order, joined by ", ".
std::string KindsCell(uint64_t mask) {
  if (mask == 0) return "all";
  std::string cell;
  for (int bit = 0; bit < 64; ++bit) {
    if ((mask & (uint64_t{1} << bit)) == 0) continue;
    const char *keyword = EntityTypeKeyword(200 + bit);
    if (!cell.empty()) cell += ", ";
    cell += keyword != nullptr ? keyword : "?" + std::to_string(200 + bit);
  }
  return cell;
}

TEST(AttributeReference, ListsEveryIdOfTheTableWithItsNameKindsAndValueForms) {
  const std::string page = ReadFile(TreeFile("docs/attributes.md"));
  ASSERT_FALSE(page.empty()) << "docs/attributes.md not found";
  const std::string header = ReadFile(TreeFile("pontal/uiattr.h"));
  ASSERT_FALSE(header.empty()) << "pontal/uiattr.h not found";

  std::vector<std::string> duplicates;
  std::map<uint32_t, DocRow> doc = DocRows(page, &duplicates);
  const std::map<uint32_t, std::string> names = HeaderNames(header);
  EXPECT_TRUE(duplicates.empty()) << "ids listed twice: " << ::testing::PrintToString(duplicates);

  for (const AttrTableEntry &entry : AttrTableEntries()) {
    SCOPED_TRACE("attribute id " + std::to_string(entry.id));
    auto it = doc.find(entry.id);
    if (it == doc.end()) {
      ADD_FAILURE() << "the table has id " << entry.id << " but the page does not list it";
      continue;
    }
    const DocRow &row = it->second;
    const auto name = names.find(entry.id);
    EXPECT_EQ(row.name, name != names.end() ? name->second : "—");
    EXPECT_EQ(row.kinds.rfind("all", 0) == 0 ? std::string("all") : row.kinds, KindsCell(entry.kinds));
    EXPECT_EQ(row.set, entry.set);
    EXPECT_EQ(row.get, entry.get);
    doc.erase(it);
  }
  for (const auto &[id, row] : doc) ADD_FAILURE() << "the page lists id " << id << ", which the table does not have";
  for (const auto &[id, name] : names)
    EXPECT_NE(page.find("`" + name + "`"), std::string::npos) << name << " of pontal/uiattr.h is not on the page";
}

}  // namespace
