// Fragment buffers: one block per packet, a header and an 8-aligned data
// area behind it, in two sizes (large: the maximum fragment size, 4096
// bytes; small: 256 bytes), each kind recycled through a lookaside list.
// The large list keeps enough for a bulk transfer's stream (a connection's
// full queue and a read-ahead of fragments: 96 buffers, 384 KB), so that a
// steady transfer takes no memory from the allocator; the small list keeps
// at most 8. Buffers are never zeroed: a recycled one still
// holds its last packet. Whoever holds a buffer releases it through the
// release routine the buffer carries.
//
// Large buffers may be taken and released on any thread (their list takes
// the lookaside-list mutex, rpc/rpclist.h); small ones only under the
// runtime's global mutex.
#ifndef RPC_CN_CNFBUF_H
#define RPC_CN_CNFBUF_H

#include "rpc/cn/cnpkt.h"
#include "rpc/rpclist.h"
#include "rpc/rpcbase.h"

RPC_BEGIN_DECLS

#define RPC_C_MEM_CN_LG_FRAGBUF 35
#define RPC_C_MEM_CN_SM_FRAGBUF 36
#define RPC_C_CN_FRAGBUF_KEPT 8
#define RPC_C_CN_LG_FRAGBUF_KEPT 96

typedef struct rpc_cn_fragbuf_t rpc_cn_fragbuf_t, *rpc_cn_fragbuf_p_t;
typedef void (*rpc_cn_fragbuf_dealloc_fn_t)(rpc_cn_fragbuf_p_t fragbuf);

struct rpc_cn_fragbuf_t {
  rpc_list_t link;
  unsigned32 max_data_size;
  rpc_cn_fragbuf_dealloc_fn_t fragbuf_dealloc; /* null: an embedded buffer that is never released */
  unsigned8 *data_p;
  unsigned32 data_size;
  // A received fragment's checked view (rpc__cn_pkt_view), made by the
  // receiver before the fragment reaches a machine; not read otherwise.
  rpc_cn_pkt_view_t view;
};

extern rpc_list_desc_t rpc_g_cn_lg_fbuf_lookaside_list;
extern rpc_list_desc_t rpc_g_cn_sm_fbuf_lookaside_list;

// Prepares both lists (called once by the protocol's start-up).
void rpc__cn_fragbuf_init(void);

// A buffer of the kind, with its release routine, capacity and data
// pointer set and data size 0; null when the list gives none.
rpc_cn_fragbuf_p_t rpc__cn_fragbuf_alloc(boolean32 alloc_large_buf);
// count large buffers into fragbufs[], taken from the list under one hold
// of its lock (the receiver takes a read's worth at once).
void rpc__cn_fragbuf_alloc_large_n(rpc_cn_fragbuf_p_t *fragbufs, unsigned32 count);
void rpc__cn_fragbuf_free_large(rpc_cn_fragbuf_p_t fragbuf);
void rpc__cn_fragbuf_free_small(rpc_cn_fragbuf_p_t fragbuf);

#define RPC_CN_FRAGBUF_RELEASE(fb) \
  do {                             \
    if ((fb)->fragbuf_dealloc) (fb)->fragbuf_dealloc(fb); \
  } while (0)

RPC_END_DECLS

#endif
