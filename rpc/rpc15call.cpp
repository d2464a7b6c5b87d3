// The version-1.5 handles and rpc_$sar over the datagram protocol. See
// rpc15.h.
#include <string.h>

#include <atomic>
#include <cstdio>

#include "rpc/combind.h"
#include "rpc/comcall.h"
#include "rpc/comif.h"
#include "rpc/cominit.h"
#include "rpc/comnaf.h"
#include "rpc/comprot.h"
#include "rpc/dg/dgccall.h"
#include "rpc/dg/dgsock.h"
#include "rpc/exc_handling.h"
#include "rpc/ndr/ndrbase.h"
#include "rpc/pfm15.h"
#include "rpc/rpc15.h"
#include "rpc/rpc15int.h"
#include "rpc/rpcdbg.h"
#include "rpc/rpcmem.h"
#include "rpc/rpcmutex.h"
#include "rpc/rpcsts.h"

namespace {

constexpr unsigned32 kMemHandle = 62;
constexpr unsigned32 kMemEltNode = 15;
constexpr unsigned32 kMemMalloc = 18;

constexpr const char *kReplyAssertion = "(&iovel->iove)->buff_dealloc != NULL";

std::atomic<bool> g_switches_set{false};

// The datagram client part of a handle's binding, or null (no binding, or
// a server routine's handle).
rpc_dg_binding_client_p_t dg_client(rpc_binding_rep_p_t b) {
  if (!b || b->is_server || b->protocol_id != RPC_C_PROTOCOL_ID_NCADG) return nullptr;
  return reinterpret_cast<rpc_dg_binding_client_p_t>(b);
}

void set_bound(rpc_binding_rep_p_t b, bool bound) {
  rpc_dg_binding_client_p_t c = dg_client(b);
  if (!c) return;
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  if (bound)
    c->flags |= RPC_C_DG_BH_BOUND;
  else
    c->flags &= ~RPC_C_DG_BH_BOUND;
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
}

bool is_bound(rpc_binding_rep_p_t b) {
  rpc_dg_binding_client_p_t c = dg_client(b);
  if (!c) return false;
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  bool bound = (c->flags & RPC_C_DG_BH_BOUND) != 0;
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  return bound;
}

// The binding of a handle that has an address, or null with
// rpc_$not_bound (rpc_$invalid_handle for a null handle).
rpc_binding_rep_p_t addressed(rpc_$handle_t handle, unsigned32 *st) {
  if (!handle || !handle->binding_h) {
    *st = rpc_$invalid_handle;
    return nullptr;
  }
  if (!handle->binding_h->rpc_addr) {
    *st = rpc_$not_bound;
    return nullptr;
  }
  return handle->binding_h;
}

// The binding talks to another server from now on: the one it knew, its
// boot time and its cached call are forgotten.
void forget_server(rpc_binding_rep_p_t b) {
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  b->bound_server_instance = 0;
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  unsigned32 st;
  rpc_g_protocol_id[b->protocol_id].binding_epv->binding_reset(b, &st);
}

// A null object is the nil one.
const uuid_t *object_or_nil(const uuid_t *object) {
  static const uuid_t nil{};
  return object ? object : &nil;
}

// The protocol sequence of a family this runtime can bind: the others
// give rpc_s_cant_create_socket (no protocol sequence) or
// rpc_s_protseq_not_supported (IPX, DDS and NetBIOS).
unsigned32 bindable_protseq(unsigned32 family, unsigned32 *status) {
  const unsigned32 pseq = rpc__v15_protseq_of_family(family);
  if (pseq == RPC_C_V15_NO_PROTSEQ)
    *status = rpc_s_cant_create_socket;
  else if (!RPC_PROTSEQ_INQ_SUPPORTED(pseq) || rpc_g_protseq_id[pseq].naf_id != RPC_C_NAF_ID_IP)
    *status = rpc_s_protseq_not_supported;
  else
    *status = rpc_s_ok;
  return pseq;
}

unsigned32 port_of(const socket_$addr_t *addr) {
  return static_cast<unsigned32>(addr->data[0] << 8 | addr->data[1]);
}

}  // namespace

// ---- Shared with the server side ----

void rpc__v15_keep_elt(volatile rpc__v15_elt_list_t *list, const rpc_iovector_elt_t *elt) {
  auto *node = static_cast<rpc__v15_elt_node_t *>(rpc__mem_alloc(sizeof(rpc__v15_elt_node_t), kMemEltNode));
  node->next = nullptr;
  node->elt = *elt;
  if (list->tail)
    list->tail->next = node;
  else
    list->head = node;
  list->tail = node;
  list->total = list->total + elt->data_len;
}

void rpc__v15_release_elts(volatile rpc__v15_elt_list_t *list, const char *assertion) {
  rpc__v15_elt_node_t *n = list->head;
  while (n) {
    rpc__v15_elt_node_t *next = n->next;
    if (n->elt.buff_addr && !n->elt.buff_dealloc) RPC_FATAL(assertion);
    rpc__iovector_elt_release(&n->elt);
    rpc__mem_free(n, kMemEltNode);
    n = next;
  }
  list->head = nullptr;
  list->tail = nullptr;
  list->total = 0;
}

void rpc__v15_entry(void) {
  RPC_VERIFY_INIT();
  if (rpc_$debug && !g_switches_set.exchange(true)) {
    unsigned32 st;
    rpc__dbg_set_switches("0.1,1.1,2.7,23.7,24.5", &st);
  }
}

unsigned32 rpc__v15_protseq_of_family(unsigned32 family) {
  switch (family) {
    case socket_$internet:
      return RPC_C_PROTSEQ_ID_NCADG_IP_UDP;
    case socket_$ipx:
      return RPC_C_PROTSEQ_ID_NCADG_IPX;
    case socket_$dds:
      return RPC_C_PROTSEQ_ID_NCADG_DDS;
    case socket_$netbios:
      return RPC_C_PROTSEQ_ID_NCADG_NETBIOS;
    default:
      return RPC_C_V15_NO_PROTSEQ;
  }
}

void rpc_$sockaddr_from_addr(const rpc_addr_t *addr, socket_$addr_t *sockaddr) {
  memset(sockaddr, 0, sizeof *sockaddr);
  sockaddr->family = addr->sa.family;
  unsigned32 n = addr->len >= 2 ? addr->len - 2 : 0;
  memcpy(sockaddr->data, addr->sa.data, n < sizeof sockaddr->data ? n : sizeof sockaddr->data);
}

rpc_addr_p_t rpc_$addr_from_sockaddr(const socket_$addr_t *sockaddr, unsigned32 *status) {
  const unsigned32 pseq = bindable_protseq(sockaddr->family, status);
  if (*status != rpc_s_ok) return nullptr;
  // Only the IP family gets here: its address is the 16 bytes as they are.
  rpc_addr_p_t addr = nullptr;
  rpc__naf_addr_from_sa(reinterpret_cast<const rpc_sockaddr_t *>(sockaddr), sizeof *sockaddr, &addr, status);
  addr->rpc_protseq_id = pseq;
  return addr;
}

pointer_t rpc__v15_unpack_drep(rpc_$drep_t drep, unsigned8 out[4]) {
  out[0] = static_cast<unsigned8>(drep & 0xF);
  out[1] = static_cast<unsigned8>(drep >> 4 & 0xF);
  out[2] = static_cast<unsigned8>(drep >> 8);
  out[3] = static_cast<unsigned8>(drep >> 16);
  return out;
}

rpc_$drep_t rpc__v15_pack_drep(const unsigned8 drep[4]) {
  return (drep[0] & 0xFu) | (drep[1] & 0xFu) << 4 | static_cast<unsigned32>(drep[2]) << 8 |
         static_cast<unsigned32>(drep[3]) << 16;
}

void rpc__v15_convert_ifspec(const rpc_$if_spec_t *ifspec, unsigned16 stub_vers, pointer_t sepv,
                             rpc__v15_if_rep_t *out) {
  memset(out, 0, sizeof *out);
  out->rep.ifspec_vers = 1;
  out->rep.opcnt = ifspec->opcnt;
  out->rep.vers = ifspec->vers;
  out->rep.id = ifspec->id;
  out->rep.stub_rtl_if_vers = stub_vers;
  out->rep.endpoint_vector.count = 0;
  out->rep.endpoint_vector.endpoint_vector_elt = out->endpoints;
  out->rep.server_epv = sepv;
  out->rep.manager_epv = RPC_C_V15_NO_MGR_EPV;
}

void rpc__v15_add_endpoints(const rpc_$if_spec_t *ifspec, unsigned32 family, rpc__v15_if_rep_t *out) {
  static const struct {
    unsigned32 family;
    const char *protseq;
  } kOrder[] = {{socket_$internet, "ncadg_ip_udp"},
                {socket_$dds, "ncadg_dds"},
                {socket_$ipx, "ncadg_ipx"},
                {socket_$netbios, "ncadg_netbios"}};
  for (const auto &f : kOrder) {
    if (family != socket_$unspec && family != f.family) continue;
    const unsigned16 port = ifspec->port[f.family];
    if (port == 0) continue;
    const unsigned32 i = out->rep.endpoint_vector.count++;
    snprintf(out->ports[i], sizeof out->ports[i], "%d", port);
    out->endpoints[i].rpc_protseq = reinterpret_cast<unsigned_char_p_t>(const_cast<char *>(f.protseq));
    out->endpoints[i].endpoint = reinterpret_cast<unsigned_char_p_t>(out->ports[i]);
  }
}

extern "C" {

rpc_$handle_t rpc_$handle_from_binding(rpc_binding_rep_p_t binding) {
  auto *h = static_cast<rpc_$handle_t>(rpc__mem_alloc(sizeof(rpc_$handle_rec_t), kMemHandle));
  h->data_offset = 0;
  h->binding_h = binding;
  return h;
}

rpc_binding_rep_p_t rpc_$binding_from_handle(rpc_$handle_t handle) { return handle ? handle->binding_h : nullptr; }

rpc_$handle_t rpc_$alloc_handle(const uuid_t *object, unsigned32 family, unsigned32 *st) {
  rpc__v15_entry();
  rpc_addr_p_t addr = nullptr;
  unsigned32 status = rpc_s_ok;
  if (family == socket_$unspec) {
    /* A handle without address is still one of the datagram protocol,
     * which a start-up may have left out. */
    if (!RPC_PROTOCOL_INQ_SUPPORTED(RPC_C_PROTOCOL_ID_NCADG)) {
      *st = rpc_$map_status(rpc_s_protseq_not_supported);
      return nullptr;
    }
  } else {
    const unsigned32 pseq = bindable_protseq(family, &status);
    if (status != rpc_s_ok) {
      *st = rpc_$map_status(status);
      return nullptr;
    }
    rpc__naf_addr_alloc(pseq, family, nullptr, nullptr, nullptr, &addr, &status);
    if (status != rpc_s_ok) {
      *st = rpc_$map_status(status);
      return nullptr;
    }
  }
  rpc_binding_rep_p_t b = rpc__binding_alloc(FALSE, object_or_nil(object), RPC_C_PROTOCOL_ID_NCADG, addr, &status);
  if (!b) {
    if (addr) rpc__naf_addr_free(&addr, &status);
    *st = rpc_$map_status(status);
    return nullptr;
  }
  set_bound(b, false);
  *st = 0;
  return rpc_$handle_from_binding(b);
}

rpc_$handle_t rpc_$bind(const uuid_t *object, const socket_$addr_t *sockaddr, unsigned32, unsigned32 *st) {
  rpc__v15_entry();
  unsigned32 status;
  rpc_addr_p_t addr = rpc_$addr_from_sockaddr(sockaddr, &status);
  if (!addr) {
    *st = rpc_$map_status(status);
    return nullptr;
  }
  rpc_binding_rep_p_t b = rpc__binding_alloc(FALSE, object_or_nil(object), RPC_C_PROTOCOL_ID_NCADG, addr, &status);
  if (!b) {
    rpc__naf_addr_free(&addr, &status);
    *st = rpc_$map_status(status);
    return nullptr;
  }
  set_bound(b, true);
  *st = 0;
  return rpc_$handle_from_binding(b);
}

void rpc_$set_binding(rpc_$handle_t handle, const socket_$addr_t *sockaddr, unsigned32, unsigned32 *st) {
  rpc__v15_entry();
  if (!handle || !handle->binding_h) {
    *st = rpc_$invalid_handle;
    return;
  }
  rpc_binding_rep_p_t b = handle->binding_h;
  unsigned32 status = rpc_s_ok;
  // Family 0 (or one without protocol sequence) can make no address.
  const unsigned32 pseq = bindable_protseq(sockaddr->family, &status);
  if (status == rpc_s_ok && b->rpc_addr && b->rpc_addr->sa.family != sockaddr->family)
    status = rpc_s_protseq_not_supported;
  if (status != rpc_s_ok) {
    *st = rpc_$map_status(status);
    return;
  }
  rpc_addr_p_t fresh = nullptr;
  if (!b->rpc_addr) {
    rpc__naf_addr_alloc(pseq, sockaddr->family, nullptr, nullptr, nullptr, &fresh, &status);
    if (status != rpc_s_ok) {
      *st = rpc_$map_status(status);
      return;
    }
  }
  forget_server(b);
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  if (fresh) b->rpc_addr = fresh;
  rpc_addr_p_t a = b->rpc_addr;
  a->rpc_protseq_id = pseq;
  a->len = sizeof *sockaddr;
  memcpy(&a->sa, sockaddr, sizeof *sockaddr);
  b->addr_has_endpoint = port_of(sockaddr) != 0 ? 1 : 0;
  rpc_dg_binding_client_p_t c = dg_client(b);
  if (c) c->flags |= RPC_C_DG_BH_BOUND;
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  *st = 0;
}

void rpc_$inq_binding(rpc_$handle_t handle, socket_$addr_t *sockaddr, unsigned32 *addr_len, unsigned32 *st) {
  rpc__v15_entry();
  rpc_binding_rep_p_t b = addressed(handle, st);
  if (!b) return;
  rpc_$sockaddr_from_addr(b->rpc_addr, sockaddr);
  *addr_len = b->rpc_addr->len;
  *st = 0;
}

void rpc_$clear_server_binding(rpc_$handle_t handle, unsigned32 *st) {
  rpc__v15_entry();
  rpc_binding_rep_p_t b = addressed(handle, st);
  if (!b) return;
  unsigned32 status;
  rpc_binding_reset(b, &status);
  *st = rpc_$map_status(status);
}

void rpc_$clear_binding(rpc_$handle_t handle, unsigned32 *st) {
  rpc__v15_entry();
  rpc_binding_rep_p_t b = addressed(handle, st);
  if (!b) return;
  forget_server(b);
  unsigned32 status;
  const unsigned char *none = reinterpret_cast<const unsigned char *>("");
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  rpc__naf_addr_set_netaddr(none, &b->rpc_addr, &status);
  if (status == rpc_s_ok) rpc__naf_addr_set_endpoint(none, &b->rpc_addr, &status);
  if (status == rpc_s_ok) {
    b->addr_has_endpoint = 0;
    if (rpc_dg_binding_client_p_t c = dg_client(b)) c->flags &= ~RPC_C_DG_BH_BOUND;
  }
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  *st = rpc_$map_status(status);
}

void rpc_$free_handle(rpc_$handle_t handle, unsigned32 *st) {
  rpc__v15_entry();
  if (!handle) {
    *st = rpc_$invalid_handle;
    return;
  }
  unsigned32 status;
  rpc_binding_free(&handle->binding_h, &status);
  *st = rpc_$map_status(status);
  if (status == rpc_s_ok) rpc__mem_free(handle, kMemHandle);
}

rpc_$handle_t rpc_$dup_handle(rpc_$handle_t handle, unsigned32 *st) {
  rpc__v15_entry();
  if (!handle) {
    *st = rpc_$invalid_handle;
    return nullptr;
  }
  rpc_binding_handle_t copy = nullptr;
  unsigned32 status;
  rpc_binding_handle_copy(handle->binding_h, &copy, &status);
  *st = rpc_$map_status(status);
  return status == rpc_s_ok ? rpc_$handle_from_binding(copy) : nullptr;
}

void rpc_$inq_object(rpc_$handle_t handle, uuid_t *object, unsigned32 *st) {
  rpc__v15_entry();
  if (!handle) {
    *st = rpc_$invalid_handle;
    return;
  }
  unsigned32 status;
  rpc_binding_inq_object(handle->binding_h, object, &status);
  *st = rpc_$map_status(status);
}

rpc_$handle_t rpc_$activity_handle(const uuid_t *activity, unsigned32 *st) {
  rpc__v15_entry();
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  rpc_dg_ccall_p_t ccall = rpc__dg_ccallt_lookup(activity, 0xFFFF);
  rpc_binding_rep_p_t b = nullptr;
  unsigned32 status = rpc_s_ok;
  if (ccall) {
    // The call came back locked and with a reference of its own: take one
    // on its binding for the handle, then let the call go.
    if (ccall->h && ccall->h->c.refcnt < RPC_C_BINDING_MAX_REFS) {
      b = &ccall->h->c;
      b->refcnt++;
    } else if (ccall->h) {
      status = rpc_s_binding_refs_exhausted;
    }
    rpc_dg_call_p_t c = &ccall->c;
    rpc__dg_call_release(&c);
  }
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  if (!b) {
    *st = status != rpc_s_ok ? rpc_$map_status(status) : rpc_$not_in_call;
    return nullptr;
  }
  *st = 0;
  return rpc_$handle_from_binding(b);
}

void rpc_$sar(rpc_$handle_t handle, unsigned32 options, const rpc_$if_spec_t *ifspec, unsigned32 opnum,
              unsigned8 *request, unsigned32 request_len, unsigned8 *reply_buf, unsigned32 reply_max,
              unsigned8 **reply, unsigned32 *reply_len, rpc_$drep_t *drep, unsigned8 *must_free, unsigned32 *st) {
  rpc__v15_entry();
  *reply = reply_buf;
  *must_free = 0;
  *reply_len = 0;
  *st = 0;
  rpc_binding_rep_p_t binding = handle ? handle->binding_h : nullptr;

  // The interface as the call layer takes it; its endpoints are the
  // record's well-known ports.
  rpc__v15_if_rep_t v15_rep;
  rpc__v15_convert_ifspec(ifspec, 1, nullptr, &v15_rep);
  rpc__v15_add_endpoints(ifspec, socket_$unspec, &v15_rep);

  unsigned32 call_options = options & (rpc_c_call_brdcst | rpc_c_call_idempotent | rpc_c_call_maybe);
  if (!(options & rpc_$brdcst) && !is_bound(binding)) {
    if (!(options & rpc_$idempotent)) pfm_$signal(rpc_$not_idempotent);
    call_options |= rpc_c_call_brdcst;
  }

  const unsigned32 offset = handle ? handle->data_offset : 0;
  volatile unsigned32 status = rpc_s_ok;
  rpc_call_handle_t volatile call = nullptr;
  volatile rpc__v15_elt_list_t kept = {nullptr, nullptr, 0};
  TRY {
    rpc_call_handle_t started = nullptr;
    rpc_transfer_syntax_p_t syntax = nullptr;
    unsigned32 s;
    rpc_comm_start_call(binding, call_options, &v15_rep.rep, opnum, &started, &syntax, &s);
    if (s != rpc_s_ok) {
      RPC_DBG_PRINTF(rpc_es_dbg_general, 1, ("(rpc_$sar) rpc_comm_start_call error - st %#x\n", s));
      status = s;
    } else {
      call = started;
      rpc_iovector_t in{};
      in.num_elt = 1;
      // The caller keeps its buffer: the element names only the data, so
      // the protocol has nothing to release.
      in.elt[0].buff_dealloc = nullptr;
      in.elt[0].flags = 1;
      in.elt[0].buff_addr = nullptr;
      in.elt[0].buff_len = 0;
      in.elt[0].data_addr = request + offset;
      in.elt[0].data_len = request_len;
      rpc_iovector_elt_t out{};
      unsigned8 rep[4] = {0, 0, 0, 0};
      rpc_comm_transceive(started, &in, &out, reinterpret_cast<rpc_drep_p_t>(rep), &s);
      if (s != rpc_s_ok) {
        RPC_DBG_PRINTF(rpc_es_dbg_general, 1, ("(rpc_$sar) rpc_comm_transceive error - st %#x\n", s));
        status = s;
      } else if (out.data_len > 0) {
        // The call layer hands the label as it came; the word holds it
        // unpacked.
        const rpc_ndr_format_t f = rpc__ndr_unpack_drep(rep);
        const unsigned8 unpacked[4] = {f.int_rep, f.char_rep, f.float_rep, f.reserved};
        *drep = rpc__v15_pack_drep(unpacked);
        for (;;) {
          rpc__v15_keep_elt(&kept, &out);
          rpc_comm_receive(started, &out, &s);
          if (s != rpc_s_ok) {
            RPC_DBG_PRINTF(rpc_es_dbg_general, 1, ("(rpc_$sar) rpc_comm_receive error - st %#x\n", s));
            status = s;
            break;
          }
          if (out.data_len == 0) break;
        }
      } else if (out.buff_addr && out.buff_dealloc) {
        rpc__iovector_elt_release(&out);
      }
      rpc_call_handle_t ending = started;
      call = nullptr;
      rpc_comm_end_call(&ending, &s);
    }
  }
  CATCH_ALL {
    rpc__v15_release_elts(&kept, kReplyAssertion);
    if (call) {
      rpc_call_handle_t ending = call;
      unsigned32 s;
      rpc_comm_end_call(&ending, &s);
    }
    RERAISE;
  }
  ENDTRY

  if (status == rpc_s_ok && kept.total > reply_max) {
    *reply = static_cast<unsigned8 *>(rpc_$malloc(kept.total));
    *must_free = 1;
  }
  *reply_len = kept.total;
  unsigned32 at = 0;
  for (rpc__v15_elt_node_t *n = kept.head; n; n = n->next) {
    if (status == rpc_s_ok) memcpy(*reply + at, n->elt.data_addr, n->elt.data_len);
    at += n->elt.data_len;
  }
  rpc__v15_release_elts(&kept, kReplyAssertion);
  if (status == rpc_s_ok) set_bound(binding, true);
  *st = rpc_$map_status(status);
  if (*st != 0) pfm_$signal(*st);
}

void *rpc_$malloc(unsigned32 size) { return rpc__mem_alloc(size, kMemMalloc); }

void rpc_$free(void *block) { rpc__mem_free(block, kMemMalloc); }

}  // extern "C"
