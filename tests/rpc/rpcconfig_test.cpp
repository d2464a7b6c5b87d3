// The configuration key: values read and written through the registry's
// file store, the key's class, missing, empty and oversized values, and the
// reader's per-thread buffer.
#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "rpc/rpcconfig.h"
#include "rpc_test.h"
#include "tests/testfolder.h"

namespace {

class Config : public RpcTest {
 protected:
  void SetUp() override {
    RpcTest::SetUp();
    folder_ = TestFolder("rpcconfig");
    setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
  }
  std::string store() const {
    std::ifstream in(folder_ + "/pontal313/registry/HKEY_LOCAL_MACHINE.reg");
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
  std::string folder_;
};

TEST_F(Config, MissingKeyAndValuesReadAsNone) {
  EXPECT_EQ(rpc__config_read_string("IPXSupport"), nullptr);
  EXPECT_EQ(rpc__config_read_dword("Count"), 0xFFFFFFFFu);
  ASSERT_EQ(rpc__config_write_string("NetBIOSSupport", "True"), 0);
  EXPECT_EQ(rpc__config_read_string("IPXSupport"), nullptr);
}

TEST_F(Config, WritersCreateTheKeyWithItsClassAndReadersSeeTheValues) {
  EXPECT_EQ(rpc__config_write_string("IPXSupport", "True"), 0);
  EXPECT_EQ(rpc__config_write_dword("Count", 7), 1);
  EXPECT_NE(store().find("key \"Software\\Halvorn\\DCE\\Configuration\" class \"DCEConfiguration\""),
            std::string::npos)
      << store();
  // The text is stored with its terminator.
  EXPECT_NE(store().find("value \"IPXSupport\" type 1 data 5472756500"), std::string::npos) << store();
  EXPECT_STREQ(rpc__config_read_string("ipxsupport"), "True");
  EXPECT_EQ(rpc__config_read_dword("Count"), 7u);
  // A string is not a 32-bit value.
  EXPECT_EQ(rpc__config_read_dword("IPXSupport"), 0xFFFFFFFFu);
}

TEST_F(Config, EmptyAndOversizedValuesReadAsNone) {
  ASSERT_EQ(rpc__config_write_string("HARDWARE_ADDRESS", ""), 0);
  EXPECT_EQ(rpc__config_read_string("HARDWARE_ADDRESS"), nullptr);
  std::string fits(RPC_C_CONFIG_VALUE_MAX - 2, 'x');  // with its terminator: 259 bytes
  ASSERT_EQ(rpc__config_write_string("Long", fits.c_str()), 0);
  ASSERT_NE(rpc__config_read_string("Long"), nullptr);
  EXPECT_EQ(std::string(rpc__config_read_string("Long")), fits);
  std::string too_long(RPC_C_CONFIG_VALUE_MAX, 'x');
  ASSERT_EQ(rpc__config_write_string("Long", too_long.c_str()), 0);
  EXPECT_EQ(rpc__config_read_string("Long"), nullptr);
}

TEST_F(Config, EachThreadReadsIntoItsOwnBuffer) {
  ASSERT_EQ(rpc__config_write_string("A", "first"), 0);
  ASSERT_EQ(rpc__config_write_string("B", "second"), 0);
  const char *mine = rpc__config_read_string("A");
  std::thread([] { EXPECT_STREQ(rpc__config_read_string("B"), "second"); }).join();
  EXPECT_STREQ(mine, "first");
}

TEST_F(Config, AStoreThatCannotBeWrittenFailsTheWriters) {
  // The configuration folder is a file: nothing can be created in it.
  std::string blocked = folder_ + "/blocked";
  std::ofstream(blocked) << "x";
  setenv("XDG_CONFIG_HOME", blocked.c_str(), 1);
  EXPECT_EQ(rpc__config_write_string("IPXSupport", "True"), -1);
  EXPECT_EQ(rpc__config_write_dword("Count", 1), 0);
  EXPECT_EQ(rpc__config_read_string("IPXSupport"), nullptr);
}

}  // namespace
