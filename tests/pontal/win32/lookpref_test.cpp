// The look-and-feel preferences reader on small preference files written by
// each test: conditions on resolution, platform, locale and language,
// variables, colours, fonts, sections given twice, the per-language cache,
// and malformed statements that are dropped while the rest applies.
#include "pontal/win32/lookpref.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/plat.h"
#include "platform/wingdi.h"
#include "pontal/db/resvals.h"
#include "pontal/db/uilang.h"
#include "pontal/uiapi.h"
#include "pontal/win32/w32font.h"
#include "tests/testfolder.h"

namespace {

constexpr int kWindow = 0, kPanel = 1, kMfcLook = 8, kTextEdit = 14, kToolTip = 24, kFontDefault = 25;

struct FontCall {
  std::string face;
  int height;
  int weight;
  DWORD italic;
  DWORD charset;
};

std::vector<FontCall> &font_calls() {
  static std::vector<FontCall> calls;
  return calls;
}

// Stands in for CreateFontA: records what the font cache asked for and
// hands out a distinct non-null handle per call.
HFONT recording_maker(int height, int, int, int, int weight, DWORD italic, DWORD, DWORD, DWORD charset, DWORD,
                      DWORD, DWORD, DWORD, LPCSTR face) {
  font_calls().push_back({face != nullptr ? face : "", height, weight, italic, charset});
  return reinterpret_cast<HFONT>(static_cast<uintptr_t>(0x5000 + font_calls().size()));
}

class LookPrefTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat_setting_set("SCREEN", "headless");
    dir_ = TestFolder("lookpref");
    UI_uiapi_SetResourceSearchPath(dir_.c_str(), "american");
    UI_uiapi_SetDefaultsFileName("prefs.ini");
    UIP_win32_SetFontMaker(recording_maker);
  }
  void TearDown() override { UIP_win32_SetFontMaker(nullptr); }

  void Write(const std::string &text, const char *name = "prefs.ini") {
    std::ofstream(dir_ + "/" + name, std::ios::binary) << text;
  }
  // Writes the file and reads it under a new language, so no cached record
  // from an earlier read of the same test is returned.
  const LookPreferences *Read(const std::string &text) {
    Write(text);
    static int round = 0;
    UI_uiapi_SetResourceSearchPath(nullptr, (std::string("lang") + std::to_string(++round)).c_str());
    return ReadLookPreferences();
  }

  std::string dir_;
};

// One file, one row, the colours and revision expected there.
struct Case {
  const char *what;
  const char *file;
  int row;
  COLORREF bgc;
  COLORREF fgc;
  int32_t rev;
};

const COLORREF kBlue = RGB(0, 0, 255), kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0);

const Case kCases[] = {
    {"plain section", "WINDOW: (BGC = \"255,0,0\", FGC=\"0, 255,\t0\", REV = \"3\");", kWindow, kRed, kGreen,
     3},
    {"names and keys in any case", "window: (bgc = \"0,0,255\");", kWindow, kBlue, 0, 0},
    {"variable expanded", "SET C = \"0,0,255\"; PANEL: (BGC = \"$C\");", kPanel, kBlue, 0, 0},
    {"variable replaced by a later SET", "SET C = \"1,1,1\"; SET C = \"255,0,0\"; PANEL: (FGC = \"$C\");",
     kPanel, 0, kRed, 0},
    {"values expand as the variables stand when the section is read",
     "SET C = \"255,0,0\"; PANEL: (BGC = \"$C\"); SET C = \"0,0,255\";", kPanel, kRed, 0, 0},
    {"unknown variable drops the key only", "PANEL: (BGC = \"$NONE\", FGC = \"0,0,255\");", kPanel, 0, kBlue,
     0},
    {"dollar without a name drops the key", "PANEL: (BGC = \"$1,0,0\", FGC = \"0,0,255\");", kPanel, 0, kBlue,
     0},
    {"minus ones leave the colour not given", "WINDOW: (BGC = \"255,0,0\", BGC = \"-1,-1,-1\");", kWindow, 0,
     0, 0},
    {"a later key overrides an earlier one", "WINDOW: (BGC = \"255,0,0\", BGC = \"0,0,255\");", kWindow,
     kBlue, 0, 0},
    {"a section given again replaces its keys",
     "WINDOW: (BGC = \"255,0,0\", REV = \"2\"); WINDOW: (FGC = \"0,0,255\");", kWindow, 0, kBlue, 0},
    {"two fields are no colour", "WINDOW: (BGC = \"255,0,0\", BGC = \"0,0\");", kWindow, kRed, 0, 0},
    {"four fields are no colour", "WINDOW: (BGC = \"255,0,0\", BGC = \"0,0,255,0\");", kWindow, kRed, 0, 0},
    {"a field that is no number", "WINDOW: (BGC = \"255,X,0\");", kWindow, 0, 0, 0},
    {"a field beyond 255", "WINDOW: (BGC = \"256,0,0\");", kWindow, 0, 0, 0},
    {"unknown section and keys are passed over",
     "NOSUCH: (BGC = \"1,2,3\"); WINDOW: (XYZ = \"1\", REV = \"4\");", kWindow, 0, 0, 4},
    {"a key list ends at an error, the keys before stay",
     "WINDOW: (BGC = \"255,0,0\" FGC = \"0,0,255\"); PANEL: (REV = \"1\");", kWindow, kRed, 0, 0},
    {"a section without its semicolon keeps its keys", "WINDOW: (BGC = \"255,0,0\") PANEL: (REV = \"1\");",
     kWindow, kRed, 0, 0},
    {"an unterminated SET is dropped, the next statement applies",
     "SET C = \"255,0,0\" SET D = \"0,0,255\"; WINDOW: (BGC = \"$D\", FGC = \"$C\");", kWindow, kBlue, 0, 0},
    {"comments and # lines are passed over",
     "/* WINDOW: (BGC = \"1,1,1\"); */\n# SET X\nWINDOW: (REV = \"9\");", kWindow, 0, 0, 9},
    {"platform windows in lower case is true",
     "IF ($PLATFORM == \"windows\") THEN SET C = \"0,0,255\"; ELSE SET C = \"255,0,0\"; ENDIF WINDOW: (BGC = "
     "\"$C\");",
     kWindow, kBlue, 0, 0},
    {"platform UNIX is false",
     "IF ($PLATFORM == \"UNIX\") THEN SET C = \"0,0,255\"; ELSE SET C = \"255,0,0\"; ENDIF WINDOW: (BGC = "
     "\"$C\");",
     kWindow, kRed, 0, 0},
    {"not-equal reverses",
     "IF ($PLATFORM != \"UNIX\") THEN SET C = \"0,0,255\"; ENDIF WINDOW: (BGC = \"$C\");", kWindow, kBlue, 0,
     0},
    {"an unknown name runs neither block",
     "SET C = \"0,255,0\"; IF ($COLOUR == \"x\") THEN SET C = \"0,0,255\"; ELSE SET C = \"255,0,0\"; ENDIF "
     "WINDOW: (BGC = \"$C\");",
     kWindow, kGreen, 0, 0},
    {"an unknown name counts as true inside &&",
     "IF ($COLOUR == \"x\" && $PLATFORM == \"WINDOWS\") THEN SET C = \"0,0,255\"; ELSE SET C = \"255,0,0\"; "
     "ENDIF "
     "WINDOW: (BGC = \"$C\");",
     kWindow, kBlue, 0, 0},
    {"|| and brackets",
     "IF (($PLATFORM == \"UNIX\") || ($PLATFORM == \"MAC\" || $PLATFORM == \"WINDOWS\")) THEN SET C = "
     "\"0,0,255\"; "
     "ELSE SET C = \"255,0,0\"; ENDIF WINDOW: (BGC = \"$C\");",
     kWindow, kBlue, 0, 0},
    {"nested IF",
     "IF ($PLATFORM == \"WINDOWS\") THEN IF ($PLATFORM == \"UNIX\") THEN SET C = \"255,0,0\"; ELSE SET C = "
     "\"0,0,255\"; ENDIF ENDIF WINDOW: (BGC = \"$C\");",
     kWindow, kBlue, 0, 0},
    {"a SET of the taken block sees the earlier ones",
     "IF ($PLATFORM == \"WINDOWS\") THEN SET A = \"0,0\"; SET C = \"$A,255\"; ENDIF WINDOW: (BGC = \"$C\");",
     kWindow, kBlue, 0, 0},
    {"an invalid SET drops the whole IF",
     "SET C = \"255,0,0\"; IF ($PLATFORM == \"WINDOWS\") THEN SET C = \"0,0,255\"; SET D = \"$NONE\"; ENDIF "
     "WINDOW: (BGC = \"$C\");",
     kWindow, kRed, 0, 0},
    {"a section inside an IF drops the IF and none of its statements run alone",
     "SET C = \"255,0,0\"; IF ($PLATFORM == \"WINDOWS\") THEN SET C = \"0,0,255\"; WINDOW: (REV = \"5\"); "
     "SET C = "
     "\"0,255,0\"; ENDIF WINDOW: (BGC = \"$C\");",
     kWindow, kRed, 0, 0},
    {"an IF without ENDIF is dropped",
     "SET C = \"255,0,0\"; IF ($PLATFORM == \"WINDOWS\") THEN SET C = \"0,0,255\"; WINDOW: (BGC = \"$C\");",
     kWindow, 0, 0, 0},
    {"an empty THEN block drops the IF, the rest applies",
     "IF ($PLATFORM == \"WINDOWS\") THEN ENDIF WINDOW: (BGC = \"0,0,255\");", kWindow, kBlue, 0, 0},
    {"revision of the flat look", "MFCLOOK: (REV = \"5\");", kMfcLook, 0, 0, 5},
    {"revision read as far as it is a number", "MFCLOOK: (REV = \"12abc\");", kMfcLook, 0, 0, 12},
    {"tool tip row", "TOOL_TIP: (BGC = \"0,0,255\", FGC = \"255,0,0\");", kToolTip, kBlue, kRed, 0},
};

class LookPrefCases : public LookPrefTest, public ::testing::WithParamInterface<Case> {};

TEST_P(LookPrefCases, GivesTheRowExpected) {
  const Case &c = GetParam();
  const LookPreferences *prefs = Read(c.file);
  ASSERT_NE(prefs, nullptr) << c.what;
  EXPECT_EQ(prefs->row[c.row].bgc, c.bgc) << c.what;
  EXPECT_EQ(prefs->row[c.row].fgc, c.fgc) << c.what;
  EXPECT_EQ(prefs->row[c.row].rev, c.rev) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Files, LookPrefCases, ::testing::ValuesIn(kCases));

const char kResolutionFile[] =
    "IF ($RESOLUTION == \"1024x768\") THEN\n"
    "  SET BLUE = \"0,0,255\";\n"
    "ENDIF\n"
    "WINDOW: (BGC = \"$BLUE\");\n";

TEST_F(LookPrefTest, ResolutionTestsTheScreenSize) {
  plat_setting_set("SCREEN_WIDTH", "1024");
  plat_setting_set("SCREEN_HEIGHT", "768");
  const LookPreferences *prefs = Read(kResolutionFile);
  ASSERT_NE(prefs, nullptr);
  EXPECT_EQ(prefs->row[kWindow].bgc, kBlue);
  // Either case of the x splits the two numbers.
  prefs = Read("IF ($RESOLUTION == \"1024X768\") THEN SET B = \"0,0,255\"; ENDIF WINDOW: (BGC = \"$B\");");
  EXPECT_EQ(prefs->row[kWindow].bgc, kBlue);
}

TEST_F(LookPrefTest, ResolutionOnAnotherScreenDropsTheKeyOfTheUnsetVariable) {
  plat_setting_set("SCREEN_WIDTH", "1280");
  plat_setting_set("SCREEN_HEIGHT", "1024");
  const LookPreferences *prefs = Read(kResolutionFile);
  ASSERT_NE(prefs, nullptr);
  EXPECT_EQ(prefs->row[kWindow].bgc, 0u);
}

const char kLocaleFile[] =
    "SET C = \"0,0,0\";\n"
    "IF ($LOCALE == \"Japan\") THEN SET C = \"255,0,0\"; ENDIF\n"
    "IF ($LOCALE == \"english\") THEN SET C = \"0,0,255\"; ENDIF\n"
    "WINDOW: (FGC = \"$C\");\n";

TEST_F(LookPrefTest, LocaleOfAJapaneseCodePage) {
  plat_setting_set("ACP", "932");
  EXPECT_EQ(Read(kLocaleFile)->row[kWindow].fgc, kRed);
}

TEST_F(LookPrefTest, LocaleEnglishStandsForLatin1) {
  plat_setting_set("ACP", "1252");
  EXPECT_EQ(Read(kLocaleFile)->row[kWindow].fgc, kBlue);
}

TEST_F(LookPrefTest, LocaleOfTheCentralEuropeanCodePage) {
  plat_setting_set("ACP", "1250");
  const LookPreferences *prefs =
      Read("IF ($LOCALE == \"latin2\") THEN SET C = \"0,0,255\"; ENDIF WINDOW: (FGC = \"$C\");");
  EXPECT_EQ(prefs->row[kWindow].fgc, kBlue);
}

TEST_F(LookPrefTest, LanguageMatchesTheCurrentLanguageInAnyCase) {
  const char file[] = "IF ($LANGUAGE == \"German\") THEN SET C = \"0,0,255\"; ENDIF WINDOW: (BGC = \"$C\");";
  Write(file);
  UI_uiapi_SetResourceSearchPath(nullptr, "GERMAN");
  EXPECT_EQ(ReadLookPreferences()->row[kWindow].bgc, kBlue);
  UI_uiapi_SetResourceSearchPath(nullptr, "french");
  EXPECT_EQ(ReadLookPreferences()->row[kWindow].bgc, 0u);
}

TEST_F(LookPrefTest, ABangBeforeADollarGivesAPlainDollar) {
  ASSERT_NE(Read("SET F = \"!$FACE!X\"; WINDOW: (FNT = \"$F,NORMAL,10,ANSI_CHARSET\");"), nullptr);
  ASSERT_EQ(font_calls().size(), 1u);
  EXPECT_EQ(font_calls()[0].face, "$FACE!X");
}

TEST_F(LookPrefTest, FontsReachTheFontCacheInUpperCaseWithTheirStyleSizeAndCharacterSet) {
  const LookPreferences *prefs = Read(
      "FONT.DEFAULT: (FNT = \"arial, bold, 14, shiftjis_charset\");\n"
      "TEXT_EDIT: (FNT = \"Courier New,ITALIC,0,ANSI_CHARSET\");\n");
  ASSERT_NE(prefs, nullptr);
  ASSERT_EQ(font_calls().size(), 2u);
  EXPECT_EQ(font_calls()[0].face, "ARIAL");
  EXPECT_EQ(font_calls()[0].height, 14);
  EXPECT_EQ(font_calls()[0].weight, FW_BOLD);
  EXPECT_EQ(font_calls()[0].charset, static_cast<DWORD>(SHIFTJIS_CHARSET));
  EXPECT_EQ(font_calls()[1].face, "COURIER NEW");
  EXPECT_EQ(font_calls()[1].height, 0);
  EXPECT_NE(font_calls()[1].italic, 0u);
  EXPECT_NE(prefs->row[kFontDefault].font, nullptr);
  EXPECT_NE(prefs->row[kTextEdit].font, nullptr);
  EXPECT_NE(prefs->row[kFontDefault].font, prefs->row[kTextEdit].font);
}

TEST_F(LookPrefTest, TheNamedFontsTakeTheFontsOfTheirRows) {
  const LookPreferences *prefs =
      Read("FONT.DEFAULT: (FNT = \"Arial,NORMAL,11,ANSI_CHARSET\"); FONT.BOLD: (FNT = \"Arial,BOLD,12,ANSI_CHARSET\");");
  ASSERT_NE(prefs, nullptr);
  UIP_CreateNamedFonts();
  ResVal *rows = nullptr;
  int32_t count = 0;
  UIP_GetResValsInfo(RESVALS_FONTS, &rows, &count);
  ASSERT_EQ(count, 12);
  EXPECT_EQ(rows[0].object, reinterpret_cast<uintptr_t>(prefs->row[kFontDefault].font));
  EXPECT_EQ(rows[1].object, reinterpret_cast<uintptr_t>(prefs->row[kFontDefault + 1].font));
  // Rows without a preference font keep the built-in one.
  EXPECT_NE(rows[2].object, 0u);
  EXPECT_EQ(prefs->row[kFontDefault + 2].font, nullptr);
}

TEST_F(LookPrefTest, MalformedFontsLeaveTheFieldAsItWas) {
  const LookPreferences *prefs = Read(
      "WINDOW: (FNT = \"ARIAL,BOLD,12\");\n"                    // three fields
      "PANEL: (FNT = \"ARIAL,BOLD,12,ANSI_CHARSET,X\");\n"      // five
      "SPANL: (FNT = \"ARIAL,HEAVY,12,ANSI_CHARSET\");\n"       // unknown style
      "PUMENU: (FNT = \"ARIAL,BOLD,big,ANSI_CHARSET\");\n"      // size no number
      "TREEVIEW: (FNT = \"ARIAL,BOLD,12,KLINGON_CHARSET\");\n"  // unknown set
      "SPLITTER: (FNT = \", BOLD,12,ANSI_CHARSET\");\n");       // no face
  ASSERT_NE(prefs, nullptr);
  EXPECT_TRUE(font_calls().empty());
  for (int row = 0; row < LOOK_ROWS; ++row) EXPECT_EQ(prefs->row[row].font, nullptr) << row;
}

TEST_F(LookPrefTest, OverlongWordsAndValuesAreDroppedAndTheRestApplies) {
  const std::string longWord(1500, 'A');
  const std::string longValue(1024, '1');
  const LookPreferences *prefs = Read("SET " + longWord + " = \"1\";\n" +                             //
                                      "SET V = \"" + longValue + "\";\n" +                            //
                                      "PANEL: (REV = \"" + longValue + "\", FGC = \"0,0,255\");\n" +  //
                                      "WINDOW: (BGC = \"0,0,255\", REV = \"$V\");\n");
  ASSERT_NE(prefs, nullptr);
  EXPECT_EQ(prefs->row[kWindow].bgc, kBlue);
  EXPECT_EQ(prefs->row[kWindow].rev, 0);  // V never set
  EXPECT_EQ(prefs->row[kPanel].rev, 0);
  EXPECT_EQ(prefs->row[kPanel].fgc, 0u);  // the list ended at the long value
}

TEST_F(LookPrefTest, ExpansionThatGrowsPastTheLimitIsDropped) {
  std::string file = "SET A = \"XXXXXXXXXXXXXXXX\";\n";  // 16 characters
  const char *names[] = {"B", "C", "D", "E", "F", "G", "H"};
  std::string previous = "A";
  for (const char *n : names) {
    file += std::string("SET ") + n + " = \"$" + previous + "$" + previous + "\";\n";
    previous = n;
  }
  // 16 * 2^6 = 1024 characters for G: dropped, so H names an unknown one.
  file += "WINDOW: (REV = \"1$F\", BGC = \"$G\", FGC = \"0,0,255\");\n";
  const LookPreferences *prefs = Read(file);
  ASSERT_NE(prefs, nullptr);
  EXPECT_EQ(prefs->row[kWindow].rev, 1);  // F (512 characters) expanded
  EXPECT_EQ(prefs->row[kWindow].bgc, 0u);
  EXPECT_EQ(prefs->row[kWindow].fgc, kBlue);
}

TEST_F(LookPrefTest, DeepNestingDropsTheStatementAndTheRestApplies) {
  std::string ifs, endifs, brackets, closing;
  for (int i = 0; i < 200; ++i) {
    ifs += "IF ($PLATFORM == \"WINDOWS\") THEN ";
    endifs += " ENDIF";
    brackets += "(";
    closing += ")";
  }
  const LookPreferences *prefs = Read(ifs + "SET C = \"255,0,0\";" + endifs + "\n" +  //
                                      "IF (" + brackets + "$PLATFORM == \"WINDOWS\"" + closing +
                                      ") THEN SET C = \"0,255,0\"; ENDIF\n" +  //
                                      "WINDOW: (BGC = \"0,0,255\", FGC = \"$C\");\n");
  ASSERT_NE(prefs, nullptr);
  EXPECT_EQ(prefs->row[kWindow].bgc, kBlue);
  EXPECT_EQ(prefs->row[kWindow].fgc, 0u);  // neither IF ran
}

TEST_F(LookPrefTest, TheRecordIsCachedPerLanguage) {
  Write("WINDOW: (REV = \"1\");");
  UI_uiapi_SetResourceSearchPath(nullptr, "american");
  LookPreferences *first = ReadLookPreferences();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(GetLookPreferences(), first);
  // Same language in another case: the cached record, the file not read.
  Write("WINDOW: (REV = \"2\");");
  UI_uiapi_SetResourceSearchPath(nullptr, "AMERICAN");
  EXPECT_EQ(ReadLookPreferences(), first);
  EXPECT_EQ(first->row[kWindow].rev, 1);
  // Another language reads the file again.
  UI_uiapi_SetResourceSearchPath(nullptr, "german");
  LookPreferences *second = ReadLookPreferences();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->row[kWindow].rev, 2);
  EXPECT_EQ(GetLookPreferences(), second);
}

TEST_F(LookPrefTest, EachLanguageDirectoryCarriesItsOwnFile) {
  UI_uiapi_SetResourceSearchPath((dir_ + "/%L;" + dir_).c_str(), "german");
  ASSERT_EQ(std::system(("mkdir -p '" + dir_ + "/L_german'").c_str()), 0);
  Write("WINDOW: (REV = \"1\");");
  Write("WINDOW: (REV = \"2\");", "L_german/prefs.ini");
  const LookPreferences *prefs = ReadLookPreferences();
  ASSERT_NE(prefs, nullptr);
  EXPECT_EQ(prefs->row[kWindow].rev, 2);
}

TEST_F(LookPrefTest, WithoutAFileNothingIsCachedAndTheNextReadTriesAgain) {
  EXPECT_EQ(ReadLookPreferences(), nullptr);
  EXPECT_EQ(GetLookPreferences(), nullptr);
  Write("MFCLOOK: (REV = \"5\");");
  const LookPreferences *prefs = ReadLookPreferences();
  ASSERT_NE(prefs, nullptr);
  EXPECT_EQ(prefs->row[kMfcLook].rev, 5);
}

TEST_F(LookPrefTest, AnEmptyFileGivesAnEmptyRecord) {
  const LookPreferences *prefs = Read("");
  ASSERT_NE(prefs, nullptr);
  for (int row = 0; row < LOOK_ROWS; ++row) {
    EXPECT_EQ(prefs->row[row].rev, 0);
    EXPECT_EQ(prefs->row[row].bgc, 0u);
  }
}

}  // namespace
