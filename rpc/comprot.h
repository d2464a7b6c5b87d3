/* The protocol table: one row per RPC protocol (0 the connection-oriented
 * protocol, 1 the datagram protocol), indexed by the protocol id that every
 * binding and call carries. A row holds the protocol's init routine and the
 * four entry vectors that routine fills in; the runtime core reaches a
 * protocol only through them.
 *
 * A protocol is present when its id is below RPC_C_PROTOCOL_ID_MAX and its
 * row still has an init routine. Start-up clears the init routine of a
 * protocol that no usable protocol sequence wants, and calls the others.
 * The table is written only during start-up and read without a lock
 * afterwards. */
#ifndef RPC_COMPROT_H
#define RPC_COMPROT_H

#include "rpc/comif.h"
#include "rpc/comnaf.h"
#include "rpc/rpcbase.h"

RPC_BEGIN_DECLS

#define RPC_C_PROTOCOL_ID_NCACN 0
#define RPC_C_PROTOCOL_ID_NCADG 1
#define RPC_C_PROTOCOL_ID_MAX 2

/* Records the table's vectors speak of; each is defined by the module that
 * owns it. */
typedef struct rpc_binding_rep_t *rpc_binding_rep_p_t;
typedef struct rpc_call_rep_t *rpc_call_rep_p_t;
/* The transfer syntax a call marshals with: its id, its index in the
 * interface's syntax vector and its conversion entry (null: none). */
typedef struct rpc_transfer_syntax_t {
  rpc_syntax_id_t syntax_id;
  unsigned32 index;
  pointer_t convert_epv;
} rpc_transfer_syntax_t, *rpc_transfer_syntax_p_t;
/* The data representation label a received call's data carries, as
 * rpc_comm_transceive and rpc_comm_receive_fault hand it back (a server
 * stub is given the unpacked form, rpc_ndr_format_t): byte 0 holds the integer representation in its high
 * four bits (0 big-endian, 1 little-endian) and the character set in its
 * low four (0 ASCII, 1 EBCDIC), byte 1 the floating-point format (0 IEEE,
 * 1 VAX, 2 Cray, 3 IBM); bytes 2 and 3 are 0. Data sent from here is always
 * labelled 10 00 00 00. */
typedef struct rpc_drep_t {
  unsigned8 int_char_rep;
  unsigned8 float_rep;
  unsigned8 reserved[2];
} rpc_drep_t, *rpc_drep_p_t;
typedef pointer_t rpc_client_handle_t;
typedef void (*rpc_network_rundown_fn_t)(rpc_client_handle_t client);

/* A buffer handed between stubs and protocols: whoever holds a received
 * element releases it by calling buff_dealloc(buff_addr). */
typedef void (*rpc_buff_dealloc_fn_t)(unsigned8 *buff_addr);
typedef struct rpc_iovector_elt_t {
  rpc_buff_dealloc_fn_t buff_dealloc;
  unsigned8 flags; /* bit 0: the sender keeps the buffer */
  unsigned8 *buff_addr;
  unsigned32 buff_len;
  unsigned8 *data_addr;
  unsigned32 data_len;
} rpc_iovector_elt_t, *rpc_iovector_elt_p_t;
typedef struct rpc_iovector_t {
  unsigned16 num_elt;
  rpc_iovector_elt_t elt[1];
} rpc_iovector_t, *rpc_iovector_p_t;

/* Slots 0 to 9 of a protocol's call vector. */
typedef struct rpc_protocol_call_vector_t {
  rpc_call_rep_p_t (*call_start)(rpc_binding_rep_p_t binding, unsigned32 call_options, rpc_if_rep_p_t ifspec,
                                 unsigned32 opnum, rpc_transfer_syntax_p_t *syntax, unsigned32 *status);
  void (*call_transmit)(rpc_call_rep_p_t call, rpc_iovector_p_t data, unsigned32 *status);
  void (*call_transceive)(rpc_call_rep_p_t call, rpc_iovector_p_t in_data, rpc_iovector_elt_t *out_data,
                          rpc_drep_p_t drep, unsigned32 *status);
  void (*call_receive)(rpc_call_rep_p_t call, rpc_iovector_elt_t *data, unsigned32 *status);
  void (*call_end)(rpc_call_rep_p_t *call, unsigned32 *status);
  void (*call_block_until_free)(rpc_call_rep_p_t call, unsigned32 *status);
  void (*call_transmit_fault)(rpc_call_rep_p_t call, rpc_iovector_p_t fault, unsigned32 *status);
  void (*call_alert)(rpc_call_rep_p_t call, unsigned32 *status);
  void (*call_receive_fault)(rpc_call_rep_p_t call, rpc_iovector_elt_t *data, rpc_drep_p_t drep,
                             unsigned32 *status);
  boolean32 (*call_did_mgr_execute)(rpc_call_rep_p_t call, unsigned32 *status);
} rpc_protocol_call_vector_t, *rpc_protocol_call_vector_p_t;

/* Slots 0 to 3: calls sent, calls received, packets sent, packets received. */
typedef struct rpc_protocol_mgmt_vector_t {
  unsigned32 (*mgmt_inq_calls_sent)(void);
  unsigned32 (*mgmt_inq_calls_rcvd)(void);
  unsigned32 (*mgmt_inq_pkts_sent)(void);
  unsigned32 (*mgmt_inq_pkts_rcvd)(void);
} rpc_protocol_mgmt_vector_t, *rpc_protocol_mgmt_vector_p_t;

/* Slots 0 to 8 of a protocol's binding vector. */
typedef struct rpc_protocol_binding_vector_t {
  rpc_binding_rep_p_t (*binding_alloc)(boolean32 is_server, unsigned32 *status);
  void (*binding_init)(rpc_binding_rep_p_t binding, unsigned32 *status);
  void (*binding_reset)(rpc_binding_rep_p_t binding, unsigned32 *status);
  void (*binding_changed)(rpc_binding_rep_p_t binding, unsigned32 *status);
  void (*binding_free)(rpc_binding_rep_p_t *binding, unsigned32 *status);
  void (*binding_inq_addr)(rpc_binding_rep_p_t binding, rpc_addr_p_t *addr, unsigned32 *status);
  void (*binding_inq_client)(rpc_binding_rep_p_t binding, rpc_client_handle_t *client, unsigned32 *status);
  void (*binding_copy)(rpc_binding_rep_p_t src, rpc_binding_rep_p_t dst, unsigned32 *status);
  void (*binding_cross_fork)(rpc_binding_rep_p_t binding, unsigned32 *status);
} rpc_protocol_binding_vector_t, *rpc_protocol_binding_vector_p_t;

/* Slots 0 to 6 of a protocol's network vector. */
typedef struct rpc_protocol_network_vector_t {
  void (*network_use_protseq)(unsigned32 protseq_id, unsigned32 max_calls, rpc_addr_p_t addr,
                              const unsigned char *endpoint, unsigned32 *status);
  void (*network_mon)(rpc_binding_rep_p_t binding, rpc_client_handle_t client,
                      rpc_network_rundown_fn_t rundown, unsigned32 *status);
  void (*network_stop_mon)(rpc_binding_rep_p_t binding, rpc_client_handle_t client, unsigned32 *status);
  void (*network_maint)(rpc_binding_rep_p_t binding, unsigned32 *status);
  void (*network_stop_maint)(rpc_binding_rep_p_t binding, unsigned32 *status);
  void (*network_select_dispatch)(rpc_socket_t desc, pointer_t priv_info, boolean32 is_active,
                                  unsigned32 *status);
  void (*network_inq_prot_vers)(unsigned8 *prot_id, unsigned32 *version_major, unsigned32 *version_minor,
                                unsigned32 *status);
} rpc_protocol_network_vector_t, *rpc_protocol_network_vector_p_t;

typedef void (*rpc_prot_fork_handler_fn_t)(unsigned32 stage);
typedef void (*rpc_prot_init_fn_t)(rpc_protocol_call_vector_p_t *call_epv,
                                   rpc_protocol_mgmt_vector_p_t *mgmt_epv,
                                   rpc_protocol_binding_vector_p_t *binding_epv,
                                   rpc_protocol_network_vector_p_t *network_epv,
                                   rpc_prot_fork_handler_fn_t *fork_handler, unsigned32 *status);

typedef struct rpc_protocol_table_entry_t {
  rpc_prot_init_fn_t prot_init; /* null: the protocol is absent */
  rpc_prot_fork_handler_fn_t prot_fork_handler;
  unsigned32 rpc_protocol_id;
  rpc_protocol_call_vector_p_t call_epv;
  rpc_protocol_mgmt_vector_p_t mgmt_epv;
  rpc_protocol_binding_vector_p_t binding_epv;
  rpc_protocol_network_vector_p_t network_epv;
} rpc_protocol_table_entry_t;

extern rpc_protocol_table_entry_t rpc_g_protocol_id[RPC_C_PROTOCOL_ID_MAX];

#define RPC_PROTOCOL_INQ_SUPPORTED(id) \
  ((unsigned32)(id) < RPC_C_PROTOCOL_ID_MAX && rpc_g_protocol_id[(id)].prot_init != 0)

/* Start-up's protocol step: a protocol is wanted when some protocol
 * sequence of it runs over an address family that start-up found present;
 * a wanted protocol's init routine fills its row (a failure is fatal), an
 * unwanted one's init routine is cleared. */
void rpc__prot_table_init(void);

RPC_END_DECLS

#endif
