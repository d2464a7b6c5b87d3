// Fragment buffers over the runtime's lookaside lists. The large list uses
// the list layer's own mutex, so the receiver can take a buffer without the
// global mutex; the small list is guarded by the global mutex its callers
// hold.
#include "rpc/cn/cnfbuf.h"

#include "rpc/cn/cnassoc.h"
#include "rpc/cn/cnpkt.h"
#include "rpc/cominit.h"

rpc_list_desc_t rpc_g_cn_lg_fbuf_lookaside_list;
rpc_list_desc_t rpc_g_cn_sm_fbuf_lookaside_list;

namespace {

constexpr unsigned32 kAlign = 8;

unsigned32 BlockSize(unsigned32 capacity) {
  return static_cast<unsigned32>(sizeof(rpc_cn_fragbuf_t)) + kAlign - 1 + capacity;
}

unsigned8 *DataArea(rpc_cn_fragbuf_p_t fb) {
  uintptr_t behind = reinterpret_cast<uintptr_t>(fb + 1);
  return reinterpret_cast<unsigned8 *>((behind + kAlign - 1) & ~static_cast<uintptr_t>(kAlign - 1));
}

}  // namespace

void rpc__cn_fragbuf_init(void) {
  rpc__list_desc_init(&rpc_g_cn_lg_fbuf_lookaside_list, RPC_C_CN_LG_FRAGBUF_KEPT, BlockSize(rpc_g_cn_max_frag_size),
                      RPC_C_MEM_CN_LG_FRAGBUF, nullptr, nullptr, nullptr, nullptr);
  rpc__list_desc_init(&rpc_g_cn_sm_fbuf_lookaside_list, RPC_C_CN_FRAGBUF_KEPT, BlockSize(RPC_C_CN_SMALL_FRAG_SIZE),
                      RPC_C_MEM_CN_SM_FRAGBUF, nullptr, nullptr, &rpc_g_global_mutex, &rpc_g_cn_lookaside_cond);
}

namespace {

rpc_cn_fragbuf_p_t Prepare(pointer_t block, boolean32 large) {
  auto *fb = static_cast<rpc_cn_fragbuf_p_t>(block);
  if (!fb) return nullptr;
  if (large) {
    fb->fragbuf_dealloc = rpc__cn_fragbuf_free_large;
    fb->max_data_size = rpc_g_cn_max_frag_size;
  } else {
    fb->fragbuf_dealloc = rpc__cn_fragbuf_free_small;
    fb->max_data_size = RPC_C_CN_SMALL_FRAG_SIZE;
  }
  fb->data_p = DataArea(fb);
  fb->data_size = 0;
  return fb;
}

}  // namespace

rpc_cn_fragbuf_p_t rpc__cn_fragbuf_alloc(boolean32 alloc_large_buf) {
  rpc_list_desc_t *list = alloc_large_buf ? &rpc_g_cn_lg_fbuf_lookaside_list : &rpc_g_cn_sm_fbuf_lookaside_list;
  return Prepare(rpc__list_element_alloc(list, TRUE), alloc_large_buf);
}

void rpc__cn_fragbuf_alloc_large_n(rpc_cn_fragbuf_p_t *fragbufs, unsigned32 count) {
  pointer_t blocks[16];
  for (unsigned32 at = 0; at < count;) {
    unsigned32 n = count - at < 16 ? count - at : 16;
    rpc__list_elements_alloc(&rpc_g_cn_lg_fbuf_lookaside_list, blocks, n);
    for (unsigned32 i = 0; i < n; i++) fragbufs[at + i] = Prepare(blocks[i], TRUE);
    at += n;
  }
}

void rpc__cn_fragbuf_free_large(rpc_cn_fragbuf_p_t fragbuf) {
  rpc__list_element_free(&rpc_g_cn_lg_fbuf_lookaside_list, fragbuf);
}

void rpc__cn_fragbuf_free_small(rpc_cn_fragbuf_p_t fragbuf) {
  rpc__list_element_free(&rpc_g_cn_sm_fbuf_lookaside_list, fragbuf);
}
