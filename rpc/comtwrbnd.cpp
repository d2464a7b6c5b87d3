/* Towers of a binding: the towers through which an interface of a server
 * is reached at the binding's address (one per transfer syntax), and the
 * binding a received tower names. */
#include <string.h>

#include "rpc/combind.h"
#include "rpc/comif.h"
#include "rpc/cominit.h"
#include "rpc/comnaf.h"
#include "rpc/comtwr.h"
#include "rpc/rpcmem.h"
#include "rpc/rpcsts.h"

void rpc__tower_ref_vec_from_binding(rpc_if_rep_p_t ifspec, struct rpc_binding_rep_t *binding,
                                     rpc_tower_ref_vector_p_t *refs, unsigned32 *status) {
  const unsigned32 syntaxes = ifspec->syntax_vector.count;
  auto *v = static_cast<rpc_tower_ref_vector_p_t>(rpc__mem_alloc(
      offsetof(rpc_tower_ref_vector_t, tower) + sizeof(rpc_tower_ref_p_t) * (syntaxes ? syntaxes : 1),
      RPC_C_MEM_TOWER_REF_VECTOR));
  *refs = nullptr;
  rpc__naf_tower_flrs_from_addr(binding->rpc_addr, &v->lower_flrs, status);
  if (*status != rpc_s_ok) {
    rpc__mem_free(v, RPC_C_MEM_TOWER_REF_VECTOR);
    return;
  }
  unsigned32 lower;
  const twr_p_t flrs = v->lower_flrs;
  if (!rpc__tower_flr_count(flrs->tower_octet_string, flrs->tower_length, &lower)) *status = rpc_s_not_rpc_tower;
  rpc_tower_ref_p_t first = nullptr;
  if (*status == rpc_s_ok)
    rpc__tower_ref_alloc(flrs->tower_octet_string, flrs->tower_length, lower + 3, 4, &first, status);
  if (*status == rpc_s_ok) {
    v->tower[0] = first;
    v->count = 1;
    rpc_if_id_t if_id;
    rpc_tower_floor_p_t floor = nullptr;
    rpc_if_inq_id(ifspec, &if_id, status);
    if (*status == rpc_s_ok) rpc__tower_flr_from_if_id(&if_id, &floor, status);
    if (*status == rpc_s_ok) rpc__tower_ref_add_floor(1, floor, first, status);
    if (*status == rpc_s_ok && syntaxes == 0) *status = rpc_s_no_interfaces;
    if (*status == rpc_s_ok) rpc__tower_flr_from_syntax_id(&ifspec->syntax_vector.syntax_id[0], &floor, status);
    if (*status == rpc_s_ok) rpc__tower_ref_add_floor(2, floor, first, status);
    if (*status == rpc_s_ok) rpc__tower_flr_from_rpc_prot_id(binding->rpc_addr->rpc_protseq_id, &floor, status);
    if (*status == rpc_s_ok) rpc__tower_ref_add_floor(3, floor, first, status);
  }
  for (unsigned32 i = 1; i < syntaxes && *status == rpc_s_ok; i++) {
    rpc_tower_ref_p_t copy = nullptr;
    rpc__tower_ref_copy(first, &copy, status);
    if (*status != rpc_s_ok) break;
    v->tower[i] = copy;
    v->count = i + 1;
    rpc_tower_floor_p_t floor = nullptr;
    rpc__tower_flr_from_syntax_id(&ifspec->syntax_vector.syntax_id[i], &floor, status);
    if (*status == rpc_s_ok) rpc__tower_ref_add_floor(2, floor, copy, status);
  }
  if (*status != rpc_s_ok) {
    unsigned32 free_status;
    rpc__tower_ref_vec_free(&v, &free_status);
    return;
  }
  *refs = v;
}

void rpc_tower_vector_from_binding(rpc_if_rep_p_t ifspec, struct rpc_binding_rep_t *binding,
                                   rpc_tower_vector_p_t *towers, unsigned32 *status) {
  *status = rpc_s_coding_error;
  RPC_VERIFY_INIT();
  *towers = nullptr;
  if (!ifspec) {
    *status = rpc_s_no_interfaces;
    return;
  }
  if (!rpc__binding_validate(binding, FALSE, status)) return;
  if (!binding->rpc_addr) {
    *status = rpc_s_invalid_binding;
    return;
  }
  rpc_tower_ref_vector_p_t refs = nullptr;
  rpc__tower_ref_vec_from_binding(ifspec, binding, &refs, status);
  if (*status != rpc_s_ok) return;
  auto *v = static_cast<rpc_tower_vector_p_t>(rpc__mem_alloc(
      offsetof(rpc_tower_vector_t, tower) + sizeof(twr_p_t) * refs->count, RPC_C_MEM_TOWER_VECTOR));
  for (unsigned32 i = 0; i < refs->count && *status == rpc_s_ok; i++) {
    rpc__tower_from_tower_ref(refs->tower[i], &v->tower[i], status);
    if (*status == rpc_s_ok) v->count = i + 1;
  }
  unsigned32 free_status;
  if (*status != rpc_s_ok) rpc_tower_vector_free(&v, &free_status);
  rpc__tower_ref_vec_free(&refs, &free_status);
  if (*status == rpc_s_ok) *status = free_status;
  *towers = v;
}

void rpc_tower_to_binding(twr_p_t tower, struct rpc_binding_rep_t **binding, unsigned32 *status) {
  *status = rpc_s_coding_error;
  RPC_VERIFY_INIT();
  *binding = nullptr;
  if (!tower) {
    *status = rpc_s_not_rpc_tower;
    return;
  }
  rpc_addr_p_t addr = nullptr;
  rpc__naf_tower_flrs_to_addr(tower->tower_octet_string, tower->tower_length, &addr, status);
  if (*status != rpc_s_ok) return;
  uuid_t nil;
  uuid_create_nil(&nil, status);
  rpc_binding_rep_p_t b =
      rpc__binding_alloc(FALSE, &nil, rpc_g_protseq_id[addr->rpc_protseq_id].rpc_protocol_id, addr, status);
  if (!b) {
    unsigned32 free_status;
    rpc__naf_addr_free(&addr, &free_status);
    return;
  }
  *binding = b;
}
