// Printing objects to the file printer at a fixed resolution, pages read
// back: text pages of a text edit, an empty list box, window images scaled
// to the page width and centred with a page per copy, masks, the whole
// screen; BMP and text files.
#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/commdlg.h"
#include "pontal/api/uidlgint.h"
#include "pontal/uidialog.h"
#include "pontal/win32/w32tedit.h"
#include "tests/pontal/api/nfytest.h"

// The test program compiles its files in batches, one unit each: this
// file's names stay in a namespace of its own.
namespace uiprint_test {
namespace {

namespace {

using nfytest::kEnv;

std::vector<uint8_t> ReadAll(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

uint32_t Le32(const std::vector<uint8_t> &b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// A 24-bit bottom-up BMP page as the printer writes it.
struct Page {
  int width = 0, height = 0;
  std::vector<uint8_t> bytes;
  size_t offset = 0;
  uint32_t At(int x, int y) const {  // 0xRRGGBB, y from the top
    const size_t stride = ((static_cast<size_t>(width) * 3 + 3) / 4) * 4;
    const size_t p = offset + static_cast<size_t>(height - 1 - y) * stride + static_cast<size_t>(x) * 3;
    return (bytes[p + 2] << 16) | (bytes[p + 1] << 8) | bytes[p];
  }
  bool RowInked(int y) const {
    for (int x = 0; x < width; ++x)
      if (At(x, y) != 0xFFFFFF) return true;
    return false;
  }
};

Page ReadPage(const std::string &path) {
  Page p;
  p.bytes = ReadAll(path);
  if (p.bytes.size() < 54) return p;
  p.offset = Le32(p.bytes, 10);
  p.width = static_cast<int>(Le32(p.bytes, 18));
  p.height = static_cast<int>(Le32(p.bytes, 22));
  return p;
}

constexpr uint32_t kRed = 0xFF0000, kBlue = 0x0000FF;

// A window that shows red with a blue 100 x 100 square at its top left.
LRESULT CALLBACK PictureProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(w, &ps);
    RECT all;
    GetClientRect(w, &all);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0)), blue = CreateSolidBrush(RGB(0, 0, 255));
    FillRect(dc, &all, red);
    RECT square{0, 0, 100, 100};
    FillRect(dc, &square, blue);
    DeleteObject(red);
    DeleteObject(blue);
    EndPaint(w, &ps);
    return 0;
  }
  return DefWindowProcA(w, m, wp, lp);
}

class Printing : public nfytest::NfyTest {
 protected:
  void SetUp() override {
    NfyTest::SetUp();
    char pattern[] = "/tmp/uiprint-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    plat_setting_set("PRINT_DIR", dir_.c_str());
    plat_setting_set("PRINTER_DPI", "120");
    win_ = WindowEnt();
    hwin_ = MakeWindow(win_, {50, 50, 650, 550});
  }
  void TearDown() override {
    NfyTest::TearDown();
    for (const std::string &f : Files()) std::remove(f.c_str());
    rmdir(dir_.c_str());
  }

  // The printed pages and files in the folder, by name.
  std::vector<std::string> Files() const {
    std::vector<std::string> out;
    DIR *d = opendir(dir_.c_str());
    if (d == nullptr) return out;
    while (dirent *e = readdir(d))
      if (e->d_name[0] != '.') out.push_back(dir_ + "/" + e->d_name);
    closedir(d);
    std::sort(out.begin(), out.end());
    return out;
  }
  std::vector<std::string> Pages() const {
    std::vector<std::string> out;
    for (const std::string &f : Files())
      if (f.find("-") != std::string::npos && f.size() > 4 && f.compare(f.size() - 4, 4, ".bmp") == 0 &&
          f.find("/out") == std::string::npos)
        out.push_back(f);
    // Page numbers sort as numbers.
    std::sort(out.begin(), out.end(), [](const std::string &a, const std::string &b) {
      return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    return out;
  }

  HWND TextEdit(Entno edit, const std::string &text, uint32_t style = 0) {
    const uint32_t data[2] = {edit, kEnv};
    return Generated(edit,
                     UIP_win32_CreateTextEdit(hwin_, data, 10, 10, 300, 200, ExecTEdNfy, text.c_str(),
                                              ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL | style),
                     ExecTEdNfy);
  }

  // A picture window of 400 x 300 client pixels, with a window record.
  Entno Picture() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = PictureProc;
    wc.lpszClassName = "PrintPicture";
    RegisterClassA(&wc);
    const Entno area = Control(KIND_DRAWAREA, win_, win_);
    HWND h = CreateWindowExA(0, "PrintPicture", "", WS_CHILD | WS_VISIBLE, 20, 30, 400, 300, hwin_, nullptr,
                             nullptr, nullptr);
    WinInfo *info = UIP_win32_create_win_info(h);
    info->slot = area;
    info->env = kEnv;
    Generated(area, h, nullptr);
    UpdateWindow(h);
    nfytest::Pump();
    return area;
  }

  std::string dir_;
  Entno win_ = 0;
  HWND hwin_ = nullptr;
};

TEST_F(Printing, A130LineTextFillsPagesOfLLinesTheLastWithTheRest) {
  std::string text;
  for (int i = 0; i < 130; ++i) text += "Line " + std::to_string(i) + "\r\n";
  text.pop_back();
  text.pop_back();
  const Entno edit = Control(KIND_TEXTEDIT, win_, win_);
  ASSERT_NE(TextEdit(edit, text), nullptr);
  PrintSetupData data{};
  ASSERT_EQ(UI_uiapi_PrintObject(edit, &data), 0);

  // L from the printer's own metrics with the control's face at the
  // printer font's size, as printed.
  HDC dc = PrintDialog().dialog.hDC;
  ASSERT_NE(dc, nullptr);
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  LOGFONTA lf{};
  const auto *ext = static_cast<const TEditExt *>(UIP_win32_win_info(Native(edit))->ext);
  GetObjectA(reinterpret_cast<HFONT>(SendMessageA(ext->edit, WM_GETFONT, 0, 0)), sizeof lf, &lf);
  lf.lfHeight = tm.tmHeight;
  lf.lfWidth = tm.tmAveCharWidth;
  HFONT f = CreateFontIndirectA(&lf);
  HGDIOBJ old = SelectObject(dc, f);
  GetTextMetricsA(dc, &tm);
  SelectObject(dc, old);
  DeleteObject(f);
  const int lineHeight = tm.tmHeight + tm.tmExternalLeading;
  const int perPage = GetDeviceCaps(dc, VERTRES) / lineHeight;
  ASSERT_GT(perPage, 10);
  const int pages = (130 + perPage - 1) / perPage;
  const std::vector<std::string> files = Pages();
  ASSERT_EQ(static_cast<int>(files.size()), pages);
  const Page first = ReadPage(files.front());
  EXPECT_EQ(first.width, GetDeviceCaps(dc, HORZRES));
  EXPECT_EQ(first.width, (2100 * 120 + 127) / 254);
  EXPECT_TRUE(first.RowInked(lineHeight / 2));
  EXPECT_TRUE(first.RowInked((perPage - 1) * lineHeight + lineHeight / 2));
  // The last page holds the rest and nothing below it.
  const int rest = 130 - (pages - 1) * perPage;
  const Page last = ReadPage(files.back());
  bool inkedLast = false, inkedBelow = false;
  for (int y = (rest - 1) * lineHeight; y < rest * lineHeight; ++y) inkedLast |= last.RowInked(y);
  for (int y = rest * lineHeight; y < (rest + 1) * lineHeight; ++y) inkedBelow |= last.RowInked(y);
  EXPECT_TRUE(inkedLast);
  EXPECT_FALSE(inkedBelow);
}

TEST_F(Printing, ALineLongerThanThePageIsCutToTheCharactersPerLine) {
  // 3000 narrow letters would run far past the page; cut to the page's
  // count of average characters, they end well inside it.
  const Entno edit = Control(KIND_TEXTEDIT, win_, win_);
  ASSERT_NE(TextEdit(edit, std::string(3000, 'i') + "\r\nnext", ES_AUTOHSCROLL), nullptr);
  HWND child = static_cast<const TEditExt *>(UIP_win32_win_info(Native(edit))->ext)->edit;
  ASSERT_EQ(SendMessageA(child, EM_GETLINECOUNT, 0, 0), 2);
  // A proportional face, whose i is narrower than its average character.
  SendMessageA(child, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), 0);
  PrintSetupData data{};
  ASSERT_EQ(UI_uiapi_PrintObject(edit, &data), 0);
  ASSERT_EQ(Pages().size(), 1u);
  const Page page = ReadPage(Pages()[0]);
  int right = -1;
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < page.width; ++x)
      if (page.At(x, y) != 0xFFFFFF) right = std::max(right, x);
  EXPECT_GT(right, 0);
  EXPECT_LT(right, page.width * 3 / 4);
}

TEST_F(Printing, AnEmptyListBoxPrintsNothingAndObjectsWithoutWindowsFail) {
  const Entno list = Control(KIND_LISTBOX, win_, win_);
  MakeStandIn(list, UIP_WI_LBOX, ExecLBoxNfy, hwin_);
  PrintSetupData data{};
  EXPECT_EQ(UI_uiapi_PrintObject(list, &data), 0);
  EXPECT_TRUE(Pages().empty());
  const Entno unmade = Control(KIND_TEXTEDIT, win_, win_);
  EXPECT_EQ(UI_uiapi_PrintObject(unmade, &data), -1);
  EXPECT_EQ(UI_uiapi_PrintObject(0, &data), -1);  // no text of the screen
  EXPECT_EQ(UI_uiapi_PrintObject(list, nullptr), -1);
  data.destination = 2;
  EXPECT_EQ(UI_uiapi_PrintObject(list, &data), -1);
  data.destination = 1;  // a file without a name
  EXPECT_EQ(UI_uiapi_PrintObject(list, &data), -1);
  data.destination = 0;
  data.content = 1;
  EXPECT_EQ(UI_uiapi_PrintObject(list, &data), 0);
  EXPECT_TRUE(Pages().empty());
}

TEST_F(Printing, AWindowImageFillsThePageWidthCentredWithAPagePerCopy) {
  const Entno area = Picture();
  PrintSetupData data{};
  data.content = 2;
  data.copies = 2;
  ASSERT_EQ(UI_uiapi_PrintObject(area, &data), 0);
  const std::vector<std::string> files = Pages();
  ASSERT_EQ(files.size(), 2u);
  // 400 x 300 on a page 992 dots wide at 120 dpi both ways: 744 dots high,
  // from (1403 - 744) / 2 = 329.
  const Page page = ReadPage(files[1]);
  ASSERT_EQ(page.width, 992);
  ASSERT_EQ(page.height, 1403);
  EXPECT_EQ(page.At(500, 320), 0xFFFFFFu);
  EXPECT_EQ(page.At(60, 339), kBlue);
  EXPECT_EQ(page.At(600, 700), kRed);
  EXPECT_EQ(page.At(990, 1060), kRed);
  EXPECT_EQ(page.At(500, 1080), 0xFFFFFFu);

  // With the mask colour of the background, it prints white and the rest
  // black.
  for (const std::string &f : files) std::remove(f.c_str());
  data.copies = 1;
  data.maskFlag = 1;
  data.maskColour[0] = 254;  // within 2 of each channel
  data.maskColour[1] = 2;
  data.maskColour[2] = 0;
  ASSERT_EQ(UI_uiapi_PrintObject(area, &data), 0);
  ASSERT_EQ(Pages().size(), 1u);
  const Page mask = ReadPage(Pages()[0]);
  EXPECT_EQ(mask.At(60, 339), 0x000000u);
  EXPECT_EQ(mask.At(600, 700), 0xFFFFFFu);
}

TEST_F(Printing, ImagesAndTextGoToBmpAndTextFiles) {
  const Entno area = Picture();
  PrintSetupData data{};
  data.content = 2;
  data.destination = 1;
  const std::string bmp = dir_ + "/out.bmp";
  std::snprintf(data.fileName, sizeof data.fileName, "%s", bmp.c_str());
  ASSERT_EQ(UI_uiapi_PrintObject(area, &data), 0);
  const std::vector<uint8_t> b = ReadAll(bmp);
  ASSERT_GE(b.size(), 54u);
  EXPECT_EQ(b[0], 'B');
  EXPECT_EQ(b[1], 'M');
  const uint32_t stride = ((400 * 24 + 31) / 32) * 4;
  EXPECT_EQ(Le32(b, 2), 54 + stride * 300);  // file size
  EXPECT_EQ(Le32(b, 6), 0u);
  EXPECT_EQ(Le32(b, 10), 54u);               // pixels behind the two headers
  EXPECT_EQ(Le32(b, 14), 40u);
  EXPECT_EQ(Le32(b, 18), 400u);
  EXPECT_EQ(Le32(b, 22), 300u);
  EXPECT_EQ(Le32(b, 34), stride * 300);      // image size
  EXPECT_EQ(b.size(), 54 + stride * 300);
  Page image;
  image.bytes = b;
  image.offset = 54;
  image.width = 400;
  image.height = 300;
  EXPECT_EQ(image.At(10, 10), kBlue);
  EXPECT_EQ(image.At(300, 200), kRed);
  EXPECT_TRUE(Pages().empty());  // nothing went to the printer

  // The whole screen for object 0.
  ASSERT_EQ(UI_uiapi_PrintObject(0, &data), 0);
  const std::vector<uint8_t> s = ReadAll(bmp);
  ASSERT_GE(s.size(), 54u);
  EXPECT_EQ(static_cast<int>(Le32(s, 18)), GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(static_cast<int>(Le32(s, 22)), GetSystemMetrics(SM_CYSCREEN));

  const Entno edit = Control(KIND_TEXTEDIT, win_, win_);
  ASSERT_NE(TextEdit(edit, "one\r\n\r\nthree"), nullptr);
  const std::string txt = dir_ + "/out.txt";
  data.content = 0;
  std::snprintf(data.fileName, sizeof data.fileName, "%s", txt.c_str());
  ASSERT_EQ(UI_uiapi_PrintObject(edit, &data), 0);
  const std::vector<uint8_t> t = ReadAll(txt);
  EXPECT_EQ(std::string(t.begin(), t.end()), "one\n\nthree\n");
  ASSERT_EQ(UI_uiapi_WriteObjectTextToFile(edit, txt.c_str(), "a"), 0);
  const std::vector<uint8_t> t2 = ReadAll(txt);
  EXPECT_EQ(std::string(t2.begin(), t2.end()), "one\n\nthree\none\n\nthree\n");
  EXPECT_EQ(UI_uiapi_WriteObjectTextToFile(edit, nullptr, "w"), -1);
  EXPECT_EQ(UI_uiapi_WriteObjectTextToFile(edit, (dir_ + "/no/such").c_str(), "w"), -1);
  EXPECT_EQ(UI_uiapi_WriteObjectTextToFile(0, txt.c_str(), "w"), -1);
}

}  // namespace

}  // namespace
}  // namespace uiprint_test
