/* Network services: which protocol sequences the server listens on, the
 * listen itself, the table of sockets the listener thread watches (the
 * listener descriptors), protocol sequences by name, this host's own
 * address for a protocol sequence, and the client liveness requests passed
 * to the binding's protocol. The listener thread is rpc/comnlsn.cpp, the
 * call threads rpc/comcthd.cpp.
 *
 * The listener table, the listening flag and the stop status are guarded by
 * the listener mutex, which the listener thread takes only while it
 * reloads its set. It comes after the global mutex and a call's lock (a
 * datagram call, or a server's question, that makes the client socket
 * registers it) and before the call-thread mutex (the listen starts the
 * pools under it), but for rpc_server_inq_bindings (rpc/cominit.h). A
 * thread taking a socket out waits, the mutex let go, for the listener to
 * reload its set, and holds meanwhile no lock a dispatch takes. The
 * protocol-sequence name vector is built at start-up and read without a
 * lock. */
#ifndef RPC_COMNET_H
#define RPC_COMNET_H

#include "rpc/combind.h"
#include "rpc/comnaf.h"
#include "rpc/comprot.h"
#include "rpc/dce_pthread.h"
#include "rpc/comif.h"
#include "rpc/rpcbase.h"

RPC_BEGIN_DECLS

#define RPC_C_MEM_PROTSEQ_VECTOR 51
/* Sockets the listener watches at most. */
#define RPC_C_SERVER_MAX_SOCKETS 64

/* A listener descriptor's flags. */
#define RPC_C_LSOCK_BUSY 0x1u    /* the entry is in use */
#define RPC_C_LSOCK_SERVER 0x2u  /* a server socket, not a client's */
#define RPC_C_LSOCK_DYNAMIC 0x4u /* its endpoint was chosen by the runtime */
#define RPC_C_LSOCK_ACTIVE 0x8u  /* the listener watches it */

typedef struct rpc_listener_sock_t {
  rpc_socket_t desc;
  unsigned32 protseq_id;
  unsigned32 protocol_id;
  rpc_protocol_network_vector_p_t network_epv;
  pointer_t priv_info; /* the protocol's own value (the datagram protocol keeps a pointer) */
  unsigned32 flags;
  unsigned32 *reader_claim; /* the socket's reader claim, or null: the listener alone reads it */
} rpc_listener_sock_t;

/* reload_pending bit. */
#define RPC_C_LISTENER_RELOAD 0x1u

typedef struct rpc_listener_state_t {
  dce_pthread_mutex_t mutex;
  dce_pthread_cond_t cond; /* broadcast after every reload */
  unsigned16 num_desc;     /* entries in use */
  unsigned16 high_water;   /* entries at and above it are free */
  unsigned32 status;       /* what rpc_server_listen returns */
  unsigned32 reload_pending;
  rpc_listener_sock_t socks[RPC_C_SERVER_MAX_SOCKETS];
} rpc_listener_state_t, *rpc_listener_state_p_t;

extern rpc_listener_state_t rpc_g_listener_state;

/* Protocol-sequence names (memory type 51): the pointers, then the names
 * in the same block. */
typedef struct rpc_protseq_vector_t {
  unsigned32 count;
  unsigned_char_p_t protseq[1];
} rpc_protseq_vector_t, *rpc_protseq_vector_p_t;

/* The datagram server's forwarding routine: for a packet's object,
 * interface (UUID and version), transfer syntax and protocol (id and
 * version), and its sender's address, it chooses an action (below) and,
 * to forward, a local address it allocates (the caller frees it). */
#define RPC_C_FWD_DROP 0
#define RPC_C_FWD_REJECT 1
#define RPC_C_FWD_FORWARD 2
typedef void (*rpc_fwd_map_fn_t)(uuid_t *object, rpc_if_id_t *if_id, rpc_syntax_id_t *syntax, unsigned32 rpc_protocol,
                                 unsigned32 vers_major, unsigned32 vers_minor, rpc_addr_p_t addr,
                                 rpc_addr_p_t *fwd_addr, unsigned32 *action, unsigned32 *status);

/* Start-up: the listener mutex and conditions, the name vector of the
 * supported protocol sequences; status 0. */
void rpc__network_init(unsigned32 *status);

void rpc_network_inq_protseqs(rpc_protseq_vector_p_t *vector, unsigned32 *status);
void rpc_protseq_vector_free(rpc_protseq_vector_p_t *vector, unsigned32 *status);
boolean32 rpc_network_is_protseq_valid(const unsigned char *protseq, unsigned32 *status);
/* "ip" names ncadg_ip_udp and "dds" ncadg_dds. -1 with
 * rpc_s_invalid_rpc_protseq for an unknown name, rpc_s_protseq_not_supported
 * for one not supported here. */
unsigned32 rpc__network_protseq_id_from_name(const unsigned char *protseq, unsigned32 *status);
void rpc__network_inq_protseq(unsigned32 protseq_id, unsigned_char_p_t *protseq, unsigned32 *status);

void rpc_server_use_protseq(const unsigned char *protseq, unsigned32 max_calls, unsigned32 *status);
void rpc_server_use_all_protseqs(unsigned32 max_calls, unsigned32 *status);
void rpc_server_use_protseq_if(const unsigned char *protseq, unsigned32 max_calls, rpc_if_rep_p_t ifspec,
                               unsigned32 *status);
void rpc_server_use_all_protseqs_if(unsigned32 max_calls, rpc_if_rep_p_t ifspec, unsigned32 *status);
/* Asks the protocol to open, bind and register its server sockets for the
 * protocol sequence (endpoint null: one the runtime chooses). */
void rpc__network_use_protseq(const unsigned char *protseq, unsigned32 max_calls, const unsigned char *endpoint,
                              unsigned32 *status);

/* Listens until rpc__server_stop_listening (status 0) or until the last
 * server socket is removed (rpc_s_no_protseqs_registered), running
 * received calls on up to max_calls call threads. */
void rpc_server_listen(unsigned32 max_calls, unsigned32 *status);
void rpc__server_stop_listening(unsigned32 *status);
boolean32 rpc__server_is_listening(void);
void rpc__server_register_fwd_map(rpc_fwd_map_fn_t map, unsigned32 *status);
rpc_fwd_map_fn_t rpc__server_fwd_map(void);

/* The listener table. A client socket, or any socket while the server
 * listens, is watched at once; a server socket added before listening
 * waits for rpc_server_listen. */
void rpc__network_add_desc(rpc_socket_t desc, boolean32 is_server, boolean32 is_dynamic, unsigned32 protseq_id,
                           pointer_t priv_info, unsigned32 *status);
/* Takes the socket out; when it was the last server socket of a listening
 * server, the listen ends with rpc_s_no_protseqs_registered. */
void rpc__network_remove_desc(rpc_socket_t desc, unsigned32 *status);
/* As rpc__network_add_desc, for a socket that a caller may also read
 * itself while it holds the reader claim (below). */
void rpc__network_add_claimed_desc(rpc_socket_t desc, boolean32 is_server, boolean32 is_dynamic,
                                   unsigned32 protseq_id, pointer_t priv_info, unsigned32 *reader_claim,
                                   unsigned32 *status);
void rpc__network_set_priv_info(rpc_socket_t desc, pointer_t priv_info, unsigned32 *status);
void rpc__network_inq_priv_info(rpc_socket_t desc, pointer_t *priv_info, unsigned32 *status);

/* The RPC protocol id and version of the protocol sequence's protocol, as
 * its network vector reports them; rpc_s_protseq_not_supported for a
 * protocol sequence that is not supported here. */
void rpc__network_inq_prot_version(unsigned32 protseq_id, unsigned8 *prot_id, unsigned32 *version_major,
                                   unsigned32 *version_minor, unsigned32 *status);
/* This host's address for the protocol sequence, with the endpoint set. */
void rpc__network_inq_local_addr(unsigned32 protseq_id, const unsigned char *endpoint, rpc_addr_p_t *addr,
                                 unsigned32 *status);

void rpc__network_mon(rpc_binding_rep_p_t binding, rpc_client_handle_t client, rpc_network_rundown_fn_t rundown,
                      unsigned32 *status);
void rpc__network_stop_mon(rpc_binding_rep_p_t binding, rpc_client_handle_t client, unsigned32 *status);
void rpc__network_maint(rpc_binding_rep_p_t binding, unsigned32 *status);
void rpc__network_stop_maint(rpc_binding_rep_p_t binding, unsigned32 *status);

/* The listener thread (rpc/comnlsn.cpp). Both are called with the
 * listener mutex held. Activation starts the thread on first use, else
 * makes it reload its set; deactivation returns once the listener has
 * reloaded (at once when called from the listener thread itself). */
void rpc__nlsn_activate_desc(rpc_listener_state_p_t state, unsigned32 index, unsigned32 *status);
void rpc__nlsn_deactivate_desc(rpc_listener_state_p_t state, unsigned32 index, unsigned32 *status);
/* Stops the listener thread and waits for it to end; a later activation
 * starts a new one. */
void cancel_rpc_thread(void);

/* A socket's reader claim: one word (zero to start with) through which a
 * caller waiting for its answer becomes the socket's only reader. Taking
 * the claim takes the socket out of the listener's interest, so what
 * arrives for it does not wake the listener; releasing it puts the socket
 * back, and a datagram still unread then wakes the listener at once. A
 * claim fails while the listener is reading the socket or another caller
 * holds it, for a socket the listener does not watch (one never added, or
 * taken out), and when the listener has no set to take sockets out of.
 * The changing bit serializes the interest with the claim: a claim right
 * after a release waits for the release's change, never overtakes it. */
#define RPC_C_READER_CLAIMED 0x1u  /* a caller reads the socket */
#define RPC_C_READER_LISTENER 0x2u /* the listener is reading it */
#define RPC_C_READER_CHANGING 0x4u /* its interest is being changed */
#define RPC_C_READER_WATCHED 0x8u  /* the listener watches the socket */
boolean32 rpc__nlsn_claim_reader(unsigned32 *claim, rpc_socket_t desc);
void rpc__nlsn_release_reader(unsigned32 *claim, rpc_socket_t desc);
/* Runs a protocol's select-dispatch routine on a readable socket as the
 * listener does: call threads given calls are woken once the routine has
 * let go of the calls' mutexes. The listener and a claim holder both read
 * through it. */
void rpc__nlsn_select_dispatch(void (*dispatch)(rpc_socket_t, pointer_t, boolean32, unsigned32 *), rpc_socket_t desc,
                               pointer_t priv_info, boolean32 is_active, unsigned32 *status);

RPC_END_DECLS

#endif
