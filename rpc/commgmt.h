/* Management: the local management calls (timeouts, the server threads'
 * stack size, statistics, the offered interfaces, listening and stopping,
 * the server's principal name, the authorization function), the same
 * inquiries asked of another server when a binding is given, and the
 * managers that answer such inquiries here, for the management interface
 * and for the remote-management interface of the version-1.5 model.
 *
 * Every manager asks the application's authorization function, when one is
 * installed, before it answers; without one, stopping the server from
 * outside is refused and the other operations are answered.
 *
 * The default timeout and the authorization function are single words
 * written by application threads; managers run on call threads. */
#ifndef RPC_COMMGMT_H
#define RPC_COMMGMT_H

#include "rpc/combind.h"
#include "rpc/comif.h"
#include "rpc/rpcbase.h"

RPC_BEGIN_DECLS

#define RPC_C_MEM_STATS_VECTOR 70
#define RPC_C_MGMT_MAX_COM_TIMEOUT 10u
#define RPC_C_MGMT_DEFAULT_COM_TIMEOUT 5u
/* The principal-name buffer rpc_mgmt_inq_server_princ_name hands out. */
#define RPC_C_MGMT_PRINC_NAME_SIZE 500u

#define rpc_c_stats_calls_in 0
#define rpc_c_stats_calls_out 1
#define rpc_c_stats_pkts_in 2
#define rpc_c_stats_pkts_out 3
#define rpc_c_stats_array_max_size 4

typedef struct rpc_stats_vector_t {
  unsigned32 count;
  unsigned32 stats[rpc_c_stats_array_max_size];
} rpc_stats_vector_t, *rpc_stats_vector_p_t;

/* Operation numbers handed to the authorization function. */
#define rpc_c_mgmt_inq_if_ids 0
#define rpc_c_mgmt_inq_stats 1
#define rpc_c_mgmt_is_server_listen 2
#define rpc_c_mgmt_stop_server_listen 3
#define rpc_c_mgmt_inq_princ_name 4

typedef boolean32 (*rpc_mgmt_authorization_fn_t)(rpc_binding_handle_t client_binding, unsigned32 requested_mgmt_operation,
                                                 unsigned32 *status);

/* The interface record the remote-management interface answers with (the
 * version-1.5 layout, 88 bytes): version word (major | minor << 16), a
 * well-known port per address family, operation count, padding, UUID. */
#define RRPC_C_IF_SPEC_PORTS 32
typedef struct rrpc_if_spec_t {
  unsigned32 vers;
  unsigned16 port[RRPC_C_IF_SPEC_PORTS];
  unsigned16 opcnt;
  unsigned16 pad;
  uuid_t id;
} rrpc_if_spec_t;

/* Start-up: no authorization function, the default communications timeout
 * 5, the management interface registered as internal. */
void rpc__mgmt_init(unsigned32 *status);
/* The allocator a remote interface inquiry receives with: runtime memory,
 * which rpc_if_id_vector_free frees. */
pointer_t rpc__mgmt_stub_alloc(size_t size);
void rpc__mgmt_stub_free(pointer_t ptr);

/* Timeouts. */
void rpc_mgmt_inq_com_timeout(rpc_binding_handle_t binding, unsigned32 *timeout, unsigned32 *status);
void rpc_mgmt_set_com_timeout(rpc_binding_handle_t binding, unsigned32 timeout, unsigned32 *status);
unsigned32 rpc__mgmt_inq_default_com_timeout(void);
void rpc__mgmt_set_default_com_timeout(unsigned32 timeout, unsigned32 *status);
void rpc_mgmt_set_call_timeout(rpc_binding_handle_t binding, unsigned32 timeout, unsigned32 *status);
/* Seconds a cancelled call of the calling thread may go on waiting for its
 * server (-1: no limit); kept in the thread's context. */
void rpc_mgmt_set_cancel_timeout(signed32 seconds, unsigned32 *status);
void rpc_mgmt_set_server_stack_size(unsigned32 size, unsigned32 *status);

/* Inquiries: a null binding answers for this process, a given one asks
 * that server. */
void rpc_mgmt_inq_if_ids(rpc_binding_handle_t binding, rpc_if_id_vector_p_t *vector, unsigned32 *status);
/* A vector is handed out in every case; free it with
 * rpc_mgmt_stats_vector_free. */
void rpc_mgmt_inq_stats(rpc_binding_handle_t binding, rpc_stats_vector_p_t *statistics, unsigned32 *status);
void rpc_mgmt_stats_vector_free(rpc_stats_vector_p_t *statistics, unsigned32 *status);
boolean32 rpc_mgmt_is_server_listening(rpc_binding_handle_t binding, unsigned32 *status);
void rpc_mgmt_stop_server_listening(rpc_binding_handle_t binding, unsigned32 *status);
/* The name is a runtime string the caller frees; null on failure. */
void rpc_mgmt_inq_server_princ_name(rpc_binding_handle_t binding, unsigned32 authn_protocol,
                                    unsigned_char_p_t *server_princ_name, unsigned32 *status);
void rpc_mgmt_set_authorization_fn(rpc_mgmt_authorization_fn_t authorization_fn, unsigned32 *status);

/* The check before asking another server: the client-binding check, then
 * rpc_s_binding_incomplete for a binding without endpoint and with the nil
 * object (nothing could resolve it to the server meant). */
boolean32 rpc__mgmt_binding_check(rpc_binding_handle_t binding, unsigned32 *status);
/* Whether the client may run the operation: the authorization function's
 * answer, or dflt without one; rpc_s_mgmt_op_disallowed when refused. */
boolean32 rpc__mgmt_authorization_check(rpc_binding_handle_t client_binding, unsigned32 op, boolean32 dflt,
                                        unsigned32 *status);

/* Managers of the management interface. */
void mgmt_inq_if_ids(rpc_binding_handle_t binding, rpc_if_id_vector_p_t *if_id_vector, unsigned32 *status);
/* *count: in, the values the caller's array holds; out, those written. */
void mgmt_inq_stats(rpc_binding_handle_t binding, unsigned32 *count, unsigned32 statistics[], unsigned32 *status);
boolean32 mgmt_is_server_listening(rpc_binding_handle_t binding, unsigned32 *status);
void mgmt_stop_server_listening(rpc_binding_handle_t binding, unsigned32 *status);
void mgmt_inq_princ_name(rpc_binding_handle_t binding, unsigned32 authn_proto, unsigned32 princ_name_size,
                              unsigned char princ_name[], unsigned32 *status);

/* Managers of the remote-management interface; max_index is the highest
 * index the caller's array takes, *last the highest one filled (-1 when
 * refused). */
void rrpc_are_you_there(rpc_binding_handle_t binding, unsigned32 *status);
void rrpc_inq_stats(rpc_binding_handle_t binding, unsigned32 max_index, unsigned32 stats[], signed32 *last,
                         unsigned32 *status);
void rrpc_inq_interfaces(rpc_binding_handle_t binding, unsigned32 max_index, rrpc_if_spec_t ifs[],
                              signed32 *last, unsigned32 *status);

RPC_END_DECLS

#endif
