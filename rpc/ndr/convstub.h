/* The conversation interface (v3.0), with which a datagram server asks a
 * client in a callback who it is, and the convc interface (v1.0), with
 * which a client tells a server in a maybe call that it still lives: their
 * client sides (descriptions, type and offset vectors, entry vectors and
 * the five client stubs). The conversation managers run in the client and
 * belong to the datagram protocol.
 *
 * Every failure of these stubs, a call that cannot start, a failed
 * transceive or a fault, is raised as the exception of its status; the
 * status parameters carry what the client's manager answered. */
#ifndef RPC_NDR_CONVSTUB_H
#define RPC_NDR_CONVSTUB_H

#include "rpc/comcall.h"
#include "rpc/comif.h"
#include "rpc/ndr/ndrmarsh.h"
#include "rpc/rpcbase.h"

RPC_BEGIN_DECLS

#define CONV_V3_0_OPCNT 4
#define CONVC_V1_0_OPCNT 1

void conv_who_are_you(rpc_binding_handle_t h, uuid_t *actuid, unsigned32 boot_time, unsigned32 *seq,
                      unsigned32 *st);
void conv_who_are_you2(rpc_binding_handle_t h, uuid_t *actuid, unsigned32 boot_time, unsigned32 *seq,
                       uuid_t *cas_uuid, unsigned32 *st);
void conv_are_you_there(rpc_binding_handle_t h, uuid_t *actuid, unsigned32 boot_time, unsigned32 *st);
/* in_len bytes of challenge go out; at most out_max_len bytes of response
 * come back into out_data, their number in *out_len. */
void conv_who_are_you_auth(rpc_binding_handle_t h, uuid_t *actuid, unsigned32 boot_time, unsigned8 *in_data,
                           signed32 in_len, signed32 out_max_len, unsigned32 *seq, uuid_t *cas_uuid,
                           unsigned8 *out_data, signed32 *out_len, unsigned32 *st);
/* Returns once the request is sent: a maybe call has no answer. */
void convc_indy(rpc_binding_handle_t h, uuid_t *cas_uuid);

typedef struct conv_v3_0_epv_t {
  void (*conv_who_are_you)(rpc_binding_handle_t h, uuid_t *actuid, unsigned32 boot_time, unsigned32 *seq,
                           unsigned32 *st);
  void (*conv_who_are_you2)(rpc_binding_handle_t h, uuid_t *actuid, unsigned32 boot_time, unsigned32 *seq,
                            uuid_t *cas_uuid, unsigned32 *st);
  void (*conv_are_you_there)(rpc_binding_handle_t h, uuid_t *actuid, unsigned32 boot_time, unsigned32 *st);
  void (*conv_who_are_you_auth)(rpc_binding_handle_t h, uuid_t *actuid, unsigned32 boot_time,
                                unsigned8 *in_data, signed32 in_len, signed32 out_max_len, unsigned32 *seq,
                                uuid_t *cas_uuid, unsigned8 *out_data, signed32 *out_len, unsigned32 *st);
} conv_v3_0_epv_t;

typedef struct convc_v1_0_epv_t {
  void (*convc_indy)(rpc_binding_handle_t h, uuid_t *cas_uuid);
} convc_v1_0_epv_t;

extern rpc_if_rep_p_t const conv_v3_0_c_ifspec;
extern rpc_if_rep_p_t const convc_v1_0_c_ifspec;
extern const conv_v3_0_epv_t conv_v3_0_c_epv;
extern const convc_v1_0_epv_t convc_v1_0_c_epv;

/* uuid_t at offset-vector index 1 in both. */
extern const rpc_stub_type_vector conv_v3_0_type_vector[];
extern const unsigned32 conv_v3_0_type_vector_size;
extern const rpc_stub_type_vector convc_v1_0_type_vector[];
extern const unsigned32 convc_v1_0_type_vector_size;
extern const unsigned32 conv_v3_0_offset_vector[];

RPC_END_DECLS

#endif
