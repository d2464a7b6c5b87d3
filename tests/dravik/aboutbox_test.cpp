// The logo palette and the finding of the logo file along QVRESOURCE, and
// the logo resource search path handed to the toolkit.
#include "dravik/aboutbox.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "dravik/settings.h"
#include "platform/windows.h"
#include "pontal/uiapi.h"
#include "pontal/uiheap.h"
#include "pontal/uidsp.h"
#include "tests/testfolder.h"

namespace {

TEST(LogoPalette, ColoursFromTheLevelTables) {
  struct Case {
    int32_t index;
    int red, green, blue;
  } cases[] = {{0, 0, 0, 0},       {3, 0, 0, 255},     {224, 255, 0, 0},  {255, 255, 255, 255},
               {1, 0, 0, 84},      {2, 0, 0, 171},     {4, 0, 36, 0},     {28, 0, 255, 0},
               {32, 36, 0, 0},     {147, 145, 145, 255}, {109, 110, 110, 84}, {121, 110, 219, 84}};
  for (const Case &c : cases) {
    LogoColor colour = LogoPaletteColor(c.index);
    EXPECT_EQ(colour.red, c.red) << c.index;
    EXPECT_EQ(colour.green, c.green) << c.index;
    EXPECT_EQ(colour.blue, c.blue) << c.index;
  }
}

class LogoFile : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = TestFolder("dravik-logo");
    setenv("XDG_CONFIG_HOME", (root_ + "/config").c_str(), 1);
    unsetenv("DEV_QVRESOURCE");
    for (const char *dir : {"/one", "/two", "/three"})
      ASSERT_EQ(std::system(("mkdir -p '" + root_ + dir + "'").c_str()), 0);
  }

  void Put(const std::string &dir) const { std::ofstream(root_ + dir + "/ostrine.bmp") << "BM"; }

  std::string Find() const {
    char path[LOGO_PATH_SIZE];
    EXPECT_EQ(FindLogoBitmapFile(LOGO_FILE_NAME, path), 0);
    return path;
  }

  std::string root_;
};

TEST_F(LogoFile, WithoutTheSettingTheBareNameIsUsed) {
  Put("/one");
  EXPECT_EQ(Find(), "ostrine.bmp");
  setenv("DEV_QVRESOURCE", "", 1);  // empty counts as unset
  EXPECT_EQ(Find(), "ostrine.bmp");
}

TEST_F(LogoFile, TheFirstDirectoryHoldingTheFileWins) {
  Put("/two");
  Put("/three");
  std::string list = root_ + "/one;" + root_ + "/two;" + root_ + "/three";
  setenv("DEV_QVRESOURCE", list.c_str(), 1);
  EXPECT_EQ(Find(), root_ + "/two\\ostrine.bmp");
  setenv("DEV_QVRESOURCE", (root_ + "/one;" + root_ + "/three;").c_str(), 1);
  EXPECT_EQ(Find(), root_ + "/three\\ostrine.bmp");
  setenv("DEV_QVRESOURCE", (root_ + "/one;" + root_ + "/missing").c_str(), 1);
  EXPECT_EQ(Find(), "ostrine.bmp");
}

TEST_F(LogoFile, ACandidateTooLongForTheBufferIsSkippedNotCut) {
  ASSERT_EQ(::chdir(root_.c_str()), 0);
  // A folder whose path with "\ostrine.bmp" is one byte too long for the
  // buffer: cut to fit, the candidate would name "ostrine.bm" there.
  std::string dir;
  while (dir.size() + 201 < LOGO_PATH_SIZE - 12) dir += std::string(200, 'd') + "/";
  dir += std::string(LOGO_PATH_SIZE - 12 - dir.size(), 'e');
  ASSERT_EQ(dir.size() + std::string("\\ostrine.bmp").size(), static_cast<size_t>(LOGO_PATH_SIZE));
  ASSERT_EQ(std::system(("mkdir -p '" + dir + "'").c_str()), 0);
  std::ofstream(dir + "/ostrine.bm") << "BM";
  Put("/two");
  setenv("DEV_QVRESOURCE", (dir + ";two").c_str(), 1);
  EXPECT_EQ(Find(), "two\\ostrine.bmp");
  setenv("DEV_QVRESOURCE", dir.c_str(), 1);
  EXPECT_EQ(Find(), "ostrine.bmp");
}

TEST_F(LogoFile, TheRegistryHoldsTheSettingWhenTheEnvironmentDoesNot) {
  Put("/one");
  SetRegistryBase("VelkorSystems\\Velkor");
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\VelkorSystems\\Velkor", 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  std::string list = root_ + "/one";
  ASSERT_EQ(RegSetValueExA(key, "QVRESOURCE", 0, REG_SZ,
                           reinterpret_cast<const BYTE *>(list.c_str()),
                           static_cast<DWORD>(list.size() + 1)),
            ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(Find(), root_ + "/one\\ostrine.bmp");
}

TEST_F(LogoFile, SearchPathIsTheSettingOrTheDefault) {
  char path[1028], language[256];
  UI_uiapi_SetResourceSearchPath("first", "japanese");
  SetLogoSearchPath();
  ASSERT_EQ(UI_uiapi_GetResourceSearchPath(path, language), 0);
  EXPECT_STREQ(path, ".;.\\%L");
  EXPECT_STREQ(language, "japanese");
  setenv("DEV_QVRESOURCE", "/opt/logo;/srv/logo", 1);
  SetLogoSearchPath();
  ASSERT_EQ(UI_uiapi_GetResourceSearchPath(path, language), 0);
  EXPECT_STREQ(path, "/opt/logo;/srv/logo");
  EXPECT_STREQ(language, "japanese");
}

}  // namespace

namespace {

// A BMP file of depth 1, 2, 4 or 8 with `colours` palette entries (colours
// of the logo palette, which the packet holds exactly) and the pixel values
// given, row by row from the top, written bottom-up with rows padded to four
// bytes.
std::vector<uint8_t> BmpFile(int depth, int colours, int width, const std::vector<uint8_t> &values) {
  int height = static_cast<int>(values.size()) / width;
  int stride = (width * depth + 31) / 32 * 4;
  std::vector<uint8_t> out;
  auto put32 = [&out](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  auto put16 = [&out](uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
  };
  uint32_t offset = 54 + 4 * static_cast<uint32_t>(colours);
  out = {'B', 'M'};
  put32(offset + static_cast<uint32_t>(stride * height));
  put32(0);
  put32(offset);
  put32(40);
  put32(static_cast<uint32_t>(width));
  put32(static_cast<uint32_t>(height));
  put16(1);
  put16(static_cast<uint32_t>(depth));
  put32(0);
  put32(static_cast<uint32_t>(stride * height));
  put32(2835);
  put32(2835);
  put32(static_cast<uint32_t>(colours));
  put32(0);
  for (int i = 0; i < colours; ++i) {
    LogoColor colour = LogoPaletteColor((i * 37 + 5) & 255);
    out.insert(out.end(), {colour.blue, colour.green, colour.red, 0});
  }
  for (int y = height - 1; y >= 0; --y) {
    std::vector<uint8_t> row(static_cast<size_t>(stride), 0);
    for (int x = 0; x < width; ++x) {
      int bit = x * depth;
      row[static_cast<size_t>(bit / 8)] |=
          static_cast<uint8_t>(values[static_cast<size_t>(y * width + x)] << (8 - depth - bit % 8));
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

class LogoResources : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = TestFolder("dravik-logores");
    setenv("XDG_CONFIG_HOME", (dir_ + "/config").c_str(), 1);
    setenv("DEV_QVRESOURCE", DRAVIK_RESOURCES, 1);
    UI_uiapi_InitEnv();
  }

  std::string Write(const char *name, const std::vector<uint8_t> &bytes) const {
    std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  // Every pixel of mapped shows, through the packet's colour table, the
  // file's colour of the same pixel of original.
  static void ExpectMapped(const MSBMPImage &original, const MSBMPImage &mapped) {
    ASSERT_EQ(original.width, mapped.width);
    ASSERT_EQ(original.height, mapped.height);
    for (int32_t y = 0; y < mapped.height; ++y) {
      for (int32_t x = 0; x < mapped.width; ++x) {
        uint8_t was = original.pixels[y * original.rowLength + x];
        uint8_t now = mapped.pixels[y * mapped.rowLength + x];
        int32_t r = -1, g = -1, b = -1;
        ASSERT_EQ(UI_uidsp_GetAdaptiveRGBValue(gAbout.packet, now, &r, &g, &b), 0);
        EXPECT_EQ(r, static_cast<int32_t>(original.palette[was][0])) << x << "," << y;
        EXPECT_EQ(g, static_cast<int32_t>(original.palette[was][1])) << x << "," << y;
        EXPECT_EQ(b, static_cast<int32_t>(original.palette[was][2])) << x << "," << y;
      }
    }
  }

  std::string dir_;
};

TEST_F(LogoResources, LoadTheLogoFileAndAPacketAndFreeThem) {
  ASSERT_EQ(LoadLogoResources(), 0);
  EXPECT_GE(gAbout.logoResFile, 1);
  ASSERT_NE(gAbout.packet, nullptr);
  char path[1028], language[256];
  UI_uiapi_GetResourceSearchPath(path, language);
  EXPECT_STREQ(path, DRAVIK_RESOURCES);
  EXPECT_EQ(FreeLogoResources(), 0);
  EXPECT_EQ(gAbout.logoResFile, -1);
  EXPECT_EQ(gAbout.packet, nullptr);
  EXPECT_EQ(FreeLogoResources(), 0);
}

TEST_F(LogoResources, WithoutQvlogoNothingStaysLoaded) {
  setenv("DEV_QVRESOURCE", dir_.c_str(), 1);
  EXPECT_EQ(LoadLogoResources(), 1);
  EXPECT_EQ(gAbout.logoResFile, -1);
  EXPECT_EQ(gAbout.packet, nullptr);
}

TEST_F(LogoResources, TheProgramsLogoIsMappedToThePacketsColours) {
  ASSERT_EQ(LoadLogoResources(), 0);
  ASSERT_EQ(AllocateLogoPalette(), 0);
  // The palette's own colours are in the packet now, each at one index.
  for (int32_t i : {0, 3, 224, 255}) {
    LogoColor colour = LogoPaletteColor(i);
    int32_t r = -1, g = -1, b = -1;
    int32_t index = UI_uidsp_SetAdaptiveRGBValue(gAbout.packet, colour.red, colour.green,
                                                 colour.blue, &r, &g, &b);
    ASSERT_GE(index, 0);
    EXPECT_EQ(r, colour.red);
    EXPECT_EQ(g, colour.green);
    EXPECT_EQ(b, colour.blue);
  }
  std::string logo = std::string(DRAVIK_RESOURCES) + "/" LOGO_FILE_NAME;
  MSBMPImage original{};
  ASSERT_EQ(UI_uidsp_Read_MSBMP_File(logo.c_str(), &original), 0);
  ASSERT_EQ(ReadLogoBitmap(logo.c_str(), &gAbout.logo), 0);
  ExpectMapped(original, gAbout.logo);
  // The caller owns the pixels of what it reads.
  UI_HeapFree(original.pixels);
  UI_HeapFree(gAbout.logo.pixels);
  gAbout.logo = MSBMPImage{};
  FreeLogoResources();
}

TEST_F(LogoResources, OnlyOneFourAndEightBitLogosAreTaken) {
  ASSERT_EQ(LoadLogoResources(), 0);
  AllocateLogoPalette();
  struct Case {
    int depth, colours;
    int32_t result;
  } cases[] = {{1, 2, 0}, {4, 3, 0}, {4, 16, 0}, {8, 5, 0}, {2, 4, 1}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.depth);
    std::vector<uint8_t> values;
    for (int i = 0; i < 12; ++i) values.push_back(static_cast<uint8_t>(i % c.colours));
    std::string path = Write("logo.bmp", BmpFile(c.depth, c.colours, 4, values));
    MSBMPImage original{}, mapped{};
    ASSERT_EQ(UI_uidsp_Read_MSBMP_File(path.c_str(), &original), 0);
    EXPECT_EQ(ReadLogoBitmap(path.c_str(), &mapped), c.result);
    if (c.result == 0) ExpectMapped(original, mapped);
    UI_HeapFree(original.pixels);
    UI_HeapFree(mapped.pixels);
  }
  MSBMPImage image{};
  EXPECT_EQ(ReadLogoBitmap((dir_ + "/missing.bmp").c_str(), &image), 1);
  std::vector<uint8_t> wide = BmpFile(8, 2, 2, {0, 1});
  wide[28] = 24;  // a true-colour file: the reader refuses it
  EXPECT_EQ(ReadLogoBitmap(Write("wide.bmp", wide).c_str(), &image), 1);
  UI_HeapFree(image.pixels);
  FreeLogoResources();
}

}  // namespace
