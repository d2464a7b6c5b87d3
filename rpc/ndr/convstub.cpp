/* Client stubs of the conversation and convc interfaces over the common
 * client flow, with their constant data. */
#include "rpc/ndr/convstub.h"

#include "rpc/ndr/stubflow.h"
#include "rpc/ndr/tvbytes.h"

/* Offsets in the comments are byte offsets in the vector. */
const rpc_stub_type_vector conv_v3_0_type_vector[] = {
    TV_HEADER(3, TV_UUID(0x333a2276, 0x0000, 0x0000, 0x0d, 0x00, 0x00, 0x80, 0x9c, 0x00, 0x00, 0x00), 472, 4),
    /* 64: operations {options, slots, in count, in list, out count, out list} */
    TV_W(2), TV_W(6), TV_W(2), TV_W(160), TV_W(2), TV_W(184),
    TV_W(2), TV_W(7), TV_W(2), TV_W(160), TV_W(3), TV_W(200),
    TV_W(2), TV_W(5), TV_W(2), TV_W(160), TV_W(1), TV_W(232),
    TV_W(2), TV_W(12), TV_W(6), TV_W(240), TV_W(5), TV_W(320),
    /* 160: ops 0 to 2 in: activity UUID, boot time */
    TV_W(2), 28, 15, 0, 0, TV_W(380), 254, 0, 0, 0,
    TV_W(3), 13, 254, 0, 0,
    /* 184: op 0 out: sequence number, status */
    TV_W(4), 28, 13, 254, 0,
    TV_W(5), 28, 13, 254, 0,
    /* 200: op 1 out: sequence number, address-space UUID, status */
    TV_W(4), 28, 13, 254, 0,
    TV_W(5), 28, 15, 0, 0, TV_W(380), 254, 0, 0, 0,
    TV_W(6), 28, 13, 254, 0,
    /* 232: op 2 out: status */
    TV_W(4), 28, 13, 254, 0,
    /* 240: op 3 in: UUID, boot time, challenge, its length, the response's
     * room, the response array (allocated by the server) */
    TV_W(2), 28, 15, 0, 0, TV_W(380), 254, 0, 0, 0,
    TV_W(3), 13, 254, 0, 0,
    TV_W(4), 28, 22, 0, 0, TV_W(415), TV_W(415), 254, 0, 0, 0,
    TV_W(5), 9, 254, 0, 0,
    TV_W(6), 9, 254, 0, 0,
    TV_W(9), 28, 36, 23, 0, TV_W(435), TV_W(435), 254, 0, 0, 0,
    /* 320: op 3 out: sequence number, UUID, response, its length, status */
    TV_W(7), 28, 13, 254, 0,
    TV_W(8), 28, 15, 0, 0, TV_W(380), 254, 0, 0, 0,
    TV_W(9), 28, 23, 0, 0, TV_W(435), TV_W(435), 254, 0, 0, 0,
    TV_W(10), 28, 9, 254, 0,
    TV_W(11), 28, 13, 254, 0,
    /* 380: uuid_t */
    TV_W(1), 13, 12, 12, 11, 11, 20, 0, 0, TV_W(403), TV_W(403), 254,
    /* 401: six node bytes */
    0, 0, 1, TV_W(0), TV_W(5), 2,
    /* 413: the challenge: [0, parameter 5 - 1] bytes */
    0, 0, 1, TV_DESC(0, 0, 0), TV_DESC(3, 9, 5), 2,
    /* 433: the response: room parameter 6, sent parameter 10 */
    0, 0, 1, TV_DESC(0, 0, 0), TV_DESC(3, 9, 6), TV_DESC(0, 0, 0), TV_DESC(3, 9, 10), 2,
    /* 469: interface flags */
    0, 0, 0, TV_W(0x10)};
const unsigned32 conv_v3_0_type_vector_size = sizeof conv_v3_0_type_vector;

const rpc_stub_type_vector convc_v1_0_type_vector[] = {
    TV_HEADER(1, TV_UUID(0x4a967f14, 0x3000, 0x0000, 0x0d, 0x00, 0x01, 0x28, 0x82, 0x00, 0x00, 0x00), 140, 1),
    /* 64: the one operation: maybe and idempotent */
    TV_W(6), TV_W(3), TV_W(1), TV_W(88), TV_W(0), TV_W(0xFFFFFFFF),
    /* 88: in: the address-space UUID */
    TV_W(2), 28, 15, 0, 0, TV_W(104), 254, 0, 0, 0,
    /* 104: uuid_t */
    TV_W(1), 13, 12, 12, 11, 11, 20, 0, 0, TV_W(127), TV_W(127), 254,
    /* 125: six node bytes */
    0, 0, 1, TV_W(0), TV_W(5), 2,
    /* 137: interface flags */
    0, 0, 0, TV_W(0x10)};
const unsigned32 convc_v1_0_type_vector_size = sizeof convc_v1_0_type_vector;

const unsigned32 conv_v3_0_offset_vector[] = {0, sizeof(uuid_t), 0, 4, 6, 8, 9, 10, 0};

namespace {

const rpc_ss_routine_t no_routines[1] = {nullptr};
rpc_if_rep_t conv_rep = {1, CONV_V3_0_OPCNT, 3,
                         {0x333a2276, 0x0000, 0x0000, 0x0d, 0x00, {0x00, 0x80, 0x9c, 0x00, 0x00, 0x00}},
                         2, {0, nullptr}, {1, rpc_g_ndr_syntax_id}, nullptr, nullptr};
rpc_if_rep_t convc_rep = {1, CONVC_V1_0_OPCNT, 1,
                          {0x4a967f14, 0x3000, 0x0000, 0x0d, 0x00, {0x01, 0x28, 0x82, 0x00, 0x00, 0x00}},
                          2, {0, nullptr}, {1, rpc_g_ndr_syntax_id}, nullptr, nullptr};

rpc_stub_client_op_t conv_op(unsigned32 opnum, unsigned32 in_count, unsigned32 in_list, unsigned32 out_count,
                             unsigned32 out_list) {
  return {&conv_rep, conv_v3_0_type_vector, conv_v3_0_offset_vector, no_routines, opnum, 2, in_count, in_list,
          out_count, out_list, 0, 0, 0};
}

const rpc_stub_client_op_t kWhoAreYou = conv_op(0, 2, 160, 2, 184);
const rpc_stub_client_op_t kWhoAreYou2 = conv_op(1, 2, 160, 3, 200);
const rpc_stub_client_op_t kAreYouThere = conv_op(2, 2, 160, 1, 232);
const rpc_stub_client_op_t kWhoAreYouAuth = conv_op(3, 5, 240, 5, 320);
const rpc_stub_client_op_t kIndy = {&convc_rep, convc_v1_0_type_vector, conv_v3_0_offset_vector, no_routines, 0,
                                    rpc_c_call_maybe | rpc_c_call_idempotent, 1, 88, 0, 0xFFFFFFFF, 0, 0, 1};

}  // namespace

rpc_if_rep_p_t const conv_v3_0_c_ifspec = &conv_rep;
rpc_if_rep_p_t const convc_v1_0_c_ifspec = &convc_rep;

void conv_who_are_you(rpc_binding_handle_t h, uuid_t *actuid, unsigned32 boot_time, unsigned32 *seq,
                      unsigned32 *st) {
  pointer_t params[6] = {nullptr, &h, actuid, &boot_time, seq, st};
  rpc__stub_client_call(&kWhoAreYou, h, params, nullptr);
}

void conv_who_are_you2(rpc_binding_handle_t h, uuid_t *actuid, unsigned32 boot_time, unsigned32 *seq,
                       uuid_t *cas_uuid, unsigned32 *st) {
  pointer_t params[7] = {nullptr, &h, actuid, &boot_time, seq, cas_uuid, st};
  rpc__stub_client_call(&kWhoAreYou2, h, params, nullptr);
}

void conv_are_you_there(rpc_binding_handle_t h, uuid_t *actuid, unsigned32 boot_time, unsigned32 *st) {
  pointer_t params[5] = {nullptr, &h, actuid, &boot_time, st};
  rpc__stub_client_call(&kAreYouThere, h, params, nullptr);
}

void conv_who_are_you_auth(rpc_binding_handle_t h, uuid_t *actuid, unsigned32 boot_time, unsigned8 *in_data,
                           signed32 in_len, signed32 out_max_len, unsigned32 *seq, uuid_t *cas_uuid,
                           unsigned8 *out_data, signed32 *out_len, unsigned32 *st) {
  pointer_t params[12] = {nullptr, &h,     actuid,   &boot_time, in_data, &in_len,
                          &out_max_len, seq, cas_uuid, out_data, out_len, st};
  rpc__stub_client_call(&kWhoAreYouAuth, h, params, nullptr);
}

void convc_indy(rpc_binding_handle_t h, uuid_t *cas_uuid) {
  pointer_t params[3] = {nullptr, &h, cas_uuid};
  rpc__stub_client_call(&kIndy, h, params, nullptr);
}

const conv_v3_0_epv_t conv_v3_0_c_epv = {conv_who_are_you, conv_who_are_you2, conv_are_you_there,
                                         conv_who_are_you_auth};
const convc_v1_0_epv_t convc_v1_0_c_epv = {convc_indy};
