// The about texts: the built-in text table in two columns, the product
// table, and the builder. Texts are assembled in a std::string and copied
// out bounded by the caller's buffer, so no table value can overrun it.
#include "dravik/abouttxt.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "dravik/instance.h"
#include "dravik/settings.h"
#include "dravik/shell.h"

namespace {

// Rows of the about text table.
enum AboutRow {
  kTitlePrefix,
  kOpenQuote,
  kCloseQuote,
  kProductLineName,
  kSupportProductName,
  kReleaseYear,
  kLinkLabel,
  kSecondLabel,
  kLinkTarget,
  kFirstRightsHolder,
  kSecondRightsHolder,
  kRightsPhrase,
  kReservationPhrase,
  kBuildLetter,
  kBuildNumber,
  kRightsYear,
  kAboutRowCount
};

// Column 0 English, column 1 Japanese (code page 932).
const char *const kAboutTexts[kAboutRowCount][2] = {
    // "About ", and the Japanese words for version information and a blank.
    {"About ", "\xCA\xDE\xB0\xBC\xDE\xAE\xDD\x8F\xEE\x95\xF1\x20"},
    {"'", "<"},
    {"'", ">"},
    {"Velkor Workbench", "Velkor Workbench"},
    {"Velkor Support Desk", "Velkor Support Desk"},
    {"2016", "2016"},
    {"", ""},
    {"", ""},
    {"https://www.example.com/velkor/", "https://www.example.com/velkor/"},
    {"Velkor Systems", "Velkor Systems"},
    {"Halvorn Software", "Halvorn Software"},
    {"Copyright (C)", "Copyright (C)"},
    {"All rights reserved.", "All rights reserved."},
    {"R", "R"},
    {"3", "3"},
    {"2016", "2016"},
};

constexpr AboutItem kNoItem = {"", ""};
constexpr AboutSubRecord kNoSubRecord = {-1, 0, {kNoItem, kNoItem, kNoItem, kNoItem, kNoItem}};

// A product of the family: its name in the title (and as the notice's item
// 0), its release item before the release line, and the first year of its
// rights line.
constexpr AboutProductRow Product(const char *key, AboutItem name, const char *release,
                                  const char *since) {
  return AboutProductRow{
      key,
      {AboutSubRecord{ABOUT_TITLE, 1, {name, kNoItem, kNoItem, kNoItem, kNoItem}},
       AboutSubRecord{ABOUT_RELEASE, 1, {{release, ""}, kNoItem, kNoItem, kNoItem, kNoItem}},
       AboutSubRecord{ABOUT_NOTICE, 2, {name, {since, ""}, kNoItem, kNoItem, kNoItem}},
       kNoSubRecord, kNoSubRecord}};
}

}  // namespace

const AboutProductRow kAboutProducts[ABOUT_PRODUCT_COUNT] = {
    // The key of this program's resource file (its string 138).
    Product("DRAVIK", {"Dravik", "\x83\x68\x83\x89\x83\x72\x83\x4E"}, "V5R2M1", "1994"),
    Product("VKPLOT", {"Velkor Plot", ""}, "V4R1M0", "1991"),
    Product("VKGRID", {"Velkor Grid", ""}, "V3R2M0", "1993"),
    Product("VKSHEET", {"Velkor Sheet", ""}, "V2R0M4", "1995"),
    Product("VKMAP", {"Velkor Map", ""}, "V3R0M1", "1996"),
    Product("VKFORM", {"Velkor Form", ""}, "V2R3M0", "1997"),
    Product("VKLINK", {"Velkor Link", ""}, "V1R4M2", "1998"),
    Product("VKTRACE", {"Velkor Trace", ""}, "V2R1M1", "1999"),
    Product("VKSCAN", {"Velkor Scan", ""}, "V1R2M0", "2000"),
    Product("VKNOTE", {"Velkor Note", ""}, "V1R1M3", "2001"),
    Product("VKDRAFT", {"Velkor Draft", ""}, "V5R0M0", "1990"),
    Product("VKCHART", {"Velkor Chart", ""}, "V3R3M2", "1992"),
    Product("VKAUDIT", {"Velkor Audit", ""}, "V1R0M5", "2002"),
    Product("VKSYNC", {"Velkor Sync", ""}, "V1R3M0", "2003"),
    Product("VKPRINT", {"Velkor Print", ""}, "V4R0M2", "1994"),
    Product("VKVIEW", {"Velkor View", ""}, "V4R2M1", "1993"),
    Product("VKLEDGER", {"Velkor Ledger", ""}, "V2R2M0", "1996"),
    Product("VKROUTE", {"Velkor Route", ""}, "V1R5M1", "2004"),
    Product("VKSTOCK", {"Velkor Stock", ""}, "V2R4M0", "2005"),
    Product("VKPANEL", {"Velkor Panel", ""}, "V3R1M0", "1995"),
    Product("VKMETER", {"Velkor Meter", ""}, "V1R0M2", "2006"),
    Product("VKDOCK", {"Velkor Dock", ""}, "V1R2M1", "2007"),
    Product("VKBATCH", {"Velkor Batch", ""}, "V2R0M0", "2008"),
    Product("VKQUERY", {"Velkor Query", ""}, "V3R0M0", "2009"),
    Product("VKSHAPE", {"Velkor Shape", ""}, "V1R1M0", "2010"),
    Product("VKFRAME", {"Velkor Frame", ""}, "V1R0M1", "2011"),
    Product("VKTIMER", {"Velkor Timer", ""}, "V1R0M0", "2012"),
    Product("VKRELAY", {"Velkor Relay", ""}, "V2R1M0", "2013"),
    Product("VKSTORE", {"Velkor Store", ""}, "V1R3M2", "2014"),
};

namespace {

// The key compared as the lookup does: a copy of at most ABOUT_KEY_LENGTH
// characters, upper-cased with double-byte characters left alone.
std::string comparable_key(const char *key) {
  char copy[ABOUT_KEY_LENGTH + 1];
  std::snprintf(copy, sizeof copy, "%s", key);
  UpperCaseDbcs(copy);
  return copy;
}

// The product items for a text id, in the column given.
void look_up_items(const AboutProductRow *rows, size_t count, int32_t column,
                   const char *productKey, int32_t textId,
                   char (&items)[ABOUT_ITEM_COUNT][ABOUT_ITEM_SIZE]) {
  for (auto &item : items) item[0] = '\0';
  if (productKey == nullptr || *productKey == '\0' || rows == nullptr) return;
  std::string wanted = comparable_key(productKey);
  for (size_t r = 0; r < count; ++r) {
    if (rows[r].key == nullptr || comparable_key(rows[r].key) != wanted) continue;
    for (const AboutSubRecord &sub : rows[r].subRecords) {
      if (sub.textId != textId || sub.count <= 0) continue;
      int32_t n = sub.count > ABOUT_ITEM_COUNT ? ABOUT_ITEM_COUNT : sub.count;
      for (int32_t i = 0; i < n; ++i) {
        const AboutItem &item = sub.items[i];
        const char *text = item.english;
        if (column == 1 && item.japanese != nullptr && *item.japanese != '\0') text = item.japanese;
        std::snprintf(items[i], ABOUT_ITEM_SIZE, "%s", text != nullptr ? text : "");
      }
      break;
    }
  }
}

}  // namespace

int32_t GetAboutTextFrom(const AboutProductRow *rows, size_t count, int32_t column,
                         const char *productKey, int32_t textId, char *out, size_t size) {
  if (out == nullptr) return -1;
  int32_t col = column == 1 ? 1 : 0;
  auto text = [col](AboutRow row) { return std::string(kAboutTexts[row][col]); };
  char items[ABOUT_ITEM_COUNT][ABOUT_ITEM_SIZE];
  look_up_items(rows, count, col, productKey, textId, items);
  const std::string item0 = items[0], item1 = items[1];

  std::string built;
  switch (textId) {
    case ABOUT_TITLE:
      built = text(kTitlePrefix);
      if (!item0.empty()) built += text(kOpenQuote) + item0 + text(kCloseQuote);
      break;
    case ABOUT_PRODUCT_LINE:
      built = text(kProductLineName) + " " + text(kReleaseYear);
      break;
    case ABOUT_RELEASE: {
      BuildDate date = {0, 0, 0};
      GetBuildDate(&date);
      char when[48];
      std::snprintf(when, sizeof when, "%2d-%2d-%2d", date.year, date.month, date.day);
      if (!item0.empty()) built = item0 + " ";
      built += text(kReleaseYear) + "-" + text(kBuildLetter) + text(kBuildNumber) + " " + when;
      break;
    }
    case ABOUT_NOTICE:
      built = text(kSupportProductName) + "\n" + text(kRightsPhrase) + " " +
              text(kFirstRightsHolder) + " " + item1 + "," + text(kRightsYear) + " " +
              text(kReservationPhrase) + "\n" + text(kRightsPhrase) + " " +
              text(kSecondRightsHolder) + " " + text(kRightsYear) + " " +
              text(kReservationPhrase);
      break;
    case ABOUT_LINK_LABEL:
      built = text(kLinkLabel);
      break;
    case ABOUT_SECOND_LABEL:
      built = text(kSecondLabel);
      break;
    case ABOUT_LINK_TARGET:
      built = text(kLinkTarget);
      break;
    default:
      return -1;
  }
  if (size > 0) std::snprintf(out, size, "%s", built.c_str());
  return 0;
}

int32_t GetAboutText(const char *productKey, int32_t textId, char *out, size_t size) {
  return GetAboutTextFrom(kAboutProducts, ABOUT_PRODUCT_COUNT, gShell.languageColumn, productKey,
                          textId, out, size);
}
