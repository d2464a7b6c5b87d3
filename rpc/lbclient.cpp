// The location-broker client's operations (see lbclient.h): finding a
// global broker, the global and local inserts, deletes and lookups, and
// putting results on this host's network first. The state and the files
// are in lbfile.cpp.
//
// Each call that may be signalled runs under a cleanup handler of its own:
// statuses of the version-1.5 call layer (0x1c01xxxx) are failures of that
// attempt, anything else goes on to the caller's handler. Values a handler
// reads after a signal are kept in volatile or in the state, and no frame
// here holds anything with a destructor.
#include <setjmp.h>
#include <stdint.h>
#include <string.h>

#include <algorithm>

#include "rpc/lbint.h"
#include "rpc/pfm15.h"

namespace {

// The one family a global broker is looked for in.
constexpr unsigned32 kGlbFamilies[] = {socket_$internet};

// How many entries each call asks for.
constexpr unsigned32 kGlbBatch = 400;
constexpr unsigned32 kSiteLookupMax = 32;

constexpr uuid_$t kNil{};

bool IsCallLayerStatus(unsigned32 st) { return (st & 0xFFFF0000u) == 0x1c010000u; }

bool IsNil(const uuid_$t &u) { return uuid_$equal(&u, &kNil); }

uuid_t StdForm(const uuid_$t &u) {
  uuid_t r;
  memcpy(&r, &u, sizeof r);
  return r;
}

// The global broker's interface UUID, as the local brokers file it.
uuid_$t GlbInterface() {
  uuid_$t u;
  memcpy(&u, &glb_v4_c_ifspec.id, sizeof u);
  return u;
}

unsigned32 AddrLen(unsigned32 len) { return std::min<unsigned32>(len, sizeof(socket_$addr_t)); }

void LoadGlbObject() {
  if (IsNil(Lb().glb_obj)) lb_read_glb_object();
}

void FreeGlbHandle() {
  LbState &s = Lb();
  if (!s.glb_handle) return;
  unsigned32 st;
  rpc_$free_handle(s.glb_handle, &st);
  s.glb_handle = nullptr;
}

void FreeHandle(rpc_$handle_t h) {
  unsigned32 st;
  rpc_$free_handle(h, &st);
}

// The first usable result of a site's local broker, tracing the others;
// -1 when there is none.
int FirstUsable(const lb_$entry_t *results, unsigned32 count) {
  for (unsigned32 i = 0; i < count; i++) {
    unsigned32 st;
    if (socket_$valid_family(results[i].saddr.family, &st)) return static_cast<int>(i);
    LbTrace("(find_server_nbrd) LLB lookup result %d, invalid family (%d)\n", static_cast<int>(i + 1),
            results[i].saddr.family);
  }
  LbTrace("(find_server_nbrd) LLB doesn't have GLB registered with valid family\n");
  return -1;
}

void TraceGlbAddress(const lb_$entry_t &e) {
  LbState &s = Lb();
  unsigned32 len = sizeof s.trace_name - 1, port = 0, st;
  socket_$to_name(&e.saddr, AddrLen(e.saddr_len), s.trace_name, &len, &port, &st);
  if (st != 0) {
    snprintf(s.trace_name, sizeof s.trace_name, "'couldn't convert name'");
    len = static_cast<unsigned32>(strlen(s.trace_name));
    port = 0;
  }
  s.trace_name_len = std::min<unsigned32>(len, sizeof s.trace_name - 1);
  s.trace_name[s.trace_name_len] = 0;
  LbTrace("(find_server_nbrd) GLB registered at '%s[%ld]'\n", s.trace_name, static_cast<long>(port));
}

// Tries the sites of the site file from the kept offset until one's local
// broker names a global broker that answers a test lookup; binds h to it.
void FindServerNbrd(rpc_$handle_t h, unsigned32 family, unsigned32 *st) {
  LbState &s = Lb();
  for (;;) {
    char line[kLbSiteChunk + 1];
    unsigned32 line_len;
    lb__read_site_line(line, &line_len, st);
    if (*st != 0) return;
    LbTrace("(find_server_nbrd) trying site '%s'\n", line);

    socket_$addr_t site;
    unsigned32 site_len, fst;
    socket_$from_name(socket_$unspec, line, line_len, 0, &site, &site_len, &fst);
    if (fst != 0) {
      LbTrace("(find_server_nbrd) error converting to sockaddr (0x%lx)\n", static_cast<unsigned long>(fst));
      continue;
    }
    if (site.family != family) {
      LbTrace("(find_server_nbrd) family mismatch '%s' (%d) and %d\n", line, site.family, static_cast<int>(family));
      continue;
    }

    LoadGlbObject();
    const uuid_$t glb_if = GlbInterface();
    lb_$entry_t results[kSiteLookupMax];
    unsigned32 entry_handle = 0, count = 0, lst;
    lb_$lookup_range(&s.glb_obj, &kNil, &glb_if, &site, site_len, &entry_handle, kSiteLookupMax, &count, results,
                     &lst);
    if (lst != 0) {
      LbTrace("(find_server_nbrd) '%s' LLB lookup failure (0x%lx)\n", line, static_cast<unsigned long>(lst));
      continue;
    }
    if (count == 0) {
      LbTrace("(find_server_nbrd) '%s' LLB doesn't have a GLB registered (0x%lx)\n", line,
              static_cast<unsigned long>(lst));
      continue;
    }
    const int pick = FirstUsable(results, count);
    if (pick < 0) continue;
    const lb_$entry_t &glb = results[pick];
    TraceGlbAddress(glb);

    unsigned32 bst;
    rpc_$set_binding(h, &glb.saddr, AddrLen(glb.saddr_len), &bst);
    if (bst != 0) {
      LbTrace("(find_server_nbrd) couldn't set glb binding (0x%lx)\n", static_cast<unsigned long>(bst));
      continue;
    }

    pfm_$cleanup_rec_t rec;
    const unsigned32 signalled = pfm_$cleanup(setjmp(rec.buf), &rec);
    if (signalled != pfm_$cleanup_set) {
      LbTrace("(find_server_nbrd) RPC runtime failure on glb lookup(0x%lx)\n", static_cast<unsigned long>(signalled));
      pfm_$enable();
      continue;
    }
    unsigned32 tst;
    if (s.glb_short) rpc_$set_short_timer(h, s.glb_short, &tst);
    // Whatever the broker answers, it answered.
    lb_$entry_t one;
    unsigned32 test_handle = 0, test_count;
    glb_$lookup(h, &s.glb_obj, &kNil, &kNil, &test_handle, 1, &test_count, &one, &tst);
    pfm_$rls_cleanup(&rec, &tst);
    *st = 0;
    return;
  }
}

// Makes sure the global handle is bound to a broker that answered; true
// when it is. A failure of the search leaves its status in *st.
bool FindGlb(unsigned32 *st) {
  LbState &s = Lb();
  if (s.glb_bound && s.glb_handle) return true;
  if (!s.glb_handle) LoadGlbObject();
  s.glb_bound = 0;
  if (lb_site_file_exists()) {
    s.site_mode = 255;
    unsigned32 ost;
    lb_open_site_file(&ost);
    if (ost != 0) pfm_$signal(ost);
  }
  for (unsigned32 family : kGlbFamilies) {
    FreeGlbHandle();
    unsigned32 vst;
    if (!socket_$valid_family(family, &vst)) continue;
    const uuid_t object = StdForm(s.glb_obj);
    unsigned32 ast;
    s.glb_handle = rpc_$alloc_handle(&object, family, &ast);
    if (!s.glb_handle) break;
    if (s.glb_short) rpc_$set_short_timer(s.glb_handle, s.glb_short, &ast);

    pfm_$cleanup_rec_t rec;
    const unsigned32 signalled = pfm_$cleanup(setjmp(rec.buf), &rec);
    if (signalled != pfm_$cleanup_set) {
      s.glb_bound = 0;
      if (!IsCallLayerStatus(signalled)) pfm_$signal(signalled);
      *st = signalled;
      FreeGlbHandle();
      if (s.site_mode) lb_close_site_file();
      pfm_$enable();
    } else {
      if (s.site_mode) {
        unsigned32 fst;
        FindServerNbrd(s.glb_handle, family, &fst);
        if (fst != 0) pfm_$signal(fst);
      } else {
        glb_$probe(s.glb_handle);
      }
      s.glb_bound = 255;
      unsigned32 rst;
      pfm_$rls_cleanup(&rec, &rst);
    }
    if (s.glb_bound) break;
  }
  if (s.site_mode) lb_close_site_file();
  return s.glb_bound != 0;
}

// An insert or delete at a global broker, searching again after each
// failed attempt, at most kLbGlbMaxAttempts of them.
void GlbCall(lb_insert_delete_stub_t stub, const lb_$entry_t *entry, unsigned32 *st) {
  LbState &s = Lb();
  *st = lb_$server_unavailable;
  volatile bool done = false;
  volatile unsigned failed = 0;
  while (FindGlb(st) && !done) {
    pfm_$cleanup_rec_t rec;
    const unsigned32 signalled = pfm_$cleanup(setjmp(rec.buf), &rec);
    if (signalled != pfm_$cleanup_set) {
      s.glb_bound = 0;
      if (!IsCallLayerStatus(signalled)) pfm_$signal(signalled);
      *st = signalled;
      pfm_$enable();
      failed = failed + 1;
      if (failed == kLbGlbMaxAttempts) return;
      continue;
    }
    stub(s.glb_handle, entry, st);
    done = true;
    unsigned32 rst;
    pfm_$rls_cleanup(&rec, &rst);
  }
}

void GlbLookupRange(const uuid_$t *object, const uuid_$t *obj_type, const uuid_$t *obj_interface,
                    unsigned32 *entry_handle, unsigned32 max_num_results, unsigned32 *num_results,
                    lb_$entry_t *results, unsigned32 *st) {
  LbState &s = Lb();
  *st = lb_$server_unavailable;
  *num_results = 0;
  volatile unsigned32 position = s.glb_bound ? *entry_handle : 0;
  volatile unsigned32 total = 0;
  volatile bool done = false;
  volatile unsigned failed = 0;
  while (!done && FindGlb(st)) {
    pfm_$cleanup_rec_t rec;
    const unsigned32 signalled = pfm_$cleanup(setjmp(rec.buf), &rec);
    if (signalled != pfm_$cleanup_set) {
      s.glb_bound = 0;
      // The next broker starts from the beginning.
      position = 0;
      if (!IsCallLayerStatus(signalled)) pfm_$signal(signalled);
      *st = signalled;
      pfm_$enable();
      failed = failed + 1;
      if (failed == kLbGlbMaxAttempts) break;
      continue;
    }
    total = 0;
    int64_t remaining = max_num_results;
    lb_$entry_t *next = results;
    do {
      unsigned32 pos = position, got = 0;
      glb_$lookup(s.glb_handle, object, obj_type, obj_interface, &pos, std::min<int64_t>(remaining, kGlbBatch), &got,
                  next, st);
      position = pos;
      next += got;
      total = total + got;
      remaining -= got;
    } while (position != 0 && remaining > 0);
    done = true;
    unsigned32 rst;
    pfm_$rls_cleanup(&rec, &rst);
  }
  if (done) {
    *num_results = total;
    *entry_handle = position;
    if (total > 0) lb_order_by_network(total, results);
  }
  if (*st == lb_$not_registered && *num_results > 0) *st = 0;
}

// A handle on the local broker at addr (null: this host), at its
// well-known port whatever port addr carries.
rpc_$handle_t LlbHandle(const socket_$addr_t *addr, unsigned32 addr_len, unsigned32 *st) {
  socket_$addr_t a{};
  unsigned32 len;
  if (addr) {
    a = *addr;
    len = addr_len;
  } else {
    unsigned16 families[rpc_$max_families];
    unsigned32 count = rpc_$max_families;
    socket_$valid_families(&count, families, st);
    if (*st != 0) return nullptr;
    if (count == 0) {
      *st = socket_$family_not_supported;
      return nullptr;
    }
    socket_$net_addr_t net;
    unsigned32 net_len = 14;
    socket_$inq_my_netaddr(families[0], &net, &net_len, st);
    if (*st != 0) return nullptr;
    len = sizeof a;
    socket_$set_netaddr(&a, &len, &net, net_len, st);
    if (*st != 0) return nullptr;
  }
  len = AddrLen(len);
  socket_$set_wk_port(&a, &len, socket_$wk_llbd, st);
  if (*st != 0) return nullptr;
  const uuid_t nil{};
  rpc_$handle_t h = rpc_$bind(&nil, &a, len, st);
  unsigned32 tst;
  if (h && Lb().llb_short) rpc_$set_short_timer(h, Lb().llb_short, &tst);
  return h;
}

// A status signalled during a local call: the call layer's ends the call
// with that status; any other goes on to the caller once the handle is
// given back.
void LlbSignalled(rpc_$handle_t h, unsigned32 signalled, unsigned32 *st) {
  if (!IsCallLayerStatus(signalled)) {
    FreeHandle(h);
    pfm_$signal(signalled);
  }
  *st = signalled;
  pfm_$enable();
}

void LlbCall(lb_insert_delete_stub_t stub, const socket_$addr_t *addr, unsigned32 addr_len, const lb_$entry_t *entry,
             unsigned32 *st) {
  rpc_$handle_t h = LlbHandle(addr, addr_len, st);
  if (!h) return;
  *st = lb_$server_unavailable;
  pfm_$cleanup_rec_t rec;
  const unsigned32 signalled = pfm_$cleanup(setjmp(rec.buf), &rec);
  if (signalled != pfm_$cleanup_set) {
    LlbSignalled(h, signalled, st);
  } else {
    stub(h, entry, st);
    unsigned32 rst;
    pfm_$rls_cleanup(&rec, &rst);
  }
  FreeHandle(h);
}

}  // namespace

extern "C" {

boolean32 lb_find_glb(unsigned32 *st) { return FindGlb(st); }

void find_server_nbrd(rpc_$handle_t h, unsigned32 family, unsigned32 *st) { FindServerNbrd(h, family, st); }

void lb_glb_call(lb_insert_delete_stub_t stub, const lb_$entry_t *entry, unsigned32 *st) { GlbCall(stub, entry, st); }

void lb_glb_insert(const lb_$entry_t *entry, unsigned32 *st) { GlbCall(glb_$insert, entry, st); }

void lb_glb_delete(const lb_$entry_t *entry, unsigned32 *st) { GlbCall(glb_$delete, entry, st); }

void lb_glb_lookup_range(const uuid_$t *object, const uuid_$t *obj_type, const uuid_$t *obj_interface,
                         unsigned32 *entry_handle, unsigned32 max_num_results, unsigned32 *num_results,
                         lb_$entry_t *results, unsigned32 *st) {
  GlbLookupRange(object, obj_type, obj_interface, entry_handle, max_num_results, num_results, results, st);
}

void lb_order_by_network(unsigned32 count, lb_$entry_t *results) {
  LbState &s = Lb();
  unsigned32 front = 0;
  for (unsigned32 i = 0; i < count; i++) {
    lb_$entry_t &e = results[i];
    unsigned32 st;
    if (!socket_$valid_family(e.saddr.family, &st)) continue;
    LbHostAddr &host = s.host[e.saddr.family];
    if (!host.valid) {
      socket_$from_name(e.saddr.family, "", 0, 0, &host.addr, &host.len, &st);
      host.valid = st == 0;
    }
    if (host.valid &&
        socket_$equal(&e.saddr, AddrLen(e.saddr_len), &host.addr, host.len, socket_$eq_network, &st)) {
      if (i != front) std::swap(e, results[front]);
      front++;
    }
  }
}

rpc_$handle_t lb_llb_handle(const socket_$addr_t *addr, unsigned32 addr_len, unsigned32 *st) {
  return LlbHandle(addr, addr_len, st);
}

void lb_llb_insert(const socket_$addr_t *addr, unsigned32 addr_len, const lb_$entry_t *entry, unsigned32 *st) {
  LlbCall(llb_$insert, addr, addr_len, entry, st);
}

void lb_llb_delete(const socket_$addr_t *addr, unsigned32 addr_len, const lb_$entry_t *entry, unsigned32 *st) {
  LlbCall(llb_$delete, addr, addr_len, entry, st);
}

// The local broker may answer up to six entries whatever was asked: each
// reply lands in a scratch array and only what the caller has room for is
// kept.
void lb_llb_lookup_range(const uuid_$t *object, const uuid_$t *obj_type, const uuid_$t *obj_interface,
                         const socket_$addr_t *addr, unsigned32 addr_len, unsigned32 *entry_handle,
                         unsigned32 max_num_results, unsigned32 *num_results, lb_$entry_t *results,
                         unsigned32 *st) {
  *num_results = 0;
  *st = lb_$server_unavailable;
  unsigned32 hst;
  rpc_$handle_t h = LlbHandle(addr, addr_len, &hst);
  if (!h) return;
  pfm_$cleanup_rec_t rec;
  const unsigned32 signalled = pfm_$cleanup(setjmp(rec.buf), &rec);
  if (signalled != pfm_$cleanup_set) {
    LlbSignalled(h, signalled, st);
  } else {
    int64_t remaining = max_num_results;
    do {
      lb_$entry_t scratch[llb_$max_lookup_results];
      unsigned32 got = 0;
      llb_$lookup(h, object, obj_type, obj_interface, entry_handle,
                  static_cast<unsigned32>(std::min<int64_t>(remaining, llb_$max_lookup_results)), &got, scratch, st);
      const unsigned32 keep = static_cast<unsigned32>(std::min<int64_t>(got, remaining));
      memcpy(results + *num_results, scratch, keep * sizeof *scratch);
      *num_results += keep;
      remaining -= got;
    } while (*entry_handle != 0 && remaining > 0);
    unsigned32 rst;
    pfm_$rls_cleanup(&rec, &rst);
  }
  FreeHandle(h);
  if (*st == lb_$not_registered && *num_results > 0) *st = 0;
}

unsigned32 lb_glb_set_short_timeout(unsigned32 flag) {
  const unsigned32 old = Lb().glb_short;
  Lb().glb_short = flag;
  return old;
}

unsigned32 lb_llb_set_short_timeout(unsigned32 flag) {
  const unsigned32 old = Lb().llb_short;
  Lb().llb_short = flag;
  return old;
}

void lb_$register(const uuid_$t *object, const uuid_$t *obj_type, const uuid_$t *obj_interface, unsigned32 flags,
                  const unsigned8 *annotation, const socket_$addr_t *saddr, unsigned32 saddr_len,
                  lb_$entry_t *entry, unsigned32 *st) {
  unsigned32 scratch_st;
  lb_$entry_t scratch_entry;
  if (!st) st = &scratch_st;
  if (!entry) entry = &scratch_entry;
  lb_$entry_t e;
  memset(&e, 0, sizeof e);
  e.object = *object;
  e.obj_type = *obj_type;
  e.obj_interface = *obj_interface;
  e.flags = flags;
  // The caller's text may be shorter than the 64 bytes: nothing past its
  // terminator is read.
  memcpy(e.annotation, annotation, strnlen(reinterpret_cast<const char *>(annotation), sizeof e.annotation));
  e.saddr_len = AddrLen(saddr_len);
  memcpy(&e.saddr, saddr, e.saddr_len);

  lb_llb_insert(nullptr, 0, &e, st);
  if (*st == 0 && !(flags & lb_$server_flag_local)) lb_glb_insert(&e, st);
  *entry = e;
}

void lb_$unregister(const lb_$entry_t *entry, unsigned32 *st) {
  unsigned32 scratch_st;
  if (!st) st = &scratch_st;
  *st = 0;
  if (!(entry->flags & lb_$server_flag_local)) lb_glb_delete(entry, st);
  if (*st == 0) lb_llb_delete(nullptr, 0, entry, st);
}

void lb_$lookup_range(const uuid_$t *object, const uuid_$t *obj_type, const uuid_$t *obj_interface,
                      const socket_$addr_t *location, unsigned32 location_len, unsigned32 *entry_handle,
                      unsigned32 max_num_results, unsigned32 *num_results, lb_$entry_t *results, unsigned32 *st) {
  unsigned32 scratch_st, scratch_num, scratch_handle = 0;
  if (!st) st = &scratch_st;
  if (!num_results) num_results = &scratch_num;
  if (!entry_handle) entry_handle = &scratch_handle;
  *st = 0;
  if (location_len != 0)
    lb_llb_lookup_range(object, obj_type, obj_interface, location, location_len, entry_handle, max_num_results,
                        num_results, results, st);
  else
    lb_glb_lookup_range(object, obj_type, obj_interface, entry_handle, max_num_results, num_results, results, st);
}

void lb_$lookup_object(const uuid_$t *object, unsigned32 *entry_handle, unsigned32 max_num_results,
                       unsigned32 *num_results, lb_$entry_t *results, unsigned32 *st) {
  lb_$lookup_range(object, &kNil, &kNil, nullptr, 0, entry_handle, max_num_results, num_results, results, st);
}

void lb_$lookup_object_local(const uuid_$t *object, const socket_$addr_t *location, unsigned32 location_len,
                             unsigned32 *entry_handle, unsigned32 max_num_results, unsigned32 *num_results,
                             lb_$entry_t *results, unsigned32 *st) {
  lb_$lookup_range(object, &kNil, &kNil, location, location_len, entry_handle, max_num_results, num_results, results,
                   st);
}

void lb_$lookup_type(const uuid_$t *obj_type, unsigned32 *entry_handle, unsigned32 max_num_results,
                     unsigned32 *num_results, lb_$entry_t *results, unsigned32 *st) {
  lb_$lookup_range(&kNil, obj_type, &kNil, nullptr, 0, entry_handle, max_num_results, num_results, results, st);
}

void lb_$lookup_interface(const uuid_$t *obj_interface, unsigned32 *entry_handle, unsigned32 max_num_results,
                          unsigned32 *num_results, lb_$entry_t *results, unsigned32 *st) {
  lb_$lookup_range(&kNil, &kNil, obj_interface, nullptr, 0, entry_handle, max_num_results, num_results, results, st);
}

unsigned32 lb_$set_short_timeout(unsigned32 flag) {
  lb_llb_set_short_timeout(flag);
  return lb_glb_set_short_timeout(flag);
}

void lb_$inq_glb_address(socket_$addr_t *saddr, unsigned32 *saddr_len, unsigned32 *st) {
  *st = 0;
  if (lb_find_glb(st)) {
    rpc_$inq_binding(Lb().glb_handle, saddr, saddr_len, st);
  } else if (*st == 0) {
    // No handle could be made: there is no address to give.
    *st = lb_$server_unavailable;
  }
}

void lb_$set_glb_address(const socket_$addr_t *saddr, unsigned32 saddr_len, unsigned32 *st) {
  LbState &s = Lb();
  LoadGlbObject();
  if (s.glb_handle) {
    rpc_$set_binding(s.glb_handle, saddr, AddrLen(saddr_len), st);
  } else {
    const uuid_t object = StdForm(s.glb_obj);
    s.glb_handle = rpc_$bind(&object, saddr, AddrLen(saddr_len), st);
    unsigned32 tst;
    if (s.glb_handle && s.glb_short) rpc_$set_short_timer(s.glb_handle, s.glb_short, &tst);
  }
  if (*st == 0) s.glb_bound = 255;
}

}  // extern "C"
