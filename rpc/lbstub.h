/* The location brokers' client stubs: the interface records of the global
 * and the local broker, their stub vectors, the broker entry, and the hand
 * laid-out request and reply bodies the stubs exchange through rpc_$sar.
 *
 * Requests are written in this host's representation (little-endian
 * integers, ASCII) at the handle's header length into the request buffer;
 * replies are read in the sender's representation, which rpc_$sar reports.
 * Every reply is checked against its length before anything is stored.
 * The stubs report failures of the call layer and refused replies by
 * pfm_$signal, never by their status argument, which carries the broker's
 * own verdict. */
#ifndef RPC_LBSTUB_H
#define RPC_LBSTUB_H

#include "rpc/rpc15.h"
#include "rpc/socket15.h"
#include "rpc/uuid15.h"

/* The version-1.5 names carry a '$' (see rpc/rpcbase.h). */
RPC_DOLLAR_NAMES_BEGIN
RPC_BEGIN_DECLS

/* One registration: the same 136 bytes in memory and in a packet body. */
typedef struct lb_$entry_t {
  uuid_$t object;
  uuid_$t obj_type;
  uuid_$t obj_interface;
  unsigned32 flags;           /* lb_$server_flag_local: local broker only */
  unsigned8 annotation[64];   /* terminated within the 64 bytes when shorter */
  unsigned32 saddr_len;       /* at most 16 is ever read */
  socket_$addr_t saddr;
} lb_$entry_t;

#define lb_$server_flag_local 0x1u

/* The most entries one local-broker lookup reply carries. */
#define llb_$max_lookup_results 6

extern const rpc_$if_spec_t glb_v4_c_ifspec;
extern const rpc_$if_spec_t llb_v4_c_ifspec;

typedef struct glb_v4_c_epv_t {
  void (*glb_$insert)(rpc_$handle_t h, const lb_$entry_t *entry, unsigned32 *st);
  void (*glb_$delete)(rpc_$handle_t h, const lb_$entry_t *entry, unsigned32 *st);
  void (*glb_$lookup)(rpc_$handle_t h, const uuid_$t *object, const uuid_$t *obj_type,
                      const uuid_$t *obj_interface, unsigned32 *entry_handle, unsigned32 max_num_results,
                      unsigned32 *num_results, lb_$entry_t *results, unsigned32 *st);
  void (*glb_$probe)(rpc_$handle_t h);
} glb_v4_c_epv_t;

typedef struct llb_v4_c_epv_t {
  void (*llb_$insert)(rpc_$handle_t h, const lb_$entry_t *entry, unsigned32 *st);
  void (*llb_$delete)(rpc_$handle_t h, const lb_$entry_t *entry, unsigned32 *st);
  void (*llb_$lookup)(rpc_$handle_t h, const uuid_$t *object, const uuid_$t *obj_type,
                      const uuid_$t *obj_interface, unsigned32 *entry_handle, unsigned32 max_num_results,
                      unsigned32 *num_results, lb_$entry_t *results, unsigned32 *st);
} llb_v4_c_epv_t;

extern const glb_v4_c_epv_t glb_v4_c_epv;
extern const llb_v4_c_epv_t llb_v4_c_epv;

/* Insert and delete store the broker's status. */
void glb_$insert(rpc_$handle_t h, const lb_$entry_t *entry, unsigned32 *st);
void glb_$delete(rpc_$handle_t h, const lb_$entry_t *entry, unsigned32 *st);
void llb_$insert(rpc_$handle_t h, const lb_$entry_t *entry, unsigned32 *st);
void llb_$delete(rpc_$handle_t h, const lb_$entry_t *entry, unsigned32 *st);
/* One lookup call. results holds max_num_results entries (global broker)
 * or llb_$max_lookup_results (local broker); *entry_handle is read and
 * replaced by the broker's position for the next call. */
void glb_$lookup(rpc_$handle_t h, const uuid_$t *object, const uuid_$t *obj_type, const uuid_$t *obj_interface,
                 unsigned32 *entry_handle, unsigned32 max_num_results, unsigned32 *num_results,
                 lb_$entry_t *results, unsigned32 *st);
void llb_$lookup(rpc_$handle_t h, const uuid_$t *object, const uuid_$t *obj_type, const uuid_$t *obj_interface,
                 unsigned32 *entry_handle, unsigned32 max_num_results, unsigned32 *num_results,
                 lb_$entry_t *results, unsigned32 *st);
/* Broadcasts operation 3; rpc_$sar binds the handle to the broker that
 * answered. The answer's body is not read. */
void glb_$probe(rpc_$handle_t h);

/* ---- The bodies, for the stubs, their tests and the fuzz program ---- */

typedef enum lb__broker_kind_t { lb__glb = 0, lb__llb = 1 } lb__broker_kind_t;

#define lb__op_insert 0u
#define lb__op_delete 1u
#define lb__op_lookup 2u
#define lb__op_probe 3u

/* Body lengths of the requests. */
#define lb__entry_body_len 136u
#define lb__lookup_body_len 56u

/* A request's buffer: the frame's 1024 bytes, or a block from rpc_$malloc
 * when the header length and the request do not fit in it. */
#define lb__frame_buffer_size 1024u
typedef struct lb__request_t {
  unsigned8 frame[lb__frame_buffer_size];
  unsigned8 *buf;  /* frame, or the allocated block */
} lb__request_t;

/* Points req->buf at room for op's request behind h header bytes and lays
 * out the body there (for insert and delete the entry, for a lookup the
 * remaining arguments). lb__request_free gives back an allocated block. */
void lb__request_insert_delete(lb__request_t *req, unsigned16 h, const lb_$entry_t *entry);
void lb__request_lookup(lb__request_t *req, unsigned16 h, const uuid_$t *object, const uuid_$t *obj_type,
                        const uuid_$t *obj_interface, unsigned32 entry_handle, unsigned32 max_num_results);
boolean32 lb__request_allocated(const lb__request_t *req);
void lb__request_free(lb__request_t *req);

/* What a lookup reply said. */
typedef struct lb__lookup_reply_t {
  unsigned32 entry_handle;
  unsigned32 num_results; /* the broker's "number returned", never above count */
  unsigned32 count;       /* entries stored into the results */
  unsigned32 status;      /* the broker's verdict */
} lb__lookup_reply_t;

/* Reads a lookup reply body of length bytes from a sender of
 * representation drep. A global broker's count may not pass max_asked
 * taken as 16 bits, a local broker's 6, and the body must hold every entry
 * and the status; otherwise nothing is stored and the result is
 * nca_s_fault_invalid_bound (0x1c000007). results has room for the count
 * allowed. Returns 0 when the reply was read. */
unsigned32 lb__read_lookup_reply(const unsigned8 *body, unsigned32 length, rpc_$drep_t drep,
                                 lb__broker_kind_t kind, unsigned32 max_asked, lb__lookup_reply_t *out,
                                 lb_$entry_t *results);
/* Reads an insert or delete reply (the broker's status); 0x1c000007 when it
 * is shorter than the status. */
unsigned32 lb__read_status_reply(const unsigned8 *body, unsigned32 length, rpc_$drep_t drep, unsigned32 *status);

RPC_END_DECLS

RPC_DOLLAR_NAMES_END

#endif
