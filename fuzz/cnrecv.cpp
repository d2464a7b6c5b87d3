// The connection protocol's receive path on arbitrary bytes, as a peer
// could send them: a server association in memory reads them through its
// one seam, the socket read, cut into reads of the sizes a socket might
// deliver (the input's first byte picks them), and runs the fragment
// reader, the checks, the unpacker and the queueing of the dispatch loop
// until the bytes run out. Association packets reach the server association
// machine, with an interface registered for their binds and alter contexts
// to negotiate, and its answers go out on a socket that a thread of the
// target drains as they come. Call packets reach the call machines: a new
// server call's hand-off to a call thread is answered here, by running the
// executor once the input is read.
// Every fragment left queued must be within its packet and the maximum
// size, and in local byte order; the presentation contexts the input
// defined must each have an id of their own, be found by it, and be no
// more than the association's bound (set low here, so that inputs reach
// it).
// Seeds: fuzz/corpus/cnrecv
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "rpc/cn/cnassoc.h"
#include "rpc/cn/cncall.h"
#include "rpc/cn/cninit.h"
#include "rpc/cn/cnctx.h"
#include "rpc/cn/cngrp.h"
#include "rpc/cn/cnpkt.h"
#include "rpc/comif.h"
#include "rpc/exc_handling.h"
#include "rpc/comprot.h"
#include "rpc/cominit.h"
#include "rpc/dce_pthread.h"
#include "rpc/rpcmem.h"
#include "rpc/rpcmutex.h"

namespace {

void versions(unsigned8 *id, unsigned32 *major, unsigned32 *minor, unsigned32 *status) {
  *id = 11;
  *major = 5;
  *minor = 0;
  *status = 0;
}
rpc_protocol_network_vector_t network = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, versions};

void init(rpc_protocol_call_vector_p_t *call, rpc_protocol_mgmt_vector_p_t *mgmt,
          rpc_protocol_binding_vector_p_t *binding, rpc_protocol_network_vector_p_t *net,
          rpc_prot_fork_handler_fn_t *fork, unsigned32 *status) {
  *call = nullptr;
  *mgmt = nullptr;
  *binding = nullptr;
  *net = &network;
  *fork = nullptr;
  *status = 0;
}

struct Feed {
  const uint8_t *data = nullptr;
  size_t left = 0;
  uint32_t rng = 0;
  uint8_t mode = 0;
};
Feed feed;

// How many bytes the next read delivers: everything asked for, single
// bytes, or pseudo-random cuts.
unsigned32 NextCut(unsigned32 want) {
  switch (feed.mode % 4) {
    case 0:
      return want;
    case 1:
      return 1;
    default:
      feed.rng = feed.rng * 1103515245u + 12345u;
      return 1 + (feed.rng >> 16) % (feed.mode % 4 == 2 ? 17u : 4096u);
  }
}

int FeedRead(rpc_cn_assoc_p_t, unsigned8 *buf, unsigned32 len, int *cc) {
  unsigned32 n = NextCut(len);
  if (n > len) n = len;
  if (n > feed.left) n = static_cast<unsigned32>(feed.left);
  memcpy(buf, feed.data, n);
  feed.data += n;
  feed.left -= n;
  *cc = static_cast<int>(n);  // 0 once the bytes run out: the peer closed
  return 0;
}

// Server calls handed over while the input is read, run afterwards.
std::vector<rpc_call_rep_p_t> handed_over;

void Invoke(rpc_call_rep_p_t call, uuid_t *, uuid_t *, unsigned32, unsigned32, rpc_cthread_executor_fn_t,
            pointer_t, unsigned32 *status) {
  handed_over.push_back(call);
  *status = rpc_s_call_queued;
}

rpc_cn_assoc_t assoc;
int answers[2] = {-1, -1};  // the association's end, the end drained here

rpc_syntax_id_t ndr = {{0x8a885d04, 0x1ceb, 0x11c9, 0x9f, 0xe8, {0x08, 0x00, 0x2b, 0x10, 0x48, 0x60}}, 2};
rpc_if_rep_t test_if = {}, other_if = {};
pointer_t test_mgr[1] = {nullptr};

void DrainAnswers() {
  unsigned8 buf[4096];
  while (recv(answers[1], buf, sizeof buf, MSG_DONTWAIT) > 0) {
  }
}

// The peer reads its answers as they come: an input of many packets
// would otherwise fill the socket, and the receiver's send would wait for
// room until the connection's idle limit.
void ReadAnswersForEver() {
  for (;;) {
    pollfd p = {answers[1], POLLIN, 0};
    if (poll(&p, 1, -1) == 1) DrainAnswers();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  dce_pthread_init();
  rpc_g_protocol_id[RPC_C_PROTOCOL_ID_NCACN].prot_init = rpc__cn_init;
  rpc_g_protocol_id[RPC_C_PROTOCOL_ID_NCADG].prot_init = init;
  rpc__init();
  rpc_g_cn_socket_read = FeedRead;
  rpc_g_cn_call_invoke = Invoke;
  RPC_COND_INIT(assoc.frag_cond);
  RPC_COND_INIT(assoc.rcvr_cond);
  // Reclaiming is left to the inputs: the timers would post events of their
  // own between reads.
  rpc__timer_clear(&rpc_g_cn_assoc_grp_tbl.grp_client_timer);
  rpc__timer_clear(&rpc_g_cn_assoc_grp_tbl.grp_server_timer);
  socketpair(AF_UNIX, SOCK_STREAM, 0, answers);
  std::thread(ReadAnswersForEver).detach();
  // The bytes 12 34 56 78 ... as a little-endian interface 1.0 and NDR.
  test_if.ifspec_vers = 1;
  test_if.opcnt = 1;
  test_if.vers = 1;
  test_if.id = {0x78563412, 0xbc9a, 0xf0de, 0x12, 0x34, {0x56, 0x78, 0x9a, 0xbc, 0xde, 0xf0}};
  test_if.stub_rtl_if_vers = 2;
  test_if.syntax_vector = {1, &ndr};
  test_mgr[0] = &test_if;
  unsigned32 st;
  rpc_server_register_if(&test_if, nullptr, test_mgr, &st);
  // A second interface, the same bytes backwards, that a context may be
  // proposed to move to.
  other_if = test_if;
  other_if.id = {0x21436587, 0xa9cb, 0x0fed, 0xf0, 0xde, {0xbc, 0x9a, 0x78, 0x56, 0x34, 0x12}};
  rpc_server_register_if(&other_if, nullptr, test_mgr, &st);
  rpc_g_cn_max_pres_contexts = 8;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1) return 0;
  feed.mode = data[0];
  feed.rng = data[0];
  feed.data = data + 1;
  feed.left = size - 1;
  assoc.flags = RPC_C_CN_ASSOC_SERVER;
  assoc.conn_state = RPC_C_CN_OPEN;
  assoc.socket = answers[0];
  assoc.status = 0;
  assoc.local_status = 0;
  assoc.active_calls = 0;
  assoc.next_context_id = 0;
  assoc.grp_id.all = 0;
  assoc.ref_count = 1;  // the receiver's own
  // The machine's aborts cancel the association's receiver: this thread.
  assoc.rcvr_thread = dce_pthread_self();
  rpc__cn_sm_init(rpc_g_cn_server_assoc_sm, rpc_g_cn_server_assoc_pred_tbl, rpc_g_cn_server_assoc_act_tbl,
                  &assoc.state);
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  receive_dispatch(&assoc);
  TRY
    dce_pthread_testcancel();
  CATCH_ALL
  ENDTRY
  dce_pthread_cancel_wakeup_drain();
  // The connection is gone: the calls handed over run now and end.
  if (assoc.status == 0) assoc.status = rpc_s_connection_closed;
  std::vector<rpc_call_rep_p_t> calls;
  calls.swap(handed_over);
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  for (rpc_call_rep_p_t call : calls) {
    RPC_MUTEX_LOCK(call->m);
    rpc__cn_call_executor(call, TRUE);
  }
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  for (;;) {
    rpc_cn_fragbuf_p_t fb = nullptr;
    if (!assoc.frags.first) break;
    unsigned32 st;
    rpc__cn_assoc_receive_frag(&assoc, &fb, &st);
    if (!fb || fb == &assoc.dummy_frag) continue;
    const unsigned8 *p = fb->data_p;
    unsigned32 frag_len = p[8] | p[9] << 8;
    // A call machine keeps in data_size only the stub data behind the
    // packet's header: its view's body without the trailer's padding.
    bool call_pkt = p[2] == RPC_C_CN_PKT_REQUEST || p[2] == RPC_C_CN_PKT_RESPONSE || p[2] == RPC_C_CN_PKT_FAULT;
    if (frag_len > rpc_g_cn_max_frag_size || frag_len < RPC_C_CN_COMMON_HDR_SIZE || fb->view.pkt != p ||
        fb->view.frag_len != frag_len ||
        (call_pkt ? fb->data_size != rpc__cn_pkt_view_stub_len(&fb->view) : frag_len != fb->data_size))
      abort();
    RPC_CN_FRAGBUF_RELEASE(fb);
  }
  unsigned32 defined = 0;
  for (auto *sx = static_cast<rpc_cn_syntax_p_t>(assoc.syntaxes.first); sx;
       sx = static_cast<rpc_cn_syntax_p_t>(sx->link.next)) {
    rpc_cn_syntax_p_t found = nullptr;
    unsigned32 st;
    rpc__cn_assoc_syntax_lkup_by_id(&assoc, sx->context_id, &found, &st);
    if (found != sx || ++defined > rpc_g_cn_max_pres_contexts) abort();
  }
  // What the input left: no group may outlive its association.
  if (RPC_CN_LOCAL_ID_VALID(assoc.grp_id)) rpc__cn_assoc_grp_rem_assoc(assoc.grp_id, &assoc);
  rpc__cn_assoc_syntax_free_all(&assoc);
  if (assoc.saved_request) {
    rpc__cn_fragbuf_free_large(assoc.saved_request);
    assoc.saved_request = nullptr;
  }
  DrainAnswers();
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  return 0;
}
