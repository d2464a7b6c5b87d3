// Location-broker packet bodies written out field by field, in either
// integer order, for the stub tests and the fake brokers: what a broker on
// a big- or little-endian host would send.
#ifndef TESTS_RPC_LBBODY_H
#define TESTS_RPC_LBBODY_H

#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "rpc/lbstub.h"

struct LbBody {
  bool big = false;
  std::vector<uint8_t> b;

  void u8(uint8_t v) { b.push_back(v); }
  void u16(uint16_t v) {
    u8(static_cast<uint8_t>(big ? v >> 8 : v));
    u8(static_cast<uint8_t>(big ? v : v >> 8));
  }
  void u32(uint32_t v) {
    if (big) {
      u16(static_cast<uint16_t>(v >> 16));
      u16(static_cast<uint16_t>(v));
    } else {
      u16(static_cast<uint16_t>(v));
      u16(static_cast<uint16_t>(v >> 16));
    }
  }
  void raw(const void *p, size_t n) {
    const auto *c = static_cast<const uint8_t *>(p);
    b.insert(b.end(), c, c + n);
  }
  void uuid(const uuid_$t &u) {
    u32(u.time_high);
    u16(u.time_low);
    u16(u.reserved);
    u8(u.family);
    raw(u.host, 7);
  }
  // annotation: the 64 bytes as the sender has them (its characters).
  void entry(const lb_$entry_t &e, const uint8_t *annotation = nullptr) {
    uuid(e.object);
    uuid(e.obj_type);
    uuid(e.obj_interface);
    u32(e.flags);
    raw(annotation ? annotation : e.annotation, 64);
    u32(e.saddr_len);
    u16(e.saddr.family);
    raw(e.saddr.data, 14);
  }
};

// A lookup reply body; count is the 16-bit count of entries (by default
// the entries given), num the "number returned".
inline std::vector<uint8_t> lb_lookup_reply(lb__broker_kind_t kind, bool big, uint32_t handle, uint32_t num,
                                            const std::vector<lb_$entry_t> &entries, uint32_t status,
                                            int count = -1) {
  LbBody w;
  w.big = big;
  w.u32(handle);
  w.u32(num);
  const uint16_t n = static_cast<uint16_t>(count < 0 ? entries.size() : static_cast<size_t>(count));
  if (kind == lb__glb) {
    w.u16(0xBEEF);  // the field nobody reads
    w.u16(n);
  } else {
    w.u16(n);
    w.u16(0);
  }
  for (const lb_$entry_t &e : entries) w.entry(e);
  w.u32(status);
  return w.b;
}

// An entry with every field distinct: UUIDs whose integer fields show a
// swap, an IP address 10.20.30.40 port 5000.
inline lb_$entry_t lb_sample_entry(uint8_t tag, const char *annotation = "printer spool") {
  lb_$entry_t e;
  memset(&e, 0, sizeof e);
  uuid_$t *u[] = {&e.object, &e.obj_type, &e.obj_interface};
  for (int i = 0; i < 3; i++) {
    u[i]->time_high = 0x11223344u + tag + static_cast<uint32_t>(i << 24);
    u[i]->time_low = static_cast<uint16_t>(0x5566 + i);
    u[i]->reserved = static_cast<uint16_t>(0x7788 + tag);
    u[i]->family = static_cast<uint8_t>(0x99 + i);
    for (int k = 0; k < 7; k++) u[i]->host[k] = static_cast<uint8_t>(0xA0 + k + tag);
  }
  e.flags = 0x01020304u + tag;
  memcpy(e.annotation, annotation, std::min(strlen(annotation), sizeof e.annotation));
  e.saddr_len = 16;
  e.saddr.family = 2;
  const uint8_t data[14] = {0x13, 0x88, 10, 20, 30, static_cast<uint8_t>(40 + tag)};
  memcpy(e.saddr.data, data, 14);
  return e;
}

inline std::string lb_bytes(const void *p, size_t n) { return std::string(static_cast<const char *>(p), n); }

#endif
