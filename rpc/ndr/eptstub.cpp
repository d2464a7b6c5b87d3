/* Client stubs of the endpoint-map interface over the common client flow,
 * with the interface's type and offset vectors. */
#include "rpc/ndr/eptstub.h"

#include <stddef.h>

#include "rpc/ndr/stubflow.h"
#include "rpc/ndr/tvbytes.h"

#define TV_ZERO8 0, 0, 0, 0, 0, 0, 0, 0
#define TV_ZERO32 TV_ZERO8, TV_ZERO8, TV_ZERO8, TV_ZERO8

/* Offsets in the comments are byte offsets in the vector. The entry's
 * definitions lie where the insert operation's description puts them
 * (0x27F on); the room before 0x3E4 holds the rest. */
const rpc_stub_type_vector ept_v3_0_type_vector[] = {
    TV_HEADER(3, TV_UUID(0xe1af8308, 0x5d1f, 0x11c9, 0x91, 0xa4, 0x08, 0x00, 0x2b, 0x14, 0xa0, 0xfa), 1208, 7),
    /* 64: operations {options, slots, in count, in list, out count, out list} */
    TV_W(0), TV_W(6), TV_W(3), TV_W(232), TV_W(1), TV_W(268),
    TV_W(0), TV_W(5), TV_W(2), TV_W(276), TV_W(1), TV_W(304),
    TV_W(2), TV_W(11), TV_W(7), TV_W(312), TV_W(4), TV_W(396),
    TV_W(2), TV_W(9), TV_W(5), TV_W(440), TV_W(4), TV_W(508),
    TV_W(0), TV_W(4), TV_W(1), TV_W(552), TV_W(2), TV_W(552),
    TV_W(2), TV_W(4), TV_W(0), TV_W(0xFFFFFFFF), TV_W(2), TV_W(568),
    TV_W(0), TV_W(6), TV_W(3), TV_W(592), TV_W(1), TV_W(268),
    /* 232: insert in: count, entries, replace flag */
    TV_W(2), 13, 254, 0, 0,
    TV_W(3), 28, 22, 0x0b, 0, TV_W(0x27F), TV_W(0x27F), 254, 0, 0, 0,
    TV_W(4), 13, 254, 0, 0,
    /* 268: insert and management delete out: status (parameter 5) */
    TV_W(5), 28, 50, 254, 0,
    /* 276: delete in: count, entries */
    TV_W(2), 13, 254, 0, 0,
    TV_W(3), 28, 22, 0x0b, 0, TV_W(0x27F), TV_W(0x27F), 254, 0, 0, 0,
    /* 304: delete out */
    TV_W(4), 28, 50, 254, 0,
    /* 312: lookup in: type, object, interface, option, position, maximum,
     * the entries (allocated by the server) */
    TV_W(2), 13, 254, 0, 0,
    TV_W(3), 29, 0, 0, 0, TV_W(664), 254, 0, 0, 0,
    TV_W(4), 29, 0, 0, 0, TV_W(672), 254, 0, 0, 0,
    TV_W(5), 13, 254, 0, 0,
    TV_W(6), 28, 43, 254, 0,
    TV_W(7), 13, 254, 0, 0,
    TV_W(9), 28, 36, 23, 0x0b, TV_W(735), TV_W(735), 254, 0, 0, 0,
    /* 396: lookup out: position, count, entries, status */
    TV_W(6), 28, 43, 254, 0,
    TV_W(8), 28, 13, 254, 0,
    TV_W(9), 28, 23, 0x0b, 0, TV_W(735), TV_W(735), 254, 0, 0, 0,
    TV_W(10), 28, 50, 254, 0,
    /* 440: map in: object, tower, position, maximum, the towers
     * (allocated by the server) */
    TV_W(2), 29, 0, 0, 0, TV_W(664), 254, 0, 0, 0,
    TV_W(3), 29, 0, 0, 0, TV_W(0x42D), 254, 0, 0, 0,
    TV_W(4), 28, 43, 254, 0,
    TV_W(5), 13, 254, 0, 0,
    TV_W(7), 28, 36, 23, 8, TV_W(779), TV_W(779), 254, 0, 0, 0,
    /* 508: map out: position, count, towers, status */
    TV_W(4), 28, 43, 254, 0,
    TV_W(6), 28, 13, 254, 0,
    TV_W(7), 28, 23, 8, 0, TV_W(779), TV_W(779), 254, 0, 0, 0,
    TV_W(8), 28, 50, 254, 0,
    /* 552: lookup-position free, one list both ways: position, status */
    TV_W(2), 28, 43, 254, 0,
    TV_W(3), 28, 50, 254, 0,
    /* 568: object inquiry out: the mapper's object, status */
    TV_W(2), 28, 15, 0, 0, TV_W(680), 254, 0, 0, 0,
    TV_W(3), 28, 50, 254, 0,
    /* 592: management delete in: object given, object, tower */
    TV_W(2), 13, 254, 0, 0,
    TV_W(3), 29, 0, 0, 0, TV_W(664), 254, 0, 0, 0,
    TV_W(4), 29, 0, 0, 0, TV_W(0x42D), 254, 0, 0, 0,
    /* 632: up to the entries' array */
    0, 0, 0, 0, 0, 0, 0,
    /* 0x27F: [0, parameter 2 - 1] entries */
    1, TV_DESC(0, 0, 0), TV_DESC(3, 13, 2), 15, 0x0b, 0, 0, TV_W(0x3E4),
    /* 664: pointee of an object pointer */
    15, 0, 0, 0, TV_W(680),
    /* 672: pointee of an interface pointer */
    15, 0, 0, 0, TV_W(704),
    /* 680: uuid_t */
    TV_W(10), 13, 12, 12, 11, 11, 20, 0, 0, TV_W(0x45F), TV_W(0x45F), 254, 0, 0, 0,
    /* 704: rpc_if_id_t */
    TV_W(1), 39, 18, 13, 12, 12, 11, 11, 20, 0, 0, 0, 0, TV_W(0x45F), TV_W(0x45F), 19, 12, 12, 254,
    /* 732: lookup entries: room parameter 7, sent parameter 8 */
    0, 0, 0, 1, TV_DESC(0, 0, 0), TV_DESC(3, 13, 7), TV_DESC(0, 0, 0), TV_DESC(3, 13, 8), 15, 0x0b, 0, 0,
    TV_W(0x3E4),
    /* 776: map towers: room parameter 5, sent parameter 6, each a full
     * pointer to a twr_t */
    0, 0, 0, 1, TV_DESC(0, 0, 0), TV_DESC(3, 13, 5), TV_DESC(0, 0, 0), TV_DESC(3, 13, 6), 29, 16, 0, 0,
    TV_W(0x480),
    /* 820: up to the entry's definition */
    TV_ZERO32, TV_ZERO32, TV_ZERO32, TV_ZERO32, TV_ZERO32, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    /* 0x3E4: ept_entry_t: the object laid inline, the tower (full pointer),
     * the annotation (a string of at most 64) */
    TV_W(17), 39, 39, 18, 13, 12, 12, 11, 11, 20, 0, 0, 0, TV_W(0x45F), TV_W(0x45F), 19, 29, 0x12, 0, TV_W(0x42D), 33,
    21, 1, 0, TV_W(0x413), TV_W(0x413), 254,
    /* 0x413: the annotation's 64 characters */
    0, 0, 1, TV_W(0), TV_W(63), TV_DESC(0, 0, 0), TV_DESC(4, 1, 0), 3,
    /* 0x42D: pointee of a tower pointer */
    16, 0, 0, TV_W(0x480),
    /* 0x45F: six node bytes */
    TV_ZERO32, TV_ZERO8, 0, 0, 0, 1, TV_W(0), TV_W(5), 2,
    /* 0x480: twr_t: its length, then that many octets */
    TV_ZERO8, TV_ZERO8, 0, 0, 0, 0, 0, 0, 0, TV_W(26), TV_W(0x4A3), 13, 22, 0, 0, TV_W(0x4A3), TV_W(0x4A3), 254,
    /* 0x4A3: [0, length - 1] octets */
    TV_ZERO8, 0, 0, 0, 0, 0, 0, 1, TV_DESC(0, 0, 0), TV_DESC(3, 13, 1), 2,
    /* 1205: interface flags */
    0, 0, 0, TV_W(0x10)};
const unsigned32 ept_v3_0_type_vector_size = sizeof ept_v3_0_type_vector;

const unsigned32 ept_v3_0_offset_vector[] = {
    0,
    sizeof(rpc_if_id_t), 0, 4, 6, 8, 9, 10, offsetof(rpc_if_id_t, vers_major), offsetof(rpc_if_id_t, vers_minor),
    sizeof(uuid_t), 0, 4, 6, 8, 9, 10,
    sizeof(ept_entry_t), 0, 4, 6, 8, 9, 10, offsetof(ept_entry_t, tower), offsetof(ept_entry_t, annotation),
    sizeof(twr_t), offsetof(twr_t, tower_length), offsetof(twr_t, tower_octet_string)};

namespace {

const rpc_ss_routine_t no_routines[1] = {nullptr};

rpc_stub_client_op_t ept_op(unsigned32 opnum, unsigned32 options, unsigned32 in_count, unsigned32 in_list,
                            unsigned32 out_count, unsigned32 out_list, unsigned8 node_table, unsigned8 client_alloc) {
  return {&ept_v3_0_c_ifspec_rep, ept_v3_0_type_vector, ept_v3_0_offset_vector, no_routines, opnum, options,
          in_count, in_list, out_count, out_list, node_table, client_alloc, 0};
}

const rpc_stub_client_op_t kInsert = ept_op(0, 0, 3, 232, 1, 268, 1, 0);
const rpc_stub_client_op_t kDelete = ept_op(1, 0, 2, 276, 1, 304, 1, 0);
const rpc_stub_client_op_t kLookup = ept_op(2, 2, 6, 312, 4, 396, 1, 1);
const rpc_stub_client_op_t kMap = ept_op(3, 2, 4, 440, 4, 508, 1, 1);
const rpc_stub_client_op_t kHandleFree = ept_op(4, 0, 1, 552, 2, 552, 0, 0);
const rpc_stub_client_op_t kInqObject = ept_op(5, 2, 0, 0xFFFFFFFF, 2, 568, 0, 0);
const rpc_stub_client_op_t kMgmtDelete = ept_op(6, 0, 3, 592, 1, 268, 1, 0);

}  // namespace

void ept_insert(rpc_binding_handle_t h, unsigned32 num_ents, ept_entry_t entries[], unsigned32 replace,
                unsigned32 *status) {
  pointer_t params[6] = {nullptr, &h, &num_ents, entries, &replace, status};
  rpc__stub_client_call(&kInsert, h, params, status);
}

void ept_delete(rpc_binding_handle_t h, unsigned32 num_ents, ept_entry_t entries[], unsigned32 *status) {
  pointer_t params[5] = {nullptr, &h, &num_ents, entries, status};
  rpc__stub_client_call(&kDelete, h, params, status);
}

void ept_lookup(rpc_binding_handle_t h, unsigned32 inquiry_type, uuid_p_t object, rpc_if_id_p_t interface_id,
                unsigned32 vers_option, ept_lookup_handle_t *entry_handle, unsigned32 max_ents, unsigned32 *num_ents,
                ept_entry_t entries[], unsigned32 *status) {
  pointer_t params[11] = {nullptr,      &h,        &inquiry_type, &object, &interface_id, &vers_option,
                          entry_handle, &max_ents, num_ents,      entries, status};
  rpc__stub_client_call(&kLookup, h, params, status);
}

void ept_map(rpc_binding_handle_t h, uuid_p_t object, twr_p_t map_tower, ept_lookup_handle_t *entry_handle,
             unsigned32 max_towers, unsigned32 *num_towers, twr_p_t towers[], unsigned32 *status) {
  pointer_t params[9] = {nullptr, &h, &object, &map_tower, entry_handle, &max_towers, num_towers, towers, status};
  rpc__stub_client_call(&kMap, h, params, nullptr);
}

void ept_lookup_handle_free(rpc_binding_handle_t h, ept_lookup_handle_t *entry_handle, unsigned32 *status) {
  pointer_t params[4] = {nullptr, &h, entry_handle, status};
  rpc__stub_client_call(&kHandleFree, h, params, status);
}

void ept_inq_object(rpc_binding_handle_t h, uuid_t *ept_object, unsigned32 *status) {
  pointer_t params[4] = {nullptr, &h, ept_object, status};
  rpc__stub_client_call(&kInqObject, h, params, status);
}

void ept_mgmt_delete(rpc_binding_handle_t h, boolean32 object_speced, uuid_p_t object, twr_p_t tower,
                     unsigned32 *status) {
  pointer_t params[6] = {nullptr, &h, &object_speced, &object, &tower, status};
  rpc__stub_client_call(&kMgmtDelete, h, params, status);
}

const ept_v3_0_epv_t ept_v3_0_c_epv = {ept_insert, ept_delete, ept_lookup, ept_map, ept_lookup_handle_free,
                                       ept_inq_object, ept_mgmt_delete};
