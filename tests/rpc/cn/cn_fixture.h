// Shared by the connection protocol's test suites: a fixture that starts
// the runtime with the test protocol rows and the protocol's lists, and a
// fake authentication module installed in one row of the authentication
// table (tests only) whose connection-protocol hooks count their calls.
#ifndef TESTS_RPC_CN_CN_FIXTURE_H
#define TESTS_RPC_CN_CN_FIXTURE_H

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "../fake_protocols.h"
#include "../rpc_test.h"
#include "cn_pdu.h"
#include "rpc/cn/cnassoc.h"
#include "rpc/cn/cnauth.h"
#include "rpc/cn/cnpkt.h"
#include "rpc/cn/cngrp.h"
#include "rpc/cn/cninit.h"
#include "rpc/cn/cnnet.h"
#include "rpc/comauth.h"
#include "rpc/comcall.h"
#include "rpc/comif.h"
#include "rpc/cominit.h"
#include "rpc/comnet.h"
#include "rpc/dce_time.h"
#include "rpc/rpclist.h"
#include "rpc/rpcmem.h"
#include "rpc/rpcmutex.h"
#include "rpc/rpctimer.h"

namespace cntest {

// How many threads the process has now.
inline int LiveThreads() {
  int n = 0;
  if (DIR *d = opendir("/proc/self/task")) {
    while (dirent *e = readdir(d))
      if (e->d_name[0] != '.') n++;
    closedir(d);
  }
  return n;
}

// What a command (tshark) prints on its standard output.
inline std::string Shell(const std::string &command) {
  std::string out;
  if (FILE *p = popen(command.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

// A server stub's reading of its request: the piece in elt and every piece
// still to come appended to *into, each buffer given back; the status of
// the receive that failed, or rpc_s_ok.
inline unsigned32 ReceiveRest(rpc_call_handle_t call, rpc_iovector_elt_t *elt, Bytes *into) {
  unsigned32 st = rpc_s_ok;
  for (;;) {
    if (elt->data_len) into->insert(into->end(), elt->data_addr, elt->data_addr + elt->data_len);
    bool empty = elt->data_len == 0 && !elt->buff_addr;
    if (elt->buff_dealloc && elt->buff_addr) elt->buff_dealloc(elt->buff_addr);
    if (empty) return st;
    rpc_comm_receive(call, elt, &st);
    if (st != rpc_s_ok) return st;
  }
}

// Points *binding (freed first when set) at the server on TCP port `port`
// of the loopback.
inline void BindTcp(rpc_binding_handle_t *binding, unsigned port) {
  unsigned32 st;
  if (*binding) rpc_binding_free(binding, &st);
  std::string text = "ncacn_ip_tcp:127.0.0.1[" + std::to_string(port) + "]";
  rpc_binding_from_string_binding(reinterpret_cast<const unsigned char *>(text.c_str()), binding, &st);
  ASSERT_EQ(st, rpc_s_ok);
}

// Takes what a lookaside list keeps (association blocks or buffers that
// earlier tests in this process gave back) off it for its scope and gives
// them back at its end: a list hands out its oldest element first. Made
// and ended with the global mutex held when global_held says so.
class SetAsideKept {
 public:
  explicit SetAsideKept(rpc_list_desc_t *list, bool global_held = false) : list_(list), global_held_(global_held) {
    Lock();
    while (list_->cur_size > 0) kept_.push_back(rpc__list_element_alloc(list_, FALSE));
    Unlock();
  }
  ~SetAsideKept() {
    Lock();
    for (pointer_t element : kept_) rpc__list_element_free(list_, element);
    Unlock();
  }
  SetAsideKept(const SetAsideKept &) = delete;
  SetAsideKept &operator=(const SetAsideKept &) = delete;

 private:
  void Lock() {
    if (!global_held_) RPC_MUTEX_LOCK(rpc_g_global_mutex);
  }
  void Unlock() {
    if (!global_held_) RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  }
  rpc_list_desc_t *list_;
  bool global_held_;
  std::vector<pointer_t> kept_;
};

// The runtime's timer thread starts once a process, with the runtime, and
// a test that ends it leaves the tests after it in the process without the
// timers it runs (a cancel's time-out among them).
inline bool timer_thread_ended = false;
inline void EndTimerThread() {
  cancel_timer_thread();
  timer_thread_ended = true;
}
constexpr const char *kNoTimerThread =
    "an earlier test in this process ended the runtime's timer thread, which this test's time-out needs: run it in a "
    "process of its own";

class CnTest : public RpcTest {
 protected:
  void SetUp() override {
    RpcTest::SetUp();
    // The datagram row is the tests' stand-in; the connection row is the
    // protocol itself.
    fakeprot::install();
    rpc_g_protocol_id[RPC_C_PROTOCOL_ID_NCACN].prot_init = rpc__cn_init;
    rpc__init();
  }
};

// The address 127.0.0.1 with the port as endpoint (0: none).
inline rpc_addr_p_t Loopback(unsigned port) {
  unsigned32 st;
  rpc_addr_p_t addr = nullptr;
  std::string ep = std::to_string(port);
  rpc__naf_addr_alloc(RPC_C_PROTSEQ_ID_NCACN_IP_TCP, rpc_g_protseq_id[RPC_C_PROTSEQ_ID_NCACN_IP_TCP].naf_id,
                      port ? reinterpret_cast<const unsigned char *>(ep.c_str()) : nullptr,
                      reinterpret_cast<const unsigned char *>("127.0.0.1"), nullptr, &addr, &st);
  EXPECT_EQ(st, rpc_s_ok);
  return addr;
}

// Registers a test interface of the uuid and version (major in the low
// half) whose only transfer syntax is *xfer.
inline void RegisterTestIf(rpc_if_rep_t *r, const uuid_t &id, unsigned32 version, rpc_syntax_id_t *xfer) {
  static pointer_t mgr[1] = {reinterpret_cast<pointer_t>(1)};
  r->ifspec_vers = 1;
  r->opcnt = 1;
  r->vers = version;
  r->id = id;
  r->stub_rtl_if_vers = 2;
  r->syntax_vector = {1, xfer};
  unsigned32 st = 1;
  rpc_server_register_if(r, nullptr, mgr, &st);
  ASSERT_EQ(st, rpc_s_ok);
}

// A server on loopback: the runtime's real listener accepting connections
// with the connection protocol's network vector in the test row, on an
// ephemeral port; clients are plain TCP sockets.
class CnServer : public CnTest {
 protected:
  unsigned port = 0;
  std::thread listener;
  unsigned32 listen_status = 1;
  // Started under the fake clock, the reclaim timers never act on their own
  // (the tests run the reclaimer's passes themselves).
  bool fake_clock = false;
  unsigned32 call_threads = 2;
  // The listening sockets this server's start added, taken out and closed
  // when it ends.
  std::vector<rpc_socket_t> own_sockets;
  // The receivers' own read and call hand-over, put back (when an earlier
  // test in this process left its own in) as the fixture is made, before
  // a fixture puts its own in: receivers still running read them, so they
  // are not changed when a test ends.
  bool default_hooks = [] {
    if (rpc_g_cn_socket_read != rpc__cn_socket_read) rpc_g_cn_socket_read = rpc__cn_socket_read;
    if (rpc_g_cn_call_dispatch != nullptr) rpc_g_cn_call_dispatch = nullptr;
    return true;
  }();

  void SetUp() override {
    if (fake_clock) dce_time_use_fake(1000000, 0);
    CnTest::SetUp();
    fakeprot::cn_network = rpc_g_cn_network_epv;
    unsigned32 st;
    // Sockets of earlier tests in this process may still be listed: the
    // server's is the one this start adds.
    std::vector<rpc_socket_t> before = ListeningSockets();
    rpc_server_use_protseq(reinterpret_cast<const unsigned char *>("ncacn_ip_tcp"), 1, &st);
    ASSERT_EQ(st, rpc_s_ok);
    for (rpc_socket_t s : ListeningSockets()) {
      if (std::find(before.begin(), before.end(), s) != before.end()) continue;
      own_sockets.push_back(s);
      sockaddr_in a = {};
      socklen_t len = sizeof a;
      getsockname(s, reinterpret_cast<sockaddr *>(&a), &len);
      if (!port) port = ntohs(a.sin_port);
    }
    ASSERT_NE(port, 0u);
    listener = std::thread([this] { rpc_server_listen(call_threads, &listen_status); });
    ASSERT_TRUE(eventually([] { return rpc__server_is_listening() != 0; }));
  }

  void TearDown() override {
    unsigned32 st;
    rpc__server_stop_listening(&st);
    if (listener.joinable()) listener.join();
    cancel_rpc_thread();
    EndTimerThread();
    if (dce_time_is_fake()) dce_time_use_real();
    for (rpc_socket_t s : own_sockets) {
      rpc__network_remove_desc(s, &st);
      rpc__socket_close(s);
    }
    own_sockets.clear();
  }

  // The listed sockets of the connection protocol.
  static std::vector<rpc_socket_t> ListeningSockets() {
    std::vector<rpc_socket_t> out;
    RPC_MUTEX_LOCK(rpc_g_listener_state.mutex);
    for (unsigned i = 0; i < rpc_g_listener_state.high_water; i++) {
      const rpc_listener_sock_t &s = rpc_g_listener_state.socks[i];
      if ((s.flags & RPC_C_LSOCK_BUSY) && s.protocol_id == RPC_C_PROTOCOL_ID_NCACN) out.push_back(s.desc);
    }
    RPC_MUTEX_UNLOCK(rpc_g_listener_state.mutex);
    return out;
  }

  int Connect() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr *>(&to), sizeof to), 0);
    return fd;
  }

  static bool Send(int fd, const Bytes &b) { return fakeprot::write_all(fd, b.data(), b.size()); }

  // Waits until every association of the server's groups has finished
  // its last event (its answer may be on the wire before its machine has
  // left the action that sent it).
  static bool ServerSettled() {
    return eventually([] {
      RPC_MUTEX_LOCK(rpc_g_global_mutex);
      bool settled = true;
      for (unsigned i = 0; i < rpc_g_cn_assoc_grp_tbl.grp_count; i++) {
        rpc_cn_assoc_grp_p_t g = rpc_g_cn_assoc_grp_tbl.assoc_grp_vector[i];
        if (!(g->flags & RPC_C_CN_ASSOC_GRP_SERVER)) continue;
        for (auto *a = static_cast<rpc_cn_assoc_p_t>(g->assocs.first); a; a = static_cast<rpc_cn_assoc_p_t>(a->link.next))
          if (a->state.cur_state != RPC_C_SERVER_ASSOC_OPEN || (a->conn_flags & RPC_C_CN_ASSOC_SEND_IN_PROGRESS))
            settled = false;
      }
      RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
      return settled;
    });
  }

  // True when the server closed the connection (end of file or a reset)
  // within the wait limit.
  static bool ClosedByServer(int fd) {
    char buf[64];
    for (;;) {
      if (!fakeprot::wait_readable(fd)) return false;
      ssize_t n = recv(fd, buf, sizeof buf, 0);
      if (n <= 0) return true;
    }
  }
};

// The fake module: wire id 10 in row 1.
constexpr unsigned32 kFakeRow = 1;
constexpr unsigned8 kFakeWireId = 10;

struct FakeModule {
  unsigned32 verify_status = 0;  // the verdict on a client's bind
  unsigned32 server_verify_status = 0;  // a client's verdict on the server's answer
  int client_reqs = 0;
  int contexts = 0;              // module contexts alive
  int recv_checks = 0;
  int swaps = 0;
  unsigned8 *swapped_trailer = nullptr;
  int pre_sends = 0;
  unsigned32 pre_send_status = 0;
  Bytes replacement;  // handed back by pre-send when not empty
  int pre_calls = 0;
  unsigned32 call_check_status = 0;             // the verdict on a client's call start
  unsigned32 packet_status[20] = {};            // the check's verdict on call packets, by type
  int packet_checks[20] = {};                   // call packets checked, by type
};
inline FakeModule fake_module;

inline void fake_swap_trailer(unsigned8 *, unsigned16, unsigned8 *trailer) {
  fake_module.swaps++;
  fake_module.swapped_trailer = trailer;
}

inline void fake_pre_send(rpc_cn_sec_block_t *, rpc_cn_sec_context_t *, rpc_cn_iov_pair_t *, unsigned32,
                          rpc_cn_iov_pair_t *out, unsigned32 *status) {
  fake_module.pre_sends++;
  *status = fake_module.pre_send_status;
  out->base = nullptr;
  out->len = 0;
  if (*status == 0 && !fake_module.replacement.empty()) {
    out->base = static_cast<unsigned8 *>(rpc__mem_alloc(fake_module.replacement.size(), RPC_C_MEM_CN_PRE_SEND));
    memcpy(out->base, fake_module.replacement.data(), fake_module.replacement.size());
    out->len = static_cast<unsigned32>(fake_module.replacement.size());
  }
}

// The server's hooks: one server auth info the module keeps for every
// bind (holding a reference of its own, taken once: each security context
// made with it takes another, and the module has no free routine), module
// contexts counted, the client's verdict from verify_status, and an
// answer's auth value of AA BB CC DD (EE BB CC DD after a refused
// verification).
inline rpc_auth_info_t fake_server_info = {};
inline void fake_create_info(unsigned32 level, rpc_auth_info_p_t *info, unsigned32 *status) {
  unsigned16 none = 0;
  std::atomic_ref<unsigned16>(fake_server_info.refcount).compare_exchange_strong(none, 1);
  fake_server_info.authn_level = level;
  fake_server_info.authn_protocol = 1;
  fake_server_info.is_server = 1;
  *info = &fake_server_info;
  *status = 0;
}
inline void fake_get_prot_info(rpc_auth_info_p_t, pointer_t *cn_info, unsigned32 *status) {
  *cn_info = new pointer_t[2]();
  fake_module.contexts++;
  *status = 0;
}
inline void fake_free_context(rpc_auth_info_p_t, pointer_t *cn_info) {
  delete[] static_cast<pointer_t *>(*cn_info);
  *cn_info = nullptr;
  fake_module.contexts--;
}
inline void fake_trailer_crc(pointer_t, unsigned16, unsigned32 *crc) { *crc = 0xc0ffee; }
inline void fake_vfy_client_req(rpc_cn_sec_block_t *, rpc_cn_sec_context_t *, pointer_t, unsigned16,
                                unsigned32 *status) {
  *status = fake_module.verify_status;
}
inline void fake_recv_check(rpc_cn_sec_block_t *, rpc_cn_sec_context_t *, unsigned8 *pkt, unsigned32, unsigned16,
                            unsigned8 *, boolean32, unsigned32 *status) {
  fake_module.recv_checks++;
  *status = 0;
  unsigned8 ptype = pkt[2];
  if (ptype < 20) {
    fake_module.packet_checks[ptype]++;
    *status = fake_module.packet_status[ptype];
  }
}
// The call hooks: a call start judged by call_check_status; every call
// packet's auth value is the five bytes 5A 5B 5C 5D 5E.
constexpr unsigned8 kFakeCallValue[5] = {0x5a, 0x5b, 0x5c, 0x5d, 0x5e};
inline void fake_call_check(rpc_auth_info_p_t, unsigned32 *status) { *status = fake_module.call_check_status; }
inline void fake_pre_call(rpc_cn_sec_block_t *, rpc_cn_sec_context_t *, pointer_t value, unsigned32 *len,
                          unsigned32 *status) {
  fake_module.pre_calls++;
  memcpy(value, kFakeCallValue, sizeof kFakeCallValue);
  *len = sizeof kFakeCallValue;
  *status = 0;
}
inline void fake_build_server_resp(unsigned32 v, rpc_cn_sec_block_t *, rpc_cn_sec_context_t *, pointer_t, unsigned16,
                                   pointer_t value, unsigned32 *len) {
  const unsigned8 answer[4] = {static_cast<unsigned8>(v == 0 ? 0xaa : 0xee), 0xbb, 0xcc, 0xdd};
  memcpy(value, answer, sizeof answer);
  *len = sizeof answer;
}
inline boolean32 fake_needs_auth3(void) { return FALSE; }
// The client's hooks: an auth value of 11 22 33 44 in binds and alter
// contexts, the server's answer judged by server_verify_status.
inline void fake_build_client_req(rpc_cn_sec_block_t *, rpc_cn_sec_context_t *, pointer_t value, unsigned32 *len,
                                  unsigned32 *status) {
  const unsigned8 req[4] = {0x11, 0x22, 0x33, 0x44};
  memcpy(value, req, sizeof req);
  *len = sizeof req;
  fake_module.client_reqs++;
  *status = 0;
}
inline void fake_verify_server_resp(rpc_cn_sec_block_t *, rpc_cn_sec_context_t *, pointer_t, unsigned16,
                                    unsigned32 *status) {
  *status = fake_module.server_verify_status;
}
inline boolean32 fake_creds_stale(rpc_cn_sec_context_t *, unsigned32 *status) {
  *status = 0;
  return FALSE;
}

inline rpc_cn_auth_epv_t fake_cn_epv = [] {
  rpc_cn_auth_epv_t epv = {};
  epv.needs_auth3 = fake_needs_auth3;
  epv.build_client_req = fake_build_client_req;
  epv.verify_server_resp = fake_verify_server_resp;
  epv.creds_stale = fake_creds_stale;
  epv.create_info = fake_create_info;
  epv.get_prot_info = fake_get_prot_info;
  epv.free_context = fake_free_context;
  epv.trailer_crc = fake_trailer_crc;
  epv.vfy_client_req = fake_vfy_client_req;
  epv.recv_check = fake_recv_check;
  epv.build_server_resp = fake_build_server_resp;
  epv.swap_trailer = fake_swap_trailer;
  epv.pre_send = fake_pre_send;
  epv.call_check = fake_call_check;
  epv.pre_call = fake_pre_call;
  return epv;
}();
inline rpc_auth_epv_t fake_epv = {};
inline pointer_t fake_prot_epvs[RPC_C_PROTOCOL_ID_MAX] = {&fake_cn_epv, nullptr};

inline void install_fake_module() {
  fake_module = FakeModule{};
  fake_cn_epv.call_check = fake_call_check;
  fake_cn_epv.pre_call = fake_pre_call;
  rpc_authn_protocol_id_elt_t &row = rpc_g_authn_protocol_id[kFakeRow];
  row.epv = &fake_epv;
  row.dce_rpc_authn_protocol_id = kFakeWireId;
  row.rpc_prot_epv_tbl = fake_prot_epvs;
}

// The fake module loaded as well: the runtime then takes it as supported.
inline void fake_auth_init(rpc_auth_epv_p_t *, rpc_auth_rpc_prot_epv_tbl_t *, unsigned32 *status) { *status = 0; }
inline void load_fake_module() {
  install_fake_module();
  rpc_g_authn_protocol_id[kFakeRow].auth_init = fake_auth_init;
  rpc_g_authn_protocol_id[kFakeRow].authn_protocol_id = kFakeRow;
}

// A security context whose module is the fake one.
struct FakeSecContext {
  pointer_t info[1] = {&fake_cn_epv};
  rpc_cn_sec_context_t sec = {};
  FakeSecContext() { sec.sec_cn_info = info; }
};

// A runtime thread that runs body (with the global mutex held) once and
// keeps its status.
struct Worker {
  std::function<unsigned32()> body;
  std::atomic<unsigned32> st{1};
  std::atomic<bool> done{false};
  dce_pthread_t thread = nullptr;

  static dce_pthread_addr_t Run(dce_pthread_addr_t arg) {
    auto *w = static_cast<Worker *>(arg);
    RPC_MUTEX_LOCK(rpc_g_global_mutex);
    w->st = w->body();
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
    w->done = true;
    return nullptr;
  }
  void Start() { dce_pthread_create(&thread, nullptr, Run, this); }
  void Join() {
    dce_pthread_join(thread, nullptr);
    dce_pthread_detach(&thread);
  }
};

}  // namespace cntest

#endif
