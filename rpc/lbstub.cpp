// The location brokers' interface records and their request and reply
// bodies (see lbstub.h). The calls that send them are in lbcstub.cpp; this
// file sends nothing, so the fuzz program and the tests drive the reply
// reader straight.
//
// A reply comes from the network: every length and count in it is checked
// against the bytes received before an entry is stored, and the count
// handed back never passes the entries actually read.
#include "rpc/lbstub.h"

#include <stddef.h>
#include <string.h>

#include "rpc/ndr/stubexc.h"

static_assert(sizeof(lb_$entry_t) == 136, "a broker entry is 136 bytes in memory and on the wire");
static_assert(offsetof(lb_$entry_t, flags) == 48 && offsetof(lb_$entry_t, annotation) == 52 &&
                  offsetof(lb_$entry_t, saddr_len) == 116 && offsetof(lb_$entry_t, saddr) == 120,
              "broker entry layout");
static_assert(sizeof(uuid_$t) == 16 && sizeof(socket_$addr_t) == 16, "UUID and socket address are 16 bytes");
static_assert(sizeof(rpc_$if_spec_t) == 88, "version-1.5 interface record");

namespace {

// 333b2e69-0000-0000-0d00-008784000000 and 333b33c3-...
constexpr uuid_t kGlbId = {0x333b2e69, 0, 0, 0x0d, 0x00, {0x00, 0x87, 0x84, 0x00, 0x00, 0x00}};
constexpr uuid_t kLlbId = {0x333b33c3, 0, 0, 0x0d, 0x00, {0x00, 0x87, 0x84, 0x00, 0x00, 0x00}};

constexpr rpc_$if_spec_t MakeIfRecord(const uuid_t &id, unsigned16 opcnt, bool well_known) {
  rpc_$if_spec_t s{};
  s.vers = 4;
  if (well_known) {
    s.port[socket_$internet] = 135;
    s.port[socket_$dds] = 12;
  }
  s.opcnt = opcnt;
  s.id = id;
  return s;
}

// This host writes little-endian integers and ASCII.
constexpr rpc_$drep_t kLocalDrep = 1;

// Bytes the request needs beyond the header: the body and some slack, as
// version-1.5 stubs have always asked for.
constexpr unsigned32 kEntryRequestRoom = 148;
constexpr unsigned32 kLookupRequestRoom = 65;

// The global reply's count at offset 10, the local one's at 8.
constexpr unsigned32 kLookupHead = 12;
constexpr unsigned32 kStatusLen = 4;

unsigned8 *RequestBuffer(lb__request_t *req, unsigned16 h, unsigned32 room) {
  const unsigned32 need = unsigned32{h} + room;
  req->buf = need > lb__frame_buffer_size ? static_cast<unsigned8 *>(rpc_$malloc(need)) : req->frame;
  return req->buf + h;
}

// Reads the body's fields in the sender's integer order.
class Reader {
 public:
  Reader(const unsigned8 *p, rpc_$drep_t drep) : p_(p), swap_((drep & 0xFu) != (kLocalDrep & 0xFu)) {}
  unsigned32 U32(size_t at) const {
    unsigned32 v;
    memcpy(&v, p_ + at, 4);
    return swap_ ? __builtin_bswap32(v) : v;
  }
  unsigned16 U16(size_t at) const {
    unsigned16 v;
    memcpy(&v, p_ + at, 2);
    return swap_ ? __builtin_bswap16(v) : v;
  }
  // The integer fields of a UUID; its last eight bytes are copied as they are.
  void Uuid(size_t at, uuid_$t *u) const {
    memcpy(u, p_ + at, sizeof *u);
    u->time_high = U32(at);
    u->time_low = U16(at + 4);
    u->reserved = U16(at + 6);
  }

 private:
  const unsigned8 *p_;
  bool swap_;
};

// The annotation in this host's characters: through the version-1.5
// tables, each zero-ended run at a time so that every one of the 64 bytes
// is translated, terminated or not.
void Annotation(const unsigned8 *from, rpc_$drep_t drep, unsigned8 *to) {
  if (((drep >> 4) & 0xFu) == ((kLocalDrep >> 4) & 0xFu)) {
    memcpy(to, from, 64);
    return;
  }
  unsigned8 in[65], out[65];
  memcpy(in, from, 64);
  in[64] = 0;
  for (size_t i = 0; i < 64; i += strlen(reinterpret_cast<char *>(out + i)) + 1)
    rpc_$cvt_string(drep, kLocalDrep, in + i, out + i);
  memcpy(to, out, 64);
}

void ReadEntry(const Reader &r, const unsigned8 *p, rpc_$drep_t drep, lb_$entry_t *e) {
  r.Uuid(0, &e->object);
  r.Uuid(16, &e->obj_type);
  r.Uuid(32, &e->obj_interface);
  e->flags = r.U32(48);
  Annotation(p + 52, drep, e->annotation);
  e->saddr_len = r.U32(116);
  e->saddr.family = r.U16(120);
  memcpy(e->saddr.data, p + 122, sizeof e->saddr.data);
}

}  // namespace

extern "C" {

const rpc_$if_spec_t glb_v4_c_ifspec = MakeIfRecord(kGlbId, 4, false);
const rpc_$if_spec_t llb_v4_c_ifspec = MakeIfRecord(kLlbId, 3, true);

void lb__request_insert_delete(lb__request_t *req, unsigned16 h, const lb_$entry_t *entry) {
  memcpy(RequestBuffer(req, h, kEntryRequestRoom), entry, lb__entry_body_len);
}

void lb__request_lookup(lb__request_t *req, unsigned16 h, const uuid_$t *object, const uuid_$t *obj_type,
                        const uuid_$t *obj_interface, unsigned32 entry_handle, unsigned32 max_num_results) {
  unsigned8 *p = RequestBuffer(req, h, kLookupRequestRoom);
  memcpy(p, object, 16);
  memcpy(p + 16, obj_type, 16);
  memcpy(p + 32, obj_interface, 16);
  memcpy(p + 48, &entry_handle, 4);
  memcpy(p + 52, &max_num_results, 4);
}

boolean32 lb__request_allocated(const lb__request_t *req) { return req->buf != req->frame; }

void lb__request_free(lb__request_t *req) {
  if (req->buf && lb__request_allocated(req)) rpc_$free(req->buf);
  req->buf = nullptr;
}

unsigned32 lb__read_lookup_reply(const unsigned8 *body, unsigned32 length, rpc_$drep_t drep,
                                 lb__broker_kind_t kind, unsigned32 max_asked, lb__lookup_reply_t *out,
                                 lb_$entry_t *results) {
  if (length < kLookupHead + kStatusLen) return nca_s_fault_invalid_bound;
  const Reader r(body, drep);
  const unsigned32 count = kind == lb__glb ? r.U16(10) : r.U16(8);
  const unsigned32 allowed = kind == lb__glb ? (max_asked & 0xFFFFu) : llb_$max_lookup_results;
  if (count > allowed) return nca_s_fault_invalid_bound;
  if ((length - kLookupHead - kStatusLen) / lb__entry_body_len < count) return nca_s_fault_invalid_bound;
  out->entry_handle = r.U32(0);
  const unsigned32 said = r.U32(4);
  out->num_results = said < count ? said : count;
  out->count = count;
  const unsigned8 *p = body + kLookupHead;
  for (unsigned32 i = 0; i < count; i++, p += lb__entry_body_len) ReadEntry(Reader(p, drep), p, drep, &results[i]);
  out->status = Reader(p, drep).U32(0);
  return 0;
}

unsigned32 lb__read_status_reply(const unsigned8 *body, unsigned32 length, rpc_$drep_t drep, unsigned32 *status) {
  if (length < kStatusLen) return nca_s_fault_invalid_bound;
  *status = Reader(body, drep).U32(0);
  return 0;
}

}  // extern "C"
