// UUIDs: the hash values, both text forms, unsigned comparison, creation
// under the fake clock (adjustment, the wait at the end of a tick, the clock
// going back), the node from the first network interface or the
// configuration, and the trace text.
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "rpc/rpcconfig.h"
#include "rpc/rpcdbg.h"
#include "rpc/rpcstr.h"
#include "rpc/rpcsts.h"
#include "rpc/uuid.h"
#include "rpc_test.h"
#include "tests/testfolder.h"

namespace {

// A UUID from its 16 bytes in travel order (integer fields least
// significant byte first).
uuid_t from_bytes(const std::array<unsigned8, 16> &b) {
  uuid_t u;
  u.time_low = b[0] | b[1] << 8 | b[2] << 16 | static_cast<unsigned32>(b[3]) << 24;
  u.time_mid = static_cast<unsigned16>(b[4] | b[5] << 8);
  u.time_hi_and_version = static_cast<unsigned16>(b[6] | b[7] << 8);
  u.clock_seq_hi_and_reserved = b[8];
  u.clock_seq_low = b[9];
  memcpy(u.node, &b[10], 6);
  return u;
}

std::array<unsigned8, 16> filled(unsigned8 value) {
  std::array<unsigned8, 16> b;
  b.fill(value);
  return b;
}

uuid_t parse(const char *text) {
  uuid_t u;
  unsigned32 st;
  uuid_from_string(reinterpret_cast<const unsigned char *>(text), &u, &st);
  EXPECT_EQ(st, uuid_s_ok) << text;
  return u;
}

std::string text_of(const uuid_t &u, unsigned32 *status) {
  unsigned_char_p_t text = nullptr;
  uuid_to_string(&u, &text, status);
  std::string s = text ? reinterpret_cast<char *>(text) : "";
  unsigned32 st;
  rpc_string_free(&text, &st);
  return s;
}

const unsigned8 kNode[6] = {0x08, 0x00, 0x2b, 0x10, 0x20, 0x30};
boolean32 fixed_node(unsigned8 node[6]) {
  memcpy(node, kNode, 6);
  return TRUE;
}
boolean32 no_interface(unsigned8 *) {
  return FALSE;
}
// The system's look-up, counting how often the node was asked for.
std::atomic<int> g_node_queries{0};
boolean32 counted_interface(unsigned8 node[6]) {
  g_node_queries++;
  return rpc__netbios_adapter_address(node);
}
boolean32 counted_no_interface(unsigned8 node[6]) {
  g_node_queries++;
  return no_interface(node);
}
boolean32 counted_fixed_node(unsigned8 node[6]) {
  g_node_queries++;
  return fixed_node(node);
}
constexpr const char *kNodeKept =
    "a UUID was made before this test and the node is kept for the process: run this test in a process of its own";

class Uuid : public RpcTest {
 protected:
  void SetUp() override {
    RpcTest::SetUp();
    setenv("XDG_CONFIG_HOME", TestFolder("uuid").c_str(), 1);
  }
  // Left on, the fake clock would stand still for the tests after: their
  // creations would wait for a tick that never comes.
  void TearDown() override {
    dce_time_use_real();
    rpc_g_uuid_adapter_query = rpc__netbios_adapter_address;
  }
};

TEST_F(Uuid, HashValues) {
  struct Case {
    std::array<unsigned8, 16> bytes;
    unsigned16 hash;
    unsigned32 status;
  };
  std::array<unsigned8, 16> ff = filled(0xff);
  ff[8] = 0x80;
  std::array<unsigned8, 16> reserved = filled(0);
  reserved[8] = 0xe0;
  const Case cases[] = {
      {filled(0), 0, uuid_s_ok},
      {filled(1), 30839, uuid_s_ok},  // c0 = 16, c1 = 136
      {ff, 33532, uuid_s_ok},         // c1 wraps to -31872, c0 = 3953
      {reserved, 0, uuid_s_bad_version},
  };
  for (const Case &c : cases) {
    uuid_t u = from_bytes(c.bytes);
    unsigned32 st = 1;
    EXPECT_EQ(uuid_hash(&u, &st), c.hash);
    EXPECT_EQ(st, c.status);
  }
}

TEST_F(Uuid, TextFormsBothWays) {
  unsigned32 st;
  uuid_t nil;
  uuid_create_nil(&nil, &st);
  EXPECT_EQ(text_of(nil, &st), "00000000-0000-0000-0000-000000000000");
  EXPECT_EQ(st, uuid_s_ok);

  uuid_t u = parse("8a885d04-1ceb-11c9-9fe8-08002b104860");
  EXPECT_EQ(u.time_low, 0x8a885d04u);
  EXPECT_EQ(u.time_mid, 0x1ceb);
  EXPECT_EQ(u.time_hi_and_version, 0x11c9);
  EXPECT_EQ(u.clock_seq_hi_and_reserved, 0x9f);
  EXPECT_EQ(u.clock_seq_low, 0xe8);
  EXPECT_EQ(text_of(u, &st), "8a885d04-1ceb-11c9-9fe8-08002b104860");
  EXPECT_EQ(text_of(parse("8A885D04-1CEB-11C9-9FE8-08002B104860"), &st),
            "8a885d04-1ceb-11c9-9fe8-08002b104860");

  // An old-style variant prints in the dotted form without bytes 6 and 7,
  // and the dotted form reads back with them 0.
  std::array<unsigned8, 16> b = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,
                                 0x05, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f, 0x10};
  std::string dotted = text_of(from_bytes(b), &st);
  EXPECT_EQ(dotted, "040302010605.05.0a.0b.0c.0d.0e.0f.10");
  EXPECT_EQ(dotted.size(), 36u);
  uuid_t back = parse(dotted.c_str());
  b[6] = b[7] = 0;
  uuid_t expected = from_bytes(b);
  EXPECT_EQ(memcmp(&back, &expected, 16), 0);

  // Null and empty texts give nil.
  uuid_t out = u;
  uuid_from_string(reinterpret_cast<const unsigned char *>(""), &out, &st);
  EXPECT_EQ(st, uuid_s_ok);
  EXPECT_TRUE(uuid_is_nil(&out, &st));
  out = u;
  uuid_from_string(nullptr, &out, &st);
  EXPECT_TRUE(uuid_is_nil(&out, &st));

  // A null text pointer asks for nothing.
  uuid_to_string(&u, nullptr, &st);
  EXPECT_EQ(st, uuid_s_ok);
}

TEST_F(Uuid, MalformedTextsAreRefusedWithoutTouchingTheOutput) {
  struct Case {
    const char *text;
    unsigned32 status;
  };
  const Case cases[] = {
      {"8a885d04-1ceb-11c9-9fe8-08002b1048600", uuid_s_invalid_string_uuid},  // 37 characters
      {"8a885d04-1ceb-11c9-9fe8-08002b10486", uuid_s_invalid_string_uuid},    // 35
      {"8a885d04-1ceb-11c9-9fe8-08002b10486g", uuid_s_invalid_string_uuid},   // not hex
      {"8a885d04-1ceb-11c9-9fe8x08002b104860", uuid_s_invalid_string_uuid},   // a dash missing
      {"8a885d04- 1eb-11c9-9fe8-08002b104860", uuid_s_invalid_string_uuid},   // a blank in a field
      {"8a885d04-+1eb-11c9-9fe8-08002b104860", uuid_s_invalid_string_uuid},   // a sign
      {"040302010605.05.0a.0b.0c.0d.0e.0f,10", uuid_s_invalid_string_uuid},   // dotted, a comma
      {"8a885d04-1ceb-11c9-ffe8-08002b104860", uuid_s_bad_version},           // reserved variant
      {"040302010605.e5.0a.0b.0c.0d.0e.0f.10", uuid_s_bad_version},
  };
  const uuid_t before = from_bytes(filled(0x42));
  for (const Case &c : cases) {
    uuid_t out = before;
    unsigned32 st = 0;
    uuid_from_string(reinterpret_cast<const unsigned char *>(c.text), &out, &st);
    EXPECT_EQ(st, c.status) << c.text;
    EXPECT_EQ(memcmp(&out, &before, sizeof out), 0) << c.text;
  }
}

TEST_F(Uuid, CompareIsUnsignedFieldByFieldAndNullCountsAsNil) {
  uuid_t low = parse("7fffffff-0000-1000-8000-000000000000");
  uuid_t high = parse("80000000-0000-1000-8000-000000000000");
  uuid_t node_a = parse("80000000-0000-1000-8000-000000000001");
  uuid_t nil = from_bytes(filled(0));
  struct Case {
    const uuid_t *a;
    const uuid_t *b;
    signed32 result;
  };
  const Case cases[] = {
      {&low, &high, -1},    {&high, &low, 1},      {&high, &high, 0},
      {&high, &node_a, -1}, {nullptr, nullptr, 0}, {nullptr, &nil, 0},
      {nullptr, &high, -1}, {&nil, nullptr, 0},    {&high, nullptr, 1},
  };
  for (const Case &c : cases) {
    unsigned32 st = 1;
    EXPECT_EQ(uuid_compare(c.a, c.b, &st), c.result);
    EXPECT_EQ(st, uuid_s_ok);
  }
  uuid_t reserved = from_bytes(filled(0xff));
  unsigned32 st;
  EXPECT_EQ(uuid_compare(&reserved, &high, &st), -1);
  EXPECT_EQ(st, uuid_s_bad_version);
  EXPECT_FALSE(uuid_equal(&reserved, &reserved, &st));
  EXPECT_EQ(st, uuid_s_bad_version);
  EXPECT_FALSE(uuid_is_nil(&reserved, &st));
  EXPECT_EQ(st, uuid_s_bad_version);
  EXPECT_TRUE(uuid_equal(&high, &high, &st));
  EXPECT_FALSE(uuid_equal(&high, &node_a, &st));
}

// The fields a UUID made at a fake-clock time with an adjustment holds.
void expect_time(const uuid_t &u, unsigned32 seconds, unsigned32 ms, unsigned32 adjustment) {
  EXPECT_EQ(u.time_low, ms * 10000 + adjustment);
  EXPECT_EQ(u.time_mid, seconds & 0xffff);
  EXPECT_EQ(u.time_hi_and_version, ((seconds & 0x0fff0000) >> 16) | 0x1000);
  EXPECT_EQ(u.clock_seq_hi_and_reserved & 0xc0, 0x80);
}

TEST_F(Uuid, CreatedUuidsCarryTimeAdjustmentVariantAndNode) {
  rpc_g_uuid_adapter_query = counted_fixed_node;
  g_node_queries = 0;
  dce_time_use_fake(kFakeStart, 500);
  unsigned32 st;
  uuid_t nil;
  uuid_create_nil(&nil, &st);  // starts the module: its last time is now
  dce_time_fake_advance(1);
  uuid_t a, b, c;
  uuid_create(&a, &st);
  ASSERT_EQ(st, uuid_s_ok);
  uuid_create(&b, &st);
  uuid_create(&c, &st);
  expect_time(a, kFakeStart, 501, 0);
  expect_time(b, kFakeStart, 501, 1);
  expect_time(c, kFakeStart, 501, 2);
  EXPECT_EQ(a.clock_seq_low, b.clock_seq_low);

  // The clock goes back: a new clock sequence (one more), adjustment 0.
  dce_time_fake_set(kFakeStart, 100);
  uuid_t d;
  uuid_create(&d, &st);
  expect_time(d, kFakeStart, 100, 0);
  unsigned seq_a = (a.clock_seq_hi_and_reserved & 0x3f) << 8 | a.clock_seq_low;
  unsigned seq_d = (d.clock_seq_hi_and_reserved & 0x3f) << 8 | d.clock_seq_low;
  EXPECT_EQ(seq_d, seq_a + 1 == 0x4000 ? 1u : seq_a + 1);

  if (g_node_queries == 0) GTEST_SKIP() << kNodeKept;
  EXPECT_EQ(memcmp(a.node, kNode, 6), 0);
}

TEST_F(Uuid, TheCreationAfterAFullTickWaitsForTheClockAndRepeatsNoEarlierUuid) {
  rpc_g_uuid_adapter_query = fixed_node;
  dce_time_use_fake(kFakeStart, 0);
  unsigned32 st;
  uuid_t first;
  uuid_create_nil(&first, &st);
  dce_time_fake_advance(1);
  std::set<unsigned32> seen;
  for (int i = 0; i < 32768; i++) {
    uuid_t u;
    uuid_create(&u, &st);
    ASSERT_EQ(st, uuid_s_ok);
    seen.insert(u.time_low);
  }
  EXPECT_EQ(seen.size(), 32768u);
  EXPECT_EQ(*seen.rbegin(), 10000u + 32767u);

  std::atomic<bool> done{false};
  uuid_t last;
  std::thread maker([&] {
    unsigned32 s;
    uuid_create(&last, &s);
    done = true;
  });
  EXPECT_FALSE(eventually([&] { return done.load(); }, 100));
  // One millisecond on: 10000 units, less than the adjustment used, so the
  // next UUID goes on above the last one instead of repeating one.
  dce_time_fake_advance(1);
  maker.join();
  EXPECT_EQ(last.time_low, 10000u + 32768u);
  EXPECT_EQ(seen.count(last.time_low), 0u);
}

TEST_F(Uuid, ThreadsCreatingAtOnceNeverMakeEqualUuids) {
  rpc_g_uuid_adapter_query = fixed_node;
  std::vector<std::vector<uuid_t>> made(4);
  std::vector<std::thread> threads;
  for (auto &list : made)
    threads.emplace_back([&list] {
      for (int i = 0; i < 5000; i++) {
        uuid_t u;
        unsigned32 st;
        uuid_create(&u, &st);
        if (st == uuid_s_ok) list.push_back(u);
      }
    });
  for (auto &t : threads) t.join();
  std::set<std::string> all;
  for (const auto &list : made)
    for (const uuid_t &u : list) all.insert(std::string(reinterpret_cast<const char *>(&u), sizeof u));
  EXPECT_EQ(all.size(), 20000u);
}

TEST_F(Uuid, NodeFromTheConfigurationWhenNoInterfaceAnswers) {
  rpc_g_uuid_adapter_query = counted_no_interface;
  g_node_queries = 0;
  uuid_t u = from_bytes(filled(0x42));
  const uuid_t before = u;
  unsigned32 st;
  uuid_create(&u, &st);
  if (g_node_queries == 0) GTEST_SKIP() << kNodeKept;
  EXPECT_EQ(st, uuid_s_no_address);
  EXPECT_EQ(memcmp(&u, &before, sizeof u), 0);

  ASSERT_EQ(rpc__config_write_string("HARDWARE_ADDRESS", "00a0c9zz123"), 0);  // 11 characters: unused
  uuid_create(&u, &st);
  EXPECT_EQ(st, uuid_s_no_address);

  // The failure was not kept: the next creation looks again.
  ASSERT_EQ(rpc__config_write_string("HARDWARE_ADDRESS", "00a0c9zz1234"), 0);
  uuid_create(&u, &st);
  ASSERT_EQ(st, uuid_s_ok);
  const unsigned8 expected[6] = {0x00, 0xa0, 0xc9, 0x00, 0x00, 0x00};
  EXPECT_EQ(memcmp(u.node, expected, 6), 0);

  // Once found, the node is kept for the process.
  ASSERT_EQ(rpc__config_write_string("HARDWARE_ADDRESS", "ffffffffffff"), 0);
  uuid_create(&u, &st);
  EXPECT_EQ(memcmp(u.node, expected, 6), 0);
}

// The first interface in index order that is not a loopback and has a
// 6-byte address that is not all zero, read from the system's own listing.
bool first_interface_address(unsigned8 node[6]) {
  namespace fs = std::filesystem;
  int best = 0;
  std::error_code ec;
  for (const auto &entry : fs::directory_iterator("/sys/class/net", ec)) {
    auto read = [&](const char *name) {
      std::ifstream in(entry.path() / name);
      std::string s;
      in >> s;
      return s;
    };
    int index = atoi(read("ifindex").c_str());
    unsigned long flags = strtoul(read("flags").c_str(), nullptr, 16);
    std::string address = read("address");
    unsigned v[6];
    if ((flags & 0x8) || address.size() != 17 ||
        sscanf(address.c_str(), "%x:%x:%x:%x:%x:%x", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]) != 6)
      continue;
    if (address == "00:00:00:00:00:00" || (best != 0 && index >= best)) continue;
    best = index;
    for (int i = 0; i < 6; i++) node[i] = static_cast<unsigned8>(v[i]);
  }
  return best != 0;
}

TEST_F(Uuid, NodeIsTheFirstNetworkInterfacesAddress) {
  unsigned8 expected[6];
  bool has_interface = first_interface_address(expected);
  unsigned8 node[6] = {};
  EXPECT_EQ(rpc__netbios_adapter_address(node) != 0, has_interface);
  if (!has_interface) GTEST_SKIP() << "this machine has no network interface with a hardware address";
  EXPECT_EQ(memcmp(node, expected, 6), 0);
  rpc_g_uuid_adapter_query = counted_interface;
  g_node_queries = 0;
  uuid_t u;
  unsigned32 st;
  uuid_create(&u, &st);
  if (g_node_queries == 0) GTEST_SKIP() << kNodeKept;
  ASSERT_EQ(st, uuid_s_ok);
  EXPECT_EQ(memcmp(u.node, expected, 6), 0);
}

TEST_F(Uuid, TheProcessIdHelperNamesTheCallingProcess) {
  EXPECT_EQ(uuid__get_os_pid(), static_cast<unsigned32>(getpid()));
  // Asked again in a child, it names the child (nothing is kept from before).
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(uuid__get_os_pid() == static_cast<unsigned32>(getpid()) ? 0 : 1);
  int child_status = -1;
  ASSERT_EQ(waitpid(child, &child_status, 0), child);
  EXPECT_TRUE(WIFEXITED(child_status) && WEXITSTATUS(child_status) == 0);
}

TEST_F(Uuid, HelperArithmeticAndHexTexts) {
  struct Mul {
    unsigned32 u, v;
    uint64_t product;
  };
  const Mul muls[] = {{0, 0xffffffff, 0},
                      {0xffffffff, 0xffffffff, 0xfffffffe00000001ull},
                      {0x12345678, 0x9abcdef0, 0x0b00ea4e242d2080ull},
                      {0x10000, 0x10000, 0x100000000ull}};
  for (const Mul &m : muls) {
    unsigned32 lo, hi;
    uuid__mul32x32(m.u, m.v, &lo, &hi);
    EXPECT_EQ((static_cast<uint64_t>(hi) << 32) | lo, m.product);
  }
  const unsigned8 node[6] = {0x00, 0xa0, 0xc9, 0x12, 0x34, 0xff};
  char text[13];
  uuid__node_to_hex(node, 6, text);
  EXPECT_STREQ(text, "00a0c91234ff");
  uuid__node_to_hex(node, 2, text);
  EXPECT_STREQ(text, "00a000000000");
  unsigned8 back[6];
  uuid__hex_to_node("00A0C91234Ff", back);
  EXPECT_EQ(memcmp(back, node, 6), 0);

  uuid_time_t a = {5, 1}, b = {4, 2}, c = {0x80000000u, 1};
  EXPECT_EQ(uuid__time_cmp(&a, &b), uuid_e_less_than);
  EXPECT_EQ(uuid__time_cmp(&b, &a), uuid_e_greater_than);
  EXPECT_EQ(uuid__time_cmp(&a, &a), uuid_e_equal_to);
  EXPECT_EQ(uuid__time_cmp(&c, &a), uuid_e_greater_than);
}

TEST_F(Uuid, TraceTextOfAUuid) {
  uuid_t u = parse("8a885d04-1ceb-11c9-9fe8-08002b104860");
  EXPECT_STREQ(rpc__uuid_string(&u), "8a885d04-1ceb-11c9-9fe8-08002b104860");
  uuid_t reserved = from_bytes(filled(0xff));
  EXPECT_EQ(rpc__uuid_string(&reserved), nullptr);
}

}  // namespace
