/* Datagram packets: the 80-byte header, the packet types and flags, the
 * bodies the protocol builds and reads itself, the receive and transmit
 * elements that carry one datagram each, the checks of a received packet,
 * the header byte swap, the protocol's statistics and the trace helpers.
 * Receiving and sending are the socket module's (dgsock.h); nothing here
 * makes a system call.
 *
 * A packet's integers are in its sender's byte order, which the header's
 * drep names. This side always sends little-endian (drep 10 00 00) and
 * reads both orders: a header in the other order is swapped into the
 * element, bodies are swapped by whoever reads them. Every length, count
 * and offset a peer sends is checked before it is used: nothing a peer
 * sends may end the process or reach outside the received bytes. */
#ifndef RPC_DG_DGPKT_H
#define RPC_DG_DGPKT_H

#include "rpc/comnaf.h"
#include "rpc/rpcbase.h"
#include "rpc/rpcsts.h"
#include "rpc/uuid.h"
#include "rpc/win32/winsock.h"

RPC_BEGIN_DECLS

#define RPC_C_DG_PROTO_VERS 4
#define RPC_C_DG_PKT_HDR_SIZE 80
/* The largest datagram this side receives, header and trailer included;
 * nothing is sent or advertised beyond it. */
#define RPC_C_DG_MAX_PKT_SIZE 1536
/* The packet size a call starts with, header included. */
#define RPC_C_DG_INITIAL_MAX_PKT_SIZE 488
/* The largest body a packet can carry. */
#define RPC_C_DG_MAX_BODY_SIZE (RPC_C_DG_MAX_PKT_SIZE - RPC_C_DG_PKT_HDR_SIZE)

/* Packet types. */
#define RPC_C_DG_PT_REQUEST 0
#define RPC_C_DG_PT_PING 1
#define RPC_C_DG_PT_RESPONSE 2
#define RPC_C_DG_PT_FAULT 3
#define RPC_C_DG_PT_WORKING 4
#define RPC_C_DG_PT_NOCALL 5
#define RPC_C_DG_PT_REJECT 6
#define RPC_C_DG_PT_ACK 7
#define RPC_C_DG_PT_QUIT 8
#define RPC_C_DG_PT_FACK 9
#define RPC_C_DG_PT_QUACK 10
#define RPC_C_DG_PT_MAX_TYPE 10
#define RPC_C_DG_PT_COUNT 11
/* Types a server sends (a forwarded one is taken as any other packet). */
#define RPC_C_DG_PT_MASK_SERVER_TO_CLIENT 0x067Cu
/* Request, response and fault: the types that carry stub data. */
#define RPC_C_DG_PT_MASK_DATA 0x000Du

/* flags */
#define RPC_C_DG_PF_FORWARDED 0x01u
#define RPC_C_DG_PF_LAST_FRAG 0x02u
#define RPC_C_DG_PF_FRAG 0x04u
#define RPC_C_DG_PF_NO_FACK 0x08u
#define RPC_C_DG_PF_MAYBE 0x10u
#define RPC_C_DG_PF_IDEMPOTENT 0x20u
#define RPC_C_DG_PF_BROADCAST 0x40u
/* flags2 */
#define RPC_C_DG_PF2_FORWARDED_2 0x01u
#define RPC_C_DG_PF2_CANCEL_PENDING 0x02u

/* The header as it lies on the wire: 80 bytes, no padding. */
typedef struct rpc_dg_pkt_hdr_t {
  unsigned8 rpc_vers;
  unsigned8 ptype;
  unsigned8 flags;
  unsigned8 flags2;
  unsigned8 drep[3];
  unsigned8 serial_hi;
  uuid_t object;
  uuid_t if_id;
  uuid_t actuid;
  unsigned32 server_boot;
  unsigned32 if_vers;
  unsigned32 seq;
  unsigned16 opnum;
  unsigned16 ihint;
  unsigned16 ahint;
  unsigned16 len;
  unsigned16 fragnum;
  unsigned8 auth_proto;
  unsigned8 serial_lo;
} rpc_dg_pkt_hdr_t, *rpc_dg_pkt_hdr_p_t;

#define RPC_DG_HDR_INQ_PTYPE(hdr) ((unsigned)((hdr)->ptype & 0x1Fu))
#define RPC_DG_HDR_INQ_SERIAL_NUM(hdr) ((unsigned16)(((hdr)->serial_hi << 8) | (hdr)->serial_lo))
#define RPC_DG_HDR_SET_SERIAL_NUM(hdr, s) \
  ((hdr)->serial_hi = (unsigned8)((s) >> 8), (hdr)->serial_lo = (unsigned8)((s)&0xFFu))
/* The integer representation of drep byte 0: 1 little-endian, 0 big. */
#define RPC_DG_HDR_INQ_DREP_INT(hdr) ((unsigned)((hdr)->drep[0] >> 4))
#define RPC_C_DG_LOCAL_DREP_INT 1u

/* Bodies (offsets from the body's start, in the header's byte order). */
#define RPC_C_DG_ERROR_BODY_SIZE 4
#define RPC_C_DG_FACK_BODY_SIZE 20 /* with its one mask word */
#define RPC_C_DG_FACK_BODY_FIXED 16
#define RPC_C_DG_FACK_BODY_MIN 12 /* a shorter one is not read */
#define RPC_C_DG_QUIT_BODY_SIZE 8
#define RPC_C_DG_QUACK_BODY_SIZE 9
#define RPC_C_DG_FWD_PREFIX_SIZE 24
#define RPC_C_DG_FWD_ADDR_MAX 16

typedef struct rpc_dg_fackpkt_body_t {
  unsigned8 vers;
  unsigned8 pad1;
  unsigned16 window_size;
  unsigned32 max_tsdu;
  unsigned32 max_frag_size;
  unsigned16 serial_num;
  unsigned16 selack_len;
  unsigned32 selack[1];
} rpc_dg_fackpkt_body_t;

typedef struct rpc_dg_quitpkt_body_t {
  unsigned32 vers;
  unsigned32 cancel_id;
} rpc_dg_quitpkt_body_t;

/* A decoded quack body. */
typedef struct rpc_dg_quackpkt_body_t {
  unsigned32 vers;
  unsigned32 cancel_id;
  unsigned8 server_is_accepting;
} rpc_dg_quackpkt_body_t;

/* The sender address of a received packet: an RPC address whose socket
 * address may run to 20 bytes (NetBIOS). */
typedef struct rpc_dg_addr_t {
  rpc_addr_t a;
  unsigned8 more[4];
} rpc_dg_addr_t;
#define RPC_C_DG_ADDR_MAX 20

struct rpc_dg_sock_pool_elt_t;

/* Receive element flags: the pool was rationing / low when it was taken. */
#define RPC_C_DG_RQE_RATIONING 0x1u
#define RPC_C_DG_RQE_LOW_ON_PKTS 0x2u

/* One received datagram. */
typedef struct rpc_dg_recvq_elt_t {
  struct rpc_dg_recvq_elt_t *next;
  rpc_dg_pkt_hdr_p_t hdrp; /* the header in use: in pkt, or hdr */
  rpc_dg_pkt_hdr_t hdr;    /* an unpacked or swapped copy */
  struct rpc_dg_sock_pool_elt_t *sock_ref;
  unsigned16 pkt_len;
  rpc_dg_addr_t from;
  unsigned32 flags;
  unsigned8 *pkt; /* pkt_start rounded up to 8 */
  unsigned8 *pkt_start;
  unsigned8 pkt_buf[RPC_C_DG_MAX_PKT_SIZE + 8];
} rpc_dg_recvq_elt_t, *rpc_dg_recvq_elt_p_t;

/* The received body and its bytes (the header's len counts; a trailer may
 * follow). */
#define RPC_DG_RQE_BODY(rqe) ((rqe)->pkt + RPC_C_DG_PKT_HDR_SIZE)

/* One outgoing fragment: its header area lies directly in front of its
 * body so that both go out as one buffer. */
#define RPC_C_DG_XQE_BODY_MAX (RPC_C_DG_MAX_PKT_SIZE + 40)
typedef struct rpc_dg_xmitq_elt_t {
  struct rpc_dg_xmitq_elt_t *next;
  struct rpc_dg_xmitq_elt_t *next_rexmit;
  unsigned16 flags;
  unsigned32 fragnum;
  unsigned16 serial_num;
  unsigned16 body_len;
  unsigned8 *body;
  unsigned8 in_cwindow;
  unsigned8 hdr_area[RPC_C_DG_PKT_HDR_SIZE];
  unsigned8 body_area[RPC_C_DG_XQE_BODY_MAX];
} rpc_dg_xmitq_elt_t, *rpc_dg_xmitq_elt_p_t;

/* The protocol's statistics; counted without a lock, each count a relaxed
 * atomic add (RPC_DG_STATS_INCR), so threads counting at once lose
 * nothing. */
typedef struct rpc_dg_stats_t {
  unsigned32 calls_sent;
  unsigned32 calls_rcvd;
  unsigned32 pkts_sent;
  unsigned32 pkts_rcvd;
  unsigned32 brds_sent;
  unsigned32 dups_sent;
  unsigned32 dups_rcvd;
  unsigned32 oo_rcvd;
  struct {
    unsigned32 sent;
    unsigned32 rcvd;
  } pstats[RPC_C_DG_PT_COUNT];
} rpc_dg_stats_t;
extern rpc_dg_stats_t rpc_g_dg_stats;
#define RPC_DG_STATS_INCR(field) ((void)__atomic_fetch_add(&rpc_g_dg_stats.field, 1u, __ATOMIC_RELAXED))

/* Trace switches of the protocol. */
#define rpc_es_dbg_dg_state 5
#define rpc_es_dbg_dg_pkt 3
#define rpc_es_dbg_dg_xmit 2
#define rpc_es_dbg_dg_wake 10
#define rpc_es_dbg_cancel 11
#define rpc_es_dbg_pkt_quotas 15
#define rpc_es_dbg_pkt_quota_size 18
#define rpc_es_dbg_orphan 12

/* The host test the checks ask about a relayed packet's sender: is the
 * address one of this host's (where forwarders live)? The socket module's
 * rpc__dg_is_local_addr is the real one. */
typedef boolean32 (*rpc_dg_is_local_addr_fn_t)(const rpc_dg_addr_t *from);
/* The checks of a received datagram of pkt_len bytes lying in the
 * element, with its sender address already filled; true when usable.
 * Only a relayed client packet calls is_local. (The second half of the
 * socket module's recv_pkt, also the way in for packets that did not come
 * from a socket.) */
boolean32 rpc__dg_pkt_check(rpc_dg_recvq_elt_p_t rqe, rpc_dg_is_local_addr_fn_t is_local);
/* Can an answer reach the address? False for an IPv4 address at port 0,
 * in 0.0.0.0/8, of a multicast group or the local broadcast (or too short
 * to hold a port); addresses of other families are not judged. */
boolean32 rpc__dg_addr_answerable(const rpc_addr_t *addr);
/* Does a forwarding prefix (the body of a relayed packet, in this host's
 * order) name a client address this runtime can answer: an IPv4 socket
 * address of a length it can hold, answerable as above? */
boolean32 rpc__dg_fwd_prefix_sound(const unsigned8 *prefix);
/* Swaps the received header into the element's own header. */
void rpc__dg_pkt_swap_hdr(rpc_dg_recvq_elt_p_t rqe);

const char *rpc__dg_pkt_name(unsigned32 ptype);
/* "activity, seq.fragnum" of a header, in a per-thread buffer. */
const char *rpc__dg_act_seq_string(const rpc_dg_pkt_hdr_t *hdrp);
unsigned16 rpc__dg_uuid_hash(const uuid_t *uuid);

/* Body readers and writers: the reader takes the body in the drep of the
 * header it came with. */
unsigned16 rpc__dg_get16(const unsigned8 *p, boolean32 swap);
unsigned32 rpc__dg_get32(const unsigned8 *p, boolean32 swap);
/* A quack body of len bytes; false when it is too short or of another
 * version. */
boolean32 rpc__dg_read_quack_body(const rpc_dg_recvq_elt_t *rqe, rpc_dg_quackpkt_body_t *body);
/* A quit body; false for an orphan quit (no body) or another version. */
boolean32 rpc__dg_read_quit_body(const rpc_dg_recvq_elt_t *rqe, rpc_dg_quitpkt_body_t *body);
/* The status of an error body; false when the body holds no status. */
boolean32 rpc__dg_read_error_body(const rpc_dg_recvq_elt_t *rqe, unsigned32 *status);

/* Serial and fragment numbers compare by their signed 16-bit difference,
 * sequence numbers by their signed 32-bit one. */
#define RPC_DG_FRAGNUM_IS_LT(a, b) ((signed16)(unsigned16)((unsigned16)(a) - (unsigned16)(b)) < 0)
#define RPC_DG_FRAGNUM_IS_LTE(a, b) ((signed16)(unsigned16)((unsigned16)(a) - (unsigned16)(b)) <= 0)
#define RPC_DG_SERIAL_IS_LT(a, b) RPC_DG_FRAGNUM_IS_LT(a, b)
#define RPC_DG_SERIAL_IS_LTE(a, b) RPC_DG_FRAGNUM_IS_LTE(a, b)
#define RPC_DG_SEQ_IS_LT(a, b) ((signed32)(unsigned32)((unsigned32)(a) - (unsigned32)(b)) < 0)

RPC_END_DECLS

#endif
