/* The call interface: the ten routines through which stubs run a remote
 * call (rpc_comm_start_call ... rpc_comm_did_mgr_execute), the head of both
 * protocols' call records, and the form of the generated server stubs the
 * protocols' executors call.
 *
 * Only rpc_comm_start_call does work of its own (it checks the binding and
 * the interface description and picks the protocol); the others forward
 * to the call vector of the protocol the call record names, without checking
 * the handle: a call handle comes from rpc_comm_start_call or from a
 * protocol's dispatch of a server call. No lock is taken here. */
#ifndef RPC_COMCALL_H
#define RPC_COMCALL_H

#include "rpc/comlist.h"
#include "rpc/compeer.h"
#include "rpc/comprot.h"
#include "rpc/dce_pthread.h"
#include "rpc/rpcbase.h"

RPC_BEGIN_DECLS

/* Call options (passed to the protocol unchanged). */
#define rpc_c_call_brdcst 1u
#define rpc_c_call_idempotent 2u
#define rpc_c_call_maybe 4u

/* Executor of a server call, run on a call thread with the call's mutex
 * held (it releases it): executor(argument, call_was_queued). */
typedef void (*rpc_cthread_executor_fn_t)(pointer_t arg, boolean32 call_was_queued);

typedef struct cthread_queue_elt_t *cthread_queue_elt_p_t;

/* cancel_flags bits. */
#define RPC_C_CALL_ACCEPTS_CANCELS 0x1u
#define RPC_C_CALL_CANCELS_HELD 0x2u
#define RPC_C_CALL_CANCEL_FOUND 0x4u
/* cthread_flags bits. */
#define RPC_C_CALL_QUEUED 0x1u
/* The call waits on its peer: its request is still arriving, or its
 * answer is not taken (see rpc__cthread_call_ready). */
#define RPC_C_CALL_UNREADY 0x2u
/* The call waits in its pool's queue because its host is at its share of
 * the pool's threads (see rpc__cthread_call_waits). */
#define RPC_C_CALL_HOST_HELD 0x10u
/* The call waits for the thread of a call given up for it (the entry's
 * heir, see rpc/comcthd.h): queued apart, it runs next on that thread. */
#define RPC_C_CALL_HEIR 0x20u
/* flags bits. */
#define RPC_C_CALL_IS_SERVER 0x1u

/* The head of every call record. The link chains queued server calls into
 * the default pool's queue. */
typedef struct rpc_call_rep_t {
  rpc_list_t link;
  dce_pthread_mutex_t m; /* the call's mutex (its place: rpc/cominit.h) */
  unsigned32 protocol_id;
  unsigned32 flags;
  /* Server and call-thread fields. */
  unsigned32 cancel_flags;
  unsigned16 queued_cancels; /* received since tracking began */
  unsigned32 cthread_flags;
  rpc_cthread_executor_fn_t executor;
  pointer_t executor_arg;
  dce_pthread_t executor_thread;
  cthread_queue_elt_p_t qelt; /* its element in a reserved pool's queue */
  /* A server call's client host (rpc/compeer.h): a counted reference the
   * protocol takes when it makes the call and gives back when it frees it;
   * null when the host is not known. */
  struct rpc_peer_t *peer;
  /* The pace of the server call's wait on its peer (rpc/compeer.h): its
   * request arriving, then its answer being taken. Kept by the protocol,
   * which starts it as each wait begins and moves it as the peer moves
   * data; read by the call-thread pools while they count the call as
   * waiting (RPC_C_CALL_UNREADY), so it lives as long as the call. */
  rpc_peer_pace_t pace;
} rpc_call_rep_t;

typedef rpc_call_rep_p_t rpc_call_handle_t;
typedef struct rpc_binding_rep_t *rpc_binding_handle_t;
typedef pointer_t rpc_mgr_epv_t;

/* A generated server stub (version 2): (binding, call, first received
 * element, sender's data representation, transfer syntax, manager vector,
 * status). The stubs of an interface, in operation order, are its
 * server_epv. */
typedef void (*rpc_v2_server_stub_proc_t)(rpc_binding_handle_t binding, rpc_call_handle_t call,
                                          rpc_iovector_elt_t *elt, pointer_t drep,
                                          rpc_transfer_syntax_p_t syntax, rpc_mgr_epv_t mgr_epv,
                                          unsigned32 *status);

/* Releases a received element: buff_dealloc(buff_addr) when there is one,
 * then the element is marked released. */
void rpc__iovector_elt_release(rpc_iovector_elt_t *elt);
#define RPC_C_IOVECTOR_ELT_RELEASED ((unsigned8 *)(uintptr_t)0xdeaddeadu)

void rpc_comm_start_call(rpc_binding_handle_t binding, unsigned32 call_options, rpc_if_rep_p_t ifspec,
                         unsigned32 opnum, rpc_call_handle_t *call, rpc_transfer_syntax_p_t *syntax,
                         unsigned32 *status);
void rpc_comm_transmit(rpc_call_handle_t call, rpc_iovector_p_t data, unsigned32 *status);
void rpc_comm_transceive(rpc_call_handle_t call, rpc_iovector_p_t in_data, rpc_iovector_elt_t *out_data,
                         rpc_drep_p_t drep, unsigned32 *status);
void rpc_comm_receive(rpc_call_handle_t call, rpc_iovector_elt_t *data, unsigned32 *status);
void rpc_comm_end_call(rpc_call_handle_t *call, unsigned32 *status);
void rpc_comm_block_until_free(rpc_call_handle_t call, unsigned32 *status);
void rpc_comm_transmit_fault(rpc_call_handle_t call, rpc_iovector_p_t fault, unsigned32 *status);
void rpc_comm_alert(rpc_call_handle_t call, unsigned32 *status);
void rpc_comm_receive_fault(rpc_call_handle_t call, rpc_iovector_elt_t *data, rpc_drep_p_t drep,
                            unsigned32 *status);
boolean32 rpc_comm_did_mgr_execute(rpc_call_handle_t call, unsigned32 *status);

/* The statistics of the present protocols, summed over their management
 * vectors. */
typedef struct rpc_comm_stats_t {
  unsigned32 calls_rcvd;
  unsigned32 calls_sent;
  unsigned32 pkts_rcvd;
  unsigned32 pkts_sent;
} rpc_comm_stats_t;
void rpc__comm_inq_stats(rpc_comm_stats_t *stats);

RPC_END_DECLS

#endif
