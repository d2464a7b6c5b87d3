/* The version-1.5 call model: interface records with one well-known port
 * per address family, handles that wrap a datagram binding, 16-byte socket
 * addresses in place of string bindings, rpc_$sar (one call of a
 * hand-written stub over flat request and reply buffers), and the table
 * that turns runtime statuses into the 0x1c01xxxx statuses its callers
 * know.
 *
 * Every status out-parameter receives a mapped status. rpc_$sar does not
 * return its failures: it signals them through the cleanup handlers
 * (pfm15.h), so a caller establishes one first.
 *
 * Only the IP family (2, ncadg_ip_udp) has bindings in this runtime: IPX
 * (6), DDS (13) and NetBIOS (17) name their protocol sequences but cannot
 * be bound. */
#ifndef RPC_RPC15_H
#define RPC_RPC15_H

#include <stdio.h>

#include "rpc/rpcbase.h"
#include "rpc/socket15.h"
#include "rpc/uuid.h"

/* The version-1.5 names carry a '$' (see rpc/rpcbase.h). */
RPC_DOLLAR_NAMES_BEGIN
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
 * buffer (0 for every handle made here); the binding is a datagram
 * binding (a client one, except in a server routine's handle). */
typedef struct rpc_$handle_rec_t {
  unsigned16 data_offset;
  unsigned16 pad;
  struct rpc_binding_rep_t *binding_h;
} rpc_$handle_rec_t, *rpc_$handle_t;

/* rpc_$sar options. */
#define rpc_$brdcst 1u
#define rpc_$idempotent 2u
#define rpc_$maybe 4u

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

/* 255 turns on the version-1.5 layer's traces (the location-broker option
 * parser sets it): the next rpc_$ call sets the runtime's debug switches
 * "0.1,1.1,2.7,23.7,24.5", once per process. */
extern unsigned8 rpc_$debug;

/* ---- Handles ---- */

/* A handle for another reference the caller already holds on binding, and
 * the binding of a handle. */
rpc_$handle_t rpc_$handle_from_binding(struct rpc_binding_rep_t *binding);
struct rpc_binding_rep_t *rpc_$binding_from_handle(rpc_$handle_t handle);
/* A handle without server: family 0 without address, another family with
 * an address of its protocol sequence that names no host. Null on failure. */
rpc_$handle_t rpc_$alloc_handle(const uuid_t *object, unsigned32 family, unsigned32 *st);
/* A handle bound to the socket address (its port 0: the interface's
 * well-known port). Null on failure. */
rpc_$handle_t rpc_$bind(const uuid_t *object, const socket_$addr_t *addr, unsigned32 addr_len, unsigned32 *st);
/* Binds the handle to the socket address; the binding forgets the server
 * it talked to before. */
void rpc_$set_binding(rpc_$handle_t handle, const socket_$addr_t *addr, unsigned32 addr_len, unsigned32 *st);
void rpc_$inq_binding(rpc_$handle_t handle, socket_$addr_t *addr, unsigned32 *addr_len, unsigned32 *st);
/* Forgets the server's port (and the server), keeping its host. */
void rpc_$clear_server_binding(rpc_$handle_t handle, unsigned32 *st);
/* Forgets host and port: the next idempotent call is a broadcast. */
void rpc_$clear_binding(rpc_$handle_t handle, unsigned32 *st);
void rpc_$free_handle(rpc_$handle_t handle, unsigned32 *st);
/* A new handle on the same binding (one more reference). */
rpc_$handle_t rpc_$dup_handle(rpc_$handle_t handle, unsigned32 *st);
void rpc_$inq_object(rpc_$handle_t handle, uuid_t *object, unsigned32 *st);
/* A handle on the binding of this process's client call of the activity
 * (rpc_$not_in_call and null when there is none). */
rpc_$handle_t rpc_$activity_handle(const uuid_t *activity, unsigned32 *st);

/* ---- Calls ---- */

/* One call of operation opnum: the request is request_len bytes from
 * request + the handle's data offset. The reply lands in reply_buf when it
 * fits reply_max bytes (*must_free 0), else in an rpc_$malloc area the
 * caller gives back with rpc_$free (*must_free 1); *reply points at it,
 * *reply_len is its length, *drep the sender's data representation (left
 * alone for an empty reply). Without rpc_$brdcst a handle that is not
 * bound to a server needs rpc_$idempotent, which makes the call a
 * broadcast; otherwise rpc_$not_idempotent is signalled before anything is
 * sent. Every failure is signalled; on return *st is 0. */
void rpc_$sar(rpc_$handle_t handle, unsigned32 options, const rpc_$if_spec_t *ifspec, unsigned32 opnum,
              unsigned8 *request, unsigned32 request_len, unsigned8 *reply_buf, unsigned32 reply_max,
              unsigned8 **reply, unsigned32 *reply_len, rpc_$drep_t *drep, unsigned8 *must_free, unsigned32 *st);

/* Memory of replies and requests (rpc_$malloc never returns null). */
void *rpc_$malloc(unsigned32 size);
void rpc_$free(void *block);
/* Plain heap memory; rpc_$alloc signals rpc_$no_memory when none is left. */
void *rpc_$alloc(unsigned32 size);
void rpc_$dealloc(void *block);
void rpc_$block_copy(const void *source, void *target, unsigned32 length);

/* Floating-point values from the source representation into the target
 * one (which must name IEEE). */
void rpc_$cvt_float_single(rpc_$drep_t source_drep, rpc_$drep_t target_drep, const void *source, void *target);
void rpc_$cvt_float_double(rpc_$drep_t source_drep, rpc_$drep_t target_drep, const void *source, void *target);

/* Short (flag non-zero) or normal communications timeout for the handle's
 * calls; whether the timeout was short before. */
boolean32 rpc_$set_short_timer(rpc_$handle_t handle, unsigned32 short_flag, unsigned32 *st);
void rpc_$name_to_sockaddr(const char *name, unsigned32 name_len, unsigned32 port, unsigned32 family,
                           socket_$addr_t *addr, unsigned32 *addr_len, unsigned32 *st);
void rpc_$sockaddr_to_name(const socket_$addr_t *addr, unsigned32 addr_len, char *name, unsigned32 *name_len,
                           unsigned32 *port, unsigned32 *st);
/* The IPv4 address (network order) of the handle's server. Statuses:
 * rpc_$not_bound, the socket interface's, or socket_$bad_numeric_name. */
void rpc_get_inaddr(rpc_$handle_t handle, unsigned32 *addr, unsigned32 *st);
/* Writes that statistics are not kept here. */
void rpc_$dump_stats(FILE *stream);
unsigned32 rpc_$unsupported_0(void);
void rpc_$unsupported(void);

/* ---- Servers ---- */

/* A routine of a plain routine vector (rpc_$register): the request, the
 * reply buffer and its size, the sender's data representation; it sets
 * *reply (initially reply_buf; an rpc_$malloc area with *must_free 1 for a
 * longer reply), *reply_len and *st. A non-zero *st, or an exception, ends
 * the call with a fault instead of the reply. */
typedef void (*rpc_$server_routine_t)(rpc_$handle_t handle, unsigned8 *request, unsigned32 request_len,
                                      unsigned8 *reply_buf, unsigned32 reply_max, rpc_$drep_t drep,
                                      unsigned8 **reply, unsigned32 *reply_len, unsigned8 *must_free,
                                      unsigned32 *st);
/* A server stub of a stub vector (rpc_$register_mgr): the same, with the
 * manager vector of the object's type. */
typedef void (*rpc_$server_stub_t)(rpc_$handle_t handle, unsigned8 *request, unsigned32 request_len,
                                   unsigned8 *reply_buf, unsigned32 reply_max, rpc_$drep_t drep, void *mgr_epv,
                                   unsigned8 **reply, unsigned32 *reply_len, unsigned8 *must_free, unsigned32 *st);
/* The size of the reply buffer a server routine is given. */
#define rpc_$reply_buf_size 1456u

/* Opens a datagram socket of the family on a dynamic port (_wk: on the
 * record's well-known port) and gives its address. */
void rpc_$use_family(unsigned32 family, socket_$addr_t *addr, unsigned32 *addr_len, unsigned32 *st);
void rpc_$use_family_wk(unsigned32 family, const rpc_$if_spec_t *ifspec, socket_$addr_t *addr,
                        unsigned32 *addr_len, unsigned32 *st);
/* Serves the interface with the routines (for every object type), or with
 * the stubs and the manager vector for objects of the type. Served over
 * datagrams only. */
void rpc_$register(const rpc_$if_spec_t *ifspec, const rpc_$server_routine_t *routines, unsigned32 *st);
void rpc_$register_mgr(const uuid_t *type, const rpc_$if_spec_t *ifspec, const rpc_$server_stub_t *stubs,
                       void *mgr_epv, unsigned32 *st);
void rpc_$unregister(const rpc_$if_spec_t *ifspec, unsigned32 *st);
void rpc_$register_object(const uuid_t *object, const uuid_t *type, unsigned32 *st);
void rpc_$listen(unsigned32 max_calls, unsigned32 *st);
void rpc_$shutdown(unsigned32 *st);
/* A check routine: non-zero allows a remote stop; called with a null
 * handle. */
typedef boolean32 (*rpc_$shut_check_fn_t)(rpc_$handle_t handle, unsigned32 *st);
/* Lets clients stop the server's listening when allow is non-zero or the
 * check routine (may be null) agrees. */
void rpc_$allow_remote_shutdown(unsigned32 allow, rpc_$shut_check_fn_t check, unsigned32 *st);
/* The authorization routine rpc_$allow_remote_shutdown installs. */
boolean32 rpc_$shutdown_check(struct rpc_binding_rep_t *binding, unsigned32 opnum, unsigned32 *st);

/* The datagram executor's routine for these interfaces (stub version 0 or
 * 1): gathers the request, runs the routine or stub, and sends the reply or
 * a fault (0xDEADBEEF when the routine raised, its status when it set one,
 * rpc_$unk_mgr without manager vector). */
struct rpc_if_rep_t;
struct rpc_call_rep_t;
struct rpc_iovector_elt_t;
void pre_v2_ifspec_server_call(struct rpc_if_rep_t *ifspec, unsigned32 opnum, struct rpc_binding_rep_t *binding,
                               struct rpc_call_rep_t *call, struct rpc_iovector_elt_t *elt, unsigned8 *drep,
                               void *sepv, void *mgr_epv, unsigned32 *st);

/* Frees the datagram packet pool when nothing uses it; the next runtime
 * call builds it again. */
void rpc__dg_pkt_pool_teardown(void);

RPC_END_DECLS

RPC_DOLLAR_NAMES_END

#endif
