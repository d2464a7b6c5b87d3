// The appliers and the named value look-ups: the tables they read (colour
// pixels made once, cursor ids, pens to frame styles, font descriptions to
// font requests, justification), the default colours and fonts by kind and
// preference row, decorations, minimum extent, labels, and indexes outside
// their tables.
#include <cstring>

#include "platform/plat.h"
#include "platform/wingdi.h"
#include "pontal/win32/lookpref.h"
#include "pontal/win32/w32attr.h"
#include "pontal/win32/w32font.h"
#include "pontal/win32/w32geom.h"
#include "pontal/win32/w32panel.h"
#include "pontal/win32/w32paint.h"
#include "pontal/win32/w32util.h"
#include "pontal/win32/wininfo.h"
#include "pontal/win32/wgtapply.h"
#include "pontal/win32/wgtlookup.h"
#include "tests/pontal/win32/gentest.h"

namespace {

using gentest::GenTest;
using gentest::kEnv;

ResVal *Table(int32_t selector) {
  ResVal *rows = nullptr;
  int32_t count = 0;
  UIP_GetResValsInfo(selector, &rows, &count);
  return rows;
}

std::vector<int32_t> Codes() {
  std::vector<int32_t> codes;
  for (const auto &[code, text] : dbtest::Errors(kEnv)) codes.push_back(code);
  return codes;
}

// ---- Look-ups ----

TEST_F(GenTest, ColourPixelIsMadeOnceAndKeptInItsRow) {
  ResVal *colours = Table(RESVALS_COLOURS);
  colours[52].object = 0;
  EXPECT_EQ(UIP_wgtgen_Get_Color_Ptr(52), RGB(255, 0, 0));
  EXPECT_EQ(colours[52].object, RGB(255, 0, 0));
  colours[52].object = 0x123456;  // a made pixel is taken as stored
  EXPECT_EQ(UIP_wgtgen_Get_Color_Ptr(52), 0x123456u);
  EXPECT_TRUE(Codes().empty());
  colours[0].object = 0x0A0B0C;
  EXPECT_EQ(UIP_wgtgen_Get_Color_Ptr(70), 0x0A0B0Cu);
  EXPECT_EQ(UIP_wgtgen_Get_Color_Ptr(-1), 0x0A0B0Cu);
  EXPECT_EQ(Codes(), (std::vector<int32_t>{33, 33}));
}

TEST_F(GenTest, CursorIdsNameTheBuiltInCursorRows) {
  const ResVal *cursors = Table(RESVALS_CURSORS);
  ASSERT_NE(cursors[1].object, 0u);  // loaded with the first resource file
  EXPECT_EQ(UIP_wgtgen_Get_Cursor_Ptr(0), nullptr);
  EXPECT_EQ(UIP_wgtgen_Get_Cursor_Ptr(5), nullptr);
  EXPECT_EQ(UIP_wgtgen_Get_Cursor_Ptr(-1), reinterpret_cast<HCURSOR>(cursors[1].object));
  EXPECT_EQ(UIP_wgtgen_Get_Cursor_Ptr(-1), LoadCursorA(nullptr, IDC_ARROW));
  EXPECT_EQ(UIP_wgtgen_Get_Cursor_Ptr(-18), reinterpret_cast<HCURSOR>(cursors[18].object));
  EXPECT_EQ(UIP_wgtgen_Get_Cursor_Ptr(-18), LoadCursorA(nullptr, IDC_NO));
  EXPECT_TRUE(Codes().empty());
  EXPECT_EQ(UIP_wgtgen_Get_Cursor_Ptr(-19), nullptr);
  EXPECT_EQ(Codes(), std::vector<int32_t>{33});
}

// The small tables by index, and every index outside its table taking row
// 0 with error 33.
TEST_F(GenTest, ValueTablesGiveTheirRowsAndRowZeroOutsideThem) {
  const struct {
    int32_t selector, index;
    uint32_t value;
    bool outside;
  } cases[] = {
      {RESVALS_BUTTON_MODES, 1, 1, false},        {RESVALS_BUTTON_MODES, 2, 2, false},
      {RESVALS_BUTTON_MODES, 3, 0, true},         {RESVALS_CHOICE_STYLES, 5, 255, false},
      {RESVALS_CHOICE_STYLES, 2, 1, false},       {RESVALS_CHOICE_STYLES, 4, 2, false},
      {RESVALS_CHOICE_STYLES, 6, 3, true},        {RESVALS_SLIDER_ORIENTATIONS, 0, 4, false},
      {RESVALS_SLIDER_ORIENTATIONS, 1, 1, false}, {RESVALS_SLIDER_ORIENTATIONS, 2, 4, true},
      {RESVALS_ACCEL_KEYS, 3, 27, false},         {RESVALS_ACCEL_KEYS, 4, 112, false},
      {RESVALS_ACCEL_KEYS, 15, 123, false},       {RESVALS_ACCEL_KEYS, 16, 0, true},
      {RESVALS_ACCEL_MODIFIERS, 2, 2, false},     {RESVALS_ACCEL_MODIFIERS, 3, 1, false},
      {RESVALS_ACCEL_MODIFIERS, 4, 0, true},      {RESVALS_PATTERNS, 7, 7, false},
      {RESVALS_PATTERNS, 8, 0, true},             {RESVALS_PATTERNS, -1, 0, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.selector << " " << c.index);
    UIT_error_ClearErrors();
    EXPECT_EQ(UIP_wgtgen_Value(kEnv, c.selector, c.index), c.value);
    EXPECT_EQ(Codes(), c.outside ? std::vector<int32_t>{33} : std::vector<int32_t>{});
  }
}

// ---- Pens, fonts, justification ----

TEST(MapPen, PensGiveTheirFrameStyles) {
  const int32_t frame[22] = {0, 1, 0, 8, 9, 10, 11, 4, 4, 4, 4, 2, 4, 4, 4, 4, 4, 3, 12, 14, 13, 15};
  for (int32_t pen = 0; pen <= 21; ++pen) EXPECT_EQ(MapPenResource(pen), frame[pen]) << pen;
  EXPECT_EQ(MapPenResource(40), 40);
  EXPECT_EQ(MapPenResource(-3), -3);
}

TEST(FontDesc, DescriptionsBecomeFontRequests) {
  int32_t screenW = 0, screenH = 0;
  UIP_win32_GetScreenSize(&screenW, &screenH);
  const struct {
    const char *desc;
    int32_t parsed;
    const char *face;
    uint32_t style;
    int32_t height;
    uint32_t charset;
  } cases[] = {
      {"Arial,bold,12,ANSI_CHARSET", 1, "Arial", 2, 12, 0},
      {"Arial, italic, 0.02, GREEK_CHARSET", 1, "Arial", 4, static_cast<int32_t>(0.02f * screenH), 161},
      {"Arial,fixed,0.0001,shiftjis_charset", 1, "Arial", 8, 2, 128},
      {"Arial ,plain,9,NO_SUCH_CHARSET", 1, "Arial ", 1, 9, 1},
      {"Courier,,Bold,,10,,OEM_CHARSET", 1, "Courier", 2, 10, 255},
      {"  Times,  Normal,  14,  baltic_charset", 1, "Times", 1, 14, 186},
      {"Arial,bold,12", 0, "", 0, 0, 0},
      {"", 0, "", 0, 0, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.desc);
    FontRequest request{};
    ASSERT_EQ(UIP_wgtgen_ParseFontDesc(c.desc, &request), c.parsed);
    if (c.parsed == 0) continue;
    EXPECT_STREQ(request.face, c.face);
    EXPECT_EQ(request.style, c.style);
    EXPECT_EQ(request.height, c.height);
    EXPECT_EQ(request.charset, c.charset);
  }
  std::string longDesc(5000, 'x');
  FontRequest request{};
  EXPECT_EQ(UIP_wgtgen_ParseFontDesc((longDesc + ",b,1,ANSI_CHARSET").c_str(), &request), 0);  // cut at 1023
}

TEST_F(GenTest, FontComesFromTheDescriptionTheNamedFontOrThePreferences) {
  const Entno w = Win(1);
  Generate(1);
  const Entno button = Obj(w, 5);
  HWND window = Native(button);
  WgtRecord *rec = Rec(button);
  rec->std.fontDesc = HeapStrdup("Arial, bold, 12, ANSI_CHARSET");
  HFONT described = SetFontResource(kEnv, button, 0);
  EXPECT_EQ(described, UIP_win32_GetFont("Arial", 2, 12, 0, 0));
  EXPECT_EQ(UIP_win32_GetControlFont(window), described);
  // Three fields are no description: the named font applies.
  std::free(rec->std.fontDesc);
  rec->std.fontDesc = HeapStrdup("Arial, bold, 12");
  rec->std.font = 2;
  EXPECT_EQ(SetFontResource(kEnv, button, 0), reinterpret_cast<HFONT>(Table(RESVALS_FONTS)[2].object));
  std::free(rec->std.fontDesc);
  rec->std.fontDesc = nullptr;
  // Index 15 is stored back as 0: the text button's preference font.
  static LookPreferences prefs{};
  HFONT preferred = UIP_win32_GetFont("Courier", 1, 20, 0, 0);
  prefs.row[23].font = preferred;
  LookPreferences *previous = SetLookPreferencesForTest(&prefs);
  rec->std.font = 15;
  EXPECT_EQ(SetFontResource(kEnv, button, 0), preferred);
  EXPECT_EQ(rec->std.font, 0);
  EXPECT_EQ(UIP_win32_GetControlFont(window), preferred);
  prefs.row[23].font = nullptr;
  EXPECT_EQ(SetFontResource(kEnv, button, 0), reinterpret_cast<HFONT>(Table(RESVALS_FONTS)[0].object));
  SetLookPreferencesForTest(previous);
}

TEST_F(GenTest, JustificationBitsGiveLabelJustification) {
  const Entno w = Win(1);
  Generate(1);
  const Entno area = Obj(w, 3);
  const struct {
    uint16_t bits;
    int32_t justify;
  } cases[] = {{0, 0}, {1 | 16, 0}, {2, 2}, {32, 8}, {2 | 32, 10}, {4, 1}, {64, 4}, {4 | 64, 5}, {2 | 4, 3}};
  for (const auto &c : cases) {
    As<TextAreaRec>(area)->justification = c.bits;
    SetJustifResource(kEnv, area);
    EXPECT_EQ(UIP_win32_GetJustification(Native(area)), c.justify) << c.bits;
  }
}

// Options, justification and user flags give the edit child's style; the
// style is computed before creation and the appliers keep it.
TEST_F(GenTest, TextEditStylesFollowOptionsAndJustification) {
  const Entno w = Win(1);
  Generate(1);
  auto edit = [&](uint16_t options, uint16_t justification, uint16_t scroll, uint32_t userFlags) {
    const Entno e = dbtest::Add(kEnv, KIND_TEXTEDIT, w, w);
    auto *rec = As<TextEditRec>(e);
    rec->options = options;
    rec->justification = justification;
    rec->scrollFlags = scroll;
    rec->userFlags = userFlags;
    rec->hd.box = ResBox{10, 10, 200, 60};
    rec->hd.std.enabled = 1;
    DbGenTextEdit(kEnv, e);
    return e;
  };
  auto childStyle = [](Entno e) {
    return static_cast<uint32_t>(GetWindowLongA(UIP_win32_win_info(Native(e))->inner, GWL_STYLE));
  };
  const uint32_t bars = WS_HSCROLL | WS_VSCROLL;
  // Single line, read-only, centred: 0xC0 + 0x800 + 1, no bars although asked.
  const Entno single = edit(1 | 2, 4, 1 | 4, 0);
  EXPECT_EQ(childStyle(single) & 0xFFFF, 0x8C1u);
  EXPECT_EQ(childStyle(single) & bars, 0u);
  // Multi-line, password, upper case, right: 0xC4 + 0x20 + 8 + 2 with both bars.
  const Entno multi = edit(8, 2, 1 | 4, 1);
  EXPECT_EQ(childStyle(multi) & 0xFFFF, 0xEEu);
  EXPECT_EQ(childStyle(multi) & bars, bars);
  // No automatic scrolling drops 0xC0.
  const Entno still = edit(128, 0, 0, 0);
  EXPECT_EQ(childStyle(still) & 0xFFFF, static_cast<uint32_t>(ES_MULTILINE));
  // Justification 4 and 64: label 5 and ES_CENTER; back to left keeps it.
  As<TextEditRec>(still)->justification = 4 | 64;
  SetJustifResource(kEnv, still);
  EXPECT_EQ(UIP_win32_GetJustification(Native(still)), 5);
  EXPECT_EQ(childStyle(still) & 3, static_cast<uint32_t>(ES_CENTER));
  As<TextEditRec>(still)->justification = 1;
  SetJustifResource(kEnv, still);
  EXPECT_EQ(UIP_win32_GetJustification(Native(still)), 0);
  EXPECT_EQ(childStyle(still) & 3, static_cast<uint32_t>(ES_CENTER));
}

// ---- Colours ----

// Index 0 takes the kind's preference colour, else its system colour; a
// colour index outside the table takes row 0 with error 33.
TEST_F(GenTest, DefaultColoursComeFromPreferencesOrTheSystemByKind) {
  const Entno w = Win(1);
  HWND parent = Generate(1);
  // An entity of each kind on a native window of its own.
  auto entity = [&](EntType kind) {
    const Entno slot = dbtest::Add(kEnv, kind, w, w);
    const uint32_t data[2] = {slot, kEnv};
    Rec(slot)->handle = UIP_win32_CreateTArea(parent, data, 0, 0, 10, 10, nullptr, nullptr);
    return slot;
  };
  const struct {
    EntType kind;
    int fg, bg;
  } cases[] = {
      {KIND_TEXTBUTTON, COLOR_BTNTEXT, COLOR_BTNFACE}, {KIND_TEXTEDIT, COLOR_BTNTEXT, COLOR_WINDOW},
      {KIND_LISTBOX, COLOR_BTNTEXT, COLOR_WINDOW},     {KIND_SCROLLBAR, COLOR_BTNTEXT, COLOR_SCROLLBAR},
      {KIND_SLIDER, COLOR_BTNTEXT, COLOR_SCROLLBAR},   {KIND_SPANL, COLOR_BTNTEXT, COLOR_BTNFACE},
      {KIND_PROPERTYPAGESHIFT, COLOR_WINDOWTEXT, COLOR_WINDOW},
  };
  auto colours = [](Entno slot) {
    uint32_t c[6] = {};
    UIP_win32_GetControlColors(Native(slot), &c[0], &c[1], &c[2], &c[3], &c[4], &c[5]);
    return std::pair<COLORREF, COLORREF>{RGB(c[0], c[1], c[2]), RGB(c[3], c[4], c[5])};
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.kind);
    const Entno slot = entity(c.kind);
    SetColorResource(kEnv, slot, UIP_APPLY_FG);
    SetColorResource(kEnv, slot, UIP_APPLY_BG);
    EXPECT_EQ(colours(slot), (std::pair<COLORREF, COLORREF>{GetSysColor(c.fg), GetSysColor(c.bg)}));
  }
  // A scrolled panel that holds a window is an MDI client's background.
  const Entno mdi = entity(KIND_SPANL);
  dbtest::AddWindow(kEnv, mdi);
  SetColorResource(kEnv, mdi, UIP_APPLY_BG);
  EXPECT_EQ(colours(mdi).second, GetSysColor(COLOR_APPWORKSPACE));
  // The window and the text button take their preference rows.
  static LookPreferences prefs{};
  prefs.row[0].fgc = RGB(1, 2, 3);
  prefs.row[23].fgc = RGB(4, 5, 6);
  prefs.row[23].bgc = RGB(7, 8, 9);
  LookPreferences *previous = SetLookPreferencesForTest(&prefs);
  const Entno ok = Obj(w, 4);
  SetColorResource(kEnv, w, UIP_APPLY_FG);
  SetColorResource(kEnv, ok, UIP_APPLY_FG);
  SetColorResource(kEnv, ok, UIP_APPLY_BG);
  EXPECT_EQ(colours(w).first, RGB(1, 2, 3));
  EXPECT_EQ(colours(ok), (std::pair<COLORREF, COLORREF>{RGB(4, 5, 6), RGB(7, 8, 9)}));
  SetLookPreferencesForTest(previous);
  SetColorResource(kEnv, w, UIP_APPLY_FG);
  EXPECT_EQ(colours(w).first, GetSysColor(COLOR_WINDOWTEXT));
  // Colour 52 is red; an index past the table takes row 0 (black).
  UIT_error_ClearErrors();
  Rec(ok)->std.fg = 52;
  SetColorResource(kEnv, ok, UIP_APPLY_FG);
  EXPECT_EQ(colours(ok).first, RGB(255, 0, 0));
  EXPECT_TRUE(Codes().empty());
  Rec(ok)->std.fg = 70;
  SetColorResource(kEnv, ok, UIP_APPLY_FG);
  EXPECT_EQ(colours(ok).first, RGB(0, 0, 0));
  EXPECT_EQ(Codes(), std::vector<int32_t>{33});
}

// ---- Windows ----

TEST_F(GenTest, DecorationsGiveTheWindowPartsAndSystemMenuCommands) {
  const Entno w = Win(1);
  HWND window = Generate(1);
  const DWORD parts = WS_DLGFRAME | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
  const UINT commands[] = {SC_CLOSE, SC_MINIMIZE, SC_MAXIMIZE, SC_SIZE, SC_RESTORE};
  auto greyed = [&](UINT command) {
    return (GetMenuState(GetSystemMenu(window, FALSE), command, MF_BYCOMMAND) & MF_GRAYED) != 0;
  };
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)) & parts, parts);
  EXPECT_NE(GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_CLIENTEDGE, 0);
  for (UINT command : commands) EXPECT_FALSE(greyed(command)) << command;

  As<WindowRec>(w)->winParts = 0;
  RECT before;
  GetWindowRect(window, &before);
  plat_trace_clear();
  plat_trace_start();
  SetWinPartsResource(kEnv, w);
  plat_trace_stop();
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)) & parts, 0u);
  EXPECT_EQ(GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_CLIENTEDGE, 0);
  for (UINT command : commands) EXPECT_TRUE(greyed(command)) << command;
  // The frame changed: the window moved one pixel narrower, then back.
  std::vector<int> widths;
  for (UINT i = 0; i < plat_trace_count(); ++i) {
    PLAT_TRACE_ENTRY e;
    plat_trace_get(i, &e);
    if (e.hwnd == window && e.message == WM_SIZE) widths.push_back(LOWORD(e.lParam));
  }
  const int width = Client(window).right;
  EXPECT_EQ(widths, (std::vector<int>{width - 1, width}));
  RECT after;
  GetWindowRect(window, &after);
  EXPECT_EQ(after.left, before.left);
  EXPECT_EQ(after.top, before.top);
  EXPECT_EQ(after.right, before.right);
}

// A child window's rectangle is taken in its parent's client coordinates,
// so changing its frame leaves it where it is.
TEST_F(GenTest, ChangingAnEmbeddedWindowsFrameKeepsItsPlace) {
  const Entno w = Win(1);
  Generate(1);
  const Entno embedded = dbtest::AddWindow(kEnv, w);
  As<WindowRec>(embedded)->options = 3;
  As<WindowRec>(embedded)->winParts = 63;
  Rec(embedded)->box = ResBox{30, 40, 100, 60};
  DbGenWindow(kEnv, embedded);
  HWND child = Native(embedded);
  ASSERT_NE(child, nullptr);
  auto corner = [&] {
    RECT r;
    GetWindowRect(child, &r);
    POINT p{r.left, r.top};
    ScreenToClient(Native(w), &p);
    return std::pair<LONG, LONG>{p.x, p.y};
  };
  EXPECT_EQ(corner(), (std::pair<LONG, LONG>{30, 40}));
  As<WindowRec>(embedded)->winParts = 0;
  SetWinPartsResource(kEnv, embedded);
  EXPECT_EQ(corner(), (std::pair<LONG, LONG>{30, 40}));
  As<WindowRec>(embedded)->winParts = 32;
  SetWinPartsResource(kEnv, embedded);
  EXPECT_EQ(corner(), (std::pair<LONG, LONG>{30, 40}));
}

TEST_F(GenTest, MinimumExtentNeverExceedsTheWindowsSize) {
  const Entno w = Win(1);
  auto *rec = As<WindowRec>(w);
  rec->minWidth = 100;
  rec->minHeight = 100;
  MINMAXINFO info{};
  EXPECT_EQ(UIP_win32_SetWinMinExtResource(kEnv, w, &info), 0);  // no window yet: the values
  EXPECT_EQ(info.ptMinTrackSize.x, 100);
  EXPECT_EQ(info.ptMinTrackSize.y, 100);
  HWND window = Generate(1);
  DbShowWindow(kEnv, w);
  int32_t box[4];
  ASSERT_EQ(UIP_win32_GetResBox(window, box), 0);
  rec->minWidth = 1000;
  rec->minHeight = 1000;
  EXPECT_EQ(UIP_win32_SetWinMinExtResource(kEnv, w, &info), 0);
  EXPECT_EQ(info.ptMinTrackSize.x, box[2]);
  EXPECT_EQ(info.ptMinTrackSize.y, box[3]);
  EXPECT_EQ(UIP_win32_SetWinMinExtResource(kEnv, Obj(w, 2), &info), -1);
}

TEST_F(GenTest, LabelsGoToTheirWindowsAndBadRequestsAreRecorded) {
  const Entno w = Win(1);
  HWND window = Generate(1);
  const Entno ok = Obj(w, 4);
  char text[64] = "";
  As<WindowRec>(w)->label = As<TextButtonRec>(ok)->label;
  EXPECT_EQ(SetLabelResource(kEnv, w, 5100), 0);
  GetWindowTextA(window, text, sizeof text);
  EXPECT_STREQ(text, "&OK");
  As<WindowRec>(w)->label = nullptr;
  EXPECT_TRUE(Codes().empty());
  SetWindowTextA(Native(ok), "kept");
  EXPECT_EQ(SetLabelResource(kEnv, ok, 6403), -1);  // a selector no kind takes changes nothing
  GetWindowTextA(Native(ok), text, sizeof text);
  EXPECT_STREQ(text, "kept");
  EXPECT_EQ(Codes(), std::vector<int32_t>{4});
  UIT_error_ClearErrors();
  EXPECT_EQ(SetLabelResource(kEnv, 0, 5500), -1);
  EXPECT_EQ(SetLabelResource(kEnv, Obj(Win(2), 1), 5200), -1);  // not generated
  EXPECT_EQ(Codes(), (std::vector<int32_t>{2, 2}));
}

// In the resource editor's environment the appliers leave the shown state
// of windows and controls alone.
TEST_F(GenTest, VisibilityFollowsTheWordOnlyInTheApplicationsEnvironment) {
  const Entno w = Win(1);
  Generate(1);
  const Entno area = Obj(w, 3);
  Rec(area)->std.visibility = 1;
  SetVisibilityResource(kEnv, area);
  EXPECT_FALSE(IsWindowVisible(Native(area)) || (GetWindowLongA(Native(area), GWL_STYLE) & WS_VISIBLE) != 0);
  Rec(area)->std.visibility = 0;
  SetVisibilityResource(kEnv, area);
  EXPECT_NE(GetWindowLongA(Native(area), GWL_STYLE) & WS_VISIBLE, 0);
  Rec(w)->std.visibility = 0;
  SetVisibilityResource(kEnv, w);
  EXPECT_TRUE(IsWindowVisible(Native(w)));
  Rec(w)->std.visibility = 1;
  SetVisibilityResource(kEnv, w);
  EXPECT_FALSE(IsWindowVisible(Native(w)));
}

TEST_F(GenTest, AWindowIsCentredOverTheWindowItNames) {
  const Entno over = Win(2);
  DbGenWindow(kEnv, over);
  DbShowWindow(kEnv, over);
  const Entno w = Win(1);
  As<WindowRec>(w)->cwn = 2;
  HWND window = Generate(1);
  DbShowWindow(kEnv, w);
  int32_t box[4], overBox[4];
  UIP_win32_GetResBox(window, box);
  UIP_win32_GetResBox(Native(over), overBox);
  EXPECT_EQ(box[0], std::max(0, overBox[0] + (overBox[2] - box[2]) / 2));
  EXPECT_EQ(box[1], std::max(0, overBox[1] + (overBox[3] - box[3]) / 2));
  // An id naming no window leaves it where it is.
  As<WindowRec>(w)->cwn = 9;
  const int32_t placed[4] = {5, 6, box[2], box[3]};
  UIP_win32_SetResBox(window, placed);
  SetCenterWindowResource(kEnv, w);
  UIP_win32_GetResBox(window, box);
  EXPECT_EQ(box[0], 5);
  EXPECT_EQ(box[1], 6);
}

}  // namespace
