// Text: metrics measured from the installed font file, extents, placement
// by the text alignment, opaque and transparent backgrounds, DrawTextA's
// alignment, word breaks, ellipsis and the "&" mnemonic underline, font
// substitution and enumeration, and the ANSI code pages.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <string>
#include <vector>

#include "tests/platform/gdi/canvas.h"

using namespace test_gdi;

namespace {

HFONT font(const char *face, int height, int weight = FW_NORMAL, BYTE pitch = DEFAULT_PITCH) {
  return CreateFontA(height, 0, 0, 0, weight, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, pitch, face);
}

SIZE extent(HDC dc, const std::string &s) {
  SIZE sz{};
  EXPECT_TRUE(GetTextExtentPoint32A(dc, s.data(), static_cast<int>(s.size()), &sz));
  return sz;
}

// The file fontconfig gives for a family, read with FreeType here, apart
// from the layer.
struct FontFile {
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  explicit FontFile(const char *family) {
    FcPattern *pat = FcNameParse(reinterpret_cast<const FcChar8 *>(family));
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult r;
    FcPattern *m = FcFontMatch(nullptr, pat, &r);
    FcChar8 *file = nullptr;
    if (m != nullptr && FcPatternGetString(m, FC_FILE, 0, &file) == FcResultMatch) {
      FT_Init_FreeType(&lib);
      FT_New_Face(lib, reinterpret_cast<char *>(file), 0, &face);
    }
    if (m != nullptr) FcPatternDestroy(m);
    FcPatternDestroy(pat);
  }
  ~FontFile() {
    if (face != nullptr) FT_Done_Face(face);
    if (lib != nullptr) FT_Done_FreeType(lib);
  }
};

long scaled(long units, long ppem, long upem) { return (units * ppem + upem / 2) / upem; }

}  // namespace

TEST(Text, MetricsComeFromTheFontFileScaledToTheSize) {
  FontFile file("DejaVu Sans");
  ASSERT_NE(file.face, nullptr) << "DejaVu Sans is not installed";
  auto *os2 = static_cast<TT_OS2 *>(FT_Get_Sfnt_Table(file.face, FT_SFNT_OS2));
  ASSERT_NE(os2, nullptr);
  const long upem = file.face->units_per_EM;
  Bits bits(4, 4);
  HFONT f = font("Arial", -20);  // "Arial" is drawn with DejaVu Sans
  Use use(bits.dc(), f);
  TEXTMETRICA tm{};
  ASSERT_TRUE(GetTextMetricsA(bits.dc(), &tm));
  EXPECT_EQ(tm.tmAscent, scaled(os2->usWinAscent, 20, upem));
  EXPECT_EQ(tm.tmDescent, scaled(os2->usWinDescent, 20, upem));
  EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
  EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 20);  // a negative height is the em height
  EXPECT_EQ(tm.tmAveCharWidth, scaled(os2->xAvgCharWidth, 20, upem));
  EXPECT_EQ(tm.tmWeight, FW_NORMAL);
  EXPECT_NE(tm.tmPitchAndFamily & TMPF_FIXED_PITCH, 0);  // set for variable pitch
  EXPECT_NE(tm.tmPitchAndFamily & TMPF_TRUETYPE, 0);
  // A positive height is the cell height.
  HFONT cell = font("Arial", 20);
  SelectObject(bits.dc(), cell);
  GetTextMetricsA(bits.dc(), &tm);
  EXPECT_EQ(tm.tmHeight, 20);
  SelectObject(bits.dc(), f);
  DeleteObject(cell);
}

TEST(Text, ExtentsAddUpCharacterByCharacterAndSpanTheCellHeight) {
  Bits bits(4, 4);
  HFONT f = font("Times New Roman", -16);
  Use use(bits.dc(), f);
  TEXTMETRICA tm{};
  GetTextMetricsA(bits.dc(), &tm);
  const std::string word = "Typeface";
  int sum = 0;
  for (char c : word) sum += extent(bits.dc(), std::string(1, c)).cx;
  SIZE whole = extent(bits.dc(), word);
  EXPECT_EQ(whole.cx, sum);
  EXPECT_EQ(whole.cy, tm.tmHeight);
  std::vector<INT> widths(256);
  ASSERT_TRUE(GetCharWidth32A(bits.dc(), 0, 255, widths.data()));
  EXPECT_EQ(widths['T'], extent(bits.dc(), "T").cx);
  // The character extra is added to every character.
  SetTextCharacterExtra(bits.dc(), 2);
  EXPECT_EQ(extent(bits.dc(), word).cx, sum + 2 * static_cast<int>(word.size()));
  EXPECT_EQ(extent(bits.dc(), "").cx, 0);
}

TEST(Text, FixedFacesHaveOneAdvanceAndBoldFacesAreWider) {
  Bits bits(4, 4);
  HFONT mono = font("Courier New", -14);
  SelectObject(bits.dc(), mono);
  EXPECT_EQ(extent(bits.dc(), "iiii").cx, extent(bits.dc(), "WWWW").cx);
  TEXTMETRICA tm{};
  GetTextMetricsA(bits.dc(), &tm);
  EXPECT_EQ(tm.tmPitchAndFamily & TMPF_FIXED_PITCH, 0);
  EXPECT_EQ(tm.tmPitchAndFamily & 0xF0, FF_MODERN);
  HFONT sans = font("MS Sans Serif", -14), bold = font("MS Sans Serif", -14, FW_BOLD);
  SelectObject(bits.dc(), sans);
  int normal_width = extent(bits.dc(), "Bold text").cx;
  SelectObject(bits.dc(), bold);
  EXPECT_GT(extent(bits.dc(), "Bold text").cx, normal_width);
  GetTextMetricsA(bits.dc(), &tm);
  EXPECT_EQ(tm.tmWeight, FW_BOLD);
  SelectObject(bits.dc(), GetStockObject(SYSTEM_FONT));
  for (HFONT f : {mono, sans, bold}) DeleteObject(f);
}

TEST(Text, UnknownFacesStillGiveAFontAndKeepTheirName) {
  Bits bits(4, 4);
  HFONT f = font("No Such Face At All", -12, FW_NORMAL, FIXED_PITCH | FF_MODERN);
  Use use(bits.dc(), f);
  EXPECT_EQ(extent(bits.dc(), "il").cx, extent(bits.dc(), "WM").cx);  // a fixed face by its pitch
  char face[LF_FACESIZE];
  EXPECT_EQ(GetTextFaceA(bits.dc(), sizeof face, face), 20);
  EXPECT_STREQ(face, "No Such Face At All");
}

TEST(Text, TextSitsOnTheBaselineInsideItsCell) {
  Bits bits(80, 30);
  HFONT f = font("Arial", -16);
  Use use(bits.dc(), f);
  SetBkMode(bits.dc(), TRANSPARENT);
  TEXTMETRICA tm{};
  GetTextMetricsA(bits.dc(), &tm);
  SIZE sz = extent(bits.dc(), "HIT");
  ASSERT_TRUE(TextOutA(bits.dc(), 5, 3, "HIT", 3));
  RECT ink = bits.ink();
  EXPECT_GE(ink.left, 5);
  EXPECT_LE(ink.right, 5 + sz.cx);
  EXPECT_GE(ink.top, 3);
  EXPECT_EQ(ink.bottom, 3 + tm.tmAscent);  // flat letters end on the baseline
  EXPECT_GT(bits.count(kBlack), 20);
  // Right-aligned on a baseline.
  Bits right(80, 30);
  SelectObject(right.dc(), f);
  SetBkMode(right.dc(), TRANSPARENT);
  SetTextAlign(right.dc(), TA_RIGHT | TA_BASELINE);
  TextOutA(right.dc(), 60, 20, "HIT", 3);
  RECT r = right.ink();
  EXPECT_LE(r.right, 60);
  EXPECT_GE(r.left, 60 - sz.cx);
  EXPECT_EQ(r.bottom, 20);
  SelectObject(right.dc(), GetStockObject(SYSTEM_FONT));
}

TEST(Text, OpaqueBackgroundFillsExactlyTheTextCell) {
  Bits bits(60, 30, kGreen);
  HFONT f = font("Arial", -12);
  Use use(bits.dc(), f);
  SetBkColor(bits.dc(), kRed);
  TextOutA(bits.dc(), 7, 4, "Cell", 4);
  SIZE sz = extent(bits.dc(), "Cell");
  RECT painted = bits.ink(kGreen);
  EXPECT_EQ(painted.left, 7);
  EXPECT_EQ(painted.top, 4);
  EXPECT_EQ(painted.right, 7 + sz.cx);
  EXPECT_EQ(painted.bottom, 4 + sz.cy);
  EXPECT_EQ(bits.count(kRed) + bits.count(kBlack), sz.cx * sz.cy);
  // ExtTextOutA with ETO_OPAQUE fills its rectangle, ETO_CLIPPED keeps the
  // text inside it.
  Bits ext(60, 30, kGreen);
  SelectObject(ext.dc(), f);
  SetBkMode(ext.dc(), TRANSPARENT);
  SetBkColor(ext.dc(), kBlue);
  RECT box{2, 2, 12, 20};
  ExtTextOutA(ext.dc(), 2, 2, ETO_OPAQUE | ETO_CLIPPED, &box, "WWWWW", 5, nullptr);
  RECT e = ext.ink(kGreen);
  EXPECT_EQ(e.left, 2);
  EXPECT_EQ(e.top, 2);
  EXPECT_EQ(e.right, 12);
  EXPECT_EQ(e.bottom, 20);
  SelectObject(ext.dc(), GetStockObject(SYSTEM_FONT));
}

TEST(Text, DrawTextCentresASingleLineInItsRectangle) {
  Bits bits(100, 40, kGreen);
  HFONT f = font("Arial", -12);
  Use use(bits.dc(), f);
  SetBkColor(bits.dc(), kRed);  // opaque: the cell shows where the text went
  RECT r{10, 5, 90, 35};
  SIZE sz = extent(bits.dc(), "Middle");
  int offset = DrawTextA(bits.dc(), "Middle", -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  RECT cell = bits.ink(kGreen);
  EXPECT_EQ(cell.left, 10 + (80 - sz.cx) / 2);
  EXPECT_EQ(cell.top, 5 + (30 - sz.cy) / 2);
  EXPECT_EQ(cell.right - cell.left, sz.cx);
  EXPECT_EQ(offset, cell.bottom - 5);  // from the rectangle's top to the text's bottom
  RECT right{10, 5, 90, 35};
  Bits b2(100, 40, kGreen);
  SelectObject(b2.dc(), f);
  SetBkColor(b2.dc(), kRed);
  DrawTextA(b2.dc(), "Middle", -1, &right, DT_RIGHT | DT_BOTTOM | DT_SINGLELINE);
  RECT c2 = b2.ink(kGreen);
  EXPECT_EQ(c2.right, 90);
  EXPECT_EQ(c2.bottom, 35);
  SelectObject(b2.dc(), GetStockObject(SYSTEM_FONT));
}

TEST(Text, MnemonicPrefixIsUnderlinedUnderItsCharacterOnly) {
  Bits bits(80, 30);
  HFONT f = font("MS Sans Serif", -13);
  Use use(bits.dc(), f);
  SetBkMode(bits.dc(), TRANSPARENT);
  TEXTMETRICA tm{};
  GetTextMetricsA(bits.dc(), &tm);
  RECT r{4, 2, 80, 30};
  DrawTextA(bits.dc(), "&Save", -1, &r, DT_SINGLELINE);
  int s_width = extent(bits.dc(), "S").cx;
  // Below the baseline, one row holds exactly the underline of "S".
  int underline_rows = 0;
  for (int y = 2 + tm.tmAscent; y < 2 + tm.tmHeight; ++y) {
    int first = -1, last = -1, n = 0;
    for (int x = 0; x < 80; ++x)
      if (bits.at(x, y) == kBlack) {
        if (first < 0) first = x;
        last = x;
        ++n;
      }
    if (n == 0) continue;
    ++underline_rows;
    EXPECT_EQ(first, 4);
    EXPECT_EQ(last, 4 + s_width - 1);
    EXPECT_EQ(n, s_width);
  }
  EXPECT_GE(underline_rows, 1);
  // The text itself is as wide as "Save": the ampersand is not drawn.
  RECT calc{0, 0, 0, 0};
  EXPECT_EQ(DrawTextA(bits.dc(), "&Save", -1, &calc, DT_SINGLELINE | DT_CALCRECT), tm.tmHeight);
  EXPECT_EQ(calc.right, extent(bits.dc(), "Save").cx);
  EXPECT_EQ(calc.bottom, tm.tmHeight);
  // With DT_NOPREFIX the ampersand shows and nothing is underlined.
  Bits plain(80, 30);
  SelectObject(plain.dc(), f);
  SetBkMode(plain.dc(), TRANSPARENT);
  RECT calc2{0, 0, 0, 0};
  DrawTextA(plain.dc(), "&Save", -1, &calc2, DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX);
  EXPECT_EQ(calc2.right, extent(plain.dc(), "&Save").cx);
  DrawTextA(plain.dc(), "&Save", -1, &r, DT_SINGLELINE | DT_NOPREFIX);
  for (int y = 2 + tm.tmAscent; y < 2 + tm.tmHeight; ++y)
    for (int x = 0; x < 80; ++x) EXPECT_NE(plain.at(x, y), kBlack) << x << "," << y;
  // "&&" is a literal ampersand.
  RECT calc3{0, 0, 0, 0};
  DrawTextA(plain.dc(), "A&&B", -1, &calc3, DT_SINGLELINE | DT_CALCRECT);
  EXPECT_EQ(calc3.right, extent(plain.dc(), "A&B").cx);
  SelectObject(plain.dc(), GetStockObject(SYSTEM_FONT));
}

TEST(Text, DrawTextBreaksWordsAndLinesAndMeasuresThem) {
  Bits bits(4, 4);
  HFONT f = font("Arial", -12);
  Use use(bits.dc(), f);
  TEXTMETRICA tm{};
  GetTextMetricsA(bits.dc(), &tm);
  int two_words = extent(bits.dc(), "alpha beta").cx;
  RECT r{0, 0, two_words + 2, 0};
  EXPECT_EQ(DrawTextA(bits.dc(), "alpha beta gamma", -1, &r, DT_WORDBREAK | DT_CALCRECT), 2 * tm.tmHeight);
  EXPECT_EQ(r.right, two_words);
  RECT lines{0, 0, 0, 0};
  EXPECT_EQ(DrawTextA(bits.dc(), "one\r\ntwo\nthree", -1, &lines, DT_CALCRECT), 3 * tm.tmHeight);
  EXPECT_EQ(lines.right, extent(bits.dc(), "three").cx);
  RECT single{0, 0, 0, 0};
  EXPECT_EQ(DrawTextA(bits.dc(), "one\ntwo", -1, &single, DT_CALCRECT | DT_SINGLELINE), tm.tmHeight);
  // Tabs expand to stops of eight average characters.
  RECT tabs{0, 0, 0, 0};
  DrawTextA(bits.dc(), "a\tb", -1, &tabs, DT_CALCRECT | DT_EXPANDTABS);
  EXPECT_EQ(tabs.right, 8 * tm.tmAveCharWidth + extent(bits.dc(), "b").cx);
}

TEST(Text, EndEllipsisShortensTheLineToFitWithDots) {
  Bits bits(200, 20, kGreen);
  HFONT f = font("Arial", -12);
  Use use(bits.dc(), f);
  SetBkColor(bits.dc(), kRed);
  const char *text = "A rather long line of text that will not fit";
  int limit = extent(bits.dc(), "A rather long").cx;
  RECT r{0, 0, limit, 20};
  DrawTextA(bits.dc(), text, -1, &r, DT_SINGLELINE | DT_END_ELLIPSIS);
  RECT cell = bits.ink(kGreen);
  EXPECT_LE(cell.right, limit);
  EXPECT_GT(cell.right, limit / 2);
  // The dots are there: the cell is as wide as some prefix plus "...".
  bool found = false;
  std::string t = text;
  for (size_t n = 0; n < t.size() && !found; ++n) found = extent(bits.dc(), t.substr(0, n) + "...").cx == cell.right;
  EXPECT_TRUE(found);
}

TEST(Text, FontFamiliesListTheSystemFacesFirst) {
  HDC dc = CreateCompatibleDC(nullptr);
  struct Seen {
    std::vector<std::string> names;
    std::string first_fixed;
  } seen;
  EnumFontFamiliesA(
      dc, nullptr,
      [](const LOGFONTA *lf, const TEXTMETRICA *, DWORD type, LPARAM data) -> int {
        auto *s = reinterpret_cast<Seen *>(data);
        s->names.push_back(lf->lfFaceName);
        if (s->first_fixed.empty() && (lf->lfPitchAndFamily & FIXED_PITCH) && (lf->lfPitchAndFamily & 0x10) &&
            type == TRUETYPE_FONTTYPE)
          s->first_fixed = lf->lfFaceName;
        return 1;
      },
      reinterpret_cast<LPARAM>(&seen));
  ASSERT_GE(seen.names.size(), 4u);
  EXPECT_EQ(seen.names[0], "Arial");
  EXPECT_EQ(seen.first_fixed, "Courier New");
  int styles = 0;
  EnumFontFamiliesA(dc, "Arial", [](const LOGFONTA *, const TEXTMETRICA *, DWORD, LPARAM n) -> int {
    ++*reinterpret_cast<int *>(n);
    return 1;
  }, reinterpret_cast<LPARAM>(&styles));
  EXPECT_EQ(styles, 4);
  int none = 0;
  EnumFontFamiliesA(dc, "No Such Family", [](const LOGFONTA *, const TEXTMETRICA *, DWORD, LPARAM n) -> int {
    ++*reinterpret_cast<int *>(n);
    return 1;
  }, reinterpret_cast<LPARAM>(&none));
  EXPECT_EQ(none, 0);
  // A zero result stops the enumeration.
  int calls = 0;
  EXPECT_EQ(EnumFontFamiliesA(dc, nullptr, [](const LOGFONTA *, const TEXTMETRICA *, DWORD, LPARAM n) -> int {
    ++*reinterpret_cast<int *>(n);
    return 0;
  }, reinterpret_cast<LPARAM>(&calls)), 0);
  EXPECT_EQ(calls, 1);
  DeleteDC(dc);
}

TEST(Text, CodePage932TakesDoubleByteCharactersAsOne) {
  plat_setting_set("ACP", "932");
  Bits bits(4, 4);
  // Two hiragana characters, four bytes.
  const char text[] = "\x82\xa0\x82\xa2";
  int fit = 0;
  INT dx[4] = {};
  SIZE sz{};
  ASSERT_TRUE(GetTextExtentExPointA(bits.dc(), text, 4, 10000, &fit, dx, &sz));
  EXPECT_EQ(fit, 4);
  EXPECT_EQ(dx[0], dx[1]);  // both bytes of a character end at the same place
  EXPECT_EQ(dx[2], dx[3]);
  EXPECT_EQ(dx[3], sz.cx);
  EXPECT_GT(dx[0], 0);
  // A lead byte at the end, without its trail byte, still counts once.
  SIZE half{};
  EXPECT_TRUE(GetTextExtentPoint32A(bits.dc(), text, 3, &half));
  EXPECT_GT(half.cx, dx[1]);
  plat_setting_set("ACP", nullptr);
}

TEST(Text, CodePage932KanaAreDrawnFromAFaceThatHasThem) {
  // The Latin face has no kana; each is drawn with its own glyph from the
  // face fontconfig offers for it, not as the same missing-glyph box.
  plat_setting_set("ACP", "932");
  const char *kana[] = {"\x82\xa0", "\x82\xa2", "\x83\x4e"};  // a, i (hiragana), ku (katakana)
  std::vector<std::vector<COLORREF>> drawn;
  for (const char *k : kana) {
    Bits bits(40, 40);
    HFONT f = font("Arial", -24);
    Use use(bits.dc(), f);
    SetBkMode(bits.dc(), TRANSPARENT);
    TextOutA(bits.dc(), 4, 4, k, 2);
    RECT ink = bits.ink();
    EXPECT_GT(ink.right - ink.left, 8) << "no glyph drawn";
    EXPECT_GT(ink.bottom - ink.top, 8) << "no glyph drawn";
    SIZE sz = extent(bits.dc(), k);
    EXPECT_GE(sz.cx, 18);  // a full-width character at 24 pixels
    drawn.push_back(bits.pixels());
  }
  EXPECT_NE(drawn[0], drawn[1]);
  EXPECT_NE(drawn[0], drawn[2]);
  EXPECT_NE(drawn[1], drawn[2]);
  plat_setting_set("ACP", nullptr);
}

TEST(Text, CodePage1252MapsItsHighBytesToTheirCharacters) {
  Bits bits(4, 4);
  HFONT f = font("Arial", -16);
  Use use(bits.dc(), f);
  // 0x80 is the euro sign, 0xE9 e-acute: both drawn with their own glyphs,
  // unlike 0x81, which the code page leaves undefined.
  INT w[3] = {};
  GetCharWidth32A(bits.dc(), 0x80, 0x80, &w[0]);
  GetCharWidth32A(bits.dc(), 0xE9, 0xE9, &w[1]);
  GetCharWidth32A(bits.dc(), 'e', 'e', &w[2]);
  EXPECT_EQ(w[1], w[2]);  // an accented e advances like e
  EXPECT_GT(w[0], 0);
}

TEST(Text, UnderlinedAndStruckOutFontsDrawTheirLinesAcrossTheText) {
  Bits plain(60, 24), lined(60, 24);
  HFONT normal = CreateFontA(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  HFONT both = CreateFontA(-16, 0, 0, 0, FW_NORMAL, 0, TRUE, TRUE, 0, 0, 0, 0, 0, "Arial");
  SelectObject(plain.dc(), normal);
  SelectObject(lined.dc(), both);
  SetBkMode(plain.dc(), TRANSPARENT);
  SetBkMode(lined.dc(), TRANSPARENT);
  TextOutA(plain.dc(), 2, 2, "x x", 3);
  TextOutA(lined.dc(), 2, 2, "x x", 3);
  TEXTMETRICA tm{};
  GetTextMetricsA(lined.dc(), &tm);
  EXPECT_TRUE(tm.tmUnderlined);
  EXPECT_TRUE(tm.tmStruckOut);
  SIZE sz = extent(lined.dc(), "x x");
  // Rows fully inked across the whole text: one below the baseline, one
  // through the middle of the letters; none without the flags.
  auto full_rows = [&](const Bits &b) {
    std::vector<int> rows;
    for (int y = 0; y < 24; ++y) {
      bool full = true;
      for (int x = 2; x < 2 + sz.cx; ++x) full &= b.at(x, y) == kBlack;
      if (full) rows.push_back(y);
    }
    return rows;
  };
  EXPECT_TRUE(full_rows(plain).empty());
  std::vector<int> rows = full_rows(lined);
  ASSERT_GE(rows.size(), 2u);
  EXPECT_GE(rows.back(), 2 + tm.tmAscent);     // the underline, below the baseline
  EXPECT_LT(rows.front(), 2 + tm.tmAscent - 1);  // the strike, above it
  SelectObject(plain.dc(), GetStockObject(SYSTEM_FONT));
  SelectObject(lined.dc(), GetStockObject(SYSTEM_FONT));
  DeleteObject(normal);
  DeleteObject(both);
}
