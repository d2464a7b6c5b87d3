// Calls of the connection-oriented protocol: the gathering of a call's
// outgoing stub data into fragments (small pieces copied behind the header
// or into large buffers, large ones linked as they are and cut at fragment
// boundaries, each fragment sent as one gather-write) and the call machines
// of both sides.
//
// Everything here runs with the runtime's global mutex held. A call's own
// mutex (rpc/comcall.h) guards what the call threads share with it (its
// cancels and marks): taken under the global mutex or alone, it takes only
// the call-thread mutex (rpc/cominit.h).
#ifndef RPC_CN_CNCALL_H
#define RPC_CN_CNCALL_H

#include "rpc/cn/cnassoc.h"
#include "rpc/rpclist.h"

RPC_BEGIN_DECLS

// ---- Records ----
// The lookaside list of call records (16 kept, under the global mutex).
#define RPC_C_MEM_CN_CALL_REP 34
#define RPC_C_CN_CALL_LOOKASIDE_MAX 16
extern rpc_list_desc_t rpc_g_cn_call_list;

// The call list's routines: a new record gets its header buffer (the
// header template copied in once, never released by a send) and its mutex;
// a discarded one gives both back.
void rpc__cn_call_ccb_create(pointer_t block);
void rpc__cn_call_ccb_free(pointer_t block);

// ---- The call vector ----
// Every operation presets *st to rpc_s_coding_error, takes the global mutex
// (reject and the cancel routines expect it held) and feeds one event into
// the call's machine.
rpc_call_rep_p_t rpc__cn_call_start(rpc_binding_rep_p_t binding_r, unsigned32 call_options, rpc_if_rep_p_t ifspec,
                                    unsigned32 opnum, rpc_transfer_syntax_p_t *syntax, unsigned32 *st);
void rpc__cn_call_transmit(rpc_call_rep_p_t call_r, rpc_iovector_p_t data, unsigned32 *st);
void rpc__cn_call_transceive(rpc_call_rep_p_t call_r, rpc_iovector_p_t in_data, rpc_iovector_elt_t *out_data,
                             rpc_drep_p_t drep, unsigned32 *st);
void rpc__cn_call_receive(rpc_call_rep_p_t call_r, rpc_iovector_elt_t *data, unsigned32 *st);
void rpc__cn_call_end(rpc_call_rep_p_t *call_r, unsigned32 *st);
void rpc__cn_call_block_until_free(rpc_call_rep_p_t call_r, unsigned32 *st);
void rpc__cn_call_transmit_fault(rpc_call_rep_p_t call_r, rpc_iovector_p_t fault, unsigned32 *st);
void rpc__cn_call_alert(rpc_call_rep_p_t call_r, unsigned32 *st);
void rpc__cn_call_receive_fault(rpc_call_rep_p_t call_r, rpc_iovector_elt_t *data, rpc_drep_p_t drep,
                                unsigned32 *st);
boolean32 rpc__cn_call_did_mgr_execute(rpc_call_rep_p_t call_r, unsigned32 *st);
extern rpc_protocol_call_vector_t rpc_g_cn_call_epv;

// One evaluation of the call's machine, traced with the call id.
unsigned32 rpc__cn_call_eval(rpc_cn_call_rep_p_t call_rep, unsigned8 event, pointer_t param);
// The trailer of a call with a security context: its buffer, the module's
// auth value, and the call's sizes grown by it.
void rpc__cn_call_add_trailer(rpc_cn_call_rep_p_t call_rep, rpc_auth_info_p_t info, unsigned32 *st);
// Completes a binding without endpoint for the interface: its well-known
// endpoint, else the answer of the endpoint mapper of the binding's host
// through rpc_g_cn_ep_resolve (ep_get_endpoint; a test may put another
// resolver there); rpc_s_endpoint_not_found when neither gives one.
typedef void (*rpc_cn_ep_resolve_fn_t)(rpc_binding_rep_p_t binding_r, rpc_if_rep_p_t ifspec, unsigned32 *st);
extern rpc_cn_ep_resolve_fn_t rpc_g_cn_ep_resolve;
void rpc__cn_resolve_binding(rpc_binding_rep_p_t binding_r, rpc_if_rep_p_t ifspec, unsigned32 *st);

// Faults a server call with the NCA form of the status (global mutex
// held).
void rpc__cn_call_reject(rpc_cn_call_rep_p_t call_rep, unsigned32 l_st);

// ---- Cancels (global mutex held unless said) ----
// Absorbs a cancel pending on the calling thread when the thread's cancel
// time-out is 0.
void rpc__cn_call_check_for_cancel(rpc_cn_call_rep_p_t call_rep);
// Sends the pending cancels once the first fragment has gone; the call's
// status.
void rpc__cn_call_forward_cancel(rpc_cn_call_rep_p_t call_rep, unsigned32 *st);
// Waits while another thread completes the binding's endpoint; cancels
// caught are added to *cancel_cnt; rpc_s_cancel_timeout when the time-out
// passed.
void rpc__cn_call_binding_serialize(rpc_binding_rep_p_t binding_r, signed32 cancel_timeout, unsigned32 *cancel_cnt,
                                    unsigned32 *st);
// The cancel timer: armed once per call by its first cancel when the
// time-out is finite; stopped by the end and by the last reply fragment.
// *st is the call's status, or rpc_s_no_memory when the timer could not be
// armed (a later cancel tries again).
void rpc__cn_call_start_cancel_timer(rpc_cn_call_rep_p_t call_rep, unsigned32 *st);
void rpc__cn_call_stop_cancel_timer(rpc_cn_call_rep_p_t call_rep);
// The cancel timer's expiry (timer thread, global mutex held by the
// routine that resolved the armed timer to its call): fails the call with
// rpc_s_cancel_timeout, cancels the waiting caller thread, marks the cancel
// for reposting at call end and disarms the timer.
void rpc__cn_call_cancel_timer(rpc_cn_call_rep_p_t call_rep);

// ---- Server calls ----
// The executor's take of the first piece of the request, in one turn at
// the global mutex with the bookkeeping around it: the interface hint the
// registry gave is kept on the call, the piece taken as
// rpc__cn_call_receive takes it, and the call marked as running its
// manager once the piece is there.
void rpc__cn_call_receive_first(rpc_cn_call_rep_p_t call_rep, unsigned16 if_hint, rpc_iovector_elt_t *data,
                                unsigned32 *st);
// rpc__cn_call_end with the global mutex already held (once, so that a
// send while ending can let it go).
void rpc__cn_call_end_locked(rpc_call_rep_p_t *call_r, unsigned32 *st);
// Runs a server call on a call thread: entered with the call's mutex
// held, which it releases first.
void rpc__cn_call_executor(pointer_t arg, boolean32 call_was_queued);
// Ends a server call that never reached its stub (taken back off its
// queue, or rejected by the receiver) and drops the receiver's reference
// to its binding. Entered and left with the global mutex held, which it
// releases around the end.
void rpc__cn_call_end_unrun(rpc_cn_call_rep_p_t call_rep);

// ---- Transmit buffering ----
// Copies the element's data behind what is gathered, sending each fragment
// that fills; stops at the first send error.
void rpc__cn_buffer_copy_data(rpc_cn_call_rep_p_t call_rep, rpc_iovector_elt_p_t stub_elt, unsigned32 *st);
// Links the element's buffer into the vector (the call then releases it),
// sending and splitting it at fragment boundaries.
void rpc__cn_buffer_add_stub_elt(rpc_cn_call_rep_p_t call_rep, rpc_iovector_elt_p_t stub_elt, unsigned32 *st);
// Appends a fresh large buffer to copy into.
void rpc__cn_buffer_add_large(rpc_cn_call_rep_p_t call_rep, unsigned32 *st);
// Sends the gathered fragment as it stands.
void rpc__cn_transmit_buffers(rpc_cn_call_rep_p_t call_rep, unsigned32 *st);
// Releases every gathered data element (not the header nor the trailer).
void rpc__cn_buffer_release_data(rpc_cn_call_rep_p_t call_rep);
// Leaves the vector holding only the header (and the trailer slot).
void rpc__cn_buffer_reset(rpc_cn_call_rep_p_t call_rep);
// The release routine of a vector element that describes a fragment
// buffer (buff_addr is the buffer itself).
void rpc__cn_fragbuf_release_elt(unsigned8 *buff_addr);

// ---- Status conversion ----
// A received fault's NCA status as the runtime's status
// (rpc_s_unknown_reject for any other).
unsigned32 rpc__cn_call_cvt_from_nca_st(unsigned32 a_st);
// The NCA status a server sends for its own status (unspecified reject for
// any other).
unsigned32 rpc__cn_call_cvt_to_nca_st(unsigned32 l_st);
// Told when a call's connection is gone; traces only.
void rpc__cn_call_no_conn_ind(rpc_cn_call_rep_p_t call_rep);

// ---- Call machines ----
// Server call: states and events.
#define RPC_C_SERVER_CALL_INIT 0
#define RPC_C_SERVER_CALL_REQUEST 1
#define RPC_C_SERVER_CALL_RESPONSE 2
#define RPC_C_SERVER_CALL_CALL_COMPLETED 3
#define RPC_C_SERVER_CALL_STATE_COUNT 4
#define RPC_C_CALL_RPC_RESP 0
#define RPC_C_CALL_RPC_IND 1
#define RPC_C_CALL_FAULT_DNE 2
#define RPC_C_CALL_FAULT 3
#define RPC_C_CALL_LOCAL_ALERT 4
#define RPC_C_CALL_END 5
#define RPC_C_CALL_REMOTE_ALERT_IND 6
#define RPC_C_CALL_ORPHANED 7
// Client call: states and the events only a client takes.
#define RPC_C_CLIENT_CALL_INIT 0
#define RPC_C_CLIENT_CALL_ASSOC_ALLOC_WAIT 1
#define RPC_C_CLIENT_CALL_STUB_WAIT 2
#define RPC_C_CLIENT_CALL_REQUEST 3
#define RPC_C_CLIENT_CALL_RESPONSE 4
#define RPC_C_CLIENT_CALL_CALL_COMPLETED 5
#define RPC_C_CLIENT_CALL_CFDNE 6
#define RPC_C_CLIENT_CALL_CALL_FAILED 7
#define RPC_C_CLIENT_CALL_STATE_COUNT 8
#define RPC_C_CALL_SEND 0
#define RPC_C_CALL_RECV 1
#define RPC_C_CALL_ALLOC_ASSOC_ACK 6
#define RPC_C_CALL_ALLOC_ASSOC_NAK 7
#define RPC_C_CALL_START_CALL 8
#define RPC_C_CALL_LAST_TRANSMIT_REQ 9
#define RPC_C_CALL_LOCAL_ERR 10
#define RPC_C_CALL_ALERT_TIMEOUT 11
#define RPC_C_CALL_EVENT_COUNT 12

extern const rpc_cn_sm_state_entry_t *const rpc_g_cn_server_call_sm[RPC_C_SERVER_CALL_STATE_COUNT];
extern const rpc_cn_sm_action_fn_t rpc_g_cn_server_call_act_tbl[];
extern const rpc_cn_sm_predicate_fn_t rpc_g_cn_server_call_pred_tbl[];
extern const rpc_cn_sm_state_entry_t *const rpc_g_cn_client_call_sm[RPC_C_CLIENT_CALL_STATE_COUNT];
extern const rpc_cn_sm_action_fn_t rpc_g_cn_client_call_act_tbl[];
extern const rpc_cn_sm_predicate_fn_t rpc_g_cn_client_call_pred_tbl[];

// The action both call machines take for an illegal transition: fatal for
// an event raised by local code; for one raised by a received packet the
// call fails with rpc_s_protocol_error and its association is ended.
unsigned32 rpc__cn_call_sm_protocol_error(pointer_t spc_struct, pointer_t event_param);

RPC_END_DECLS

#endif
