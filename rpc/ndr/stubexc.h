/* Exceptions of the stub support and the faults that carry them across the
 * wire: the predefined status exceptions stubs raise and catch, their
 * once-only set-up, the one fault table read in both directions, the client's
 * call-end and report steps, and the server's fault sending.
 *
 * A failure inside a stub is always an exception (rpc/exc_handling.h); the
 * server stub's TRY frame turns the one that ended a call into a fault code,
 * the client stub turns a received fault code back into an exception or into
 * a status for a parameter that takes it. */
#ifndef RPC_NDR_STUBEXC_H
#define RPC_NDR_STUBEXC_H

#include "rpc/comcall.h"
#include "rpc/exc_handling.h"
#include "rpc/rpcbase.h"

RPC_BEGIN_DECLS

/* Statuses the marshalling runtime raises or reports. */
#define rpc_s_call_faulted 0x16c9a014u     /* the server answered with a fault */
#define rpc_s_comm_failure 0x16c9a016u
#define rpc_s_fault_context_mismatch 0x16c9a075u
#define rpc_s_fault_addr_error 0x16c9a074u
#define rpc_s_fault_fp_div_by_zero 0x16c9a076u
#define rpc_s_fault_fp_error 0x16c9a077u
#define rpc_s_fault_fp_overflow 0x16c9a078u
#define rpc_s_fault_fp_underflow 0x16c9a079u
#define rpc_s_fault_ill_inst 0x16c9a07au
#define rpc_s_fault_int_div_by_zero 0x16c9a07bu
#define rpc_s_fault_int_overflow 0x16c9a07cu
#define rpc_s_fault_invalid_bound 0x16c9a07du
#define rpc_s_fault_invalid_tag 0x16c9a07eu
#define rpc_s_fault_pipe_closed 0x16c9a07fu
#define rpc_s_fault_pipe_comm_error 0x16c9a080u
#define rpc_s_fault_pipe_discipline 0x16c9a081u
#define rpc_s_fault_pipe_empty 0x16c9a082u
#define rpc_s_fault_pipe_memory 0x16c9a083u
#define rpc_s_fault_pipe_order 0x16c9a084u
#define rpc_s_fault_remote_comm_failure 0x16c9a085u
#define rpc_s_fault_remote_no_memory 0x16c9a086u
#define rpc_s_fault_unspec 0x16c9a087u
#define rpc_s_no_char_table 0x16c9a0dbu     /* the character table file cannot be opened */
#define rpc_s_short_char_table 0x16c9a0dcu  /* ... or holds fewer than 512 bytes */
#define rpc_s_ss_context_mismatch 0x16c9a0ddu
#define rpc_s_ss_in_null_context 0x16c9a0deu
#define rpc_s_fault_user_defined 0x16c9a113u

/* NCA fault codes. */
#define nca_s_fault_int_div_by_zero 0x1c000001u
#define nca_s_fault_addr_error 0x1c000002u
#define nca_s_fault_fp_div_zero 0x1c000003u
#define nca_s_fault_fp_underflow 0x1c000004u
#define nca_s_fault_fp_overflow 0x1c000005u
#define nca_s_fault_invalid_tag 0x1c000006u
#define nca_s_fault_invalid_bound 0x1c000007u
#define nca_s_fault_cancel 0x1c00000du
#define nca_s_fault_ill_inst 0x1c00000eu
#define nca_s_fault_fp_error 0x1c00000fu
#define nca_s_fault_int_overflow 0x1c000010u
#define nca_s_fault_unspec 0x1c000012u
#define nca_s_fault_remote_comm_failure 0x1c000013u
#define nca_s_fault_pipe_empty 0x1c000014u
#define nca_s_fault_pipe_closed 0x1c000015u
#define nca_s_fault_pipe_order 0x1c000016u
#define nca_s_fault_pipe_discipline 0x1c000017u
#define nca_s_fault_pipe_comm_error 0x1c000018u
#define nca_s_fault_pipe_memory 0x1c000019u
#define nca_s_fault_context_mismatch 0x1c00001au
#define nca_s_fault_remote_no_memory 0x1c00001bu
#define nca_s_fault_user_defined 0x1c000021u

/* The stub support's predefined status exceptions, set up by
 * rpc__stub_init_exceptions; rpc_g_stub_exception_status[i] is the status of
 * rpc_g_stub_exceptions[i], in ascending order. */
#define RPC_STUB_EXCEPTION_COUNT 130
extern exc_t rpc_g_stub_exceptions[RPC_STUB_EXCEPTION_COUNT];
extern const unsigned32 rpc_g_stub_exception_status[RPC_STUB_EXCEPTION_COUNT];

/* The predefined object of a status (the stub support's or the exception
 * layer's), or null when there is none. */
const exc_t *rpc__stub_exception(unsigned32 status);

/* Set once the client-side (server-side) set-up has run. */
extern volatile unsigned8 rpc_g_stub_client_inited;
extern volatile unsigned8 rpc_g_stub_server_inited;

void rpc__stub_init_once(void);
/* The once routine: the exception objects, then the character tables
 * (which may raise; the once mechanism catches that). */
void rpc__stub_init_exceptions(void);
void rpc__stub_server_init(void);

/* After the client stub's body: a fault is received and decoded into
 * *fault_code (and *user_exc_index for a user exception), then the call is
 * ended; *status keeps the first failure. A fault body too short for its
 * code counts as fault 0x1c000012; nothing past the element is read. */
void rpc__stub_client_call_end(rpc_call_handle_t *call, unsigned32 *fault_code, unsigned32 *user_exc_index,
                               unsigned32 *status);
void rpc__stub_client_call_end_basic(rpc_call_handle_t *call, unsigned32 *fault_code, unsigned32 *status);

/* Raises exactly when no parameter takes the failure that occurred, after
 * restoring the saved asynchronous cancel state. user_exc_table is the
 * operation's declared exceptions, ended by a null entry; an index at or
 * past that end (or no table) counts as fault 0x1c000012. */
void rpc__stub_client_report(unsigned32 fault_code, unsigned32 user_exc_index, unsigned32 comm_status,
                             int *saved_cancel_state, unsigned32 *comm_status_param,
                             unsigned32 *fault_status_param, exc_t **user_exc_table, pointer_t mstate);
void rpc__stub_client_report_basic(unsigned32 fault_code, unsigned32 comm_status, int saved_cancel_state,
                                   unsigned32 *comm_status_param, unsigned32 *fault_status_param);

void rpc__stub_raise_fault(unsigned32 fault_code, int saved_cancel_state) __attribute__((noreturn));
unsigned32 rpc__stub_fault_to_status(unsigned32 fault_code);
void rpc__stub_raise_status(unsigned32 status, int saved_cancel_state) __attribute__((noreturn));
/* Raises the status exception of status: its predefined object when there
 * is one. The stub support's own failures all go this way. */
void rpc__stub_raise(unsigned32 status) __attribute__((noreturn));
/* The fault code a server sends for an exception (0x1c000012 when no row
 * names it). */
unsigned32 rpc__stub_exception_to_fault(const exc_t *e);

/* Fault sending never raises and never reports: a fault that cannot be sent
 * is lost, and the protocol ends the call. */
void rpc__stub_server_send_fault(rpc_call_handle_t call, const exc_t *e);
void rpc__stub_server_user_exception(rpc_call_handle_t call, const exc_t *e, unsigned32 declared_count,
                                     exc_t **declared, pointer_t mstate);

/* Releases the element's previous buffer and receives the next one of the
 * call: a cancelled receive raises the cancel exception, any other failure
 * 0x16c9a080. */
void rpc__stub_receive_next(rpc_iovector_elt_t *elt, rpc_call_handle_t call, unsigned8 **data,
                            unsigned32 *status);

RPC_END_DECLS

#endif
