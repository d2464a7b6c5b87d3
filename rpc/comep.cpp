/* Endpoint-map client: registration, unregistration and resolution over
 * the endpoint-map client stubs. Registration's roll-back takes back only
 * what the failed call itself inserted. */
#include "rpc/comep.h"

#include <stdio.h>
#include <string.h>

#include "rpc/comauth.h"
#include "rpc/cominit.h"
#include "rpc/comnaf.h"
#include "rpc/comnet.h"
#include "rpc/comprot.h"
#include "rpc/exc_handling.h"
#include "rpc/ndr/eptstub.h"
#include "rpc/ndr/stubexc.h"
#include "rpc/ndr/stubflow.h"
#include "rpc/ndr/stubmem.h"
#include "rpc/rpcdbg.h"
#include "rpc/rpcmem.h"
#include "rpc/rpcrandom.h"
#include "rpc/rpcstr.h"
#include "rpc/rpcsts.h"

namespace {

/* Towers asked of the mapper per round of a resolution, and the most
 * rounds: a mapper that still holds more after 8 x 15 towers (or keeps
 * saying so) gets no further round; the endpoint is picked from the
 * last answer. */
constexpr unsigned32 kTowersPerRound = 15;
constexpr unsigned32 kMaxMapRounds = 8;

void changed(rpc_binding_handle_t binding) {
  unsigned32 st;
  rpc_g_protocol_id[binding->protocol_id].binding_epv->binding_changed(binding, &st);
}

/* A binding to this host's mapper: the first of its protocol sequences
 * that makes one. */
void bind_to_local_map(rpc_binding_handle_t *map, unsigned32 *status) {
  *map = nullptr;
  rpc_protseq_vector_p_t seqs = nullptr;
  rpc_network_inq_protseqs(&seqs, status);
  if (*status != rpc_s_ok) return;
  *status = rpc_s_no_protseqs;
  for (unsigned32 i = 0; i < seqs->count && !*map; i++) {
    char text[64];
    if (strlen(reinterpret_cast<const char *>(seqs->protseq[i])) >= 63) continue;
    snprintf(text, sizeof text, "%s:", reinterpret_cast<const char *>(seqs->protseq[i]));
    rpc_binding_from_string_binding(reinterpret_cast<const unsigned char *>(text), map, status);
    if (*status != rpc_s_ok) *map = nullptr;
  }
  if (!*map) *status = rpc_s_no_protseqs;
  unsigned32 st;
  rpc_protseq_vector_free(&seqs, &st);
}

/* A client binding to the mapper of the binding's host (null: this host):
 * a copy without endpoint (the call finds the mapper's), timeout 5, no
 * authentication. */
void bind_to_map(rpc_binding_handle_t binding, rpc_binding_handle_t *map, unsigned32 *status) {
  *map = nullptr;
  if (!binding) {
    bind_to_local_map(map, status);
    return;
  }
  rpc_binding_copy(binding, map, status);
  if (*status != rpc_s_ok) return;
  rpc_binding_reset(*map, status);
  if (*status != rpc_s_ok) {
    unsigned32 st;
    rpc_binding_free(map, &st);
    return;
  }
  (*map)->timeout = 5;
  rpc__auth_info_binding_release(*map);
}

/* The common checks of registration and unregistration; the last binding
 * of the vector that is there. */
rpc_binding_handle_t check_vector(rpc_if_rep_p_t ifspec, rpc_binding_vector_p_t vec, unsigned32 *status) {
  if (!ifspec) {
    *status = rpc_s_no_interfaces;
    return nullptr;
  }
  if (!vec || vec->count == 0) {
    *status = rpc_s_no_bindings;
    return nullptr;
  }
  rpc_binding_handle_t last = nullptr;
  for (unsigned32 i = 0; i < vec->count; i++) {
    rpc_binding_handle_t b = vec->binding_h[i];
    if (!b) continue;
    if (!b->addr_has_endpoint) {
      *status = rpc_s_invalid_binding;
      return nullptr;
    }
    last = b;
  }
  *status = last ? rpc_s_ok : rpc_s_no_bindings;
  return last;
}

unsigned32 object_count(uuid_vector_p_t objects) { return objects ? objects->count : 0; }

/* Where a registration stopped: binding i, its tower t, object k. */
struct Position {
  unsigned32 i = 0, t = 0, k = 0;
};

void ep_register(rpc_if_rep_p_t ifspec, rpc_binding_vector_p_t vec, uuid_vector_p_t objects,
                 unsigned_char_p_t annotation, unsigned32 replace, unsigned32 *status) {
  *status = rpc_s_coding_error;
  RPC_VERIFY_INIT();
  rpc_binding_handle_t last = check_vector(ifspec, vec, status);
  if (!last) return;
  rpc_binding_handle_t map = nullptr;
  bind_to_map(last, &map, status);
  if (*status != rpc_s_ok) return;
  ept_entry_t entry;
  memset(&entry, 0, sizeof entry);
  if (annotation)
    strncpy(reinterpret_cast<char *>(entry.annotation), reinterpret_cast<const char *>(annotation),
            EPT_C_ANNOTATION_SIZE - 1);
  Position at;
  for (at.i = 0; at.i < vec->count && *status == rpc_s_ok; at.i++) {
    rpc_binding_handle_t b = vec->binding_h[at.i];
    if (!b) continue;
    at.t = at.k = 0;
    rpc_tower_vector_p_t towers = nullptr;
    rpc_tower_vector_from_binding(ifspec, b, &towers, status);
    if (*status != rpc_s_ok) break;
    for (at.t = 0; at.t < towers->count && *status == rpc_s_ok; at.t++) {
      entry.tower = towers->tower[at.t];
      if (object_count(objects) == 0) {
        at.k = 0;
        memset(&entry.object, 0, sizeof entry.object);
        ept_insert(map, 1, &entry, replace, status);
      } else {
        for (at.k = 0; at.k < objects->count && *status == rpc_s_ok; at.k++) {
          entry.object = *objects->uuid[at.k];
          ept_insert(map, 1, &entry, replace, status);
        }
        if (*status != rpc_s_ok) at.k--;
      }
    }
    if (*status != rpc_s_ok) at.t--;
    unsigned32 st;
    rpc_tower_vector_free(&towers, &st);
    if (*status != rpc_s_ok) break;
  }
  unsigned32 st;
  rpc_binding_free(&map, &st);
  if (*status == rpc_s_ok || *status == rpc_s_comm_failure) return;
  /* Take back the bindings done before, then what of binding i was done. */
  if (at.i == 0 && at.t == 0 && at.k == 0) return;
  if (at.i > 0) {
    rpc_binding_vector_t *before = vec;
    const unsigned32 count = vec->count;
    before->count = at.i;
    rpc_ep_unregister(ifspec, before, objects, &st);
    before->count = count;
  }
  if (at.t > 0) at.k++;
  if (at.k > 0) {
    rpc_binding_vector_t one = {1, {vec->binding_h[at.i]}};
    if (object_count(objects) == 0) {
      rpc_ep_unregister(ifspec, &one, nullptr, &st);
    } else {
      const unsigned32 count = objects->count;
      objects->count = at.k < count ? at.k : count;
      rpc_ep_unregister(ifspec, &one, objects, &st);
      objects->count = count;
    }
  }
}

}  // namespace

pointer_t rpc__ep_mem_alloc(size_t size) { return rpc__mem_alloc(size, RPC_C_MEM_TOWER); }
void rpc__ep_tower_free(pointer_t tower) { rpc__mem_free(tower, RPC_C_MEM_TOWER); }

void rpc_ep_register(rpc_if_rep_p_t ifspec, rpc_binding_vector_p_t binding_vec, uuid_vector_p_t object_uuid_vec,
                     unsigned_char_p_t annotation, unsigned32 *status) {
  ep_register(ifspec, binding_vec, object_uuid_vec, annotation, 1, status);
}

void rpc_ep_register_no_replace(rpc_if_rep_p_t ifspec, rpc_binding_vector_p_t binding_vec,
                                uuid_vector_p_t object_uuid_vec, unsigned_char_p_t annotation, unsigned32 *status) {
  ep_register(ifspec, binding_vec, object_uuid_vec, annotation, 0, status);
}

void rpc_ep_unregister(rpc_if_rep_p_t ifspec, rpc_binding_vector_p_t binding_vec, uuid_vector_p_t object_uuid_vec,
                       unsigned32 *status) {
  *status = rpc_s_coding_error;
  RPC_VERIFY_INIT();
  rpc_binding_handle_t last = check_vector(ifspec, binding_vec, status);
  if (!last) return;
  rpc_binding_handle_t map = nullptr;
  bind_to_map(last, &map, status);
  if (*status != rpc_s_ok) return;
  ept_entry_t entry;
  memset(&entry, 0, sizeof entry);
  unsigned32 first = rpc_s_ok;
  auto note = [&first](unsigned32 st) {
    if (first == rpc_s_ok) first = st;
  };
  for (unsigned32 i = 0; i < binding_vec->count; i++) {
    rpc_binding_handle_t b = binding_vec->binding_h[i];
    if (!b) continue;
    rpc_tower_vector_p_t towers = nullptr;
    unsigned32 st;
    rpc_tower_vector_from_binding(ifspec, b, &towers, &st);
    if (st != rpc_s_ok) {
      note(st);
      continue;
    }
    for (unsigned32 t = 0; t < towers->count; t++) {
      entry.tower = towers->tower[t];
      const unsigned32 n = object_count(object_uuid_vec);
      for (unsigned32 k = 0; k < (n ? n : 1); k++) {
        if (n)
          entry.object = *object_uuid_vec->uuid[k];
        else
          memset(&entry.object, 0, sizeof entry.object);
        ept_delete(map, 1, &entry, &st);
        note(st);
      }
    }
    rpc_tower_vector_free(&towers, &st);
  }
  unsigned32 st;
  rpc_binding_free(&map, &st);
  *status = first;
}

/* ---- Element inquiry ---- */

namespace {
constexpr unsigned32 kInquiryMarker = 1234;
constexpr unsigned32 kInquiryBatch = 15;
}  // namespace

struct rpc_ep_inq_rep_t {
  unsigned32 marker;
  unsigned8 done;
  rpc_binding_handle_t ep_binding;
  unsigned32 inquiry_type;
  uuid_t object;
  rpc_if_id_t if_id;
  unsigned32 vers_option;
  ept_lookup_handle_t entry_handle;
  unsigned32 num_ents;
  unsigned32 next_ent;
  ept_entry_t entries[kInquiryBatch];
};

namespace {

constexpr unsigned32 RPC_C_MEM_EP_INQ = 43;

void free_buffered(rpc_ep_inq_rep_t *c) {
  for (unsigned32 i = 0; i < c->num_ents; i++)
    if (c->entries[i].tower) rpc__ep_tower_free(c->entries[i].tower);
  memset(c->entries, 0, sizeof c->entries);
  c->num_ents = 0;
  c->next_ent = 0;
}

/* The next batch; the towers come in runtime memory. */
void lookup_batch(rpc_ep_inq_rep_t *c, unsigned32 *status) {
  rpc_stub_alloc_fn_t old_alloc;
  rpc_stub_free_fn_t old_free;
  rpc__stub_swap_client_alloc_free(rpc__ep_mem_alloc, rpc__ep_tower_free, &old_alloc, &old_free);
  memset(c->entries, 0, sizeof c->entries);
  c->num_ents = 0;
  ept_lookup(c->ep_binding, c->inquiry_type, &c->object, &c->if_id, c->vers_option, &c->entry_handle, kInquiryBatch,
             &c->num_ents, c->entries, status);
  rpc_stub_alloc_fn_t a;
  rpc_stub_free_fn_t f;
  rpc__stub_swap_client_alloc_free(old_alloc, old_free, &a, &f);
  c->next_ent = 0;
  if (*status != rpc_s_ok) {
    c->num_ents = 0;
    return;
  }
  /* A count beyond the room asked for, or beyond the entries sent. */
  bool sound = c->num_ents <= kInquiryBatch;
  for (unsigned32 i = 0; sound && i < c->num_ents; i++) sound = c->entries[i].tower != nullptr;
  if (!sound) {
    c->num_ents = kInquiryBatch;
    free_buffered(c);
    *status = rpc_s_fault_invalid_bound;
  }
}

void binding_from_tower(twr_p_t tower, rpc_binding_handle_t *binding, unsigned32 *status) {
  rpc_tower_ref_p_t ref = nullptr;
  rpc__tower_to_tower_ref(tower, &ref, status);
  if (*status != rpc_s_ok) return;
  unsigned32 st;
  if (ref->count < 3) {
    *status = rpc_s_not_enough_floors;
  } else {
    rpc_tower_to_binding(tower, binding, status);
  }
  rpc__tower_ref_free(&ref, &st);
}

}  // namespace

void rpc_mgmt_ep_elt_inq_begin(rpc_binding_handle_t ep_binding, unsigned32 inquiry_type, rpc_if_id_p_t if_id,
                               unsigned32 vers_option, uuid_p_t object_uuid, rpc_ep_inq_handle_t *inquiry_context,
                               unsigned32 *status) {
  *status = rpc_s_coding_error;
  RPC_VERIFY_INIT();
  if (!inquiry_context) {
    *status = rpc_s_invalid_inquiry_context;
    return;
  }
  *inquiry_context = nullptr;
  if (inquiry_type > rpc_c_ep_match_by_both) {
    *status = rpc_s_invalid_inquiry_type;
    return;
  }
  const bool by_if = inquiry_type == rpc_c_ep_match_by_if || inquiry_type == rpc_c_ep_match_by_both;
  const bool by_obj = inquiry_type == rpc_c_ep_match_by_obj || inquiry_type == rpc_c_ep_match_by_both;
  if (by_if && (vers_option < rpc_c_vers_all || vers_option > rpc_c_vers_upto)) {
    *status = rpc_s_invalid_vers_option;
    return;
  }
  if ((by_if && !if_id) || (by_obj && !object_uuid)) {
    *status = rpc_s_invalid_arg;
    return;
  }
  rpc_binding_handle_t map = nullptr;
  bind_to_map(ep_binding, &map, status);
  if (*status != rpc_s_ok) return;
  auto *c = static_cast<rpc_ep_inq_rep_t *>(rpc__mem_alloc(sizeof(rpc_ep_inq_rep_t), RPC_C_MEM_EP_INQ));
  memset(c, 0, sizeof *c);
  c->marker = kInquiryMarker;
  c->ep_binding = map;
  c->inquiry_type = inquiry_type;
  if (by_obj) c->object = *object_uuid;
  if (by_if) c->if_id = *if_id;
  c->vers_option = vers_option;
  *inquiry_context = c;
  *status = rpc_s_ok;
}

void rpc_mgmt_ep_elt_inq_next(rpc_ep_inq_handle_t c, rpc_binding_handle_t *binding, rpc_if_id_p_t if_id,
                              uuid_p_t object_uuid, unsigned_char_p_t *annotation, unsigned32 *status) {
  *status = rpc_s_coding_error;
  RPC_VERIFY_INIT();
  if (!c || c->marker != kInquiryMarker) {
    *status = rpc_s_invalid_inquiry_context;
    return;
  }
  if (!binding) {
    *status = rpc_s_invalid_arg;
    return;
  }
  for (;;) {
    if (c->done) {
      *status = rpc_s_no_more_elements;
      return;
    }
    if (c->num_ents == 0) {
      lookup_batch(c, status);
      if (*status == ept_s_not_registered) *status = rpc_s_no_more_elements;
      if (*status != rpc_s_ok) return;
    }
    ept_entry_t *e = &c->entries[c->next_ent];
    bool take = true;
    if (if_id) {
      rpc_tower_ref_p_t ref = nullptr;
      rpc__tower_to_tower_ref(e->tower, &ref, status);
      if (*status == rpc_s_ok) {
        unsigned32 st;
        rpc__tower_ref_inq_protseq_id(ref, &st, status);
        if (*status == rpc_s_ok) rpc__tower_flr_to_if_id(ref->floor[0], if_id, status);
        rpc__tower_ref_free(&ref, &st);
      }
      if (*status == rpc_s_protseq_not_supported || *status == rpc_s_not_rpc_tower)
        take = false;
      else if (*status != rpc_s_ok)
        return;
    }
    if (take) {
      binding_from_tower(e->tower, binding, status);
      if (*status != rpc_s_ok) return;
      if (object_uuid) *object_uuid = e->object;
      if (annotation) {
        /* Within its 64 bytes, whatever the mapper sent. */
        const size_t n = strnlen(reinterpret_cast<const char *>(e->annotation), EPT_C_ANNOTATION_SIZE - 1);
        *annotation = static_cast<unsigned_char_p_t>(rpc__mem_alloc(n + 1, RPC_C_MEM_STRING));
        memcpy(*annotation, e->annotation, n);
        (*annotation)[n] = 0;
      }
    }
    if (++c->next_ent >= c->num_ents) {
      free_buffered(c);
      if (!c->entry_handle) c->done = 1;
    }
    if (take) break;
  }
  *status = rpc_s_ok;
}

void rpc_mgmt_ep_elt_inq_done(rpc_ep_inq_handle_t *inquiry_context, unsigned32 *status) {
  *status = rpc_s_coding_error;
  RPC_VERIFY_INIT();
  if (!inquiry_context || !*inquiry_context || (*inquiry_context)->marker != kInquiryMarker) {
    *status = rpc_s_invalid_inquiry_context;
    return;
  }
  rpc_ep_inq_rep_t *c = *inquiry_context;
  unsigned32 st;
  if (c->entry_handle) ept_lookup_handle_free(c->ep_binding, &c->entry_handle, &st);
  rpc_binding_free(&c->ep_binding, &st);
  free_buffered(c);
  c->marker = 0;
  rpc__mem_free(c, RPC_C_MEM_EP_INQ);
  *inquiry_context = nullptr;
  *status = rpc_s_ok;
}

void rpc_mgmt_ep_unregister(rpc_binding_handle_t ep_binding, rpc_if_id_p_t if_id, rpc_binding_handle_t binding,
                            uuid_p_t object_uuid, unsigned32 *status) {
  *status = rpc_s_coding_error;
  RPC_VERIFY_INIT();
  if (!if_id) {
    *status = rpc_s_no_interfaces;
    return;
  }
  if (!binding) {
    *status = rpc_s_invalid_binding;
    return;
  }
  rpc_binding_handle_t map = nullptr;
  bind_to_map(ep_binding, &map, status);
  if (*status != rpc_s_ok) return;
  rpc_if_rep_t iface = {1, 4, 0, if_id->uuid, 2, {0, nullptr}, {1, rpc_g_ndr_syntax_id}, nullptr, nullptr};
  iface.vers = static_cast<unsigned32>(if_id->vers_major) | static_cast<unsigned32>(if_id->vers_minor) << 16;
  rpc_tower_vector_p_t towers = nullptr;
  rpc_tower_vector_from_binding(&iface, binding, &towers, status);
  if (*status == rpc_s_ok) {
    uuid_t nil = {};
    ept_mgmt_delete(map, object_uuid ? TRUE : FALSE, object_uuid ? object_uuid : &nil, towers->tower[0], status);
  }
  unsigned32 st;
  if (towers) rpc_tower_vector_free(&towers, &st);
  rpc_binding_free(&map, &st);
}

void rpc_ep_resolve_binding(rpc_binding_handle_t binding, rpc_if_rep_p_t ifspec, unsigned32 *status) {
  *status = rpc_s_coding_error;
  RPC_VERIFY_INIT();
  if (!rpc__binding_validate(binding, TRUE, status)) return;
  if (binding->addr_has_endpoint) {
    *status = rpc_s_ok;
    return;
  }
  ep_get_endpoint(ifspec, binding, status);
}

namespace {

/* One resolution's exchange with the mapper, in memory a raise leaves
 * intact. */
struct MapRounds {
  twr_p_t *towers = nullptr;
  unsigned32 room = 0;
  unsigned32 returned = 0;
  unsigned32 status = rpc_s_ok;
};

void free_towers(MapRounds *r) {
  if (!r->towers) return;
  for (unsigned32 i = 0; i < r->room; i++)
    if (r->towers[i]) rpc__ep_tower_free(r->towers[i]);
  rpc__mem_free(r->towers, RPC_C_MEM_TOWER);
  r->towers = nullptr;
  r->room = 0;
}

/* Asks for 15, 30, 45 ... towers until one answer holds them all, or
 * the last round allowed has answered. */
void map_rounds(rpc_binding_handle_t binding, uuid_t *object, twr_p_t tower, MapRounds *r) {
  ept_lookup_handle_t handle = nullptr;
  for (unsigned32 k = 1;; k++) {
    r->room = kTowersPerRound * k;
    r->towers = static_cast<twr_p_t *>(rpc__mem_alloc(sizeof(twr_p_t) * r->room, RPC_C_MEM_TOWER));
    memset(r->towers, 0, sizeof(twr_p_t) * r->room);
    r->returned = 0;
    ept_map(binding, object, tower, &handle, r->room, &r->returned, r->towers, &r->status);
    if (!handle) return;
    const bool last = k == kMaxMapRounds;
    if (!last) free_towers(r);
    unsigned32 st;
    ept_lookup_handle_free(binding, &handle, &st);
    if (st != rpc_s_ok) {
      RPC_DBG_PRINTF(rpc_es_dbg_general, 1,
                     ("(ep_get_endpoint) call_rep->none binding_rep->%x ept_lookup_handle_free returned %x\n",
                      static_cast<unsigned>(reinterpret_cast<uintptr_t>(binding)), st));
      if (!last) r->status = st;
    }
    if (last || st != rpc_s_ok) return;
  }
}

}  // namespace

void ep_get_endpoint(rpc_if_rep_p_t ifspec, rpc_binding_handle_t binding, unsigned32 *status) {
  rpc__if_set_wk_endpoint(ifspec, &binding->rpc_addr, status);
  if (*status == rpc_s_ok) {
    changed(binding);
    binding->addr_has_endpoint = 1;
    return;
  }
  if (*status != rpc_s_endpoint_not_found) return;

  uuid_t object = binding->obj;
  const unsigned32 timeout = binding->timeout;
  struct rpc_auth_info_t *auth = binding->auth_info;
  memset(&binding->obj, 0, sizeof binding->obj);
  binding->timeout = 5;
  binding->auth_info = nullptr;
  rpc__if_set_wk_endpoint(ept_v3_0_c_ifspec, &binding->rpc_addr, status);
  if (*status == rpc_s_ok) {
    changed(binding);
    binding->addr_has_endpoint = 1;
  }

  rpc_tower_vector_p_t towers = nullptr;
  if (*status == rpc_s_ok) rpc_tower_vector_from_binding(ifspec, binding, &towers, status);
  MapRounds rounds;
  MapRounds *const r = &rounds;
  if (*status == rpc_s_ok) {
    rpc_stub_alloc_fn_t old_alloc;
    rpc_stub_free_fn_t old_free;
    rpc__stub_swap_client_alloc_free(rpc__ep_mem_alloc, rpc__ep_tower_free, &old_alloc, &old_free);
    rpc_tower_vector_p_t const tv = towers;
    TRY
      map_rounds(binding, &object, tv->tower[0], r);
    CATCH_ALL
      r->status = rpc_s_ep_map_failed;
    ENDTRY
    rpc_stub_alloc_fn_t a;
    rpc_stub_free_fn_t f;
    rpc__stub_swap_client_alloc_free(old_alloc, old_free, &a, &f);
    *status = rounds.status;
  }
  /* What the mapper answered is checked before any of it is used. */
  if (*status == rpc_s_ok && rounds.returned == 0) *status = ept_s_not_registered;
  if (*status == rpc_s_ok && rounds.returned > rounds.room) *status = rpc_s_fault_invalid_bound;
  for (unsigned32 i = 0; *status == rpc_s_ok && i < rounds.returned; i++)
    if (!rounds.towers[i]) *status = rpc_s_fault_invalid_bound;

  rpc_addr_p_t addr = nullptr;
  unsigned_char_p_t endpoint = nullptr;
  if (*status == rpc_s_ok) {
    twr_p_t picked = rounds.towers[rpc__random_get(0, rounds.returned - 1) % rounds.returned];
    rpc__naf_tower_flrs_to_addr(picked->tower_octet_string, picked->tower_length, &addr, status);
    if (*status == rpc_s_ok) rpc__naf_addr_inq_endpoint(addr, &endpoint, status);
    if (*status == rpc_s_ok) rpc_binding_reset(binding, status);
    if (*status == rpc_s_ok) rpc__naf_addr_set_endpoint(endpoint, &binding->rpc_addr, status);
    if (*status == rpc_s_ok) {
      binding->addr_has_endpoint = 1;
      RPC_DBG_PRINTF(rpc_es_dbg_general, 1,
                     ("(ep_get_endpoint) call_rep->none binding_rep->%x endpoint mapper returned %s\n",
                      static_cast<unsigned>(reinterpret_cast<uintptr_t>(binding)), endpoint));
      changed(binding);
    }
  }
  unsigned32 st;
  if (*status != rpc_s_ok) {
    binding->addr_has_endpoint = 0;
    rpc__naf_addr_set_endpoint(reinterpret_cast<const unsigned char *>(""), &binding->rpc_addr, &st);
  }
  free_towers(&rounds);
  binding->auth_info = auth;
  binding->timeout = timeout;
  binding->obj = object;
  if (towers) rpc_tower_vector_free(&towers, &st);
  if (addr) rpc__naf_addr_free(&addr, &st);
  if (endpoint) rpc_string_free(&endpoint, &st);
}
