// The print-to-file printer: its page metrics, the order of the document
// calls, and the pages it writes as BMP files.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/platform/gdi/canvas.h"

// The test program compiles its files in batches, one unit each: this
// file's names stay in a namespace of its own.
namespace printer_test {
namespace {

using namespace test_gdi;

namespace {

std::string print_dir() {
  const char *dir = std::getenv("PONTAL_TEST_TMP");
  std::string d = std::string(dir != nullptr ? dir : "/tmp") + "/gdi_print";
  mkdir((std::string(dir != nullptr ? dir : "/tmp")).c_str(), 0755);
  mkdir(d.c_str(), 0755);
  return d;
}

std::vector<uint8_t> read_file(const std::string &path) {
  std::vector<uint8_t> out;
  std::FILE *f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return out;
  uint8_t buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
  std::fclose(f);
  return out;
}

uint32_t u32(const std::vector<uint8_t> &b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

}  // namespace

TEST(Printer, HasItsOwnPageMetricsFromTheDeviceMode) {
  HDC pr = CreateDCA("WINSPOOL", "Print to File", nullptr, nullptr);
  ASSERT_NE(pr, nullptr);
  EXPECT_EQ(GetDeviceCaps(pr, TECHNOLOGY), DT_RASPRINTER);
  EXPECT_EQ(GetDeviceCaps(pr, LOGPIXELSX), 150);
  EXPECT_EQ(GetDeviceCaps(pr, HORZRES), 1240);  // A4 at 150 dots per inch
  EXPECT_EQ(GetDeviceCaps(pr, VERTRES), 1754);
  EXPECT_EQ(GetDeviceCaps(pr, HORZSIZE), 210);
  EXPECT_EQ(GetDeviceCaps(pr, RASTERCAPS) & RC_PALETTE, 0);
  // Its default font is ten points at its own resolution.
  TEXTMETRICA tm{};
  GetTextMetricsA(pr, &tm);
  EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, (10 * 150 + 36) / 72);
  EXPECT_EQ(tm.tmPitchAndFamily & TMPF_FIXED_PITCH, 0);  // fixed pitch
  DeleteDC(pr);
  DEVMODEA dm{};
  dm.dmSize = sizeof dm;
  dm.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_PRINTQUALITY;
  dm.dmOrientation = DMORIENT_LANDSCAPE;
  dm.dmPaperSize = DMPAPER_LETTER;
  dm.dmPrintQuality = 100;
  pr = CreateDCA(nullptr, nullptr, nullptr, &dm);  // the default printer
  ASSERT_NE(pr, nullptr);
  EXPECT_EQ(GetDeviceCaps(pr, HORZRES), 1100);
  EXPECT_EQ(GetDeviceCaps(pr, VERTRES), 850);
  DeleteDC(pr);
  EXPECT_EQ(CreateDCA("WINSPOOL", "Some Other Printer", nullptr, nullptr), nullptr);
}

TEST(Printer, EachPageBecomesABitmapFile) {
  std::string dir = print_dir();
  plat_setting_set("PRINT_DIR", dir.c_str());
  plat_setting_set("PRINTER_DPI", "36");
  HDC pr = CreateDCA(nullptr, "Print to File", nullptr, nullptr);
  ASSERT_NE(pr, nullptr);
  const int w = GetDeviceCaps(pr, HORZRES), h = GetDeviceCaps(pr, VERTRES);
  EXPECT_LE(StartPage(pr), 0);  // not in a document yet
  DOCINFOA doc{sizeof(DOCINFOA), "C:\\apps\\../dravik.exe", nullptr, nullptr, 0};
  ASSERT_GT(StartDocA(pr, &doc), 0);
  EXPECT_EQ(StartDocA(pr, &doc), SP_ERROR);  // one document at a time
  for (int page = 0; page < 2; ++page) {
    ASSERT_GT(StartPage(pr), 0);
    SelectObject(pr, GetStockObject(BLACK_BRUSH));
    PatBlt(pr, 0, 0, 10 + page, 5, PATCOPY);
    ASSERT_GT(EndPage(pr), 0);
  }
  ASSERT_GT(EndDoc(pr), 0);
  DeleteDC(pr);
  // The document's name keeps only its plain file name.
  for (int page = 1; page <= 2; ++page) {
    std::string path = dir + "/dravik.exe-" + std::to_string(page) + ".bmp";
    std::vector<uint8_t> b = read_file(path);
    ASSERT_GE(b.size(), 54u) << path;
    size_t stride = ((static_cast<size_t>(w) * 3 + 3) / 4) * 4;
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    EXPECT_EQ(u32(b, 2), 54 + stride * h);
    EXPECT_EQ(u32(b, 10), 54u);
    EXPECT_EQ(u32(b, 18), static_cast<uint32_t>(w));
    EXPECT_EQ(u32(b, 22), static_cast<uint32_t>(h));
    // Top row is stored last: its first pixels are black, the page white.
    size_t top = 54 + stride * (h - 1);
    EXPECT_EQ(b[top], 0);
    EXPECT_EQ(b[top + 3 * (10 + page - 2)], 0);  // page n is 9 + n pixels wide
    EXPECT_EQ(b[top + 3 * (10 + page - 1)], 0xFF);
    EXPECT_EQ(b[54], 0xFF);  // bottom row
    std::remove(path.c_str());
  }
  plat_setting_set("PRINT_DIR", nullptr);
  plat_setting_set("PRINTER_DPI", nullptr);
}

TEST(Printer, AbortedDocumentWritesNothingMore) {
  std::string dir = print_dir();
  plat_setting_set("PRINT_DIR", dir.c_str());
  plat_setting_set("PRINTER_DPI", "36");
  HDC pr = CreateDCA(nullptr, nullptr, nullptr, nullptr);
  DOCINFOA doc{sizeof(DOCINFOA), "aborted", nullptr, nullptr, 0};
  StartDocA(pr, &doc);
  StartPage(pr);
  EXPECT_GT(AbortDoc(pr), 0);
  EXPECT_LE(EndPage(pr), 0);
  EXPECT_EQ(read_file(dir + "/aborted-1.bmp").size(), 0u);
  EXPECT_LE(EndDoc(pr), 0);
  DeleteDC(pr);
  HDC not_printer = CreateCompatibleDC(nullptr);
  EXPECT_LE(StartDocA(not_printer, &doc), 0);
  DeleteDC(not_printer);
  plat_setting_set("PRINT_DIR", nullptr);
  plat_setting_set("PRINTER_DPI", nullptr);
}

}  // namespace
}  // namespace printer_test
