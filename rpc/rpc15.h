/* The version-1.5 call model's records and its status map: interface
 * records with one well-known port per address family, handles that
 * wrap a datagram binding, and the table that turns runtime statuses into
 * the 0x1c01xxxx statuses its callers know. */
#ifndef RPC_RPC15_H
#define RPC_RPC15_H

#include "rpc/rpcbase.h"
#include "rpc/uuid.h"

RPC_BEGIN_DECLS

#define rpc_$max_families 32

/* The interface record as version-1.5 stubs declare it (88 bytes). */
typedef struct rpc_$if_spec_t {
  unsigned32 vers;
  unsigned16 port[rpc_$max_families]; /* well-known port by family, 0 = none */
  unsigned16 opcnt;
  unsigned16 pad;
  uuid_t id;
} rpc_$if_spec_t;

struct rpc_binding_rep_t;

/* A handle: the request data starts data_offset bytes into the caller's
 * buffer; the binding is a datagram client binding. */
typedef struct rpc_$handle_rec_t {
  unsigned16 data_offset;
  unsigned16 pad;
  struct rpc_binding_rep_t *binding_h;
} rpc_$handle_rec_t, *rpc_$handle_t;

/* Statuses of the version-1.5 calls. */
#define rpc_$comm_failure 0x1c010001u
#define rpc_$op_rng_error 0x1c010002u
#define rpc_$unk_if 0x1c010003u
#define rpc_$cant_create_sock 0x1c010004u
#define rpc_$cant_bind_sock 0x1c010005u
#define rpc_$wrong_boot_time 0x1c010006u
#define rpc_$not_in_call 0x1c010008u
#define rpc_$you_crashed 0x1c01000au
#define rpc_$proto_error 0x1c01000bu
#define rpc_$out_of_packets 0x1c01000cu
#define rpc_$unk_rpc_op 0x1c01000du
#define rpc_$reply_too_large 0x1c01000eu
#define rpc_$incomplete_io 0x1c01000fu
#define rpc_$not_bound 0x1c010010u
#define rpc_$cant_recv 0x1c010011u
#define rpc_$cant_nmconvert 0x1c010012u
#define rpc_$cant_send 0x1c010015u
#define rpc_$bad_pkt 0x1c010016u
#define rpc_$unk_mgr 0x1c010017u
#define rpc_$cant_nb_bind 0x1c010018u
#define rpc_$invalid_handle 0x1c010019u
#define rpc_$no_memory 0x1c01001au
#define rpc_$cant_listen 0x1c01001bu
#define rpc_$not_idempotent 0x1c01001cu
#define rpc_$unknown_status 0x1c01ffffu

/* The version-1.5 status of a runtime status: 0 stays 0, every status the
 * map does not name becomes rpc_$unknown_status. */
unsigned32 rpc_$map_status(unsigned32 runtime_status);

/* One row of the map, for its tests and for code that lists it. */
typedef struct rpc_$status_map_row_t {
  unsigned32 runtime_status;
  unsigned32 v15_status;
} rpc_$status_map_row_t;
const rpc_$status_map_row_t *rpc__v15_status_map(unsigned32 *rows);

/* The data representation word: bits 0-3 integer, 4-7 character (0 ASCII,
 * 1 EBCDIC), 8-15 floating point, 16-23 the fourth label byte. */
typedef unsigned32 rpc_$drep_t;

/* Copies the terminated text source to target (room for it and its
 * terminator is the caller's), converting the characters when the two
 * representations' character sets differ. */
void rpc_$cvt_string(rpc_$drep_t source_drep, rpc_$drep_t target_drep, const unsigned char *source,
                     unsigned char *target);
void rpc_$block_copy(const void *source, void *target, unsigned32 length);

/* 255 turns on the version-1.5 layer's traces (the location-broker option
 * parser sets it). */
extern unsigned8 rpc_$debug;

RPC_END_DECLS

#endif
