// Start-up, loading and unloading resource files: the file pairs and their
// fallbacks along the search path, the ResFile record, the errors and status
// boxes of files that cannot be read, undoing a failed load, slot reuse, and
// the file-type probe.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/plat.h"
#include "pontal/api/uievent.h"
#include "pontal/db/database.h"
#include "pontal/db/kyeltdb.h"
#include "pontal/db/rfiledb.h"
#include "pontal/db/statedb.h"
#include "pontal/start/uiinit.h"
#include "pontal/db/uimisc.h"
#include "pontal/uiapi.h"
#include "pontal/uierror.h"
#include "pontal/win32/w32rsrc.h"
#include "tests/pontal/db/parse_helpers.h"

namespace {

using testutil::last_box;

class Loading : public testutil::LoadingTest {
 protected:
  void SetUp() override { StartLoading(PONTAL_TEST_DATA); }
  ResFileDB *rf() { return DbEnv(1)->resfiles; }
  std::vector<std::pair<int32_t, std::string>> errors() {
    uint32_t n = 0;
    UIT_error_QueryErrors(&n);
    ErrorList list{};
    UIT_error_GetErrors(&list);
    // The first load's font set-up records the native calls the library
    // does not carry yet; those are not the load's own errors.
    std::vector<std::pair<int32_t, std::string>> out;
    for (uint32_t i = 0; i < n; ++i)
      if (std::string(list.texts[i]).rfind("dbnative ", 0) != 0)
        out.emplace_back(list.codes[i], list.texts[i]);
    return out;
  }
};

TEST(StartUp, InitTwiceGivesZeroThenMinusOneAndSetsTheDefaults) {
  EXPECT_EQ(UI_uiapi_InitEnv(), 0);
  EXPECT_STREQ(UI_uiapi_GetDefaultsFileName(), "pontal.ini");
  EXPECT_EQ(UI_uiapi_InitEnv(), -1);
  const char *version = nullptr;
  EXPECT_EQ(UI_uiapi_CheckVersion(&version), 0);
  EXPECT_STREQ(version, "PONTAL Version 3.1");
}

TEST(StartUp, PrivateTwinStartsTheEnvironmentItIsGiven) {
  ASSERT_EQ(DbEnv(2), nullptr);
  EXPECT_EQ(UIP_InitEnv(2), 0);
  EXPECT_NE(DbEnv(2), nullptr);
  EXPECT_EQ(DbEnv(1), nullptr);
  EXPECT_STREQ(UI_uiapi_GetDefaultsFileName(), "pontal.ini");
  EXPECT_EQ(UIP_InitEnv(2), -1);
  EXPECT_EQ(UI_uiapi_InitEnv(), 0);
  EXPECT_NE(DbEnv(1), nullptr);
}

TEST(StartUp, SmallCalls) {
  EXPECT_EQ(UI_uiapi_SetAutoScale(2), 0);
  EXPECT_EQ(UI_uiapi_SetAutoScale(3), -1);
  EXPECT_EQ(UI_uiapi_GetAutoScale(), 2);
  EXPECT_EQ(UI_uiapi_SetDefaultsFileName(nullptr), -1);
  EXPECT_EQ(UI_uiapi_SetDefaultsFileName("look.ini"), 0);
  EXPECT_STREQ(UI_uiapi_GetDefaultsFileName(), "look.ini");
  EXPECT_EQ(UI_uiapi_ExitEnv(), 0);
  ASSERT_EQ(UI_uiapi_InitEnv(), 0);
  EXPECT_EQ(UI_uiapi_OIT_Work_Around(1), 0);
  EXPECT_EQ(UI_uiapi_OIT_Work_Around(2), 0);
  EXPECT_EQ(UI_uiapi_OIT_Work_Around(3), -1);
  int32_t width = 0, height = 0;
  EXPECT_EQ(UI_uiapi_GetIconSize(&width, &height), 0);
  EXPECT_EQ(width, 160);  // the window layer's minimised size
  EXPECT_EQ(height, 24);
}

TEST_F(Loading, FirstLoadSetsUpOnceEvenWhenTheNameIsEmpty) {
  EXPECT_EQ(UI_uiapi_LoadResourceFile(""), -1);
  EXPECT_EQ(UIP_EventFrameDepth(), 1);
  EXPECT_EQ(UIP_ModalityDepth(), 1);
  EXPECT_EQ(rf()->highest, 0);  // nothing logged for an empty name
  EXPECT_GT(UI_uiapi_LoadResourceFile("header_only"), 0);
  EXPECT_EQ(UIP_EventFrameDepth(), 1);
  EXPECT_EQ(UIP_ModalityDepth(), 1);
}

TEST_F(Loading, HeaderOnlyFileSetsTheTypeAndCreatesNothing) {
  int32_t id = UI_uiapi_LoadResourceFile("header_only");
  ASSERT_EQ(id, 1);
  EXPECT_STREQ(rf()->name[id], "header_only");
  EXPECT_EQ(rf()->type[id], 3u);
  ASSERT_NE(rf()->language[id], nullptr);
  EXPECT_EQ(rf()->language[id]->code, 0u);
  EXPECT_STREQ(rf()->language[id]->name, "american");
  EXPECT_EQ(DbEnv(1)->highest, 0);
  EXPECT_EQ(DbEnv(1)->tabTravFlag, 1u);
  EXPECT_EQ(UI_uiapi_UnloadResourceFile(id), 0);
  EXPECT_EQ(rf()->used[id], 0);
}

TEST_F(Loading, MissingFilesFailWithTheStatusBoxAndError13TwiceAndLeaveNoSlot) {
  UINT boxes = plat_message_box_count();
  EXPECT_EQ(UI_uiapi_LoadResourceFile("nothing"), -1);
  EXPECT_EQ(plat_message_box_count(), boxes + 1);
  EXPECT_EQ(last_box(), "Status: Text file (nothing) could not be opened!");
  auto errs = errors();
  ASSERT_EQ(errs.size(), 2u);
  EXPECT_EQ(errs[0].first, 13);
  EXPECT_EQ(errs[0].second.rfind("uiinit ", 0), 0u);
  EXPECT_NE(errs[0].second.find(" nothing.res"), std::string::npos);
  EXPECT_NE(errs[1].second.find(" nothing.txt"), std::string::npos);
  // The slot the failed load took is free again: the next load gets it.
  EXPECT_EQ(UI_uiapi_LoadResourceFile("header_only"), 1);
}

TEST_F(Loading, HeaderWithoutFileShowsItsBoxAndFails) {
  EXPECT_EQ(UI_uiapi_LoadResourceFile("bad_header"), -1);
  EXPECT_EQ(last_box(), "Status: Missing File Type in Resource File");
  EXPECT_EQ(rf()->used[1], 0);
}

// An image file of one 16-pixel icon of that name, written byte by byte.
std::string OneIconArchive(const std::string &name = "Pic") {
  std::string icon;
  auto le = [&icon](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) icon += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  le(0, 2), le(1, 2), le(1, 2);                                   // directory: an icon, one image
  le(16, 1), le(16, 1), le(0, 2), le(1, 2), le(24, 2), le(0, 4), le(22, 4);  // its entry
  le(40, 4), le(16, 4), le(32, 4), le(1, 2), le(24, 2);          // BITMAPINFOHEADER
  for (int i = 0; i < 6; ++i) le(0, 4);
  icon += std::string(16 * 48, '\x7f') + std::string(16 * 4, '\0');  // pixels, mask
  std::string archive = "\x0f\x0e\x0d\x0c";
  archive += std::string("\0\0\0\x01", 4) + "I" + name + std::string(1, '\0');
  const uint32_t n = static_cast<uint32_t>(icon.size());
  for (int shift = 24; shift >= 0; shift -= 8) archive += static_cast<char>((n >> shift) & 0xFF);
  return archive + icon;
}

TEST_F(Loading, TheImageFileComesAndGoesWithItsResourceFile) {
  testutil::write_file("app.res", ";; Version 1; File Type 1;\n");
  testutil::write_file("app.txt", ";; Version 1;\n");
  testutil::write_file("app.icn", OneIconArchive());
  const int32_t id = UI_uiapi_LoadResourceFile("app");
  ASSERT_GT(id, 0);
  EXPECT_NE(UIP_win32_load_resource("Pic", 1, 0), nullptr);
  EXPECT_EQ(UI_uiapi_UnloadResourceFile(id), 0);
  EXPECT_EQ(UIP_win32_load_resource("Pic", 1, 0), nullptr);
}

// Two resource files of one base name from two folders: each unload takes
// back its own image file, whichever was loaded last.
TEST_F(Loading, ImageFilesOfOneBaseNameInTwoFoldersGoWithTheirOwnResourceFile) {
  for (const char *folder : {"one", "two"}) {
    testutil::write_file(std::string(folder) + "/app.res", ";; Version 1; File Type 1;\n");
    testutil::write_file(std::string(folder) + "/app.txt", ";; Version 1;\n");
  }
  testutil::write_file("one/app.icn", OneIconArchive("First"));
  testutil::write_file("two/app.icn", OneIconArchive("Second"));
  const int32_t one = UI_uiapi_LoadResourceFile("one/app");
  const int32_t two = UI_uiapi_LoadResourceFile("two/app");
  ASSERT_GT(one, 0);
  ASSERT_GT(two, 0);
  EXPECT_NE(UIP_win32_load_resource("First", 1, 0), nullptr);
  EXPECT_NE(UIP_win32_load_resource("Second", 1, 0), nullptr);
  EXPECT_EQ(UI_uiapi_UnloadResourceFile(one), 0);
  EXPECT_EQ(UIP_win32_load_resource("First", 1, 0), nullptr);
  EXPECT_NE(UIP_win32_load_resource("Second", 1, 0), nullptr);
  EXPECT_EQ(UI_uiapi_UnloadResourceFile(two), 0);
  EXPECT_EQ(UIP_win32_load_resource("Second", 1, 0), nullptr);
}

// A file loaded from memory registers no image file, so its unload leaves
// alone the one a file of the same name on disk registered.
TEST_F(Loading, UnloadingAFileFromMemoryLeavesTheImageFileOfItsNamesake) {
  testutil::write_file("app.res", ";; Version 1; File Type 1;\n");
  testutil::write_file("app.txt", ";; Version 1;\n");
  testutil::write_file("app.icn", OneIconArchive());
  const int32_t disk = UI_uiapi_LoadResourceFile("app");
  ASSERT_GT(disk, 0);
  const std::string res = ";; Version 1; File Type 1;\n", txt = ";; Version 1;\n";
  ResMemoryPair pair{};
  pair.res = res.data();
  pair.resSize = res.size();
  pair.txt = txt.data();
  pair.txtSize = txt.size();
  const int32_t memory = UIP_LoadResourceMemory(1, "app", &pair);
  ASSERT_GT(memory, 0);
  EXPECT_EQ(UI_uiapi_UnloadResourceFile(memory), 0);
  EXPECT_NE(UIP_win32_load_resource("Pic", 1, 0), nullptr);
  EXPECT_EQ(UI_uiapi_UnloadResourceFile(disk), 0);
  EXPECT_EQ(UIP_win32_load_resource("Pic", 1, 0), nullptr);
}

TEST_F(Loading, ResourceFileWithoutItsPairIsError15) {
  testutil::write_file("lonely.txt", ";; Version 1;\nid= 1, lab= \"x\";\n");
  EXPECT_EQ(UI_uiapi_LoadResourceFile("lonely"), -1);
  auto errs = errors();
  ASSERT_EQ(errs.size(), 3u);
  EXPECT_EQ(errs[0].first, 15);
  EXPECT_EQ(errs[0].second.rfind("dbgen ", 0), 0u);
  // The strings read before the failure are gone with it.
  EXPECT_EQ(DbEnv(1)->strings->count, 0u);
}

TEST_F(Loading, BinaryPairIsTakenFirstAndReportedAsUnreadable) {
  testutil::write_file("bin.rsb", "0123456789AB");
  testutil::write_file("bin.txb", "x");
  testutil::write_file("bin.res", ";; Version 1; File Type 1;\n");
  testutil::write_file("bin.txt", ";; Version 1;\n");
  EXPECT_EQ(UI_uiapi_LoadResourceFile("bin"), -1);
  auto errs = errors();
  ASSERT_GE(errs.size(), 2u);
  EXPECT_NE(errs[errs.size() - 2].second.find("bin.rsb"), std::string::npos);
  // With the binary string file missing, the text pair is read.
  std::filesystem::remove(dir_ + "/bin.txb");
  EXPECT_GT(UI_uiapi_LoadResourceFile("bin"), 0);
}

TEST_F(Loading, KeyElementsAndTheFilesOwnValues) {
  int32_t id = UI_uiapi_LoadResourceFile("keys");
  ASSERT_GT(id, 0);
  EXPECT_EQ(rf()->scw[id], 1280);
  EXPECT_EQ(rf()->sch[id], 1024);
  EXPECT_EQ(rf()->hlk[id], 77u);
  EXPECT_EQ(rf()->lfm[id], 1u);
  ASSERT_NE(rf()->lmd[id], nullptr);
  EXPECT_STREQ(rf()->lmd[id], "03/04/98");
  uint16_t ke = LookupKyEltById(1, static_cast<uint32_t>(id), 4);
  ASSERT_NE(ke, 0);
  KyEltDB *k = DbEnv(1)->kyelts;
  EXPECT_STREQ(k->name[ke], "KE_ENTER");
  EXPECT_EQ(k->mmn[ke], 1);
  EXPECT_EQ(k->mmx[ke], 200);
  EXPECT_EQ(k->kcd[ke], 13);
  EXPECT_EQ(k->kch[ke], 10);
  uint16_t def = LookupKyEltByName(1, static_cast<uint32_t>(id), "KE_DEFAULT");
  ASSERT_NE(def, 0);
  EXPECT_EQ(k->mmx[def], 255);  // the key element's defaults
  EXPECT_EQ(k->kcd[def], 1);
  EXPECT_EQ(k->id[def], 1);  // id 0 takes the first free one
  ASSERT_NE(LookupStringById(1, static_cast<uint32_t>(id), 1, nullptr, 0), nullptr);
  EXPECT_EQ(UI_uiapi_UnloadResourceFile(id), 0);
  EXPECT_EQ(LookupKyEltByName(1, static_cast<uint32_t>(id), "KE_ENTER"), 0);
  EXPECT_EQ(LookupStringById(1, static_cast<uint32_t>(id), 1, nullptr, 0), nullptr);
}

TEST_F(Loading, TruncatedFileFailsAndIsUndone) {
  EXPECT_EQ(UI_uiapi_LoadResourceFile("truncated"), -1);
  EXPECT_EQ(LookupKyEltByName(1, 1, "KE_A"), 0);
  EXPECT_EQ(DbEnv(1)->strings->count, 0u);
  EXPECT_EQ(rf()->used[1], 0);
}

TEST_F(Loading, TwoLoadsOfOneNameGiveTwoIdsAndUnloadChecksItsId) {
  int32_t a = UI_uiapi_LoadResourceFile("keys");
  int32_t b = UI_uiapi_LoadResourceFile("keys");
  ASSERT_GT(a, 0);
  ASSERT_GT(b, 0);
  EXPECT_NE(a, b);
  EXPECT_EQ(UI_uiapi_UnloadResourceFile(a), 0);
  EXPECT_NE(LookupKyEltByName(1, static_cast<uint32_t>(b), "KE_ENTER"), 0);
  EXPECT_EQ(UI_uiapi_UnloadResourceFile(a), -1);  // already unloaded
  EXPECT_EQ(UI_uiapi_UnloadResourceFile(0), -1);
  EXPECT_EQ(UI_uiapi_UnloadResourceFile(b + 1), -1);
  // The most recently freed slot is reused first.
  EXPECT_EQ(UI_uiapi_LoadResourceFile("header_only"), a);
}

// A file of no known type (no ";;" header, or an unknown "File Type")
// loads, and unloads like an application file: nothing of it is left.
TEST_F(Loading, FilesOfNoKnownTypeUnloadToAnEmptyDatabase) {
  const char *bodies[] = {
      "WINDOW (nam=\"W\", oid=1, lab=1)\n{\nTEXT_BUTTON (nam=\"B\", oid=2, lab=2);\nWINDOW (nam=\"C\", "
      "oid=3);\n}\n"
      "KEY_ELEMENT (nam=\"K\", oid=4);\n",
      ";; Version 1; File Type 9;\nWINDOW (nam=\"W\", oid=1, lab=1)\n{\nTEXT_BUTTON (nam=\"B\", oid=2, "
      "lab=2);\n}\n"
      "KEY_ELEMENT (nam=\"K\", oid=4);\n",
  };
  int n = 0;
  for (const char *body : bodies) {
    const std::string name = "untyped" + std::to_string(n++);
    testutil::write_file(name + ".res", body);
    testutil::write_file(name + ".txt", ";; Version 1;\nid= 1, lab= \"Window\";\nid= 2, lab= \"Button\";\n");
    const int32_t id = UI_uiapi_LoadResourceFile(name.c_str());
    ASSERT_GT(id, 0) << body;
    EXPECT_NE(rf()->type[id], 1u);
    EXPECT_NE(DbEnv(1)->firstWindow, 0);
    EXPECT_EQ(UI_uiapi_UnloadResourceFile(id), 0) << body;
    for (uint32_t slot = 1; slot <= DbEnv(1)->highest; ++slot) EXPECT_EQ(DbKind(1, slot), 0) << slot;
    EXPECT_EQ(DbEnv(1)->firstWindow, 0);
    EXPECT_EQ(DbEnv(1)->strings->count, 0u);
    for (uint32_t slot = 1; slot <= DbEnv(1)->kyelts->highest; ++slot)
      EXPECT_EQ(DbEnv(1)->kyelts->name[slot], nullptr) << slot;
    EXPECT_EQ(rf()->used[id], 0);
  }
}

// A pair held in memory loads as the same pair in files does, and fails and
// is undone the same way.
TEST_F(Loading, PairInMemoryLoadsAndUnloadsAsFilesDo) {
  const std::string res =
      ";; Version 1; File Type 1;\nWINDOW (nam=\"W\", oid=1, lab=1)\n{\n"
      "TEXT_BUTTON (nam=\"B\", oid=2, lab=2);\n}\n";
  const std::string txt = ";; Version 1;\nid= 1, lab= \"Window\";\nid= 2, lab= \"Button\";\n";
  const ResMemoryPair pair{res.data(), res.size(), txt.data(), txt.size(), false};
  const int32_t id = UIP_LoadResourceMemory(1, "mem", &pair);
  ASSERT_GT(id, 0);
  EXPECT_STREQ(rf()->name[id], "mem");
  EXPECT_EQ(rf()->type[id], 1u);
  EXPECT_EQ(DbEnv(1)->strings->count, 2u);
  const WgtRecord *window = DbRecord(1, DbEnv(1)->firstWindow);
  ASSERT_NE(window, nullptr);
  EXPECT_STREQ(window->name, "W");
  EXPECT_EQ(UI_uiapi_UnloadResourceFile(id), 0);
  EXPECT_EQ(DbEnv(1)->firstWindow, 0);
  EXPECT_EQ(DbEnv(1)->strings->count, 0u);
  // Cut inside its last record: error 13 names the pair, nothing is left.
  const std::string cut = res.substr(0, res.find("lab=2"));
  const ResMemoryPair cutPair{cut.data(), cut.size(), txt.data(), txt.size(), false};
  EXPECT_EQ(UIP_LoadResourceMemory(1, "cut", &cutPair), -1);
  std::vector<std::string> named;
  for (const auto &[code, text] : errors())
    if (code == 13) named.push_back(text.substr(text.rfind(' ') + 1));
  EXPECT_EQ(named, (std::vector<std::string>{"cut.res", "cut.txt"}));
  for (uint32_t slot = 1; slot <= DbEnv(1)->highest; ++slot) EXPECT_EQ(DbKind(1, slot), 0) << slot;
  EXPECT_EQ(DbEnv(1)->strings->count, 0u);
  for (uint32_t slot = 1; slot <= rf()->highest; ++slot) EXPECT_EQ(rf()->used[slot], 0) << slot;
}

TEST_F(Loading, LanguageDirectoryIsSearchedFirst) {
  testutil::write_file("L_german/lang.res", ";; Version 1; File Type 2;\n");
  testutil::write_file("L_german/lang.txt", ";; Version 1;\n");
  testutil::write_file("lang.res", ";; Version 1; File Type 1;\n");
  testutil::write_file("lang.txt", ";; Version 1;\n");
  UI_uiapi_SetResourceSearchPath((dir_ + "\\%L;" + dir_).c_str(), "german");
  int32_t id = UI_uiapi_LoadResourceFile("lang");
  ASSERT_GT(id, 0);
  EXPECT_EQ(rf()->type[id], 2u);
  EXPECT_EQ(rf()->language[id]->code, 10u);
}

TEST_F(Loading, TypeProbe) {
  uint32_t type = 99;
  testutil::write_file("p1.res", "WINDOW (nam=\"x\");\n;; Version 1; File Type 2;\n");
  EXPECT_EQ(UI_uiapi_ReadResourceFileType("p1", &type), 0);
  EXPECT_EQ(type, 2u);
  type = 99;
  testutil::write_file("p2.res", ";; Version 1; Kind 2;\n;; File Type 3;\n");
  EXPECT_EQ(UI_uiapi_ReadResourceFileType("p2", &type), -1);
  testutil::write_file("p3.res", "WINDOW (nam=\"x\");\n");
  EXPECT_EQ(UI_uiapi_ReadResourceFileType("p3", &type), -1);
  EXPECT_EQ(type, 99u);
  testutil::write_file("p4.rsb", std::string("\0\0\0\0\0\0TYPE\0\3", 12));
  EXPECT_EQ(UI_uiapi_ReadResourceFileType("p4", &type), 0);
  EXPECT_EQ(type, 3u);
  testutil::write_file("p5.rsb", "short");
  EXPECT_EQ(UI_uiapi_ReadResourceFileType("p5", &type), -1);
  EXPECT_EQ(UI_uiapi_ReadResourceFileType("", &type), -1);
  EXPECT_EQ(UI_uiapi_ReadResourceFileType(nullptr, &type), -1);
}

TEST_F(Loading, BackupCopiesTheFile) {
  std::string path = testutil::write_file("b.res", "abc\n");
  EXPECT_EQ(UI_uiapi_FileBackup(path.c_str()), 0);
  EXPECT_TRUE(std::filesystem::exists(path + "~"));
  EXPECT_EQ(UI_uiapi_FileBackup((dir_ + "/none").c_str()), -1);
}

}  // namespace
