/* The socket layer over Linux sockets. Every routine stores its lock-trace
 * codes around the system call, maps errno to the Winsock code through one
 * table and repeats an interrupted call. The NetBIOS endpoint swap sits
 * where an address passes to or from the system; with no NetBIOS sockets on
 * this system it never meets a NetBIOS address. */
#include "rpc/win32/winsock.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "platform/winbase.h"
#include "rpc/rpcdbg.h"
#include "rpc/rpcmem.h"
#include "rpc/rpcstr.h"

/* Traces of this layer, at debug switch 0, with the layer's source name. */
#define SOCKET_TRACE(args)                           \
  do {                                               \
    if (RPC_DBG(rpc_es_dbg_general, 1)) {            \
      rpc__printf args;                              \
      rpc__print_source("win32\\winsock", __LINE__); \
    }                                                \
  } while (0)

namespace {

struct ErrnoCode {
  int error;
  rpc_socket_error_t code;
};

const ErrnoCode kErrnoCodes[] = {
    {EINTR, RPC_C_SOCKET_EINTR},
    {EBADF, RPC_C_SOCKET_EBADF},
    {EACCES, RPC_C_SOCKET_EACCES},
    {EPERM, RPC_C_SOCKET_EACCES},
    {EFAULT, RPC_C_SOCKET_EFAULT},
    {EINVAL, RPC_C_SOCKET_EINVAL},
    {EMFILE, RPC_C_SOCKET_EMFILE},
    {ENFILE, RPC_C_SOCKET_EMFILE},
    {EAGAIN, RPC_C_SOCKET_EWOULDBLOCK},
    {EINPROGRESS, RPC_C_SOCKET_EINPROGRESS},
    {EALREADY, RPC_C_SOCKET_EALREADY},
    {ENOTSOCK, RPC_C_SOCKET_ENOTSOCK},
    {EDESTADDRREQ, RPC_C_SOCKET_EDESTADDRREQ},
    {EMSGSIZE, RPC_C_SOCKET_EMSGSIZE},
    {EPROTOTYPE, RPC_C_SOCKET_EPROTOTYPE},
    {ENOPROTOOPT, RPC_C_SOCKET_ENOPROTOOPT},
    {EPROTONOSUPPORT, RPC_C_SOCKET_EPROTONOSUPPORT},
    {ESOCKTNOSUPPORT, RPC_C_SOCKET_ESOCKTNOSUPPORT},
    {EOPNOTSUPP, RPC_C_SOCKET_EOPNOTSUPP},
    {EPFNOSUPPORT, RPC_C_SOCKET_EPFNOSUPPORT},
    {EAFNOSUPPORT, RPC_C_SOCKET_EAFNOSUPPORT},
    {EADDRINUSE, RPC_C_SOCKET_EADDRINUSE},
    {EADDRNOTAVAIL, RPC_C_SOCKET_EADDRNOTAVAIL},
    {ENETDOWN, RPC_C_SOCKET_ENETDOWN},
    {ENETUNREACH, RPC_C_SOCKET_ENETUNREACH},
    {ENETRESET, RPC_C_SOCKET_ENETRESET},
    {ECONNABORTED, RPC_C_SOCKET_ECONNABORTED},
    {ECONNRESET, RPC_C_SOCKET_ECONNRESET},
    {EPIPE, RPC_C_SOCKET_ECONNRESET}, /* a send to a peer that has gone */
    {ENOBUFS, RPC_C_SOCKET_ENOBUFS},
    {ENOMEM, RPC_C_SOCKET_ENOBUFS},
    {EISCONN, RPC_C_SOCKET_EISCONN},
    {ENOTCONN, RPC_C_SOCKET_ENOTCONN},
    {ESHUTDOWN, RPC_C_SOCKET_ESHUTDOWN},
    {ETIMEDOUT, RPC_C_SOCKET_ETIMEDOUT},
    {ECONNREFUSED, RPC_C_SOCKET_ECONNREFUSED},
    {ELOOP, RPC_C_SOCKET_ELOOP},
    {ENAMETOOLONG, RPC_C_SOCKET_ENAMETOOLONG},
    {EHOSTDOWN, RPC_C_SOCKET_EHOSTDOWN},
    {EHOSTUNREACH, RPC_C_SOCKET_EHOSTUNREACH},
};

rpc_socket_error_t last_error() {
  return rpc__socket_error_of_errno(errno);
}

/* Runs call until it does not fail with EINTR; its result. */
template <typename Call>
auto repeated(Call call) {
  auto result = call();
  while (result < 0 && errno == EINTR) result = call();
  return result;
}

/* The NetBIOS convention: the runtime's endpoint 0 is the system's 255 and
 * the reverse; the endpoint is the last byte of the 20-byte name. */
constexpr size_t kNbAddrLen = 20;
void nb_swap(rpc_sockaddr_t *sa, size_t len) {
  if (sa->family != RPC_C_NAF_ID_NB || len < kNbAddrLen) return;
  unsigned8 *endpoint = reinterpret_cast<unsigned8 *>(sa) + kNbAddrLen - 1;
  if (*endpoint == 0)
    *endpoint = 255;
  else if (*endpoint == 255)
    *endpoint = 0;
}
void nb_swap(rpc_addr_p_t addr) {
  if (addr) nb_swap(&addr->sa, addr->len);
}

struct sockaddr *system_sa(rpc_sockaddr_t *sa) {
  return reinterpret_cast<struct sockaddr *>(sa);
}
const struct sockaddr *system_sa(const rpc_sockaddr_t *sa) {
  return reinterpret_cast<const struct sockaddr *>(sa);
}

/* An address's text and port for traces. */
void describe(const rpc_addr_p_t addr, char *text, size_t size, unsigned *port) {
  *port = 0;
  text[0] = '\0';
  if (!addr || addr->sa.family != RPC_C_NAF_ID_IP || addr->len < 8) return;
  const unsigned8 *d = addr->sa.data;
  snprintf(text, size, "%u.%u.%u.%u", d[2], d[3], d[4], d[5]);
  *port = static_cast<unsigned>(d[0] << 8 | d[1]);
}

/* Copies a name of name_len bytes the system wrote into scratch to sa,
 * whose record holds *len bytes: never more than it holds. */
void copy_name(const struct sockaddr_storage &scratch, socklen_t name_len, void *sa, unsigned32 *len) {
  unsigned32 n = std::min<unsigned32>(static_cast<unsigned32>(name_len), *len);
  memcpy(sa, &scratch, n);
  *len = n;
}

/* The system's iovec array for count elements. */
std::vector<struct iovec> system_iov(const rpc_socket_iovec_t *iov, int count) {
  std::vector<struct iovec> v(static_cast<size_t>(count));
  for (int i = 0; i < count; i++) {
    v[i].iov_base = iov[i].base;
    v[i].iov_len = iov[i].len;
  }
  return v;
}

/* The messages of a multiple send or receive: one buffer each, with room
 * for each message's sender. A few messages (what one datagram call sends
 * or reads at a time) need no allocation. */
class Messages {
 public:
  Messages(const rpc_socket_iovec_t *buffers, int count) {
    size_t n = static_cast<size_t>(count);
    if (n > kFew) {
      many_v_.resize(n);
      many_m_.resize(n);
      v_ = many_v_.data();
      m_ = many_m_.data();
    }
    for (size_t i = 0; i < n; i++) {
      v_[i].iov_base = buffers[i].base;
      v_[i].iov_len = buffers[i].len;
      m_[i] = {};
      m_[i].msg_hdr.msg_iov = &v_[i];
      m_[i].msg_hdr.msg_iovlen = 1;
    }
  }
  Messages(const Messages &) = delete;
  Messages &operator=(const Messages &) = delete;

  struct mmsghdr *data() { return m_; }
  struct mmsghdr &operator[](size_t i) { return m_[i]; }
  /* Room for senders of every message (a receive's). */
  struct sockaddr_storage *senders(size_t n) {
    if (n <= kFew) return few_senders_;
    many_senders_.resize(n);
    return many_senders_.data();
  }

 private:
  static constexpr size_t kFew = 16;
  struct iovec few_v_[kFew];
  struct mmsghdr few_m_[kFew];
  struct sockaddr_storage few_senders_[kFew];
  struct iovec *v_ = few_v_;
  struct mmsghdr *m_ = few_m_;
  std::vector<struct iovec> many_v_;
  std::vector<struct mmsghdr> many_m_;
  std::vector<struct sockaddr_storage> many_senders_;
};

/* Switches a socket-level option on; a failure is traced under the
 * caller's name. */
rpc_socket_error_t switch_on(rpc_socket_t sock, int option, const char *caller) {
  int on = 1;
  if (setsockopt(sock, SOL_SOCKET, option, &on, sizeof on) == 0) return RPC_C_SOCKET_OK;
  rpc_socket_error_t error = last_error();
  SOCKET_TRACE(("(%s) error=%d\n", caller, error));
  return error;
}

}  // namespace

rpc_socket_error_t rpc__socket_error_of_errno(int error) {
  for (const ErrnoCode &e : kErrnoCodes)
    if (e.error == error) return e.code;
  return RPC_C_SOCKET_ESYSCALL;
}

unsigned16 *rpc__socket_get_trace_cell(void) {
  return nullptr;
}

rpc_socket_error_t rpc__socket_open_basic(unsigned32 naf_id, unsigned32 socket_type, unsigned32 protocol_id,
                                          rpc_socket_t *sock) {
  *sock = RPC_SOCKET_INVALID;
  if (naf_id == RPC_C_NAF_ID_IPX) {
    if (protocol_id == RPC_C_NETWORK_PROTOCOL_ID_SPX) return RPC_C_SOCKET_EINVAL;
    if (protocol_id == 0) {
      if (socket_type == RPC_C_NETWORK_IF_ID_STREAM) return RPC_C_SOCKET_EINVAL;
      if (socket_type == RPC_C_NETWORK_IF_ID_DGRAM) protocol_id = RPC_C_NETWORK_PROTOCOL_ID_IPX;
    }
  }
  /* The system numbers other families differently: none of them may reach
   * it under a Winsock number. */
  if (naf_id != RPC_C_NAF_ID_IP) return RPC_C_SOCKET_EAFNOSUPPORT;
  rpc__lock_trace(834);
  int fd = socket(AF_INET, static_cast<int>(socket_type) | SOCK_CLOEXEC, static_cast<int>(protocol_id));
  rpc_socket_error_t error = fd < 0 ? last_error() : RPC_C_SOCKET_OK;
  rpc__lock_trace(835);
  if (fd >= 0) *sock = fd;
  return error;
}

rpc_socket_error_t rpc__socket_open(unsigned32 protseq_id, rpc_socket_t *sock) {
  *sock = RPC_SOCKET_INVALID;
  if (protseq_id >= RPC_C_PROTSEQ_ID_MAX) return RPC_C_SOCKET_EINVAL;
  const rpc_protseq_id_elt_t &row = rpc_g_protseq_id[protseq_id];
  rpc_socket_error_t error =
      rpc__socket_open_basic(row.naf_id, row.network_if_id, row.network_protocol_id, sock);
  if (error == RPC_C_SOCKET_OK) {
    struct linger off = {0, 0};
    setsockopt(*sock, SOL_SOCKET, SO_LINGER, &off, sizeof off);
  }
  return error;
}

rpc_socket_error_t rpc__socket_close(rpc_socket_t sock) {
  rpc__lock_trace(836);
  /* Not repeated: Linux has released the descriptor even when close is
   * interrupted. */
  rpc_socket_error_t error = close(sock) < 0 ? last_error() : RPC_C_SOCKET_OK;
  rpc__lock_trace(837);
  return error;
}

namespace {

rpc_socket_error_t bind_as_given(rpc_socket_t sock, rpc_addr_p_t addr) {
  nb_swap(addr);
  rpc__lock_trace(838);
  int r = bind(sock, system_sa(&addr->sa), addr->len);
  rpc_socket_error_t error = r < 0 ? last_error() : RPC_C_SOCKET_OK;
  rpc__lock_trace(839);
  nb_swap(addr);
  return error;
}

/* Binds an address without endpoint to the restriction's ports in turn. */
rpc_socket_error_t bind_restricted(rpc_socket_t sock, rpc_addr_p_t addr, unsigned32 tries) {
  rpc_addr_p_t scratch = nullptr;
  rpc_socket_error_t error = RPC_C_SOCKET_EADDRINUSE;
  for (unsigned32 i = 0; i < tries; i++) {
    unsigned32 status;
    rpc__naf_addr_overcopy(addr, &scratch, &status);
    if (status != 0) break;
    unsigned_char_p_t port = nullptr;
    rpc__naf_get_next_restricted_port(addr->rpc_protseq_id, &port, &status);
    if (status != 0) break;
    SOCKET_TRACE(("(rpc__socket_bind) using port %s\n", reinterpret_cast<char *>(port)));
    rpc__naf_addr_set_endpoint(port, &scratch, &status);
    rpc_string_free(&port, &status);
    if (status != 0) break;
    if (bind_as_given(sock, scratch) == RPC_C_SOCKET_OK) {
      error = RPC_C_SOCKET_OK;
      break;
    }
  }
  if (scratch) {
    unsigned32 status;
    rpc__naf_addr_free(&scratch, &status);
  }
  return error;
}

}  // namespace

rpc_socket_error_t rpc__socket_bind(rpc_socket_t sock, rpc_addr_p_t addr) {
  unsigned32 status;
  if (addr->sa.family == RPC_C_NAF_ID_NB && addr->len >= kNbAddrLen && addr->sa.data[2] == 0) {
    char name[MAX_COMPUTERNAME_LENGTH + 2];
    DWORD size = sizeof name;
    if (!GetComputerNameA(name, &size)) return static_cast<rpc_socket_error_t>(GetLastError());
    rpc__naf_addr_set_netaddr(reinterpret_cast<unsigned char *>(name), &addr, &status);
  }
  rpc_port_restriction_list_p_t restriction = addr->rpc_protseq_id < RPC_C_PROTSEQ_ID_MAX
                                                  ? rpc_g_protseq_id[addr->rpc_protseq_id].port_restriction
                                                  : nullptr;
  if (!restriction) {
    SOCKET_TRACE(("(rpc__socket_bind) no port restriction\n"));
    return bind_as_given(sock, addr);
  }
  SOCKET_TRACE(("(rpc__socket_bind) port restriction is in place\n"));
  unsigned_char_p_t endpoint = nullptr;
  rpc__naf_addr_inq_endpoint(addr, &endpoint, &status);
  if (status != 0) return RPC_C_SOCKET_EINVAL;
  bool has_endpoint = endpoint[0] != '\0';
  rpc_string_free(&endpoint, &status);
  if (has_endpoint) return bind_as_given(sock, addr);
  return bind_restricted(sock, addr, restriction->n_tries);
}

rpc_socket_error_t rpc__socket_connect(rpc_socket_t sock, rpc_addr_p_t addr) {
  rpc__lock_trace(840);
  rpc_socket_error_t error = RPC_C_SOCKET_OK;
  if (connect(sock, system_sa(&addr->sa), addr->len) < 0) {
    error = last_error();
    /* Winsock answers a non-blocking connect still under way so. */
    if (errno == EINPROGRESS) error = RPC_C_SOCKET_EWOULDBLOCK;
    /* An interrupted connect goes on in the background: wait for its end
     * rather than start it again. */
    if (errno == EINTR) {
      struct pollfd p = {sock, POLLOUT, 0};
      int soerror = 0;
      socklen_t len = sizeof soerror;
      if (repeated([&] { return poll(&p, 1, -1); }) < 0 ||
          getsockopt(sock, SOL_SOCKET, SO_ERROR, &soerror, &len) < 0)
        error = last_error();
      else
        error = soerror ? rpc__socket_error_of_errno(soerror) : RPC_C_SOCKET_OK;
    }
  }
  rpc__lock_trace(841);
  return error;
}

rpc_socket_error_t rpc__socket_accept(rpc_socket_t sock, rpc_addr_p_t addr, rpc_socket_t *new_sock) {
  struct sockaddr_storage peer;
  socklen_t peer_len = sizeof peer;
  rpc__lock_trace(842);
  int fd = repeated(
      [&] { return accept4(sock, reinterpret_cast<struct sockaddr *>(&peer), &peer_len, SOCK_CLOEXEC); });
  rpc_socket_error_t error = fd < 0 ? last_error() : RPC_C_SOCKET_OK;
  rpc__lock_trace(843);
  *new_sock = fd < 0 ? RPC_SOCKET_INVALID : fd;
  if (fd >= 0 && addr) copy_name(peer, peer_len, &addr->sa, &addr->len);
  return error;
}

rpc_socket_error_t rpc__socket_listen(rpc_socket_t sock, unsigned32 backlog) {
  rpc__lock_trace(844);
  rpc_socket_error_t error = listen(sock, static_cast<int>(std::min<unsigned32>(backlog, INT_MAX))) < 0
                                 ? last_error()
                                 : RPC_C_SOCKET_OK;
  rpc__lock_trace(845);
  return error;
}

rpc_socket_error_t rpc__socket_sendmsg(rpc_socket_t sock, const rpc_socket_iovec_t *iov, int iov_count,
                                       rpc_addr_p_t addr, int *cc) {
  *cc = -1;
  if (iov_count < 0) return RPC_C_SOCKET_EINVAL;
  /* A datagram's few elements need no allocation. */
  struct iovec few[4];
  std::vector<struct iovec> many;
  struct iovec *v = few;
  if (iov_count > 4) {
    many = system_iov(iov, iov_count);
    v = many.data();
  } else {
    for (int i = 0; i < iov_count; i++) few[i] = {iov[i].base, iov[i].len};
  }
  struct msghdr msg = {};
  if (addr) {
    msg.msg_name = &addr->sa;
    msg.msg_namelen = addr->len;
    if (RPC_DBG(rpc_es_dbg_general, 1)) {
      char text[16];
      unsigned port;
      describe(addr, text, sizeof text, &port);
      SOCKET_TRACE(("(sendmsg) sending on s=%d to %s[%u]\n", sock, text, port));
    }
  }
  msg.msg_iov = v;
  msg.msg_iovlen = static_cast<size_t>(iov_count);
  nb_swap(addr);
  rpc__lock_trace(846);
  ssize_t n = repeated([&] { return sendmsg(sock, &msg, MSG_NOSIGNAL); });
  rpc_socket_error_t error = n < 0 ? last_error() : RPC_C_SOCKET_OK;
  rpc__lock_trace(847);
  nb_swap(addr);
  *cc = static_cast<int>(n);
  return error;
}

rpc_socket_error_t rpc__socket_sendmmsg(rpc_socket_t sock, const rpc_socket_iovec_t *packets, int count,
                                        rpc_addr_p_t addr, int *sent) {
  *sent = 0;
  if (count < 0) return RPC_C_SOCKET_EINVAL;
  Messages m(packets, count);
  for (int i = 0; i < count && addr; i++) {
    m[i].msg_hdr.msg_name = &addr->sa;
    m[i].msg_hdr.msg_namelen = addr->len;
  }
  nb_swap(addr);
  rpc__lock_trace(846);
  rpc_socket_error_t error = RPC_C_SOCKET_OK;
  /* A call that sent some reports the error of the first one that did not
   * go only when asked again. */
  while (*sent < count) {
    int n = repeated([&] {
      return sendmmsg(sock, m.data() + *sent, static_cast<unsigned>(count - *sent), MSG_NOSIGNAL);
    });
    if (n <= 0) {
      error = n < 0 ? last_error() : RPC_C_SOCKET_ESYSCALL;
      break;
    }
    *sent += n;
  }
  rpc__lock_trace(847);
  nb_swap(addr);
  return error;
}

int rpc__socket_recvmmsg_std(rpc_socket_t sock, const rpc_socket_iovec_t *buffers, int count, int flags,
                             rpc_sockaddr_t *const *froms, unsigned32 *const *from_lens, int *lens) {
  if (count <= 0) return -1;
  Messages m(buffers, count);
  struct sockaddr_storage *senders = m.senders(static_cast<size_t>(count));
  for (int i = 0; i < count; i++) {
    m[i].msg_hdr.msg_name = &senders[i];
    m[i].msg_hdr.msg_namelen = sizeof senders[i];
  }
  int n = repeated([&] { return recvmmsg(sock, m.data(), static_cast<unsigned>(count), flags, nullptr); });
  for (int i = 0; i < n; i++) {
    lens[i] = static_cast<int>(m[i].msg_len);
    copy_name(senders[i], m[i].msg_hdr.msg_namelen, froms[i], from_lens[i]);
  }
  return n;
}

rpc_socket_error_t rpc__socket_recvfrom(rpc_socket_t sock, unsigned8 *buf, int len, rpc_addr_p_t from,
                                        int *cc) {
  *cc = -1;
  if (len < 0) return RPC_C_SOCKET_EINVAL;
  char text[16];
  unsigned port;
  describe(from, text, sizeof text, &port);
  SOCKET_TRACE(("(rpc__socket_recvfrom) receiving on s=%d from %s[%u]\n", sock, text, port));
  struct sockaddr_storage sender;
  socklen_t sender_len = sizeof sender;
  rpc__lock_trace(848);
  ssize_t n = repeated([&] {
    return recvfrom(sock, buf, static_cast<size_t>(len), 0, reinterpret_cast<struct sockaddr *>(&sender),
                    &sender_len);
  });
  rpc_socket_error_t error = n < 0 ? last_error() : RPC_C_SOCKET_OK;
  rpc__lock_trace(849);
  if (n >= 0 && from) {
    copy_name(sender, sender_len, &from->sa, &from->len);
    nb_swap(from);
  }
  *cc = static_cast<int>(n);
  return error;
}

rpc_socket_error_t rpc__socket_recvmsg(rpc_socket_t sock, const rpc_socket_iovec_t *iov, int iov_count,
                                       rpc_addr_p_t addr, int *cc) {
  *cc = -1;
  if (iov_count < 0) return RPC_C_SOCKET_EINVAL;
  std::vector<struct iovec> v = system_iov(iov, iov_count);
  struct sockaddr_storage sender;
  struct msghdr msg = {};
  if (addr) {
    msg.msg_name = &sender;
    msg.msg_namelen = sizeof sender;
  }
  msg.msg_iov = v.data();
  msg.msg_iovlen = v.size();
  rpc__lock_trace(850);
  ssize_t n = repeated([&] { return recvmsg(sock, &msg, 0); });
  rpc_socket_error_t error = n < 0 ? last_error() : RPC_C_SOCKET_OK;
  rpc__lock_trace(851);
  if (n >= 0 && addr) copy_name(sender, msg.msg_namelen, &addr->sa, &addr->len);
  *cc = static_cast<int>(n);
  return error;
}

rpc_socket_error_t rpc__socket_inq_endpoint(rpc_socket_t sock, rpc_addr_p_t addr) {
  struct sockaddr_storage name;
  socklen_t name_len = sizeof name;
  rpc__lock_trace(852);
  int r = getsockname(sock, reinterpret_cast<struct sockaddr *>(&name), &name_len);
  rpc_socket_error_t error = r < 0 ? last_error() : RPC_C_SOCKET_OK;
  rpc__lock_trace(853);
  if (error != RPC_C_SOCKET_OK) return error;
  /* A name longer than the record holds is what a 16-byte buffer may take
   * of it; a longer one does not fit at all. */
  if (name_len > addr->len && name_len > 16) return RPC_C_SOCKET_EFAULT;
  copy_name(name, name_len, &addr->sa, &addr->len);
  nb_swap(addr);
  return RPC_C_SOCKET_OK;
}

rpc_socket_error_t rpc__socket_set_broadcast(rpc_socket_t sock) {
  return switch_on(sock, SO_BROADCAST, "rpc__socket_set_broadcast");
}

rpc_socket_error_t rpc__socket_set_bufs(rpc_socket_t, unsigned32, unsigned32, unsigned32 *new_tx_size,
                                        unsigned32 *new_rx_size) {
  *new_tx_size = 4096;
  *new_rx_size = 4096;
  return RPC_C_SOCKET_OK;
}

rpc_socket_error_t rpc__socket_set_nbio(rpc_socket_t sock) {
  int flags = fcntl(sock, F_GETFL);
  if (flags < 0 || fcntl(sock, F_SETFL, flags | O_NONBLOCK) < 0) return last_error();
  return RPC_C_SOCKET_OK;
}

rpc_socket_error_t rpc__socket_set_close_on_exec(rpc_socket_t sock) {
  /* Every socket of the layer is opened close-on-exec already. */
  fcntl(sock, F_SETFD, FD_CLOEXEC);
  return RPC_C_SOCKET_OK;
}

rpc_socket_error_t rpc__socket_inq_peer_endpoint(rpc_socket_t sock, rpc_addr_p_t addr) {
  struct sockaddr_storage name;
  socklen_t name_len = sizeof name;
  if (getpeername(sock, reinterpret_cast<struct sockaddr *>(&name), &name_len) < 0) return last_error();
  copy_name(name, name_len, &addr->sa, &addr->len);
  return RPC_C_SOCKET_OK;
}

rpc_socket_error_t rpc__socket_get_if_id(rpc_socket_t sock, unsigned32 *network_if_id) {
  int type = 0;
  socklen_t len = sizeof type;
  if (getsockopt(sock, SOL_SOCKET, SO_TYPE, &type, &len) < 0) return last_error();
  *network_if_id = static_cast<unsigned32>(type);
  return RPC_C_SOCKET_OK;
}

rpc_socket_error_t rpc__socket_set_keepalive(rpc_socket_t sock) {
  return switch_on(sock, SO_KEEPALIVE, "rpc__socket_set_keepalive");
}

rpc_socket_error_t rpc__socket_nowriteblock_wait(rpc_socket_t sock, const rpc_socket_timeval_t *timeout) {
  int ms = -1;
  if (timeout) {
    long long total = static_cast<long long>(std::max<signed32>(timeout->tv_sec, 0)) * 1000 +
                      (std::max<signed32>(timeout->tv_usec, 0) + 999) / 1000;
    ms = static_cast<int>(std::min<long long>(total, INT_MAX));
  }
  struct pollfd p = {sock, POLLOUT, 0};
  int r = repeated([&] { return poll(&p, 1, ms); });
  if (r < 0) {
    rpc_socket_error_t error = last_error();
    SOCKET_TRACE(("(rpc__socket_nowriteblock_wait) error=%d\n", error));
    return error;
  }
  if (r == 0) {
    SOCKET_TRACE(("(rpc__socket_nowriteblock_wait) timeout\n"));
    return RPC_C_SOCKET_ETIMEDOUT;
  }
  return RPC_C_SOCKET_OK;
}

namespace {

/* The first IPv4 address of a host name; false when it has none. */
bool first_address(const char *name, unsigned8 out[4]) {
  struct addrinfo hints = {};
  hints.ai_family = AF_INET;
  struct addrinfo *list = nullptr;
  if (getaddrinfo(name, nullptr, &hints, &list) != 0 || !list) return false;
  const auto *in = reinterpret_cast<const struct sockaddr_in *>(list->ai_addr);
  memcpy(out, &in->sin_addr, 4);
  freeaddrinfo(list);
  return true;
}

}  // namespace

rpc_socket_error_t rpc__socket_inq_host_addr(rpc_socket_t sock, rpc_sockaddr_t *sa, unsigned32 *len) {
  struct sockaddr_storage name;
  socklen_t name_len = sizeof name;
  if (getsockname(sock, reinterpret_cast<struct sockaddr *>(&name), &name_len) < 0) return last_error();
  copy_name(name, name_len, sa, len);
  if (sa->family == RPC_C_NAF_ID_IP && *len >= 8) {
    unsigned8 *host = sa->data + 2;
    static const unsigned8 any[4] = {};
    char host_name[128] = {};
    if (memcmp(host, any, 4) == 0 && gethostname(host_name, sizeof host_name - 1) == 0)
      first_address(host_name, host);
  }
  return RPC_C_SOCKET_OK;
}

rpc_socket_error_t rpc__socket_inq_broadcast_addr(rpc_socket_t sock, rpc_sockaddr_t *sa, unsigned32 *len) {
  struct sockaddr_in any = {};
  any.sin_family = AF_INET;
  if (bind(sock, reinterpret_cast<struct sockaddr *>(&any), sizeof any) < 0 && errno != EINVAL)
    return last_error();
  struct sockaddr_storage name;
  socklen_t name_len = sizeof name;
  if (getsockname(sock, reinterpret_cast<struct sockaddr *>(&name), &name_len) < 0) return last_error();
  if (*len < sizeof(struct sockaddr_in)) return RPC_C_SOCKET_EFAULT;
  struct sockaddr_in broadcast = {};
  broadcast.sin_family = AF_INET;
  broadcast.sin_port = reinterpret_cast<const struct sockaddr_in *>(&name)->sin_port;
  broadcast.sin_addr.s_addr = INADDR_BROADCAST;
  memcpy(sa, &broadcast, sizeof broadcast);
  *len = sizeof broadcast;
  return RPC_C_SOCKET_OK;
}

rpc_socket_error_t rpc__socket_select(unsigned32, rpc_socket_fd_set_t *read_set,
                                      rpc_socket_fd_set_t *write_set, rpc_socket_fd_set_t *except_set,
                                      pointer_t, unsigned16 *ready) {
  *ready = 0;
  struct Set {
    rpc_socket_fd_set_t *set;
    short events;
  };
  Set sets[3] = {{read_set, POLLIN}, {write_set, POLLOUT}, {except_set, POLLPRI}};
  std::vector<struct pollfd> polls;
  for (Set &s : sets) {
    if (!s.set) continue;
    s.set->fd_count = std::min<unsigned32>(s.set->fd_count, RPC_C_SOCKET_SET_SIZE);
    for (unsigned32 i = 0; i < s.set->fd_count; i++) polls.push_back({s.set->fd_array[i], s.events, 0});
  }
  if (polls.empty()) return RPC_C_SOCKET_OK;
  if (repeated([&] { return poll(polls.data(), polls.size(), 0); }) < 0) return last_error();
  size_t at = 0;
  unsigned total = 0;
  for (Set &s : sets) {
    if (!s.set) continue;
    unsigned32 kept = 0;
    for (unsigned32 i = 0; i < s.set->fd_count; i++, at++) {
      short hits = polls[at].revents & (s.events | POLLERR | POLLHUP);
      if (s.events == POLLPRI) hits = polls[at].revents & POLLPRI;
      if (hits) s.set->fd_array[kept++] = s.set->fd_array[i];
    }
    s.set->fd_count = kept;
    total += kept;
  }
  *ready = static_cast<unsigned16>(total);
  return RPC_C_SOCKET_OK;
}

namespace {

rpc_socket_error_t resolver_error(int error) {
  switch (error) {
    case HOST_NOT_FOUND:
      return RPC_C_SOCKET_HOST_NOT_FOUND;
    case TRY_AGAIN:
      return RPC_C_SOCKET_TRY_AGAIN;
    case NO_RECOVERY:
      return RPC_C_SOCKET_NO_RECOVERY;
    default:
      return RPC_C_SOCKET_NO_DATA;
  }
}

/* The per-thread storage the entry look-ups fill. */
struct EntryBuffer {
  struct hostent host;
  struct servent service;
  std::vector<char> bytes = std::vector<char>(1024);
};
thread_local EntryBuffer entries;

}  // namespace

rpc_socket_error_t rpc__socket_gethostbyname(struct hostent **entry, const char *name) {
  *entry = nullptr;
  for (;;) {
    int error = 0;
    int r = gethostbyname_r(name, &entries.host, entries.bytes.data(), entries.bytes.size(), entry, &error);
    if (r == ERANGE && entries.bytes.size() < (1u << 20)) {
      entries.bytes.resize(entries.bytes.size() * 2);
      continue;
    }
    if (r != 0 || !*entry) {
      *entry = nullptr;
      return resolver_error(error);
    }
    return RPC_C_SOCKET_OK;
  }
}

rpc_socket_error_t rpc__socket_getservbyname(const char *name, const char *protocol, struct servent **entry) {
  *entry = nullptr;
  for (;;) {
    int r =
        getservbyname_r(name, protocol, &entries.service, entries.bytes.data(), entries.bytes.size(), entry);
    if (r == ERANGE && entries.bytes.size() < (1u << 20)) {
      entries.bytes.resize(entries.bytes.size() * 2);
      continue;
    }
    if (r != 0 || !*entry) {
      *entry = nullptr;
      return RPC_C_SOCKET_NO_DATA;
    }
    return RPC_C_SOCKET_OK;
  }
}

rpc_socket_error_t rpc__socket_sendto(rpc_socket_t sock, const unsigned8 *buf, int len, int flags,
                                      const rpc_sockaddr_t *to, unsigned32 to_len) {
  if (len < 0) return RPC_C_SOCKET_EINVAL;
  ssize_t n = repeated([&] {
    return sendto(sock, buf, static_cast<size_t>(len), flags | MSG_NOSIGNAL, system_sa(to), to_len);
  });
  return n < 0 ? last_error() : RPC_C_SOCKET_OK;
}

int rpc__socket_recvfrom_std(rpc_socket_t sock, unsigned8 *buf, int len, int flags, rpc_sockaddr_t *from,
                             unsigned32 *from_len) {
  if (len < 0) return -1;
  struct sockaddr_storage sender;
  socklen_t sender_len = sizeof sender;
  ssize_t n = repeated([&] {
    return recvfrom(sock, buf, static_cast<size_t>(len), flags, reinterpret_cast<struct sockaddr *>(&sender),
                    &sender_len);
  });
  if (n >= 0 && from && from_len) copy_name(sender, sender_len, from, from_len);
  return static_cast<int>(n);
}
