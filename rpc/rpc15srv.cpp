// The version-1.5 server side: sockets by family, interfaces served by
// routine or stub vectors through the datagram executor, remote shutdown,
// and the layer's smaller calls. See rpc15.h.
#include <arpa/inet.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "rpc/combind.h"
#include "rpc/comcall.h"
#include "rpc/comif.h"
#include "rpc/commgmt.h"
#include "rpc/comnet.h"
#include "rpc/comobj.h"
#include "rpc/dg/dgscall.h"
#include "rpc/exc_handling.h"
#include "rpc/ndr/ndrcvt.h"
#include "rpc/pfm15.h"
#include "rpc/rpc15.h"
#include "rpc/rpc15int.h"
#include "rpc/rpcdbg.h"
#include "rpc/rpcmem.h"
#include "rpc/rpcsts.h"

namespace {

constexpr unsigned32 kMemHandle = 62;
constexpr unsigned32 kMemReplyBuf = 17;
constexpr unsigned32 kRoutineFaulted = 0xDEADBEEFu;
constexpr unsigned32 kMaxCallsPerFamily = 10;

// The interfaces registered here: their converted records are this
// layer's to free. The list is never destroyed: a routine on a call thread
// may still register or unregister while the process exits.
std::mutex g_registered_mutex;
std::vector<rpc__v15_if_rep_t *> &registered() {
  static rpc_kept_t<std::vector<rpc__v15_if_rep_t *>> list;
  return *list;
}

std::atomic<unsigned32> g_allow_shutdown{0};
std::atomic<rpc_$shut_check_fn_t> g_shut_check{nullptr};

const unsigned char *protseq_name(unsigned32 pseq) {
  return reinterpret_cast<const unsigned char *>(rpc_g_protseq_id[pseq].rpc_protseq);
}

unsigned32 port_of(const socket_$addr_t &a) { return static_cast<unsigned32>(a.data[0] << 8 | a.data[1]); }

// The address of the server's socket of the protocol sequence: the one on
// port `want` when non-zero and present, else the first.
void server_sockaddr(unsigned32 pseq, unsigned32 want, socket_$addr_t *addr, unsigned32 *addr_len,
                     unsigned32 *st) {
  rpc_binding_vector_p_t vector = nullptr;
  unsigned32 s;
  rpc_server_inq_bindings(&vector, &s);
  if (s != rpc_s_ok) {
    *st = rpc_$map_status(s);
    return;
  }
  bool found = false;
  for (unsigned32 i = 0; i < vector->count; i++) {
    rpc_binding_rep_p_t b = vector->binding_h[i];
    if (!b || !b->rpc_addr || b->rpc_addr->rpc_protseq_id != pseq) continue;
    socket_$addr_t candidate;
    rpc_$sockaddr_from_addr(b->rpc_addr, &candidate);
    if (!found || (want != 0 && port_of(candidate) == want)) {
      *addr = candidate;
      *addr_len = sizeof *addr;
      found = true;
    }
  }
  rpc_binding_vector_free(&vector, &s);
  *st = 0;
}

void trace_name(const char *who, const socket_$addr_t *addr) {
  if (!RPC_DBG(rpc_es_dbg_general, 1)) return;
  char name[256];
  unsigned32 len = sizeof name - 1, port = 0, st;
  socket_$to_name(addr, sizeof *addr, name, &len, &port, &st);
  name[st == 0 ? std::min<unsigned32>(len, sizeof name - 1) : 0] = '\0';
  rpc__printf("(%s) name %s[%u]\n", who, name, port);
}

void use_family(const char *who, unsigned32 family, const rpc_$if_spec_t *ifspec, socket_$addr_t *addr,
                unsigned32 *addr_len, unsigned32 *st) {
  rpc__v15_entry();
  const unsigned32 pseq = rpc__v15_protseq_of_family(family);
  if (pseq == RPC_C_V15_NO_PROTSEQ) {
    *st = rpc_$map_status(socket_$family_not_supported);
    return;
  }
  unsigned32 s;
  unsigned32 want = 0;
  if (ifspec) {
    rpc__v15_if_rep_t v15_rep;
    rpc__v15_convert_ifspec(ifspec, 0, nullptr, &v15_rep);
    rpc__v15_add_endpoints(ifspec, family, &v15_rep);
    want = ifspec->port[family];
    rpc_server_use_protseq_if(protseq_name(pseq), kMaxCallsPerFamily, &v15_rep.rep, &s);
  } else {
    rpc_server_use_protseq(protseq_name(pseq), kMaxCallsPerFamily, &s);
  }
  if (s != rpc_s_ok) {
    *st = rpc_$map_status(s);
    return;
  }
  server_sockaddr(pseq, want, addr, addr_len, st);
  if (*st == 0) trace_name(who, addr);
}

void install_hook() { rpc_g_dg_pre_v2_server_call = pre_v2_ifspec_server_call; }

void register_converted(rpc__v15_if_rep_t *v15_rep, const uuid_t *type, pointer_t mgr_epv, unsigned32 *st) {
  install_hook();
  unsigned32 s;
  std::lock_guard<std::mutex> hold(g_registered_mutex);
  rpc_server_register_if(&v15_rep->rep, type, mgr_epv, &s);
  if (s == rpc_s_ok)
    registered().push_back(v15_rep);
  else
    rpc__mem_free(v15_rep, RPC_C_MEM_V15_IFSPEC);
  *st = rpc_$map_status(s);
}

rpc__v15_if_rep_t *new_converted(const rpc_$if_spec_t *ifspec, unsigned16 stub_vers, pointer_t sepv) {
  auto *v15_rep = static_cast<rpc__v15_if_rep_t *>(rpc__mem_alloc(sizeof(rpc__v15_if_rep_t), RPC_C_MEM_V15_IFSPEC));
  rpc__v15_convert_ifspec(ifspec, stub_vers, sepv, v15_rep);
  return v15_rep;
}

void release_element(rpc_iovector_elt_t *elt) {
  if (elt->buff_addr && !elt->buff_dealloc) RPC_FATAL("(iove_ins)->buff_dealloc != NULL");
  rpc__iovector_elt_release(elt);
}

constexpr const char *kRequestAssertion = "(&iovec_ptr->iove)->buff_dealloc != NULL";

// Runs the routine or stub; an exception it raises becomes the status
// kRoutineFaulted. Nothing here holds an object with a destructor.
unsigned32 run_routine(const rpc_if_rep_t *ifspec, unsigned32 opnum, rpc_$handle_t handle, unsigned8 *request,
                       unsigned32 request_len, unsigned8 *reply_buf, rpc_$drep_t drep, pointer_t sepv,
                       pointer_t mgr_epv, unsigned8 **reply, unsigned32 *reply_len, unsigned8 *must_free) {
  volatile unsigned32 status = 0;
  if (ifspec->stub_rtl_if_vers == 1 && (!mgr_epv || mgr_epv == RPC_C_V15_NO_MGR_EPV)) return rpc_$unk_mgr;
  TRY {
    unsigned32 routine_status = 0;
    if (ifspec->stub_rtl_if_vers == 0) {
      reinterpret_cast<const rpc_$server_routine_t *>(sepv)[opnum](handle, request, request_len, reply_buf,
                                                                  rpc_$reply_buf_size, drep, reply, reply_len,
                                                                  must_free, &routine_status);
    } else {
      reinterpret_cast<const rpc_$server_stub_t *>(sepv)[opnum](handle, request, request_len, reply_buf,
                                                               rpc_$reply_buf_size, drep, mgr_epv, reply,
                                                               reply_len, must_free, &routine_status);
    }
    status = routine_status;
  }
  CATCH_ALL {
    unsigned32 caught;
    pre_v2_catch_status(THIS_CATCH, &caught);
    status = caught;
    RPC_DBG_PRINTF(rpc_es_dbg_general, 1,
                   ("(pre_v2_ifspec_server_call) Call faulted - st %#x\n", THIS_CATCH->value.status));
  }
  ENDTRY
  return status;
}

}  // namespace

void pre_v2_catch_status(const exc_t *, unsigned32 *st) { *st = kRoutineFaulted; }

extern "C" {

void rpc_$use_family(unsigned32 family, socket_$addr_t *addr, unsigned32 *addr_len, unsigned32 *st) {
  use_family("rpc_$use_family", family, nullptr, addr, addr_len, st);
}

void rpc_$use_family_wk(unsigned32 family, const rpc_$if_spec_t *ifspec, socket_$addr_t *addr,
                        unsigned32 *addr_len, unsigned32 *st) {
  use_family("rpc_$use_family_wk", family, ifspec, addr, addr_len, st);
}

void rpc_$register(const rpc_$if_spec_t *ifspec, const rpc_$server_routine_t *routines, unsigned32 *st) {
  rpc__v15_entry();
  static const uuid_t nil{};
  register_converted(new_converted(ifspec, 0, reinterpret_cast<pointer_t>(const_cast<rpc_$server_routine_t *>(routines))),
                     &nil, nullptr, st);
}

void rpc_$register_mgr(const uuid_t *type, const rpc_$if_spec_t *ifspec, const rpc_$server_stub_t *stubs,
                       void *mgr_epv, unsigned32 *st) {
  rpc__v15_entry();
  register_converted(new_converted(ifspec, 1, reinterpret_cast<pointer_t>(const_cast<rpc_$server_stub_t *>(stubs))),
                     type, mgr_epv, st);
}

void rpc_$unregister(const rpc_$if_spec_t *ifspec, unsigned32 *st) {
  rpc__v15_entry();
  rpc__v15_if_rep_t probe;
  rpc__v15_convert_ifspec(ifspec, 0, nullptr, &probe);
  rpc_if_rep_p_t found = nullptr;
  unsigned32 s;
  std::lock_guard<std::mutex> hold(g_registered_mutex);
  rpc__server_unregister_if_int(&probe.rep, nullptr, &found, &s);
  if (s == rpc_s_ok) {
    if (!found) RPC_FATAL("rtn_ifspec != NULL");
    // Only a record this layer made is freed; an interface registered
    // through the runtime's own calls belongs to its caller.
    std::vector<rpc__v15_if_rep_t *> &list = registered();
    auto it = std::find_if(list.begin(), list.end(),
                           [&](rpc__v15_if_rep_t *r) { return &r->rep == found; });
    if (it != list.end()) {
      rpc__mem_free(*it, RPC_C_MEM_V15_IFSPEC);
      list.erase(it);
    }
  }
  *st = rpc_$map_status(s);
}

void rpc_$register_object(const uuid_t *object, const uuid_t *type, unsigned32 *st) {
  rpc__v15_entry();
  unsigned32 s;
  rpc_object_set_type(const_cast<uuid_t *>(object), const_cast<uuid_t *>(type), &s);
  *st = rpc_$map_status(s);
}

void rpc_$listen(unsigned32 max_calls, unsigned32 *st) {
  rpc__v15_entry();
  unsigned32 s;
  rpc_server_listen(max_calls, &s);
  *st = rpc_$map_status(s);
}

void rpc_$shutdown(unsigned32 *st) {
  rpc__v15_entry();
  unsigned32 s;
  rpc_mgmt_stop_server_listening(nullptr, &s);
  *st = rpc_$map_status(s);
}

void rpc_$allow_remote_shutdown(unsigned32 allow, rpc_$shut_check_fn_t check, unsigned32 *st) {
  rpc__v15_entry();
  unsigned32 s;
  rpc_mgmt_set_authorization_fn(rpc_$shutdown_check, &s);
  if (s == rpc_s_ok) {
    g_allow_shutdown = allow;
    g_shut_check = check;
  }
  *st = rpc_$map_status(s);
}

boolean32 rpc_$shutdown_check(rpc_binding_rep_p_t, unsigned32 opnum, unsigned32 *st) {
  *st = 0;
  if (opnum != rpc_c_mgmt_stop_server_listen) return TRUE;
  if (g_allow_shutdown != 0) return TRUE;
  rpc_$shut_check_fn_t check = g_shut_check;
  unsigned32 check_status = 0;
  return check && check(nullptr, &check_status) ? TRUE : FALSE;
}

boolean32 rpc_$set_short_timer(rpc_$handle_t handle, unsigned32 short_flag, unsigned32 *st) {
  rpc__v15_entry();
  rpc_binding_rep_p_t b = rpc_$binding_from_handle(handle);
  unsigned32 old = 0, s;
  rpc_mgmt_inq_com_timeout(b, &old, &s);
  if (s == rpc_s_ok) rpc_mgmt_set_com_timeout(b, short_flag ? 2 : 5, &s);
  *st = rpc_$map_status(s);
  return s == rpc_s_ok && old < 5 ? TRUE : FALSE;
}

void rpc_$name_to_sockaddr(const char *name, unsigned32 name_len, unsigned32 port, unsigned32 family,
                           socket_$addr_t *addr, unsigned32 *addr_len, unsigned32 *st) {
  rpc__v15_entry();
  unsigned32 s;
  socket_$from_name(family, name, name_len, port, addr, addr_len, &s);
  *st = rpc_$map_status(s);
}

void rpc_$sockaddr_to_name(const socket_$addr_t *addr, unsigned32 addr_len, char *name, unsigned32 *name_len,
                           unsigned32 *port, unsigned32 *st) {
  rpc__v15_entry();
  unsigned32 s;
  socket_$to_name(addr, addr_len, name, name_len, port, &s);
  *st = rpc_$map_status(s);
}

void rpc_get_inaddr(rpc_$handle_t handle, unsigned32 *addr, unsigned32 *st) {
  rpc__v15_entry();
  RPC_DBG_PRINTF(rpc_es_dbg_general, 1, ("rpc_get_inaddr) entering \n"));
  socket_$addr_t sa;
  unsigned32 len;
  rpc_$inq_binding(handle, &sa, &len, st);
  if (*st != 0) return;
  char text[101];
  unsigned32 text_len = sizeof text - 1, port = 0, s;
  socket_$to_numeric_name(&sa, sizeof sa, text, &text_len, &port, &s);
  if (s != 0) {
    RPC_DBG_PRINTF(rpc_es_dbg_general, 1, ("(rpc_get_inaddr) socket_$to_numeric_name error - st %#x\n", s));
    *st = s;
    return;
  }
  text[std::min<unsigned32>(text_len, sizeof text - 1)] = '\0';
  const char *hash = strchr(text, '#');
  if (!hash) {
    RPC_DBG_PRINTF(rpc_es_dbg_general, 1, ("(rpc_get_inaddr) strstr error \n"));
    *st = socket_$bad_numeric_name;
    return;
  }
  // inet_aton, unlike inet_addr, also takes 255.255.255.255.
  struct in_addr in;
  if (inet_aton(hash + 1, &in) == 0) {
    RPC_DBG_PRINTF(rpc_es_dbg_general, 1, ("(rpc_get_inaddr) inet_addr error \n"));
    *st = socket_$bad_numeric_name;
    return;
  }
  *addr = in.s_addr;
  *st = 0;
}

void *rpc_$alloc(unsigned32 size) {
  void *block = malloc(size ? size : 1);
  if (!block) pfm_$signal(rpc_$no_memory);
  return block;
}

void rpc_$dealloc(void *block) { free(block); }

void rpc_$cvt_float_single(rpc_$drep_t source_drep, rpc_$drep_t target_drep, const void *source, void *target) {
  unsigned8 s[4], t[4];
  rpc__v15_unpack_drep(source_drep, s);
  rpc__v15_unpack_drep(target_drep, t);
  rpc__cvt_float_single({s[0], s[1], s[2], s[3]}, {t[0], t[1], t[2], t[3]}, source, target);
}

void rpc_$cvt_float_double(rpc_$drep_t source_drep, rpc_$drep_t target_drep, const void *source, void *target) {
  unsigned8 s[4], t[4];
  rpc__v15_unpack_drep(source_drep, s);
  rpc__v15_unpack_drep(target_drep, t);
  rpc__cvt_float_double({s[0], s[1], s[2], s[3]}, {t[0], t[1], t[2], t[3]}, source, target);
}

void rpc_$dump_stats(FILE *stream) {
  fputs("**** Statistics dumping not supported in compat library ****\n", stream);
}

unsigned32 rpc_$unsupported_0(void) {
  rpc__v15_entry();
  return 0;
}

void rpc_$unsupported(void) { rpc__v15_entry(); }

void pre_v2_ifspec_server_call(rpc_if_rep_p_t ifspec, unsigned32 opnum, rpc_binding_rep_p_t binding,
                               rpc_call_rep_p_t call, rpc_iovector_elt_t *elt, unsigned8 *drep, void *sepv,
                               void *mgr_epv, unsigned32 *st) {
  // The handle lends the call's binding: freeing it leaves the binding.
  rpc_$handle_t handle = rpc_$handle_from_binding(binding);
  auto *reply_buf = static_cast<unsigned8 *>(rpc__mem_alloc(rpc_$reply_buf_size, kMemReplyBuf));
  *st = 0;

  // The whole request, in order.
  rpc__v15_elt_list_t kept = {nullptr, nullptr, 0};
  rpc_iovector_elt_t next = *elt;
  while (next.data_len > 0) {
    unsigned32 s;
    rpc_comm_receive(call, &next, &s);
    if (s != rpc_s_ok) {
      rpc__printf("(pre_v2_ifspec_server_call) Receive error, st=%#x\n", s);
      rpc__v15_release_elts(&kept, kRequestAssertion);
      release_element(elt);
      rpc__mem_free(reply_buf, kMemReplyBuf);
      rpc__mem_free(handle, kMemHandle);
      // The call cannot go on: the executor rejects it rather than send
      // an empty reply.
      *st = s;
      return;
    }
    if (next.data_len == 0) break;
    rpc__v15_keep_elt(&kept, &next);
  }
  const unsigned32 request_len = elt->data_len + kept.total;
  unsigned8 *request = reply_buf;
  bool gathered = false;
  if (request_len > 0) {
    request = static_cast<unsigned8 *>(rpc_$malloc(request_len));
    gathered = true;
    unsigned32 at = elt->data_len;
    memcpy(request, elt->data_addr, elt->data_len);
    for (rpc__v15_elt_node_t *n = kept.head; n; n = n->next) {
      memcpy(request + at, n->elt.data_addr, n->elt.data_len);
      at += n->elt.data_len;
    }
  }
  release_element(elt);
  rpc__v15_release_elts(&kept, kRequestAssertion);

  unsigned8 *reply = reply_buf;
  unsigned32 reply_len = 0;
  unsigned8 must_free = 0;
  unsigned32 status = run_routine(ifspec, opnum, handle, request, request_len, reply_buf,
                                  rpc__v15_pack_drep(drep), sepv, mgr_epv, &reply, &reply_len, &must_free);
  unsigned32 s;
  if (status == 0 && reply_len > 0) {
    rpc_iovector_t iov{};
    iov.num_elt = 1;
    iov.elt[0].flags = 1;
    iov.elt[0].data_addr = reply;
    iov.elt[0].data_len = reply_len;
    rpc_comm_transmit(call, &iov, &s);
    if (s != rpc_s_ok) rpc__printf("(pre_v2_ifspec_server_call) Transmit error, st=%#x\n", s);
    rpc_comm_block_until_free(call, &s);
    if (s != rpc_s_ok) rpc__printf("(pre_v2_ifspec_server_call) Block_until_done error, st=%#x\n", s);
  } else if (status != 0) {
    unsigned32 body = status;
    rpc_iovector_t iov{};
    iov.num_elt = 1;
    iov.elt[0].flags = 0;
    iov.elt[0].data_addr = reinterpret_cast<unsigned8 *>(&body);
    iov.elt[0].data_len = sizeof body;
    rpc_comm_transmit_fault(call, &iov, &s);
    if (s != rpc_s_ok) rpc__printf("(pre_v2_ifspec_server_call) Fault_call error, st=%#x\n", s);
    rpc_comm_block_until_free(call, &s);
    if (s != rpc_s_ok) rpc__printf("(pre_v2_ifspec_server_call) Block_until_done error, st=%#x\n", s);
    *st = 0;
  }
  // A routine that raised may have left its reply words half set: only a
  // finished routine's reply area is freed.
  if (status != kRoutineFaulted && must_free && reply && reply != reply_buf) rpc_$free(reply);
  if (gathered) rpc_$free(request);
  rpc__mem_free(reply_buf, kMemReplyBuf);
  rpc__mem_free(handle, kMemHandle);
}

}  // extern "C"
