// Old-form UUIDs under the fake clock and a test resolver (this host is
// 10.1.2.3): values at known times, ordering within one tick and when the
// clock goes back, with and without the per-user state file, the file's
// bytes and mode, a planted link, and the text forms.
#include <arpa/inet.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

#include "rpc/socket15.h"
#include "rpc/uuid15.h"
#include "rpc_test.h"
#include "tests/testfolder.h"

namespace {

constexpr unsigned32 k2000 = 946684800, k2026 = 1767225600;

int HostName(char *buf, unsigned32 size) { return snprintf(buf, size, "testhost") < static_cast<int>(size) ? 0 : -1; }
int AddrByName(const char *, unsigned32 *addr) {
  *addr = htonl(0x0a010203);
  return 0;
}
int NameByAddr(unsigned32, char *, unsigned32) { return -1; }
const socket_$resolver_t kResolver = {HostName, AddrByName, NameByAddr};

class Uuid15 : public RpcTest {
 protected:
  void SetUp() override {
    RpcTest::SetUp();
    socket__set_resolver(&kResolver);
    state_ = TestFolder("uuid15");
    setenv("XDG_STATE_HOME", state_.c_str(), 1);
    file_ = state_ + "/dravik/last_uuid";
  }
  void TearDown() override {
    socket__set_resolver(nullptr);
    dce_time_use_real();
  }
  std::string state_, file_;
};

// Whether this process made an old-form UUID already (only this file's
// tests make them, through Gen but in forked children).
bool g_made_one = false;

uuid_$t Gen() {
  g_made_one = true;
  uuid_$t u;
  memset(&u, 0xAA, sizeof u);
  uuid_$gen(&u);
  return u;
}

bool Later(const uuid_$t &a, const uuid_$t &b) {
  return a.time_high > b.time_high || (a.time_high == b.time_high && a.time_low > b.time_low);
}

// The values at known times are those of the first UUID a process makes:
// these two tests need a process of their own (as CTest runs every test).
// After a UUID made at a later time in the same process, the generator goes
// on from that one instead; in particular every 2000 value lies after the
// 2026 one, whose time wrapped.
constexpr const char *kMadeBefore =
    "an old-form UUID was made before this test: run it in a process of its own";

TEST_F(Uuid15, ValueIn2000) {
  if (g_made_one) GTEST_SKIP() << kMadeBefore;
  dce_time_use_fake(k2000, 500);
  const uuid_$t u = Gen();
  // ticks = 631152000 s * 250000 + 500000 us / 4
  EXPECT_EQ(u.time_high, 0x8f827134u);
  EXPECT_EQ(u.time_low, 0xe848u);
  EXPECT_EQ(u.reserved, 0u);
  EXPECT_EQ(u.family, 2u);
  const unsigned8 host[7] = {10, 1, 2, 3, 0, 0, 0};
  EXPECT_EQ(memcmp(u.host, host, 7), 0);
}

TEST_F(Uuid15, ValueIn2026WrapsTheTimeHigh) {
  if (g_made_one) GTEST_SKIP() << kMadeBefore;
  dce_time_use_fake(k2026, 0);
  const uuid_$t u = Gen();
  EXPECT_EQ(u.time_high, 0x4a14ee7fu);  // 0x14a14ee7f modulo 2^32
  EXPECT_EQ(u.time_low, 0u);
}

TEST_F(Uuid15, OrderedInOneTickAndWhenTheClockGoesBack) {
  dce_time_use_fake(k2000, 0);
  const uuid_$t a = Gen(), b = Gen();
  EXPECT_EQ(b.time_high, a.time_high);
  EXPECT_EQ(b.time_low, a.time_low + 1);
  dce_time_fake_set(k2000 - 10, 0);
  const uuid_$t c = Gen();
  EXPECT_TRUE(Later(c, b));
}

TEST_F(Uuid15, StateFileBytesModeAndOrderAcrossProcesses) {
  dce_time_use_fake(k2000, 0);
  const pid_t child = fork();
  if (child == 0) {
    uuid_$t u;
    dce_time_fake_set(k2000 + 100, 0);
    uuid_$gen(&u);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // The child goes on from a UUID this process made at its time or later.
  uuid_$t made_by_child;
  {
    std::ifstream in(file_, std::ios::binary);
    ASSERT_TRUE(in.read(reinterpret_cast<char *>(&made_by_child), sizeof made_by_child));
  }
  if (made_by_child.time_low != 0)
    GTEST_SKIP() << "an old-form UUID at the child's time or later was made before this test: run it in a process "
                    "of its own";
  const uuid_$t u = Gen();  // the clock here is 100 s behind the child's
  EXPECT_EQ(u.time_low, 1u) << "one after the child's UUID";
  std::ifstream in(file_, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(bytes.size(), 16u);
  EXPECT_EQ(memcmp(bytes.data(), &u, 16), 0) << "the whole UUID, host part included";
  struct stat st;
  ASSERT_EQ(stat(file_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(stat((state_ + "/dravik").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(Uuid15, WithoutStateFileTheProcessStillOrders) {
  const std::string blocker = state_ + "/file";
  std::ofstream(blocker) << "x";
  setenv("XDG_STATE_HOME", blocker.c_str(), 1);  // a file: no folder can be made under it
  dce_time_use_fake(k2000, 0);
  const uuid_$t a = Gen(), b = Gen();
  EXPECT_EQ(b.time_low, a.time_low + 1);
  dce_time_fake_set(k2000 - 10, 0);
  EXPECT_TRUE(Later(Gen(), b));
}

TEST_F(Uuid15, PlantedLinkIsNotFollowed) {
  ASSERT_EQ(mkdir((state_ + "/dravik").c_str(), 0700), 0);
  const std::string target = state_ + "/target";
  std::ofstream(target) << "keep";
  ASSERT_EQ(symlink(target.c_str(), file_.c_str()), 0);
  dce_time_use_fake(k2000, 0);
  const uuid_$t a = Gen(), b = Gen();
  EXPECT_EQ(b.time_low, a.time_low + 1);
  std::ifstream in(target);
  std::string text;
  in >> text;
  EXPECT_EQ(text, "keep");
}

TEST(Uuid15Text, EncodeDecodeCompare) {
  uuid_$string_t text;
  uuid_$encode(&uuid_$nil, text);
  EXPECT_STREQ(text, "000000000000.00.00.00.00.00.00.00.00");
  uuid_$t u;
  unsigned32 st;
  uuid_$decode("333b91de0000.0d.00.00.87.84.00.00.00", &u, &st);
  ASSERT_EQ(st, 0u);
  const unsigned8 bytes[16] = {0xde, 0x91, 0x3b, 0x33, 0, 0, 0, 0, 0x0d, 0, 0, 0x87, 0x84, 0, 0, 0};
  EXPECT_EQ(memcmp(&u, bytes, 16), 0);
  uuid_$encode(&u, text);
  EXPECT_STREQ(text, "333b91de0000.0d.00.00.87.84.00.00.00");
  uuid_$t v;
  uuid_$decode("333b91c5-0000-0000-0d00-008784000000", &v, &st);
  EXPECT_EQ(st, 0u);
  EXPECT_EQ(uuid_$cmp(&u, &u), 0u);
  EXPECT_EQ(uuid_$cmp(&u, &v), 1u);
  EXPECT_TRUE(uuid_$equal(&v, &v));
  uuid_$t w = v;
  uuid_$decode("333b91c5-0000-0000-0d00-00878400000", &w, &st);
  EXPECT_EQ(st, 0xFFFFFFFFu);
  EXPECT_EQ(uuid_$cmp(&w, &v), 0u) << "left as it was";
}

}  // namespace
