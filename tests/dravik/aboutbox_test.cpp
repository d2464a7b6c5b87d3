// The logo palette and the finding of the logo file along QVRESOURCE, and
// the logo resource search path handed to the toolkit.
#include "dravik/aboutbox.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "dravik/settings.h"
#include "platform/windows.h"
#include "pontal/uiapi.h"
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
