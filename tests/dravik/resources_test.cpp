// The program's resource files as the toolkit loads them: the windows and
// objects the shell addresses, the help strings and their joined length,
// the product key, the about box's layout for its widening, and the logo
// bitmap's bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "dravik/aboutbox.h"
#include "dravik/abouttxt.h"
#include "dravik/helptext.h"
#include "pontal/db/aeutils.h"
#include "pontal/db/database.h"
#include "pontal/db/statedb.h"
#include "pontal/db/wgtrecs.h"
#include "pontal/uiapi.h"

namespace {

class ProgramResources : public ::testing::Test {
 protected:
  void SetUp() override {
    UI_uiapi_InitEnv();
    UI_uiapi_SetResourceSearchPath(DRAVIK_RESOURCES, "american");
    program_ = UI_uiapi_LoadResourceFile("dravik");
    ASSERT_GE(program_, 1);
    logo_ = UI_uiapi_LoadResourceFile(LOGO_RESOURCE_FILE);
    ASSERT_GE(logo_, 1);
  }

  static Entno Window(int32_t file, uint32_t number) {
    int32_t window = UIP_FindWinById(1, static_cast<uint32_t>(file), number);
    EXPECT_NE(window, -1) << "window " << number;
    EXPECT_EQ(DbKind(1, static_cast<Entno>(window)), KIND_WINDOW);
    return static_cast<Entno>(window);
  }

  // The object's record, which must be of the kind given.
  template <typename Rec>
  static Rec *Object(Entno window, uint32_t number, EntType kind) {
    int32_t object = UIP_FindObjectByWin(1, window, number);
    EXPECT_NE(object, -1) << "object " << number;
    if (object == -1) return nullptr;
    WgtRecord *record = DbRecordOf(1, static_cast<Entno>(object), kind);
    EXPECT_NE(record, nullptr) << "object " << number << " is of kind "
                               << DbKind(1, static_cast<Entno>(object));
    return record != nullptr ? KindRecord<Rec>(record) : nullptr;
  }

  static WindowRec *WindowRecord(Entno window) {
    return KindRecord<WindowRec>(DbRecordOf(1, window, KIND_WINDOW));
  }

  int32_t program_ = -1, logo_ = -1;
};

constexpr uint32_t kCloseBox = 4;

TEST_F(ProgramResources, MainWindowHasACloseBoxAndTheThreeButtons) {
  Entno main = Window(program_, 1);
  ASSERT_NE(WindowRecord(main), nullptr);
  EXPECT_NE(WindowRecord(main)->winParts & kCloseBox, 0u);
  for (uint32_t button : {5u, 8u, 12u}) Object<WgtRecord>(main, button, KIND_TEXTBUTTON);
  struct Label {
    uint32_t object;
    const char *text;
  } labels[] = {{5, "&About"}, {8, "E&xit"}, {12, "&Help"}};
  for (const Label &label : labels) {
    auto *button = Object<TextButtonRec>(main, label.object, KIND_TEXTBUTTON);
    ASSERT_NE(button, nullptr);
    ASSERT_NE(button->label, nullptr);
    EXPECT_STREQ(button->label->text, label.text);
  }
}

TEST_F(ProgramResources, HelpWindowIsHiddenWithoutCloseBoxAndHoldsAReadOnlyMultiLineEdit) {
  Entno help = Window(program_, 3);
  ASSERT_NE(WindowRecord(help), nullptr);
  EXPECT_EQ(WindowRecord(help)->winParts & kCloseBox, 0u);
  EXPECT_EQ(WindowRecord(help)->hd.std.visibility, 1);
  auto *text = Object<TextEditRec>(help, 1, KIND_TEXTEDIT);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->options & 1, 0) << "single line";
  EXPECT_NE(text->options & 2, 0) << "not read-only";
  EXPECT_EQ(text->maxLength, 5999u);
  Object<WgtRecord>(help, 2, KIND_TEXTBUTTON);
  for (uint32_t object : {3u, 4u}) EXPECT_NE(UIP_FindObjectByWin(1, help, object), -1);
  for (uint32_t number : {2u, 4u, 5u})
    EXPECT_EQ(WindowRecord(Window(program_, number))->hd.std.visibility, 1) << number;
}

TEST_F(ProgramResources, HelpStringsJoinWholeAndTheTitleAndKeyExist) {
  size_t total = 0;
  for (int i = 0; i < HELP_STRING_COUNT; ++i) {
    const char *text = UI_uiapi_FindStringById(static_cast<uint32_t>(program_), kHelpStringIds[i]);
    ASSERT_NE(text, nullptr) << kHelpStringIds[i];
    EXPECT_GT(std::strlen(text), 0u) << kHelpStringIds[i];
    total += std::strlen(text);
  }
  auto lookup = [](int32_t id, void *file) -> const char * {
    return UI_uiapi_FindStringById(static_cast<uint32_t>(*static_cast<int32_t *>(file)), id);
  };
  char joined[HELP_TEXT_SIZE];
  EXPECT_EQ(JoinHelpText(lookup, &program_, joined, sizeof joined), total);
  EXPECT_LT(total, static_cast<size_t>(HELP_TEXT_SIZE));
  // Every heading (a line in capitals) but the first stands between blank
  // lines, and the text ends with its closing line.
  std::vector<std::string> lines;
  for (const char *at = joined; *at != '\0';) {
    const char *end = std::strchr(at, '\n');
    ASSERT_NE(end, nullptr) << "a line without its line feed: " << at;
    lines.emplace_back(at, end);
    at = end + 1;
  }
  int headings = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string &line = lines[i];
    const bool heading = !line.empty() && line[0] != ' ' &&
                         std::none_of(line.begin(), line.end(), [](char c) { return c >= 'a' && c <= 'z'; });
    if (!heading) continue;
    ++headings;
    EXPECT_TRUE(i + 1 < lines.size() && lines[i + 1].empty()) << line << " is not followed by a blank line";
    if (i == 0) continue;
    EXPECT_TRUE(lines[i - 1].empty() && i >= 2 && !lines[i - 2].empty())
        << line << " does not follow one blank line";
  }
  EXPECT_EQ(headings, 10);
  EXPECT_EQ(lines.back(), "End of the help text.");

  const char *title = UI_uiapi_FindStringById(static_cast<uint32_t>(program_), HELP_TITLE_STRING);
  ASSERT_NE(title, nullptr);
  EXPECT_STREQ(title, "dravik Help");
  const char *key = UI_uiapi_FindStringById(static_cast<uint32_t>(program_), 138);
  ASSERT_NE(key, nullptr);
  std::set<std::string> keys;
  for (const AboutProductRow &row : kAboutProducts) keys.insert(row.key);
  EXPECT_EQ(keys.count(key), 1u) << key;
}

TEST_F(ProgramResources, AboutBoxObjectsFitItsWidenedLayout) {
  Entno about = Window(logo_, 1);
  ASSERT_NE(WindowRecord(about), nullptr);
  Object<WgtRecord>(about, 1, KIND_DRAWAREA);
  Object<WgtRecord>(about, 2, KIND_TEXTBUTTON);
  for (uint32_t label : {3u, 4u, 6u, 7u}) Object<WgtRecord>(about, label, KIND_TEXTAREA);
  auto *notice = Object<TextEditRec>(about, 5, KIND_TEXTEDIT);
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(notice->options & 3, 2) << "the notice is multi-line and read-only";

  // The widening: the window + 70; 5: x + 20, width + 45; 4: x + 20,
  // width + 70; 2: x + 70. Every object then lies inside the window, and the
  // logo left of the texts.
  struct Change {
    uint32_t object;
    int dx, dw;
  } changes[] = {{1, 0, 0}, {2, 70, 0}, {3, 0, 0}, {4, 20, 70}, {5, 20, 45}, {6, 0, 0}, {7, 0, 0}};
  const ResBox &window = WindowRecord(about)->hd.box;
  int width = window.w + 70;
  int logo_right = 0, texts_left = width;
  for (const Change &change : changes) {
    int32_t object = UIP_FindObjectByWin(1, about, change.object);
    ASSERT_NE(object, -1);
    const ResBox &box = DbRecord(1, static_cast<Entno>(object))->box;
    int x = box.x + change.dx, w = box.w + change.dw;
    EXPECT_GE(x, 0) << change.object;
    EXPECT_LE(x + w, width) << change.object;
    EXPECT_LE(box.y + box.h, window.h) << change.object;
    if (change.object == 1)
      logo_right = x + w;
    else if (change.object != 2)
      texts_left = std::min(texts_left, x);
  }
  EXPECT_LT(logo_right, texts_left);
}

uint32_t Le32(const std::vector<uint8_t> &bytes, size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

TEST(LogoBitmap, IsAnEightBitBmpInTheLogoPalettesColours) {
  std::ifstream in(std::string(DRAVIK_RESOURCES) + "/" LOGO_FILE_NAME, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GE(bytes.size(), 14u + 40 + 1024);
  EXPECT_EQ(bytes[0], 'B');
  EXPECT_EQ(bytes[1], 'M');
  EXPECT_EQ(Le32(bytes, 2), bytes.size());
  uint32_t pixels = Le32(bytes, 10);
  EXPECT_EQ(Le32(bytes, 14), 40u);  // the info header
  auto width = static_cast<int32_t>(Le32(bytes, 18)), height = static_cast<int32_t>(Le32(bytes, 22));
  EXPECT_GT(width, 0);
  EXPECT_GT(height, 0);  // stored bottom-up
  EXPECT_EQ(bytes[26] | bytes[27] << 8, 1);  // planes
  EXPECT_EQ(bytes[28] | bytes[29] << 8, 8);  // bits per pixel
  EXPECT_EQ(Le32(bytes, 30), 0u);            // not compressed
  uint32_t colours = Le32(bytes, 46);
  EXPECT_TRUE(colours == 0 || colours == 256) << colours;
  EXPECT_EQ(pixels, 14u + 40 + 256 * 4);
  for (int i = 0; i < 256; ++i) {
    LogoColor colour = LogoPaletteColor(i);
    size_t at = 54 + 4 * static_cast<size_t>(i);  // blue, green, red, 0
    EXPECT_EQ(bytes[at], colour.blue) << i;
    EXPECT_EQ(bytes[at + 1], colour.green) << i;
    EXPECT_EQ(bytes[at + 2], colour.red) << i;
  }
  size_t stride = (static_cast<size_t>(width) + 3) / 4 * 4;
  ASSERT_EQ(bytes.size(), pixels + stride * static_cast<size_t>(height));
  std::set<uint8_t> used(bytes.begin() + pixels, bytes.end());
  EXPECT_GE(used.size(), 3u);  // a picture, not a plain field
}

}  // namespace
