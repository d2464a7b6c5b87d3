// Binding handles and string bindings: parse and compose as tables, round
// trips through bindings on loopback addresses, references, reset, copies,
// objects, a client binding from a server's, the server's own bindings, and
// the refusals of handles that are not client bindings.
#include <arpa/inet.h>
#include <atomic>
#include <string>
#include <thread>

#include "fake_protocols.h"
#include "listen_port.h"
#include "rpc/combind.h"
#include "rpc/comcall.h"
#include "rpc/cominit.h"
#include "rpc/comnet.h"
#include "rpc/rpcstr.h"
#include "rpc/rpcsts.h"
#include "rpc_test.h"
#include "tests/sanitizers.h"

namespace {

const unsigned char *u(const char *text) { return reinterpret_cast<const unsigned char *>(text); }
std::string s(const unsigned char *text) { return text ? reinterpret_cast<const char *>(text) : "(null)"; }

// The protocol slots' work is counted by the test protocols: the cases
// that read the counts or the protocols' own records skip when an earlier
// start in the process made other rows.
class Bindings : public RpcTest {
 protected:
  void SetUp() override {
    RpcTest::SetUp();
    stand_ins_ = fakeprot::start();
  }
  bool stand_ins_ = false;

  rpc_binding_handle_t from(const char *text) {
    rpc_binding_handle_t b = nullptr;
    unsigned32 status;
    rpc_binding_from_string_binding(u(text), &b, &status);
    EXPECT_EQ(status, rpc_s_ok) << text;
    return b;
  }

  std::string text_of(rpc_binding_handle_t b) {
    unsigned_char_p_t text = nullptr;
    unsigned32 status;
    rpc_binding_to_string_binding(b, &text, &status);
    EXPECT_EQ(status, rpc_s_ok);
    std::string result = s(text);
    rpc_string_free(&text, &status);
    return result;
  }

  void release(rpc_binding_handle_t *b) {
    unsigned32 status;
    rpc_binding_free(b, &status);
    EXPECT_EQ(status, rpc_s_ok);
    EXPECT_EQ(*b, nullptr);
  }
};

struct ParseCase {
  const char *text;
  unsigned32 status;
  const char *object = nullptr, *protseq = nullptr, *netaddr = nullptr, *endpoint = nullptr, *options = nullptr;
};

TEST_F(Bindings, ParseSplitsEveryPartAndRefusesMalformedTexts) {
  const ParseCase cases[] = {
      {"ncacn_ip_tcp:host[1234,timeout=5]", 0, "", "ncacn_ip_tcp", "host", "1234", "timeout=5"},
      {"ncacn_ip_tcp:host[endpoint=1234]", 0, "", "ncacn_ip_tcp", "host", "1234", ""},
      {"ncacn_ip_tcp:host[end=1234,a=1,b=2]", 0, "", "ncacn_ip_tcp", "host", "1234", "a=1,b=2"},
      {"ncacn_ip_tcp:host[ e=1234]", 0, "", "ncacn_ip_tcp", "host", "1234", ""},
      {"ncacn_ip_tcp:host[=1234]", 0, "", "ncacn_ip_tcp", "host", "1234", ""},
      {"ncacn_ip_tcp:host[timeout=5,1234]", 0, "", "ncacn_ip_tcp", "host", "1234", "timeout=5"},
      {"host", 0, "", "", "host", "", ""},
      {"ncadg_ip_udp:", 0, "", "ncadg_ip_udp", "", "", ""},
      {"ncacn_ip_tcp:host[]", 0, "", "ncacn_ip_tcp", "host", "", ""},
      {"0097d2f2-3a9a-11d0-8a7a-00a0c9052cd1@ncadg_ip_udp:127.0.0.1[5000]", 0,
       "0097d2f2-3a9a-11d0-8a7a-00a0c9052cd1", "ncadg_ip_udp", "127.0.0.1", "5000", ""},
      // Blanks and tabs go, unless escaped; escapes stay outside the
      // endpoint, whose backslashes are all removed.
      {" ncacn_ip_tcp :\thost [ 12 34 ]", 0, "", "ncacn_ip_tcp", "host", "1234", ""},
      {"p:ho\\:st[12\\,34,o\\=x=1]", 0, "", "p", "ho\\:st", "12,34", "o\\=x=1"},
      {"p:a\\ b", 0, "", "p", "a\\ b", "", ""},
      {"p:h\\", 0, "", "p", "h\\", "", ""},
      {"p\\@q:h", 0, "", "p\\@q", "h", "", ""},
      // Two endpoints, an unterminated list, a trailing backslash inside it.
      {"ncacn_ip_tcp:host[1234,5678]", rpc_s_invalid_string_binding},
      {"ncacn_ip_tcp:host[1234,endpoint=5678]", rpc_s_invalid_string_binding},
      {"ncacn_ip_tcp:host[1234", rpc_s_invalid_string_binding},
      {"ncacn_ip_tcp:host[1234,a=1", rpc_s_invalid_string_binding},
      {"ncacn_ip_tcp:host[12\\", rpc_s_invalid_string_binding},
      {"ncacn_ip_tcp:host[1]x", rpc_s_invalid_string_binding},
  };
  for (const ParseCase &c : cases) {
    unsigned_char_p_t object = nullptr, protseq = nullptr, netaddr = nullptr, endpoint = nullptr,
                      options = nullptr;
    unsigned32 status;
    rpc_string_binding_parse(u(c.text), &object, &protseq, &netaddr, &endpoint, &options, &status);
    EXPECT_EQ(status, c.status) << c.text;
    if (c.status != rpc_s_ok) {
      // Every output made so far is freed again.
      EXPECT_EQ(object, nullptr) << c.text;
      EXPECT_EQ(protseq, nullptr) << c.text;
      EXPECT_EQ(netaddr, nullptr) << c.text;
      EXPECT_EQ(endpoint, nullptr) << c.text;
      EXPECT_EQ(options, nullptr) << c.text;
      continue;
    }
    EXPECT_EQ(s(object), c.object) << c.text;
    EXPECT_EQ(s(protseq), c.protseq) << c.text;
    EXPECT_EQ(s(netaddr), c.netaddr) << c.text;
    EXPECT_EQ(s(endpoint), c.endpoint) << c.text;
    EXPECT_EQ(s(options), c.options) << c.text;
    for (unsigned_char_p_t *out : {&object, &protseq, &netaddr, &endpoint, &options}) rpc_string_free(out, &status);
  }
}

TEST_F(Bindings, ParseFillsOnlyTheOutputsAskedForAndRefusesNull) {
  unsigned_char_p_t endpoint = nullptr;
  unsigned32 status;
  rpc_string_binding_parse(nullptr, nullptr, nullptr, nullptr, &endpoint, nullptr, &status);
  EXPECT_EQ(status, rpc_s_invalid_string_binding);
  // Without the endpoint asked for, an unterminated list is skipped.
  unsigned_char_p_t netaddr = nullptr;
  rpc_string_binding_parse(u("ncacn_ip_tcp:host[1234"), nullptr, nullptr, &netaddr, nullptr, nullptr, &status);
  EXPECT_EQ(status, rpc_s_ok);
  EXPECT_EQ(s(netaddr), "host");
  rpc_string_free(&netaddr, &status);
  rpc_string_binding_parse(u("p:h[9,o=1]"), nullptr, nullptr, nullptr, &endpoint, nullptr, &status);
  EXPECT_EQ(status, rpc_s_ok);
  EXPECT_EQ(s(endpoint), "9");
  rpc_string_free(&endpoint, &status);
}

struct ComposeCase {
  const char *object, *protseq, *netaddr, *endpoint, *options;
  const char *text;
};

TEST_F(Bindings, ComposeJoinsThePartsGiven) {
  const ComposeCase cases[] = {
      {nullptr, "ncacn_ip_tcp", nullptr, nullptr, nullptr, "ncacn_ip_tcp:"},
      {"0097d2f2-3a9a-11d0-8a7a-00a0c9052cd1", "ncadg_ip_udp", "127.0.0.1", "5000", "a=1",
       "0097d2f2-3a9a-11d0-8a7a-00a0c9052cd1@ncadg_ip_udp:127.0.0.1[5000,a=1]"},
      {"", "p", "h", "", "", "p:h[]"},
      {nullptr, "p", "h", "9", "", "p:h[9]"},
      {nullptr, "p", "h", nullptr, "a=1", "p:h[a=1]"},
      {nullptr, "", "h", nullptr, nullptr, ":h"},
      {nullptr, nullptr, nullptr, nullptr, nullptr, ""},
      // Nothing is escaped.
      {nullptr, "p", "a:b", "x]", nullptr, "p:a:b[x]]"},
  };
  for (const ComposeCase &c : cases) {
    unsigned_char_p_t text = nullptr;
    unsigned32 status;
    rpc_string_binding_compose(u(c.object ? c.object : ""), c.protseq ? u(c.protseq) : nullptr,
                               c.netaddr ? u(c.netaddr) : nullptr, c.endpoint ? u(c.endpoint) : nullptr,
                               c.options ? u(c.options) : nullptr, &text, &status);
    EXPECT_EQ(status, rpc_s_ok);
    EXPECT_EQ(s(text), c.text);
    rpc_string_free(&text, &status);
  }
  unsigned32 status = 1;
  rpc_string_binding_compose(nullptr, u("p"), nullptr, nullptr, nullptr, nullptr, &status);
  EXPECT_EQ(status, rpc_s_ok);
}

TEST_F(Bindings, StringBindingsComeBackFromTheirBindings) {
  const char *round_trips[] = {
      "ncacn_ip_tcp:127.0.0.1[1234]",
      "ncadg_ip_udp:127.0.0.1[5000]",
      "0097d2f2-3a9a-11d0-8a7a-00a0c9052cd1@ncadg_ip_udp:127.0.0.1[5000]",
  };
  for (const char *text : round_trips) {
    rpc_binding_handle_t b = from(text);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(text_of(b), text);
    EXPECT_FALSE(b->addr_is_dynamic) << "an endpoint was named";
    EXPECT_TRUE(b->addr_has_endpoint);
    release(&b);
  }
  // Without endpoint the bracketed part is still there, empty.
  rpc_binding_handle_t b = from("ncacn_ip_tcp:127.0.0.1");
  EXPECT_EQ(text_of(b), "ncacn_ip_tcp:127.0.0.1[]");
  EXPECT_TRUE(b->addr_is_dynamic);
  EXPECT_FALSE(b->addr_has_endpoint);
  release(&b);
  // Without a network address the binding names this host.
  b = from("ncacn_ip_tcp:[99]");
  std::string text = text_of(b);
  ASSERT_EQ(text.rfind("ncacn_ip_tcp:", 0), 0u) << text;
  std::string host = text.substr(13, text.find('[') - 13);
  in_addr parsed;
  EXPECT_EQ(inet_pton(AF_INET, host.c_str(), &parsed), 1) << text;
  EXPECT_NE(host, "0.0.0.0");
  EXPECT_EQ(text.substr(text.find('[')), "[99]");
  release(&b);
}

TEST_F(Bindings, FromStringBindingRefusesWhatItCannotUse) {
  const struct {
    const char *text;
    unsigned32 status;
  } cases[] = {
      {"nonesuch:127.0.0.1[1]", rpc_s_invalid_rpc_protseq},
      {"ncadg_ipx:00000000.000000000000[1]", rpc_s_protseq_not_supported},
      {"127.0.0.1", rpc_s_invalid_rpc_protseq},
      {"not-a-uuid@ncacn_ip_tcp:127.0.0.1[1]", uuid_s_invalid_string_uuid},
      {"ncacn_ip_tcp:127.0.0.1[1,2]", rpc_s_invalid_string_binding},
      {"ncacn_ip_tcp:#nohost[1]", rpc_s_inval_net_addr},
  };
  for (const auto &c : cases) {
    rpc_binding_handle_t b = reinterpret_cast<rpc_binding_handle_t>(1);
    unsigned32 status;
    rpc_binding_from_string_binding(u(c.text), &b, &status);
    EXPECT_EQ(status, c.status) << c.text;
    EXPECT_EQ(b, nullptr) << c.text;
  }
}

TEST_F(Bindings, HandleCopiesShareTheRecordUntilTheLastReferenceGoes) {
  if (!stand_ins_) GTEST_SKIP() << fakeprot::kNotRunning;
  rpc_binding_handle_t b = from("ncacn_ip_tcp:127.0.0.1[1234]");
  rpc_binding_handle_t other = nullptr;
  unsigned32 status;
  rpc_binding_handle_copy(b, &other, &status);
  ASSERT_EQ(status, rpc_s_ok);
  EXPECT_TRUE(rpc_binding_handle_equal(b, other, &status));
  EXPECT_EQ(b->refcnt, 2);
  int frees = fakeprot::seen[0].binding_frees;
  release(&b);
  EXPECT_EQ(fakeprot::seen[0].binding_frees, frees);
  EXPECT_EQ(text_of(other), "ncacn_ip_tcp:127.0.0.1[1234]");
  release(&other);
  EXPECT_EQ(fakeprot::seen[0].binding_frees, frees + 1);
}

TEST_F(Bindings, NoCopyTakesTheCountPastItsLimit) {
  rpc_binding_handle_t b = from("ncacn_ip_tcp:127.0.0.1[1234]");
  unsigned32 status;
  rpc_binding_handle_t copy;
  for (int i = 1; i < RPC_C_BINDING_MAX_REFS; i++) rpc_binding_handle_copy(b, &copy, &status);
  EXPECT_EQ(b->refcnt, RPC_C_BINDING_MAX_REFS);
  copy = nullptr;
  rpc_binding_handle_copy(b, &copy, &status);
  EXPECT_EQ(status, rpc_s_binding_refs_exhausted);
  EXPECT_EQ(copy, nullptr);
  EXPECT_EQ(b->refcnt, RPC_C_BINDING_MAX_REFS);
  for (int i = 1; i < RPC_C_BINDING_MAX_REFS; i++) {
    copy = b;
    rpc_binding_free(&copy, &status);
  }
  EXPECT_EQ(b->refcnt, 1);
  release(&b);
}

TEST_F(Bindings, ResetForgetsTheEndpointOnlyWhenThereIsOne) {
  if (!stand_ins_) GTEST_SKIP() << fakeprot::kNotRunning;
  rpc_binding_handle_t b = from("ncadg_ip_udp:127.0.0.1[5000]");
  unsigned32 status;
  b->bound_server_instance = 1;
  rpc_binding_reset(b, &status);
  EXPECT_EQ(status, rpc_s_ok);
  EXPECT_EQ(text_of(b), "ncadg_ip_udp:127.0.0.1[]");
  EXPECT_FALSE(b->addr_has_endpoint);
  EXPECT_FALSE(b->bound_server_instance);
  EXPECT_EQ(fakeprot::seen[1].resets, 1);
  rpc_binding_reset(b, &status);  // nothing to forget now
  EXPECT_EQ(status, rpc_s_ok);
  EXPECT_EQ(fakeprot::seen[1].resets, 1);
  release(&b);
}

TEST_F(Bindings, CopyMakesANewRecordWithTheSourcesSettings) {
  if (!stand_ins_) GTEST_SKIP() << fakeprot::kNotRunning;
  rpc_binding_handle_t b = from("0097d2f2-3a9a-11d0-8a7a-00a0c9052cd1@ncadg_ip_udp:127.0.0.1[5000]");
  reinterpret_cast<fakeprot::DgBinding *>(b)->flags = 1;
  b->timeout = 9;
  b->call_timeout_time = 77;
  rpc_binding_handle_t copy = nullptr;
  unsigned32 status;
  rpc_binding_copy(b, &copy, &status);
  ASSERT_EQ(status, rpc_s_ok);
  EXPECT_NE(copy, b);
  EXPECT_EQ(text_of(copy), text_of(b));
  EXPECT_EQ(copy->timeout, 9u);
  EXPECT_EQ(copy->call_timeout_time, 77u);
  EXPECT_EQ(copy->refcnt, 1);
  EXPECT_EQ(reinterpret_cast<fakeprot::DgBinding *>(copy)->flags, 1u);  // the protocol's copy slot ran
  release(&copy);
  release(&b);
}

TEST_F(Bindings, ObjectsAreSetThroughTheChangedSlotAndReadBack) {
  if (!stand_ins_) GTEST_SKIP() << fakeprot::kNotRunning;
  rpc_binding_handle_t b = from("ncacn_ip_tcp:127.0.0.1[1234]");
  uuid_t object, read;
  unsigned32 status;
  uuid_from_string(u("0097d2f2-3a9a-11d0-8a7a-00a0c9052cd1"), &object, &status);
  rpc_binding_set_object(b, &object, &status);
  EXPECT_EQ(status, rpc_s_ok);
  EXPECT_EQ(fakeprot::seen[0].changed, 1);
  rpc_binding_inq_object(b, &read, &status);
  EXPECT_TRUE(uuid_equal(&read, &object, &status));
  EXPECT_EQ(text_of(b), "0097d2f2-3a9a-11d0-8a7a-00a0c9052cd1@ncacn_ip_tcp:127.0.0.1[1234]");
  rpc_binding_set_object(b, nullptr, &status);
  rpc_binding_inq_object(b, &read, &status);
  EXPECT_TRUE(uuid_is_nil(&read, &status));
  release(&b);
}

TEST_F(Bindings, ServerBindingsGiveClientBindingsWithoutEndpoint) {
  rpc_binding_handle_t client = from("0097d2f2-3a9a-11d0-8a7a-00a0c9052cd1@ncacn_ip_tcp:127.0.0.1[1234]");
  // The protocols make server bindings for calling clients.
  rpc_addr_p_t addr = nullptr;
  unsigned32 status;
  rpc__naf_addr_copy(client->rpc_addr, &addr, &status);
  rpc_binding_rep_p_t server = rpc__binding_alloc(TRUE, &client->obj, RPC_C_PROTOCOL_ID_NCACN, addr, &status);
  ASSERT_NE(server, nullptr);
  server->timeout = 3;
  rpc_binding_handle_t back = nullptr;
  rpc_binding_server_from_client(server, &back, &status);
  ASSERT_EQ(status, rpc_s_ok);
  EXPECT_FALSE(back->is_server);
  EXPECT_EQ(back->timeout, 3u);
  EXPECT_EQ(text_of(back), "0097d2f2-3a9a-11d0-8a7a-00a0c9052cd1@ncacn_ip_tcp:127.0.0.1[]");
  // A client binding is refused there, and a server binding where only
  // client bindings are taken.
  rpc_binding_handle_t none = nullptr;
  rpc_binding_server_to_client(client, &none, &status);
  EXPECT_EQ(status, rpc_s_wrong_kind_of_binding);
  rpc_binding_handle_t server_handle = server;
  rpc_binding_free(&server_handle, &status);
  EXPECT_EQ(status, rpc_s_wrong_kind_of_binding);
  rpc_binding_reset(server, &status);
  EXPECT_EQ(status, rpc_s_wrong_kind_of_binding);
  rpc__binding_free(&server, &status);
  release(&back);
  release(&client);
}

TEST_F(Bindings, HandlesThatAreNoBindingsAreRefused) {
  if (!stand_ins_) GTEST_SKIP() << fakeprot::kNotRunning;
  unsigned32 status;
  uuid_t object;
  rpc_binding_inq_object(nullptr, &object, &status);
  EXPECT_EQ(status, rpc_s_invalid_binding);
  rpc_binding_handle_t b = from("ncacn_ip_tcp:127.0.0.1[1234]");
  // A protocol id past the table, and a protocol that is not present.
  b->protocol_id = 2;
  rpc_binding_inq_object(b, &object, &status);
  EXPECT_EQ(status, rpc_s_invalid_binding);
  b->protocol_id = RPC_C_PROTOCOL_ID_NCACN;
  rpc_g_protocol_id[RPC_C_PROTOCOL_ID_NCACN].prot_init = nullptr;
  rpc_binding_inq_object(b, &object, &status);
  EXPECT_EQ(status, rpc_s_invalid_binding);
  fakeprot::install();
  // A binding of another fork generation is checked across the fork first.
  b->fork_count = 5;
  rpc_binding_inq_object(b, &object, &status);
  EXPECT_EQ(status, rpc_s_ok);
  EXPECT_EQ(fakeprot::seen[0].cross_forks, 1);
  EXPECT_EQ(b->fork_count, rpc_g_fork_count);
  rpc_binding_vector_p_t vector = nullptr;
  rpc_binding_vector_free(&vector, &status);
  EXPECT_EQ(status, rpc_s_invalid_arg);
  release(&b);
}

TEST_F(Bindings, TheServersBindingsNameItsSockets) {
  if (!stand_ins_) GTEST_SKIP() << fakeprot::kNotRunning;
  rpc_binding_vector_p_t vector = nullptr;
  unsigned32 status;
  rpc_server_inq_bindings(&vector, &status);
  EXPECT_EQ(status, rpc_s_no_bindings);
  EXPECT_EQ(vector, nullptr);
  rpc_server_use_protseq(u("ncadg_ip_udp"), 0, &status);
  ASSERT_EQ(status, rpc_s_ok);
  rpc_server_use_protseq(u("ncacn_ip_tcp"), 10, &status);  // two listening sockets
  ASSERT_EQ(status, rpc_s_ok);
  rpc_server_inq_bindings(&vector, &status);
  ASSERT_EQ(status, rpc_s_ok);
  ASSERT_EQ(vector->count, 3u);
  for (unsigned32 i = 0; i < vector->count; i++) {
    rpc_binding_handle_t b = vector->binding_h[i];
    EXPECT_FALSE(b->is_server);
    EXPECT_TRUE(b->addr_is_dynamic);
    EXPECT_TRUE(b->addr_has_endpoint);
    std::string text = text_of(b);
    EXPECT_EQ(text.rfind(i == 0 ? "ncadg_ip_udp:" : "ncacn_ip_tcp:", 0), 0u) << text;
    EXPECT_NE(text.find('['), std::string::npos);
    EXPECT_NE(text.substr(text.find('[')), "[]") << text;
  }
  rpc_binding_vector_free(&vector, &status);
  EXPECT_EQ(status, rpc_s_ok);
  EXPECT_EQ(vector, nullptr);
  fakeprot::close_sockets();
}

// A server asks its bindings (as it does to register them) while its first
// datagram call makes the process's client socket: the one takes the
// listener's mutex and makes bindings, the other holds the global mutex
// and registers its socket with the listener. In fresh processes, each
// bound so that a hang fails the row, the two are started together; every
// process must end. Under the thread sanitizer a process that takes the
// two mutexes against their order reports it.
void ask_bindings_beside_the_first_datagram_call() {
  dce_pthread_init();
  unsigned32 status;
  rpc_server_use_protseq(u("ncacn_ip_tcp"), 1, &status);
  if (status != rpc_s_ok) _exit(2);
  rpc_server_use_protseq(u("ncadg_ip_udp"), 1, &status);
  if (status != rpc_s_ok) _exit(3);
  const std::string text =
      "ncadg_ip_udp:127.0.0.1[" + std::to_string(rpctest::server_port(RPC_C_PROTOCOL_ID_NCADG)) + "]";
  rpc_binding_handle_t binding = nullptr;
  rpc_binding_from_string_binding(u(text.c_str()), &binding, &status);
  if (status != rpc_s_ok) _exit(4);
  std::atomic<int> ready{0};
  auto line_up = [&] {
    ready++;
    while (ready.load() < 2) std::this_thread::yield();
  };
  std::thread asker([&] {
    line_up();
    for (int i = 0; i < 20; i++) {
      rpc_binding_vector_p_t vector = nullptr;
      unsigned32 st;
      rpc_server_inq_bindings(&vector, &st);
      if (st != rpc_s_ok) _exit(5);
      rpc_binding_vector_free(&vector, &st);
    }
  });
  std::thread caller([&] {
    rpc_if_rep_t ifspec{};
    ifspec.ifspec_vers = 1;
    ifspec.opcnt = 1;
    ifspec.vers = 1;
    ifspec.id = {0x5ea1b0b5, 0x1, 0x2, 0x3, 0x4, {5, 6, 7, 8, 9, 10}};
    line_up();
    rpc_call_handle_t call = nullptr;
    rpc_transfer_syntax_p_t syntax = nullptr;
    unsigned32 st;
    rpc_comm_start_call(binding, 0, &ifspec, 0, &call, &syntax, &st);
    if (st != rpc_s_ok) _exit(6);
    // The call has made the socket; the process ends without sending it.
  });
  asker.join();
  caller.join();
}

TEST(ServerBindings, AskedBesideTheFirstDatagramCallEveryFreshProcessEnds) {
  if (rpc__is_initialized())
    GTEST_SKIP() << "the runtime was started before this test: run it in a process of its own";
  // The sanitizer sees the two orders in any one process that runs both
  // paths; without it, a process hangs only when the two meet.
#if defined(PONTAL_TEST_TSAN)
  constexpr int kProcesses = 3;
#else
  constexpr int kProcesses = 20;
#endif
  for (int i = 0; i < kProcesses; i++) {
    const int status = bounded_child(ask_bindings_beside_the_first_datagram_call, 30);
    EXPECT_TRUE(ended_well(status)) << "process " << i << " " << child_end(status);
  }
}

}  // namespace
