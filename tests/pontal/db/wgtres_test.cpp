// The resource vocabulary read as tables: every key's code, value kind and
// key text, the record keywords and binary tokens, and the defaults of each
// kind.
#include "pontal/db/wgtres.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <iterator>
#include <string>

namespace {

// The key table as the file formats define it: row n (code n + 1) is
// {key, value kind}; 0 the kind is given in the binary file, 1 string, 2
// signed 16-bit, 3 unsigned 16-bit, 4 list, 5 32-bit.
struct KeyRow {
  const char *key;
  int32_t kind;
};
constexpr KeyRow kKeys[] = {
    {"nam", 1}, {"oid", 3}, {"rsz", 3}, {"fgc", 2}, {"bgc", 2}, {"fnt", 2}, {"pen", 2}, {"pat", 2},
    {"cur", 1}, {"vis", 2}, {"ena", 2}, {"rbx", 2}, {"rby", 2}, {"rbw", 2}, {"rbh", 2}, {"mnx", 2},
    {"mny", 2}, {"lab", 2}, {"icl", 2}, {"mit", 2}, {"ico", 1}, {"str", 1}, {"stv", 1}, {"opt", 3},
    {"dec", 2}, {"jus", 3}, {"hvf", 3}, {"hvo", 3}, {"wkx", 2}, {"wky", 2}, {"mod", 3}, {"mxl", 3},
    {"row", 2}, {"col", 2}, {"sel", 3}, {"cpn", 2}, {"hsl", 2}, {"hex", 2}, {"hey", 2}, {"kfb", 2},
    {"scl", 4}, {"cwd", 4}, {"srw", 4}, {"rht", 2}, {"kye", 0}, {"mxe", 3}, {"sbc", 3}, {"acc", 3},
    {"ckm", 3}, {"sty", 3}, {"prt", 3}, {"typ", 3}, {"pan", 3}, {"akc", 3}, {"akm", 3}, {"alb", 2},
    {"ach", 2}, {"mn1", 3}, {"mx1", 3}, {"si1", 3}, {"ci1", 3}, {"mn2", 3}, {"mx2", 3}, {"si2", 3},
    {"ci2", 3}, {"mrt", 3}, {"vtp", 2}, {"ufl", 3}, {"cwn", 2}, {"hlk", 5}, {"qhl", 2}, {"com", 0},
    {"lb1", 2}, {"dfn", 1}, {"val", 2}, {"dpu", 2}, {"ard", 2}, {"lpr", 2}, {"dit", 2}, {"gap", 2},
    {"lay", 2}, {"itw", 2}, {"pos", 2}, {"fmt", 2}, {"fld", 2}, {"gid", 2}, {"mid", 2}, {"iid", 2},
    {"smn", 2}, {"smx", 2}, {"ths", 2}, {"stp", 2}, {"thc", 2}, {"bdc", 2}, {"mmn", 2}, {"mmx", 2},
    {"kcd", 2}, {"kch", 2}, {"lvn", 2}, {"inp", 2}, {"mnv", 2}, {"itv", 2}, {"lb2", 1}, {"dfc", 3},
    {"ic1", 1}, {"trv", 4}, {"scw", 3}, {"sch", 3}, {"cjs", 4}, {"gdx", 2}, {"gdy", 2}, {"lmd", 1},
    {"hpb", 3}, {"lfm", 2}, {"gda", 2},
};

TEST(Vocabulary, EveryKeywordRowIsTheFormatsRow) {
  ASSERT_EQ(kResKeywordCount, static_cast<int>(std::size(kKeys)));
  for (int i = 0; i < kResKeywordCount; ++i) {
    const ResKeywordRow &row = ResKeyword[i];
    std::string upper = kKeys[i].key;
    for (char &c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_STREQ(row.name, upper.c_str()) << "code " << i + 1;
    EXPECT_EQ(row.code, i + 1) << kKeys[i].key;
    EXPECT_EQ(row.kind, kKeys[i].kind) << kKeys[i].key;
    EXPECT_EQ(std::string(row.key), std::string(kKeys[i].key) + "=") << "code " << i + 1;
    int32_t kind = -1;
    EXPECT_EQ(LookupKeywordByName(upper.c_str(), &kind), i + 1);
    EXPECT_EQ(kind, kKeys[i].kind);
    EXPECT_STREQ(LookupKeywordByCode(i + 1, &kind), row.key);
  }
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
