// BMP reading and writing: fixtures built byte by byte for each depth and
// coding, files the reader must refuse without touching the record, the
// writer's exact bytes, and files exchanged with ImageMagick.
#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "drawtest.h"
#include "pontal/uidsp.h"
#include "pontal/uiheap.h"

using drawtest::Put16;
using drawtest::Put32;

namespace {

struct BmpSpec {
  int32_t width;
  int32_t height;
  uint32_t depth;
  uint32_t compression;
  uint32_t imageSize;
  uint32_t colours;  // colours used, 0 for 2^depth
  std::vector<uint8_t> data;
  uint32_t headerSize = 40;
};

// Palette entry i of the fixtures: red i, green 255 - i, blue 3i.
uint32_t PaletteRed(uint32_t i) { return i & 0xFF; }
uint32_t PaletteGreen(uint32_t i) { return (255 - i) & 0xFF; }
uint32_t PaletteBlue(uint32_t i) { return (3 * i) & 0xFF; }

std::vector<uint8_t> Bmp(const BmpSpec &s) {
  const uint32_t n = s.colours ? s.colours : (s.depth <= 8 ? 1u << s.depth : 0);
  std::vector<uint8_t> out = {'B', 'M'};
  Put32(out, 0);
  Put32(out, 0);
  Put32(out, 14 + s.headerSize + 4 * n);
  Put32(out, s.headerSize);
  Put32(out, static_cast<uint32_t>(s.width));
  Put32(out, static_cast<uint32_t>(s.height));
  Put16(out, 1);
  Put16(out, s.depth);
  Put32(out, s.compression);
  Put32(out, s.imageSize);
  Put32(out, 2834);
  Put32(out, 2834);
  Put32(out, s.colours);
  Put32(out, 0);
  for (uint32_t i = 0; i < n; ++i) {
    out.push_back(static_cast<uint8_t>(PaletteBlue(i)));
    out.push_back(static_cast<uint8_t>(PaletteGreen(i)));
    out.push_back(static_cast<uint8_t>(PaletteRed(i)));
    out.push_back(0);
  }
  out.insert(out.end(), s.data.begin(), s.data.end());
  return out;
}

struct ReadCase {
  const char *name;
  BmpSpec spec;
  std::vector<uint8_t> pixels;  // expected, rows top-down
};

void PrintTo(const ReadCase &c, std::ostream *os) { *os << c.name; }

class MSBMPRecord {
 public:
  MSBMPRecord() { std::memset(&image, 0, sizeof image); }
  ~MSBMPRecord() { UI_HeapFree(image.pixels); }
  MSBMPImage image;
};

int32_t ReadBytes(const std::vector<uint8_t> &bytes, MSBMPImage *image) {
  const std::string path = drawtest::TmpPath("fixture.bmp");
  drawtest::WriteFile(path, bytes);
  return UI_uidsp_Read_MSBMP_File(path.c_str(), image);
}

const ReadCase kReadCases[] = {
    {"Depth1Unpadded", {10, 2, 1, 0, 0, 0, {0xB0, 0x40, 0xFF, 0xC0}}, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  //
                                                                          1, 0, 1, 1, 0, 0, 0, 0, 0, 1}},
    {"Depth2PaddedByImageSize", {5, 2, 2, 0, 8, 0, {0x1B, 0xC0, 0xAA, 0xAA, 0xE4, 0x40, 0, 0}},
     {3, 2, 1, 0, 1, 0, 1, 2, 3, 3}},
    // Rows of whole bytes: the top row of an unpadded odd-width file is read whole.
    {"Depth4UnpaddedOddWidth", {5, 2, 4, 0, 0, 0, {0x12, 0x34, 0x50, 0x67, 0x89, 0xA0}},
     {6, 7, 8, 9, 10, 1, 2, 3, 4, 5}},
    {"Depth4PaddingDropped", {4, 2, 4, 0, 8, 0, {0x12, 0x34, 0xFF, 0xFF, 0x56, 0x78, 0xEE, 0xEE}},
     {5, 6, 7, 8, 1, 2, 3, 4}},
    {"Depth8Padded", {3, 3, 8, 0, 12, 0, {1, 2, 3, 99, 4, 5, 6, 99, 7, 8, 9, 99}}, {7, 8, 9, 4, 5, 6, 1, 2, 3}},
    {"Depth8FewColoursUsed", {2, 1, 8, 0, 0, 3, {2, 1}}, {2, 1}},
    {"Rle8RunsAndOddAbsoluteRun",
     {3, 2, 8, 1, 0, 0, {0x03, 0x07, 0x00, 0x00, 0x00, 0x03, 0x0A, 0x0B, 0x0C, 0x00, 0x00, 0x00, 0x00, 0x01}},
     {10, 11, 12, 7, 7, 7}},
    {"Rle8EndOfLineEarlyDeltaAndEndOfBitmap",
     {4, 3, 8, 1, 0, 0, {0x01, 0x05, 0x00, 0x00, 0x00, 0x02, 0x02, 0x01, 0x02, 0x09, 0x00, 0x01}},
     {0, 0, 9, 9, 0, 0, 0, 0, 5, 0, 0, 0}},
    {"Rle8PixelsPastTheWidthAreDroppedUntilTheEndOfLine",
     {2, 2, 8, 1, 0, 0, {0x04, 0x03, 0x03, 0x00, 0x00, 0x00, 0x02, 0x04, 0x00, 0x01}},
     {4, 4, 3, 3}},
    {"Rle4OddRunsGiveExactCounts",
     {5, 2, 4, 2, 0, 0, {0x05, 0x12, 0x00, 0x00, 0x00, 0x05, 0x34, 0x56, 0x70, 0x00, 0x00, 0x00, 0x00, 0x01}},
     {3, 4, 5, 6, 7, 1, 2, 1, 2, 1}},
    {"Rle4AbsoluteRunsOfOddPixelCounts",
     {3, 2, 4, 2, 0, 0, {0x00, 0x03, 0x12, 0x30, 0x00, 0x00, 0x00, 0x03, 0x45, 0x60, 0x00, 0x01}},
     {4, 5, 6, 1, 2, 3}},
    {"HeightZero", {4, 0, 8, 0, 0, 0, {}}, {}},
};

class BmpRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(BmpRead, DecodesEveryRowTopDownWithTheFilesPalette) {
  const ReadCase &c = GetParam();
  MSBMPRecord rec;
  ASSERT_EQ(ReadBytes(Bmp(c.spec), &rec.image), 0);
  EXPECT_EQ(rec.image.width, c.spec.width);
  EXPECT_EQ(rec.image.height, c.spec.height);
  EXPECT_EQ(rec.image.rowLength, c.spec.width);
  EXPECT_EQ(rec.image.depth, static_cast<int32_t>(c.spec.depth));
  ASSERT_NE(rec.image.pixels, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(rec.image.pixels, rec.image.pixels + c.pixels.size()), c.pixels);
  const uint32_t n = c.spec.colours ? c.spec.colours : 1u << c.spec.depth;
  EXPECT_EQ(rec.image.palette[n - 1][0], PaletteRed(n - 1));
  EXPECT_EQ(rec.image.palette[n - 1][1], PaletteGreen(n - 1));
  EXPECT_EQ(rec.image.palette[n - 1][2], PaletteBlue(n - 1));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, BmpRead, ::testing::ValuesIn(kReadCases),
                         [](const auto &info) { return std::string(info.param.name); });

struct BadCase {
  const char *name;
  std::vector<uint8_t> bytes;
};

std::vector<uint8_t> WithByte(std::vector<uint8_t> bytes, size_t at, uint8_t value) {
  bytes[at] = value;
  return bytes;
}

std::vector<uint8_t> Cut(std::vector<uint8_t> bytes, size_t keep) {
  bytes.resize(keep);
  return bytes;
}

const BmpSpec kGood8{3, 2, 8, 0, 0, 0, {1, 2, 3, 4, 5, 6}};

std::vector<BadCase> BadCases() {
  return {
      {"WrongSignature", WithByte(Bmp(kGood8), 1, 'A')},
      {"CoreHeader", Bmp({3, 2, 8, 0, 0, 0, {1, 2, 3, 4, 5, 6}, 12})},
      {"V4Header", Bmp({3, 2, 8, 0, 0, 0, {1, 2, 3, 4, 5, 6}, 108})},
      {"Depth0", Bmp({3, 2, 0, 0, 0, 1, {1, 2, 3, 4, 5, 6}})},
      {"Depth3", Bmp({3, 2, 3, 0, 0, 0, {1, 2, 3, 4, 5, 6}})},
      {"Depth16", Bmp({3, 2, 16, 0, 0, 1, std::vector<uint8_t>(16)})},
      {"Depth24", Bmp({3, 2, 24, 0, 0, 1, std::vector<uint8_t>(24)})},
      {"MoreColoursThanTheDepthHolds", Bmp({3, 2, 4, 0, 0, 17, std::vector<uint8_t>(8)})},
      {"WidthZero", Bmp({0, 2, 8, 0, 0, 0, {}})},
      {"NegativeHeightTopDown", Bmp({3, -2, 8, 0, 0, 0, {1, 2, 3, 4, 5, 6}})},
      {"Bitfields", Bmp({3, 2, 8, 3, 0, 0, {1, 2, 3, 4, 5, 6}})},
      {"StoredRowsShorterThanTheWidth", Bmp({5, 1, 8, 0, 2, 0, {1, 2, 3, 4, 5}})},
      {"PixelsCut", Cut(Bmp(kGood8), Bmp(kGood8).size() - 1)},
      {"PaletteCut", Cut(Bmp(kGood8), 54 + 100)},
      {"HeaderCut", Cut(Bmp(kGood8), 30)},
      {"RleDataEndBeforeTheTopRow", Bmp({3, 2, 8, 1, 0, 0, {0x03, 0x07, 0x00, 0x00}})},
      {"RleAbsoluteRunCut", Bmp({3, 2, 8, 1, 0, 0, {0x00, 0x03, 0x0A}})},
      {"SizeBeyondTheCap", Bmp({40000, 40000, 8, 1, 0, 0, {0x00, 0x01}})},
  };
}

TEST(BmpReadRefuses, FilesItCannotUseLeavingTheRecordUntouched) {
  for (const BadCase &c : BadCases()) {
    SCOPED_TRACE(c.name);
    MSBMPRecord rec;
    rec.image.width = 77;
    rec.image.palette[0][0] = 42;
    rec.image.pixels = static_cast<uint8_t *>(UI_HeapAlloc(4));
    uint8_t *before = rec.image.pixels;
    EXPECT_EQ(ReadBytes(c.bytes, &rec.image), -1);
    EXPECT_EQ(rec.image.width, 77);
    EXPECT_EQ(rec.image.palette[0][0], 42u);
    EXPECT_EQ(rec.image.pixels, before);
  }
}

TEST(BmpReadRefuses, NullArgumentsAndMissingFiles) {
  MSBMPRecord rec;
  EXPECT_EQ(UI_uidsp_Read_MSBMP_File(nullptr, &rec.image), -1);
  EXPECT_EQ(UI_uidsp_Read_MSBMP_File(drawtest::TmpPath("x.bmp").c_str(), nullptr), -1);
  EXPECT_EQ(UI_uidsp_Read_MSBMP_File(drawtest::TmpPath("missing.bmp").c_str(), &rec.image), -1);
}

TEST(BmpRead, ReadingAgainReplacesThePixelBuffer) {
  MSBMPRecord rec;
  ASSERT_EQ(ReadBytes(Bmp(kGood8), &rec.image), 0);
  ASSERT_EQ(ReadBytes(Bmp({2, 1, 8, 0, 0, 0, {9, 8}}), &rec.image), 0);
  EXPECT_EQ(rec.image.width, 2);
  EXPECT_EQ(rec.image.pixels[0], 9);
  EXPECT_EQ(rec.image.pixels[1], 8);
}

// One pixel per row stored in rows of 4 KiB: the buffer holds the pixels
// (height x width + 32 bytes), not the padding, which a file can make
// gigabytes wide.
TEST(BmpRead, NarrowPictureWithWidePaddedRowsKeepsOnlyItsPixels) {
  constexpr int32_t kHeight = 64;
  constexpr uint32_t kRowBytes = 4096;
  std::vector<uint8_t> data(static_cast<size_t>(kRowBytes) * kHeight, 0xFF);
  std::vector<uint8_t> expected(kHeight);
  for (int32_t row = 0; row < kHeight; ++row) {
    // Stored rows run bottom-up; the first pixel is bit 7 of the row's first byte.
    const bool on = row % 3 == 0;
    data[static_cast<size_t>(row) * kRowBytes] = on ? 0x80 : 0x7F;
    expected[static_cast<size_t>(kHeight - 1 - row)] = on ? 1 : 0;
  }
  MSBMPRecord rec;
  ASSERT_EQ(ReadBytes(Bmp({1, kHeight, 1, 0, kRowBytes * kHeight, 0, data}), &rec.image), 0);
  EXPECT_EQ(rec.image.width, 1);
  EXPECT_EQ(rec.image.rowLength, 1);
  EXPECT_EQ(std::vector<uint8_t>(rec.image.pixels, rec.image.pixels + kHeight), expected);
  EXPECT_LT(malloc_usable_size(rec.image.pixels), size_t{1024});
}

TEST(BmpRead, ColoursUsedZeroReadsTheFullPaletteOfTheDepth) {
  MSBMPRecord rec;
  ASSERT_EQ(ReadBytes(Bmp({1, 1, 8, 0, 0, 0, {255}}), &rec.image), 0);
  EXPECT_EQ(rec.image.palette[255][0], 255u);
  EXPECT_EQ(rec.image.palette[255][1], 0u);
  EXPECT_EQ(rec.image.palette[255][2], (3u * 255) & 0xFF);
}

MSBMPImage *Image(MSBMPRecord &rec, int32_t w, int32_t h, int32_t rowLength, int32_t depth,
                  const std::vector<uint8_t> &pixels) {
  rec.image.width = w;
  rec.image.height = h;
  rec.image.rowLength = rowLength;
  rec.image.depth = depth;
  rec.image.pixels = static_cast<uint8_t *>(UI_HeapAlloc(pixels.size() + 1));
  std::memcpy(rec.image.pixels, pixels.data(), pixels.size());
  return &rec.image;
}

TEST(BmpWrite, WritesPaddedRowsWithTheirImageSize) {
  MSBMPRecord rec;
  MSBMPImage *image = Image(rec, 3, 2, 3, 1, {1, 0, 1, 0, 1, 1});
  image->palette[1][0] = 255;
  image->palette[1][1] = 128;
  image->palette[1][2] = 64;
  const std::string path = drawtest::TmpPath("written.bmp");
  ASSERT_EQ(UI_uidsp_Write_MSBMP_File(path.c_str(), image), 0);
  const std::vector<uint8_t> expected = {
      'B',  'M',  0x46, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x3E, 0x00, 0x00, 0x00,  // file header
      0x28, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00,  // size, w, h, planes
      0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00, 0x12, 0x0B, 0x00, 0x00,  // bpp, comp, image size
      0x12, 0x0B, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00,              // res, colours
      0x00, 0x00, 0x00, 0x00, 0x40, 0x80, 0xFF, 0x00,                                      // palette
      0x60, 0x00, 0x00, 0x00, 0xA0, 0x00, 0x00, 0x00};                                     // bottom, top row
  EXPECT_EQ(drawtest::ReadFile(path), expected);
}

TEST(BmpWrite, PackedRowsOfTheRasterDeviceAreWrittenAsTheyAre) {
  MSBMPRecord rec;
  MSBMPImage *image = Image(rec, 3, 1, 2, 4, {0x12, 0x30});
  const std::string path = drawtest::TmpPath("packed.bmp");
  ASSERT_EQ(UI_uidsp_Write_MSBMP_File(path.c_str(), image), 0);
  const std::vector<uint8_t> bytes = drawtest::ReadFile(path);
  ASSERT_EQ(bytes.size(), 54u + 64 + 4);
  EXPECT_EQ(std::vector<uint8_t>(bytes.end() - 4, bytes.end()), (std::vector<uint8_t>{0x12, 0x30, 0, 0}));
  MSBMPRecord back;
  ASSERT_EQ(UI_uidsp_Read_MSBMP_File(path.c_str(), &back.image), 0);
  EXPECT_EQ(std::vector<uint8_t>(back.image.pixels, back.image.pixels + 3), (std::vector<uint8_t>{1, 2, 3}));
}

TEST(BmpWrite, ReadsBackToTheSamePicture) {
  for (int32_t depth : {1, 2, 4, 8}) {
    SCOPED_TRACE(depth);
    MSBMPRecord rec;
    std::vector<uint8_t> pixels;
    for (int i = 0; i < 7 * 3; ++i) {
      pixels.push_back(static_cast<uint8_t>((i * 5) % (1 << depth)));
    }
    MSBMPImage *image = Image(rec, 7, 3, 7, depth, pixels);
    image->palette[1][2] = 200;
    const std::string path = drawtest::TmpPath("round.bmp");
    ASSERT_EQ(UI_uidsp_Write_MSBMP_File(path.c_str(), image), 0);
    MSBMPRecord back;
    ASSERT_EQ(UI_uidsp_Read_MSBMP_File(path.c_str(), &back.image), 0);
    EXPECT_EQ(std::vector<uint8_t>(back.image.pixels, back.image.pixels + pixels.size()), pixels);
    EXPECT_EQ(back.image.palette[1][2], 200u);
  }
}

TEST(BmpWrite, RefusesDepthsItCannotWriteAndNullArguments) {
  MSBMPRecord rec;
  MSBMPImage *image = Image(rec, 2, 1, 2, 3, {0, 0});
  EXPECT_EQ(UI_uidsp_Write_MSBMP_File(drawtest::TmpPath("bad.bmp").c_str(), image), -1);
  image->depth = 24;
  EXPECT_EQ(UI_uidsp_Write_MSBMP_File(drawtest::TmpPath("bad.bmp").c_str(), image), -1);
  EXPECT_FALSE(std::filesystem::exists(drawtest::TmpPath("bad.bmp")));
  EXPECT_EQ(UI_uidsp_Write_MSBMP_File(nullptr, image), -1);
}

TEST(BmpWrite, RefusesRowsShorterThanThePicture) {
  // 8 bits: a row length below the width would read each row's bytes past
  // its end, the last row's past the buffer.
  MSBMPRecord rec;
  MSBMPImage *image = Image(rec, 4, 2, 2, 8, {1, 2, 3, 4});
  const std::string path = drawtest::TmpPath("short.bmp");
  EXPECT_EQ(UI_uidsp_Write_MSBMP_File(path.c_str(), image), -1);
  // 4 bits in packed rows: 5 pixels need 3 bytes a row.
  MSBMPRecord packed;
  image = Image(packed, 5, 1, 2, 4, {0x12, 0x34});
  EXPECT_EQ(UI_uidsp_Write_MSBMP_File(path.c_str(), image), -1);
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(BmpWrite, AFailedWriteReportsMinusOneAndLeavesNoFile) {
  const std::string path = drawtest::TmpPath("cut.bmp");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{100, 100};
    setrlimit(RLIMIT_FSIZE, &limit);
    MSBMPRecord rec;
    MSBMPImage *image = Image(rec, 64, 64, 64, 8, std::vector<uint8_t>(64 * 64, 3));
    const int32_t result = UI_uidsp_Write_MSBMP_File(path.c_str(), image);
    _exit(result == -1 && !std::filesystem::exists(path) ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(BmpImageMagick, ReadsTheWritersFilesWithTheirSizeDepthAndPixels) {
  MSBMPRecord rec;
  std::vector<uint8_t> pixels;
  std::vector<uint8_t> rgb;
  for (int i = 0; i < 5 * 3; ++i) {
    pixels.push_back(static_cast<uint8_t>(i % 16));
  }
  MSBMPImage *image = Image(rec, 5, 3, 5, 4, pixels);
  for (uint32_t i = 0; i < 16; ++i) {
    image->palette[i][0] = i * 16;
    image->palette[i][1] = 255 - i * 16;
    image->palette[i][2] = (i * 40) & 0xFF;
  }
  for (uint8_t p : pixels) {
    rgb.push_back(static_cast<uint8_t>(image->palette[p][0]));
    rgb.push_back(static_cast<uint8_t>(image->palette[p][1]));
    rgb.push_back(static_cast<uint8_t>(image->palette[p][2]));
  }
  const std::string bmp = drawtest::TmpPath("im.bmp");
  const std::string ppm = drawtest::TmpPath("im.ppm");
  ASSERT_EQ(UI_uidsp_Write_MSBMP_File(bmp.c_str(), image), 0);
  drawtest::WritePpm(ppm, 5, 3, rgb);
  std::string out;
  ASSERT_EQ(drawtest::RunImageMagick("identify", "-format '%w %h' " + bmp, &out), 0) << out;
  EXPECT_EQ(out, "5 3");
  ASSERT_EQ(drawtest::RunImageMagick("identify", "-verbose " + bmp, &out), 0);
  EXPECT_NE(out.find("Colormap entries: 16"), std::string::npos) << out;
  EXPECT_EQ(drawtest::RunImageMagick("compare", "-metric AE " + bmp + " " + ppm + " null:", &out), 0) << out;
  EXPECT_EQ(out, "0");
}

TEST(BmpImageMagick, PaletteFilesItWritesPlainAndRle8ReadBackToItsPixels) {
  const int w = 9;
  const int h = 4;
  std::vector<uint8_t> rgb;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const uint8_t v = static_cast<uint8_t>(x < 4 ? 40 : (x + y) % 3 * 100);
      rgb.insert(rgb.end(), {v, static_cast<uint8_t>(255 - v), static_cast<uint8_t>(y * 60)});
    }
  }
  const std::string ppm = drawtest::TmpPath("src.ppm");
  drawtest::WritePpm(ppm, w, h, rgb);
  for (const char *compress : {"None", "RLE"}) {
    SCOPED_TRACE(compress);
    const std::string bmp = drawtest::TmpPath(std::string("im-") + compress + ".bmp");
    std::string out;
    ASSERT_EQ(drawtest::RunImageMagick(
                  "convert", ppm + " -type Palette -depth 8 -compress " + compress + " BMP3:" + bmp, &out),
              0)
        << out;
    MSBMPRecord rec;
    ASSERT_EQ(UI_uidsp_Read_MSBMP_File(bmp.c_str(), &rec.image), 0);
    ASSERT_EQ(rec.image.width, w);
    ASSERT_EQ(rec.image.height, h);
    std::vector<uint8_t> got;
    for (int i = 0; i < w * h; ++i) {
      for (int c = 0; c < 3; ++c) {
        got.push_back(static_cast<uint8_t>(rec.image.palette[rec.image.pixels[i]][c]));
      }
    }
    EXPECT_EQ(got, rgb);
  }
}

}  // namespace
