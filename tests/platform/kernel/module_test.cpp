// Modules: the program module and plug-ins loaded only from the platform's
// plug-in folder (the test plug-in "stylorn.drv" lives in one of its own).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/plat.h"
#include "platform/windows.h"

namespace {

const std::string kFolder = PONTAL_TEST_PLUGIN_DIR;

class ModuleTest : public ::testing::Test {
 protected:
  void TearDown() override { plat_setting_set("PLUGIN_DIR", nullptr); }
};

TEST_F(ModuleTest, WithoutAPluginFolderNoBareNameLoadsNotEvenFromTheCurrentFolder) {
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(chdir(kFolder.c_str()), 0);
  SetLastError(0);
  EXPECT_EQ(LoadLibraryA("stylorn.drv"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  // A relative path names the current folder too.
  EXPECT_EQ(LoadLibraryA("./stylorn.drv"), nullptr);
  EXPECT_EQ(LoadLibraryA(".\\stylorn.drv"), nullptr);
  plat_setting_set("PLUGIN_DIR", "/nonexistent-folder");
  EXPECT_EQ(LoadLibraryA("stylorn.drv"), nullptr);
  ASSERT_EQ(chdir(previous), 0);
  EXPECT_EQ(GetModuleHandleA("stylorn.drv"), nullptr);
  EXPECT_EQ(LoadLibraryA(nullptr), nullptr);
  EXPECT_EQ(LoadLibraryA(""), nullptr);
}

TEST_F(ModuleTest, APluginLoadsFromTheFolderIsFoundByNameAndUnloadsWithItsLastReference) {
  plat_setting_set("PLUGIN_DIR", kFolder.c_str());
  HMODULE first = LoadLibraryA("stylorn.drv");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(GetModuleHandleA("STYLORN.DRV"), first);
  EXPECT_EQ(GetModuleHandleA("C:\\anywhere\\stylorn.drv"), first);  // folders are left out
  EXPECT_NE(GetProcAddress(first, "manage_tablet"), nullptr);
  SetLastError(0);
  EXPECT_EQ(GetProcAddress(first, "no_such_entry"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
  EXPECT_EQ(GetProcAddress(first, reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(1))), nullptr);
  HMODULE second = LoadLibraryA("stylorn.drv");
  EXPECT_EQ(second, first);
  EXPECT_TRUE(FreeLibrary(second));
  EXPECT_EQ(GetModuleHandleA("stylorn.drv"), first);
  EXPECT_TRUE(FreeLibrary(first));
  EXPECT_EQ(GetModuleHandleA("stylorn.drv"), nullptr);
  SetLastError(0);
  EXPECT_FALSE(FreeLibrary(first));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(GetProcAddress(first, "manage_tablet"), nullptr);
}

TEST_F(ModuleTest, AnAbsolutePathLoadsAsGiven) {
  HMODULE module = LoadLibraryA((kFolder + "/stylorn.drv").c_str());
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(GetModuleHandleA("stylorn.drv"), module);
  EXPECT_TRUE(FreeLibrary(module));
  EXPECT_EQ(LoadLibraryA((kFolder + "/missing.drv").c_str()), nullptr);
}

TEST_F(ModuleTest, TheProgramModuleIsAlwaysThereAndOffersNoEntries) {
  HMODULE program = GetModuleHandleA(nullptr);
  ASSERT_NE(program, nullptr);
  EXPECT_EQ(GetModuleHandleA(nullptr), program);
  EXPECT_EQ(GetProcAddress(program, "manage_tablet"), nullptr);
  EXPECT_TRUE(FreeLibrary(program));
  EXPECT_EQ(GetModuleHandleA(nullptr), program);
}

TEST_F(ModuleTest, TheRichEditLibraryIsBuiltInWithoutEntries) {
  HMODULE rich = LoadLibraryA("riched32.dll");
  ASSERT_NE(rich, nullptr);
  EXPECT_EQ(LoadLibraryA("RICHED32.DLL"), rich);
  EXPECT_EQ(GetModuleHandleA("Riched32.dll"), rich);
  EXPECT_EQ(GetProcAddress(rich, "anything"), nullptr);
  EXPECT_TRUE(FreeLibrary(rich));
  EXPECT_TRUE(FreeLibrary(rich));
  EXPECT_EQ(GetModuleHandleA("RICHED32.DLL"), nullptr);
  // Only the bare name: no file of that name is looked for.
  EXPECT_EQ(LoadLibraryA("/nowhere/RICHED32.DLL"), nullptr);
}

TEST_F(ModuleTest, TheProgramsFileNameIsTheFileTheProcessRuns) {
  char name[4096] = "";
  const DWORD length = GetModuleFileNameA(nullptr, name, sizeof name);
  ASSERT_GT(length, 0u);
  EXPECT_EQ(length, std::strlen(name));
  EXPECT_EQ(access(name, X_OK), 0);
  char same[4096] = "";
  EXPECT_EQ(GetModuleFileNameA(GetModuleHandleA(nullptr), same, sizeof same), length);
  EXPECT_STREQ(same, name);
  // Cut to the buffer, terminated.
  char small[5] = "xxxx";
  SetLastError(0);
  EXPECT_EQ(GetModuleFileNameA(nullptr, small, sizeof small), 5u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(std::string(small), std::string(name, 4));
  SetLastError(0);
  EXPECT_EQ(GetModuleFileNameA(reinterpret_cast<HMODULE>(&small), name, sizeof name), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

}  // namespace
