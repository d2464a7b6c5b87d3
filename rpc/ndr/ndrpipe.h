/* Pipes: an open-ended run of chunks, each a u32 element count (aligned 4)
 * and that many elements, ended by a chunk of count 0. The caller's [in]
 * pipes are written and its [out] pipes read by the interpreters; on the
 * callee the manager pulls [in] pipes and pushes [out] pipes through the
 * routines below, one pipe after another in the order the stub numbers
 * them. */
#ifndef RPC_NDR_NDRPIPE_H
#define RPC_NDR_NDRPIPE_H

#include "rpc/ndr/ndrmarsh.h"

RPC_BEGIN_DECLS

typedef void (*rpc_ndr_pipe_pull_fn_t)(pointer_t state, pointer_t buffer, unsigned32 capacity, unsigned32 *count);
typedef void (*rpc_ndr_pipe_push_fn_t)(pointer_t state, pointer_t buffer, unsigned32 count);
typedef void (*rpc_ndr_pipe_alloc_fn_t)(pointer_t state, unsigned32 bytes, pointer_t *buffer, unsigned32 *granted);

/* The pipe object a stub hands over. */
typedef struct rpc_ndr_pipe_t {
  rpc_ndr_pipe_pull_fn_t pull;
  rpc_ndr_pipe_push_fn_t push;
  rpc_ndr_pipe_alloc_fn_t alloc;
  pointer_t state;
} rpc_ndr_pipe_t;

/* The state word of a callee's [out] pipe: it is this pipe's turn while
 * the call's current-pipe cell holds the negation of its number; its
 * count-0 chunk stores next into the cell. */
typedef struct rpc_ndr_push_record_t {
  signed32 number;
  signed32 next;
  signed32 *current;
  rpc_ss_marsh_state_t *state;
  unsigned32 element; /* element type offset */
  unsigned8 terminated;
} rpc_ndr_push_record_t;

/* The state word of a callee's [in] pipe: it is this pipe's turn while the
 * cell holds its number; its count-0 chunk stores next into the cell, and
 * a negative next marks the call's last pipe. */
typedef struct rpc_ndr_pull_record_t {
  signed32 number;
  signed32 next;
  unsigned32 unused;
  signed32 *current;
  unsigned32 left; /* elements still unread in the current chunk */
  rpc_ss_marsh_state_t *state;
  unsigned32 element; /* element type offset */
  unsigned8 terminated;
} rpc_ndr_pull_record_t;

/* Caller side. A grant smaller than one element, or a pull delivering more
 * than the grant holds, raises 0x16c9a083; an element type of no fixed
 * size raises 0x16c9a01a. */
void rpc__ndr_unmarshall_out_pipe(unsigned32 element, pointer_t pipe, rpc_ss_marsh_state_t *state);
/* Callee side: the push and pull routines of the pipe objects the stub
 * gives the manager (their state word a push or pull record). A push to a
 * terminated pipe raises 0x16c9a07f, a pull from one 0x16c9a082; out of
 * turn 0x16c9a084; a pull with capacity 0 0x16c9a083. Each releases the
 * marshalling state before it raises. */
void rpc__ndr_pipe_push(pointer_t record, pointer_t buffer, unsigned32 count);
void rpc__ndr_pipe_pull(pointer_t record, pointer_t buffer, unsigned32 capacity, unsigned32 *count);

RPC_END_DECLS

#endif
