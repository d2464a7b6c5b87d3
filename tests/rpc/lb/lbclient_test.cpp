// The location-broker stubs and client against fake brokers on 127.0.0.1
// and 127.0.0.2 (port 135), and against a global broker served by this
// runtime's own datagram server for the long lookups.
#include <gtest/gtest.h>

#include <setjmp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <thread>

#include "rpc/cominit.h"
#include "rpc/commgmt.h"
#include "rpc/comnet.h"
#include "rpc/lbint.h"
#include "rpc/pfm15.h"
#include "tests/rpc/lb/lbfake.h"
#include "tests/rpc/lb/lbserver.h"
#include "tests/rpc/rpc_test.h"

namespace {

using namespace lbtest;

// Runs fn under a cleanup handler of the caller's; the status signalled
// out of it, 0 when it returned.
unsigned32 Guarded(const std::function<void()> &fn) {
  pfm_$cleanup_rec_t rec;
  const unsigned32 signalled = pfm_$cleanup(setjmp(rec.buf), &rec);
  if (signalled != pfm_$cleanup_set) {
    pfm_$enable();
    return signalled;
  }
  fn();
  unsigned32 st;
  pfm_$rls_cleanup(&rec, &st);
  return 0;
}

std::string Bytes(const void *p, size_t n) { return lb_bytes(p, n); }

class LbBrokers : public RpcTest {
 protected:
  void SetUp() override {
    RpcTest::SetUp();
    rpc__init();
    old_resolver_ = socket__set_resolver(&kResolver);
    rpc_g_naf_id[RPC_C_NAF_ID_IP].epv->naf_get_broadcast = LoopbackBroadcast;
    root_ = test_directory();
    ASSERT_FALSE(root_.empty());
    ASSERT_EQ(system(("mkdir -p '" + root_ + "/var/adm/rpc'").c_str()), 0);
    lb__reset_for_tests(root_.c_str());
    rpc_$debug = 0;
    host_ = std::make_unique<FakeBroker>(kHost);
    if (!host_->bound()) GTEST_SKIP() << "port 135 of 127.0.0.1 cannot be bound here (it needs privilege)";
  }
  void TearDown() override {
    lb__reset_for_tests("/opt/dcelocal");
    host_.reset();
    other_.reset();
    socket__set_resolver(old_resolver_);
  }
  // The local broker of "another host", 127.0.0.2.
  FakeBroker &Other() {
    if (!other_) other_ = std::make_unique<FakeBroker>(kOther);
    EXPECT_TRUE(other_->bound());
    return *other_;
  }
  void Sites(const std::string &text) { std::ofstream(root_ + "/var/adm/rpc/glb_site.txt") << text; }
  rpc_$handle_t Bind(uint32_t host) {
    const socket_$addr_t to = Ip(host, 135);
    unsigned32 st;
    rpc_$handle_t h = rpc_$bind(nullptr, &to, 16, &st);
    EXPECT_EQ(st, 0u);
    return h;
  }

  std::unique_ptr<FakeBroker> host_, other_;
  std::string root_;
  const socket_$resolver_t *old_resolver_ = nullptr;
};

// ---- the stubs on the wire

TEST_F(LbBrokers, StubsSendTheirBodiesByteForByte) {
  rpc_$handle_t h = Bind(kHost);
  const lb_$entry_t e = lb_sample_entry(1);
  LbBody insert;
  insert.entry(e);
  unsigned32 st = 99;
  ASSERT_EQ(Guarded([&] { llb_$insert(h, &e, &st); }), 0u);
  EXPECT_EQ(st, 0u);
  {
    auto hold = host_->lock();
    host_->glb_status = 0x1c020001;
  }
  ASSERT_EQ(Guarded([&] { glb_$delete(h, &e, &st); }), 0u);
  EXPECT_EQ(st, 0x1c020001u) << "the broker's verdict";
  // A header of 877 bytes puts the request in an allocated buffer.
  h->data_offset = 877;
  ASSERT_EQ(Guarded([&] { llb_$delete(h, &e, &st); }), 0u);
  h->data_offset = 0;

  unsigned32 handle = 0x55, count = 0;
  lb_$entry_t results[6];
  ASSERT_EQ(Guarded([&] { llb_$lookup(h, &e.object, &e.obj_type, &e.obj_interface, &handle, 4, &count, results, &st); }),
            0u);
  LbBody lookup;
  lookup.uuid(e.object);
  lookup.uuid(e.obj_type);
  lookup.uuid(e.obj_interface);
  lookup.u32(0x55);
  lookup.u32(4);

  struct Want {
    char broker;
    unsigned op;
    unsigned flags;
    const std::vector<uint8_t> &body;
  } wants[] = {{'l', 0, 0, insert.b}, {'g', 1, 0, insert.b}, {'l', 1, 0, insert.b}, {'l', 2, 0x20, lookup.b}};
  const std::vector<BrokerCall> calls = host_->calls();
  ASSERT_EQ(calls.size(), 4u);
  for (size_t i = 0; i < 4; i++) {
    EXPECT_EQ(calls[i].broker, wants[i].broker) << i;
    EXPECT_EQ(calls[i].op, wants[i].op) << i;
    EXPECT_EQ(calls[i].flags & 0x60, wants[i].flags) << i << ": idempotent, not broadcast";
    EXPECT_EQ(calls[i].if_vers, 4u) << i;
    EXPECT_EQ(Bytes(calls[i].body.data(), calls[i].body.size()), Bytes(wants[i].body.data(), wants[i].body.size()))
        << i;
  }
  EXPECT_EQ(st, lb_$not_registered);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(handle, 0u);
  rpc_$free_handle(h, &st);
}

TEST_F(LbBrokers, EntriesReadTheSameFromEveryKindOfSender) {
  lb_$entry_t ebcdic = lb_sample_entry(3);
  memset(ebcdic.annotation, 0, 64);
  const uint8_t host_a1[] = {0xC8, 0xD6, 0xE2, 0xE3, 0x40, 0xC1, 0xF1};  // "HOST A1"
  memcpy(ebcdic.annotation, host_a1, sizeof host_a1);
  rpc_$handle_t h = Bind(kHost);
  for (int sender = 0; sender < 3; sender++) {
    {
      auto hold = host_->lock();
      host_->big = sender >= 1;
      host_->ebcdic = sender == 2;
      host_->llb_db = {lb_sample_entry(1), sender == 2 ? ebcdic : lb_sample_entry(2)};
    }
    unsigned32 handle = 0, count = 0, st = 0;
    lb_$entry_t results[6];
    const uuid_$t nil{};
    ASSERT_EQ(Guarded([&] { llb_$lookup(h, &nil, &nil, &nil, &handle, 6, &count, results, &st); }), 0u) << sender;
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(st, 0u);
    // The fields around the annotation read the same from every sender.
    const lb_$entry_t want = lb_sample_entry(1);
    EXPECT_EQ(Bytes(&results[0].object, 52), Bytes(&want.object, 52)) << sender;
    EXPECT_EQ(Bytes(&results[0].saddr_len, 20), Bytes(&want.saddr_len, 20)) << sender;
    if (sender == 2) {
      lb_$entry_t text = ebcdic;
      memset(text.annotation, 0, 64);
      memcpy(text.annotation, "HOST A1", 7);
      EXPECT_EQ(Bytes(&results[1], 136), Bytes(&text, 136)) << "only the annotation changes";
    } else {
      EXPECT_EQ(Bytes(&results[0], 136), Bytes(&want, 136)) << sender;
      EXPECT_EQ(Bytes(&results[1], 136), Bytes(&host_->llb_db[1], 136)) << sender;
    }
  }
  unsigned32 st;
  rpc_$free_handle(h, &st);
}

TEST_F(LbBrokers, RepliesOverTheLimitsAreSignalledWithNothingStored) {
  rpc_$handle_t h = Bind(kHost);
  const uuid_$t nil{};
  struct Case {
    const char *what;
    bool global;
    unsigned32 max;
    unsigned force;
    size_t cut;
    unsigned32 signalled;
  } cases[] = {
      {"global, max 1, one", true, 1, 1, 0, 0},
      {"global, max 1, two", true, 1, 2, 0, 0x1c000007},
      {"local, max 1, six", false, 1, 6, 0, 0},
      {"local, seven", false, 6, 7, 0, 0x1c000007},
      {"status cut off", true, 3, 2, 1, 0x1c000007},
  };
  for (const Case &c : cases) {
    {
      auto hold = host_->lock();
      host_->force_count = c.force;
      host_->cut = c.cut;
    }
    unsigned32 handle = 0, count = 0xEEEE, st = 0xEEEE;
    lb_$entry_t results[7];
    memset(results, 0xEE, sizeof results);
    const unsigned32 signalled = Guarded([&] {
      (c.global ? glb_$lookup : llb_$lookup)(h, &nil, &nil, &nil, &handle, c.max, &count, results, &st);
    });
    EXPECT_EQ(signalled, c.signalled) << c.what;
    if (signalled) {
      EXPECT_EQ(count, 0xEEEEu) << c.what;
      for (size_t i = 0; i < sizeof results; i++)
        ASSERT_EQ(reinterpret_cast<uint8_t *>(results)[i], 0xEE) << c.what;
    } else {
      EXPECT_EQ(count, c.force) << c.what;
    }
  }
  unsigned32 st;
  rpc_$free_handle(h, &st);
}

// ---- registering and unregistering

TEST_F(LbBrokers, RegisterGoesLocalFirstAndGlobalUnlessLocalOnly) {
  const lb_$entry_t model = lb_sample_entry(5);
  const socket_$addr_t where = Ip(0x0a000001, 4000);
  unsigned8 annotation[64];
  memset(annotation, 'Z', sizeof annotation);
  memcpy(annotation, "short\0junk", 10);  // the text ends at its terminator
  lb_$entry_t entry;
  unsigned32 st = 99;

  ASSERT_EQ(Guarded([&] {
              lb_$register(&model.object, &model.obj_type, &model.obj_interface, lb_$server_flag_local, annotation,
                           &where, 20, &entry, &st);
            }),
            0u);
  EXPECT_EQ(st, 0u);
  std::vector<BrokerCall> calls = host_->calls();
  ASSERT_EQ(calls.size(), 1u) << "only the local broker";
  EXPECT_EQ(calls[0].broker, 'l');
  EXPECT_EQ(calls[0].from_ip, kHost);
  lb_$entry_t want = model;
  want.flags = lb_$server_flag_local;
  memset(want.annotation, 0, 64);
  memcpy(want.annotation, "short", 5);
  want.saddr_len = 16;  // 20 counts as 16
  want.saddr = where;
  EXPECT_EQ(Bytes(&entry, 136), Bytes(&want, 136));
  EXPECT_EQ(Bytes(calls[0].body.data(), calls[0].body.size()), Bytes(&want, 136));

  // A failed local insert skips the global one.
  for (unsigned32 verdict : {0x1c020004u, 0u}) {
    {
      auto hold = host_->lock();
      host_->llb_status = verdict;
    }
    ASSERT_EQ(Guarded([&] {
                lb_$register(&model.object, &model.obj_type, &model.obj_interface, 0, annotation, &where, 16,
                             nullptr, &st);
              }),
              0u);
    EXPECT_EQ(st, verdict);
    EXPECT_EQ(host_->calls().size(), verdict ? 2u : 5u);
  }
  calls = host_->calls();
  ASSERT_EQ(calls.size(), 5u);
  EXPECT_EQ(calls[2].broker, 'l');
  EXPECT_EQ(calls[3].broker, 'g');
  EXPECT_EQ(calls[3].op, lb__op_probe);
  EXPECT_EQ(calls[3].flags & 0x40, 0x40u) << "the probe is a broadcast";
  EXPECT_EQ(calls[4].broker, 'g');
  EXPECT_EQ(calls[4].op, lb__op_insert);
}

TEST_F(LbBrokers, UnregisterDeletesGloballyFirstAndKeepsTheLocalEntryWhenThatFails) {
  const lb_$entry_t e = EntryAt(1, 0x0a000001, 4000);
  unsigned32 st = 99;
  ASSERT_EQ(Guarded([&] { lb_$unregister(&e, &st); }), 0u);
  EXPECT_EQ(st, 0u);
  std::vector<std::pair<char, unsigned>> order;
  for (const BrokerCall &c : host_->calls()) order.push_back({c.broker, c.op});
  EXPECT_EQ(order, (std::vector<std::pair<char, unsigned>>{{'g', 3}, {'g', 1}, {'l', 1}}));

  {
    auto hold = host_->lock();
    host_->glb_status = 0x1c020003;
  }
  ASSERT_EQ(Guarded([&] { lb_$unregister(&e, &st); }), 0u);
  EXPECT_EQ(st, 0x1c020003u);
  EXPECT_EQ(host_->calls('l', 1).size(), 1u) << "the local entry stays";

  lb_$entry_t local = e;
  local.flags = lb_$server_flag_local;
  ASSERT_EQ(Guarded([&] { lb_$unregister(&local, &st); }), 0u);
  EXPECT_EQ(st, 0u);
  EXPECT_EQ(host_->calls('l', 1).size(), 2u);
  EXPECT_EQ(host_->calls('g', 1).size(), 2u);
}

// ---- local lookups

TEST_F(LbBrokers, LocalLookupsAskSixAtATimeAndKeepOnlyTheRoomLeft) {
  {
    auto hold = host_->lock();
    for (uint8_t i = 0; i < 14; i++) host_->llb_db.push_back(EntryAt(i, 0x0a000000u + i, 100));
  }
  const socket_$addr_t at = Ip(kHost, 4444);
  lb_$entry_t results[20];
  unsigned32 count = 0, st = 99;
  const uuid_$t nil{};
  ASSERT_EQ(Guarded([&] { lb_$lookup_object_local(&nil, &at, 16, nullptr, 20, &count, results, &st); }), 0u);
  EXPECT_EQ(st, 0u);
  ASSERT_EQ(count, 14u);
  for (uint8_t i = 0; i < 14; i++) EXPECT_EQ(results[i].saddr.data[5], i) << "in the broker's order";
  std::vector<uint32_t> asked;
  for (const BrokerCall &c : host_->calls('l', 2)) asked.push_back(le32(&c.body[52]));
  EXPECT_EQ(asked, (std::vector<uint32_t>{6, 6, 6}));

  // A broker answering six when four were asked: four are kept.
  {
    auto hold = host_->lock();
    host_->llb_answers_six = true;
  }
  auto *four = new lb_$entry_t[4];
  unsigned32 handle = 0;
  ASSERT_EQ(Guarded([&] { lb_$lookup_range(&nil, &nil, &nil, &at, 16, &handle, 4, &count, four, &st); }), 0u);
  EXPECT_EQ(count, 4u);
  EXPECT_EQ(st, 0u);
  EXPECT_EQ(handle, 6u) << "the broker's position";
  delete[] four;
}

TEST_F(LbBrokers, AnotherHostsLocalBrokerIsAskedAtItsWellKnownPort) {
  FakeBroker &other = Other();
  {
    auto hold = other.lock();
    other.llb_db = {EntryAt(1, kOther, 7000)};
  }
  const socket_$addr_t at = Ip(kOther, 9999);
  lb_$entry_t results[2];
  unsigned32 count = 0, st = 99;
  const uuid_$t nil{};
  ASSERT_EQ(Guarded([&] { lb_$lookup_object_local(&nil, &at, 16, nullptr, 2, &count, results, &st); }), 0u);
  EXPECT_EQ(st, 0u);
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(other.calls('l', 2).size(), 1u);
  EXPECT_TRUE(host_->calls().empty());
}

// ---- finding a global broker

TEST_F(LbBrokers, WithoutASiteFileTheProbeFindsTheBroker) {
  EXPECT_EQ(lb_$set_short_timeout(1), 0u);
  EXPECT_EQ(lb_$set_short_timeout(1), 1u) << "the previous flag";
  socket_$addr_t where{};
  unsigned32 len = 0, st = 99;
  ASSERT_EQ(Guarded([&] { lb_$inq_glb_address(&where, &len, &st); }), 0u);
  EXPECT_EQ(st, 0u);
  unsigned32 timeout = 0;
  rpc_mgmt_inq_com_timeout(rpc_$binding_from_handle(Lb().glb_handle), &timeout, &st);
  EXPECT_EQ(timeout, 2u) << "a new global handle takes the short timeout";
  const socket_$addr_t broker = Ip(kHost, 135);
  EXPECT_EQ(Bytes(&where, 16), Bytes(&broker, 16)) << "bound to the broker that answered";
  const std::vector<BrokerCall> probes = host_->calls('g', 3);
  ASSERT_EQ(probes.size(), 1u);
  EXPECT_EQ(probes[0].flags & 0x40, 0x40u);
  EXPECT_TRUE(probes[0].body.empty());

  // Found once, kept.
  ASSERT_EQ(Guarded([&] { lb_$inq_glb_address(&where, &len, &st); }), 0u);
  EXPECT_EQ(host_->calls('g', 3).size(), 1u);
}

TEST_F(LbBrokers, ABrokerThatRejectsEveryOperationIsTriedThreeTimes) {
  {
    auto hold = host_->lock();
    host_->reject_glb = true;
  }
  const lb_$entry_t e = EntryAt(1, 0x0a000001, 4000);
  unsigned32 st = 99;
  ASSERT_EQ(Guarded([&] { lb_glb_insert(&e, &st); }), 0u);
  EXPECT_EQ(st, rpc_$unk_if) << "the last attempt's status";
  EXPECT_EQ(host_->calls('g', 0).size(), 3u);
  EXPECT_EQ(host_->calls('g', 3).size(), 3u) << "each attempt searched again";

  const uuid_$t nil{};
  lb_$entry_t results[1];
  unsigned32 count = 9;
  ASSERT_EQ(Guarded([&] { lb_$lookup_object(&nil, nullptr, 1, &count, results, &st); }), 0u);
  EXPECT_EQ(st, rpc_$unk_if);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(host_->calls('g', 2).size(), 3u);
}

TEST_F(LbBrokers, ABrokerSetByAddressIsUsedWithoutSearching) {
  Other();
  const socket_$addr_t there = Ip(kOther, 135);
  unsigned32 st = 99;
  lb_$set_glb_address(&there, 16, &st);
  EXPECT_EQ(st, 0u);
  socket_$addr_t where{};
  unsigned32 len = 0;
  ASSERT_EQ(Guarded([&] { lb_$inq_glb_address(&where, &len, &st); }), 0u);
  EXPECT_EQ(st, 0u);
  EXPECT_EQ(Bytes(&where, 16), Bytes(&there, 16));
  const lb_$entry_t e = EntryAt(1, 0x0a000001, 4000);
  ASSERT_EQ(Guarded([&] { lb_glb_insert(&e, &st); }), 0u);
  EXPECT_EQ(st, 0u);
  EXPECT_EQ(other_->calls('g', 0).size(), 1u);
  EXPECT_TRUE(host_->calls().empty()) << "no probe";
}

TEST_F(LbBrokers, TheSiteFileIsSearchedWithTraces) {
  FakeBroker &other = Other();
  {
    auto hold = other.lock();
    other.empty_status = 0;  // knows no global broker, and says so with 0
  }
  {
    auto hold = host_->lock();
    host_->llb_script = {{EntryAt(1, 0x01020304, 50, socket_$dds), EntryAt(2, 0x01020304, 50, socket_$ipx)},
                         {EntryAt(3, kHost, 135)}};
  }
  Sites("# candidate sites\n" + std::string(150, 'x') + "\nnetbios:OTHERBOX\r\nip:#127.0.0.2\n" +
        "ip:#127.0.0.1\nip:lbhost\r\nip:#127.0.0.9\n");
  rpc_$debug = 255;
  testing::internal::CaptureStdout();
  const lb_$entry_t e = EntryAt(1, 0x0a000001, 4000);
  unsigned32 st = 99;
  ASSERT_EQ(Guarded([&] { lb_glb_insert(&e, &st); }), 0u);
  const std::string traces = testing::internal::GetCapturedStdout();
  EXPECT_EQ(st, 0u);
  const std::string x100(100, 'x'), x50(50, 'x');
  EXPECT_EQ(traces, "(find_server_nbrd) trying site '" + x100 +
                        "'\n"
                        "(find_server_nbrd) error converting to sockaddr (0x1002000b)\n"
                        "(find_server_nbrd) trying site '" +
                        x50 +
                        "'\n"
                        "(find_server_nbrd) error converting to sockaddr (0x1002000b)\n"
                        "(find_server_nbrd) trying site 'netbios:OTHERBOX'\n"
                        // No family but IP makes addresses from names here.
                        "(find_server_nbrd) error converting to sockaddr (0x1002000a)\n"
                        "(find_server_nbrd) trying site 'ip:#127.0.0.2'\n"
                        "(find_server_nbrd) 'ip:#127.0.0.2' LLB doesn't have a GLB registered (0x0)\n"
                        "(find_server_nbrd) trying site 'ip:#127.0.0.1'\n"
                        "(find_server_nbrd) LLB lookup result 1, invalid family (13)\n"
                        "(find_server_nbrd) GLB registered at ''couldn't convert name'[0]'\n"
                        "(find_server_nbrd) couldn't set glb binding (0x1c01ffff)\n"
                        "(find_server_nbrd) trying site 'ip:lbhost'\n"
                        "(find_server_nbrd) GLB registered at 'ip:lbhost[135]'\n");
  // Each site's local broker was asked for registrations of the global
  // broker's interface under the global broker's object.
  ASSERT_EQ(other.calls('l', 2).size(), 1u);
  ASSERT_EQ(host_->calls('l', 2).size(), 2u);
  for (const BrokerCall &c : {other.calls('l', 2)[0], host_->calls('l', 2)[1]}) {
    EXPECT_EQ(le32(&c.body[0]), 0x333b91c5u);
    EXPECT_EQ(le32(&c.body[32]), 0x333b2e69u);
  }
  EXPECT_EQ(host_->calls('g', 2).size(), 1u) << "the test lookup";
  EXPECT_EQ(le32(&host_->calls('g', 2)[0].body[52]), 1u);
  EXPECT_EQ(host_->calls('g', 0).size(), 1u) << "then the insert";
  EXPECT_TRUE(host_->calls('g', 3).empty()) << "no broadcast";
}

TEST_F(LbBrokers, ASiteListUsedUpEndsTheSearch) {
  Sites("# nothing but comments\n");
  rpc_$debug = 255;
  testing::internal::CaptureStdout();
  const lb_$entry_t e = EntryAt(1, 0x0a000001, 4000);
  unsigned32 st = 99;
  ASSERT_EQ(Guarded([&] { lb_glb_insert(&e, &st); }), 0u);
  const std::string traces = testing::internal::GetCapturedStdout();
  EXPECT_EQ(st, 0x1c010001u);
  EXPECT_EQ(traces, "(find_server_nbrd) no more potential sites\n");

  // A search that once found the site file keeps to it when it is gone,
  // and fails in place of broadcasting.
  unlink((root_ + "/var/adm/rpc/glb_site.txt").c_str());
  testing::internal::CaptureStdout();
  ASSERT_EQ(Guarded([&] { lb_glb_insert(&e, &st); }), 0u);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "(find_server_nbrd) Error reading '" + root_ +
                                                         "/var/adm/rpc/glb_site.txt', errno=9\n");
  EXPECT_EQ(st, 0x1c010001u);
  EXPECT_TRUE(host_->calls().empty());
}

// A status the call layer did not signal (here a reply refused by the
// stubs) goes on to the caller's handler, from global and local lookups.
TEST_F(LbBrokers, OtherStatusesGoOnToTheCallersHandler) {
  {
    auto hold = host_->lock();
    host_->force_count = 7;
  }
  const uuid_$t nil{};
  lb_$entry_t results[8];
  unsigned32 count = 0, st = 99;
  EXPECT_EQ(Guarded([&] { lb_$lookup_object(&nil, nullptr, 1, &count, results, &st); }), 0x1c000007u);
  const socket_$addr_t at = Ip(kHost, 135);
  EXPECT_EQ(Guarded([&] { lb_$lookup_object_local(&nil, &at, 16, nullptr, 8, &count, results, &st); }), 0x1c000007u);
  EXPECT_EQ(host_->calls('g', 2).size(), 1u) << "not retried";
}

// ---- global lookups

// Results on this host's network come first, in their order; the others
// follow as the swaps leave them, an unusable family included.
TEST_F(LbBrokers, ResultsOnThisHostsNetworkComeFirst) {
  {
    auto hold = host_->lock();
    host_->glb_db = {EntryAt(0, 0x0a141e29, 1), EntryAt(1, 0x7f000005, 2), EntryAt(2, 0x7f000006, 3, socket_$dds),
                     EntryAt(3, 0x7f000009, 4), EntryAt(4, 0x0a141e2a, 5)};
  }
  const uuid_$t nil{};
  lb_$entry_t results[5];
  unsigned32 count = 0, st = 99;
  ASSERT_EQ(Guarded([&] { lb_$lookup_type(&nil, nullptr, 5, &count, results, &st); }), 0u);
  EXPECT_EQ(st, 0u);
  ASSERT_EQ(count, 5u);
  std::vector<int> ports;
  for (const lb_$entry_t &r : results) ports.push_back(r.saddr.data[1]);
  EXPECT_EQ(ports, (std::vector<int>{2, 4, 3, 1, 5}));
}

// Lookups longer than one packet, from a global broker of this runtime.
class LbGlobalServer : public RpcTest {
 protected:
  void SetUp() override {
    RpcTest::SetUp();
    rpc__init();
    old_resolver_ = socket__set_resolver(&kResolver);
    lb__reset_for_tests("/nonexistent");
    ASSERT_TRUE(server_.start(&addr_));
    unsigned32 st;
    lb_$set_glb_address(&addr_, 16, &st);
    ASSERT_EQ(st, 0u);
  }
  void TearDown() override {
    lb__reset_for_tests("/opt/dcelocal");
    socket__set_resolver(old_resolver_);
  }
  GlbServerRun server_;
  socket_$addr_t addr_{};
  const socket_$resolver_t *old_resolver_ = nullptr;
};

TEST_F(LbGlobalServer, AThousandEntriesComeInBatchesOfFourHundred) {
  const std::vector<lb_$entry_t> table = GlbServerTable(1000);
  struct Case {
    unsigned32 last_status;
    unsigned32 status;
  } cases[] = {{0, 0}, {lb_$not_registered, 0}};
  for (const Case &c : cases) {
    {
      std::lock_guard<std::mutex> hold(GlbServer().mutex);
      GlbServer().db = table;
      GlbServer().asked.clear();
      GlbServer().last_status = c.last_status;
    }
    std::vector<lb_$entry_t> results(1000);
    unsigned32 handle = 0, count = 0, st = 99;
    const uuid_$t nil{};
    ASSERT_EQ(Guarded([&] { lb_$lookup_interface(&nil, &handle, 1000, &count, results.data(), &st); }), 0u);
    EXPECT_EQ(st, c.status) << "a broker's not-found after earlier batches";
    ASSERT_EQ(count, 1000u);
    EXPECT_EQ(handle, 0u);
    EXPECT_EQ(Bytes(results.data(), 136 * 1000), Bytes(table.data(), 136 * 1000));
    std::lock_guard<std::mutex> hold(GlbServer().mutex);
    EXPECT_EQ(GlbServer().asked, (std::vector<unsigned32>{400, 400, 200}));
  }
}

}  // namespace
