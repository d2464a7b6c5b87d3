// Call records of the connection protocol: made once with their header
// buffer and mutex, recycled keeping both.
#include <cstring>

#include "rpc/cn/cncall.h"
#include "rpc/cn/cnpkt.h"
#include "rpc/rpcmutex.h"

void rpc__cn_call_ccb_create(pointer_t block) {
  auto *call_rep = static_cast<rpc_cn_call_rep_p_t>(block);
  call_rep->common.link.next = nullptr;
  call_rep->common.link.last = nullptr;
  call_rep->common.protocol_id = 0;
  rpc_cn_fragbuf_p_t hb = rpc__cn_fragbuf_alloc(FALSE);
  call_rep->header_buf = hb;
  call_rep->out_vector.num_elt = 0;
  if (hb) {
    // The record owns it for its whole life: no send may release it.
    hb->fragbuf_dealloc = nullptr;
    memcpy(hb->data_p, rpc_cn_hdr_template, RPC_C_CN_COMMON_HDR_SIZE);
    // The request's alloc_hint is written once here: recycled buffers
    // still hold their last packet.
    memset(hb->data_p + RPC_C_CN_COMMON_HDR_SIZE, 0, RPC_C_CN_SMALL_FRAG_SIZE - RPC_C_CN_COMMON_HDR_SIZE);
    rpc_iovector_elt_t *elt = &call_rep->out_vector.elt[0];
    elt->buff_dealloc = nullptr;
    elt->flags = 0;
    elt->buff_addr = reinterpret_cast<unsigned8 *>(hb);
    elt->buff_len = hb->max_data_size;
    elt->data_addr = hb->data_p;
    elt->data_len = 0;
  }
  RPC_MUTEX_INIT(call_rep->common.m);
}

void rpc__cn_call_ccb_free(pointer_t block) {
  auto *call_rep = static_cast<rpc_cn_call_rep_p_t>(block);
  if (call_rep->header_buf) rpc__cn_fragbuf_free_small(call_rep->header_buf);
  call_rep->header_buf = nullptr;
  RPC_MUTEX_DELETE(call_rep->common.m);
}
