// The wire format of the connection-oriented protocol (RPC protocol 11,
// version 5.0): the 16-byte common header every fragment opens with, the
// packet types and their bodies, the authentication trailer, and the
// routines that fill a header, check a received fragment's lengths, put it
// into local byte order, name packet types, compute the protocol's CRC and
// print its statistics.
//
// Every field is read and written by byte offset in the sender's byte order
// (this system always sends little-endian, ASCII, IEEE: drep 10 00 00 00),
// so no record here depends on the compiler's layout. Nothing in a received
// fragment is trusted: rpc__cn_pkt_check and rpc__cn_unpack_hdr check every
// length, count and offset before it is used.
#ifndef RPC_CN_CNPKT_H
#define RPC_CN_CNPKT_H

#include <atomic>
#include <cstdint>

#include "rpc/cn/cnsts.h"
#include "rpc/rpcbase.h"

RPC_BEGIN_DECLS

#define RPC_C_CN_PROTO_VERS 5
#define RPC_C_CN_PROTO_VERS_MINOR 0
#define RPC_C_CN_PROTO_ID 11

// Packet types (byte 2).
#define RPC_C_CN_PKT_REQUEST 0
#define RPC_C_CN_PKT_PING 1
#define RPC_C_CN_PKT_RESPONSE 2
#define RPC_C_CN_PKT_FAULT 3
#define RPC_C_CN_PKT_WORKING 4
#define RPC_C_CN_PKT_NOCALL 5
#define RPC_C_CN_PKT_REJECT 6
#define RPC_C_CN_PKT_ACK 7
#define RPC_C_CN_PKT_QUIT 8
#define RPC_C_CN_PKT_FACK 9
#define RPC_C_CN_PKT_QUACK 10
#define RPC_C_CN_PKT_BIND 11
#define RPC_C_CN_PKT_BIND_ACK 12
#define RPC_C_CN_PKT_BIND_NAK 13
#define RPC_C_CN_PKT_ALTER_CONTEXT 14
#define RPC_C_CN_PKT_ALTER_CONTEXT_RESP 15
#define RPC_C_CN_PKT_AUTH3 16
#define RPC_C_CN_PKT_SHUTDOWN 17
#define RPC_C_CN_PKT_REMOTE_ALERT 18
#define RPC_C_CN_PKT_ORPHANED 19
#define RPC_C_CN_PKT_MAX_TYPE 19
#define RPC_C_CN_PKT_TYPE_COUNT 20

// Flag bits (byte 3).
#define RPC_C_CN_FLAGS_FIRST_FRAG 0x01
#define RPC_C_CN_FLAGS_LAST_FRAG 0x02
#define RPC_C_CN_FLAGS_ALERT_PENDING 0x04
#define RPC_C_CN_FLAGS_DID_NOT_EXECUTE 0x20
#define RPC_C_CN_FLAGS_MAYBE 0x40
#define RPC_C_CN_FLAGS_OBJECT_UUID 0x80

// Offsets of the common header.
#define RPC_C_CN_OFF_VERS 0
#define RPC_C_CN_OFF_VERS_MINOR 1
#define RPC_C_CN_OFF_PTYPE 2
#define RPC_C_CN_OFF_FLAGS 3
#define RPC_C_CN_OFF_DREP 4
#define RPC_C_CN_OFF_FRAG_LEN 8
#define RPC_C_CN_OFF_AUTH_LEN 10
#define RPC_C_CN_OFF_CALL_ID 12
#define RPC_C_CN_COMMON_HDR_SIZE 16

// Body offsets.
#define RPC_C_CN_OFF_ALLOC_HINT 16
#define RPC_C_CN_OFF_P_CONT_ID 20
#define RPC_C_CN_OFF_OPNUM 22
#define RPC_C_CN_OFF_CANCEL_COUNT 22
#define RPC_C_CN_OFF_OBJECT 24
#define RPC_C_CN_OFF_FAULT_STATUS 24
#define RPC_C_CN_OFF_MAX_XMIT_FRAG 16
#define RPC_C_CN_OFF_MAX_RECV_FRAG 18
#define RPC_C_CN_OFF_ASSOC_GROUP_ID 20
#define RPC_C_CN_OFF_CONTEXT_LIST 24
#define RPC_C_CN_OFF_SEC_ADDR 24
#define RPC_C_CN_OFF_REJECT_REASON 16
#define RPC_C_CN_OFF_VERSIONS 18

// Fixed header lengths of the bodies that have one.
#define RPC_C_CN_REQUEST_HDR_SIZE 24
#define RPC_C_CN_REQUEST_OBJ_HDR_SIZE 40
#define RPC_C_CN_RESPONSE_HDR_SIZE 24
#define RPC_C_CN_FAULT_HDR_SIZE 32

// The authentication trailer: 8 bytes, then auth_len bytes of value.
#define RPC_C_CN_AUTH_TRL_SIZE 8
#define RPC_C_CN_OFF_AUTH_TYPE 0
#define RPC_C_CN_OFF_AUTH_LEVEL 1
#define RPC_C_CN_OFF_AUTH_PAD_LEN 2
#define RPC_C_CN_OFF_AUTH_CONTEXT_ID 4

// A syntax identifier: UUID (u32, u16, u16, 8 bytes) and u32 version.
#define RPC_C_CN_SYNTAX_ID_SIZE 20

// The largest fragment the protocol builds or accepts.
extern unsigned32 rpc_g_cn_max_frag_size;
#define RPC_C_CN_LARGE_FRAG_SIZE 4096
#define RPC_C_CN_SMALL_FRAG_SIZE 256

// The header template: 05 00 ff 00 10 00 00 00, then eight zeros.
extern const unsigned8 rpc_cn_hdr_template[RPC_C_CN_COMMON_HDR_SIZE];
extern const unsigned32 rpc_cn_crc32_table[256];

// The protocol's statistics: ten counters, then {sent, received} per packet
// type. Users add with relaxed order; only the printer reads them all.
typedef struct rpc_cn_pkt_stats_t {
  std::atomic<unsigned32> sent;
  std::atomic<unsigned32> rcvd;
} rpc_cn_pkt_stats_t;

typedef struct rpc_cn_stats_t {
  std::atomic<unsigned32> calls_sent;
  std::atomic<unsigned32> calls_rcvd;
  std::atomic<unsigned32> pkts_sent;
  std::atomic<unsigned32> pkts_rcvd;
  std::atomic<unsigned32> connections;
  std::atomic<unsigned32> closed_connections;
  std::atomic<unsigned32> alloced_assocs;
  std::atomic<unsigned32> dealloced_assocs;
  std::atomic<unsigned32> aborted_assocs;
  std::atomic<unsigned32> assoc_grps;
  rpc_cn_pkt_stats_t pstats[RPC_C_CN_PKT_TYPE_COUNT];
} rpc_cn_stats_t;

extern rpc_cn_stats_t rpc_g_cn_stats;

// Counts one (relaxed: the counters order nothing).
#define RPC_CN_STATS_INCR(counter) (rpc_g_cn_stats.counter.fetch_add(1, std::memory_order_relaxed))

// Copies the template over the packet and stores the five values.
void rpc__cn_pkt_format_hdr(unsigned8 *pkt, unsigned8 ptype, unsigned8 flags, unsigned16 frag_len,
                            unsigned16 auth_len, unsigned32 call_id);

// A bind_nak: the header (call `call_id`), the provider's reject `reason`
// and the one version this side speaks, 5.0; RPC_C_CN_BIND_NAK_SIZE bytes.
#define RPC_C_CN_BIND_NAK_SIZE (RPC_C_CN_OFF_VERSIONS + 3)
void rpc__cn_pkt_format_bind_nak(unsigned8 *pkt, unsigned32 call_id, unsigned16 reason);

// The printable name of a packet type: 13 characters, blank-padded; "BOGUS
// PACKET TYPE" for 20 and above.
const char *rpc__cn_pkt_type_name(unsigned32 ptype);

// CRC-32 with the reflected table of 0xEDB88320, initial value 0 and no
// final inversion ("abc" gives 0xCA6598D0).
unsigned32 rpc__cn_pkt_crc32(const unsigned8 *bytes, unsigned32 length);

// True when the packet's integer representation (high nibble of byte 4) is
// not little-endian.
bool rpc__cn_pkt_is_foreign(const unsigned8 *pkt);
// The u16 frag_len of a header held in at least 10 bytes, in local order.
unsigned16 rpc__cn_pkt_frag_len(const unsigned8 *pkt);

// The length of a type's fixed part (its header and the parts of its body
// that every packet of the type has): what frag_len must reach. 0 for a
// type the protocol does not accept.
unsigned32 rpc__cn_pkt_fixed_size(unsigned8 ptype, unsigned8 flags);

// A received fragment as the codec checked it: its header's values (read
// in the sender's byte order, so they hold before and after the packet is
// put into local order) and where its parts lie. The receiver makes it
// once for every fragment and it travels with the fragment's buffer; the
// machines read the packet's parts through it, never by offsets of their
// own.
typedef struct rpc_cn_pkt_view_t {
  unsigned8 *pkt;       // the fragment's first byte
  unsigned32 frag_len;  // its length: the bytes of the packet
  unsigned8 ptype;
  unsigned8 flags;
  unsigned8 drep[2];  // as sent: integer (high nibble) and character (low) representation, floating point
  unsigned32 call_id;
  // Behind the type's header (24 or 40 bytes of a request, 24 of a
  // response, 32 of a fault, the common 16 of the others) up to the
  // trailer: a call packet's stub data with the trailer's padding, the
  // fields and lists of an association packet.
  unsigned8 *body;
  unsigned32 body_len;
  // The authentication trailer: its 8-byte head, auth_len bytes of value
  // behind it, and the padding it says the stub data carries. Null, 0, 0
  // without one.
  unsigned8 *trailer;
  unsigned16 auth_len;
  unsigned8 pad;
} rpc_cn_pkt_view_t;

// Checks a whole received fragment of `length` bytes, still in the
// sender's byte order, before anything reads its body, and fills *view: a
// type the protocol accepts, frag_len between 16 and the maximum fragment
// size and equal to length, at least the type's fixed part, and with
// auth_len non-zero room for the trailer, the trailer on a multiple of 4
// and a pad no longer than the data before it. 0 or rpc_s_protocol_error
// (*view is then not to be read).
unsigned32 rpc__cn_pkt_view(unsigned8 *pkt, unsigned32 length, rpc_cn_pkt_view_t *view);
// The same checks, without keeping the view.
unsigned32 rpc__cn_pkt_check(const unsigned8 *pkt, unsigned32 length);
// True when a viewed packet's integers came in big-endian order.
inline bool rpc__cn_pkt_view_foreign(const rpc_cn_pkt_view_t *view) { return (view->drep[0] >> 4) != 1; }
// A call packet's stub data: its body without the trailer's padding.
inline unsigned32 rpc__cn_pkt_view_stub_len(const rpc_cn_pkt_view_t *view) { return view->body_len - view->pad; }
// The trailer's key id, in local order whatever order the packet is in
// now (`swapped`: still the sender's big-endian order).
unsigned32 rpc__cn_pkt_view_key_id(const rpc_cn_pkt_view_t *view, bool swapped);

// Converts a received packet of `length` bytes to local byte order in place
// and unpacks its authentication trailer. Every list the body holds is
// walked and checked against frag_len (and frag_len against length) before
// anything is written: a packet whose lists overrun is left untouched and
// gives rpc_s_protocol_error, as does a type the protocol does not accept
// (after the message) and a foreign-order bind-family trailer off a
// multiple of 4. 0 otherwise.
unsigned32 rpc__cn_unpack_hdr(unsigned8 *pkt, unsigned32 length);

// Writes the statistics report to standard error.
void rpc__cn_stats_print(void);
// Zeroes every counter of the statistics block.
void rpc__cn_stats_clear(void);

// The unpacker's walkers over one structure: each takes the structure's
// address, the end of the packet and the sender's byte order (foreign:
// not little-endian) and returns the address just behind the structure, or
// null when the structure would pass end. With apply false they only
// measure; with apply true they also swap (and translate) in place.
unsigned8 *rpc__cn_unpack_sec_addr(unsigned8 *at, const unsigned8 *end, bool foreign, bool ebcdic, bool apply);
unsigned8 *rpc__cn_swap_pres_context_list(unsigned8 *at, const unsigned8 *end, bool foreign, bool apply);
unsigned8 *rpc__cn_swap_pres_result_list(unsigned8 *at, const unsigned8 *end, bool foreign, bool apply);
unsigned8 *rpc__cn_skip_version_list(unsigned8 *at, const unsigned8 *end);
// Rounds *ptr up to a multiple of `alignment` (a power of two) from the
// packet's start.
void rpc__cn_align_ptr(unsigned8 **ptr, const unsigned8 *base, unsigned32 alignment);

RPC_END_DECLS

#ifdef __cplusplus
#include <cstring>
// Fields of a packet this side builds, or of one already in local byte
// order, read and written where they lie (no alignment assumed).
inline unsigned16 rpc__cn_get16(const unsigned8 *p) {
  unsigned16 v;
  std::memcpy(&v, p, 2);
  return v;
}
inline unsigned32 rpc__cn_get32(const unsigned8 *p) {
  unsigned32 v;
  std::memcpy(&v, p, 4);
  return v;
}
inline void rpc__cn_put16(unsigned8 *p, unsigned32 v) {
  auto w = static_cast<unsigned16>(v);
  std::memcpy(p, &w, 2);
}
inline void rpc__cn_put32(unsigned8 *p, unsigned32 v) { std::memcpy(p, &v, 4); }
// The low 32 bits of an address, as the protocol's traces print records.
inline unsigned rpc__cn_trace_addr(const void *p) { return static_cast<unsigned>(reinterpret_cast<uintptr_t>(p)); }
#endif

#endif
