/* UUID creation, text forms, comparison and hashing.
 *
 * One mutex guards the module state (generator, last time, adjustment, clock
 * sequence, node cache): two threads creating at once would otherwise read
 * the same last time and adjustment and make equal UUIDs. The node is looked
 * up on the first creation and kept once found; a failed look-up is tried
 * again by the next creation. */
#include "rpc/uuid.h"

#include <ctype.h>
#include <stdio.h>
#include <errno.h>
#include <string.h>
#include <sys/random.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "platform/winbase.h"
#include "rpc/dce_time.h"
#include "rpc/rpcconfig.h"
#include "rpc/rpcdbg.h"
#include "rpc/rpcmem.h"
#include "rpc/rpcsts.h"

extern "C" {
boolean32 (*rpc_g_uuid_adapter_query)(unsigned8 node[6]) = rpc__netbios_adapter_address;
}

namespace {

constexpr unsigned16 kMaxAdjustment = 32767;

struct State {
  bool initialised = false;
  uuid_time_t last_time{};
  /* The time of the last UUID made, adjustment included: the next one must
   * lie above it, even when the clock has moved on by less than the
   * adjustment (one millisecond is 10000 units, the adjustment reaches
   * 32767). */
  uint64_t last_issued = 0;
  unsigned16 adjustment = 0;
  unsigned16 clock_seq = 0;
  bool node_cached = false;
  unsigned8 node[6] = {};
  unsigned32 m = 0, a = 0, b = 0, r = 0;  // the generator
};

std::mutex state_mutex;
State state;

uint64_t as64(const uuid_time_t &t) {
  return (static_cast<uint64_t>(t.hi) << 32) | t.lo;
}

void true_random_init(State &s) {
  s.m = 971;
  s.a = 11113;
  s.b = 104322;
  s.r = 4181;
  uuid_time_t t;
  uuid__get_os_time(&t);
  unsigned16 seed = static_cast<unsigned16>((t.lo & 0xffff) ^ (t.lo >> 16) ^ (t.hi & 0xffff) ^ (t.hi >> 16));
  s.r += seed + uuid__get_os_pid();
}

unsigned16 true_random(State &s) {
  s.m += 7;
  s.a += 1907;
  s.b += 73939;
  if (s.m >= 9973) s.m -= 9871;
  if (s.a >= 99991) s.a -= 89989;
  if (s.b >= 224729) s.b -= 96233;
  s.r = s.r * s.m + s.a + s.b;
  return static_cast<unsigned16>((s.r >> 16) ^ (s.r & 0x3fff));
}

void new_clock_seq(State &s) {
  if (s.clock_seq == 0) s.clock_seq = true_random(s);
  s.clock_seq = (s.clock_seq + 1) & 0x3fff;
  if (s.clock_seq == 0) s.clock_seq = 1;
}

void init_locked(State &s) {
  if (s.initialised) return;
  true_random_init(s);
  uuid__get_os_time(&s.last_time);
  s.last_issued = as64(s.last_time);
  s.clock_seq = true_random(s);
  s.initialised = true;
}

/* Set once the state is initialised: the operations that only compare
 * UUIDs then take no lock (the runtime compares several for every call,
 * from every thread). */
std::atomic<bool> state_ready{false};

void ensure_init() {
  if (state_ready.load(std::memory_order_acquire)) return;
  std::lock_guard<std::mutex> lock(state_mutex);
  init_locked(state);
  state_ready.store(true, std::memory_order_release);
}

/* The node: cached, else the first network interface, else the
 * configuration's "HARDWARE_ADDRESS" when it is 12 characters long. */
bool get_address_locked(State &s) {
  if (s.node_cached) return true;
  unsigned8 node[6] = {};
  bool found = rpc_g_uuid_adapter_query && rpc_g_uuid_adapter_query(node);
  if (!found) {
    const char *text = rpc__config_read_string("HARDWARE_ADDRESS");
    if (text && strlen(text) == 12) {
      uuid__hex_to_node(text, node);
      found = true;
    }
  }
  if (!found) return false;
  memcpy(s.node, node, sizeof node);
  s.node_cached = true;
  return true;
}

bool reserved_variant(const uuid_t *u) {
  return (u->clock_seq_hi_and_reserved & 0xe0) == 0xe0;
}

/* Field by field: the same as comparing the two UUIDs' bytes. */
bool same(const uuid_t *a, const uuid_t *b) {
  return a->time_low == b->time_low && a->time_mid == b->time_mid &&
         a->time_hi_and_version == b->time_hi_and_version &&
         a->clock_seq_hi_and_reserved == b->clock_seq_hi_and_reserved && a->clock_seq_low == b->clock_seq_low &&
         memcmp(a->node, b->node, sizeof a->node) == 0;
}

bool is_nil(const uuid_t *u) {
  static const uuid_t nil{};
  return same(u, &nil);
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

/* Reads digits hex digits at text; false when one is not a hex digit. */
bool read_hex(const unsigned char *text, int digits, unsigned32 *value) {
  unsigned32 v = 0;
  for (int i = 0; i < digits; i++) {
    int d = hex_value(static_cast<char>(text[i]));
    if (d < 0) return false;
    v = (v << 4) | static_cast<unsigned32>(d);
  }
  *value = v;
  return true;
}

/* The dashed form: 8-4-4-4-12 hex digits. */
bool parse_dashed(const unsigned char *t, uuid_t *u) {
  if (t[8] != '-' || t[13] != '-' || t[18] != '-' || t[23] != '-') return false;
  unsigned32 v[11];
  static const int at[11] = {0, 9, 14, 19, 21, 24, 26, 28, 30, 32, 34};
  static const int width[11] = {8, 4, 4, 2, 2, 2, 2, 2, 2, 2, 2};
  for (int i = 0; i < 11; i++)
    if (!read_hex(t + at[i], width[i], &v[i])) return false;
  u->time_low = v[0];
  u->time_mid = static_cast<unsigned16>(v[1]);
  u->time_hi_and_version = static_cast<unsigned16>(v[2]);
  u->clock_seq_hi_and_reserved = static_cast<unsigned8>(v[3]);
  u->clock_seq_low = static_cast<unsigned8>(v[4]);
  for (int i = 0; i < 6; i++) u->node[i] = static_cast<unsigned8>(v[5 + i]);
  return true;
}

/* The old form: 8 and 4 hex digits, then 8 bytes each behind a '.'; bytes
 * 6 and 7 are not in it. */
bool parse_dotted(const unsigned char *t, uuid_t *u) {
  unsigned32 low, mid;
  if (!read_hex(t, 8, &low) || !read_hex(t + 8, 4, &mid)) return false;
  unsigned8 rest[8];
  for (int i = 0; i < 8; i++) {
    unsigned32 byte;
    if (t[12 + 3 * i] != '.' || !read_hex(t + 13 + 3 * i, 2, &byte)) return false;
    rest[i] = static_cast<unsigned8>(byte);
  }
  u->time_low = low;
  u->time_mid = static_cast<unsigned16>(mid);
  u->time_hi_and_version = 0;
  u->clock_seq_hi_and_reserved = rest[0];
  u->clock_seq_low = rest[1];
  memcpy(u->node, rest + 2, 6);
  return true;
}

}  // namespace

void uuid__to_bytes(const uuid_t *u, unsigned8 out[16]) {
  for (int i = 0; i < 4; i++) out[i] = static_cast<unsigned8>(u->time_low >> (8 * i));
  out[4] = static_cast<unsigned8>(u->time_mid);
  out[5] = static_cast<unsigned8>(u->time_mid >> 8);
  out[6] = static_cast<unsigned8>(u->time_hi_and_version);
  out[7] = static_cast<unsigned8>(u->time_hi_and_version >> 8);
  out[8] = u->clock_seq_hi_and_reserved;
  out[9] = u->clock_seq_low;
  memcpy(out + 10, u->node, 6);
}

void uuid__from_bytes(const unsigned8 in[16], uuid_t *u) {
  u->time_low = static_cast<unsigned32>(in[0] | in[1] << 8 | in[2] << 16) | static_cast<unsigned32>(in[3])
                                                                                << 24;
  u->time_mid = static_cast<unsigned16>(in[4] | in[5] << 8);
  u->time_hi_and_version = static_cast<unsigned16>(in[6] | in[7] << 8);
  u->clock_seq_hi_and_reserved = in[8];
  u->clock_seq_low = in[9];
  memcpy(u->node, in + 10, 6);
}

uuid_compval_t uuid__time_cmp(const uuid_time_t *time1, const uuid_time_t *time2) {
  if (time1->hi != time2->hi) return time1->hi < time2->hi ? uuid_e_less_than : uuid_e_greater_than;
  if (time1->lo != time2->lo) return time1->lo < time2->lo ? uuid_e_less_than : uuid_e_greater_than;
  return uuid_e_equal_to;
}

void uuid__get_os_time(uuid_time_t *time) {
  dce_timeb_t now;
  dce_ftime(&now);
  time->hi = now.time;
  time->lo = static_cast<unsigned32>(now.millitm) * 10000u;
}

unsigned32 uuid__get_os_pid(void) { return GetCurrentProcessId(); }

void uuid__hex_to_node(const char *text, unsigned8 node[6]) {
  memset(node, 0, 6);
  for (int i = 0; i < 6; i++) {
    int high = hex_value(text[2 * i]);
    if (high < 0) return;
    int low = hex_value(text[2 * i + 1]);
    if (low < 0) return;
    node[i] = static_cast<unsigned8>(high << 4 | low);
  }
}

void uuid__node_to_hex(const unsigned8 *node, unsigned32 count, char text[13]) {
  if (count > 6) count = 6;
  for (unsigned32 i = 0; i < 6; i++) snprintf(text + 2 * i, 3, "%2.2x", i < count ? node[i] : 0);
}

void uuid__mul32x32(unsigned32 u, unsigned32 v, unsigned32 *lo, unsigned32 *hi) {
  unsigned32 u_lo = u & 0xffff, u_hi = u >> 16, v_lo = v & 0xffff, v_hi = v >> 16;
  unsigned32 ll = u_lo * v_lo, lh = u_lo * v_hi, hl = u_hi * v_lo, hh = u_hi * v_hi;
  unsigned32 middle = (ll >> 16) + (lh & 0xffff) + (hl & 0xffff);
  *lo = (ll & 0xffff) | (middle << 16);
  *hi = hh + (lh >> 16) + (hl >> 16) + (middle >> 16);
}

void uuid_create(uuid_t *uuid, unsigned32 *status) {
  rpc__lock_trace(908);
  *status = uuid_s_coding_error;
  std::unique_lock<std::mutex> lock(state_mutex);
  State &s = state;
  init_locked(s);
  if (!get_address_locked(s)) {
    *status = uuid_s_no_address;
    rpc__lock_trace(909);
    return;
  }
  uuid_time_t now;
  for (;;) {
    uuid__get_os_time(&now);
    uuid_compval_t order = uuid__time_cmp(&now, &s.last_time);
    if (order == uuid_e_less_than) {
      new_clock_seq(s);
      s.adjustment = 0;
      break;
    }
    if (order == uuid_e_greater_than) {
      /* The clock moved on by less than the adjustment already used: go on
       * above the last UUID's time rather than repeat it. */
      uint64_t t = as64(now);
      s.adjustment = t > s.last_issued ? 0 : static_cast<unsigned16>(s.last_issued - t + 1);
      break;
    }
    if (order != uuid_e_equal_to) {
      *status = uuid_s_internal_error;
      rpc__lock_trace(909);
      return;
    }
    if (s.adjustment < kMaxAdjustment) {
      s.adjustment++;
      break;
    }
    /* As many UUIDs as one clock tick can tell apart: wait for the clock. */
    lock.unlock();
    std::this_thread::sleep_for(std::chrono::microseconds(20));
    lock.lock();
  }
  s.last_time = now;
  uint64_t t = as64(now) + s.adjustment;
  s.last_issued = t;
  unsigned32 low = static_cast<unsigned32>(t), high = static_cast<unsigned32>(t >> 32);
  uuid->time_low = low;
  uuid->time_mid = static_cast<unsigned16>(high & 0xffff);
  uuid->time_hi_and_version = static_cast<unsigned16>(((high & 0x0fff0000) >> 16) | 0x1000);
  uuid->clock_seq_low = static_cast<unsigned8>(s.clock_seq & 0xff);
  uuid->clock_seq_hi_and_reserved = static_cast<unsigned8>(((s.clock_seq & 0x3f00) >> 8) | 0x80);
  memcpy(uuid->node, s.node, 6);
  *status = uuid_s_ok;
  rpc__lock_trace(909);
}

boolean32 uuid__create_random(uuid_t *uuid) {
  unsigned8 bytes[16];
  size_t got = 0;
  while (got < sizeof bytes) {
    ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    got += static_cast<size_t>(n);
  }
  uuid__from_bytes(bytes, uuid);
  uuid->time_hi_and_version = static_cast<unsigned16>((uuid->time_hi_and_version & 0x0fffu) | 0x4000u);
  uuid->clock_seq_hi_and_reserved = static_cast<unsigned8>((uuid->clock_seq_hi_and_reserved & 0x3fu) | 0x80u);
  return true;
}

void uuid_create_nil(uuid_t *uuid, unsigned32 *status) {
  *status = uuid_s_coding_error;
  ensure_init();
  memset(uuid, 0, sizeof *uuid);
  *status = uuid_s_ok;
}

void uuid_to_string(const uuid_t *uuid, unsigned_char_p_t *text, unsigned32 *status) {
  *status = uuid_s_coding_error;
  ensure_init();
  if (!text) {
    *status = uuid_s_ok;
    return;
  }
  if (reserved_variant(uuid)) {
    *status = uuid_s_bad_version;
    return;
  }
  char *out = static_cast<char *>(rpc__mem_alloc(UUID_C_UUID_STRING_MAX, RPC_C_MEM_STRING));
  const unsigned8 *n = uuid->node;
  if (is_nil(uuid) || (uuid->clock_seq_hi_and_reserved & 0xc0) == 0x80) {
    snprintf(out, UUID_C_UUID_STRING_MAX, "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x", uuid->time_low,
             uuid->time_mid, uuid->time_hi_and_version, uuid->clock_seq_hi_and_reserved, uuid->clock_seq_low,
             n[0], n[1], n[2], n[3], n[4], n[5]);
  } else {
    snprintf(out, UUID_C_UUID_STRING_MAX, "%08x%04x.%02x.%02x.%02x.%02x.%02x.%02x.%02x.%02x", uuid->time_low,
             uuid->time_mid, uuid->clock_seq_hi_and_reserved, uuid->clock_seq_low, n[0], n[1], n[2], n[3],
             n[4], n[5]);
  }
  *text = reinterpret_cast<unsigned_char_p_t>(out);
  *status = uuid_s_ok;
}

void uuid_from_string(const unsigned char *text, uuid_t *uuid, unsigned32 *status) {
  *status = uuid_s_coding_error;
  ensure_init();
  if (!text || !text[0]) {
    memset(uuid, 0, sizeof *uuid);
    *status = uuid_s_ok;
    return;
  }
  if (strlen(reinterpret_cast<const char *>(text)) != UUID_C_UUID_STRING_MAX - 1) {
    *status = uuid_s_invalid_string_uuid;
    return;
  }
  uuid_t parsed;
  bool ok = text[8] == '-' ? parse_dashed(text, &parsed) : parse_dotted(text, &parsed);
  if (!ok) {
    *status = uuid_s_invalid_string_uuid;
    return;
  }
  if (reserved_variant(&parsed)) {
    *status = uuid_s_bad_version;
    return;
  }
  *uuid = parsed;
  *status = uuid_s_ok;
}

boolean32 uuid_equal(const uuid_t *uuid1, const uuid_t *uuid2, unsigned32 *status) {
  rpc__lock_trace(902);
  *status = uuid_s_coding_error;
  ensure_init();
  if (reserved_variant(uuid1) || reserved_variant(uuid2)) {
    *status = uuid_s_bad_version;
    rpc__lock_trace(903);
    return FALSE;
  }
  *status = uuid_s_ok;
  rpc__lock_trace(903);
  return same(uuid1, uuid2);
}

boolean32 uuid_is_nil(const uuid_t *uuid, unsigned32 *status) {
  *status = uuid_s_coding_error;
  ensure_init();
  if (reserved_variant(uuid)) {
    *status = uuid_s_bad_version;
    return FALSE;
  }
  *status = uuid_s_ok;
  return is_nil(uuid);
}

signed32 uuid_compare(const uuid_t *uuid1, const uuid_t *uuid2, unsigned32 *status) {
  *status = uuid_s_coding_error;
  ensure_init();
  if (!uuid1 && !uuid2) {
    *status = uuid_s_ok;
    return 0;
  }
  if (!uuid1 || !uuid2) {
    const uuid_t *given = uuid1 ? uuid1 : uuid2;
    if (reserved_variant(given)) {
      *status = uuid_s_bad_version;
      return -1;
    }
    *status = uuid_s_ok;
    if (is_nil(given)) return 0;
    return uuid1 ? 1 : -1;
  }
  if (reserved_variant(uuid1) || reserved_variant(uuid2)) {
    *status = uuid_s_bad_version;
    return -1;
  }
  *status = uuid_s_ok;
  const unsigned32 fields1[5] = {uuid1->time_low, uuid1->time_mid, uuid1->time_hi_and_version,
                                 uuid1->clock_seq_hi_and_reserved, uuid1->clock_seq_low};
  const unsigned32 fields2[5] = {uuid2->time_low, uuid2->time_mid, uuid2->time_hi_and_version,
                                 uuid2->clock_seq_hi_and_reserved, uuid2->clock_seq_low};
  for (int i = 0; i < 5; i++)
    if (fields1[i] != fields2[i]) return fields1[i] < fields2[i] ? -1 : 1;
  for (int i = 0; i < 6; i++)
    if (uuid1->node[i] != uuid2->node[i]) return uuid1->node[i] < uuid2->node[i] ? -1 : 1;
  return 0;
}

unsigned16 uuid_hash(const uuid_t *uuid, unsigned32 *status) {
  rpc__lock_trace(906);
  *status = uuid_s_coding_error;
  ensure_init();
  if (reserved_variant(uuid)) {
    *status = uuid_s_bad_version;
    rpc__lock_trace(907);
    return 0;
  }
  unsigned8 bytes[16];
  uuid__to_bytes(uuid, bytes);
  /* Signed 16-bit running sums that wrap. */
  signed16 c0 = 0, c1 = 0;
  for (unsigned8 b : bytes) {
    c0 = static_cast<signed16>(c0 + b);
    c1 = static_cast<signed16>(c1 + c0);
  }
  signed32 x = -static_cast<signed32>(c1) % 255;
  if (x < 0) x += 255;
  signed32 y = (static_cast<signed32>(c1) - c0) % 255;
  if (y < 0) y += 255;
  *status = uuid_s_ok;
  rpc__lock_trace(907);
  return static_cast<unsigned16>(y * 256 + x);
}
