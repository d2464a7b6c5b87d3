// The resource vocabulary read as tables: every key's code, value kind and
// key text, the record keywords and binary tokens, and the defaults of each
// kind.
#include "pontal/db/wgtres.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <set>
#include <string>

namespace {

TEST(Vocabulary, KeywordRowsAreNumberedAndSpelledConsistently) {
  std::set<std::string> names;
  for (int i = 0; i < kResKeywordCount; ++i) {
    const ResKeywordRow &row = ResKeyword[i];
    EXPECT_EQ(row.code, i + 1);
    std::string lower = row.name;
    for (char &c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(std::string(row.key), lower + "=");
    EXPECT_TRUE(names.insert(row.name).second) << row.name;
    int32_t kind = -1;
    EXPECT_EQ(LookupKeywordByName(row.name, &kind), row.code);
    EXPECT_EQ(kind, row.kind);
    EXPECT_STREQ(LookupKeywordByCode(row.code, &kind), row.key);
  }
  EXPECT_STREQ(ResKeyword[44].name, "KYE");
  EXPECT_EQ(ResKeyword[44].kind, kValInFile);
  EXPECT_EQ(ResKeyword[69].kind, kVal32);      // hlk
  EXPECT_EQ(ResKeyword[105].kind, kValList);   // trv
  EXPECT_STREQ(ResKeyword[114].name, "GDA");
}

TEST(Vocabulary, KeyLookupIsExactAndUnknownKeysFail) {
  int32_t kind = -1;
  EXPECT_EQ(LookupKeywordByName("nam", &kind), -1);
  EXPECT_EQ(kind, kValSigned16);
  EXPECT_EQ(LookupKeywordByName("NAM", &kind), 1);
  EXPECT_EQ(kind, kValString);
  EXPECT_EQ(LookupKeywordByName("XYZ", &kind), -1);
  EXPECT_EQ(kind, kValSigned16);
  EXPECT_EQ(LookupKeywordByCode(0, &kind), nullptr);
  EXPECT_EQ(LookupKeywordByCode(116, &kind), nullptr);
  EXPECT_EQ(LookupKeywordByCode(200, nullptr), nullptr);
}

TEST(Vocabulary, RecordKeywordsAndTokensNameTheSameKinds) {
  for (int i = 0; i < kEntTypeCount; ++i) {
    const EntTypeNameRow &row = EntTypeName[i];
    EXPECT_EQ(LookupEntityTypeByName(row.keyword), row.kind);
    EXPECT_STREQ(EntityTypeKeyword(row.kind), row.keyword);
    // The binary token of the same kind, found by spelling without underscores.
    std::string plain;
    for (const char *p = row.keyword; *p != '\0'; ++p)
      if (*p != '_') plain += *p;
    int hits = 0;
    for (const EntTokenRow &tok : EntToken) {
      std::string t;
      for (const char *p = tok.keyword; *p != '\0'; ++p)
        if (*p != '_') t += *p;
      if (t != plain) continue;
      ++hits;
      EXPECT_EQ(TokenToEntityType(tok.token), row.kind == KIND_RESFILE ? 0 : row.kind) << tok.keyword;
    }
    EXPECT_EQ(hits, 1) << row.keyword;
  }
  EXPECT_EQ(LookupEntityTypeByName("DOCK_SERVER"), KIND_DOCKSERVER);
  EXPECT_EQ(LookupEntityTypeByName("DOCKSERVER"), 0);
  EXPECT_EQ(LookupEntityTypeByName("window"), 0);
  EXPECT_EQ(TokenToEntityType(631), KIND_DOCKSERVER);
  EXPECT_EQ(TokenToEntityType(627), 0);
  EXPECT_EQ(TokenToEntityType(699), 0);
  EXPECT_EQ(EntityTypeKeyword(201), nullptr);
}

TEST(Vocabulary, ListBoxDefaults) {
  WgtRes res;
  std::memset(static_cast<void *>(&res), 0x5a, sizeof res);
  GetDefaultWgtRes(KIND_LISTBOX, &res);
  EXPECT_EQ(res.box.x, 0);
  EXPECT_EQ(res.box.y, 0);
  EXPECT_EQ(res.box.w, 64);
  EXPECT_EQ(res.box.h, 64);
  EXPECT_EQ(res.col, 1);
  EXPECT_EQ(res.cpn, 2);
  EXPECT_EQ(res.scl[0], 0u);
  EXPECT_EQ(res.cwd[0], 0u);
  EXPECT_EQ(res.kye[0], 0u);
  EXPECT_EQ(res.trv, ResTravTable());
  EXPECT_EQ(res.trv[0].oid, 0u);
  EXPECT_EQ(res.std.enabled, 1);
  EXPECT_EQ(res.std.cursor, nullptr);
  EXPECT_EQ(res.std.resedCursor, nullptr);
}

TEST(Vocabulary, KindDefaultsTable) {
  struct Row {
    uint16_t kind;
    int16_t w, h;
  };
  for (Row r : {Row{KIND_WINDOW, 200, 200}, Row{KIND_PANEL, 200, 200}, Row{KIND_SPANL, 200, 200},
                Row{KIND_QVMENUAREA, 200, 200}, Row{KIND_TEXTBUTTON, 16, 16}, Row{KIND_TEXTAREA, 16, 32},
                Row{KIND_TEXTEDIT, 64, 22}, Row{KIND_CHOICEBOX, 32, 64}, Row{KIND_SLIDER, 32, 32},
                Row{KIND_ICONAREA, 16, 16}, Row{KIND_TOOLBAR, 16, 16}, Row{KIND_MENUITEM, 0, 0},
                Row{KIND_SET, 0, 0}, Row{KIND_RESFILE, 0, 0}}) {
    WgtRes res;
    GetDefaultWgtRes(r.kind, &res);
    EXPECT_EQ(res.box.w, r.w) << r.kind;
    EXPECT_EQ(res.box.h, r.h) << r.kind;
  }
  WgtRes w;
  GetDefaultWgtRes(KIND_WINDOW, &w);
  EXPECT_EQ(w.mnx, 100);
  EXPECT_EQ(w.mny, 100);
  EXPECT_EQ(w.gdx, 1);
  EXPECT_EQ(w.gdy, 1);
  EXPECT_EQ(w.dec, 63);
  GetDefaultWgtRes(KIND_QVMENUAREA, &w);
  EXPECT_EQ(w.itw, 10);
  EXPECT_EQ(w.gap, 5);
  GetDefaultWgtRes(KIND_QVMENU, &w);
  EXPECT_EQ(w.dit, -1);
  GetDefaultWgtRes(KIND_CHOICEBOX, &w);
  EXPECT_EQ(w.vtp, 1);
  EXPECT_EQ(w.smx, 100);
  EXPECT_EQ(w.stp, 1);
  GetDefaultWgtRes(KIND_SLIDER, &w);
  EXPECT_EQ(w.mx1, 100u);
  EXPECT_EQ(w.si1, 10u);
  EXPECT_EQ(w.ci1, 1u);
  GetDefaultWgtRes(KIND_KEYELEMENT, &w);
  EXPECT_EQ(w.mmx, 255);
  EXPECT_EQ(w.kcd, 1);
}

}  // namespace
