// Shared by the connection protocol's test suites: a fixture that starts
// the runtime with the test protocol rows and the protocol's lists, and a
// fake authentication module installed in one row of the authentication
// table (tests only) whose connection-protocol hooks count their calls.
#ifndef TESTS_RPC_CN_CN_FIXTURE_H
#define TESTS_RPC_CN_CN_FIXTURE_H

#include <atomic>
#include <functional>
#include <vector>

#include "../fake_protocols.h"
#include "../rpc_test.h"
#include "rpc/cn/cnassoc.h"
#include "rpc/cn/cnauth.h"
#include "rpc/cn/cnpkt.h"
#include "rpc/comauth.h"
#include "rpc/cominit.h"
#include "rpc/rpcmem.h"
#include "rpc/rpcmutex.h"

namespace cntest {

using Bytes = std::vector<unsigned8>;

class CnTest : public RpcTest {
 protected:
  void SetUp() override {
    RpcTest::SetUp();
    fakeprot::install();
    rpc__init();
    rpc__cn_lists_init();
  }
};

// The fake module: wire id 10 in row 1.
constexpr unsigned32 kFakeRow = 1;
constexpr unsigned8 kFakeWireId = 10;

struct FakeModule {
  int swaps = 0;
  unsigned8 *swapped_trailer = nullptr;
  int pre_sends = 0;
  unsigned32 pre_send_status = 0;
  Bytes replacement;  // handed back by pre-send when not empty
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

inline rpc_cn_auth_epv_t fake_cn_epv = [] {
  rpc_cn_auth_epv_t epv = {};
  epv.swap_trailer = fake_swap_trailer;
  epv.pre_send = fake_pre_send;
  return epv;
}();
inline rpc_auth_epv_t fake_epv = {};
inline pointer_t fake_prot_epvs[RPC_C_PROTOCOL_ID_MAX] = {&fake_cn_epv, nullptr};

inline void install_fake_module() {
  fake_module = FakeModule{};
  rpc_authn_protocol_id_elt_t &row = rpc_g_authn_protocol_id[kFakeRow];
  row.epv = &fake_epv;
  row.dce_rpc_authn_protocol_id = kFakeWireId;
  row.rpc_prot_epv_tbl = fake_prot_epvs;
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
