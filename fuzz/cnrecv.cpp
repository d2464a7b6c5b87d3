// The connection protocol's receive path on arbitrary bytes, as a peer
// could send them: a server association in memory reads them through its
// one seam, the socket read, cut into reads of the sizes a socket might
// deliver (the input's first byte picks them), and runs the fragment
// reader, the checks, the unpacker and the queueing of the dispatch loop
// until the bytes run out. Every fragment queued must be whole, within the
// maximum size and in local byte order.
// Seeds: fuzz/corpus/cnrecv
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "rpc/cn/cnassoc.h"
#include "rpc/cn/cnpkt.h"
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

rpc_cn_assoc_t assoc;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  dce_pthread_init();
  rpc_g_protocol_id[RPC_C_PROTOCOL_ID_NCACN].prot_init = init;
  rpc_g_protocol_id[RPC_C_PROTOCOL_ID_NCADG].prot_init = init;
  rpc__init();
  rpc__cn_lists_init();
  rpc_g_cn_socket_read = FeedRead;
  RPC_COND_INIT(assoc.frag_cond);
  RPC_COND_INIT(assoc.rcvr_cond);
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
  assoc.socket = -1;
  assoc.status = 0;
  rpc__cn_sm_init(rpc_g_cn_server_assoc_sm, rpc_g_cn_server_assoc_pred_tbl, rpc_g_cn_server_assoc_act_tbl,
                  &assoc.state);
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  receive_dispatch(&assoc);
  for (;;) {
    rpc_cn_fragbuf_p_t fb = nullptr;
    if (!assoc.frags.first) break;
    unsigned32 st;
    rpc__cn_assoc_receive_frag(&assoc, &fb, &st);
    const unsigned8 *p = fb->data_p;
    unsigned32 frag_len = p[8] | p[9] << 8;
    if (fb->data_size > rpc_g_cn_max_frag_size || fb->data_size < RPC_C_CN_COMMON_HDR_SIZE ||
        frag_len != fb->data_size)
      abort();
    RPC_CN_FRAGBUF_RELEASE(fb);
  }
  if (assoc.saved_request) {
    rpc__cn_fragbuf_free_large(assoc.saved_request);
    assoc.saved_request = nullptr;
  }
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  return 0;
}
