// The registry's file store: keys and values through the five calls, the
// store file's exact bytes, case and empty path components, handles and
// access, damaged files and a second process sharing the store.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/plat.h"
#include "platform/windows.h"
#include "tests/testfolder.h"

namespace {

class Registry : public ::testing::Test {
 protected:
  void SetUp() override {
    config_ = TestFolder("registry");
    setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
  }

  std::string store_file(const char *root) const {
    return config_ + "/pontal313/registry/" + root + ".reg";
  }

  static std::string read_file(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }

  void write_store(const char *root, const std::string &text) const {
    std::string folder = config_ + "/pontal313";
    ::mkdir(folder.c_str(), 0700);
    ::mkdir((folder + "/registry").c_str(), 0700);
    std::ofstream(store_file(root), std::ios::binary) << text;
  }

  static LONG create(HKEY root, const char *path, HKEY *key, DWORD *how = nullptr,
                     const char *key_class = nullptr) {
    return RegCreateKeyExA(root, path, 0, const_cast<LPSTR>(key_class), REG_OPTION_NON_VOLATILE,
                           KEY_ALL_ACCESS, nullptr, key, how);
  }

  static LONG set_text(HKEY key, const char *name, const char *text, DWORD size) {
    return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE *>(text), size);
  }

  std::string config_;
};

TEST_F(Registry, CreatedKeyAndValueAreWrittenAsTheDocumentedText) {
  HKEY key = nullptr;
  DWORD how = 0;
  ASSERT_EQ(create(HKEY_LOCAL_MACHINE, "Software\\Halvorn\\DCE\\Configuration", &key, &how,
                   "DCEConfiguration"),
            ERROR_SUCCESS);
  EXPECT_EQ(how, static_cast<DWORD>(REG_CREATED_NEW_KEY));
  ASSERT_EQ(set_text(key, "IPXSupport", "True", 5), ERROR_SUCCESS);
  const BYTE odd[] = {0x00, 0x22, 0x25, 0xFF};
  ASSERT_EQ(RegSetValueExA(key, "we\"ird %", 0, REG_BINARY, odd, sizeof odd), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(key, nullptr, 0, REG_NONE, nullptr, 0), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);

  EXPECT_EQ(read_file(store_file("HKEY_LOCAL_MACHINE")),
            "PONTAL313 REGISTRY 1\n"
            "key \"Software\" class \"DCEConfiguration\"\n"
            "key \"Software\\Halvorn\" class \"DCEConfiguration\"\n"
            "key \"Software\\Halvorn\\DCE\" class \"DCEConfiguration\"\n"
            "key \"Software\\Halvorn\\DCE\\Configuration\" class \"DCEConfiguration\"\n"
            "value \"IPXSupport\" type 1 data 5472756500\n"
            "value \"we%22ird %25\" type 3 data 002225FF\n"
            "value \"\" type 0 data \n");
  struct stat st;
  ASSERT_EQ(::stat(store_file("HKEY_LOCAL_MACHINE").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(Registry, HandWrittenStoreIsReadWithoutRegardToCase) {
  write_store("HKEY_LOCAL_MACHINE",
              "PONTAL313 REGISTRY 1\n"
              "key \"Software\" class \"\"\n"
              "key \"Software\\VelkorSystems\" class \"\"\n"
              "value \"QVRESOURCE\" type 1 data 2F6F707400\n"
              "value \"Caf%E9\" type 4 data 01000000\n");
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\velkorsystems", 0, KEY_QUERY_VALUE, &key),
            ERROR_SUCCESS);
  char buffer[16] = {};
  DWORD size = sizeof buffer, type = 99;
  ASSERT_EQ(RegQueryValueExA(key, "qvresource", nullptr, &type,
                             reinterpret_cast<BYTE *>(buffer), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(size, 5u);
  EXPECT_STREQ(buffer, "/opt");
  DWORD number = 0;
  size = sizeof number;
  ASSERT_EQ(RegQueryValueExA(key, "CAF\xE9", nullptr, &type, reinterpret_cast<BYTE *>(&number),
                             &size),
            ERROR_SUCCESS);  // only ASCII letters fold: the \xE9 must match exactly
  EXPECT_EQ(number, 1u);
  EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
  RegCloseKey(key);
}

TEST_F(Registry, PathWithAnEmptyComponentNamesNoKey) {
  HKEY key = nullptr;
  ASSERT_EQ(create(HKEY_LOCAL_MACHINE, "Software\\Velkor\\V5R2M1", &key), ERROR_SUCCESS);
  RegCloseKey(key);
  for (const char *path : {"Software\\\\Velkor", "Software\\Velkor\\", "\\Software",
                           "Software\\Velkor\\\\V5R2M1", "\\"}) {
    SCOPED_TRACE(path);
    key = reinterpret_cast<HKEY>(1);
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key, nullptr);
    EXPECT_EQ(create(HKEY_LOCAL_MACHINE, path, &key), ERROR_BAD_PATHNAME);
    EXPECT_EQ(key, nullptr);
  }
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Velkor", 0, KEY_READ, &key),
            ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(plat_reg_open_keys(), 0u);
}

TEST_F(Registry, QueryReportsSizesTypesAndMissingValues) {
  HKEY key = nullptr;
  ASSERT_EQ(create(HKEY_CURRENT_USER, "Software\\Tools", &key), ERROR_SUCCESS);
  ASSERT_EQ(set_text(key, "Layout", "abcdef", 6), ERROR_SUCCESS);  // stored without terminator

  DWORD size = 0, type = 0;
  EXPECT_EQ(RegQueryValueExA(key, "Layout", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 6u);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));

  char small[4] = {'x', 'x', 'x', 'x'};
  size = sizeof small;
  type = 0;
  EXPECT_EQ(RegQueryValueExA(key, "Layout", nullptr, &type, reinterpret_cast<BYTE *>(small), &size),
            ERROR_MORE_DATA);
  EXPECT_EQ(size, 6u);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(std::memcmp(small, "xxxx", 4), 0);

  char exact[6];
  size = sizeof exact;
  EXPECT_EQ(RegQueryValueExA(key, "Layout", nullptr, nullptr, reinterpret_cast<BYTE *>(exact),
                             &size),
            ERROR_SUCCESS);
  EXPECT_EQ(std::memcmp(exact, "abcdef", 6), 0);  // no terminator added

  EXPECT_EQ(RegQueryValueExA(key, "Missing", nullptr, nullptr, nullptr, &size),
            ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegQueryValueExA(key, "Layout", nullptr, nullptr, reinterpret_cast<BYTE *>(exact),
                             nullptr),
            ERROR_INVALID_PARAMETER);
  DWORD reserved = 0;
  EXPECT_EQ(RegQueryValueExA(key, "Layout", &reserved, nullptr, nullptr, &size),
            ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegSetValueExA(key, "Layout", 0, REG_SZ, nullptr, 3), ERROR_INVALID_PARAMETER);

  // Setting again replaces the value and its name's case.
  ASSERT_EQ(set_text(key, "LAYOUT", "z", 2), ERROR_SUCCESS);
  size = sizeof exact;
  EXPECT_EQ(RegQueryValueExA(key, "layout", nullptr, nullptr, reinterpret_cast<BYTE *>(exact),
                             &size),
            ERROR_SUCCESS);
  EXPECT_EQ(size, 2u);
  EXPECT_STREQ(exact, "z");
  RegCloseKey(key);
}

TEST_F(Registry, RootKeysAreSeparateStores) {
  HKEY machine = nullptr, user = nullptr;
  ASSERT_EQ(create(HKEY_LOCAL_MACHINE, "Software\\Tools", &machine), ERROR_SUCCESS);
  ASSERT_EQ(create(HKEY_CURRENT_USER, "Software\\Tools", &user), ERROR_SUCCESS);
  ASSERT_EQ(set_text(machine, "Where", "machine", 8), ERROR_SUCCESS);
  ASSERT_EQ(set_text(user, "Where", "user", 5), ERROR_SUCCESS);
  char buffer[16];
  DWORD size = sizeof buffer;
  ASSERT_EQ(RegQueryValueExA(machine, "Where", nullptr, nullptr, reinterpret_cast<BYTE *>(buffer),
                             &size),
            ERROR_SUCCESS);
  EXPECT_STREQ(buffer, "machine");
  size = sizeof buffer;
  ASSERT_EQ(RegQueryValueExA(user, "Where", nullptr, nullptr, reinterpret_cast<BYTE *>(buffer),
                             &size),
            ERROR_SUCCESS);
  EXPECT_STREQ(buffer, "user");
  HKEY config = nullptr;
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_CONFIG, "Software\\Tools", 0, KEY_READ, &config),
            ERROR_FILE_NOT_FOUND);
  RegCloseKey(machine);
  RegCloseKey(user);
  struct stat st;
  EXPECT_EQ(::stat(store_file("HKEY_CURRENT_CONFIG").c_str(), &st), -1);
}

TEST_F(Registry, HandlesAreCountedRefusedWhenClosedAndLimitedByAccess) {
  HKEY key = nullptr, sub = nullptr;
  EXPECT_EQ(plat_reg_open_keys(), 0u);
  ASSERT_EQ(create(HKEY_LOCAL_MACHINE, "Software\\A", &key), ERROR_SUCCESS);
  ASSERT_EQ(create(key, "B\\C", &sub), ERROR_SUCCESS);  // relative to an opened key
  EXPECT_EQ(plat_reg_open_keys(), 2u);
  ASSERT_EQ(set_text(sub, "V", "1", 2), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(sub), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(sub), ERROR_INVALID_HANDLE);
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueExA(sub, "V", nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);

  HKEY reader = nullptr, writer = nullptr;
  ASSERT_EQ(RegOpenKeyExA(key, "b\\c", 0, KEY_QUERY_VALUE, &reader), ERROR_SUCCESS);
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\A\\B\\C", 0, KEY_SET_VALUE, &writer),
            ERROR_SUCCESS);
  EXPECT_EQ(RegQueryValueExA(reader, "V", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 2u);
  EXPECT_EQ(set_text(reader, "V", "2", 2), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegQueryValueExA(writer, "V", nullptr, nullptr, nullptr, &size), ERROR_ACCESS_DENIED);
  EXPECT_EQ(set_text(writer, "V", "2", 2), ERROR_SUCCESS);
  DWORD how = 0;
  HKEY again = nullptr;
  ASSERT_EQ(create(HKEY_LOCAL_MACHINE, "software\\a\\b", &again, &how), ERROR_SUCCESS);
  EXPECT_EQ(how, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
  for (HKEY k : {key, reader, writer, again}) EXPECT_EQ(RegCloseKey(k), ERROR_SUCCESS);
  EXPECT_EQ(plat_reg_open_keys(), 0u);

  EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);  // the roots stay usable
  HKEY perf = reinterpret_cast<HKEY>(1);
  EXPECT_EQ(RegOpenKeyExA(HKEY_PERFORMANCE_DATA, nullptr, 0, KEY_READ, &perf),
            ERROR_INVALID_HANDLE);
  EXPECT_EQ(perf, nullptr);
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software", 0, KEY_READ, nullptr),
            ERROR_INVALID_PARAMETER);
}

TEST_F(Registry, DamagedStoreFailsAndIsNotOverwritten) {
  const char *damaged[] = {
      "not a registry\n",
      "PONTAL313 REGISTRY 1\nvalue \"orphan\" type 1 data 00\n",
      "PONTAL313 REGISTRY 1\nkey \"Software\" class \"\"\nvalue \"x\" type 1 data 0\n",
      "PONTAL313 REGISTRY 1\nkey \"Software\" class \"\"\nvalue \"x\" type 1 data 0G\n",
      "PONTAL313 REGISTRY 1\nkey \"Soft%2\" class \"\"\n",
      "PONTAL313 REGISTRY 1\nkey \"a\\\\b\" class \"\"\n",
      "PONTAL313 REGISTRY 1\nkey \"Software\" class \"\"",  // cut before its line end
      "PONTAL313 REGISTRY 1\nkey \"Software\" class \"\"\nvalue \"x\" type 99999999999 data \n",
  };
  for (const char *text : damaged) {
    SCOPED_TRACE(text);
    write_store("HKEY_LOCAL_MACHINE", text);
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software", 0, KEY_READ, &key),
              ERROR_REGISTRY_CORRUPT);
    EXPECT_EQ(create(HKEY_LOCAL_MACHINE, "Software\\New", &key), ERROR_REGISTRY_CORRUPT);
    EXPECT_EQ(read_file(store_file("HKEY_LOCAL_MACHINE")), text);
  }
  EXPECT_EQ(plat_reg_open_keys(), 0u);
}

TEST_F(Registry, ValueTooLargeForTheStoreIsRefusedAndTheRootStaysReadable) {
  HKEY key = nullptr;
  ASSERT_EQ(create(HKEY_LOCAL_MACHINE, "Software\\Big", &key), ERROR_SUCCESS);
  ASSERT_EQ(set_text(key, "Kept", "yes", 4), ERROR_SUCCESS);
  std::string before = read_file(store_file("HKEY_LOCAL_MACHINE"));
  // Written as two hex digits a byte, 32 MiB of data make a file over the
  // 64 MiB the store reads.
  std::string huge(32u * 1024 * 1024, 'x');
  EXPECT_EQ(RegSetValueExA(key, "Huge", 0, REG_BINARY, reinterpret_cast<const BYTE *>(huge.data()),
                           static_cast<DWORD>(huge.size())),
            ERROR_CANTWRITE);
  EXPECT_EQ(read_file(store_file("HKEY_LOCAL_MACHINE")), before);
  char buffer[8];
  DWORD size = sizeof buffer;
  EXPECT_EQ(RegQueryValueExA(key, "Kept", nullptr, nullptr, reinterpret_cast<BYTE *>(buffer),
                             &size),
            ERROR_SUCCESS);
  EXPECT_EQ(set_text(key, "After", "ok", 3), ERROR_SUCCESS);
  RegCloseKey(key);
}

TEST_F(Registry, AnotherProcessSeesTheChange) {
  HKEY key = nullptr;
  ASSERT_EQ(create(HKEY_LOCAL_MACHINE, "Software\\Shared", &key), ERROR_SUCCESS);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    HKEY other = nullptr;
    LONG rc = RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Shared", 0, KEY_SET_VALUE, &other);
    if (rc == ERROR_SUCCESS) rc = set_text(other, "From", "child", 6);
    _exit(rc == ERROR_SUCCESS ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  char buffer[8];
  DWORD size = sizeof buffer;
  ASSERT_EQ(RegQueryValueExA(key, "From", nullptr, nullptr, reinterpret_cast<BYTE *>(buffer),
                             &size),
            ERROR_SUCCESS);  // the handle opened before the change sees it
  EXPECT_STREQ(buffer, "child");
  RegCloseKey(key);
}

TEST_F(Registry, NothingIsFoundWithoutAStore) {
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software", 0, KEY_READ, &key),
            ERROR_FILE_NOT_FOUND);
  struct stat st;
  EXPECT_NE(::stat((config_ + "/pontal313").c_str(), &st), 0);  // reading made no folder
  unsetenv("XDG_CONFIG_HOME");
  setenv("HOME", config_.c_str(), 1);
  ASSERT_EQ(create(HKEY_CURRENT_USER, "Software\\Home", &key), ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(::stat((config_ + "/.config/pontal313/registry/HKEY_CURRENT_USER.reg").c_str(), &st),
            0);
}

}  // namespace
