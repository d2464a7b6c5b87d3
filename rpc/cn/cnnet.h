// The connection-oriented protocol's network layer: its network vector
// (listen sockets of a protocol sequence, the accept the listener thread
// asks for, the liveness references, the version) and the socket work of
// associations (connect, close), with the Winsock-error-to-status table
// and the communication-failure predicate.
//
// The waits here (the connect, an association's reads and sends) poll the
// socket together with the thread's cancel wake-up, so a cancel ends them
// at once: the system's calls cannot be cancelled asynchronously.
#ifndef RPC_CN_CNNET_H
#define RPC_CN_CNNET_H

#include "rpc/cn/cnassoc.h"
#include "rpc/cnlimits.h"
#include "rpc/comprot.h"
#include "rpc/rpcbase.h"

RPC_BEGIN_DECLS

#define RPC_C_MEM_CN_SOCKETS 69
// The least receive buffering the protocol accepts.
#define RPC_C_CN_MIN_RCV_BUFFERING 1432
// Concurrent calls per listen socket.
#define RPC_C_CN_CALLS_PER_SOCKET 5

extern unsigned32 rpc_g_cn_sock_tx_bufsize;
extern unsigned32 rpc_g_cn_sock_rx_bufsize;

extern rpc_protocol_network_vector_t rpc_g_cn_network_epv;

// The limits of what a peer can make a server hold are public settings
// (rpc/cnlimits.h).
// Server connections open now, those given up among them until they end
// (global mutex; rpc/cn/cnconn.h).
extern unsigned32 rpc_g_cn_server_connections;

// Milliseconds on the monotonic clock, for the limits above.
long long rpc__cn_now_ms(void);
// Milliseconds of the runtime's time source (rpc/dce_time.h: the system's
// clock, or a test's fake one), which times a new connection's wait for a
// place at the total. How long a server connection has been idle is timed
// on the time the runtime ran (rpc__clock_ran_ms, rpc/rpcclock.h).
long long rpc__cn_source_ms(void);

void rpc__cn_network_use_protseq(unsigned32 pseq_id, unsigned32 max_calls, rpc_addr_p_t rpc_addr,
                                 const unsigned char *endpoint, unsigned32 *status);
unsigned_char_p_t rpc__cn_network_init_desc(rpc_socket_t *desc, boolean32 spawned, unsigned32 pseq_id,
                                            unsigned32 backlog, unsigned32 *status);
void rpc__cn_network_desc_inq_ep(rpc_socket_t desc, unsigned32 pseq_id, unsigned_char_p_t *endpoint,
                                 unsigned32 *status);
void rpc__cn_network_select_dispatch(rpc_socket_t desc, pointer_t priv_info, boolean32 is_active,
                                     unsigned32 *status);
// A connection accepted while the server has no place for it
// (rpc/cn/cnconn.h) waits, open and unread (its client's bind waiting in
// its socket), with those before it in the order they came, for a
// connection to give way or end: the first is asked about again at every
// tick of the runtime clock, and one that has waited rpc_g_cn_min_idle_ms
// is refused. A connection whose bind names the association group of a
// connection of its own host that was busy as it came and is idle now
// takes that one's place at once, whatever waits before it
// (rpc/cn/cnconn.h). At most RPC_C_CN_MAX_WAITING connections wait, a
// host's at most a quarter of them; with every place to wait taken, a new
// one takes the place of a waiting one by the rule of who gives way
// (rpc/compeer.h: of the host holding the most places, when it holds more
// than the new one's host would then hold, or that host holds none; its
// connection waiting longest, which is refused), else it is refused at
// once. A client connecting while a crowd of new idle connections fills
// the server so waits its turn instead of being refused, and a crowd of
// hosts keeping every place to wait keeps no other host out.
#define RPC_C_CN_MAX_WAITING 64
// A connection refused (beyond the waiting above, or its host at its
// bound) is told why before it closes: its bind is answered with a
// bind_nak whose provider reason is "local limit exceeded", which a client
// of this runtime reads as rpc_s_server_too_busy, so that it can tell a
// busy server from a dead one. The bind is read as it comes, never waited
// for: at once, then at every tick of the runtime clock for at most
// RPC_C_CN_REFUSING_MS (a client sends its bind as soon as it connects);
// the whole fragment is read before the close, so that nothing unread
// turns the close into a reset that would drop the nak. At most
// RPC_C_CN_MAX_REFUSING connections are held so, a host's at most a
// quarter of them; beyond, and a connection whose first bytes are no bind
// the server takes, or whose bind does not come within the time, is
// closed without a word, as is one the stopping server refuses.
#define RPC_C_CN_MAX_REFUSING 64
#define RPC_C_CN_REFUSING_MS 1000
// Closes every connection waiting or being refused (global mutex held):
// the server stops.
void rpc__cn_network_close_waiting(void);
// Connections waiting for a place (global mutex held; tests).
unsigned32 rpc__cn_network_waiting(void);
// Refused connections whose bind is awaited (global mutex held; tests).
unsigned32 rpc__cn_network_refusing(void);
// Entered and left with the global mutex held; released for the connect.
void rpc__cn_network_req_connect(rpc_addr_p_t rpc_addr, rpc_cn_assoc_p_t assoc, unsigned32 *status);
void rpc__cn_network_close_connect(rpc_cn_assoc_p_t assoc, unsigned32 *status);
void rpc__cn_network_inq_prot_vers(unsigned8 *prot_id, unsigned32 *version_major, unsigned32 *version_minor,
                                   unsigned32 *status);
void rpc__cn_network_serr_to_status(int serr, unsigned32 *status);
boolean32 rpc__cn_network_is_comm_failure(unsigned32 status);
void rpc__cn_socket_bufsize_set(unsigned32 txsize, unsigned32 rxsize, unsigned32 *status);
void rpc__cn_socket_bufsize_inq(unsigned32 *txsize, unsigned32 *rxsize, unsigned32 *status);

// Waits until the socket is ready for events (POLLIN or POLLOUT) or
// timeout_ms passes (-1: no limit), watching the calling thread's cancel
// wake-up: a cancel raises the cancel exception at once. A Winsock code: 0
// ready, 10060 time-out, or poll's error.
int rpc__cn_socket_wait(rpc_socket_t sock, short events, int timeout_ms);
// As rpc__cn_socket_wait, and ends with RPC_C_SOCKET_EINTR once the thread
// is woken (dce_pthread_wake_np) while *nudge, read atomically, is set.
int rpc__cn_socket_wait_nudged(rpc_socket_t sock, short events, int timeout_ms, const unsigned32 *nudge);

RPC_END_DECLS

#endif
