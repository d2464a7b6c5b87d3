// Packets of the connection-oriented protocol: header template, names,
// CRC, statistics, and the checks and unpacking of received fragments.
// The unpacker walks a packet twice: once to measure every list against
// the end of the packet, and only when all of it fits, once more to swap.
// So a packet that lies about a count is refused with nothing written.
#include "rpc/cn/cnpkt.h"

#include <stdio.h>
#include <string.h>

#include <string>

#include "rpc/cn/cnauth.h"
#include "rpc/comauth.h"
#include "rpc/rpcdbg.h"
#include "rpc/rpcstr.h"

unsigned32 rpc_g_cn_max_frag_size = RPC_C_CN_LARGE_FRAG_SIZE;

const unsigned8 rpc_cn_hdr_template[RPC_C_CN_COMMON_HDR_SIZE] = {5, 0, 0xff, 0, 0x10, 0, 0, 0,
                                                                  0, 0, 0,    0, 0,    0, 0, 0};

rpc_cn_stats_t rpc_g_cn_stats;

namespace {

constexpr unsigned32 MakeCrcEntry(unsigned32 n) {
  unsigned32 c = n;
  for (int k = 0; k < 8; k++) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
  return c;
}

struct CrcTable {
  unsigned32 v[256];
  constexpr CrcTable() : v() {
    for (unsigned32 i = 0; i < 256; i++) v[i] = MakeCrcEntry(i);
  }
};

constexpr CrcTable kCrc;

const char *const kTypeNames[RPC_C_CN_PKT_TYPE_COUNT] = {
    "REQUEST      ", "PING         ", "RESPONSE     ", "FAULT        ", "WORKING      ",
    "NOCALL       ", "REJECT       ", "ACK          ", "QUIT         ", "FACK         ",
    "QUACK        ", "BIND         ", "BIND_ACK     ", "BIND_NAK     ", "ALT_CTXT     ",
    "ALT_CTXT_RESP", "AUTH3        ", "SHUTDOWN     ", "REMOTE_ALERT ", "ORPHANED     "};

unsigned16 Get16(const unsigned8 *p, bool foreign) {
  return foreign ? static_cast<unsigned16>(p[0] << 8 | p[1]) : static_cast<unsigned16>(p[0] | p[1] << 8);
}

void Swap16(unsigned8 *p) {
  unsigned8 t = p[0];
  p[0] = p[1];
  p[1] = t;
}

void Swap32(unsigned8 *p) {
  unsigned8 t = p[0];
  p[0] = p[3];
  p[3] = t;
  t = p[1];
  p[1] = p[2];
  p[2] = t;
}

// A UUID's three integer fields, then (for a syntax id) its version.
void SwapUuid(unsigned8 *p) {
  Swap32(p);
  Swap16(p + 4);
  Swap16(p + 6);
}

void SwapSyntax(unsigned8 *p) {
  SwapUuid(p);
  Swap32(p + 16);
}

// True when n bytes from at stay within end.
bool Fits(const unsigned8 *at, const unsigned8 *end, size_t n) {
  return at <= end && static_cast<size_t>(end - at) >= n;
}

}  // namespace

const unsigned32 rpc_cn_crc32_table[256] = {
#define E(i) kCrc.v[i]
#define E8(i) E(i), E(i + 1), E(i + 2), E(i + 3), E(i + 4), E(i + 5), E(i + 6), E(i + 7)
#define E64(i) E8(i), E8(i + 8), E8(i + 16), E8(i + 24), E8(i + 32), E8(i + 40), E8(i + 48), E8(i + 56)
    E64(0), E64(64), E64(128), E64(192)
#undef E64
#undef E8
#undef E
};

void rpc__cn_pkt_format_hdr(unsigned8 *pkt, unsigned8 ptype, unsigned8 flags, unsigned16 frag_len,
                            unsigned16 auth_len, unsigned32 call_id) {
  memcpy(pkt, rpc_cn_hdr_template, RPC_C_CN_COMMON_HDR_SIZE);
  pkt[RPC_C_CN_OFF_PTYPE] = ptype;
  pkt[RPC_C_CN_OFF_FLAGS] = flags;
  memcpy(pkt + RPC_C_CN_OFF_FRAG_LEN, &frag_len, 2);
  memcpy(pkt + RPC_C_CN_OFF_AUTH_LEN, &auth_len, 2);
  memcpy(pkt + RPC_C_CN_OFF_CALL_ID, &call_id, 4);
}

void rpc__cn_pkt_format_bind_nak(unsigned8 *pkt, unsigned32 call_id, unsigned16 reason) {
  rpc__cn_pkt_format_hdr(pkt, RPC_C_CN_PKT_BIND_NAK, 0, RPC_C_CN_BIND_NAK_SIZE, 0, call_id);
  memcpy(pkt + RPC_C_CN_OFF_REJECT_REASON, &reason, 2);
  pkt[RPC_C_CN_OFF_VERSIONS] = 1;
  pkt[RPC_C_CN_OFF_VERSIONS + 1] = RPC_C_CN_PROTO_VERS;
  pkt[RPC_C_CN_OFF_VERSIONS + 2] = RPC_C_CN_PROTO_VERS_MINOR;
}

const char *rpc__cn_pkt_type_name(unsigned32 ptype) {
  return ptype < RPC_C_CN_PKT_TYPE_COUNT ? kTypeNames[ptype] : "BOGUS PACKET TYPE";
}

unsigned32 rpc__cn_pkt_crc32(const unsigned8 *bytes, unsigned32 length) {
  unsigned32 crc = 0;
  for (unsigned32 i = 0; i < length; i++) crc = rpc_cn_crc32_table[(crc ^ bytes[i]) & 0xff] ^ (crc >> 8);
  return crc;
}

bool rpc__cn_pkt_is_foreign(const unsigned8 *pkt) { return (pkt[RPC_C_CN_OFF_DREP] >> 4) != 1; }

unsigned16 rpc__cn_pkt_frag_len(const unsigned8 *pkt) {
  return Get16(pkt + RPC_C_CN_OFF_FRAG_LEN, rpc__cn_pkt_is_foreign(pkt));
}

unsigned32 rpc__cn_pkt_fixed_size(unsigned8 ptype, unsigned8 flags) {
  switch (ptype) {
    case RPC_C_CN_PKT_REQUEST:
      return (flags & RPC_C_CN_FLAGS_OBJECT_UUID) ? RPC_C_CN_REQUEST_OBJ_HDR_SIZE : RPC_C_CN_REQUEST_HDR_SIZE;
    case RPC_C_CN_PKT_RESPONSE:
      return RPC_C_CN_RESPONSE_HDR_SIZE;
    case RPC_C_CN_PKT_FAULT:
      return RPC_C_CN_FAULT_HDR_SIZE;
    case RPC_C_CN_PKT_BIND:
    case RPC_C_CN_PKT_ALTER_CONTEXT:
      return RPC_C_CN_OFF_CONTEXT_LIST + 4;  // through the context list's head
    case RPC_C_CN_PKT_BIND_ACK:
    case RPC_C_CN_PKT_ALTER_CONTEXT_RESP:
      return RPC_C_CN_OFF_SEC_ADDR + 2;  // through the secondary address's length
    case RPC_C_CN_PKT_BIND_NAK:
      return RPC_C_CN_OFF_VERSIONS + 1;  // the reason and the count of versions
    case RPC_C_CN_PKT_AUTH3:
    case RPC_C_CN_PKT_SHUTDOWN:
    case RPC_C_CN_PKT_REMOTE_ALERT:
    case RPC_C_CN_PKT_ORPHANED:
      return RPC_C_CN_COMMON_HDR_SIZE;
    default:
      return 0;
  }
}

namespace {

// Where a type's body starts: behind the call header of a call packet (its
// fixed part), behind the common header for the others, whose fixed part
// reaches into their lists.
unsigned32 BodyOffset(unsigned8 ptype, unsigned32 fixed) {
  bool call = ptype == RPC_C_CN_PKT_REQUEST || ptype == RPC_C_CN_PKT_RESPONSE || ptype == RPC_C_CN_PKT_FAULT;
  return call ? fixed : RPC_C_CN_COMMON_HDR_SIZE;
}

}  // namespace

unsigned32 rpc__cn_pkt_view(unsigned8 *pkt, unsigned32 length, rpc_cn_pkt_view_t *view) {
  if (length < RPC_C_CN_COMMON_HDR_SIZE) return rpc_s_protocol_error;
  bool foreign = rpc__cn_pkt_is_foreign(pkt);
  unsigned32 frag_len = Get16(pkt + RPC_C_CN_OFF_FRAG_LEN, foreign);
  unsigned32 auth_len = Get16(pkt + RPC_C_CN_OFF_AUTH_LEN, foreign);
  unsigned8 ptype = pkt[RPC_C_CN_OFF_PTYPE];
  unsigned32 fixed = rpc__cn_pkt_fixed_size(ptype, pkt[RPC_C_CN_OFF_FLAGS]);
  if (fixed == 0 || frag_len != length || frag_len > rpc_g_cn_max_frag_size || frag_len < fixed)
    return rpc_s_protocol_error;
  // Without a trailer the body runs to the end of the packet.
  unsigned32 trailer = frag_len;
  unsigned8 pad = 0;
  if (auth_len != 0) {
    if (frag_len - fixed < auth_len + RPC_C_CN_AUTH_TRL_SIZE) return rpc_s_protocol_error;
    trailer = frag_len - auth_len - RPC_C_CN_AUTH_TRL_SIZE;
    if (trailer % 4 != 0) return rpc_s_protocol_error;
    pad = pkt[trailer + RPC_C_CN_OFF_AUTH_PAD_LEN];
    if (pad > trailer - fixed) return rpc_s_protocol_error;
  }
  unsigned32 body = BodyOffset(ptype, fixed);
  view->pkt = pkt;
  view->frag_len = frag_len;
  view->ptype = ptype;
  view->flags = pkt[RPC_C_CN_OFF_FLAGS];
  view->drep[0] = pkt[RPC_C_CN_OFF_DREP];
  view->drep[1] = pkt[RPC_C_CN_OFF_DREP + 1];
  const unsigned8 *id = pkt + RPC_C_CN_OFF_CALL_ID;
  view->call_id = foreign ? static_cast<unsigned32>(id[0]) << 24 | id[1] << 16 | id[2] << 8 | id[3]
                          : static_cast<unsigned32>(id[3]) << 24 | id[2] << 16 | id[1] << 8 | id[0];
  view->body = pkt + body;
  view->body_len = trailer - body;
  view->trailer = auth_len != 0 ? pkt + trailer : nullptr;
  view->auth_len = static_cast<unsigned16>(auth_len);
  view->pad = pad;
  return rpc_s_ok;
}

unsigned32 rpc__cn_pkt_check(const unsigned8 *pkt, unsigned32 length) {
  rpc_cn_pkt_view_t view;
  return rpc__cn_pkt_view(const_cast<unsigned8 *>(pkt), length, &view);
}

unsigned32 rpc__cn_pkt_view_key_id(const rpc_cn_pkt_view_t *view, bool swapped) {
  const unsigned8 *k = view->trailer + RPC_C_CN_OFF_AUTH_CONTEXT_ID;
  return swapped ? static_cast<unsigned32>(k[0]) << 24 | k[1] << 16 | k[2] << 8 | k[3] : rpc__cn_get32(k);
}

void rpc__cn_align_ptr(unsigned8 **ptr, const unsigned8 *base, unsigned32 alignment) {
  size_t offset = static_cast<size_t>(*ptr - base);
  *ptr += (alignment - offset % alignment) % alignment;
}

unsigned8 *rpc__cn_unpack_sec_addr(unsigned8 *at, const unsigned8 *end, bool foreign, bool ebcdic, bool apply) {
  if (!Fits(at, end, 2)) return nullptr;
  unsigned16 len = Get16(at, foreign);
  if (!Fits(at + 2, end, len)) return nullptr;
  if (apply) {
    if (foreign) Swap16(at);
    if (ebcdic) rpc__ascii_ebcdic_convert(RPC_C_EBCDIC_TO_ASCII, len, at + 2, at + 2);
  }
  return at + 2 + len;
}

unsigned8 *rpc__cn_swap_pres_context_list(unsigned8 *at, const unsigned8 *end, bool foreign, bool apply) {
  if (!Fits(at, end, 4)) return nullptr;
  unsigned32 n = at[0];
  unsigned8 *p = at + 4;
  for (unsigned32 i = 0; i < n; i++) {
    if (!Fits(p, end, 4 + RPC_C_CN_SYNTAX_ID_SIZE)) return nullptr;
    unsigned32 n_syntaxes = p[2];
    if (!Fits(p + 4 + RPC_C_CN_SYNTAX_ID_SIZE, end, n_syntaxes * RPC_C_CN_SYNTAX_ID_SIZE)) return nullptr;
    if (apply && foreign) {
      Swap16(p);
      for (unsigned32 s = 0; s <= n_syntaxes; s++) SwapSyntax(p + 4 + s * RPC_C_CN_SYNTAX_ID_SIZE);
    }
    p += 4 + (1 + n_syntaxes) * RPC_C_CN_SYNTAX_ID_SIZE;
  }
  return p;
}

unsigned8 *rpc__cn_swap_pres_result_list(unsigned8 *at, const unsigned8 *end, bool foreign, bool apply) {
  if (!Fits(at, end, 4)) return nullptr;
  unsigned32 n = at[0];
  constexpr unsigned32 kResult = 4 + RPC_C_CN_SYNTAX_ID_SIZE;
  if (!Fits(at + 4, end, n * kResult)) return nullptr;
  if (apply && foreign) {
    for (unsigned32 i = 0; i < n; i++) {
      unsigned8 *r = at + 4 + i * kResult;
      Swap16(r);
      Swap16(r + 2);
      SwapSyntax(r + 4);
    }
  }
  return at + 4 + n * kResult;
}

unsigned8 *rpc__cn_skip_version_list(unsigned8 *at, const unsigned8 *end) {
  if (!Fits(at, end, 1)) return nullptr;
  unsigned32 n = at[0];
  if (!Fits(at + 1, end, 2 * n)) return nullptr;
  return at + 1 + 2 * n;
}

namespace {

// Walks (apply false: measures) the body of a packet. False when a list
// passes end.
bool WalkBody(unsigned8 *pkt, const unsigned8 *end, bool foreign, bool ebcdic, bool apply) {
  unsigned8 ptype = pkt[RPC_C_CN_OFF_PTYPE];
  bool swap = foreign && apply;
  switch (ptype) {
    case RPC_C_CN_PKT_REQUEST:
      if (swap) {
        Swap32(pkt + RPC_C_CN_OFF_ALLOC_HINT);
        Swap16(pkt + RPC_C_CN_OFF_P_CONT_ID);
        Swap16(pkt + RPC_C_CN_OFF_OPNUM);
        if (pkt[RPC_C_CN_OFF_FLAGS] & RPC_C_CN_FLAGS_OBJECT_UUID) SwapUuid(pkt + RPC_C_CN_OFF_OBJECT);
      }
      return true;
    case RPC_C_CN_PKT_RESPONSE:
    case RPC_C_CN_PKT_FAULT:
      if (swap) {
        Swap32(pkt + RPC_C_CN_OFF_ALLOC_HINT);
        Swap16(pkt + RPC_C_CN_OFF_P_CONT_ID);
        if (ptype == RPC_C_CN_PKT_FAULT) Swap32(pkt + RPC_C_CN_OFF_FAULT_STATUS);
      }
      return true;
    case RPC_C_CN_PKT_BIND:
    case RPC_C_CN_PKT_ALTER_CONTEXT:
      if (swap) {
        Swap16(pkt + RPC_C_CN_OFF_MAX_XMIT_FRAG);
        Swap16(pkt + RPC_C_CN_OFF_MAX_RECV_FRAG);
        Swap32(pkt + RPC_C_CN_OFF_ASSOC_GROUP_ID);
      }
      return rpc__cn_swap_pres_context_list(pkt + RPC_C_CN_OFF_CONTEXT_LIST, end, foreign, apply) != nullptr;
    case RPC_C_CN_PKT_BIND_ACK:
    case RPC_C_CN_PKT_ALTER_CONTEXT_RESP: {
      if (swap) {
        Swap16(pkt + RPC_C_CN_OFF_MAX_XMIT_FRAG);
        Swap16(pkt + RPC_C_CN_OFF_MAX_RECV_FRAG);
        Swap32(pkt + RPC_C_CN_OFF_ASSOC_GROUP_ID);
      }
      unsigned8 *p = rpc__cn_unpack_sec_addr(pkt + RPC_C_CN_OFF_SEC_ADDR, end, foreign, ebcdic, apply);
      if (!p) return false;
      rpc__cn_align_ptr(&p, pkt, 4);
      return rpc__cn_swap_pres_result_list(p, end, foreign, apply) != nullptr;
    }
    case RPC_C_CN_PKT_BIND_NAK:
      if (swap) Swap16(pkt + RPC_C_CN_OFF_REJECT_REASON);
      return rpc__cn_skip_version_list(pkt + RPC_C_CN_OFF_VERSIONS, end) != nullptr;
    default:
      return true;
  }
}

}  // namespace

unsigned32 rpc__cn_unpack_hdr(unsigned8 *pkt, unsigned32 length) {
  if (length < RPC_C_CN_COMMON_HDR_SIZE) return rpc_s_protocol_error;
  unsigned8 ptype = pkt[RPC_C_CN_OFF_PTYPE];
  unsigned32 fixed = rpc__cn_pkt_fixed_size(ptype, pkt[RPC_C_CN_OFF_FLAGS]);
  if (fixed == 0) {
    rpc__printf("(rpc__cn_unpack_hdr) illegal or unknown packet type: %x\n", ptype);
    return rpc_s_protocol_error;
  }
  bool foreign = rpc__cn_pkt_is_foreign(pkt);
  bool ebcdic = (pkt[RPC_C_CN_OFF_DREP] & 0x0f) != 0;
  unsigned32 frag_len = Get16(pkt + RPC_C_CN_OFF_FRAG_LEN, foreign);
  unsigned32 auth_len = Get16(pkt + RPC_C_CN_OFF_AUTH_LEN, foreign);
  if (frag_len > length || frag_len < fixed) return rpc_s_protocol_error;
  // The lists end where the trailer begins.
  unsigned32 body_end = frag_len;
  if (auth_len != 0) {
    if (frag_len - fixed < auth_len + RPC_C_CN_AUTH_TRL_SIZE) return rpc_s_protocol_error;
    body_end = frag_len - auth_len - RPC_C_CN_AUTH_TRL_SIZE;
  }
  bool bind_family = ptype >= RPC_C_CN_PKT_BIND && ptype <= RPC_C_CN_PKT_ALTER_CONTEXT_RESP;
  bool unpack_trailer = auth_len != 0 && foreign && bind_family;
  if (unpack_trailer && body_end % 4 != 0) {
    rpc__printf("unaligned RPC_CN_PKT_AUTH_TRL\n");
    return rpc_s_protocol_error;
  }
  if (!WalkBody(pkt, pkt + body_end, foreign, ebcdic, false)) return rpc_s_protocol_error;
  if (foreign) {
    Swap16(pkt + RPC_C_CN_OFF_FRAG_LEN);
    Swap16(pkt + RPC_C_CN_OFF_AUTH_LEN);
    Swap32(pkt + RPC_C_CN_OFF_CALL_ID);
  }
  WalkBody(pkt, pkt + body_end, foreign, ebcdic, true);
  if (unpack_trailer) {
    // A trailer naming a protocol without a module stays as received; the
    // association's authentication check then fails the packet.
    unsigned8 *trailer = pkt + body_end;
    rpc_cn_auth_epv_t *epv = rpc__cn_auth_epv_of_wire_id(trailer[RPC_C_CN_OFF_AUTH_TYPE]);
    if (epv && epv->swap_trailer) RPC_CN_AUTH_SWAP_TRAILER(epv, pkt, static_cast<unsigned16>(auth_len), trailer);
  }
  return rpc_s_ok;
}

rpc_cn_auth_epv_t *rpc__cn_auth_epv_of_wire_id(unsigned32 wire_id) {
  unsigned32 status;
  unsigned32 api = rpc__auth_cvt_id_wire_to_api(wire_id, &status);
  if (status != rpc_s_ok) return nullptr;
  return static_cast<rpc_cn_auth_epv_t *>(rpc__auth_rpc_prot_epv(api, 0));
}

void rpc__cn_stats_print(void) {
  auto v = [](const std::atomic<unsigned32> &c) { return static_cast<unsigned long>(c.load(std::memory_order_relaxed)); };
  const rpc_cn_stats_t &s = rpc_g_cn_stats;
  fprintf(stderr, "RPC CN Protocol Statistics\n");
  fprintf(stderr, "%s\n", std::string(56, '-').c_str());
  fprintf(stderr, "Calls sent:            %9lu\n", v(s.calls_sent));
  fprintf(stderr, "Calls rcvd:            %9lu\n", v(s.calls_rcvd));
  fprintf(stderr, "Pkts sent:             %9lu\n", v(s.pkts_sent));
  fprintf(stderr, "Pkts rcvd:             %9lu\n", v(s.pkts_rcvd));
  fprintf(stderr, "Connects established:  %9lu\n", v(s.connections));
  fprintf(stderr, "Connects broken:       %9lu\n", v(s.closed_connections));
  fprintf(stderr, "Associations alloced:  %9lu\n", v(s.alloced_assocs));
  fprintf(stderr, "Associations dealloced:%9lu\n", v(s.dealloced_assocs));
  fprintf(stderr, "Associations aborted:  %9lu\n", v(s.aborted_assocs));
  fprintf(stderr, "Association groups:    %9lu\n", v(s.assoc_grps));
  fprintf(stderr, "\nBreakdown by packet type               sent                 rcvd\n");
  fprintf(stderr, "%s\n", std::string(67, '-').c_str());
  for (unsigned32 i = 0; i < RPC_C_CN_PKT_TYPE_COUNT; i++)
    fprintf(stderr, "(%02u) %-10s             %9lu             %9lu\n", i, rpc__cn_pkt_type_name(i),
            v(s.pstats[i].sent), v(s.pstats[i].rcvd));
}
