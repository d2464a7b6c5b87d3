/* Towers and tower references: allocation and freeing, references over
 * tower octets, towers from references, the protocol sequence a tower
 * names, and whether a tower can serve an interface.
 *
 * Every read of tower octets goes through rpc__tower_flr_count and
 * rpc__tower_flr_view, which refuse counts that run past the octets; floors
 * in a reference have been read through them, so their counts can be
 * trusted afterwards. */
#include "rpc/comtwr.h"

#include <string.h>

#include "rpc/comnaf.h"
#include "rpc/comnet.h"
#include "rpc/rpcmem.h"
#include "rpc/rpcsts.h"
#include "rpc/win32/ipxnaf.h"

namespace {

/* A floor's rows of the tower protocol table: its protocol id and, for a
 * UUID floor, the UUID (null: the floor is only the protocol id). */
struct FloorSpec {
  unsigned8 prot_id;
  const uuid_t *uuid;
};
struct TowerProtocol {
  unsigned32 protseq_id;
  unsigned32 num_floors;
  FloorSpec floors[4];
};

const uuid_t kDdsProtocolUuid = {0x9865a080, 0xbb73, 0x11c9,
                                 0x96,       0x3c,   {0x08, 0x00, 0x2b, 0x13, 0xec, 0x4e}};
const uuid_t kDdsHostUuid = {0x9b86b6a0, 0xbb73, 0x11c9, 0xb8, 0x89, {0x08, 0x00, 0x2b, 0x13, 0xec, 0x4e}};
/* The floors each protocol sequence has from its RPC protocol floor on. */
const TowerProtocol kTowerProtocols[] = {
    {RPC_C_PROTSEQ_ID_NCACN_IP_TCP, 3, {{0x0b, nullptr}, {0x07, nullptr}, {0x09, nullptr}}},
    {RPC_C_PROTSEQ_ID_NCACN_DNET_NSP,
     4,
     {{0x0b, nullptr}, {0x02, nullptr}, {0x04, nullptr}, {0x06, nullptr}}},
    {RPC_C_PROTSEQ_ID_NCACN_OSI_DNA, 4, {{0x0b, nullptr}, {0x03, nullptr}, {0x04, nullptr}, {0x06, nullptr}}},
    {RPC_C_PROTSEQ_ID_NCACN_OSI_DNA, 4, {{0x0b, nullptr}, {0x03, nullptr}, {0x05, nullptr}, {0x06, nullptr}}},
    {RPC_C_PROTSEQ_ID_NCADG_IP_UDP, 3, {{0x0a, nullptr}, {0x08, nullptr}, {0x09, nullptr}}},
    {RPC_C_PROTSEQ_ID_NCADG_DDS, 3, {{0x0a, nullptr}, {0x0d, &kDdsProtocolUuid}, {0x0d, &kDdsHostUuid}}},
    {RPC_C_PROTSEQ_ID_NCADG_IPX, 3, {{0x0a, nullptr}, {0x14, nullptr}, {0x0d, &rpc_g_ipx_host_uuid}}},
    {RPC_C_PROTSEQ_ID_NCACN_SPX, 3, {{0x0b, nullptr}, {0x13, nullptr}, {0x0d, &rpc_g_ipx_host_uuid}}},
};

unsigned32 floor_size(const rpc_tower_floor_t *floor) {
  return 2 * RPC_C_TOWER_FLR_COUNT_SIZE + floor->prot_id_count + floor->address_count;
}

rpc_tower_ref_p_t new_ref(unsigned32 num_flrs) {
  size_t size = offsetof(rpc_tower_ref_t, floor) + sizeof(rpc_tower_floor_p_t) * (num_flrs ? num_flrs : 1);
  auto *ref = static_cast<rpc_tower_ref_p_t>(rpc__mem_alloc(size, RPC_C_MEM_TOWER_REF));
  ref->count = static_cast<unsigned16>(num_flrs);
  return ref;
}

/* A floor as the tower protocol table sees it: its protocol id and UUID
 * (nil for a floor that is only a protocol id). False for a floor too
 * short to hold what its left-hand count promises. */
bool floor_identity(const rpc_tower_floor_t *floor, unsigned8 *prot_id, uuid_t *uuid) {
  if (!floor || floor->prot_id_count < 1) return false;
  const unsigned8 *lhs = rpc__tower_flr_lhs(floor);
  *prot_id = lhs[0];
  memset(uuid, 0, sizeof *uuid);
  if (floor->prot_id_count == 1) return true;
  if (floor->prot_id_count < 1 + 16) return false;
  uuid__from_bytes(lhs + 1, uuid);
  return true;
}

bool floor_matches(const FloorSpec &spec, unsigned8 prot_id, const uuid_t &uuid) {
  if (spec.prot_id != prot_id) return false;
  uuid_t nil = {};
  unsigned32 status;
  return uuid_equal(spec.uuid ? spec.uuid : &nil, &uuid, &status) != 0;
}

}  // namespace

boolean32 rpc__tower_flr_count(const unsigned8 *octets, unsigned32 length, unsigned32 *count) {
  if (!octets || length < RPC_C_TOWER_FLR_COUNT_SIZE) return FALSE;
  *count = rpc__tower_le16(octets);
  return TRUE;
}

boolean32 rpc__tower_flr_view(const unsigned8 *octets, unsigned32 length, unsigned32 offset,
                              rpc_tower_flr_view_t *view) {
  uint64_t at = offset;
  if (at + RPC_C_TOWER_FLR_COUNT_SIZE > length) return FALSE;
  unsigned32 lhs_count = rpc__tower_le16(octets + at);
  at += RPC_C_TOWER_FLR_COUNT_SIZE;
  if (at + lhs_count + RPC_C_TOWER_FLR_COUNT_SIZE > length) return FALSE;
  view->lhs = octets + at;
  view->lhs_count = static_cast<unsigned16>(lhs_count);
  at += lhs_count;
  unsigned32 rhs_count = rpc__tower_le16(octets + at);
  at += RPC_C_TOWER_FLR_COUNT_SIZE;
  if (at + rhs_count > length) return FALSE;
  view->rhs = octets + at;
  view->rhs_count = static_cast<unsigned16>(rhs_count);
  view->size = 2 * RPC_C_TOWER_FLR_COUNT_SIZE + lhs_count + rhs_count;
  return TRUE;
}

twr_p_t rpc__tower_alloc(unsigned32 length) {
  size_t size = static_cast<size_t>(length) + 7;
  auto *tower =
      static_cast<twr_p_t>(rpc__mem_alloc(size < sizeof(twr_t) ? sizeof(twr_t) : size, RPC_C_MEM_TOWER));
  tower->tower_length = length;
  return tower;
}

void rpc__tower_free(twr_p_t *tower, unsigned32 *status) {
  rpc__mem_free(*tower, RPC_C_MEM_TOWER);
  *tower = nullptr;
  *status = rpc_s_ok;
}

void rpc_tower_vector_free(rpc_tower_vector_p_t *towers, unsigned32 *status) {
  for (unsigned32 i = 0; i < (*towers)->count; i++)
    if ((*towers)->tower[i]) rpc__tower_free(&(*towers)->tower[i], status);
  rpc__mem_free(*towers, RPC_C_MEM_TOWER_VECTOR);
  *towers = nullptr;
  *status = rpc_s_ok;
}

void rpc__tower_ref_vec_free(rpc_tower_ref_vector_p_t *refs, unsigned32 *status) {
  if ((*refs)->lower_flrs) rpc__tower_free(&(*refs)->lower_flrs, status);
  for (unsigned32 i = 0; i < (*refs)->count; i++)
    if ((*refs)->tower[i]) rpc__tower_ref_free(&(*refs)->tower[i], status);
  rpc__mem_free(*refs, RPC_C_MEM_TOWER_REF_VECTOR);
  *refs = nullptr;
  *status = rpc_s_ok;
}

void rpc__tower_ref_alloc(const unsigned8 *octets, unsigned32 length, unsigned32 num_flrs,
                          unsigned32 start_flr, rpc_tower_ref_p_t *ref, unsigned32 *status) {
  *ref = nullptr;
  unsigned32 count;
  if (num_flrs > 0xffff || start_flr < 1 || start_flr - 1 > num_flrs ||
      !rpc__tower_flr_count(octets, length, &count) || count > num_flrs - (start_flr - 1)) {
    *status = rpc_s_not_rpc_tower;
    return;
  }
  /* Every floor takes at least its two counts: a floor count the octets
   * cannot hold is refused before anything is allocated for it. */
  if (static_cast<uint64_t>(count) * 2 * RPC_C_TOWER_FLR_COUNT_SIZE > length - RPC_C_TOWER_FLR_COUNT_SIZE) {
    *status = rpc_s_not_rpc_tower;
    return;
  }
  rpc_tower_ref_p_t r = new_ref(num_flrs);
  unsigned32 offset = RPC_C_TOWER_FLR_COUNT_SIZE;
  for (unsigned32 i = 0; i < count; i++) {
    rpc_tower_flr_view_t view;
    if (!rpc__tower_flr_view(octets, length, offset, &view)) {
      unsigned32 free_status;
      rpc__tower_ref_free(&r, &free_status);
      *status = rpc_s_not_rpc_tower;
      return;
    }
    auto *floor =
        static_cast<rpc_tower_floor_p_t>(rpc__mem_alloc(sizeof(rpc_tower_floor_t), RPC_C_MEM_TOWER_FLOOR));
    floor->prot_id_count = view.lhs_count;
    floor->address_count = view.rhs_count;
    floor->octet_string = const_cast<unsigned8 *>(octets + offset);
    r->floor[start_flr - 1 + i] = floor;
    offset += view.size;
  }
  *ref = r;
  *status = rpc_s_ok;
}

void rpc__tower_to_tower_ref(twr_p_t tower, rpc_tower_ref_p_t *ref, unsigned32 *status) {
  unsigned32 count;
  if (!rpc__tower_flr_count(tower->tower_octet_string, tower->tower_length, &count)) {
    *ref = nullptr;
    *status = rpc_s_not_rpc_tower;
    return;
  }
  rpc__tower_ref_alloc(tower->tower_octet_string, tower->tower_length, count, 1, ref, status);
}

void rpc__tower_from_tower_ref(rpc_tower_ref_p_t ref, twr_p_t *tower, unsigned32 *status) {
  unsigned32 length = RPC_C_TOWER_FLR_COUNT_SIZE;
  for (unsigned32 i = 0; i < ref->count; i++) {
    if (!ref->floor[i]) {
      *status = rpc_s_coding_error;  // a reference still being built
      return;
    }
    length += floor_size(ref->floor[i]);
  }
  twr_p_t t = rpc__tower_alloc(length);
  unsigned8 *o = t->tower_octet_string;
  o[0] = static_cast<unsigned8>(ref->count);
  o[1] = static_cast<unsigned8>(ref->count >> 8);
  unsigned32 at = RPC_C_TOWER_FLR_COUNT_SIZE;
  for (unsigned32 i = 0; i < ref->count; i++) {
    memcpy(o + at, ref->floor[i]->octet_string, floor_size(ref->floor[i]));
    at += floor_size(ref->floor[i]);
  }
  *tower = t;
  *status = rpc_s_ok;
}

void rpc__tower_ref_copy(rpc_tower_ref_p_t ref, rpc_tower_ref_p_t *copy, unsigned32 *status) {
  rpc_tower_ref_p_t c = new_ref(ref->count);
  for (unsigned32 i = 0; i < ref->count; i++) {
    if (!ref->floor[i]) continue;
    auto *floor =
        static_cast<rpc_tower_floor_p_t>(rpc__mem_alloc(sizeof(rpc_tower_floor_t), RPC_C_MEM_TOWER_FLOOR));
    *floor = *ref->floor[i];
    floor->free_twr_octet_flag = FALSE;
    c->floor[i] = floor;
  }
  *copy = c;
  *status = rpc_s_ok;
}

void rpc__tower_ref_add_floor(unsigned32 floor_number, rpc_tower_floor_p_t floor, rpc_tower_ref_p_t ref,
                              unsigned32 *status) {
  if (floor_number < 1 || floor_number > ref->count) {
    *status = rpc_s_coding_error;
    return;
  }
  rpc_tower_floor_p_t &slot = ref->floor[floor_number - 1];
  if (slot) {
    rpc__tower_flr_free(&slot, status);
    if (*status != rpc_s_ok) return;
  }
  slot = floor;
  *status = rpc_s_ok;
}

void rpc__tower_ref_free(rpc_tower_ref_p_t *ref, unsigned32 *status) {
  for (unsigned32 i = 0; i < (*ref)->count; i++)
    if ((*ref)->floor[i]) rpc__tower_flr_free(&(*ref)->floor[i], status);
  rpc__mem_free(*ref, RPC_C_MEM_TOWER_REF);
  *ref = nullptr;
  *status = rpc_s_ok;
}

void rpc__tower_flr_free(rpc_tower_floor_p_t *floor, unsigned32 *status) {
  if ((*floor)->free_twr_octet_flag) rpc__mem_free((*floor)->octet_string, RPC_C_MEM_TOWER_FLOOR_OCTET);
  rpc__mem_free(*floor, RPC_C_MEM_TOWER_FLOOR);
  *floor = nullptr;
  *status = rpc_s_ok;
}

void rpc__tower_ref_inq_protseq_id(rpc_tower_ref_p_t ref, unsigned32 *protseq_id, unsigned32 *status) {
  *protseq_id = static_cast<unsigned32>(-1);
  *status = rpc_s_not_rpc_tower;
  unsigned32 first;
  if (ref->count >= 5) {
    first = 2;  // floors 1 and 2 are the interface and the transfer syntax
  } else if (ref->count >= 3 && ref->floor[0]) {
    unsigned32 protocol, major, minor, prot_status;
    rpc__tower_flr_to_rpc_prot_id(ref->floor[0], &protocol, &major, &minor, &prot_status);
    if (prot_status != rpc_s_ok) return;
    first = 0;
  } else {
    return;
  }
  unsigned32 matched = ref->count - first;
  if (matched > 4) return;  // no protocol sequence has more floors
  unsigned8 ids[4];
  uuid_t uuids[4];
  for (unsigned32 i = 0; i < matched; i++)
    if (!floor_identity(ref->floor[first + i], &ids[i], &uuids[i])) return;
  for (const TowerProtocol &row : kTowerProtocols) {
    if (row.num_floors != matched) continue;
    bool all = true;
    for (unsigned32 f = 0; f < row.num_floors && all; f++) {
      bool found = false;
      for (unsigned32 i = 0; i < matched && !found; i++)
        found = floor_matches(row.floors[f], ids[i], uuids[i]);
      all = found;
    }
    if (all) {
      *protseq_id = row.protseq_id;
      *status = rpc_s_ok;
      return;
    }
  }
}

boolean32 rpc__tower_ref_is_compatible(rpc_if_rep_p_t ifspec, rpc_tower_ref_p_t ref, unsigned32 *status) {
  unsigned32 protseq_id;
  rpc__tower_ref_inq_protseq_id(ref, &protseq_id, status);
  if (*status != rpc_s_ok) return FALSE;
  if (!RPC_PROTSEQ_INQ_SUPPORTED(protseq_id)) {
    *status = rpc_s_protseq_not_supported;
    return FALSE;
  }
  if (ifspec) {
    rpc_if_id_t tower_if, local_if;
    rpc__tower_flr_to_if_id(ref->floor[0], &tower_if, status);
    if (*status != rpc_s_ok) return FALSE;
    rpc_if_inq_id(ifspec, &local_if, status);
    if (*status != rpc_s_ok) return FALSE;
    if (!rpc__if_id_compare(&local_if, &tower_if, rpc_c_vers_compatible, status)) return FALSE;
    rpc_syntax_id_t syntax;
    rpc__tower_flr_to_syntax_id(ref->floor[1], &syntax, status);
    if (*status != rpc_s_ok) return FALSE;
    bool offered = false;
    for (unsigned32 i = 0; i < ifspec->syntax_vector.count && !offered; i++) {
      const rpc_syntax_id_t &s = ifspec->syntax_vector.syntax_id[i];
      unsigned32 equal_status;
      offered = s.version == syntax.version && uuid_equal(&s.id, &syntax.id, &equal_status);
    }
    *status = rpc_s_ok;
    if (!offered) return FALSE;
  }
  unsigned32 protocol, tower_major, tower_minor;
  rpc__tower_flr_to_rpc_prot_id(ref->floor[2], &protocol, &tower_major, &tower_minor, status);
  if (*status != rpc_s_ok) return FALSE;
  unsigned8 prot_id;
  unsigned32 local_major, local_minor;
  rpc__network_inq_prot_version(protseq_id, &prot_id, &local_major, &local_minor, status);
  if (*status != rpc_s_ok) return FALSE;
  return tower_major == local_major && local_minor <= tower_minor;
}
