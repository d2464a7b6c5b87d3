// Associations of the connection-oriented protocol: one transport
// connection each, served by a receiver thread of its own, carrying one call
// at a time. This unit owns the association control block, its life cycle
// (created with its receiver thread, counted references, released to a
// lookaside list that keeps 16 blocks with their threads), the server side's
// association for an accepted connection, the operations that post events to
// an association's machine, and its fragment input and output (the queue of
// received fragments, the gather send with its interlock against the
// receiver).
//
// Every operation runs with the runtime's global mutex held; the send
// releases it only around the socket write, and a take waits for a fragment
// on the association's condition with it.
#ifndef RPC_CN_CNASSOC_H
#define RPC_CN_CNASSOC_H

#include "rpc/cn/cnauth.h"
#include "rpc/cn/cnfbuf.h"
#include "rpc/cn/cnsm.h"
#include "rpc/comcall.h"
#include "rpc/comcthd.h"
#include "rpc/comnaf.h"
#include "rpc/comprot.h"
#include "rpc/dce_pthread.h"
#include "rpc/rpcbase.h"
#include "rpc/rpctimer.h"
#include "rpc/uuid.h"

RPC_BEGIN_DECLS

#define RPC_C_MEM_CN_ASSOC 33
#define RPC_C_ASSOC_LOOKASIDE_MAX 16

// flags
#define RPC_C_CN_ASSOC_CLIENT 0x1
#define RPC_C_CN_ASSOC_SERVER 0x2
#define RPC_C_CN_ASSOC_SHUTDOWN_REQUESTED 0x4
#define RPC_C_CN_ASSOC_SCANNED 0x8
// conn_state
#define RPC_C_CN_CLOSED 0
#define RPC_C_CN_CONNECTING 1
#define RPC_C_CN_OPEN 2
// conn_flags
#define RPC_C_CN_ASSOC_RCVR_EXIT 0x1
#define RPC_C_CN_ASSOC_SEND_IN_PROGRESS 0x2
#define RPC_C_CN_ASSOC_RCVR_WAITING 0x4
// The receiver waits for the call to take queued data.
#define RPC_C_CN_ASSOC_RCVR_ROOM_WAIT 0x8
// A server connection counted in rpc_g_cn_server_connections and listed
// among the server's connections (rpc/cn/cnconn.h).
#define RPC_C_CN_ASSOC_COUNTED 0x10
// The block's receiver thread could not be made.
#define RPC_C_CN_ASSOC_NO_RCVR 0x20
// The receiver is ending the connection: a caller reads it no more.
#define RPC_C_CN_ASSOC_RCVR_CLOSING 0x40
// A server connection's thread waits on its peer, which the server's stop
// ends (rpc/cn/cnstop.h): a sender for room to send what the peer does not
// take, the receiver for room among its host's requests arriving.
#define RPC_C_CN_ASSOC_SEND_WAIT 0x80
#define RPC_C_CN_ASSOC_ADMIT_WAIT 0x100
// A server connection given up for another host's (rpc/cn/cnconn.h): its
// receiver asks its peer to shut down, serves what the peer sent before it
// heard, and ends it once its client has closed it or the connection is
// idle past a short bound.
#define RPC_C_CN_ASSOC_GIVEN_UP 0x200
// A server connection has carried a call since it was accepted: its client
// may come back to it (rpc/cn/cnconn.h).
#define RPC_C_CN_ASSOC_CALLED 0x400
// A connection given up has sent its peer the shutdown packet.
#define RPC_C_CN_ASSOC_FAREWELL_SENT 0x800
// A connection given up, past its bound with nothing carried, has had its
// last look: what its client had sent by then was read; once that carries
// nothing either, the connection ends.
#define RPC_C_CN_ASSOC_LAST_LOOK 0x1000

// Who reads a connection (reader): its receiver thread; nobody, the
// receiver waiting while a client call holds the association (the caller
// may take the reading then); or the caller waiting for its fragments.
#define RPC_C_CN_READER_RCVR 0
#define RPC_C_CN_READER_FREE 1
#define RPC_C_CN_READER_CALLER 2

// No time yet, in the times of a server connection's bind (bind_looked_ms,
// bind_came_ms).
#define RPC_C_CN_NOT_YET (-0x7fffffffffffffffLL - 1)

// Events of the association machines.
#define RPC_C_ASSOC_REQ 0
#define RPC_C_ASSOC_ABORT_REQ 1
#define RPC_C_ASSOC_CONN_ACK 2
#define RPC_C_ASSOC_CONN_NACK 3
#define RPC_C_ASSOC_NO_CONN_IND 4
#define RPC_C_ASSOC_ACC_CONF 5
#define RPC_C_ASSOC_REJ_CONF 6
#define RPC_C_ASSOC_ALT_CONT_REQ 7
#define RPC_C_ASSOC_ALT_CONT_CONF 8
#define RPC_C_ASSOC_ALLOCATE_REQ 9
#define RPC_C_ASSOC_DEALLOCATE_REQ 10
#define RPC_C_ASSOC_SHUTDOWN_REQ 11
#define RPC_C_ASSOC_LOCAL_ERROR 12
#define RPC_C_ASSOC_CALLS_DONE 13
#define RPC_C_ASSOC_SHUTDOWN_IND 14
#define RPC_C_ASSOC_EVENT_COUNT 16

// An association group's id: 0 none.
typedef struct rpc_cn_local_id_t {
  unsigned32 all;
} rpc_cn_local_id_t;

// A list {first, last} of records linked through their first word.
typedef struct rpc_cn_list_t {
  pointer_t first;
  pointer_t last;
} rpc_cn_list_t;

// The association's security block, handed to authentication modules.
struct rpc_cn_sec_block_t {
  unsigned32 sec_flags; /* 0x1: a client has been authenticated on this server association */
  unsigned32 uuid_crc;
  unsigned32 send_seq;
  unsigned32 recv_seq;
  rpc_cn_sec_context_t *cur_sec_context;
  rpc_cn_list_t sec_contexts;
};

typedef struct rpc_cn_call_rep_t rpc_cn_call_rep_t, *rpc_cn_call_rep_p_t;
// A server association's presentation contexts by context id (cnctx.cpp).
struct rpc_cn_syntax_map_t;

typedef struct rpc_cn_assoc_t {
  rpc_list_t link;
  rpc_cn_sm_ctlblk_t state;
  unsigned32 status;
  unsigned32 local_status;
  unsigned16 flags;
  unsigned16 active_calls;
  unsigned16 ref_count;
  unsigned16 shutdown_attempts;
  rpc_cn_local_id_t grp_id;
  unsigned16 frag_waiters;
  dce_pthread_cond_t frag_cond;
  unsigned16 max_xmit_frag;
  unsigned16 max_recv_frag;
  unsigned32 next_context_id;
  unsigned8 peer_drep[4];
  rpc_cn_fragbuf_t dummy_frag;
  rpc_cn_call_rep_p_t call;
  unsigned16 conn_state;
  unsigned16 rcvr_waiters;
  dce_pthread_cond_t rcvr_cond;
  // The thread reading the connection: the block's receiver thread, or,
  // once a server receiver has handed its reading role to an idle call
  // thread to run a request itself, that thread (rcvr_role's holder, which
  // the hand-off rewrites while the handing receiver holds the global
  // mutex, and only while it serves a connection: a block being destroyed
  // has no connection, so its destroyer joins the thread it reads here).
  // Cancels, joins and "is it me" checks go through it.
  dce_pthread_t rcvr_thread;
  rpc_cthread_role_t rcvr_role;
  unsigned_char_p_t endpoint;
  rpc_socket_t socket;
  rpc_addr_p_t remote_addr;
  unsigned32 conn_flags;
  rpc_cn_list_t syntaxes;
  // The contexts the server defined on the association, found by their id
  // without walking the list (null until the first is defined).
  struct rpc_cn_syntax_map_t *syntax_map;
  rpc_cn_list_t frags;
  rpc_cn_sec_block_t security;
  rpc_cn_fragbuf_p_t saved_request;
  // Set while the machine evaluates an event raised by a received packet:
  // the protocol-error action then ends this association rather than the
  // process.
  unsigned32 rcvd_packet_eval;
  // A queued server call an evaluation took off its call-thread queue and
  // that must be ended once the evaluation has returned (the end frees the
  // record the evaluation still works on); ended by the receiver.
  rpc_cn_call_rep_p_t deferred_end;
  // The room of the buffers queued in frags (the dummy counts nothing).
  unsigned32 queued_bytes;
  // When the connection was taken (the bind limit counts from it), and the
  // time by which the receiver's read must bring bytes (0: none); kept by
  // the receiver alone.
  long long opened_ms;
  long long read_deadline_ms;
  // The connection's read-ahead (see receive_packet), the fragments read
  // from it so far, who reads it (RPC_C_CN_READER_*), and the status with
  // which a caller's read ended the connection, for the receiver to act on
  // (0: none); all under the global mutex.
  rpc_cn_fragbuf_p_t read_ahead;
  unsigned32 frags_read;
  unsigned32 reader;
  unsigned32 reader_status;
  // The connection's last read emptied the socket: its next read, by
  // whichever thread reads it then, waits for bytes before it reads.
  unsigned32 read_drained;
  // Set when a receiver hands the reading on with nothing read ahead and
  // no time limit on the next read: the thread taking the reading over
  // waits for the socket before it takes the global mutex (which the call
  // it was handed for is busy with then). Read by that thread before it
  // takes the mutex, as the hand-off orders it after the write.
  unsigned32 resume_waits;
  // A server connection's client host (rpc/compeer.h): a reference the
  // association takes when it is given the connection and gives back with
  // it; each of its calls takes one of its own. Null on a client.
  struct rpc_peer_t *peer;
  // A server connection's send queue (rpc/cn/cnsendq.h), made when first
  // needed and freed when the connection ends; null otherwise.
  struct rpc_cn_sendq_t *sendq;
  // A server connection's neighbours among the server's connections, in
  // the order they were accepted (rpc/cn/cnconn.h); under the global mutex.
  struct rpc_cn_assoc_t *conn_older;
  struct rpc_cn_assoc_t *conn_newer;
  // When a server connection was last busy (milliseconds of the time the
  // runtime ran, rpc__clock_ran_ms): its bind answered (less the time its
  // client took to send it), or its last call let it go; how long it has
  // been idle decides whether a new connection may take its place at the
  // server's total (rpc/cn/cnconn.h). On a client, when its last call let
  // it go (milliseconds of the monotonic clock, rpc__cn_now_ms). Under the
  // global mutex.
  long long idle_since_ms;
  // A server connection's bind, until the server answers it
  // (rpc/cn/cnconn.h): bind_awaited meanwhile (set as the connection is
  // listed, cleared by its reader as the answer goes; under the global
  // mutex, and read by the reader without it); when the reader first looked
  // for the bind (read and written atomically: the connection total reads
  // it under the global mutex, the reader writes it without); and, once the
  // reader found the socket empty, when bytes of it last came (the
  // reader's alone). RPC_C_CN_NOT_YET while there is no such time.
  unsigned32 bind_awaited;
  long long bind_looked_ms;
  long long bind_came_ms;
  // A server connection given up: when its client was last told
  // (milliseconds of the monotonic clock, rpc__cn_now_ms): the give-up,
  // then the shutdown packet sent; under the global mutex. And the
  // receiver's nudge, set by the give-up to wake its read
  // (rpc__cn_socket_wait_nudged) and cleared by the receiver, read without
  // the mutex (atomically).
  long long told_ms;
  unsigned32 rcvr_nudge;
  // Set by the receiver once a read brought bytes, cleared by it (under
  // the global mutex) once all it read is handed on, but for part of a
  // fragment, and it waits for more: a connection holding bytes read and
  // not yet dispatched is not idle.
  // Read atomically.
  unsigned32 rcvr_in_hand;
} rpc_cn_assoc_t, *rpc_cn_assoc_p_t;

// The element count of a call's output vector: the header buffer, stub
// data and, with a security context, the trailer.
#define RPC_C_MAX_IOVEC_LEN 15
// Stub elements this short are copied into the call's own buffers.
#define RPC_C_CN_SMALL_STUB_ELT 200

// A call's output vector: laid out as rpc_iovector_t with room for its
// fifteen elements.
typedef struct rpc_cn_iovector_t {
  unsigned16 num_elt;
  rpc_iovector_elt_t elt[RPC_C_MAX_IOVEC_LEN];
} rpc_cn_iovector_t;

// progress_flags
#define RPC_C_CALL_LAST_FRAG_RCVD 0x1
#define RPC_C_CALL_MGR_EXECUTED 0x2
// Server: the receiver has queued the request's last fragment; another
// request fragment of the call is a protocol error.
#define RPC_C_CALL_LAST_FRAG_QUEUED 0x8
// client_flags
#define RPC_C_CALL_CANCEL_TIMER_ARMED 0x1
#define RPC_C_CALL_FIRST_FRAG_SENT 0x2
#define RPC_C_CALL_REPOST_CANCEL 0x4

// A call of the connection protocol, client or server: the common call
// head, the call machine's block, the call's status, binding and
// association, the fragment being gathered for sending, and the client's
// cancel bookkeeping or the server's interface identity. Records are
// recycled keeping their mutex and header buffer.
struct rpc_cn_call_rep_t {
  rpc_call_rep_t common;
  rpc_cn_sm_ctlblk_t call_sm;
  unsigned32 call_status;
  rpc_binding_rep_p_t binding;
  rpc_cn_assoc_p_t assoc;
  rpc_cn_fragbuf_p_t header_buf;  /* small buffer owned by the record; never released by a send */
  rpc_cn_fragbuf_p_t trailer_buf; /* the authentication trailer, or null */
  unsigned32 max_xmit_frag;
  rpc_cn_iovector_t out_vector;
  unsigned32 frag_bytes;
  unsigned32 cur_elt;
  unsigned32 buf_space;
  unsigned8 *write_ptr;
  unsigned32 hdr_bytes;
  unsigned32 trailer_slack;
  unsigned16 pres_context_id;
  unsigned16 frag_count;
  rpc_transfer_syntax_t xfer_syntax;
  unsigned16 opnum;
  unsigned32 progress_flags;
  rpc_cn_sec_context_t *sec_context;
  union {
    struct {
      rpc_cn_fragbuf_p_t fault_frag;
      unsigned16 pending_cancels;
      unsigned16 cancels_sent;
      signed32 cancel_timeout_secs;
      rpc_timer_t cancel_timer;
      unsigned32 client_flags;
      dce_pthread_t caller_thread;
    } client;
    // The interface and the peer's data representation (as the
    // association records it) are set by the receiver before it hands the
    // call to a call thread and fixed from then on, so the call's thread
    // reads them without the global mutex.
    struct {
      uuid_t if_uuid;
      unsigned32 if_version;
      unsigned16 if_hint;
      unsigned16 cancels_received;
      unsigned8 drep[4];
      // The pools gave the call's wait on its client up for another
      // host's call (rpc/cn/cnstop.h); atomic.
      unsigned32 given_up;
      // Bytes of the call's answer handed to the send (under the global
      // mutex): an answer smaller than the minimum pace leaves nothing to
      // wait on as the call goes (rpc/cn/cnsendq.h).
      size_t answer_sent;
    } server;
  } u;
};

extern rpc_list_desc_t rpc_g_cn_assoc_lookaside_list;
// The protocol's condition for the lookaside lists it guards with the
// global mutex.
extern dce_pthread_cond_t rpc_g_cn_lookaside_cond;

// The client machine's states.
#define RPC_C_CLIENT_ASSOC_CLOSED 0
#define RPC_C_CLIENT_ASSOC_CONNECT_WAIT 1
#define RPC_C_CLIENT_ASSOC_INIT_WAIT 2
#define RPC_C_CLIENT_ASSOC_OPEN 3
#define RPC_C_CLIENT_ASSOC_ACTIVE 4
#define RPC_C_CLIENT_ASSOC_CALL_DONE_WAIT 5
#define RPC_C_CLIENT_ASSOC_STATE_COUNT 6

// The server machine's states and the events only a server takes.
#define RPC_C_SERVER_ASSOC_CLOSED 0
#define RPC_C_SERVER_ASSOC_REQUESTED 1
#define RPC_C_SERVER_ASSOC_AUTH3_WAIT 2
#define RPC_C_SERVER_ASSOC_AUTH3 3
#define RPC_C_SERVER_ASSOC_OPEN 4
#define RPC_C_SERVER_ASSOC_STATE_COUNT 5
#define RPC_C_ASSOC_IND 0
#define RPC_C_ASSOC_REJECT_RESP 2
#define RPC_C_ASSOC_ALTER_CONTEXT_IND 3
#define RPC_C_ASSOC_ALTER_CONTEXT_RESP 5
#define RPC_C_ASSOC_AUTH3_IND 6
#define RPC_C_ASSOC_AUTH3_ACK 7
#define RPC_C_ASSOC_AUTH3_NACK 8
#define RPC_C_ASSOC_ACCEPT_RESP 13

typedef struct rpc_cn_syntax_t rpc_cn_syntax_t;

// The parameter of a client's REQ and ALT_CONT_REQ: the group's remote id
// to quote (0 for a server's first association, and for alter context),
// the presentation context to propose and the security context, each
// possibly null.
typedef struct rpc_cn_assoc_sm_work_t {
  unsigned32 grp_id;
  rpc_cn_syntax_t *pres_context;
  rpc_cn_sec_context_t *sec_context;
} rpc_cn_assoc_sm_work_t;

// The call id counter shared by binds, alter contexts and requests, and the
// key id counter of the client's security contexts; both under the global
// mutex.
extern unsigned32 rpc_g_cn_next_call_id;
extern unsigned32 rpc_g_cn_next_key_id;

// The association machines' tables (client: rpc/cn/cnclsm.cpp, server:
// rpc/cn/cnsasm.cpp).
extern const rpc_cn_sm_state_entry_t *const rpc_g_cn_client_assoc_sm[RPC_C_CLIENT_ASSOC_STATE_COUNT];
extern const rpc_cn_sm_action_fn_t rpc_g_cn_client_assoc_act_tbl[];
extern const rpc_cn_sm_predicate_fn_t rpc_g_cn_client_assoc_pred_tbl[];
extern const rpc_cn_sm_state_entry_t *const rpc_g_cn_server_assoc_sm[RPC_C_SERVER_ASSOC_STATE_COUNT];
extern const rpc_cn_sm_action_fn_t rpc_g_cn_server_assoc_act_tbl[];
extern const rpc_cn_sm_predicate_fn_t rpc_g_cn_server_assoc_pred_tbl[];

// Prepares the association list (called once by the protocol's start-up,
// after the protocol's condition exists).
void rpc__cn_assoc_lists_init(void);

// ---- Control blocks ----
rpc_cn_assoc_p_t rpc__cn_assoc_acb_alloc(boolean32 wait, unsigned32 type, unsigned32 *status);
void rpc__cn_assoc_acb_create(pointer_t block);
void rpc__cn_assoc_acb_free(pointer_t block);
void rpc__cn_assoc_acb_dealloc(rpc_cn_assoc_p_t assoc);

// ---- Operations ----
rpc_cn_assoc_p_t rpc__cn_assoc_listen(rpc_socket_t newsock, unsigned_char_p_t endpoint, unsigned32 *status);
// rpc__cn_assoc_listen for a connection whose client host the caller has
// looked up already (rpc__cn_assoc_host_of): the association takes the
// caller's reference to it when it is made, else the reference stays the
// caller's.
rpc_cn_assoc_p_t rpc__cn_assoc_listen_from(rpc_socket_t newsock, unsigned_char_p_t endpoint,
                                           struct rpc_peer_t *host, unsigned32 *status);
// A counted reference to the entry of the host at the other end of an
// accepted connection (rpc/compeer.h); null when the socket cannot tell.
struct rpc_peer_t *rpc__cn_assoc_host_of(rpc_socket_t sock);
void rpc__cn_assoc_alloc(rpc_cn_assoc_p_t assoc, unsigned32 *status);
void rpc__cn_assoc_dealloc(rpc_cn_assoc_p_t assoc, rpc_cn_call_rep_p_t call_rep, unsigned32 *status);
void rpc__cn_assoc_abort(rpc_cn_assoc_p_t assoc, unsigned32 *status);
void rpc__cn_assoc_post_error(rpc_cn_assoc_p_t assoc, unsigned32 st);
void rpc__cn_assoc_push_call(rpc_cn_assoc_p_t assoc, rpc_cn_call_rep_p_t call_r);
rpc_cn_call_rep_p_t rpc__cn_assoc_pop_call(rpc_cn_assoc_p_t assoc, rpc_cn_call_rep_p_t call_rep);
// The action both association machines take for an illegal transition:
// fatal for an event raised by local code; for one raised by a received
// packet it ends only this association (status rpc_s_protocol_error, the
// connection closed) and returns that status.
unsigned32 rpc__cn_assoc_sm_protocol_error(pointer_t spc_struct, pointer_t event_param);
// Server: handles the authentication trailer of a bind or alter context
// (the receiver's view of the request, now in local order) and appends the
// answer's trailer to resp at *resp_len (in: the answer's length so far;
// out: with the trailer). Without a trailer: *resp_auth_len 0, status 0. A
// trailer naming no loaded module: rpc_s_unknown_authn_service.
// *sec_context: the context the answer is for, or null.
void rpc__cn_assoc_process_auth_tlr(rpc_cn_assoc_p_t assoc, const rpc_cn_pkt_view_t *req,
                                    unsigned8 *resp, unsigned32 *resp_len, unsigned32 *resp_auth_len,
                                    rpc_cn_sec_context_t **sec_context, unsigned32 *status);
// Posts an event by the posting rule: evaluated only while the association
// status is 0; the evaluation's status, else the association status.
unsigned32 rpc__cn_assoc_post_event(rpc_cn_assoc_p_t assoc, unsigned8 event, pointer_t param);

// ---- The client's search for an association (rpc/cn/cnasreq.cpp) ----
// An association to the binding's server, allocated to the call, with the
// interface negotiated: an idle one of the server's group, else a new
// connection (to the group's secondary address when the group exists),
// backing off while the group is full or the server unreachable; null with
// the status otherwise. Entered and left with the global mutex held.
rpc_cn_assoc_p_t rpc__cn_assoc_request(rpc_cn_call_rep_p_t call_r, rpc_binding_rep_p_t binding_r,
                                       rpc_if_rep_p_t if_r, rpc_transfer_syntax_t *syntax, unsigned16 *context_id,
                                       rpc_cn_sec_context_t **sec, unsigned32 *st);
// Called by the search once a new association has bound, before the call
// takes it: with the global mutex held and the search's own reference on
// the association (it may let the mutex go meanwhile). Null but in tests,
// which hold that moment through it.
extern void (*rpc_g_cn_assoc_bound)(rpc_cn_assoc_p_t assoc);
// Connects a new client association and binds it (used by the search).
void rpc__cn_assoc_open(rpc_cn_assoc_p_t assoc, rpc_addr_p_t rpc_addr, rpc_if_rep_p_t if_r, unsigned32 rem_grp_id,
                        rpc_auth_info_p_t auth_info, rpc_transfer_syntax_t *syntax, unsigned16 *context_id,
                        rpc_cn_sec_context_t **sec, unsigned32 *st);
// Makes sure the interface is negotiated on an association the caller's
// call holds, proposing it in an alter context when it is not.
void rpc__cn_assoc_alter_context(rpc_cn_assoc_p_t assoc, rpc_if_rep_p_t if_r, rpc_auth_info_p_t auth_info,
                                 rpc_transfer_syntax_t *syntax, unsigned16 *context_id, rpc_cn_sec_context_t **sec,
                                 unsigned32 *st);

// ---- Fragment input and output ----
void rpc__cn_assoc_queue_frag(rpc_cn_assoc_p_t assoc, rpc_cn_fragbuf_p_t fragbuf, boolean32 signal);
// From rpc__cn_assoc_hold_frag_signal until rpc__cn_assoc_send_held_frag_signal,
// the calling thread's rpc__cn_assoc_queue_frag on assoc leaves the waiting
// taker unwoken; the send wakes it. The receiver holds the signal while it
// dispatches under the global mutex and sends it once it has let the mutex
// go, so the taker does not wake only to block on the mutex. The caller
// keeps assoc alive until the send (the receiver holds a reference).
void rpc__cn_assoc_hold_frag_signal(rpc_cn_assoc_p_t assoc);
void rpc__cn_assoc_send_held_frag_signal(void);
void rpc__cn_assoc_queue_dummy_frag(rpc_cn_assoc_p_t assoc);
// Counts bytes taken off the queue (or released with it), waking a
// receiver that waits for room once half the queue is free.
void rpc__cn_assoc_took_bytes(rpc_cn_assoc_p_t assoc, unsigned32 bytes);
// The next queued fragment of the association, waiting for one. A client
// waiting on an association whose receiver has stepped aside reads the
// connection itself (rpc__cn_assoc_read_for_caller).
void rpc__cn_assoc_receive_frag(rpc_cn_assoc_p_t assoc, rpc_cn_fragbuf_p_t *frag_buf, unsigned32 *st);
void rpc__cn_assoc_send_frag(rpc_cn_assoc_p_t assoc, rpc_iovector_p_t iovector, rpc_cn_sec_context_t *sec,
                             unsigned32 *st);
void rpc__cn_assoc_send_fragbuf(rpc_cn_assoc_p_t assoc, rpc_cn_fragbuf_p_t fragbuf, rpc_cn_sec_context_t *sec,
                                unsigned32 *st);
// Sends count fragments in one gather: each is the header (hdr_len bytes,
// the same for all) followed by the next body_len bytes from body. For
// fragments without a trailer; *st as rpc__cn_assoc_send_frag's.
void rpc__cn_assoc_send_frags(rpc_cn_assoc_p_t assoc, const unsigned8 *hdr, unsigned32 hdr_len,
                              const unsigned8 *body, unsigned32 body_len, unsigned32 count, unsigned32 *st);

// A cancel caught in a wait of the association layer, reported to the
// call: TRUE when the caller is to go on waiting. With no call, or a server
// call, the cancel is not taken: FALSE and rpc_s_call_cancelled.
boolean32 rpc__cn_call_local_cancel(rpc_cn_call_rep_p_t call_rep, unsigned32 *st);
// Ends the call an evaluation left in deferred_end, if any (global mutex
// held; released around the end).
void rpc__cn_assoc_end_deferred_call(rpc_cn_assoc_p_t assoc);

// A composite action of an association machine: its steps in order, and
// whether the first step that leaves a non-zero association status ends
// it (else every step runs).
#define RPC_C_CN_ASSOC_COMPOSITE_MAX 4
typedef struct rpc_cn_assoc_composite_t {
  const char *name;
  boolean32 stop_at_failure;
  rpc_cn_sm_action_fn_t steps[RPC_C_CN_ASSOC_COMPOSITE_MAX];  // null after the last
} rpc_cn_assoc_composite_t;
// Runs a composite on its association: the association's status when a
// step stopped it, else the last step's.
unsigned32 rpc__cn_assoc_run_composite(const rpc_cn_assoc_composite_t *composite, pointer_t spc, pointer_t param);

// ---- Steps both association machines take (rpc/cn/cnassoc.cpp) ----
// A local failure inside an action: st becomes the association's local
// status and LOCAL_ERROR is queued to run next, in the state the entry moved
// to. Returns the association status.
unsigned32 rpc__cn_assoc_local_error(rpc_cn_assoc_p_t assoc, unsigned32 st);
// Queues an event (with its parameter) to run after the current one.
void rpc__cn_assoc_queue_event(rpc_cn_assoc_p_t assoc, unsigned8 event_id, pointer_t param);
// The buffer a machine builds a packet of its own in: large unless
// fragments are small. *room is how much of it the packet may take; null
// when no buffer is to be had.
rpc_cn_fragbuf_p_t rpc__cn_assoc_pdu_buffer(unsigned32 *room);
// The two fragment sizes a bind or a bind answer (pkt, local order)
// names, 0 read as the least the network layer demands. False when either
// is below that: a fragment would have no room for its own header.
boolean32 rpc__cn_assoc_peer_frag_sizes(const unsigned8 *pkt, unsigned32 *peer_recv, unsigned32 *peer_xmit);
// After a trailer's value is verified: the module's check of the packet it
// came with (the saved request when the association holds one, else the
// packet of view), status into *st.
void rpc__cn_assoc_check_packet(rpc_cn_assoc_p_t assoc, rpc_cn_auth_epv_t *epv, rpc_cn_sec_context_t *sec,
                                const rpc_cn_pkt_view_t *view, unsigned8 *trailer, unsigned16 auth_len,
                                unsigned32 *st);
// Frees the request the association saved for its trailer's check, if any.
void rpc__cn_assoc_free_saved_request(rpc_cn_assoc_p_t assoc);
// The status an abort, a lost connection or a local error leaves on the
// association (other events leave it as it is); run by the receiver, the
// caller waiting for a fragment is woken with a dummy one. Returns the
// association status.
unsigned32 rpc__cn_assoc_mark(rpc_cn_assoc_p_t assoc);
// The actions of one meaning in both machines, named in each machine's
// action table: the association joins or leaves its group, and its count
// of calls goes up or down (never below 0).
unsigned32 rpc__cn_assoc_add_to_grp_action_rtn(pointer_t spc, pointer_t param);
unsigned32 rpc__cn_assoc_rem_from_grp_action_rtn(pointer_t spc, pointer_t param);
unsigned32 rpc__cn_assoc_incr_active_action_rtn(pointer_t spc, pointer_t param);
unsigned32 rpc__cn_assoc_decr_active_action_rtn(pointer_t spc, pointer_t param);

// ---- Receiver (rpc/cn/cnrcvr.cpp) ----
dce_pthread_addr_t rpc__cn_network_receiver(dce_pthread_addr_t assoc);
// Sets up the block's reading role (rcvr_role): the role a server receiver
// offers around the dispatch of a request, for the idle call thread the
// call would have woken to take over while the receiver runs the call.
void rpc__cn_assoc_receiver_role(rpc_cn_assoc_p_t assoc);
// Serves the association's connection from its start until it ends (FALSE)
// or until the dispatch of a request handed the reading to another thread
// (TRUE: that thread serves it on, and the caller, whose global mutex is
// still held, must not touch the association once it lets the mutex go).
boolean32 receive_dispatch(rpc_cn_assoc_p_t assoc);
// The next fragment into *fragbuf_p. *ovf_fragbuf_p is the connection's
// read-ahead (made here on first use, released by the caller with its
// release routine): bytes read beyond the fragment stay in it for the next.
void receive_packet(rpc_cn_assoc_p_t assoc, rpc_cn_fragbuf_p_t *fragbuf_p, rpc_cn_fragbuf_p_t *ovf_fragbuf_p,
                    unsigned32 *st);

// Whether the association's current call is a server call still taking
// its request (gathered by the receiver, queued, or on a call thread).
boolean32 rpc__cn_assoc_request_arriving(rpc_cn_assoc_p_t assoc);

// Whether a caller waiting for a fragment of assoc may read its connection
// now: a client association whose receiver has stepped aside.
boolean32 rpc__cn_assoc_caller_may_read(rpc_cn_assoc_p_t assoc);
// Reads and dispatches fragments as the receiver would, on the calling
// thread, until the association's queue holds one or its status is set;
// entered and left with the global mutex held, when
// rpc__cn_assoc_caller_may_read said so. A failure that ends the connection
// hands the reading back to the receiver, which ends it. TRUE when a cancel
// of the calling thread stopped the read (no byte of the connection lost).
boolean32 rpc__cn_assoc_read_for_caller(rpc_cn_assoc_p_t assoc);

// The receiver's one way to the socket: reads at most len bytes into buf
// while the global mutex is released; *cc the bytes read (0: the peer
// closed). A Winsock code: 0, 10060 when a read time-out passed (the
// caller tests for a cancel and reads again), 10004 interrupted, other
// failures. A cancel posted to the reading thread ends the read at once
// with the cancel exception. Tests and the fuzz target put their own in.
typedef int (*rpc_cn_socket_read_fn_t)(rpc_cn_assoc_p_t assoc, unsigned8 *buf, unsigned32 len, int *cc);
extern rpc_cn_socket_read_fn_t rpc_g_cn_socket_read;
int rpc__cn_socket_read(rpc_cn_assoc_p_t assoc, unsigned8 *buf, unsigned32 len, int *cc);
// Where the receiver hands a checked call packet (local order) in place of
// the call machines when set: tests of the reader alone put their own in.
// It owns the fragment; a non-zero status ends the connection.
typedef unsigned32 (*rpc_cn_call_dispatch_fn_t)(rpc_cn_assoc_p_t assoc, rpc_cn_fragbuf_p_t fragbuf);
extern rpc_cn_call_dispatch_fn_t rpc_g_cn_call_dispatch;

// Receivers' read-ahead buffers now held (one per connection being read):
// every one goes back when its receiver's work ends, however it ends.
extern std::atomic<unsigned32> rpc_g_cn_read_aheads;
// How the receiver hands a new server call to a call thread
// (rpc__cthread_invoke); the fuzz target answers the hand-off itself.
extern void (*rpc_g_cn_call_invoke)(rpc_call_rep_p_t call, uuid_t *object, uuid_t *if_uuid, unsigned32 if_version,
                                    unsigned32 opnum, rpc_cthread_executor_fn_t executor, pointer_t arg,
                                    unsigned32 *status);

// ---- Start-up ----
// The protocol's condition and its lookaside lists (fragment buffers,
// associations); idempotent. The runtime must have been started.
void rpc__cn_lists_init(void);

RPC_END_DECLS

// A composite as an action of a machine's action table.
template <const rpc_cn_assoc_composite_t *Steps>
unsigned32 rpc__cn_assoc_composite_action(pointer_t spc, pointer_t param) {
  return rpc__cn_assoc_run_composite(Steps, spc, param);
}

#endif
