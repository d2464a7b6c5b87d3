// Calls of the connection-oriented protocol: the gathering of a call's
// outgoing stub data into fragments (small pieces copied behind the header
// or into large buffers, large ones linked as they are and cut at fragment
// boundaries, each fragment sent as one gather-write) and the call machines
// of both sides.
//
// Everything here runs with the runtime's global mutex held.
#ifndef RPC_CN_CNCALL_H
#define RPC_CN_CNCALL_H

#include "rpc/cn/cnassoc.h"

RPC_BEGIN_DECLS

// ---- Records ----
// The call list's routines: a new record gets its header buffer (the
// header template copied in once, never released by a send) and its mutex;
// a discarded one gives both back.
void rpc__cn_call_ccb_create(pointer_t block);
void rpc__cn_call_ccb_free(pointer_t block);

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

// A queued server call orphaned by its client: taken off the call-thread
// queue inside the machine, ended by whoever ran the evaluation once it
// has returned (the end frees the record the evaluation still uses).
#define RPC_C_CALL_END_AFTER_EVAL 0x4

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
