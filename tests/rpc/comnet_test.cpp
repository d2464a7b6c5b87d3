// Network services and the listener: a server on loopback that takes a
// datagram call and a connection call from the listener through
// select-dispatch and the call threads to its managers; the listener table,
// protocol sequences by name, the listen's statuses and the liveness
// requests passed to the binding's protocol.
#include <arpa/inet.h>
#include <sys/eventfd.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "echo_interface.h"
#include "fake_protocols.h"
#include "rpc/combind.h"
#include "rpc/cominit.h"
#include "rpc/comnet.h"
#include "rpc/comobj.h"
#include "rpc/exc_handling.h"
#include "rpc/rpcstr.h"
#include "rpc/rpcsts.h"
#include "rpc/rpctimer.h"
#include "listen_port.h"
#include "rpc_test.h"

namespace {

const unsigned char *u(const char *text) { return reinterpret_cast<const unsigned char *>(text); }

// The server runs on the test protocols; each test starts from their
// counters at zero and leaves the listener table as it found it.
class Network : public RpcTest {
 protected:
  void SetUp() override {
    RpcTest::SetUp();
    if (!fakeprot::start()) GTEST_SKIP() << fakeprot::kNotRunning;
  }
};

// The port of the server's socket of the protocol sequence.
sockaddr_in loopback(unsigned port) {
  sockaddr_in to = {};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<uint16_t>(port));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return to;
}

rpc_binding_handle_t binding(const std::string &text) {
  rpc_binding_handle_t b = nullptr;
  unsigned32 status;
  rpc_binding_from_string_binding(u(text.c_str()), &b, &status);
  EXPECT_EQ(status, rpc_s_ok) << text;
  return b;
}

TEST_F(Network, ALoopbackServerRunsDatagramAndConnectionCallsOnItsCallThreads) {
  unsigned32 status;
  uuid_t type, object;
  uuid_from_string(u("7c5f4e3a-1111-11d0-8a7a-00a0c9052cd1"), &type, &status);
  uuid_from_string(u("0097d2f2-3a9a-11d0-8a7a-00a0c9052cd1"), &object, &status);
  rpc_server_register_if(&echo::ifspec, nullptr, echo::plain_epv, &status);
  ASSERT_EQ(status, rpc_s_ok);
  rpc_server_register_if(&echo::ifspec, &type, echo::typed_epv, &status);
  ASSERT_EQ(status, rpc_s_ok);
  rpc_object_set_type(&object, &type, &status);
  ASSERT_EQ(status, rpc_s_ok);
  rpc_server_use_protseq(u("ncadg_ip_udp"), 0, &status);
  ASSERT_EQ(status, rpc_s_ok);
  rpc_server_use_protseq(u("ncacn_ip_tcp"), 0, &status);
  ASSERT_EQ(status, rpc_s_ok);
  const unsigned udp = rpctest::binding_port("ncadg_ip_udp");
  const unsigned tcp = rpctest::binding_port("ncacn_ip_tcp");
  ASSERT_NE(udp, 0u);
  ASSERT_NE(tcp, 0u);

  // A client socket of the datagram protocol starts the listener before
  // the server listens: the server sockets are watched, but inactive, and
  // what arrives on them reaches the protocol with the active flag 0.
  rpc_socket_t client_sock;
  ASSERT_EQ(rpc__socket_open(RPC_C_PROTSEQ_ID_NCADG_IP_UDP, &client_sock), RPC_C_SOCKET_OK);
  sockaddr_in any = loopback(0);
  ASSERT_EQ(bind(client_sock, reinterpret_cast<sockaddr *>(&any), sizeof any), 0);
  rpc__network_add_desc(client_sock, FALSE, FALSE, RPC_C_PROTSEQ_ID_NCADG_IP_UDP, nullptr, &status);
  ASSERT_EQ(status, rpc_s_ok);
  int raw = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in to = loopback(udp);
  ASSERT_EQ(sendto(raw, "early", 5, 0, reinterpret_cast<sockaddr *>(&to), sizeof to), 5);
  EXPECT_TRUE(eventually([] { return fakeprot::seen[1].inactive_dispatches == 1; }));
  int early = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in tcp_to = loopback(tcp);
  ASSERT_EQ(connect(early, reinterpret_cast<sockaddr *>(&tcp_to), sizeof tcp_to), 0);
  EXPECT_TRUE(eventually([] { return fakeprot::seen[0].inactive_dispatches == 1; }));
  EXPECT_EQ(fakeprot::seen[1].executed + fakeprot::seen[0].executed, 0);
  close(early);

  unsigned32 listen_status = 1;
  std::thread listener([&] { rpc_server_listen(2, &listen_status); });
  ASSERT_TRUE(eventually([] { return rpc__server_is_listening() != 0; }));

  // A datagram call to the typed object reaches the typed manager, a
  // connection call without object the default one.
  rpc_binding_handle_t dg =
      binding("0097d2f2-3a9a-11d0-8a7a-00a0c9052cd1@ncadg_ip_udp:127.0.0.1[" + std::to_string(udp) + "]");
  rpc_binding_handle_t cn = binding("ncacn_ip_tcp:127.0.0.1[" + std::to_string(tcp) + "]");
  EXPECT_EQ(echo::call(dg, "over datagrams", &status), "typed:over datagrams");
  EXPECT_EQ(status, rpc_s_ok);
  EXPECT_EQ(echo::call(cn, "over a connection", &status), "plain:over a connection");
  EXPECT_EQ(status, rpc_s_ok);
  EXPECT_EQ(fakeprot::seen[1].executed, 1);
  EXPECT_EQ(fakeprot::seen[0].executed, 1);
  EXPECT_EQ(fakeprot::seen[1].queued_executions + fakeprot::seen[0].queued_executions, 0);

  // A deactivation returns once the listener has reloaded: what arrives on
  // the removed socket afterwards is no longer read.
  rpc__network_remove_desc(client_sock, &status);
  EXPECT_EQ(status, rpc_s_ok);
  sockaddr_in client_addr;
  socklen_t len = sizeof client_addr;
  getsockname(client_sock, reinterpret_cast<sockaddr *>(&client_addr), &len);
  ASSERT_EQ(sendto(raw, "late", 4, 0, reinterpret_cast<sockaddr *>(&client_addr), len), 4);
  EXPECT_EQ(echo::call(dg, "again", &status), "typed:again");
  char left[8];
  EXPECT_EQ(recv(client_sock, left, sizeof left, MSG_DONTWAIT), 4) << "the listener read a removed socket";
  rpc__socket_close(client_sock);

  rpc__server_stop_listening(&status);
  EXPECT_EQ(status, rpc_s_ok);
  listener.join();
  EXPECT_EQ(listen_status, rpc_s_ok);
  EXPECT_FALSE(rpc__server_is_listening());
  rpc__server_stop_listening(&status);
  EXPECT_EQ(status, rpc_s_not_listening);

  rpc_binding_free(&dg, &status);
  rpc_binding_free(&cn, &status);
  rpc_object_set_type(&object, nullptr, &status);
  rpc_server_unregister_if(&echo::ifspec, nullptr, &status);
  close(raw);
  cancel_rpc_thread();
  cancel_timer_thread();
  fakeprot::close_sockets();
}

TEST_F(Network, ListenNeedsServerSocketsAndRunsOnce) {
  unsigned32 status;
  rpc_server_listen(1, &status);
  EXPECT_EQ(status, rpc_s_no_protseqs_registered);
  rpc_server_use_protseq(u("ncadg_ip_udp"), 0, &status);
  ASSERT_EQ(status, rpc_s_ok);
  unsigned32 listen_status = 1;
  std::thread listener([&] { rpc_server_listen(1, &listen_status); });
  ASSERT_TRUE(eventually([] { return rpc__server_is_listening() != 0; }));
  rpc_server_listen(1, &status);
  EXPECT_EQ(status, rpc_s_already_listening);
  // Removing the last server socket ends the listen.
  rpc_socket_t sock = rpc_g_listener_state.socks[0].desc;
  rpc__network_remove_desc(sock, &status);
  EXPECT_EQ(status, rpc_s_ok);
  listener.join();
  EXPECT_EQ(listen_status, rpc_s_no_protseqs_registered);
  rpc__network_remove_desc(sock, &status);
  EXPECT_EQ(status, rpc_s_desc_not_registered);
  cancel_rpc_thread();
  fakeprot::close_sockets();
}

TEST_F(Network, AListenThatCannotStartReturnsWhyAndLeavesNothingListening) {
  unsigned32 status;
  rpc_server_use_protseq(u("ncadg_ip_udp"), 0, &status);
  ASSERT_EQ(status, rpc_s_ok);
  // No listener thread can be made (its attributes are no longer valid).
  const dce_pthread_attr_t saved = rpc_g_default_pthread_attr;
  dce_pthread_attr_t deleted = nullptr;
  ASSERT_EQ(dce_pthread_attr_create(&deleted), 0);
  dce_pthread_attr_t handle = deleted;
  ASSERT_EQ(dce_pthread_attr_delete(&handle), 0);
  rpc_g_default_pthread_attr = deleted;
  rpc_server_listen(1, &status);
  rpc_g_default_pthread_attr = saved;
  EXPECT_EQ(status, rpc_s_cthread_create_failed);
  EXPECT_FALSE(rpc__server_is_listening());
  EXPECT_FALSE(rpc_g_listener_state.socks[0].flags & RPC_C_LSOCK_ACTIVE);
  // More call threads than a pool holds.
  rpc_server_listen(0x10000, &status);
  EXPECT_EQ(status, rpc_s_invalid_thread_count);
  EXPECT_FALSE(rpc__server_is_listening());
  // Then a listen starts and ends as usual.
  unsigned32 listen_status = 1;
  std::thread listener([&] { rpc_server_listen(1, &listen_status); });
  ASSERT_TRUE(eventually([] { return rpc__server_is_listening() != 0; }));
  rpc__server_stop_listening(&status);
  EXPECT_EQ(status, rpc_s_ok);
  listener.join();
  EXPECT_EQ(listen_status, rpc_s_ok);
  cancel_rpc_thread();
  fakeprot::close_sockets();
}

// A select-dispatch routine that keeps the listener until let go, then
// looks whether a cancel waits for the thread it runs on.
std::atomic<bool> in_dispatch{false}, let_go{false}, cancel_found{false};
std::atomic<int> dispatched{0};
void holding_dispatch(rpc_socket_t desc, pointer_t, boolean32, unsigned32 *status) {
  uint64_t count;
  EXPECT_EQ(read(desc, &count, sizeof count), static_cast<ssize_t>(sizeof count));
  in_dispatch = true;
  while (!let_go) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const int previous = dce_pthread_setcancel(DCE_CANCEL_ON);
  TRY
    dce_pthread_testcancel();
  CATCH_ALL
    cancel_found = true;
  ENDTRY
  dce_pthread_setcancel(previous);
  dispatched++;
  *status = rpc_s_ok;
}

// The datagram protocol's network vector with its select-dispatch routine
// replaced, for the listener tests; the protocol's own comes back with
// restore() or at the end of the scope.
class DispatchSwap {
 public:
  explicit DispatchSwap(void (*dispatch)(rpc_socket_t, pointer_t, boolean32, unsigned32 *))
      : protocol_(rpc_g_protseq_id[kProtseq].rpc_protocol_id),
        saved_(rpc_g_protocol_id[protocol_].network_epv),
        vector_(*saved_) {
    vector_.network_select_dispatch = dispatch;
    rpc_g_protocol_id[protocol_].network_epv = &vector_;
  }
  ~DispatchSwap() { restore(); }
  DispatchSwap(const DispatchSwap &) = delete;
  DispatchSwap &operator=(const DispatchSwap &) = delete;
  void restore() { rpc_g_protocol_id[protocol_].network_epv = saved_; }
  static constexpr unsigned32 kProtseq = RPC_C_PROTSEQ_ID_NCADG_IP_UDP;

 private:
  unsigned32 protocol_;
  rpc_protocol_network_vector_p_t saved_;
  rpc_protocol_network_vector_t vector_;
};

TEST_F(Network, TheListenerReloadsWithoutCancellingADispatchInProgress) {
  in_dispatch = let_go = cancel_found = false;
  dispatched = 0;
  const unsigned32 protseq = DispatchSwap::kProtseq;
  DispatchSwap swap(holding_dispatch);
  const int first = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK), second = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  ASSERT_GE(first, 0);
  ASSERT_GE(second, 0);
  const uint64_t one = 1;
  // A client socket is watched at once: the first starts the listener.
  unsigned32 status;
  rpc__network_add_desc(first, FALSE, FALSE, protseq, nullptr, &status);
  ASSERT_EQ(status, rpc_s_ok);
  ASSERT_EQ(write(first, &one, sizeof one), static_cast<ssize_t>(sizeof one));
  ASSERT_TRUE(eventually([] { return in_dispatch.load(); }));
  // The second asks the listener, busy dispatching, to reload.
  rpc__network_add_desc(second, FALSE, FALSE, protseq, nullptr, &status);
  ASSERT_EQ(status, rpc_s_ok);
  swap.restore();
  let_go = true;
  ASSERT_TRUE(eventually([] { return dispatched == 1; }));
  ASSERT_EQ(write(second, &one, sizeof one), static_cast<ssize_t>(sizeof one));
  EXPECT_TRUE(eventually([] { return dispatched == 2; }));  // the reload took the second socket up
  EXPECT_FALSE(cancel_found);
  for (int fd : {first, second}) {
    rpc__network_remove_desc(fd, &status);
    EXPECT_EQ(status, rpc_s_ok);
  }
  cancel_rpc_thread();
  close(first);
  close(second);
}

// Counts what is read from an eventfd standing for a socket: by the
// listener, or by the test's own thread holding the claim; and which
// thread the listener runs on.
std::atomic<int> listener_reads{0}, own_reads{0};
std::atomic<pid_t> listener_tid{0};
std::thread::id test_thread;
void counting_dispatch(rpc_socket_t desc, pointer_t, boolean32, unsigned32 *status) {
  uint64_t count;
  if (read(desc, &count, sizeof count) == static_cast<ssize_t>(sizeof count)) {
    if (std::this_thread::get_id() == test_thread) {
      own_reads++;
    } else {
      listener_tid = gettid();
      listener_reads++;
    }
  }
  *status = rpc_s_ok;
}

// A claimable eventfd in the listener's table, read through
// counting_dispatch.
class ClaimedSocket {
 public:
  ClaimedSocket() : swap_(counting_dispatch), fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    test_thread = std::this_thread::get_id();
    listener_reads = 0;
    own_reads = 0;
    unsigned32 status;
    rpc__network_add_claimed_desc(fd_, FALSE, FALSE, DispatchSwap::kProtseq, nullptr, &claim, &status);
    EXPECT_EQ(status, rpc_s_ok);
  }
  ~ClaimedSocket() {
    unsigned32 status;
    rpc__network_remove_desc(fd_, &status);  // when the test has not
    swap_.restore();
    cancel_rpc_thread();
    close(fd_);
  }
  ClaimedSocket(const ClaimedSocket &) = delete;
  ClaimedSocket &operator=(const ClaimedSocket &) = delete;
  int fd() const { return fd_; }
  void send() {
    const uint64_t one = 1;
    ASSERT_EQ(write(fd_, &one, sizeof one), static_cast<ssize_t>(sizeof one));
  }
  // Reads as the claim's holder does.
  void read_own() {
    unsigned32 status;
    rpc__nlsn_select_dispatch(counting_dispatch, fd_, nullptr, TRUE, &status);
  }
  unsigned32 claim = 0;

 private:
  DispatchSwap swap_;
  int fd_;
};

TEST_F(Network, TheListenerLeavesAClaimedSocketToItsReaderAndReadsItAgainOnceReleased) {
  unsigned32 unwatched = 0;
  EXPECT_FALSE(rpc__nlsn_claim_reader(&unwatched, 0));  // never added
  ClaimedSocket sock;
  ASSERT_TRUE(rpc__nlsn_claim_reader(&sock.claim, sock.fd()));
  EXPECT_FALSE(rpc__nlsn_claim_reader(&sock.claim, sock.fd()));  // one reader at a time
  // What arrives while the claim is held is the holder's to read.
  sock.send();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  sock.read_own();
  EXPECT_EQ(own_reads, 1);
  EXPECT_EQ(listener_reads, 0);
  // A datagram still unread at the release goes to the listener at once.
  sock.send();
  rpc__nlsn_release_reader(&sock.claim, sock.fd());
  EXPECT_TRUE(eventually([] { return listener_reads == 1; }));
  // Released, the socket is the listener's again.
  sock.send();
  EXPECT_TRUE(eventually([] { return listener_reads == 2; }));
  EXPECT_EQ(own_reads, 1);
  EXPECT_EQ(__atomic_load_n(&sock.claim, __ATOMIC_ACQUIRE), RPC_C_READER_WATCHED);
  unsigned32 status;
  rpc__network_remove_desc(sock.fd(), &status);
  EXPECT_EQ(status, rpc_s_ok);
  EXPECT_FALSE(rpc__nlsn_claim_reader(&sock.claim, sock.fd()));  // taken out
}

// The kernel's count of the times the thread went to sleep, read once it
// sleeps.
long sleeps_of(pid_t tid) {
  const std::string task = "/proc/self/task/" + std::to_string(tid);
  auto read_file = [](const std::string &path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  EXPECT_TRUE(eventually([&] {
    const std::string stat = read_file(task + "/stat");
    const size_t end = stat.rfind(')');
    return end != std::string::npos && stat.compare(end + 1, 3, " S ") == 0;
  }));
  const std::string status = read_file(task + "/status");
  const size_t at = status.find("voluntary_ctxt_switches:");
  return at == std::string::npos ? -1 : std::stol(status.substr(at + 24));
}

TEST_F(Network, AClaimHoldersDatagramsLeaveTheListenerAsleep) {
  ClaimedSocket sock;
  sock.send();
  ASSERT_TRUE(eventually([] { return listener_reads == 1; }));
  const long before = sleeps_of(listener_tid);
  ASSERT_GE(before, 0);
  constexpr int kCalls = 50;
  for (int i = 0; i < kCalls; i++) {
    ASSERT_TRUE(rpc__nlsn_claim_reader(&sock.claim, sock.fd())) << i;
    sock.send();
    sock.read_own();
    rpc__nlsn_release_reader(&sock.claim, sock.fd());
  }
  EXPECT_EQ(own_reads, kCalls);
  EXPECT_EQ(sleeps_of(listener_tid), before);
  EXPECT_EQ(listener_reads, 1);
}

TEST_F(Network, TheListenerTableHoldsSixtyFourSockets) {
  unsigned32 status;
  std::vector<int> socks;
  for (int i = 0; i < RPC_C_SERVER_MAX_SOCKETS; i++) {
    socks.push_back(socket(AF_INET, SOCK_DGRAM, 0));
    rpc__network_add_desc(socks.back(), TRUE, TRUE, RPC_C_PROTSEQ_ID_NCADG_IP_UDP, nullptr, &status);
    ASSERT_EQ(status, rpc_s_ok) << i;
  }
  int extra = socket(AF_INET, SOCK_DGRAM, 0);
  rpc__network_add_desc(extra, TRUE, TRUE, RPC_C_PROTSEQ_ID_NCADG_IP_UDP, nullptr, &status);
  EXPECT_EQ(status, rpc_s_max_descs_exceeded);
  // Private data is pointer-sized and found by socket.
  int marker = 0;
  rpc__network_set_priv_info(socks[10], &marker, &status);
  EXPECT_EQ(status, rpc_s_ok);
  pointer_t priv = nullptr;
  rpc__network_inq_priv_info(socks[10], &priv, &status);
  EXPECT_EQ(priv, &marker);
  rpc__network_inq_priv_info(extra, &priv, &status);
  EXPECT_EQ(status, rpc_s_desc_not_registered);
  // A freed slot is taken again, and the table fills up again after it.
  rpc__network_remove_desc(socks[10], &status);
  EXPECT_EQ(status, rpc_s_ok);
  rpc__network_add_desc(extra, TRUE, TRUE, RPC_C_PROTSEQ_ID_NCADG_IP_UDP, nullptr, &status);
  EXPECT_EQ(status, rpc_s_ok);
  EXPECT_EQ(rpc_g_listener_state.socks[10].desc, extra);
  // The table left as the test found it, for what runs after it.
  close(socks[10]);
  socks[10] = extra;
  for (int s : socks) {
    rpc__network_remove_desc(s, &status);
    EXPECT_EQ(status, rpc_s_ok);
    close(s);
  }
  EXPECT_EQ(rpc_g_listener_state.num_desc, 0);
}

TEST_F(Network, ProtocolSequencesByName) {
  const struct {
    const char *name;
    unsigned32 id, status;
  } cases[] = {
      {"ncacn_ip_tcp", RPC_C_PROTSEQ_ID_NCACN_IP_TCP, rpc_s_ok},
      {"ncadg_ip_udp", RPC_C_PROTSEQ_ID_NCADG_IP_UDP, rpc_s_ok},
      {"ip", RPC_C_PROTSEQ_ID_NCADG_IP_UDP, rpc_s_ok},
      {"dds", 0xffffffffu, rpc_s_protseq_not_supported},
      {"ncadg_ipx", 0xffffffffu, rpc_s_protseq_not_supported},
      {"ncadg_netbios", 0xffffffffu, rpc_s_protseq_not_supported},
      {"ncacn_osi_dna", 0xffffffffu, rpc_s_protseq_not_supported},
      {"ncacn_ip_tcpx", 0xffffffffu, rpc_s_invalid_rpc_protseq},
      {"", 0xffffffffu, rpc_s_invalid_rpc_protseq},
  };
  for (const auto &c : cases) {
    unsigned32 status;
    EXPECT_EQ(rpc__network_protseq_id_from_name(u(c.name), &status), c.id) << c.name;
    EXPECT_EQ(status, c.status) << c.name;
    EXPECT_EQ(rpc_network_is_protseq_valid(u(c.name), &status), c.status == rpc_s_ok) << c.name;
  }
  rpc_protseq_vector_p_t vector = nullptr;
  unsigned32 status;
  rpc_network_inq_protseqs(&vector, &status);
  ASSERT_EQ(status, rpc_s_ok);
  ASSERT_EQ(vector->count, 2u);
  EXPECT_STREQ(reinterpret_cast<char *>(vector->protseq[0]), "ncacn_ip_tcp");
  EXPECT_STREQ(reinterpret_cast<char *>(vector->protseq[1]), "ncadg_ip_udp");
  rpc_protseq_vector_free(&vector, &status);
  EXPECT_EQ(vector, nullptr);
  unsigned8 id;
  unsigned32 major, minor;
  rpc__network_inq_prot_version(RPC_C_PROTSEQ_ID_NCADG_IP_UDP, &id, &major, &minor, &status);
  EXPECT_EQ(status, rpc_s_ok);
  EXPECT_EQ(id, 10);
  EXPECT_EQ(major, 4u);
  rpc__network_inq_prot_version(RPC_C_PROTSEQ_ID_NCADG_IPX, &id, &major, &minor, &status);
  EXPECT_EQ(status, rpc_s_protseq_not_supported);
}

TEST(NetworkWithoutProtocols, NoProtocolSequenceIsSupported) {
  dce_pthread_init();
  if (rpc__is_initialized()) GTEST_SKIP() << kStartedBefore;
  in_child_process([] {
    rpc_g_protocol_id[RPC_C_PROTOCOL_ID_NCADG].prot_init = nullptr;  // the datagram row's own
    rpc_g_protocol_id[RPC_C_PROTOCOL_ID_NCACN].prot_init = nullptr;  // the connection row's own
    rpc__init();
    rpc_protseq_vector_p_t vector = reinterpret_cast<rpc_protseq_vector_p_t>(1);
    unsigned32 status;
    rpc_network_inq_protseqs(&vector, &status);
    EXPECT_EQ(status, rpc_s_no_protseqs);
    EXPECT_EQ(vector, nullptr);
    rpc_server_use_protseq(u("ncacn_ip_tcp"), 0, &status);
    EXPECT_EQ(status, rpc_s_protseq_not_supported);
  });
}

TEST_F(Network, WellKnownEndpointsChooseTheProtocolSequencesUsed) {
  // The interface names an endpoint for the connection sequence only, with
  // escapes that the string-binding reader removes.
  unsigned32 status = rpc_s_cant_bind_socket;
  std::string port, escaped;
  rpc_endpoint_vector_elt_t endpoints[] = {
      {reinterpret_cast<unsigned_char_p_t>(const_cast<char *>("ncadg_ipx")),
       reinterpret_cast<unsigned_char_p_t>(const_cast<char *>("1"))},
      {reinterpret_cast<unsigned_char_p_t>(const_cast<char *>("ncacn_ip_tcp")), nullptr}};
  rpc_if_rep_t ifspec = echo::ifspec;
  ifspec.endpoint_vector = {2, endpoints};
  // A port that was free a moment ago; another program on the machine may
  // take it meanwhile, and then another is tried.
  for (int tries = 0; tries < 8 && status == rpc_s_cant_bind_socket; tries++) {
    int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in any = loopback(0);
    ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr *>(&any), sizeof any), 0);
    socklen_t len = sizeof any;
    getsockname(probe, reinterpret_cast<sockaddr *>(&any), &len);
    close(probe);
    port = std::to_string(ntohs(any.sin_port));
    escaped.clear();
    for (char c : port) escaped += std::string("\\") + c;
    endpoints[1].endpoint = reinterpret_cast<unsigned_char_p_t>(escaped.data());
    rpc_server_use_all_protseqs_if(0, &ifspec, &status);
  }
  EXPECT_EQ(status, rpc_s_ok);
  EXPECT_EQ(rpc_g_listener_state.num_desc, 1);
  EXPECT_EQ(rpc_g_listener_state.socks[0].protseq_id, RPC_C_PROTSEQ_ID_NCACN_IP_TCP);
  EXPECT_FALSE(rpc_g_listener_state.socks[0].flags & RPC_C_LSOCK_DYNAMIC);
  EXPECT_EQ(rpctest::binding_port("ncacn_ip_tcp"), static_cast<unsigned>(std::stoi(port)));
  // The datagram sequence has no well-known endpoint here.
  unsigned_char_p_t endpoint = nullptr;
  rpc__if_inq_endpoint(&ifspec, RPC_C_PROTSEQ_ID_NCADG_IP_UDP, &endpoint, &status);
  EXPECT_EQ(status, rpc_s_endpoint_not_found);
  // A connection sequence on a well-known endpoint takes five calls at most.
  rpc_server_use_protseq_if(u("ncacn_ip_tcp"), 6, &ifspec, &status);
  EXPECT_EQ(status, rpc_s_max_calls_too_large);
  fakeprot::close_sockets();
}

TEST_F(Network, EndpointEscapesAreDroppedUnlessDoubled) {
  // A single backslash goes; a doubled one reaches the family as one, which
  // no IP port reads.
  unsigned32 status;
  rpc__network_use_protseq(u("ncadg_ip_udp"), 0, u("0\\"), &status);
  EXPECT_EQ(status, rpc_s_ok);
  EXPECT_EQ(rpc_g_listener_state.num_desc, 1);
  rpc__network_use_protseq(u("ncadg_ip_udp"), 0, u("0\\\\"), &status);
  EXPECT_EQ(status, rpc_s_invalid_endpoint_format);
  rpc__network_use_protseq(u("nonesuch"), 0, nullptr, &status);
  EXPECT_EQ(status, rpc_s_invalid_rpc_protseq);
  fakeprot::close_sockets();
}

TEST_F(Network, LivenessRequestsReachTheBindingsProtocol) {
  unsigned32 status;
  rpc__network_mon(nullptr, nullptr, nullptr, &status);
  EXPECT_EQ(status, rpc_s_invalid_binding);
  rpc_binding_handle_t b = binding("ncadg_ip_udp:127.0.0.1[5000]");
  rpc__network_mon(b, nullptr, nullptr, &status);
  EXPECT_EQ(status, rpc_s_ok);
  EXPECT_EQ(fakeprot::seen[1].monitors, 1);
  rpc__network_stop_mon(b, nullptr, &status);
  EXPECT_EQ(fakeprot::seen[1].monitors, 0);
  rpc__network_maint(b, &status);
  EXPECT_EQ(fakeprot::seen[1].maints, 1);
  rpc__network_stop_maint(b, &status);
  EXPECT_EQ(fakeprot::seen[1].maints, 0);
  rpc_binding_free(&b, &status);
}

}  // namespace
