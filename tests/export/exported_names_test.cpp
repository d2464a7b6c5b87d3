// The toolkit library seen as a program sees it: its interface functions are
// found by name, its internals are not.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <memory>

namespace {

struct LibraryCloser {
  void operator()(void *handle) const { dlclose(handle); }
};

std::unique_ptr<void, LibraryCloser> open_toolkit() {
  return std::unique_ptr<void, LibraryCloser>(dlopen(PONTAL_LIBRARY, RTLD_NOW | RTLD_LOCAL));
}

}  // namespace

TEST(ExportedNames, InterfaceFunctionsAreFoundByName) {
  auto lib = open_toolkit();
  ASSERT_NE(lib, nullptr) << dlerror();
  for (const char *name : {"UI_uiapi_CheckVersion"}) {
    EXPECT_NE(dlsym(lib.get(), name), nullptr) << name;
  }
}

TEST(ExportedNames, VersionTextThroughTheLoadedLibrary) {
  auto lib = open_toolkit();
  ASSERT_NE(lib, nullptr) << dlerror();
  using CheckVersion = int32_t (*)(const char **);
  auto check = reinterpret_cast<CheckVersion>(dlsym(lib.get(), "UI_uiapi_CheckVersion"));
  ASSERT_NE(check, nullptr);
  const char *text = nullptr;
  EXPECT_EQ(check(&text), 0);
  EXPECT_STREQ(text, "PONTAL Version 3.1");
  EXPECT_EQ(check(nullptr), -1);
}
