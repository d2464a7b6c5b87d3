/* The datagram socket pool and the datagram binding records.
 *
 * A process shares one client socket per protocol sequence among all its
 * client calls and has one server socket per protocol sequence and
 * endpoint it serves on. Each socket's pool element is counted: the pool
 * holds one reference, the listener one, and every call that uses it one
 * more; at 1 the element goes. A socket whose receives keep failing for
 * reasons of its own is disabled: it leaves the listener and is never
 * handed to a new call again.
 *
 * The socket module is where the datagram protocol meets the system:
 * receiving a datagram (then checked by the packet codec), sending one, and
 * the host test the codec asks about relayed packets.
 *
 * The binding records carry the runtime's binding head and the protocol's
 * own fields; the binding vector (nine slots) is how the runtime's binding
 * module reaches them.
 *
 * The socket pool's mutex is a leaf (rpc/cominit.h): the pool lets it go
 * before it registers a socket with the listener or takes one out. */
#ifndef RPC_DG_DGSOCK_H
#define RPC_DG_DGSOCK_H

#include "rpc/combind.h"
#include "rpc/comprot.h"
#include "rpc/dg/dgpkt.h"
#include "rpc/rpcbase.h"
#include "rpc/win32/winsock.h"

RPC_BEGIN_DECLS

#define RPC_C_DG_SOCK_DESIRED_SNDBUF 49152
#define RPC_C_DG_SOCK_DESIRED_RCVBUF 49152
/* Consecutive receive failures that disable a socket. */
#define RPC_C_DG_MAX_RECV_ERRORS 10

#define RPC_C_DG_SOCK_IS_SERVER 0x1u
#define RPC_C_DG_SOCK_IS_DISABLED 0x2u

typedef struct rpc_dg_sock_pool_elt_t {
  struct rpc_dg_sock_pool_elt_t *next;
  unsigned32 pseq_id;
  rpc_socket_t sock;
  unsigned32 rcvbuf;
  unsigned32 refcnt;
  unsigned8 error_cnt;
  unsigned32 flags;
  /* Kept by the first broadcast on the socket. */
  struct rpc_addr_vector_t *brd_addrs;
  /* A client socket's reader claim (rpc__nlsn_claim_reader): a client call
   * waiting for its answer reads the socket itself while it holds it. */
  unsigned32 reader_claim;
  /* Client calls waiting for their answers on the socket that nothing has
   * signalled yet. */
  unsigned32 waiting;
} rpc_dg_sock_pool_elt_t, *rpc_dg_sock_pool_elt_p_t;

#define RPC_C_MEM_DG_SOCK_POOL_ELT 86

void rpc__dg_network_sock_init(void);
void rpc__dg_network_use_protseq(unsigned32 pseq_id, unsigned32 max_calls, rpc_addr_p_t addr,
                                 const unsigned char *endpoint, unsigned32 *status);
void rpc__dg_network_use_protseq_sv(unsigned32 pseq_id, rpc_addr_p_t addr, const unsigned char *endpoint,
                                    rpc_dg_sock_pool_elt_p_t *sp, unsigned32 *status);
rpc_dg_sock_pool_elt_p_t rpc__dg_network_client_sock(unsigned32 pseq_id);
/* Makes sure the shared ncadg_ip_udp client socket exists;
 * rpc_s_cant_bind_socket when it cannot be opened. */
void rpc__dg_ip_udp_client_sock_init(unsigned32 *status);
void rpc__dg_network_disable_desc(rpc_dg_sock_pool_elt_p_t sp);
/* The same from a thread that may hold a call's lock: the socket is
 * marked disabled at once and leaves the listener from a helper thread,
 * for the listener may itself be waiting for that lock. */
void rpc__dg_network_disable_desc_nowait(rpc_dg_sock_pool_elt_p_t sp);
void rpc__dg_network_sock_reference(rpc_dg_sock_pool_elt_p_t sp);
void rpc__dg_network_sock_release(rpc_dg_sock_pool_elt_p_t *sp);
void rpc__dg_network_sock_fork_handler(unsigned32 stage);
/* Elements in the pool now (for tests and the statistics). */
unsigned32 rpc__dg_network_sock_count(void);

/* Counts one receive error of the socket (errors that mean the socket
 * itself is broken; errors about a peer or a full buffer do not count); the
 * tenth in a row, receives and sends together, disables it. Success starts
 * the count again. */
void rpc__dg_sock_count_error(rpc_dg_sock_pool_elt_p_t sp, rpc_socket_error_t error);
/* Counts a send error, made by a call thread under its call's lock: errors
 * that belong to the destination (which a peer may choose) do not count. */
void rpc__dg_sock_count_send_error(rpc_dg_sock_pool_elt_p_t sp, rpc_socket_error_t error);
/* Does a receive error, or a send error, count against the socket? */
boolean32 rpc__dg_sock_error_counts(rpc_socket_error_t error);
boolean32 rpc__dg_sock_send_error_counts(rpc_socket_error_t error);

/* Do the two addresses name the same host, whatever their ports? */
boolean32 rpc__dg_addr_same_host(const rpc_addr_t *a, const rpc_addr_t *b);

/* Receives one datagram from the socket into the element and checks it
 * (rpc__dg_pkt_check with this host's address test); true when the
 * element holds a usable packet. */
boolean32 recv_pkt(rpc_dg_sock_pool_elt_p_t sp, rpc_dg_recvq_elt_p_t rqe);
/* The most datagrams recv_pkts takes in one system call. */
#define RPC_C_DG_RECV_BATCH 8
/* Receives up to count (at most RPC_C_DG_RECV_BATCH) datagrams waiting on
 * the socket, in one system call, one into each element in turn, and
 * checks each as recv_pkt does: good[i] tells whether element i holds a
 * usable packet. The number received; 0 when none was waiting or the
 * receive failed. */
unsigned32 recv_pkts(rpc_dg_sock_pool_elt_p_t sp, rpc_dg_recvq_elt_p_t *rqes, unsigned32 count, boolean32 *good);
/* Is the sender one of this host's addresses (where forwarders live)? */
boolean32 rpc__dg_is_local_addr(const rpc_dg_addr_t *from);

void rpc__dg_xmit_pkt(rpc_socket_t sock, rpc_addr_p_t addr, const rpc_socket_iovec_t *iov, int iovlen,
                      boolean32 *sent);
void rpc__dg_xmit_hdr_only_pkt(rpc_socket_t sock, rpc_addr_p_t addr, const rpc_dg_pkt_hdr_t *hdrp,
                               unsigned32 ptype);
void rpc__dg_xmit_call_error_body_pkt(rpc_socket_t sock, rpc_addr_p_t addr, const rpc_dg_pkt_hdr_t *hdrp,
                                      unsigned32 ptype, unsigned32 errst);

struct rpc_dg_ccall_t;

/* Client binding flags. */
#define RPC_C_DG_BH_BOUND 0x1u        /* the version-1.5 bound flag */
#define RPC_C_DG_BH_IS_WAY_BINDING 0x2u /* made for who-are-you calls */

typedef struct rpc_dg_binding_client_t {
  rpc_binding_rep_t c;
  struct rpc_dg_ccall_t *ccall;
  unsigned32 server_boot;
  struct rpc_dg_binding_server_t *shand;
  struct rpc_dg_binding_client_t *maint_binding;
  unsigned32 flags;
} rpc_dg_binding_client_t, *rpc_dg_binding_client_p_t;

typedef struct rpc_dg_binding_server_t {
  rpc_binding_rep_t c;
  struct rpc_dg_binding_client_t *chand;
  struct rpc_dg_scall_t *scall;
} rpc_dg_binding_server_t, *rpc_dg_binding_server_p_t;

#define RPC_C_MEM_DG_CHAND 1
#define RPC_C_MEM_DG_SHAND 2

rpc_binding_rep_p_t rpc__dg_binding_alloc(boolean32 is_server, unsigned32 *status);
void rpc__dg_binding_init(rpc_binding_rep_p_t h, unsigned32 *status);
void rpc__dg_binding_reset(rpc_binding_rep_p_t h, unsigned32 *status);
void rpc__dg_binding_changed(rpc_binding_rep_p_t h, unsigned32 *status);
void rpc__dg_binding_free(rpc_binding_rep_p_t *h, unsigned32 *status);
void rpc__dg_binding_inq_addr(rpc_binding_rep_p_t h, rpc_addr_p_t *addr, unsigned32 *status);
void rpc__dg_binding_copy(rpc_binding_rep_p_t src, rpc_binding_rep_p_t dst, unsigned32 *status);
void rpc__dg_binding_cross_fork(rpc_binding_rep_p_t h, unsigned32 *status);
rpc_dg_binding_client_p_t rpc__dg_binding_srvr_to_client(rpc_dg_binding_server_p_t shand, unsigned32 *status);

/* The client-call layer's release of a binding's cached call (the binding
 * hands its call over; it is unlocked or freed there). Until a client-call
 * layer installs one, a binding never caches a call, and one found is a
 * broken invariant. */
typedef void (*rpc_dg_ccall_release_fn_t)(struct rpc_dg_ccall_t **ccall);
extern rpc_dg_ccall_release_fn_t rpc_g_dg_release_cached_ccall;

/* The datagram binding vector, in slot order; slot 6 (inq_client) is the
 * liveness layer's. */
extern rpc_protocol_binding_vector_t rpc_g_dg_binding_epv;

RPC_END_DECLS

#endif
