/* The datagram socket pool, receiving and sending datagrams (with the
 * count of a socket's own errors and the host test for relayed packets),
 * and the datagram binding records. What a received datagram holds is
 * checked by the packet codec (dgpkt.cpp), which makes no system call. */
#include "rpc/dg/dgsock.h"

#include <arpa/inet.h>
#include <errno.h>
#include <ifaddrs.h>
#include <string.h>
#include <thread>

#include <netinet/in.h>
#include <sys/socket.h>

#include "rpc/cominit.h"
#include "rpc/dg/dglive.h"
#include "rpc/comnet.h"
#include "rpc/rpcdbg.h"
#include "rpc/rpcmem.h"
#include "rpc/rpcmutex.h"
#include "rpc/rpcsts.h"

rpc_dg_ccall_release_fn_t rpc_g_dg_release_cached_ccall;

namespace {

struct SockPool {
  dce_pthread_mutex_t mutex = nullptr;
  rpc_dg_sock_pool_elt_p_t head = nullptr;
  unsigned32 count = 0;
};

SockPool &sock_pool() {
  static SockPool pool;
  return pool;
}

void ensure_mutex() {
  if (!sock_pool().mutex) RPC_MUTEX_INIT(sock_pool().mutex);
}

/* Pool mutex held. */
void unlink_elt(rpc_dg_sock_pool_elt_p_t sp) {
  for (rpc_dg_sock_pool_elt_p_t *p = &sock_pool().head; *p; p = &(*p)->next)
    if (*p == sp) {
      *p = sp->next;
      sock_pool().count--;
      return;
    }
}

/* Pool mutex held. */
void sock_free(rpc_dg_sock_pool_elt_p_t *spp) {
  rpc_dg_sock_pool_elt_p_t sp = *spp;
  rpc_socket_error_t error = rpc__socket_close(sp->sock);
  if (error != RPC_C_SOCKET_OK)
    RPC_DBG_PRINTF(rpc_es_dbg_general, 1, ("(sock_free) Error closing socket %d, error=%d", sp->sock, error));
  unlink_elt(sp);
  if (sp->brd_addrs) {
    unsigned32 st;
    rpc__naf_addr_vector_free(&sp->brd_addrs, &st);
  }
  rpc__mem_free(sp, RPC_C_MEM_DG_SOCK_POOL_ELT);
  *spp = nullptr;
}

void use_protseq(boolean32 is_server, unsigned32 pseq_id, rpc_addr_p_t addr, const unsigned char *endpoint,
                 rpc_dg_sock_pool_elt_p_t *spp, unsigned32 *status) {
  ensure_mutex();
  *spp = nullptr;
  RPC_MUTEX_LOCK(sock_pool().mutex);
  if (!is_server) {
    for (rpc_dg_sock_pool_elt_p_t sp = sock_pool().head; sp; sp = sp->next) {
      if ((sp->flags & (RPC_C_DG_SOCK_IS_SERVER | RPC_C_DG_SOCK_IS_DISABLED)) || sp->pseq_id != pseq_id) continue;
      RPC_DBG_PRINTF(rpc_es_dbg_general, 2, ("(use_protseq) Reusing an existing socket"));
      sp->refcnt++;
      RPC_MUTEX_UNLOCK(sock_pool().mutex);
      *spp = sp;
      *status = rpc_s_ok;
      return;
    }
  }
  rpc_socket_t sock;
  rpc_socket_error_t error = rpc__socket_open(pseq_id, &sock);
  if (error != RPC_C_SOCKET_OK) {
    RPC_DBG_PRINTF(rpc_es_dbg_general, 1, ("(use_protseq) Can't create socket, error=%d", error));
    RPC_MUTEX_UNLOCK(sock_pool().mutex);
    *status = rpc_s_cant_create_socket;
    return;
  }
  addr->rpc_protseq_id = pseq_id;
  error = rpc__socket_bind(sock, addr);
  if (error != RPC_C_SOCKET_OK) {
    RPC_DBG_PRINTF(rpc_es_dbg_general, 1, ("(use_protseq) Can't bind socket, error=%d", error));
    rpc__socket_close(sock);
    RPC_MUTEX_UNLOCK(sock_pool().mutex);
    *status = rpc_s_cant_bind_socket;
    return;
  }
  unsigned32 sndbuf = 0, rcvbuf = 0;
  error = rpc__socket_set_bufs(sock, RPC_C_DG_SOCK_DESIRED_SNDBUF, RPC_C_DG_SOCK_DESIRED_RCVBUF, &sndbuf, &rcvbuf);
  if (error != RPC_C_SOCKET_OK)
    RPC_DBG_PRINTF(rpc_es_dbg_general, 1, ("(use_protseq) WARNING: Can't set socket bufs, error=%d", error));
  rpc__socket_set_nbio(sock);
  rpc__socket_set_close_on_exec(sock);
  rpc_dg_sock_pool_elt_p_t sp = static_cast<rpc_dg_sock_pool_elt_p_t>(
      rpc__mem_alloc(sizeof(rpc_dg_sock_pool_elt_t), RPC_C_MEM_DG_SOCK_POOL_ELT));
  memset(sp, 0, sizeof *sp);
  sp->sock = sock;
  sp->rcvbuf = rcvbuf;
  sp->pseq_id = pseq_id;
  sp->refcnt = 2;
  sp->flags = is_server ? RPC_C_DG_SOCK_IS_SERVER : 0;
  sp->next = sock_pool().head;
  sock_pool().head = sp;
  sock_pool().count++;
  sp->refcnt++; /* the caller's */
  RPC_MUTEX_UNLOCK(sock_pool().mutex);
  rpc__network_add_claimed_desc(sock, is_server, endpoint == nullptr, pseq_id, sp,
                                is_server ? nullptr : &sp->reader_claim, status);
  if (*status != rpc_s_ok) {
    RPC_MUTEX_LOCK(sock_pool().mutex);
    sock_free(&sp);
    RPC_MUTEX_UNLOCK(sock_pool().mutex);
    return;
  }
  *spp = sp;
}

}  // namespace

void rpc__dg_network_sock_init(void) {
  ensure_mutex();
}

unsigned32 rpc__dg_network_sock_count(void) {
  ensure_mutex();
  RPC_MUTEX_LOCK(sock_pool().mutex);
  unsigned32 n = sock_pool().count;
  RPC_MUTEX_UNLOCK(sock_pool().mutex);
  return n;
}

void rpc__dg_network_use_protseq_sv(unsigned32 pseq_id, rpc_addr_p_t addr, const unsigned char *endpoint,
                                    rpc_dg_sock_pool_elt_p_t *sp, unsigned32 *status) {
  use_protseq(true, pseq_id, addr, endpoint, sp, status);
}

void rpc__dg_network_use_protseq(unsigned32 pseq_id, unsigned32, rpc_addr_p_t addr, const unsigned char *endpoint,
                                 unsigned32 *status) {
  rpc_dg_sock_pool_elt_p_t sp;
  use_protseq(true, pseq_id, addr, endpoint, &sp, status);
  if (*status == rpc_s_ok) rpc__dg_network_sock_release(&sp);
}

rpc_dg_sock_pool_elt_p_t rpc__dg_network_client_sock(unsigned32 pseq_id) {
  if (pseq_id >= RPC_C_PROTSEQ_ID_MAX) return nullptr;
  rpc_addr_t addr;
  memset(&addr, 0, sizeof addr);
  addr.rpc_protseq_id = pseq_id;
  addr.len = 16;
  addr.sa.family = static_cast<unsigned16>(rpc_g_protseq_id[pseq_id].naf_id);
  rpc_dg_sock_pool_elt_p_t sp;
  unsigned32 st;
  use_protseq(false, pseq_id, &addr, nullptr, &sp, &st);
  return sp;
}

void rpc__dg_ip_udp_client_sock_init(unsigned32 *status) {
  rpc_dg_sock_pool_elt_p_t sp = rpc__dg_network_client_sock(RPC_C_PROTSEQ_ID_NCADG_IP_UDP);
  if (!sp) {
    *status = rpc_s_cant_bind_socket;
    return;
  }
  rpc__dg_network_sock_release(&sp); /* the pool and the listener keep it */
  *status = rpc_s_ok;
}

namespace {

/* Marks the socket disabled; false when it was already. */
bool mark_disabled(rpc_dg_sock_pool_elt_p_t sp) {
  ensure_mutex();
  RPC_MUTEX_LOCK(sock_pool().mutex);
  if (sp->flags & RPC_C_DG_SOCK_IS_DISABLED) {
    RPC_MUTEX_UNLOCK(sock_pool().mutex);
    return false;
  }
  RPC_DBG_PRINTF(rpc_es_dbg_general, 1, ("(rpc__dg_network_disable_desc) Disabing socket, error=%d", sp->sock));
  // The listener reads the flags without the pool lock.
  __atomic_fetch_or(&sp->flags, RPC_C_DG_SOCK_IS_DISABLED, __ATOMIC_RELAXED);
  RPC_MUTEX_UNLOCK(sock_pool().mutex);
  return true;
}

/* Takes the socket out of the listener (waiting until the listener lets
 * go of it) and drops the pool's reference. */
void leave_listener(rpc_dg_sock_pool_elt_p_t sp) {
  unsigned32 st;
  rpc__network_remove_desc(sp->sock, &st);
  rpc__dg_network_sock_release(&sp);
}

}  // namespace

void rpc__dg_network_disable_desc(rpc_dg_sock_pool_elt_p_t sp) {
  if (mark_disabled(sp)) leave_listener(sp);
}

void rpc__dg_network_disable_desc_nowait(rpc_dg_sock_pool_elt_p_t sp) {
  /* A disabled socket's packets are no longer dispatched; the helper
   * holds no lock while it waits for the listener. */
  if (mark_disabled(sp)) std::thread(leave_listener, sp).detach();
}

void rpc__dg_network_sock_reference(rpc_dg_sock_pool_elt_p_t sp) {
  RPC_MUTEX_LOCK(sock_pool().mutex);
  sp->refcnt++;
  RPC_MUTEX_UNLOCK(sock_pool().mutex);
}

void rpc__dg_network_sock_release(rpc_dg_sock_pool_elt_p_t *spp) {
  RPC_MUTEX_LOCK(sock_pool().mutex);
  rpc_dg_sock_pool_elt_p_t sp = *spp;
  if (--sp->refcnt == 1) sock_free(&sp);
  RPC_MUTEX_UNLOCK(sock_pool().mutex);
  *spp = nullptr;
}

void rpc__dg_network_sock_fork_handler(unsigned32 stage) {
  if (stage != 3) return;
  ensure_mutex();
  RPC_MUTEX_LOCK(sock_pool().mutex);
  while (sock_pool().head) {
    rpc_dg_sock_pool_elt_p_t sp = sock_pool().head;
    sock_free(&sp);
  }
  RPC_MUTEX_UNLOCK(sock_pool().mutex);
}

boolean32 rpc__dg_addr_same_host(const rpc_addr_t *a, const rpc_addr_t *b) {
  const sockaddr *sa = reinterpret_cast<const sockaddr *>(&a->sa);
  const sockaddr *sb = reinterpret_cast<const sockaddr *>(&b->sa);
  if (sa->sa_family != sb->sa_family) return false;
  if (sa->sa_family == AF_INET)
    return reinterpret_cast<const sockaddr_in *>(sa)->sin_addr.s_addr ==
           reinterpret_cast<const sockaddr_in *>(sb)->sin_addr.s_addr;
  if (sa->sa_family == AF_INET6)
    return memcmp(&reinterpret_cast<const sockaddr_in6 *>(sa)->sin6_addr,
                  &reinterpret_cast<const sockaddr_in6 *>(sb)->sin6_addr, sizeof(in6_addr)) == 0;
  return false;
}

/* ---- Receiving and sending ---- */

namespace {

/* Is the address one of this host's? Forwarded packets are honoured only
 * from there: a forwarder is a local endpoint mapper, and anyone else
 * naming a "first sender" could make a server answer a third party. */
bool is_local_address(const rpc_dg_addr_t &from) {
  if (from.a.len < sizeof(struct sockaddr_in) || from.a.len > RPC_C_DG_ADDR_MAX) return false;
  if (from.a.sa.family != AF_INET) return false;
  struct sockaddr_in sin;
  memcpy(&sin, &from.a.sa, sizeof sin);
  unsigned32 host = ntohl(sin.sin_addr.s_addr);
  if ((host >> 24) == 127) return true;
  struct ifaddrs *list = nullptr;
  if (getifaddrs(&list) != 0) return false;
  bool found = false;
  for (struct ifaddrs *i = list; i && !found; i = i->ifa_next) {
    if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
    const struct sockaddr_in *mine = reinterpret_cast<const struct sockaddr_in *>(i->ifa_addr);
    found = mine->sin_addr.s_addr == sin.sin_addr.s_addr;
  }
  freeifaddrs(list);
  return found;
}

void count_sent(unsigned32 ptype) {
  RPC_DG_STATS_INCR(pkts_sent);
  if (ptype <= RPC_C_DG_PT_MAX_TYPE) RPC_DG_STATS_INCR(pstats[ptype].sent);
}

}  // namespace

boolean32 rpc__dg_is_local_addr(const rpc_dg_addr_t *from) {
  return is_local_address(*from);
}

boolean32 rpc__dg_sock_error_counts(rpc_socket_error_t error) {
  switch (error) {
    /* A full or empty buffer, an interruption, a datagram too big, and
     * what the system reports about a peer or a route, are not the
     * socket's own failures. */
    case RPC_C_SOCKET_OK:
    case RPC_C_SOCKET_EWOULDBLOCK:
    case RPC_C_SOCKET_EINTR:
    case RPC_C_SOCKET_EMSGSIZE:
    case RPC_C_SOCKET_ECONNREFUSED:
    case RPC_C_SOCKET_ECONNRESET:
    case RPC_C_SOCKET_ECONNABORTED:
    case RPC_C_SOCKET_EHOSTUNREACH:
    case RPC_C_SOCKET_ENETUNREACH:
    case RPC_C_SOCKET_EHOSTDOWN:
    case RPC_C_SOCKET_ENETDOWN:
    case RPC_C_SOCKET_ENETRESET:
    case RPC_C_SOCKET_ETIMEDOUT:
    case RPC_C_SOCKET_ENOBUFS:
    case RPC_C_SOCKET_EACCES:
    case RPC_C_SOCKET_EADDRNOTAVAIL:
      return false;
    default:
      return true;
  }
}

boolean32 rpc__dg_sock_send_error_counts(rpc_socket_error_t error) {
  /* What a send to one destination fails with says nothing of the next
   * send to another. On an unconnected UDP socket the system answers for
   * the destination and the way to it with: EINVAL (port 0, an address too
   * short), EAFNOSUPPORT (another family), EDESTADDRREQ (none), EACCES (a
   * broadcast address without the broadcast option; EPERM, which the
   * socket layer reports as EACCES: a firewall's or a security policy's
   * refusal), ENETUNREACH, EHOSTUNREACH, ENETDOWN, EHOSTDOWN,
   * EADDRNOTAVAIL (no route, no usable source address), ECONNREFUSED,
   * ECONNRESET (and EPIPE), ENETRESET, ETIMEDOUT, ECONNABORTED (what an
   * earlier datagram's error report left), and EMSGSIZE (a datagram too big
   * for the path); and for a passing shortage with EWOULDBLOCK, ENOBUFS
   * (ENOMEM) or EINTR. None of these count. The socket's own are EBADF,
   * ENOTSOCK, EFAULT, EOPNOTSUPP, EISCONN, ENOTCONN, ESHUTDOWN and any
   * error the socket layer has no name for: these count, as on receive. */
  switch (error) {
    case RPC_C_SOCKET_EINVAL:
    case RPC_C_SOCKET_EAFNOSUPPORT:
    case RPC_C_SOCKET_EDESTADDRREQ:
      return false;
    default:
      return rpc__dg_sock_error_counts(error);
  }
}

namespace {

/* True when the error is the one that disables the socket. */
bool count_error(rpc_dg_sock_pool_elt_p_t sp, rpc_socket_error_t error, bool send) {
  /* The listener's receives and the calls' sends count on one socket from
   * different threads, so the count is kept with atomic operations. */
  if (error == RPC_C_SOCKET_OK) {
    if (__atomic_load_n(&sp->error_cnt, __ATOMIC_RELAXED) != 0) __atomic_store_n(&sp->error_cnt, 0, __ATOMIC_RELAXED);
    return false;
  }
  if (!(send ? rpc__dg_sock_send_error_counts(error) : rpc__dg_sock_error_counts(error))) return false;
  const unsigned8 count = __atomic_add_fetch(&sp->error_cnt, 1, __ATOMIC_RELAXED);
  return count >= RPC_C_DG_MAX_RECV_ERRORS;
}

}  // namespace

void rpc__dg_sock_count_error(rpc_dg_sock_pool_elt_p_t sp, rpc_socket_error_t error) {
  if (count_error(sp, error, false)) rpc__dg_network_disable_desc(sp);
}

void rpc__dg_sock_count_send_error(rpc_dg_sock_pool_elt_p_t sp, rpc_socket_error_t error) {
  if (count_error(sp, error, true)) rpc__dg_network_disable_desc_nowait(sp);
}

namespace {

/* What is done with a datagram received into the element: n its length
 * (the datagram's own, however much the buffer held) or -1 with the
 * error, from_len the sender address's length. True when the element
 * holds a usable packet. */
bool take_received(rpc_dg_sock_pool_elt_p_t sp, rpc_dg_recvq_elt_p_t rqe, int n, rpc_socket_error_t error,
                   unsigned32 from_len) {
  rqe->from.a.len = n < 0 ? 0 : from_len;
  if (n >= 0 && rqe->from.a.sa.family == RPC_C_NAF_ID_NB && from_len == RPC_C_DG_ADDR_MAX) {
    unsigned8 *last = reinterpret_cast<unsigned8 *>(&rqe->from.a.sa) + RPC_C_DG_ADDR_MAX - 1;
    *last = *last == 0 ? 255 : *last == 255 ? 0 : *last;
  }
  if (RPC_DBG(rpc_es_dbg_general, 1)) {
    char text[INET_ADDRSTRLEN] = "";
    int port = 0;
    if (n >= 0 && rqe->from.a.sa.family == AF_INET && from_len >= sizeof(struct sockaddr_in)) {
      struct sockaddr_in sin;
      memcpy(&sin, &rqe->from.a.sa, sizeof sin);
      inet_ntop(AF_INET, &sin.sin_addr, text, sizeof text);
      port = ntohs(sin.sin_port);
    }
    RPC_DBG_PRINTF(rpc_es_dbg_general, 1, ("(recv_pkt) received on s=%d from %s[%d]\n", sp->sock, text, port));
  }
  rpc__dg_sock_count_error(sp, error);
  if (n < 0) {
    rqe->pkt_len = 0;
    if (error == RPC_C_SOCKET_EWOULDBLOCK)
      RPC_DBG_PRINTF(rpc_es_dbg_dg_pkt, 5, ("(recv_pkt) recvfrom (sock %d) returned EWOULDBLOCK\n", sp->sock));
    else
      RPC_DBG_PRINTF(rpc_es_dbg_general, 1,
                     ("(recv_pkt) recvfrom (sock %d) recv_len = %d, error = %d\n", sp->sock, n, error));
    return false;
  }
  if (n > RPC_C_DG_MAX_PKT_SIZE) {
    rqe->pkt_len = 0;
    RPC_DBG_PRINTF(rpc_es_dbg_general, 1,
                   ("(recv_pkt) recvfrom (sock %d) recv_len = %d, error = %d\n", sp->sock, n, RPC_C_SOCKET_EMSGSIZE));
    return false;
  }
  rqe->pkt_len = static_cast<unsigned16>(n);
  return rpc__dg_pkt_check(rqe, rpc__dg_is_local_addr);
}

}  // namespace

boolean32 recv_pkt(rpc_dg_sock_pool_elt_p_t sp, rpc_dg_recvq_elt_p_t rqe) {
  rqe->from.a.rpc_protseq_id = sp->pseq_id;
  unsigned32 from_len = RPC_C_DG_ADDR_MAX;
  /* MSG_TRUNC gives the datagram's real length: one longer than the buffer
   * is dropped rather than taken cut short. */
  int n = rpc__socket_recvfrom_std(sp->sock, rqe->pkt, RPC_C_DG_MAX_PKT_SIZE, MSG_TRUNC | MSG_DONTWAIT,
                                   &rqe->from.a.sa, &from_len);
  rpc_socket_error_t error = n < 0 ? rpc__socket_error_of_errno(errno) : RPC_C_SOCKET_OK;
  return take_received(sp, rqe, n, error, from_len);
}

unsigned32 recv_pkts(rpc_dg_sock_pool_elt_p_t sp, rpc_dg_recvq_elt_p_t *rqes, unsigned32 count, boolean32 *good) {
  if (count == 0) return 0;
  if (count > RPC_C_DG_RECV_BATCH) count = RPC_C_DG_RECV_BATCH;
  rpc_socket_iovec_t buffers[RPC_C_DG_RECV_BATCH];
  rpc_sockaddr_t *froms[RPC_C_DG_RECV_BATCH];
  unsigned32 from_len[RPC_C_DG_RECV_BATCH];
  unsigned32 *from_lens[RPC_C_DG_RECV_BATCH];
  int lens[RPC_C_DG_RECV_BATCH];
  for (unsigned32 i = 0; i < count; i++) {
    rqes[i]->from.a.rpc_protseq_id = sp->pseq_id;
    buffers[i].base = rqes[i]->pkt;
    buffers[i].len = RPC_C_DG_MAX_PKT_SIZE;
    froms[i] = &rqes[i]->from.a.sa;
    from_len[i] = RPC_C_DG_ADDR_MAX;
    from_lens[i] = &from_len[i];
  }
  /* As recv_pkt: MSG_TRUNC gives each datagram's real length. */
  int n = rpc__socket_recvmmsg_std(sp->sock, buffers, static_cast<int>(count), MSG_TRUNC | MSG_DONTWAIT, froms,
                                   from_lens, lens);
  if (n <= 0) {
    rpc_socket_error_t error = n < 0 ? rpc__socket_error_of_errno(errno) : RPC_C_SOCKET_EWOULDBLOCK;
    take_received(sp, rqes[0], -1, error, 0);
    return 0;
  }
  for (int i = 0; i < n; i++) good[i] = take_received(sp, rqes[i], lens[i], RPC_C_SOCKET_OK, from_len[i]);
  return static_cast<unsigned32>(n);
}

void rpc__dg_xmit_pkt(rpc_socket_t sock, rpc_addr_p_t addr, const rpc_socket_iovec_t *iov, int iovlen,
                      boolean32 *sent) {
  int total = 0;
  for (int i = 0; i < iovlen; i++) total += static_cast<int>(iov[i].len);
  int cc = 0;
  rpc_socket_error_t error = rpc__socket_sendmsg(sock, iov, iovlen, addr, &cc);
  count_sent(iovlen > 0 && iov[0].len > 1 ? iov[0].base[1] & 0x1Fu : RPC_C_DG_PT_COUNT);
  *sent = error == RPC_C_SOCKET_OK && cc == total;
  if (!*sent)
    RPC_DBG_PRINTF(rpc_es_dbg_general, 1,
                   ("(rpc__dg_xmit_pkt) sendmsg failed, sendcc = %d, sentcc = %d, error = %d\n", total, cc, error));
}

namespace {

void prepare_hdr(rpc_dg_pkt_hdr_t *hdr, const rpc_dg_pkt_hdr_t *proto, unsigned32 ptype, unsigned16 len) {
  *hdr = *proto;
  hdr->rpc_vers = RPC_C_DG_PROTO_VERS;
  hdr->ptype = static_cast<unsigned8>(ptype);
  hdr->flags = 0;
  hdr->flags2 = 0;
  hdr->drep[0] = 0x10;
  hdr->drep[1] = 0;
  hdr->drep[2] = 0;
  hdr->len = len;
}

}  // namespace

void rpc__dg_xmit_hdr_only_pkt(rpc_socket_t sock, rpc_addr_p_t addr, const rpc_dg_pkt_hdr_t *hdrp,
                               unsigned32 ptype) {
  rpc_dg_pkt_hdr_t hdr;
  prepare_hdr(&hdr, hdrp, ptype, 0);
  rpc_socket_iovec_t iov = {reinterpret_cast<unsigned8 *>(&hdr), RPC_C_DG_PKT_HDR_SIZE};
  boolean32 sent;
  rpc__dg_xmit_pkt(sock, addr, &iov, 1, &sent);
}

void rpc__dg_xmit_call_error_body_pkt(rpc_socket_t sock, rpc_addr_p_t addr, const rpc_dg_pkt_hdr_t *hdrp,
                                      unsigned32 ptype, unsigned32 errst) {
  rpc_dg_pkt_hdr_t hdr;
  prepare_hdr(&hdr, hdrp, ptype, RPC_C_DG_ERROR_BODY_SIZE);
  unsigned8 body[RPC_C_DG_ERROR_BODY_SIZE];
  memcpy(body, &errst, sizeof body); /* this side's order is the drep's */
  rpc_socket_iovec_t iov[2] = {{reinterpret_cast<unsigned8 *>(&hdr), RPC_C_DG_PKT_HDR_SIZE},
                               {body, RPC_C_DG_ERROR_BODY_SIZE}};
  boolean32 sent;
  rpc__dg_xmit_pkt(sock, addr, iov, 2, &sent);
  RPC_DBG_PRINTF(rpc_es_dbg_general, 1,
                 ("(rpc__dg_xmit_call_error_body_pkt) \"%s\" - st 0x%x sent\n", rpc__dg_pkt_name(ptype), errst));
}

/* ---- Bindings ---- */

namespace {

void release_cached_ccall(rpc_dg_binding_client_p_t h) {
  if (!h->ccall) return;
  if (!rpc_g_dg_release_cached_ccall) RPC_FATAL("rpc_g_dg_release_cached_ccall != NULL");
  rpc_g_dg_release_cached_ccall(&h->ccall);
  h->ccall = nullptr;
}

}  // namespace

rpc_binding_rep_p_t rpc__dg_binding_alloc(boolean32 is_server, unsigned32 *status) {
  size_t size = is_server ? sizeof(rpc_dg_binding_server_t) : sizeof(rpc_dg_binding_client_t);
  void *p = rpc__mem_alloc(size, is_server ? RPC_C_MEM_DG_SHAND : RPC_C_MEM_DG_CHAND);
  if (!p) {
    *status = rpc_s_no_memory;
    return nullptr;
  }
  memset(p, 0, size);
  *status = rpc_s_ok;
  return static_cast<rpc_binding_rep_p_t>(p);
}

void rpc__dg_binding_init(rpc_binding_rep_p_t h, unsigned32 *status) {
  if (h->is_server) {
    rpc_dg_binding_server_p_t s = reinterpret_cast<rpc_dg_binding_server_p_t>(h);
    s->chand = nullptr;
    s->scall = nullptr;
  } else {
    rpc_dg_binding_client_p_t c = reinterpret_cast<rpc_dg_binding_client_p_t>(h);
    c->ccall = nullptr;
    c->server_boot = 0;
    c->shand = nullptr;
    c->maint_binding = nullptr;
    c->flags &= ~RPC_C_DG_BH_IS_WAY_BINDING;
  }
  *status = rpc_s_ok;
}

void rpc__dg_binding_reset(rpc_binding_rep_p_t h, unsigned32 *status) {
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  if (!h->is_server) {
    rpc_dg_binding_client_p_t c = reinterpret_cast<rpc_dg_binding_client_p_t>(h);
    c->server_boot = 0;
    release_cached_ccall(c);
  }
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  *status = rpc_s_ok;
}

void rpc__dg_binding_changed(rpc_binding_rep_p_t h, unsigned32 *status) {
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  if (!h->is_server) release_cached_ccall(reinterpret_cast<rpc_dg_binding_client_p_t>(h));
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  *status = rpc_s_ok;
}

void rpc__dg_binding_free(rpc_binding_rep_p_t *h, unsigned32 *status) {
  rpc_binding_rep_p_t b = *h;
  if (b->is_server) {
    rpc__mem_free(b, RPC_C_MEM_DG_SHAND);
  } else {
    release_cached_ccall(reinterpret_cast<rpc_dg_binding_client_p_t>(b));
    rpc__mem_free(b, RPC_C_MEM_DG_CHAND);
  }
  *h = nullptr;
  *status = rpc_s_ok;
}

void rpc__dg_binding_inq_addr(rpc_binding_rep_p_t, rpc_addr_p_t *, unsigned32 *) {
  RPC_FATAL("rpc__dg_binding_inq_addr not implemented");
}

void rpc__dg_binding_copy(rpc_binding_rep_p_t src, rpc_binding_rep_p_t dst, unsigned32 *status) {
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  if (!src->is_server && !dst->is_server) {
    rpc_dg_binding_client_p_t s = reinterpret_cast<rpc_dg_binding_client_p_t>(src);
    rpc_dg_binding_client_p_t d = reinterpret_cast<rpc_dg_binding_client_p_t>(dst);
    d->server_boot = s->server_boot;
    d->flags = (d->flags & ~RPC_C_DG_BH_BOUND) | (s->flags & RPC_C_DG_BH_BOUND);
  }
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  *status = rpc_s_ok;
}

void rpc__dg_binding_cross_fork(rpc_binding_rep_p_t h, unsigned32 *status) {
  if (!h->is_server) {
    rpc_dg_binding_client_p_t c = reinterpret_cast<rpc_dg_binding_client_p_t>(h);
    c->ccall = nullptr;
    c->shand = nullptr;
    c->maint_binding = nullptr;
    c->server_boot = 0;
    c->flags = 0;
  }
  *status = rpc_s_ok;
}

rpc_dg_binding_client_p_t rpc__dg_binding_srvr_to_client(rpc_dg_binding_server_p_t shand, unsigned32 *status) {
  *status = rpc_s_ok;
  if (shand->chand) return shand->chand;
  rpc_binding_rep_p_t h = rpc__dg_binding_alloc(false, status);
  if (!h) return nullptr;
  h->protocol_id = RPC_C_PROTOCOL_ID_NCADG;
  h->refcnt = 1;
  if (shand->c.rpc_addr) rpc__naf_addr_copy(shand->c.rpc_addr, &h->rpc_addr, status);
  if (*status != rpc_s_ok) {
    unsigned32 st;
    rpc__dg_binding_free(&h, &st);
    return nullptr;
  }
  rpc_dg_binding_client_p_t c = reinterpret_cast<rpc_dg_binding_client_p_t>(h);
  c->shand = shand;
  shand->chand = c;
  return c;
}

rpc_protocol_binding_vector_t rpc_g_dg_binding_epv = {
    rpc__dg_binding_alloc, rpc__dg_binding_init,     rpc__dg_binding_reset,
    rpc__dg_binding_changed, rpc__dg_binding_free,   rpc__dg_binding_inq_addr,
    rpc__dg_binding_inq_client, rpc__dg_binding_copy,     rpc__dg_binding_cross_fork};
