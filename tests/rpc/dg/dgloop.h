// A datagram server of this runtime listening on 127.0.0.1 (an ephemeral
// port) through the real listener and call threads, and client bindings to
// it in the same process: the fixture of the tests that run whole calls.
#ifndef TESTS_RPC_DG_DGLOOP_H
#define TESTS_RPC_DG_DGLOOP_H

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "rpc/comcall.h"
#include "rpc/combind.h"
#include "rpc/comif.h"
#include "rpc/cominit.h"
#include "rpc/comnet.h"
#include "rpc/rpcclock.h"
#include "rpc/rpcmutex.h"
#include "rpc/rpcsts.h"
#include "rpc/rpctimer.h"
#include "tests/rpc/dg/dgport.h"
#include "tests/rpc/dg/dgtest.h"

class DgLoop : public RpcTest {
 protected:
  // Starts the server; with fake set, under the fake clock (a scaled
  // second is then a second). The caller's set-up returns when the test
  // is skipped.
  void start(bool fake = false) {
    fake_clock = fake;
    // Without fake, the real clock even after a fake-clock test in the same
    // process, which leaves the fake one standing still.
    if (fake)
      dce_time_use_fake(kFakeStart, 0);
    else
      dce_time_use_real();
    rpc__init();
    // Under the fake clock the tests count the scaled seconds of the
    // default timeout factor; the runtime keeps the one it read at its
    // start, which a test before this one in the process may have set.
    if (fake && rpc__timeout_factor() != RPC_C_TIMEOUT_FACTOR_DEFAULT)
      GTEST_SKIP() << "the runtime was started at another timeout factor: run this test in a process of its own";
    unsigned32 st;
    rpc_server_use_protseq(reinterpret_cast<const unsigned char *>("ncadg_ip_udp"), 4, &st);
    ASSERT_EQ(st, rpc_s_ok);
    port = dgtest::server_port();
    ASSERT_NE(port, 0u);
    listener = std::thread([this] { rpc_server_listen(call_threads, &listen_status); });
    ASSERT_TRUE(eventually([] { return rpc__server_is_listening() != 0; }));
  }
  // Under the fake clock, time goes on while the server stops, as it would
  // for a real one: a call thread the machine's load kept behind may be
  // waiting on the clock (for an answer or an acknowledgement that will not
  // come, or a retransmission's due time), and stopping waits for it.
  void TearDown() override {
    std::atomic<bool> stopped{false};
    std::thread clock;
    if (fake_clock)
      clock = std::thread([&stopped] {
        while (!stopped) {
          dce_time_fake_advance(1000);
          rpc__clock_update();
          std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
      });
    unsigned32 st;
    for (rpc_binding_handle_t &b : bindings) rpc_binding_free(&b, &st);
    rpc__server_stop_listening(&st);
    if (listener.joinable()) listener.join();
    for (rpc_if_rep_t *s : served) rpc_server_unregister_if(s, nullptr, &st);
    stopped = true;
    if (clock.joinable()) clock.join();
  }
  // Offers an interface of stub/runtime version 2 with the given stubs
  // and manager vector.
  void serve(rpc_if_rep_t *ifspec, pointer_t sepv, pointer_t mepv) {
    ifspec->ifspec_vers = 1;
    ifspec->stub_rtl_if_vers = 2;
    ifspec->server_epv = sepv;
    unsigned32 st;
    rpc_server_register_if(ifspec, nullptr, mepv, &st);
    ASSERT_EQ(st, rpc_s_ok);
    served.push_back(ifspec);
  }
  // A new client binding to the server, or to another port of this host
  // (freed at the end).
  rpc_binding_handle_t bind(unsigned to = 0) {
    std::string text = "ncadg_ip_udp:127.0.0.1[" + std::to_string(to ? to : port) + "]";
    rpc_binding_handle_t b = nullptr;
    unsigned32 st;
    rpc_binding_from_string_binding(reinterpret_cast<const unsigned char *>(text.c_str()), &b, &st);
    EXPECT_EQ(st, rpc_s_ok);
    bindings.push_back(b);
    return b;
  }

 public:
  // One call; its status, and what came back appended to out (also for
  // managers that call back).
  static unsigned32 call(rpc_binding_handle_t h, rpc_if_rep_t *ifspec, unsigned32 opnum, unsigned32 options,
                         const std::vector<uint8_t> &in, std::vector<uint8_t> *out) {
    rpc_call_handle_t c = nullptr;
    rpc_transfer_syntax_p_t syntax = nullptr;
    unsigned32 st;
    rpc_comm_start_call(h, options, ifspec, opnum, &c, &syntax, &st);
    if (st != rpc_s_ok) return st;
    rpc_iovector_t iov;
    iov.num_elt = 1;
    iov.elt[0] = {};
    iov.elt[0].flags = 1;
    iov.elt[0].data_addr = const_cast<uint8_t *>(in.data());
    iov.elt[0].data_len = static_cast<unsigned32>(in.size());
    rpc_iovector_elt_t e{};
    unsigned8 drep[4];
    rpc_comm_transceive(c, &iov, &e, reinterpret_cast<rpc_drep_p_t>(drep), &st);
    while (st == rpc_s_ok && e.data_len > 0) {
      if (out) out->insert(out->end(), e.data_addr, e.data_addr + e.data_len);
      rpc__iovector_elt_release(&e);
      rpc_comm_receive(c, &e, &st);
    }
    unsigned32 est;
    rpc_comm_end_call(&c, &est);
    return st;
  }
  // A server stub's reading of its whole request (body may be null) and
  // its answer.
  static void read_all(rpc_call_handle_t call, rpc_iovector_elt_t *elt, std::vector<uint8_t> *body,
                       unsigned32 *status) {
    rpc_iovector_elt_t e = *elt;
    *status = rpc_s_ok;
    while (*status == rpc_s_ok && e.data_len > 0) {
      if (body) body->insert(body->end(), e.data_addr, e.data_addr + e.data_len);
      rpc__iovector_elt_release(&e);
      rpc_comm_receive(call, &e, status);
    }
    if (e.buff_addr) rpc__iovector_elt_release(&e);
  }
  static void send_all(rpc_call_handle_t call, std::vector<uint8_t> &body, unsigned32 *status) {
    rpc_iovector_t iov{};
    iov.num_elt = 1;
    iov.elt[0].data_addr = body.data();
    iov.elt[0].data_len = static_cast<unsigned32>(body.size());
    rpc_comm_transmit(call, &iov, status);
  }

 protected:
  // Moves the fake clock on a second at a time, letting the timer thread
  // run what falls due in each; each second, after() may wait for what
  // the test expects of it.
  static void advance(unsigned seconds, const std::function<void()> &after = nullptr) {
    for (unsigned i = 0; i < seconds; i++) {
      dce_time_fake_advance(1000);
      rpc__clock_update();
      rpc_clock_t now = rpc__clock_stamp();
      ASSERT_TRUE(eventually([&] { return rpc__timer_wakeup() > now; }));
      if (after) after();
    }
  }
  static unsigned32 now_second() {
    dce_timeb_t t;
    dce_ftime(&t);
    return t.time - kFakeStart;
  }
  unsigned port = 0;
  unsigned call_threads = 4;
  bool fake_clock = false;
  std::thread listener;
  unsigned32 listen_status = 1;
  std::vector<rpc_binding_handle_t> bindings;
  std::vector<rpc_if_rep_t *> served;
};

#endif
