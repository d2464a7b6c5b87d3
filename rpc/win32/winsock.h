/* The socket layer: the runtime's only door to the system's sockets. Each
 * routine takes the runtime's own types (RPC addresses, iovectors), returns
 * a Winsock error code (0 for success; the system's errno values are mapped
 * by one table), repeats a call that was interrupted, applies the NetBIOS
 * endpoint convention and binds under the protocol sequence's port
 * restriction.
 *
 * Only the IP family reaches the system: Linux numbers its families
 * differently (its 17 is the raw packet family), so every other family is
 * refused with RPC_C_SOCKET_EAFNOSUPPORT before a socket is asked for.
 * Sockets are close-on-exec, sends never raise SIGPIPE, and waits use poll.
 * Failures leave a socket open; closing it is the caller's. */
#ifndef RPC_WIN32_WINSOCK_H
#define RPC_WIN32_WINSOCK_H

#include "rpc/comnaf.h"
#include "rpc/rpcbase.h"

RPC_BEGIN_DECLS

typedef int rpc_socket_error_t;

/* The Winsock codes the layer reports. */
#define RPC_C_SOCKET_OK 0
#define RPC_C_SOCKET_EINTR 10004
#define RPC_C_SOCKET_EBADF 10009
#define RPC_C_SOCKET_EACCES 10013
#define RPC_C_SOCKET_EFAULT 10014
#define RPC_C_SOCKET_EINVAL 10022
#define RPC_C_SOCKET_EMFILE 10024
#define RPC_C_SOCKET_EWOULDBLOCK 10035
#define RPC_C_SOCKET_EINPROGRESS 10036
#define RPC_C_SOCKET_EALREADY 10037
#define RPC_C_SOCKET_ENOTSOCK 10038
#define RPC_C_SOCKET_EDESTADDRREQ 10039
#define RPC_C_SOCKET_EMSGSIZE 10040
#define RPC_C_SOCKET_EPROTOTYPE 10041
#define RPC_C_SOCKET_ENOPROTOOPT 10042
#define RPC_C_SOCKET_EPROTONOSUPPORT 10043
#define RPC_C_SOCKET_ESOCKTNOSUPPORT 10044
#define RPC_C_SOCKET_EOPNOTSUPP 10045
#define RPC_C_SOCKET_EPFNOSUPPORT 10046
#define RPC_C_SOCKET_EAFNOSUPPORT 10047
#define RPC_C_SOCKET_EADDRINUSE 10048
#define RPC_C_SOCKET_EADDRNOTAVAIL 10049
#define RPC_C_SOCKET_ENETDOWN 10050
#define RPC_C_SOCKET_ENETUNREACH 10051
#define RPC_C_SOCKET_ENETRESET 10052
#define RPC_C_SOCKET_ECONNABORTED 10053
#define RPC_C_SOCKET_ECONNRESET 10054
#define RPC_C_SOCKET_ENOBUFS 10055
#define RPC_C_SOCKET_EISCONN 10056
#define RPC_C_SOCKET_ENOTCONN 10057
#define RPC_C_SOCKET_ESHUTDOWN 10058
#define RPC_C_SOCKET_ETIMEDOUT 10060
#define RPC_C_SOCKET_ECONNREFUSED 10061
#define RPC_C_SOCKET_ELOOP 10062
#define RPC_C_SOCKET_ENAMETOOLONG 10063
#define RPC_C_SOCKET_EHOSTDOWN 10064
#define RPC_C_SOCKET_EHOSTUNREACH 10065
#define RPC_C_SOCKET_ESYSCALL 10107 /* a system error without a Winsock counterpart */
#define RPC_C_SOCKET_HOST_NOT_FOUND 11001
#define RPC_C_SOCKET_TRY_AGAIN 11002
#define RPC_C_SOCKET_NO_RECOVERY 11003
#define RPC_C_SOCKET_NO_DATA 11004

/* The Winsock code of a system errno value. */
rpc_socket_error_t rpc__socket_error_of_errno(int error);

/* One element of a gather-send or scatter-receive. */
typedef struct rpc_socket_iovec_t {
  unsigned8 *base;
  unsigned32 len;
} rpc_socket_iovec_t, *rpc_socket_iovec_p_t;

/* A set of sockets as Winsock's select takes it. */
#define RPC_C_SOCKET_SET_SIZE 64
typedef struct rpc_socket_fd_set_t {
  unsigned32 fd_count;
  rpc_socket_t fd_array[RPC_C_SOCKET_SET_SIZE];
} rpc_socket_fd_set_t;

/* A wait's limit. */
typedef struct rpc_socket_timeval_t {
  signed32 tv_sec;
  signed32 tv_usec;
} rpc_socket_timeval_t;

/* No other lock-trace cell: null. */
unsigned16 *rpc__socket_get_trace_cell(void);

/* A socket of the protocol sequence's family, type and network protocol,
 * lingering switched off. */
rpc_socket_error_t rpc__socket_open(unsigned32 protseq_id, rpc_socket_t *sock);
/* A socket of a family, type and protocol. On the IPX family, SPX and a
 * stream of protocol 0 are refused with RPC_C_SOCKET_EINVAL and protocol 0
 * of a datagram socket becomes IPX; every family but IP is then refused
 * with RPC_C_SOCKET_EAFNOSUPPORT. */
rpc_socket_error_t rpc__socket_open_basic(unsigned32 naf_id, unsigned32 socket_type, unsigned32 protocol_id,
                                          rpc_socket_t *sock);
rpc_socket_error_t rpc__socket_close(rpc_socket_t sock);
/* Binds to the address. Under a port restriction an address without
 * endpoint is bound to the next restricted ports in turn, up to the
 * restriction's number of tries; none bound: RPC_C_SOCKET_EADDRINUSE. The
 * address keeps its empty endpoint. */
rpc_socket_error_t rpc__socket_bind(rpc_socket_t sock, rpc_addr_p_t addr);
rpc_socket_error_t rpc__socket_connect(rpc_socket_t sock, rpc_addr_p_t addr);
/* Accepts a connection; the peer's address into addr when given. */
rpc_socket_error_t rpc__socket_accept(rpc_socket_t sock, rpc_addr_p_t addr, rpc_socket_t *new_sock);
rpc_socket_error_t rpc__socket_listen(rpc_socket_t sock, unsigned32 backlog);
/* Sends the elements in order as one message (one datagram), to addr or,
 * without one, on the connected socket; *cc the bytes sent. */
rpc_socket_error_t rpc__socket_sendmsg(rpc_socket_t sock, const rpc_socket_iovec_t *iov, int iov_count,
                                       rpc_addr_p_t addr, int *cc);
/* Sends each element as a datagram of its own to addr, as many as the
 * system takes, in order; *sent the datagrams that went (whole: a datagram
 * goes whole or not at all). The error is the first one that did not go's,
 * RPC_C_SOCKET_OK when all went. */
rpc_socket_error_t rpc__socket_sendmmsg(rpc_socket_t sock, const rpc_socket_iovec_t *packets, int count,
                                        rpc_addr_p_t addr, int *sent);
/* Receives one datagram into buf; the sender's address into from (its len
 * never more than the record holds); *cc the bytes received. */
rpc_socket_error_t rpc__socket_recvfrom(rpc_socket_t sock, unsigned8 *buf, int len, rpc_addr_p_t from,
                                        int *cc);
/* Receives one message scattered over the elements in order. */
rpc_socket_error_t rpc__socket_recvmsg(rpc_socket_t sock, const rpc_socket_iovec_t *iov, int iov_count,
                                       rpc_addr_p_t addr, int *cc);
/* The socket's local name into addr: never more bytes than addr->len says
 * it holds; a name longer than 16 bytes that does not fit fails with
 * RPC_C_SOCKET_EFAULT. */
rpc_socket_error_t rpc__socket_inq_endpoint(rpc_socket_t sock, rpc_addr_p_t addr);
rpc_socket_error_t rpc__socket_set_broadcast(rpc_socket_t sock);
/* Sets nothing; reports 4096 and 4096. */
rpc_socket_error_t rpc__socket_set_bufs(rpc_socket_t sock, unsigned32 tx_size, unsigned32 rx_size,
                                        unsigned32 *new_tx_size, unsigned32 *new_rx_size);
rpc_socket_error_t rpc__socket_set_nbio(rpc_socket_t sock);
rpc_socket_error_t rpc__socket_set_close_on_exec(rpc_socket_t sock);
rpc_socket_error_t rpc__socket_inq_peer_endpoint(rpc_socket_t sock, rpc_addr_p_t addr);
/* The socket's type (1 stream, 2 datagram). */
rpc_socket_error_t rpc__socket_get_if_id(rpc_socket_t sock, unsigned32 *network_if_id);
rpc_socket_error_t rpc__socket_set_keepalive(rpc_socket_t sock);
/* Waits until the socket can be written without blocking, at most the
 * limit (none: without limit); RPC_C_SOCKET_ETIMEDOUT when it ran out. */
rpc_socket_error_t rpc__socket_nowriteblock_wait(rpc_socket_t sock, const rpc_socket_timeval_t *timeout);
/* The local socket address (*len: the buffer's size in, the bytes out); an
 * IP any-address is replaced by the first address of the host's name. */
rpc_socket_error_t rpc__socket_inq_host_addr(rpc_socket_t sock, rpc_sockaddr_t *sa, unsigned32 *len);
/* Binds the socket to the IP any-address when it is not bound, then gives
 * 255.255.255.255 with the socket's local port. */
rpc_socket_error_t rpc__socket_inq_broadcast_addr(rpc_socket_t sock, rpc_sockaddr_t *sa, unsigned32 *len);
/* One poll of the sets' sockets; each set keeps only its ready sockets and
 * *ready counts them all. */
rpc_socket_error_t rpc__socket_select(unsigned32 count, rpc_socket_fd_set_t *read_set,
                                      rpc_socket_fd_set_t *write_set, rpc_socket_fd_set_t *except_set,
                                      pointer_t unused, unsigned16 *ready);
/* Host and service entries, kept per thread until its next call. */
struct hostent;
struct servent;
rpc_socket_error_t rpc__socket_gethostbyname(struct hostent **entry, const char *name);
rpc_socket_error_t rpc__socket_getservbyname(const char *name, const char *protocol, struct servent **entry);
rpc_socket_error_t rpc__socket_sendto(rpc_socket_t sock, const unsigned8 *buf, int len, int flags,
                                      const rpc_sockaddr_t *to, unsigned32 to_len);
/* Receives up to count datagrams waiting on the socket, one into each
 * buffer, with recvmmsg's flags; the number received or -1 (errno set).
 * For each: lens[i] its length (with MSG_TRUNC, the datagram's own length
 * even when longer than the buffer), its sender into froms[i] with
 * from_lens[i] bytes (never more than the record holds). */
int rpc__socket_recvmmsg_std(rpc_socket_t sock, const rpc_socket_iovec_t *buffers, int count, int flags,
                             rpc_sockaddr_t *const *froms, unsigned32 *const *from_lens, int *lens);
/* recvfrom's own result: the bytes received or -1. */
int rpc__socket_recvfrom_std(rpc_socket_t sock, unsigned8 *buf, int len, int flags, rpc_sockaddr_t *from,
                             unsigned32 *from_len);

RPC_END_DECLS

#endif
