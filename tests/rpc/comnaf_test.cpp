// Protocol sequences and address families: what start-up finds usable, the
// protocol table's pass, dispatch to the families, and the port-range
// restriction with its round-robin walk.
#include <stdlib.h>
#include <string.h>

#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "fake_protocols.h"
#include "rpc/cominit.h"
#include "rpc/comnaf.h"
#include "rpc/comnet.h"
#include "rpc/comprot.h"
#include "rpc/rpcconfig.h"
#include "rpc/rpcmem.h"
#include "rpc/rpcstr.h"
#include "rpc/rpcsts.h"
#include "rpc/win32/winsock.h"
#include "rpc_test.h"
#include "tests/testfolder.h"

namespace {

// Some tests change the process's protocol, family and sequence tables,
// which a started runtime's threads read: those skip once it was started.
// Port restrictions a test installed are lifted after it.
// What a test changed is put back unless the runtime runs at its end: it
// had its first start in the test, from the tables as the test left them,
// and goes on with them.
class Naf : public RpcTest {
 protected:
  void SetUp() override {
    RpcTest::SetUp();
    setenv("XDG_CONFIG_HOME", TestFolder("comnaf").c_str(), 1);
    started_before_ = rpc__is_initialized();
    memcpy(protocols_, rpc_g_protocol_id, sizeof protocols_);
    memcpy(families_, rpc_g_naf_id, sizeof families_);
    memcpy(sequences_, rpc_g_protseq_id, sizeof sequences_);
  }
  void TearDown() override {
    lift_port_restrictions();
    if (rpc__is_initialized()) return;
    memcpy(rpc_g_protocol_id, protocols_, sizeof protocols_);
    memcpy(rpc_g_naf_id, families_, sizeof families_);
    memcpy(rpc_g_protseq_id, sequences_, sizeof sequences_);
  }
  // Whether the runtime was started before the test (a start in the test
  // is then no first start).
  bool started_before() const { return started_before_; }

 private:
  bool started_before_ = false;
  rpc_protocol_table_entry_t protocols_[RPC_C_PROTOCOL_ID_MAX];
  rpc_naf_id_elt_t families_[RPC_C_NAF_ID_MAX];
  rpc_protseq_id_elt_t sequences_[RPC_C_PROTSEQ_ID_MAX];
};

std::vector<unsigned32> supported_protseqs() {
  std::vector<unsigned32> ids;
  for (const rpc_protseq_id_elt_t &row : rpc_g_protseq_id)
    if (row.supported) ids.push_back(row.rpc_protseq_id);
  return ids;
}

const unsigned char *uc(const char *text) {
  return reinterpret_cast<const unsigned char *>(text);
}

TEST_F(Naf, RowsAreIndexedByTheirIdsAndNameTheirFamilies) {
  for (unsigned32 i = 0; i < RPC_C_PROTSEQ_ID_MAX; i++) {
    EXPECT_EQ(rpc_g_protseq_id[i].rpc_protseq_id, i);
    EXPECT_LT(rpc_g_protseq_id[i].naf_id, static_cast<unsigned32>(RPC_C_NAF_ID_MAX));
    EXPECT_LT(rpc_g_protseq_id[i].rpc_protocol_id, static_cast<unsigned32>(RPC_C_PROTOCOL_ID_MAX));
  }
  for (unsigned32 i = 0; i < RPC_C_NAF_ID_MAX; i++) EXPECT_EQ(rpc_g_naf_id[i].naf_id, i);
  EXPECT_STREQ(rpc_g_protseq_id[RPC_C_PROTSEQ_ID_NCADG_IP_UDP].rpc_protseq, "ncadg_ip_udp");
  EXPECT_EQ(rpc_g_protocol_id[1].rpc_protocol_id, 1u);
}

TEST_F(Naf, WithoutProtocolsStartUpFindsOnlyTheIpFamilyAndNoProtocolSequence) {
  if (started_before()) GTEST_SKIP() << kStartedBefore;
  in_child_process([] {
    rpc_g_protocol_id[RPC_C_PROTOCOL_ID_NCADG].prot_init = nullptr;  // the datagram row's own
    rpc_g_protocol_id[RPC_C_PROTOCOL_ID_NCACN].prot_init = nullptr;  // the connection row's own
    rpc__init();
    EXPECT_NE(rpc_g_naf_id[RPC_C_NAF_ID_IP].epv, nullptr);
    EXPECT_EQ(rpc_g_naf_id[RPC_C_NAF_ID_IPX].naf_init, nullptr);
    EXPECT_EQ(rpc_g_naf_id[RPC_C_NAF_ID_NB].naf_init, nullptr);
    EXPECT_FALSE(RPC_PROTOCOL_INQ_SUPPORTED(0));
    EXPECT_FALSE(RPC_PROTOCOL_INQ_SUPPORTED(1));
    EXPECT_FALSE(RPC_PROTOCOL_INQ_SUPPORTED(2));
    EXPECT_TRUE(supported_protseqs().empty());
    unsigned8 id;
    unsigned32 major, minor, st;
    rpc__network_inq_prot_version(RPC_C_PROTSEQ_ID_NCACN_IP_TCP, &id, &major, &minor, &st);
    EXPECT_EQ(st, rpc_s_protseq_not_supported);
    rpc__network_inq_prot_version(99, &id, &major, &minor, &st);
    EXPECT_EQ(st, rpc_s_protseq_not_supported);
  });
}

TEST_F(Naf, WithBothProtocolsOnlyTheIpSequencesAreSupportedWhateverTheConfigurationSays) {
  if (started_before()) GTEST_SKIP() << kStartedBefore;
  ASSERT_EQ(rpc__config_write_string("IPXSupport", "True"), 0);
  ASSERT_EQ(rpc__config_write_string("NetBIOSSupport", "True"), 0);
  fakeprot::install();
  rpc__init();
  EXPECT_EQ(fakeprot::init_calls, 2);
  EXPECT_EQ(supported_protseqs(),
            (std::vector<unsigned32>{RPC_C_PROTSEQ_ID_NCACN_IP_TCP, RPC_C_PROTSEQ_ID_NCADG_IP_UDP}));
  struct Case {
    unsigned32 protseq;
    unsigned8 id;
    unsigned32 major;
  };
  for (const Case &c :
       {Case{RPC_C_PROTSEQ_ID_NCACN_IP_TCP, 11, 5}, Case{RPC_C_PROTSEQ_ID_NCADG_IP_UDP, 10, 4}}) {
    unsigned8 id = 0;
    unsigned32 major = 0, minor = 9, st;
    rpc__network_inq_prot_version(c.protseq, &id, &major, &minor, &st);
    EXPECT_EQ(st, rpc_s_ok);
    EXPECT_EQ(id, c.id);
    EXPECT_EQ(major, c.major);
    EXPECT_EQ(minor, 0u);
  }
  // Every use of the IPX and NetBIOS sequences is refused as unsupported.
  rpc_addr_p_t addr = nullptr;
  unsigned32 st;
  rpc__naf_addr_alloc(RPC_C_PROTSEQ_ID_NCADG_IPX, RPC_C_NAF_ID_IPX, nullptr, nullptr, nullptr, &addr, &st);
  EXPECT_EQ(st, rpc_s_protseq_not_supported);
  EXPECT_EQ(addr, nullptr);
  unsigned_char_p_t port = nullptr;
  rpc__naf_get_next_restricted_port(RPC_C_PROTSEQ_ID_NCADG_NETBIOS, &port, &st);
  EXPECT_EQ(st, rpc_s_protseq_not_supported);
}

TEST_F(Naf, AProtocolNoUsableSequenceWantsLosesItsInitRoutine) {
  if (started_before()) GTEST_SKIP() << kStartedBefore;
  fakeprot::install();
  // As when every family's probe fails.
  for (unsigned32 naf : {RPC_C_NAF_ID_IP, RPC_C_NAF_ID_IPX, RPC_C_NAF_ID_NB})
    rpc_g_naf_id[naf].naf_init = nullptr;
  rpc__prot_table_init();
  EXPECT_EQ(fakeprot::init_calls, 0);
  EXPECT_FALSE(RPC_PROTOCOL_INQ_SUPPORTED(0));
  EXPECT_FALSE(RPC_PROTOCOL_INQ_SUPPORTED(1));
}

void failing_init(rpc_protocol_call_vector_p_t *, rpc_protocol_mgmt_vector_p_t *,
                  rpc_protocol_binding_vector_p_t *, rpc_protocol_network_vector_p_t *,
                  rpc_prot_fork_handler_fn_t *, unsigned32 *status) {
  *status = 0x16c9a0ff;
}

TEST_F(Naf, AFailingProtocolInitEndsTheProcess) {
  if (started_before()) GTEST_SKIP() << kStartedBefore;
  rpc_g_protocol_id[RPC_C_PROTOCOL_ID_NCADG].prot_init = failing_init;
  EXPECT_DEATH(rpc__init(),
               "\\(rpc__init\\) prot_init failed; status = 0x16c9a0ff\n"
               "\\(rpc\\) \\*\\*\\* FATAL ERROR \"\\(rpc__init\\)\" at cominit\\\\[0-9]+ \\*\\*\\*");
}

TEST_F(Naf, DispatchReachesPresentFamiliesOnly) {
  rpc__init();
  unsigned32 st;
  EXPECT_TRUE(rpc__naf_addr_compare(nullptr, nullptr, &st));
  EXPECT_EQ(st, rpc_s_ok);
  rpc_addr_p_t a = nullptr;
  rpc__naf_addr_alloc(RPC_C_PROTSEQ_ID_NCADG_IP_UDP, RPC_C_NAF_ID_IP, uc("135"), uc("10.0.0.1"), nullptr, &a,
                      &st);
  ASSERT_EQ(st, rpc_s_ok);
  EXPECT_FALSE(rpc__naf_addr_compare(a, nullptr, &st));
  EXPECT_FALSE(rpc__naf_addr_compare(nullptr, a, &st));
  EXPECT_TRUE(rpc__naf_addr_compare(a, a, &st));

  // Families that are not present, or unknown, are refused.
  rpc__naf_addr_alloc(0, RPC_C_NAF_ID_DNET, nullptr, nullptr, nullptr, &a, &st);
  EXPECT_EQ(st, rpc_s_protseq_not_supported);
  rpc__naf_addr_alloc(0, 400, nullptr, nullptr, nullptr, &a, &st);
  EXPECT_EQ(st, rpc_s_protseq_not_supported);
  rpc_sockaddr_t strange = {3, {1, 2}};
  rpc_addr_p_t other = nullptr;
  rpc__naf_addr_from_sa(&strange, 4, &other, &st);
  ASSERT_EQ(st, rpc_s_ok);
  EXPECT_EQ(other->len, 4u);
  EXPECT_EQ(other->rpc_protseq_id, 0u);
  EXPECT_EQ(other->sa.data[1], 2);
  rpc__naf_addr_set_endpoint(uc("1"), &other, &st);
  EXPECT_EQ(st, rpc_s_protseq_not_supported);
  EXPECT_FALSE(rpc__naf_addr_compare(other, a, &st));
  EXPECT_EQ(st, rpc_s_protseq_not_supported);
  // ... yet its record still goes back to memory.
  rpc__naf_addr_free(&other, &st);
  EXPECT_EQ(st, rpc_s_ok);
  EXPECT_EQ(other, nullptr);
  rpc__naf_addr_free(&a, &st);
}

TEST_F(Naf, OvercopyReusesARecordWithRoomAndReplacesOneWithout) {
  rpc__init();
  unsigned32 st;
  rpc_addr_p_t src = nullptr, dst = nullptr;
  rpc__naf_addr_alloc(RPC_C_PROTSEQ_ID_NCACN_IP_TCP, RPC_C_NAF_ID_IP, uc("2000"), uc("127.0.0.1"), nullptr,
                      &src, &st);
  rpc__naf_addr_alloc(RPC_C_PROTSEQ_ID_NCADG_IP_UDP, RPC_C_NAF_ID_IP, nullptr, nullptr, nullptr, &dst, &st);
  rpc_addr_p_t record = dst;
  rpc__naf_addr_overcopy(src, &dst, &st);
  EXPECT_EQ(st, rpc_s_ok);
  EXPECT_EQ(dst, record);
  EXPECT_EQ(dst->rpc_protseq_id, static_cast<unsigned32>(RPC_C_PROTSEQ_ID_NCACN_IP_TCP));
  EXPECT_TRUE(rpc__naf_addr_compare(src, dst, &st));

  rpc_sockaddr_t small_sa = {RPC_C_NAF_ID_IP, {}};
  rpc_addr_p_t small = nullptr;
  rpc__naf_addr_from_sa(&small_sa, 2, &small, &st);
  rpc__naf_addr_overcopy(src, &small, &st);
  EXPECT_EQ(st, rpc_s_ok);
  EXPECT_EQ(small->len, 16u);
  EXPECT_TRUE(rpc__naf_addr_compare(src, small, &st));

  rpc_addr_vector_p_t vector = static_cast<rpc_addr_vector_p_t>(
      rpc__mem_alloc(sizeof(rpc_addr_vector_t) + 2 * sizeof(rpc_addr_p_t), 48));
  vector->len = 3;
  vector->addrs[0] = src;
  vector->addrs[2] = small;  // slot 1 stays empty
  rpc__naf_addr_vector_free(&vector, &st);
  EXPECT_EQ(vector, nullptr);
  rpc__naf_addr_free(&dst, &st);
}

TEST_F(Naf, SocketsTellTheirFamilyAndProtocolSequence) {
  rpc__init();
  struct Case {
    unsigned32 type;
    unsigned32 protseq;
  };
  for (const Case &c : {Case{RPC_C_NETWORK_IF_ID_DGRAM, RPC_C_PROTSEQ_ID_NCADG_IP_UDP},
                        Case{RPC_C_NETWORK_IF_ID_STREAM, RPC_C_PROTSEQ_ID_NCACN_IP_TCP}}) {
    rpc_socket_t s;
    ASSERT_EQ(rpc__socket_open_basic(RPC_C_NAF_ID_IP, c.type, 0, &s), 0);
    unsigned32 naf = 0, st, protseq = 0;
    rpc__naf_desc_inq_naf_id(s, &naf, &st);
    EXPECT_EQ(st, rpc_s_ok);
    EXPECT_EQ(naf, static_cast<unsigned32>(RPC_C_NAF_ID_IP));
    rpc__naf_desc_inq_protseq_id(s, 99, &protseq, &st);  // the protocol given is replaced by the socket's
    EXPECT_EQ(st, rpc_s_ok);
    EXPECT_EQ(protseq, c.protseq);
    rpc__socket_close(s);
  }
  unsigned32 naf, st;
  rpc__naf_desc_inq_naf_id(-1, &naf, &st);
  EXPECT_EQ(st, rpc_s_cant_inq_socket);
}

// Installs the ranges as the IP family reads them.
unsigned32 restrict_ports(unsigned32 protseq, std::vector<std::pair<const char *, const char *>> ranges) {
  std::vector<const unsigned char *> lows, highs;
  for (auto &r : ranges) {
    lows.push_back(uc(r.first));
    highs.push_back(uc(r.second));
  }
  unsigned32 st;
  rpc__naf_set_port_restriction(protseq, static_cast<unsigned32>(ranges.size()), lows.data(), highs.data(),
                                &st);
  return st;
}

std::string next_port(unsigned32 protseq, unsigned32 *st) {
  unsigned_char_p_t text = nullptr;
  rpc__naf_get_next_restricted_port(protseq, &text, st);
  std::string s = text ? reinterpret_cast<char *>(text) : "";
  unsigned32 ignored;
  rpc_string_free(&text, &ignored);
  return s;
}

TEST_F(Naf, RestrictedPortsAreWalkedRoundRobinOverAllRanges) {
  rpc__init();
  const unsigned32 tcp = RPC_C_PROTSEQ_ID_NCACN_IP_TCP;
  unsigned32 st;
  EXPECT_EQ(next_port(tcp, &st), "");
  EXPECT_EQ(st, rpc_s_invalid_arg);

  ASSERT_EQ(restrict_ports(tcp, {{"5000", "5001"}, {"6000", "6000"}}), rpc_s_ok);
  rpc_port_restriction_list_p_t list = rpc_g_protseq_id[tcp].port_restriction;
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->n_tries, 3u);
  // The starting point is random within the ranges; start at range 1.
  EXPECT_LT(list->current_range_element, 2u);
  list->current_range_element = 1;
  list->current_port_id = 6000;
  std::vector<std::string> walk;
  for (int i = 0; i < 4; i++) walk.push_back(next_port(tcp, &st));
  EXPECT_EQ(walk, (std::vector<std::string>{"6000", "5000", "5001", "6000"}));

  EXPECT_EQ(restrict_ports(tcp, {{"7000", "7001"}}), rpc_s_port_restriction_set);
}

TEST_F(Naf, MalformedRangesInstallNoRestriction) {
  rpc__init();
  const unsigned32 udp = RPC_C_PROTSEQ_ID_NCADG_IP_UDP;
  const std::vector<std::pair<const char *, const char *>> bad[] = {
      {{"5001", "5000"}},               // low above high
      {{"5000", "50a0"}},               // not a number
      {{"", "5000"}},                   // empty
      {{"5000", "70000"}},              // not a port
      {{"5000", "5001"}, {"-1", "2"}},  // the second range
      {},                               // no range at all
  };
  for (const auto &ranges : bad) {
    EXPECT_EQ(restrict_ports(udp, ranges), rpc_s_invalid_endpoint_format);
    EXPECT_EQ(rpc_g_protseq_id[udp].port_restriction, nullptr);
  }
}

TEST_F(Naf, ThreadsTakingPortsAtOnceGetEachPortEquallyOften) {
  rpc__init();
  const unsigned32 udp = RPC_C_PROTSEQ_ID_NCADG_IP_UDP;
  ASSERT_EQ(restrict_ports(udp, {{"7000", "7009"}}), rpc_s_ok);
  std::map<std::string, int> counts;
  std::mutex m;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; t++)
    threads.emplace_back([&] {
      for (int i = 0; i < 250; i++) {
        unsigned32 st;
        std::string p = next_port(udp, &st);
        std::lock_guard<std::mutex> lock(m);
        counts[p]++;
      }
    });
  for (auto &t : threads) t.join();
  ASSERT_EQ(counts.size(), 10u);
  for (const auto &c : counts) EXPECT_EQ(c.second, 100) << c.first;
}

}  // namespace
