/* Stubs of the management and remote-management interfaces: constant data
 * (descriptions, type vectors, offset vectors, entry vectors) and the thin
 * per-operation stubs over the common flows of rpc/ndr/stubflow.h. */
#include "rpc/ndr/mgmtstub.h"

#include "rpc/ndr/stubexc.h"
#include "rpc/ndr/stubflow.h"
#include "rpc/ndr/tvbytes.h"
#include "rpc/rpcsts.h"

namespace {

const uuid_t kMgmtUuid = {0xafa8bd80, 0x7d8a, 0x11c9, 0xbe, 0xf4, {0x08, 0x00, 0x2b, 0x10, 0x29, 0x89}};
const uuid_t kRrpcUuid = {0x36ce399d, 0x4000, 0x0000, 0x0d, 0x00, {0x00, 0xc3, 0x66, 0x00, 0x00, 0x00}};

}  // namespace

/* ---- Type vectors ----
 * Offsets in the comments are byte offsets in the vector; the lists and
 * definitions name each other by them. */

/* Management: rpc_if_id_t at offset-vector index 1, rpc_if_id_vector_t at
 * 10. The client reads the statistics array of operation 1 through its own
 * list (272), whose bound is the caller's array size (slot 5): the count
 * the server sends first must not size what is written into the caller's
 * array. */
const rpc_stub_type_vector mgmt_v1_0_type_vector[] = {
    TV_HEADER(1, TV_UUID(0xafa8bd80, 0x7d8a, 0x11c9, 0xbe, 0xf4, 0x08, 0x00, 0x2b, 0x10, 0x29, 0x89), 588, 5),
    /* 64: operations {options, slots, in count, in list, out count, out list} */
    TV_W(2), TV_W(4), TV_W(0), TV_W(0xFFFFFFFF), TV_W(2), TV_W(184),
    TV_W(2), TV_W(6), TV_W(2), TV_W(208), TV_W(3), TV_W(236),
    TV_W(2), TV_W(3), TV_W(0), TV_W(0xFFFFFFFF), TV_W(2), TV_W(308),
    TV_W(0), TV_W(3), TV_W(0), TV_W(0xFFFFFFFF), TV_W(1), TV_W(324),
    TV_W(2), TV_W(6), TV_W(3), TV_W(332), TV_W(2), TV_W(372),
    /* 184: op 0 out: the vector (full pointer), status */
    TV_W(2), 28, 29, 0, 0, TV_W(400), 254, 0, 0, 0,
    TV_W(3), 28, 50, 254, 0,
    /* 208: op 1 in: count, the statistics array (allocated by the server) */
    TV_W(2), 28, 13, 254, 0,
    TV_W(3), 28, 36, 22, 0, TV_W(511), TV_W(511), 254, 0, 0, 0,
    /* 236: op 1 out (server): count, array, status */
    TV_W(2), 28, 13, 254, 0,
    TV_W(3), 28, 22, 0, 0, TV_W(511), TV_W(511), 254, 0, 0, 0,
    TV_W(4), 28, 50, 254, 0,
    /* 272: op 1 out (client): the array bounded by slot 5 */
    TV_W(2), 28, 13, 254, 0,
    TV_W(3), 28, 22, 0, 0, TV_W(531), TV_W(531), 254, 0, 0, 0,
    TV_W(4), 28, 50, 254, 0,
    /* 308: op 2 out: status before the result */
    TV_W(2), 28, 50, 254, 0,
    TV_W(0), 13, 254, 0, 0,
    /* 324: op 3 out: status */
    TV_W(2), 28, 50, 254, 0,
    /* 332: op 4 in: service, size, the name (allocated by the server) */
    TV_W(2), 13, 254, 0, 0,
    TV_W(3), 13, 254, 0, 0,
    TV_W(4), 28, 36, 33, 23, 0, 0, 0, 0, TV_W(551), TV_W(551), 254, 0, 0, 0,
    /* 372: op 4 out: name, status */
    TV_W(4), 28, 33, 23, 0, TV_W(551), TV_W(551), 254, 0, 0, 0,
    TV_W(5), 28, 50, 254, 0,
    /* 400: pointee of the vector pointer: conformant structure at 416 */
    16, 8, 0, 0, TV_W(416),
    /* 408: pointee of an identifier pointer: fixed structure at 440 */
    15, 0, 0, 0, TV_W(440),
    /* 416: rpc_if_id_vector_t: count, array of pointers (471) */
    TV_W(10), TV_W(471), 13, 22, 8, 0, TV_W(471), TV_W(471), 254, 0, 0, 0,
    /* 440: rpc_if_id_t: the UUID laid inline, then the versions */
    TV_W(1), 39, 18, 13, 12, 12, 11, 11, 20, 0, 0, 0, 0, TV_W(499), TV_W(499), 19, 12, 12, 254,
    /* 468: the identifiers: [0, count - 1] of full pointers, each to an
     * rpc_if_id_t (an element's referent follows its pointer code) */
    0, 0, 0, 1, TV_DESC(0, 0, 0), TV_DESC(3, 13, 1), 29, 15, 0, 0, TV_W(440),
    /* 496: the UUID's node: six bytes */
    0, 0, 0, 1, TV_W(0), TV_W(5), 2,
    /* 509: statistics, element count parameter 2 */
    0, 0, 1, TV_DESC(0, 0, 0), TV_DESC(3, 13, 2), 13,
    /* 529: statistics as the client holds them: its count in slot 5 */
    0, 0, 1, TV_DESC(0, 0, 0), TV_DESC(3, 13, 5), 13,
    /* 549: the name: size parameter 3, a string */
    0, 0, 1, TV_DESC(0, 0, 0), TV_DESC(3, 13, 3), TV_DESC(0, 0, 0), TV_DESC(4, 1, 0), 3,
    /* 585: interface flags */
    0, 0, 0, TV_W(0x10)};
const unsigned32 mgmt_v1_0_type_vector_size = sizeof mgmt_v1_0_type_vector;

const unsigned32 mgmt_v1_0_offset_vector[] = {
    0,
    sizeof(rpc_if_id_t), 0, 4, 6, 8, 9, 10, offsetof(rpc_if_id_t, vers_major), offsetof(rpc_if_id_t, vers_minor),
    sizeof(rpc_if_id_vector_t), offsetof(rpc_if_id_vector_t, count), offsetof(rpc_if_id_vector_t, if_id)};

/* Remote management: rrpc_if_spec_t (88 bytes) at offset-vector index 1;
 * arrays in the version-1.5 form, bounded by the highest index. */
const rpc_stub_type_vector rrpc_v0_0_type_vector[] = {
    TV_HEADER(0, TV_UUID(0x36ce399d, 0x4000, 0x0000, 0x0d, 0x00, 0x00, 0xc3, 0x66, 0x00, 0x00, 0x00), 444, 4),
    /* 64: operations */
    TV_W(2), TV_W(3), TV_W(0), TV_W(0xFFFFFFFF), TV_W(1), TV_W(160),
    TV_W(2), TV_W(6), TV_W(2), TV_W(168), TV_W(3), TV_W(200),
    TV_W(2), TV_W(6), TV_W(2), TV_W(236), TV_W(3), TV_W(268),
    TV_W(0), TV_W(3), TV_W(0), TV_W(0xFFFFFFFF), TV_W(1), TV_W(160),
    /* 160: ops 0 and 3 out: status */
    TV_W(2), 28, 50, 254, 0,
    /* 168: op 1 in: highest index, the values (allocated by the server) */
    TV_W(2), 13, 254, 0, 0,
    TV_W(3), 28, 36, 46, 23, 0, 0, 0, 0, TV_W(367), TV_W(367), 254, 0, 0, 0,
    /* 200: op 1 out: values, highest index filled, status */
    TV_W(3), 28, 46, 23, 0, TV_W(367), TV_W(367), 254, 0, 0, 0,
    TV_W(4), 28, 9, 254, 0,
    TV_W(5), 28, 50, 254, 0,
    /* 236: op 2 in */
    TV_W(2), 13, 254, 0, 0,
    TV_W(3), 28, 36, 46, 23, 0, 0, 0, 0, TV_W(403), TV_W(403), 254, 0, 0, 0,
    /* 268: op 2 out */
    TV_W(3), 28, 46, 23, 0, TV_W(403), TV_W(403), 254, 0, 0, 0,
    TV_W(4), 28, 9, 254, 0,
    TV_W(5), 28, 50, 254, 0,
    /* 304: rrpc_if_spec_t: version, ports (343), operation count, the UUID
     * with its last seven bytes opaque (355) */
    TV_W(1), 13, 20, 0, 0, TV_W(343), TV_W(343), 12, 39, 18, 13, 12, 12, 11, 20, 0, 0, 0, 0, TV_W(355), TV_W(355),
    19, 254,
    /* 342: ports [0, 31] */
    0, 1, TV_W(0), TV_W(31), 12,
    /* 353: seven bytes */
    0, 0, 1, TV_W(0), TV_W(6), 2,
    /* 365: values [0, parameter 2], sent [0, parameter 4] */
    0, 0, 1, TV_DESC(0, 0, 0), TV_DESC(2, 13, 2), TV_DESC(0, 0, 0), TV_DESC(2, 9, 4), 9,
    /* 401: records, the same bounds */
    0, 0, 1, TV_DESC(0, 0, 0), TV_DESC(2, 13, 2), TV_DESC(0, 0, 0), TV_DESC(2, 9, 4), 15, 0, 0, 0, TV_W(304),
    /* 444: interface flags */
    TV_W(0x10)};
const unsigned32 rrpc_v0_0_type_vector_size = sizeof rrpc_v0_0_type_vector;

const unsigned32 rrpc_v0_0_offset_vector[] = {0,
                                              sizeof(rrpc_if_spec_t),
                                              offsetof(rrpc_if_spec_t, vers),
                                              offsetof(rrpc_if_spec_t, port),
                                              offsetof(rrpc_if_spec_t, opcnt),
                                              offsetof(rrpc_if_spec_t, id),
                                              offsetof(rrpc_if_spec_t, id) + 4,
                                              offsetof(rrpc_if_spec_t, id) + 6,
                                              offsetof(rrpc_if_spec_t, id) + 8,
                                              offsetof(rrpc_if_spec_t, id) + 9};

namespace {

/* The interfaces use no conversion routines. */
const rpc_ss_routine_t no_routines[1] = {nullptr};

/* ---- Interface descriptions ---- */

rpc_if_rep_t mgmt_c_rep = {1, MGMT_V1_0_OPCNT, 1, kMgmtUuid, 2, {0, nullptr}, {1, rpc_g_ndr_syntax_id}, nullptr, nullptr};
rpc_if_rep_t mgmt_s_rep = {1,       MGMT_V1_0_OPCNT,
                           1,       kMgmtUuid,
                           2,       {0, nullptr},
                           {1, rpc_g_ndr_syntax_id},
                           const_cast<rpc_v2_server_stub_proc_t *>(mgmt_v1_0_s_epv),
                           nullptr};
rpc_if_rep_t rrpc_s_rep = {1,       RRPC_V0_0_OPCNT,
                           0,       kRrpcUuid,
                           2,       {0, nullptr},
                           {1, rpc_g_ndr_syntax_id},
                           const_cast<rpc_v2_server_stub_proc_t *>(rrpc_v0_0_s_epv),
                           nullptr};

/* ---- Client side ---- */

rpc_stub_client_op_t mgmt_client_op(unsigned32 opnum, unsigned32 options, unsigned32 in_count, unsigned32 in_list,
                                    unsigned32 out_count, unsigned32 out_list, unsigned8 full_pointers) {
  return {&mgmt_c_rep, mgmt_v1_0_type_vector, mgmt_v1_0_offset_vector, no_routines, opnum, options,
          in_count,    in_list,               out_count,              out_list,    full_pointers, full_pointers, 0};
}

const rpc_stub_client_op_t kInqIfIds = mgmt_client_op(0, 2, 0, 0xFFFFFFFF, 2, 184, 1);
const rpc_stub_client_op_t kInqStats = mgmt_client_op(1, 2, 1, 208, 3, 272, 0);
const rpc_stub_client_op_t kIsListening = mgmt_client_op(2, 2, 0, 0xFFFFFFFF, 2, 308, 0);
const rpc_stub_client_op_t kStopListening = mgmt_client_op(3, 0, 0, 0xFFFFFFFF, 1, 324, 0);
const rpc_stub_client_op_t kInqPrincName = mgmt_client_op(4, 2, 2, 332, 2, 372, 0);

/* ---- Server side: manager calls ---- */

template <typename T>
T &slot(pointer_t *params, unsigned32 i) {
  return *static_cast<T *>(params[i]);
}

void call_inq_if_ids(rpc_mgr_epv_t epv, rpc_binding_handle_t b, pointer_t *p) {
  static_cast<const mgmt_v1_0_epv_t *>(epv)->rpc__mgmt_inq_if_ids(b, &slot<rpc_if_id_vector_p_t>(p, 2),
                                                                   &slot<unsigned32>(p, 3));
}
void call_inq_stats(rpc_mgr_epv_t epv, rpc_binding_handle_t b, pointer_t *p) {
  static_cast<const mgmt_v1_0_epv_t *>(epv)->rpc__mgmt_inq_stats(b, &slot<unsigned32>(p, 2),
                                                                  static_cast<unsigned32 *>(p[3]),
                                                                  &slot<unsigned32>(p, 4));
}
void call_is_listening(rpc_mgr_epv_t epv, rpc_binding_handle_t b, pointer_t *p) {
  slot<unsigned32>(p, 0) =
      static_cast<const mgmt_v1_0_epv_t *>(epv)->rpc__mgmt_is_server_listening(b, &slot<unsigned32>(p, 2));
}
void call_stop_listening(rpc_mgr_epv_t epv, rpc_binding_handle_t b, pointer_t *p) {
  static_cast<const mgmt_v1_0_epv_t *>(epv)->rpc__mgmt_stop_server_listening(b, &slot<unsigned32>(p, 2));
}
void call_inq_princ_name(rpc_mgr_epv_t epv, rpc_binding_handle_t b, pointer_t *p) {
  static_cast<const mgmt_v1_0_epv_t *>(epv)->rpc__mgmt_inq_princ_name(
      b, slot<unsigned32>(p, 2), slot<unsigned32>(p, 3), static_cast<unsigned char *>(p[4]), &slot<unsigned32>(p, 5));
}
void call_are_you_there(rpc_mgr_epv_t epv, rpc_binding_handle_t b, pointer_t *p) {
  static_cast<const rrpc_v0_0_epv_t *>(epv)->rrpc_are_you_there(b, &slot<unsigned32>(p, 2));
}
void call_rrpc_inq_stats(rpc_mgr_epv_t epv, rpc_binding_handle_t b, pointer_t *p) {
  static_cast<const rrpc_v0_0_epv_t *>(epv)->rrpc_inq_stats(b, slot<unsigned32>(p, 2), static_cast<unsigned32 *>(p[3]),
                                                            &slot<signed32>(p, 4), &slot<unsigned32>(p, 5));
}
void call_rrpc_inq_interfaces(rpc_mgr_epv_t epv, rpc_binding_handle_t b, pointer_t *p) {
  static_cast<const rrpc_v0_0_epv_t *>(epv)->rrpc_inq_interfaces(b, slot<unsigned32>(p, 2),
                                                                 static_cast<rrpc_if_spec_t *>(p[3]),
                                                                 &slot<signed32>(p, 4), &slot<unsigned32>(p, 5));
}
void call_shutdown(rpc_mgr_epv_t epv, rpc_binding_handle_t b, pointer_t *p) {
  static_cast<const rrpc_v0_0_epv_t *>(epv)->rrpc_shutdown(b, &slot<unsigned32>(p, 2));
}

const rpc_stub_server_op_t kServer[MGMT_V1_0_OPCNT] = {
    {mgmt_v1_0_type_vector, mgmt_v1_0_offset_vector, no_routines, 0, 0, 0xFFFFFFFF, 2, 184, 1, call_inq_if_ids},
    {mgmt_v1_0_type_vector, mgmt_v1_0_offset_vector, no_routines, 1, 2, 208, 3, 236, 0, call_inq_stats},
    {mgmt_v1_0_type_vector, mgmt_v1_0_offset_vector, no_routines, 2, 0, 0xFFFFFFFF, 2, 308, 0, call_is_listening},
    {mgmt_v1_0_type_vector, mgmt_v1_0_offset_vector, no_routines, 3, 0, 0xFFFFFFFF, 1, 324, 0, call_stop_listening},
    {mgmt_v1_0_type_vector, mgmt_v1_0_offset_vector, no_routines, 4, 3, 332, 2, 372, 0, call_inq_princ_name},
};
const rpc_stub_server_op_t kRrpcServer[RRPC_V0_0_OPCNT] = {
    {rrpc_v0_0_type_vector, rrpc_v0_0_offset_vector, no_routines, 0, 0, 0xFFFFFFFF, 1, 160, 0, call_are_you_there},
    {rrpc_v0_0_type_vector, rrpc_v0_0_offset_vector, no_routines, 1, 2, 168, 3, 200, 0, call_rrpc_inq_stats},
    {rrpc_v0_0_type_vector, rrpc_v0_0_offset_vector, no_routines, 2, 2, 236, 3, 268, 0, call_rrpc_inq_interfaces},
    {rrpc_v0_0_type_vector, rrpc_v0_0_offset_vector, no_routines, 3, 0, 0xFFFFFFFF, 1, 160, 0, call_shutdown},
};

}  // namespace

rpc_if_rep_p_t const mgmt_v1_0_c_ifspec = &mgmt_c_rep;
rpc_if_rep_p_t const mgmt_v1_0_s_ifspec = &mgmt_s_rep;
rpc_if_rep_p_t const rrpc_v0_0_s_ifspec = &rrpc_s_rep;

/* ---- Client stubs ---- */

void rpc__mgmt_inq_if_ids(rpc_binding_handle_t binding, rpc_if_id_vector_p_t *if_id_vector, unsigned32 *status) {
  *if_id_vector = nullptr;
  pointer_t params[4] = {nullptr, &binding, if_id_vector, status};
  rpc__stub_client_call(&kInqIfIds, binding, params, status);
}

void rpc__mgmt_inq_stats(rpc_binding_handle_t binding, unsigned32 *count, unsigned32 statistics[], unsigned32 *status) {
  unsigned32 room = *count;
  pointer_t params[6] = {nullptr, &binding, count, statistics, status, &room};
  rpc__stub_client_call(&kInqStats, binding, params, status);
  /* The count travels apart from the array it counts. */
  if (*status == rpc_s_ok && *count > room) rpc__stub_raise(rpc_s_fault_invalid_bound);
}

boolean32 rpc__mgmt_is_server_listening(rpc_binding_handle_t binding, unsigned32 *status) {
  unsigned32 result = 0;
  pointer_t params[3] = {&result, &binding, status};
  rpc__stub_client_call(&kIsListening, binding, params, status);
  return result;
}

void rpc__mgmt_stop_server_listening(rpc_binding_handle_t binding, unsigned32 *status) {
  pointer_t params[3] = {nullptr, &binding, status};
  rpc__stub_client_call(&kStopListening, binding, params, status);
}

void rpc__mgmt_inq_princ_name(rpc_binding_handle_t binding, unsigned32 authn_proto, unsigned32 princ_name_size,
                              unsigned char princ_name[], unsigned32 *status) {
  pointer_t params[6] = {nullptr, &binding, &authn_proto, &princ_name_size, princ_name, status};
  rpc__stub_client_call(&kInqPrincName, binding, params, status);
}

const mgmt_v1_0_epv_t mgmt_v1_0_c_epv = {rpc__mgmt_inq_if_ids, rpc__mgmt_inq_stats, rpc__mgmt_is_server_listening,
                                         rpc__mgmt_stop_server_listening, rpc__mgmt_inq_princ_name};

/* ---- Server stubs ---- */

#define SERVER_STUB(name, table, op)                                                                               \
  void name(rpc_binding_handle_t binding, rpc_call_handle_t call, rpc_iovector_elt_t *elt, pointer_t drep,        \
            rpc_transfer_syntax_p_t, rpc_mgr_epv_t mgr_epv, unsigned32 *status) {                                  \
    rpc__stub_server_call(&table[op], binding, call, elt, drep, mgr_epv, status);                                  \
  }

SERVER_STUB(mgmt_stub_inq_if_ids, kServer, 0)
SERVER_STUB(mgmt_stub_inq_stats, kServer, 1)
SERVER_STUB(mgmt_stub_is_server_listening, kServer, 2)
SERVER_STUB(mgmt_stub_stop_server_listening, kServer, 3)
SERVER_STUB(mgmt_stub_inq_princ_name, kServer, 4)
SERVER_STUB(rrpc_stub_are_you_there, kRrpcServer, 0)
SERVER_STUB(rrpc_stub_inq_stats, kRrpcServer, 1)
SERVER_STUB(rrpc_stub_inq_interfaces, kRrpcServer, 2)
SERVER_STUB(rrpc_stub_shutdown, kRrpcServer, 3)

const rpc_v2_server_stub_proc_t mgmt_v1_0_s_epv[MGMT_V1_0_OPCNT] = {
    mgmt_stub_inq_if_ids, mgmt_stub_inq_stats, mgmt_stub_is_server_listening, mgmt_stub_stop_server_listening,
    mgmt_stub_inq_princ_name};
const rpc_v2_server_stub_proc_t rrpc_v0_0_s_epv[RRPC_V0_0_OPCNT] = {rrpc_stub_are_you_there, rrpc_stub_inq_stats,
                                                                     rrpc_stub_inq_interfaces, rrpc_stub_shutdown};

/* ---- Managers and start-up ---- */

const mgmt_v1_0_epv_t rpc_g_mgmt_mgr_epv = {mgmt_inq_if_ids, mgmt_inq_stats, mgmt_is_server_listening,
                                            mgmt_stop_server_listening, mgmt_inq_princ_name};
const rrpc_v0_0_epv_t rpc_g_rrpc_mgr_epv = {rrpc_are_you_there, rrpc_inq_stats, rrpc_inq_interfaces,
                                            mgmt_stop_server_listening};

void rpc__rrpc_init(unsigned32 *status) {
  rpc__server_register_if_int(rrpc_v0_0_s_ifspec, nullptr, const_cast<rrpc_v0_0_epv_t *>(&rpc_g_rrpc_mgr_epv), TRUE,
                              status);
}
