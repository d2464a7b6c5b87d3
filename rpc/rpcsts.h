/* Status codes of the runtime (component "rpc", 0x16c9a0xx) used by the
 * runtime's core. The threads and exception statuses (component "thd",
 * 0x177db0xx) are in rpc/exc_handling.h; each module that adds statuses adds
 * them here. */
#ifndef RPC_RPCSTS_H
#define RPC_RPCSTS_H

#define rpc_s_ok 0x0u
#define rpc_s_cant_create_socket 0x16c9a002u  /* a socket for a protocol sequence cannot be opened */
#define rpc_s_cant_bind_socket 0x16c9a003u    /* ... or bound */
#define rpc_s_no_memory 0x16c9a012u
#define rpc_s_coding_error 0x16c9a01au  /* internal coding error: stored first by public routines */
#define rpc_s_invalid_binding 0x16c9a01du
#define rpc_s_port_restriction_set 0x16c9a01eu  /* a protocol sequence's ports are restricted already */
#define rpc_s_invalid_rpc_protseq 0x16c9a020u   /* no such protocol sequence */
#define rpc_s_cant_inq_socket 0x16c9a029u       /* a socket's local name cannot be read */
#define rpc_s_invalid_naf_id 0x16c9a02au        /* an address of another family */
#define rpc_s_inval_net_addr 0x16c9a02bu        /* a network address that is malformed or does not resolve */
#define rpc_s_invalid_endpoint_format 0x16c9a04eu
#define rpc_s_cant_inq_peer 0x16c9a05bu       /* the peer of a socket cannot be read */
#define rpc_s_cant_get_if_id 0x16c9a05cu      /* the type or family of a socket cannot be had */
#define rpc_s_protseq_not_supported 0x16c9a05du
#define rpc_s_invalid_arg 0x16c9a063u         /* a missing argument, or no port restriction */
#define rpc_s_cant_nodelay 0x16c9a068u
#define rpc_s_not_rpc_tower 0x16c9a069u        /* a tower that names no protocol sequence */
#define rpc_s_invalid_rpc_protid 0x16c9a06au   /* a protocol floor that names no protocol here */
#define rpc_s_invalid_rpc_floor 0x16c9a06bu    /* a floor that should hold a UUID does not */
#define rpc_s_no_tower_form 0x16c9a0c5u        /* lower floors asked for an address or protocol that has none */
#define rpc_s_invalid_lower_floors 0x16c9a0c6u /* lower floors that name no address of the family */

/* The address families' broadcast inquiries and local-address inquiry
 * report these raw values. */
#define rpc_s_naf_failure 0xffffffffu
#define rpc_s_broadcast_open_failed 0xfffffff9u
#define rpc_s_broadcast_name_failed 0xfffffffcu

/* The UUID routines. */
#define uuid_s_ok 0x0u
#define uuid_s_bad_version 0x16c9a088u     /* the reserved variant 111xxxxx */
#define uuid_s_no_address 0x16c9a08bu      /* no node address */
#define uuid_s_internal_error 0x16c9a08du  /* the time comparison gave no result */
#define uuid_s_coding_error 0x16c9a08eu    /* stored first by every UUID routine */
#define uuid_s_invalid_string_uuid 0x16c9a08fu
#define uuid_s_no_memory 0x16c9a090u

#endif
