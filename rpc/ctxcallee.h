/* Server side of context handles: the store that keeps each context a
 * manager opened under a UUID its client quotes in later calls, grouped by
 * the client the protocol names for the call's binding, and the rundown of
 * a lost client's contexts. The wire forms themselves are the marshalling
 * runtime's (rpc/ndr); the caller's side is rpc/ndr/stubctx.h.
 *
 * One module mutex guards both tables and every entry, a leaf
 * (rpc/cominit.h). It is never held while a rundown routine runs or while
 * the protocol is asked to start or stop watching a client, so a rundown
 * routine may use the store itself.
 * A client is watched (rpc__network_mon) from its first context until its
 * last one is destroyed; the protocol calls rpc__ctx_rundown_client, on a
 * thread of its own, when it loses the client.
 *
 * Context UUIDs are random (version 4, from the system's random source):
 * the UUID is all a caller shows to reach a context, so one must not be
 * guessable from another.
 *
 * Failures of table operations are raised as status exceptions: an unknown
 * UUID 0x16c9a075, no memory 0x16c9a012, each with the mutex released
 * first. What the protocol reports (the client behind a binding, starting
 * or stopping the watch) comes back through the status argument. */
#ifndef RPC_CTXCALLEE_H
#define RPC_CTXCALLEE_H

#include "rpc/comcall.h"
#include "rpc/comprot.h"
#include "rpc/dce_pthread.h"
#include "rpc/ndr/stubctx.h"
#include "rpc/rpcbase.h"
#include "rpc/uuid.h"

RPC_BEGIN_DECLS

/* A context's rundown routine, given the manager's user context. */
typedef void (*rpc_ctx_rundown_fn_t)(pointer_t user_context);

typedef struct rpc_callee_client_t rpc_callee_client_t;

typedef struct rpc_callee_context_t {
  uuid_t uuid; /* the nil UUID marks an empty bucket head */
  pointer_t user_context;
  rpc_ctx_rundown_fn_t rundown; /* or null */
  rpc_callee_client_t *client;
  struct rpc_callee_context_t *prev_in_client, *next_in_client; /* creation order */
  struct rpc_callee_context_t *next_in_bucket;
} rpc_callee_context_t;

struct rpc_callee_client_t {
  rpc_client_handle_t client; /* the key; null marks an empty bucket head */
  unsigned32 count;           /* contexts in the list */
  rpc_callee_context_t *first, *last;
  rpc_callee_client_t *prev_in_bucket, *next_in_bucket; /* a head has no previous */
  unsigned32 ref_count;       /* holds; a rundown waits while it is not 0 */
  dce_pthread_cond_t cond;    /* rundowns wait on it for the holds to go */
  unsigned32 rundowns_waiting;
  uint64_t generation;        /* tells this entry from a later one for the same client */
};

/* A context handle parameter on the server: the user context the manager
 * sees, then the wire form as received (or as it will be sent). */
typedef struct rpc_callee_handle_t {
  pointer_t user_context;
  ndr_context_handle wire;
} rpc_callee_handle_t;

/* Enters a context under uuid for the client behind the server binding.
 * The client's first context starts watching it; when the protocol refuses,
 * the context is removed again, its rundown routine runs and the refusal is
 * the status. */
void rpc__ctx_create(pointer_t user_context, const uuid_t *uuid, rpc_binding_handle_t binding,
                     rpc_ctx_rundown_fn_t rundown, unsigned32 *status);
void rpc__ctx_update(pointer_t user_context, const uuid_t *uuid, unsigned32 *status);
/* For every received context handle: the nil UUID gives a null user
 * context without a look-up. */
void rpc__ctx_lookup(const ndr_context_handle *wire, pointer_t *user_context, unsigned32 *status);
/* Removes the context; the client's last one stops the watch, whose status
 * is the result. */
void rpc__ctx_destroy(const uuid_t *uuid, rpc_binding_handle_t binding, unsigned32 *status);
/* After the manager ran, for each context handle parameter: opens, keeps,
 * updates or closes the context as the new user context says, and leaves
 * in *wire what goes back to the client. received: the parameter came in
 * from the client, so *wire holds the UUID received. */
void rpc__ctx_callee_to_wire(pointer_t user_context, ndr_context_handle *wire, rpc_binding_handle_t binding,
                             rpc_ctx_rundown_fn_t rundown, unsigned8 received, unsigned32 *status);

/* Runs down every context of a lost client exactly once, newest first,
 * outside the mutex, once no hold is left on the client. The routine a
 * server gives to rpc__network_mon. */
void rpc__ctx_rundown_client(rpc_client_handle_t client);

/* Holds keep a client's contexts from being run down while a call uses
 * them. A client entry lives while it has contexts or holds; a release
 * where no hold is left does nothing. */
void rpc__ctx_client_hold(rpc_binding_handle_t binding, unsigned32 *status);
/* As the hold, handing back the client (null on failure). */
void rpc__ctx_client_hold_handle(rpc_binding_handle_t binding, rpc_client_handle_t *client, unsigned32 *status);
void rpc__ctx_client_release(rpc_binding_handle_t binding, unsigned32 *status);
/* ignored: unused; a null client does nothing. */
void rpc__ctx_client_release_handle(pointer_t ignored, rpc_client_handle_t client);
/* A hold that names the entry it was taken on: its release is dropped when
 * that entry has gone and another stands for the same client, so a
 * release arriving late never takes a hold someone else took. */
void rpc__ctx_client_hold_tagged(rpc_binding_handle_t binding, rpc_client_handle_t *client, uint64_t *generation,
                                 unsigned32 *status);
void rpc__ctx_client_release_tagged(rpc_client_handle_t client, uint64_t generation);

/* What the store holds for a client, for tests and diagnostics: 0 when it
 * has no entry, else 1 with its contexts, holds and waiting rundowns. */
int rpc__ctx_inq_client(rpc_client_handle_t client, unsigned32 *contexts, unsigned32 *holds,
                        unsigned32 *rundowns_waiting);

RPC_END_DECLS

#endif
