/* Tower floors: building the interface, transfer syntax and RPC protocol
 * floors, and reading them back. A floor's octets are its left-hand count,
 * left-hand side, right-hand count and right-hand side; the builders' floors
 * own them. */
#include <string.h>

#include "rpc/comnaf.h"
#include "rpc/comnet.h"
#include "rpc/comtwr.h"
#include "rpc/rpcmem.h"
#include "rpc/rpcsts.h"

namespace {

void put16(unsigned8 *p, unsigned32 value) {
  p[0] = static_cast<unsigned8>(value);
  p[1] = static_cast<unsigned8>(value >> 8);
}
/* A floor owning new octets made of the two sides. */
rpc_tower_floor_p_t make_floor(const unsigned8 *lhs, unsigned32 lhs_count, const unsigned8 *rhs,
                               unsigned32 rhs_count) {
  auto *floor =
      static_cast<rpc_tower_floor_p_t>(rpc__mem_alloc(sizeof(rpc_tower_floor_t), RPC_C_MEM_TOWER_FLOOR));
  unsigned32 size = 2 * RPC_C_TOWER_FLR_COUNT_SIZE + lhs_count + rhs_count;
  auto *o = static_cast<unsigned8 *>(rpc__mem_alloc(size, RPC_C_MEM_TOWER_FLOOR_OCTET));
  put16(o, lhs_count);
  memcpy(o + 2, lhs, lhs_count);
  put16(o + 2 + lhs_count, rhs_count);
  memcpy(o + 4 + lhs_count, rhs, rhs_count);
  floor->free_twr_octet_flag = TRUE;
  floor->prot_id_count = static_cast<unsigned16>(lhs_count);
  floor->address_count = static_cast<unsigned16>(rhs_count);
  floor->octet_string = o;
  return floor;
}

}  // namespace

void rpc__tower_flr_lhs_from_uuid(const uuid_t *uuid, unsigned32 version, unsigned8 **lhs,
                                  unsigned32 *lhs_count, unsigned32 *status) {
  auto *o =
      static_cast<unsigned8 *>(rpc__mem_alloc(RPC_C_TOWER_UUID_FLR_LHS_SIZE, RPC_C_MEM_TOWER_FLOOR_OCTET));
  o[0] = RPC_C_PROT_ID_UUID;
  uuid__to_bytes(uuid, o + 1);
  put16(o + 17, version);
  *lhs = o;
  *lhs_count = RPC_C_TOWER_UUID_FLR_LHS_SIZE;
  *status = rpc_s_ok;
}

void rpc__tower_flr_from_uuid(const uuid_t *uuid, unsigned32 version_major, unsigned32 version_minor,
                              rpc_tower_floor_p_t *floor, unsigned32 *status) {
  unsigned8 *lhs;
  unsigned32 lhs_count;
  rpc__tower_flr_lhs_from_uuid(uuid, version_major, &lhs, &lhs_count, status);
  unsigned8 rhs[RPC_C_TOWER_VERSION_RHS_SIZE];
  put16(rhs, version_minor);
  *floor = make_floor(lhs, lhs_count, rhs, sizeof rhs);
  rpc__mem_free(lhs, RPC_C_MEM_TOWER_FLOOR_OCTET);
  *status = rpc_s_ok;
}

void rpc__tower_flr_from_if_id(const rpc_if_id_t *if_id, rpc_tower_floor_p_t *floor, unsigned32 *status) {
  rpc__tower_flr_from_uuid(&if_id->uuid, if_id->vers_major, if_id->vers_minor, floor, status);
}

void rpc__tower_flr_from_syntax_id(const rpc_syntax_id_t *syntax, rpc_tower_floor_p_t *floor,
                                   unsigned32 *status) {
  rpc__tower_flr_from_uuid(&syntax->id, syntax->version & 0xffff, syntax->version >> 16, floor, status);
}

void rpc__tower_flr_from_rpc_prot_id(unsigned32 protseq_id, rpc_tower_floor_p_t *floor, unsigned32 *status) {
  unsigned8 prot_id;
  unsigned32 major, minor;
  rpc__network_inq_prot_version(protseq_id, &prot_id, &major, &minor, status);
  if (*status != rpc_s_ok) return;
  unsigned8 rhs[RPC_C_TOWER_VERSION_RHS_SIZE];
  put16(rhs, minor);
  *floor = make_floor(&prot_id, 1, rhs, sizeof rhs);
}

void rpc__tower_flr_lhs_to_uuid(const unsigned8 *lhs, unsigned32 lhs_count, uuid_t *uuid, unsigned32 *version,
                                unsigned32 *status) {
  if (lhs_count < RPC_C_TOWER_UUID_FLR_LHS_SIZE || lhs[0] != RPC_C_PROT_ID_UUID) {
    *status = rpc_s_invalid_rpc_floor;
    return;
  }
  uuid__from_bytes(lhs + 1, uuid);
  *version = rpc__tower_le16(lhs + 17);
  *status = rpc_s_ok;
}

void rpc__tower_flr_to_uuid(rpc_tower_floor_p_t floor, uuid_t *uuid, unsigned32 *version_major,
                            unsigned32 *version_minor, unsigned32 *status) {
  if (!floor || floor->address_count != RPC_C_TOWER_VERSION_RHS_SIZE) {
    *status = rpc_s_invalid_rpc_floor;
    return;
  }
  rpc__tower_flr_lhs_to_uuid(rpc__tower_flr_lhs(floor), floor->prot_id_count, uuid, version_major, status);
  if (*status == rpc_s_ok) *version_minor = rpc__tower_le16(rpc__tower_flr_rhs(floor));
}

void rpc__tower_flr_to_if_id(rpc_tower_floor_p_t floor, rpc_if_id_t *if_id, unsigned32 *status) {
  unsigned32 major, minor;
  rpc__tower_flr_to_uuid(floor, &if_id->uuid, &major, &minor, status);
  if (*status != rpc_s_ok) return;
  if_id->vers_major = static_cast<unsigned16>(major);
  if_id->vers_minor = static_cast<unsigned16>(minor);
}

void rpc__tower_flr_to_syntax_id(rpc_tower_floor_p_t floor, rpc_syntax_id_t *syntax, unsigned32 *status) {
  unsigned32 major, minor;
  rpc__tower_flr_to_uuid(floor, &syntax->id, &major, &minor, status);
  if (*status == rpc_s_ok) syntax->version = major | minor << 16;
}

void rpc__tower_flr_to_rpc_prot_id(rpc_tower_floor_p_t floor, unsigned32 *rpc_protocol_id,
                                   unsigned32 *version_major, unsigned32 *version_minor, unsigned32 *status) {
  /* A protocol floor: one byte of protocol id, a 2-byte minor version. */
  if (!floor || floor->prot_id_count < 1 || floor->address_count != RPC_C_TOWER_VERSION_RHS_SIZE) {
    *status = rpc_s_invalid_rpc_protid;
    return;
  }
  for (const rpc_protseq_id_elt_t &row : rpc_g_protseq_id) {
    unsigned8 prot_id;
    unsigned32 major, minor;
    rpc__network_inq_prot_version(row.rpc_protseq_id, &prot_id, &major, &minor, status);
    if (*status == rpc_s_protseq_not_supported) continue;
    if (*status != rpc_s_ok) return;
    if (prot_id == rpc__tower_flr_lhs(floor)[0]) {
      *rpc_protocol_id = row.rpc_protocol_id;
      *version_major = major;
      *version_minor = rpc__tower_le16(rpc__tower_flr_rhs(floor));
      return;
    }
  }
  *status = rpc_s_invalid_rpc_protid;
}
