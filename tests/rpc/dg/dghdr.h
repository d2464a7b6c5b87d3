// Datagram headers written out field by field in either byte order, and
// the readers of the little-endian fields of a received one: for the
// datagram tests and for programs that play a peer without the test
// framework.
#ifndef TESTS_RPC_DG_DGHDR_H
#define TESTS_RPC_DG_DGHDR_H

#include <cstdint>
#include <vector>

#include "rpc/dg/dgpkt.h"

// Header fields as plain values; bytes() writes them out in either order.
struct HdrFields {
  uint8_t vers = 4, ptype = 0, flags = 0, flags2 = 0;
  uint8_t drep0 = 0x10;
  uint16_t serial = 0;
  uint32_t obj1 = 0x01020304, if1 = 0x11121314, act1 = 0x21222324;
  uint16_t obj2 = 0x0506, obj3 = 0x0708, if2 = 0x1516, if3 = 0x1718, act2 = 0x2526, act3 = 0x2728;
  uint32_t boot = 0x31323334, if_vers = 0x00000001, seq = 7;
  uint16_t opnum = 3, ihint = 0xFFFF, ahint = 0xFFFF, len = 0, fragnum = 0;
  uint8_t auth_proto = 0;

  std::vector<uint8_t> bytes(bool big = false) const {
    std::vector<uint8_t> b;
    auto u8 = [&](uint8_t v) { b.push_back(v); };
    auto u16 = [&](uint16_t v) {
      if (big) {
        u8(static_cast<uint8_t>(v >> 8));
        u8(static_cast<uint8_t>(v));
      } else {
        u8(static_cast<uint8_t>(v));
        u8(static_cast<uint8_t>(v >> 8));
      }
    };
    auto u32 = [&](uint32_t v) {
      if (big) {
        u16(static_cast<uint16_t>(v >> 16));
        u16(static_cast<uint16_t>(v));
      } else {
        u16(static_cast<uint16_t>(v));
        u16(static_cast<uint16_t>(v >> 16));
      }
    };
    auto uuid = [&](uint32_t a, uint16_t b2, uint16_t c, uint8_t tail) {
      u32(a);
      u16(b2);
      u16(c);
      for (int i = 0; i < 8; i++) u8(static_cast<uint8_t>(tail + i));
    };
    u8(vers);
    u8(ptype);
    u8(flags);
    u8(flags2);
    u8(big ? static_cast<uint8_t>(drep0 & 0x0F) : drep0);
    u8(0);
    u8(0);
    u8(static_cast<uint8_t>(serial >> 8));
    uuid(obj1, obj2, obj3, 0x40);
    uuid(if1, if2, if3, 0x50);
    uuid(act1, act2, act3, 0x60);
    u32(boot);
    u32(if_vers);
    u32(seq);
    u16(opnum);
    u16(ihint);
    u16(ahint);
    u16(len);
    u16(fragnum);
    u8(auth_proto);
    u8(static_cast<uint8_t>(serial));
    return b;
  }
};

// A request from activity act with a four-byte body and no server boot
// time, as a client's first packet of a call. The activity table is the
// process's, so each test uses activities of its own.
inline HdrFields request_hdr(uint32_t act, uint32_t seq, uint8_t flags, uint16_t opnum = 0) {
  HdrFields h;
  h.ptype = RPC_C_DG_PT_REQUEST;
  h.flags = flags;
  h.act1 = act;
  h.seq = seq;
  h.opnum = opnum;
  h.boot = 0;
  h.len = 4;
  return h;
}

// A conversation request (a server asking a client about one of its
// calls), little-endian: operation opnum of interface version vers about
// the activity act (its 16 bytes as the client's own little-endian header
// carries them, which the header names as the asker's activity too), the
// server boot time boot and the bytes more after them.
inline std::vector<uint8_t> conv_request(const uint8_t *act, uint16_t opnum, uint32_t boot,
                                         const std::vector<uint8_t> &more = {}, uint32_t vers = 3) {
  HdrFields f;
  f.ptype = RPC_C_DG_PT_REQUEST;
  f.flags = RPC_C_DG_PF_IDEMPOTENT;
  f.if1 = 0x333a2276, f.if2 = 0, f.if3 = 0;
  f.if_vers = vers;
  f.opnum = opnum;
  f.boot = 0;
  f.seq = 1;
  f.len = static_cast<uint16_t>(20 + more.size());
  std::vector<uint8_t> b = f.bytes();
  const uint8_t tail[8] = {0x0d, 0x00, 0x00, 0x80, 0x9c, 0x00, 0x00, 0x00};
  for (int i = 0; i < 8; i++) b[32 + i] = tail[i];
  for (int i = 0; i < 16; i++) b[40 + i] = act[i];
  b.insert(b.end(), act, act + 16);
  for (int i = 0; i < 4; i++) b.push_back(static_cast<uint8_t>(boot >> (8 * i)));
  b.insert(b.end(), more.begin(), more.end());
  return b;
}

inline uint32_t le32(const uint8_t *p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline uint16_t le16(const uint8_t *p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

#endif
