// Stand-ins for the two protocols' rows of the protocol table, for tests
// only. Each keeps the contract the runtime core relies on, slot by slot:
// the init routine fills the four vectors (and null in the fork-handler
// slot); the binding slots allocate, initialise, reset, copy and free
// records whose head is the common binding head; use_protseq opens, binds
// and registers real sockets with the listener table (the connection row
// makes (max calls + 4) / 5 listening sockets, refuses 6 or more calls on one
// well-known endpoint); select-dispatch reads the readable socket, builds a
// server call and hands it to rpc__cthread_invoke with the protocol's
// executor, which finds the interface and the object's type in the
// registries and runs server stub [operation] with the first received
// element; the version slot answers as the protocol does (connection: id
// 11, version 5.0; datagram: id 10, version 4.0). A test may raise a minor
// version.
//
// What travels is the fakes' own: a request is {operation u16, interface
// UUID, version u32, object UUID, payload}, sent as one datagram or as one
// length-prefixed frame on a connection; the answer is the payload the
// server stub transmits, in the same way.
#ifndef TESTS_RPC_FAKE_PROTOCOLS_H
#define TESTS_RPC_FAKE_PROTOCOLS_H

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "rpc/combind.h"
#include "rpc/comcall.h"
#include "rpc/comcthd.h"
#include "rpc/comif.h"
#include "rpc/cominit.h"
#include "rpc/comnet.h"
#include "rpc/comobj.h"
#include "rpc/comprot.h"
#include "rpc/rpcdbg.h"
#include "rpc/rpcmem.h"
#include "rpc/rpcmutex.h"
#include "rpc/rpcsts.h"
#include "rpc/win32/winsock.h"
#include "rpc_test.h"

namespace fakeprot {

inline unsigned32 cn_minor = 0;
inline unsigned32 dg_minor = 0;
inline int init_calls = 0;
// A status the next init routine reports (0: success).
inline unsigned32 init_failure = 0;

constexpr unsigned32 kCommFailure = 0x16c9a016u;
constexpr int kWaitMs = 10000;

// What each row's slots saw, indexed by protocol id.
struct Seen {
  std::atomic<int> dispatched{0};
  std::atomic<int> inactive_dispatches{0};
  std::atomic<int> executed{0};
  std::atomic<int> queued_executions{0};
  std::atomic<int> binding_inits{0};
  std::atomic<int> binding_frees{0};
  std::atomic<int> changed{0};
  std::atomic<int> resets{0};
  std::atomic<int> copies{0};
  std::atomic<int> cross_forks{0};
  std::atomic<int> monitors{0};
  std::atomic<int> maints{0};
  std::atomic<unsigned32> calls_sent{0};
  std::atomic<unsigned32> calls_rcvd{0};
  std::atomic<unsigned32> pkts_sent{0};
  std::atomic<unsigned32> pkts_rcvd{0};
};
inline Seen seen[RPC_C_PROTOCOL_ID_MAX];

// Binding records: the common head, then the protocol's own fields.
struct DgBinding {
  rpc_binding_rep_t head;
  unsigned32 server_boot;
  unsigned32 flags;  // bit 0: copied by the copy slot
  pointer_t cached_call;
};
struct CnBinding {
  rpc_binding_rep_t head;
  unsigned32 group_id;
};

// One call, client or server, of either row.
struct FakeCall {
  rpc_call_rep_t head;
  rpc_socket_t sock = -1;        // client: its own; datagram server: the server's; connection: the connection
  rpc_addr_p_t peer = nullptr;   // the other side (datagram server: the client's address)
  bool owns_socket = false;
  uuid_t object{};
  uuid_t if_uuid{};
  unsigned32 vers = 0;
  unsigned16 opnum = 0;
  std::vector<unsigned8> request;  // payload
  std::vector<unsigned8> reply;
  bool answered = false;
};

inline unsigned32 protocol_of(rpc_call_rep_p_t call) { return call->protocol_id; }
inline FakeCall *fake(rpc_call_rep_p_t call) { return reinterpret_cast<FakeCall *>(call); }

inline FakeCall *new_call(unsigned32 protocol, bool server) {
  auto *c = new FakeCall();
  RPC_MUTEX_INIT(c->head.m);
  c->head.protocol_id = protocol;
  c->head.flags = server ? RPC_C_CALL_IS_SERVER : 0;
  return c;
}

inline void free_call(FakeCall *c) {
  unsigned32 status;
  if (c->owns_socket && c->sock >= 0) rpc__socket_close(c->sock);
  if (c->peer) rpc__naf_addr_free(&c->peer, &status);
  RPC_MUTEX_DELETE(c->head.m);
  delete c;
}

// ---- The wire ----
constexpr size_t kHeaderSize = 2 + 16 + 4 + 16;

inline std::vector<unsigned8> encode_request(const FakeCall &c) {
  std::vector<unsigned8> out(kHeaderSize);
  out[0] = static_cast<unsigned8>(c.opnum);
  out[1] = static_cast<unsigned8>(c.opnum >> 8);
  uuid__to_bytes(&c.if_uuid, &out[2]);
  memcpy(&out[18], &c.vers, 4);
  uuid__to_bytes(&c.object, &out[22]);
  out.insert(out.end(), c.request.begin(), c.request.end());
  return out;
}

inline bool decode_request(const unsigned8 *data, size_t n, FakeCall *c) {
  if (n < kHeaderSize) return false;
  c->opnum = static_cast<unsigned16>(data[0] | data[1] << 8);
  uuid__from_bytes(&data[2], &c->if_uuid);
  memcpy(&c->vers, &data[18], 4);
  uuid__from_bytes(&data[22], &c->object);
  c->request.assign(data + kHeaderSize, data + n);
  return true;
}

inline bool wait_readable(int fd) {
  struct pollfd p = {fd, POLLIN, 0};
  return poll(&p, 1, kWaitMs) == 1;
}

inline bool write_all(int fd, const unsigned8 *data, size_t n) {
  while (n > 0) {
    ssize_t sent = ::send(fd, data, n, MSG_NOSIGNAL);
    if (sent <= 0) return false;
    data += sent;
    n -= static_cast<size_t>(sent);
  }
  return true;
}

inline bool read_all(int fd, unsigned8 *data, size_t n) {
  while (n > 0) {
    if (!wait_readable(fd)) return false;
    ssize_t got = ::recv(fd, data, n, 0);
    if (got <= 0) return false;
    data += got;
    n -= static_cast<size_t>(got);
  }
  return true;
}

inline bool send_frame(int fd, const std::vector<unsigned8> &body) {
  unsigned8 length[4];
  unsigned32 n = static_cast<unsigned32>(body.size());
  memcpy(length, &n, 4);
  return write_all(fd, length, 4) && write_all(fd, body.data(), body.size());
}

inline bool read_frame(int fd, std::vector<unsigned8> *body) {
  unsigned8 length[4];
  if (!read_all(fd, length, 4)) return false;
  unsigned32 n;
  memcpy(&n, length, 4);
  if (n > 65536) return false;
  body->resize(n);
  return read_all(fd, body->data(), n);
}

inline bool send_datagram(int fd, const std::vector<unsigned8> &body, rpc_addr_p_t to) {
  return ::sendto(fd, body.data(), body.size(), 0, reinterpret_cast<const sockaddr *>(&to->sa),
                  static_cast<socklen_t>(to->len)) == static_cast<ssize_t>(body.size());
}

// Appends the data of every element and releases the elements.
inline void take_iovector(rpc_iovector_p_t iov, std::vector<unsigned8> *into) {
  if (!iov) return;
  for (unsigned16 i = 0; i < iov->num_elt; i++) {
    rpc_iovector_elt_t &e = iov->elt[i];
    if (e.data_addr && e.data_len) into->insert(into->end(), e.data_addr, e.data_addr + e.data_len);
    rpc__iovector_elt_release(&e);
  }
}

inline void free_buffer(unsigned8 *buffer) { free(buffer); }

// A received element owning a copy of data.
inline rpc_iovector_elt_t element_of(const std::vector<unsigned8> &data) {
  rpc_iovector_elt_t elt = {};
  elt.buff_dealloc = free_buffer;
  elt.buff_addr = static_cast<unsigned8 *>(malloc(data.size() + 1));
  if (!data.empty()) memcpy(elt.buff_addr, data.data(), data.size());
  elt.buff_len = static_cast<unsigned32>(data.size());
  elt.data_addr = elt.buff_addr;
  elt.data_len = static_cast<unsigned32>(data.size());
  return elt;
}

// Sends the server call's answer to its client.
inline void answer(FakeCall *c) {
  unsigned32 protocol = protocol_of(&c->head);
  bool sent = protocol == RPC_C_PROTOCOL_ID_NCADG ? send_datagram(c->sock, c->reply, c->peer)
                                                  : send_frame(c->sock, c->reply);
  if (sent) seen[protocol].pkts_sent++;
  c->answered = true;
}

// ---- Executors ----
inline unsigned8 local_drep[4] = {0x10, 0, 0, 0};

// The executor both rows hand to rpc__cthread_invoke: entered with the
// call's mutex held, which it releases first; it runs the call and ends it.
inline void execute_call(pointer_t arg, boolean32 call_was_queued) {
  FakeCall *c = static_cast<FakeCall *>(arg);
  RPC_MUTEX_UNLOCK(c->head.m);
  unsigned32 protocol = protocol_of(&c->head);
  seen[protocol].executed++;
  if (call_was_queued) seen[protocol].queued_executions++;
  unsigned32 status;
  uuid_t type;
  rpc_object_inq_type(&c->object, &type, &status);
  unsigned16 hint = RPC_C_INVALID_IHINT;
  rpc_if_rep_p_t ifspec = nullptr;
  pointer_t sepv = nullptr, mepv = nullptr;
  rpc__if_lookup(&c->if_uuid, c->vers, &type, &hint, &ifspec, &sepv, &mepv, &status);
  if (status == rpc_s_ok && sepv && c->opnum < ifspec->opcnt && ifspec->stub_rtl_if_vers == 2) {
    rpc_addr_p_t addr = nullptr;
    unsigned32 copy_status;
    if (c->peer) rpc__naf_addr_copy(c->peer, &addr, &copy_status);
    rpc_binding_rep_p_t binding = rpc__binding_alloc(TRUE, &c->object, protocol, addr, &status);
    rpc_iovector_elt_t elt = element_of(c->request);
    auto stub = static_cast<rpc_v2_server_stub_proc_t *>(sepv)[c->opnum];
    stub(binding, &c->head, &elt, local_drep, nullptr, mepv, &status);
    if (elt.buff_addr != RPC_C_IOVECTOR_ELT_RELEASED) rpc__iovector_elt_release(&elt);
    rpc__binding_free(&binding, &status);
  } else {
    // Refused: an answer of the four bytes of the status.
    c->reply.assign(reinterpret_cast<unsigned8 *>(&status), reinterpret_cast<unsigned8 *>(&status) + 4);
    answer(c);
  }
  free_call(c);
}

// ---- Call vector (both rows) ----
inline rpc_call_rep_p_t call_start(rpc_binding_rep_p_t binding, unsigned32, rpc_if_rep_p_t ifspec,
                                   unsigned32 opnum, rpc_transfer_syntax_p_t *, unsigned32 *status) {
  FakeCall *c = new_call(binding->protocol_id, false);
  c->object = binding->obj;
  c->if_uuid = ifspec->id;
  c->vers = ifspec->vers;
  c->opnum = static_cast<unsigned16>(opnum);
  rpc__naf_addr_copy(binding->rpc_addr, &c->peer, status);
  // A binding without endpoint gets the interface's well-known one.
  if (*status == rpc_s_ok && !binding->addr_has_endpoint) rpc__if_set_wk_endpoint(ifspec, &c->peer, status);
  if (*status == rpc_s_ok && rpc__socket_open(c->peer->rpc_protseq_id, &c->sock) != RPC_C_SOCKET_OK)
    *status = rpc_s_cant_create_socket;
  c->owns_socket = c->sock >= 0;
  if (*status == rpc_s_ok && binding->protocol_id == RPC_C_PROTOCOL_ID_NCACN &&
      rpc__socket_connect(c->sock, c->peer) != RPC_C_SOCKET_OK)
    *status = kCommFailure;
  if (*status != rpc_s_ok) {
    free_call(c);
    return nullptr;
  }
  seen[binding->protocol_id].calls_sent++;
  return &c->head;
}

inline void call_transmit(rpc_call_rep_p_t call, rpc_iovector_p_t data, unsigned32 *status) {
  FakeCall *c = fake(call);
  take_iovector(data, (call->flags & RPC_C_CALL_IS_SERVER) ? &c->reply : &c->request);
  *status = rpc_s_ok;
  if (call->flags & RPC_C_CALL_IS_SERVER) answer(c);
}

inline void call_transceive(rpc_call_rep_p_t call, rpc_iovector_p_t in_data, rpc_iovector_elt_t *out_data,
                            rpc_drep_p_t drep, unsigned32 *status) {
  FakeCall *c = fake(call);
  take_iovector(in_data, &c->request);
  std::vector<unsigned8> body = encode_request(*c);
  bool ok;
  if (protocol_of(call) == RPC_C_PROTOCOL_ID_NCADG) {
    ok = send_datagram(c->sock, body, c->peer) && wait_readable(c->sock);
    if (ok) {
      c->reply.resize(65536);
      ssize_t got = ::recv(c->sock, c->reply.data(), c->reply.size(), 0);
      ok = got >= 0;
      c->reply.resize(ok ? static_cast<size_t>(got) : 0);
    }
  } else {
    ok = send_frame(c->sock, body) && read_frame(c->sock, &c->reply);
  }
  seen[protocol_of(call)].pkts_sent++;
  if (!ok) {
    *status = kCommFailure;
    return;
  }
  seen[protocol_of(call)].pkts_rcvd++;
  c->answered = true;
  *out_data = element_of(c->reply);
  if (drep) memcpy(drep, local_drep, 4);
  *status = rpc_s_ok;
}

inline void call_receive(rpc_call_rep_p_t, rpc_iovector_elt_t *data, unsigned32 *status) {
  *data = rpc_iovector_elt_t{};  // the end of the data
  *status = rpc_s_ok;
}

inline void call_end(rpc_call_rep_p_t *call, unsigned32 *status) {
  free_call(fake(*call));
  *call = nullptr;
  *status = rpc_s_ok;
}

inline void call_block_until_free(rpc_call_rep_p_t, unsigned32 *status) { *status = rpc_s_ok; }

inline void call_transmit_fault(rpc_call_rep_p_t call, rpc_iovector_p_t fault, unsigned32 *status) {
  FakeCall *c = fake(call);
  c->reply.clear();
  take_iovector(fault, &c->reply);
  answer(c);
  *status = rpc_s_ok;
}

inline void call_alert(rpc_call_rep_p_t, unsigned32 *status) { *status = rpc_s_ok; }

inline void call_receive_fault(rpc_call_rep_p_t, rpc_iovector_elt_t *data, rpc_drep_p_t, unsigned32 *status) {
  *data = rpc_iovector_elt_t{};
  *status = rpc_s_no_fault;
}

inline boolean32 call_did_mgr_execute(rpc_call_rep_p_t call, unsigned32 *status) {
  *status = rpc_s_ok;
  return fake(call)->answered;
}

inline rpc_protocol_call_vector_t call_vector = {
    call_start, call_transmit,      call_transceive, call_receive,       call_end,
    call_block_until_free, call_transmit_fault, call_alert, call_receive_fault, call_did_mgr_execute};

// ---- Management vectors ----
template <unsigned32 P>
unsigned32 calls_sent() { return seen[P].calls_sent; }
template <unsigned32 P>
unsigned32 calls_rcvd() { return seen[P].calls_rcvd; }
template <unsigned32 P>
unsigned32 pkts_sent() { return seen[P].pkts_sent; }
template <unsigned32 P>
unsigned32 pkts_rcvd() { return seen[P].pkts_rcvd; }
inline rpc_protocol_mgmt_vector_t cn_mgmt = {calls_sent<0>, calls_rcvd<0>, pkts_sent<0>, pkts_rcvd<0>};
inline rpc_protocol_mgmt_vector_t dg_mgmt = {calls_sent<1>, calls_rcvd<1>, pkts_sent<1>, pkts_rcvd<1>};

// ---- Binding vectors ----
inline rpc_binding_rep_p_t dg_binding_alloc(boolean32 is_server, unsigned32 *status) {
  *status = rpc_s_ok;
  return static_cast<rpc_binding_rep_p_t>(rpc__mem_alloc(sizeof(DgBinding), is_server ? 2 : 1));
}
inline rpc_binding_rep_p_t cn_binding_alloc(boolean32, unsigned32 *status) {
  *status = rpc_s_ok;
  return static_cast<rpc_binding_rep_p_t>(rpc__mem_alloc(sizeof(CnBinding), 3));
}
inline void dg_binding_init(rpc_binding_rep_p_t binding, unsigned32 *status) {
  auto *b = reinterpret_cast<DgBinding *>(binding);
  b->server_boot = 0;
  b->cached_call = nullptr;
  if (!binding->is_server) b->flags = 0;
  seen[1].binding_inits++;
  *status = rpc_s_ok;
}
inline void cn_binding_init(rpc_binding_rep_p_t binding, unsigned32 *status) {
  reinterpret_cast<CnBinding *>(binding)->group_id = binding->is_server ? 0 : 7;
  seen[0].binding_inits++;
  *status = rpc_s_ok;
}
inline void binding_reset(rpc_binding_rep_p_t binding, unsigned32 *status) {
  seen[binding->protocol_id].resets++;
  *status = rpc_s_ok;
}
inline void binding_changed(rpc_binding_rep_p_t binding, unsigned32 *status) {
  seen[binding->protocol_id].changed++;
  *status = rpc_s_ok;
}
inline void binding_free(rpc_binding_rep_p_t *binding, unsigned32 *status) {
  unsigned32 protocol = (*binding)->protocol_id;
  seen[protocol].binding_frees++;
  rpc__mem_free(*binding, protocol == 1 ? ((*binding)->is_server ? 2 : 1) : 3);
  *binding = nullptr;
  *status = rpc_s_ok;
}
inline void dg_binding_inq_addr(rpc_binding_rep_p_t, rpc_addr_p_t *, unsigned32 *) {
  rpc__fatal_error("rpc__dg_binding_inq_addr not implemented", __FILE__, __LINE__);
}
// The connection row makes a server binding's address from its peer.
inline rpc_socket_t cn_peer_socket = -1;
inline void cn_binding_inq_addr(rpc_binding_rep_p_t binding, rpc_addr_p_t *addr, unsigned32 *status) {
  rpc__naf_desc_inq_peer_addr(cn_peer_socket, RPC_C_PROTSEQ_ID_NCACN_IP_TCP, addr, status);
  (void)binding;
}
inline void binding_inq_client(rpc_binding_rep_p_t binding, rpc_client_handle_t *client, unsigned32 *status) {
  *client = binding;
  *status = rpc_s_ok;
}
inline void binding_copy(rpc_binding_rep_p_t src, rpc_binding_rep_p_t dst, unsigned32 *status) {
  if (src->protocol_id == 1)
    reinterpret_cast<DgBinding *>(dst)->flags = reinterpret_cast<DgBinding *>(src)->flags & 1;
  seen[src->protocol_id].copies++;
  *status = rpc_s_ok;
}
inline void binding_cross_fork(rpc_binding_rep_p_t binding, unsigned32 *status) {
  seen[binding->protocol_id].cross_forks++;
  *status = rpc_s_ok;
}
inline rpc_protocol_binding_vector_t dg_binding = {dg_binding_alloc,    dg_binding_init, binding_reset,
                                                   binding_changed,     binding_free,    dg_binding_inq_addr,
                                                   binding_inq_client, binding_copy,    binding_cross_fork};
inline rpc_protocol_binding_vector_t cn_binding = {cn_binding_alloc,    cn_binding_init, binding_reset,
                                                   binding_changed,     binding_free,    cn_binding_inq_addr,
                                                   binding_inq_client, binding_copy,    binding_cross_fork};

// ---- Network vectors ----
// Sockets the rows opened, closed by close_sockets().
inline std::mutex sockets_mutex;
inline std::vector<rpc_socket_t> sockets;

inline void keep_socket(rpc_socket_t s) {
  std::lock_guard<std::mutex> lock(sockets_mutex);
  sockets.push_back(s);
}

inline void dg_use_protseq(unsigned32 protseq_id, unsigned32, rpc_addr_p_t addr, const unsigned char *endpoint,
                           unsigned32 *status) {
  rpc_socket_t s;
  if (rpc__socket_open(protseq_id, &s) != RPC_C_SOCKET_OK) {
    *status = rpc_s_cant_create_socket;
    return;
  }
  if (rpc__socket_bind(s, addr) != RPC_C_SOCKET_OK) {
    rpc__socket_close(s);
    *status = rpc_s_cant_bind_socket;
    return;
  }
  unsigned32 tx, rx;
  rpc__socket_set_bufs(s, 49152, 49152, &tx, &rx);
  rpc__socket_set_nbio(s);
  rpc__network_add_desc(s, TRUE, endpoint == nullptr, protseq_id, nullptr, status);
  if (*status != rpc_s_ok) {
    rpc__socket_close(s);
    return;
  }
  keep_socket(s);
}

inline void cn_use_protseq(unsigned32 protseq_id, unsigned32 max_calls, rpc_addr_p_t addr,
                           const unsigned char *endpoint, unsigned32 *status) {
  if (max_calls == 0) max_calls = 5;
  if (endpoint && max_calls >= 6) {
    *status = rpc_s_max_calls_too_large;
    return;
  }
  std::vector<rpc_socket_t> made;
  *status = rpc_s_ok;
  for (unsigned32 i = 0; i < (max_calls + 4) / 5 && *status == rpc_s_ok; i++) {
    rpc_socket_t s;
    if (rpc__socket_open(protseq_id, &s) != RPC_C_SOCKET_OK) {
      *status = rpc_s_cant_create_socket;
      break;
    }
    if (rpc__socket_bind(s, addr) != RPC_C_SOCKET_OK) {
      rpc__socket_close(s);
      *status = rpc_s_cant_bind_socket;
      break;
    }
    rpc__socket_listen(s, 5);
    rpc__network_add_desc(s, TRUE, endpoint == nullptr, protseq_id, nullptr, status);
    if (*status != rpc_s_ok) {
      rpc__socket_close(s);
      break;
    }
    made.push_back(s);
  }
  if (*status != rpc_s_ok) {
    unsigned32 remove_status;
    for (rpc_socket_t s : made) {
      rpc__network_remove_desc(s, &remove_status);
      rpc__socket_close(s);
    }
    return;
  }
  for (rpc_socket_t s : made) keep_socket(s);
}

inline void network_mon(rpc_binding_rep_p_t binding, rpc_client_handle_t, rpc_network_rundown_fn_t,
                        unsigned32 *status) {
  seen[binding->protocol_id].monitors++;
  *status = rpc_s_ok;
}
inline void network_stop_mon(rpc_binding_rep_p_t binding, rpc_client_handle_t, unsigned32 *status) {
  seen[binding->protocol_id].monitors--;
  *status = rpc_s_ok;
}
inline void network_maint(rpc_binding_rep_p_t binding, unsigned32 *status) {
  seen[binding->protocol_id].maints++;
  *status = rpc_s_ok;
}
inline void network_stop_maint(rpc_binding_rep_p_t binding, unsigned32 *status) {
  seen[binding->protocol_id].maints--;
  *status = rpc_s_ok;
}

// Hands a received request to a call thread; an unreadable request is
// dropped, as is a call no thread can take.
inline void invoke(FakeCall *c, unsigned32 protocol) {
  seen[protocol].calls_rcvd++;
  seen[protocol].pkts_rcvd++;
  unsigned32 status;
  RPC_MUTEX_LOCK(c->head.m);
  rpc__cthread_invoke(&c->head, &c->object, &c->if_uuid, c->vers, c->opnum, execute_call, c, &status);
  RPC_MUTEX_UNLOCK(c->head.m);
  if (status != rpc_s_ok && status != rpc_s_call_queued) free_call(c);
}

inline void dg_select_dispatch(rpc_socket_t desc, pointer_t, boolean32 is_active, unsigned32 *status) {
  seen[1].dispatched++;
  *status = rpc_s_ok;
  unsigned8 buffer[2048];
  sockaddr_in from = {};
  socklen_t from_len = sizeof from;
  ssize_t n = ::recvfrom(desc, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr *>(&from), &from_len);
  if (n < 0) return;
  if (!is_active) {
    seen[1].inactive_dispatches++;
    return;
  }
  FakeCall *c = new_call(RPC_C_PROTOCOL_ID_NCADG, true);
  if (!decode_request(buffer, static_cast<size_t>(n), c)) {
    free_call(c);
    return;
  }
  c->sock = desc;
  unsigned32 addr_status;
  rpc__naf_addr_from_sa(reinterpret_cast<const rpc_sockaddr_t *>(&from), from_len, &c->peer, &addr_status);
  c->peer->rpc_protseq_id = RPC_C_PROTSEQ_ID_NCADG_IP_UDP;
  invoke(c, RPC_C_PROTOCOL_ID_NCADG);
}

inline void cn_select_dispatch(rpc_socket_t desc, pointer_t, boolean32 is_active, unsigned32 *status) {
  seen[0].dispatched++;
  *status = rpc_s_ok;
  rpc_socket_t conn;
  if (rpc__socket_accept(desc, nullptr, &conn) != RPC_C_SOCKET_OK) return;
  if (!is_active) {
    seen[0].inactive_dispatches++;
    rpc__socket_close(conn);
    return;
  }
  unsigned32 nodelay_status;
  rpc__naf_set_pkt_nodelay(conn, nullptr, &nodelay_status);
  FakeCall *c = new_call(RPC_C_PROTOCOL_ID_NCACN, true);
  c->sock = conn;
  c->owns_socket = true;
  std::vector<unsigned8> body;
  if (!read_frame(conn, &body) || !decode_request(body.data(), body.size(), c)) {
    free_call(c);
    return;
  }
  invoke(c, RPC_C_PROTOCOL_ID_NCACN);
}

inline void cn_versions(unsigned8 *id, unsigned32 *major, unsigned32 *minor, unsigned32 *status) {
  *id = 11;
  *major = 5;
  *minor = cn_minor;
  *status = 0;
}
inline void dg_versions(unsigned8 *id, unsigned32 *major, unsigned32 *minor, unsigned32 *status) {
  *id = 10;
  *major = 4;
  *minor = dg_minor;
  *status = 0;
}

inline rpc_protocol_network_vector_t cn_network = {cn_use_protseq,     network_mon,        network_stop_mon,
                                                   network_maint,      network_stop_maint, cn_select_dispatch,
                                                   cn_versions};
inline rpc_protocol_network_vector_t dg_network = {dg_use_protseq,     network_mon,        network_stop_mon,
                                                   network_maint,      network_stop_maint, dg_select_dispatch,
                                                   dg_versions};

inline void cn_init(rpc_protocol_call_vector_p_t *call, rpc_protocol_mgmt_vector_p_t *mgmt,
                    rpc_protocol_binding_vector_p_t *binding, rpc_protocol_network_vector_p_t *network,
                    rpc_prot_fork_handler_fn_t *fork, unsigned32 *status) {
  init_calls++;
  *call = &call_vector;
  *mgmt = &cn_mgmt;
  *binding = &cn_binding;
  *network = &cn_network;
  *fork = nullptr;
  *status = init_failure;
}
inline void dg_init(rpc_protocol_call_vector_p_t *call, rpc_protocol_mgmt_vector_p_t *mgmt,
                    rpc_protocol_binding_vector_p_t *binding, rpc_protocol_network_vector_p_t *network,
                    rpc_prot_fork_handler_fn_t *fork, unsigned32 *status) {
  init_calls++;
  *call = &call_vector;
  *mgmt = &dg_mgmt;
  *binding = &dg_binding;
  *network = &dg_network;
  *fork = nullptr;
  *status = init_failure;
}

// Puts both stand-ins into the table; start-up then calls them.
inline void install() {
  rpc_g_protocol_id[RPC_C_PROTOCOL_ID_NCACN].prot_init = cn_init;
  rpc_g_protocol_id[RPC_C_PROTOCOL_ID_NCADG].prot_init = dg_init;
}

// Whether the started runtime runs both rows on the stand-ins. The runtime
// starts once a process: when a test before started it with the protocols'
// own rows (or without protocols), the stand-ins never come in, and their
// rows cannot be put in under the protocols' running threads.
inline bool running() {
  const rpc_protocol_table_entry_t &cn = rpc_g_protocol_id[RPC_C_PROTOCOL_ID_NCACN];
  const rpc_protocol_table_entry_t &dg = rpc_g_protocol_id[RPC_C_PROTOCOL_ID_NCADG];
  return RPC_PROTOCOL_INQ_SUPPORTED(RPC_C_PROTOCOL_ID_NCACN) && RPC_PROTOCOL_INQ_SUPPORTED(RPC_C_PROTOCOL_ID_NCADG) &&
         cn.call_epv == &call_vector && dg.call_epv == &call_vector && cn.binding_epv == &cn_binding &&
         dg.binding_epv == &dg_binding && cn.network_epv == &cn_network && dg.network_epv == &dg_network;
}

constexpr const char *kNotRunning =
    "the runtime was started before this test without the test protocols: run it in a process of its own";

// Puts back what a test of the stand-ins may have changed: the counters of
// both rows, the minor versions they answer and the status init reports.
inline void reset() {
  for (Seen &s : seen) {
    for (std::atomic<int> *n : {&s.dispatched, &s.inactive_dispatches, &s.executed, &s.queued_executions,
                                &s.binding_inits, &s.binding_frees, &s.changed, &s.resets, &s.copies,
                                &s.cross_forks, &s.monitors, &s.maints})
      *n = 0;
    for (std::atomic<unsigned32> *n : {&s.calls_sent, &s.calls_rcvd, &s.pkts_sent, &s.pkts_rcvd}) *n = 0;
  }
  cn_minor = dg_minor = 0;
  init_failure = 0;
}

// Counters of both rows for a statistics test to sum: calls sent, calls
// received, packets sent and packets received are 1, 2, 3, 4 in row 0
// and ten times that in row 1.
inline void seed_counters() {
  for (unsigned row = 0; row < 2; row++) {
    const unsigned32 scale = row ? 10 : 1;
    seen[row].calls_sent = 1 * scale;
    seen[row].calls_rcvd = 2 * scale;
    seen[row].pkts_sent = 3 * scale;
    seen[row].pkts_rcvd = 4 * scale;
  }
}

// Closes the server sockets the rows opened (after the listener stopped),
// each taken out of the listener table first: a server's sockets otherwise
// stay there for the life of the process, and a later test in the same
// process would find them listed (their numbers reused by its own).
inline void close_sockets() {
  std::lock_guard<std::mutex> lock(sockets_mutex);
  for (rpc_socket_t s : sockets) {
    unsigned32 status;
    rpc__network_remove_desc(s, &status);  // or the test removed it itself
    rpc__socket_close(s);
  }
  sockets.clear();
}

// Installs both stand-ins and starts the runtime, whose rows are then the
// stand-ins with their counters at zero and no server socket of theirs left
// by an earlier test; false when an earlier start in the process made other
// rows (the caller skips, with kNotRunning).
inline bool start() {
  install();
  rpc__init();
  if (!running()) return false;
  reset();
  close_sockets();
  return true;
}

// A test of the runtime over the stand-ins: both installed, the runtime
// started, and binding_ a binding to a server of the datagram row.
class BoundTest : public RpcTest {
 protected:
  void SetUp() override {
    RpcTest::SetUp();
    if (!start()) GTEST_SKIP() << kNotRunning;
    unsigned32 status;
    rpc_binding_from_string_binding(reinterpret_cast<const unsigned char *>("ncadg_ip_udp:127.0.0.1[5000]"),
                                    &binding_, &status);
    ASSERT_EQ(status, rpc_s_ok);
  }
  void TearDown() override {
    unsigned32 status;
    if (binding_) rpc_binding_free(&binding_, &status);
  }
  rpc_binding_handle_t binding_ = nullptr;
};

}  // namespace fakeprot

// ---- Loopback mode ----
// Instead of sockets, a row's call vector can hand a client's request
// straight to a server stub run on a call thread (rpc__cthread_invoke:
// the test starts the runtime and its call threads), and hand the answer
// back split at the stream positions the test picks, at addresses
// congruent to the stream position or not. A test may present a stream of
// its own under any data representation, make any step fail, slip in an
// element without data, cancel a receive, end the call with a fault in
// either byte order, and read what was sent and every keep-alive and
// monitor request. Server stubs get one server binding, which stands for
// the one client; the test can declare that client lost (lose_client).
namespace fakeprot::loopback {

struct Options {
  rpc_v2_server_stub_proc_t server_stub = nullptr;
  rpc_mgr_epv_t mgr_epv = nullptr;
  std::vector<size_t> splits;         // stream positions where a received element ends
  bool congruent = true;              // received data starts at an address = its position mod 8
  std::vector<unsigned8> answer;      // presented instead of the server's answer when not empty
  unsigned8 drep[4] = {0x10, 0, 0, 0};  // the presented stream's data representation
  unsigned32 start_failure = 0, transmit_failure = 0, transceive_failure = 0, receive_failure = 0;
  bool empty_element = false;         // an element without data before the second piece
  bool cancel_receive = false;        // the first receive reports 0x16c9a031
  std::vector<unsigned8> fault;       // the call ends with this fault body ...
  bool fault_big_endian = false;      // ... in this byte order
};
inline Options options;

struct Record {
  std::mutex m;
  std::vector<unsigned8> request;                 // the last request as the server got it
  std::vector<std::vector<unsigned8>> faults;     // every fault a server stub sent
  std::atomic<int> maints{0}, stop_maints{0}, mons{0}, stop_mons{0};
  // The server side sees one client: the server binding its stubs get
  // stands for it. The watch requested last, for lose_client().
  rpc_binding_rep_p_t server_binding = nullptr;
  rpc_client_handle_t watched = nullptr;
  rpc_network_rundown_fn_t rundown = nullptr;
};
inline Record record;

// Empties what the record saw, for a test of its own; the server's binding
// stays (the runtime it was made with lives for the process).
inline void forget_record() {
  std::lock_guard<std::mutex> lock(record.m);
  record.request.clear();
  record.faults.clear();
  record.maints = record.stop_maints = record.mons = record.stop_mons = 0;
  record.watched = nullptr;
  record.rundown = nullptr;
}

inline rpc_binding_rep_p_t server_binding(unsigned32 protocol) {
  std::lock_guard<std::mutex> lock(record.m);
  if (!record.server_binding) {
    uuid_t nil = {};
    unsigned32 status;
    record.server_binding = rpc__binding_alloc(TRUE, &nil, protocol, nullptr, &status);
  }
  return record.server_binding;
}

struct Call {
  rpc_call_rep_t head;  // first: the call interface sees the head
  std::vector<unsigned8> request, reply, fault;
  std::vector<std::vector<unsigned8>> pieces;
  size_t next_piece = 0, position = 0;  // position: of the next piece in the stream
  bool empty_sent = false;
  unsigned16 opnum = 0;
  bool cancel_pending = false;
  std::mutex m;
  std::condition_variable cv;
  bool served = false;
};

inline Call *of(rpc_call_rep_p_t call) { return reinterpret_cast<Call *>(call); }

inline Call *new_loop_call(unsigned32 protocol, bool server) {
  Call *c = new Call();
  memset(&c->head, 0, sizeof c->head);
  RPC_MUTEX_INIT(c->head.m);
  c->head.protocol_id = protocol;
  c->head.flags = server ? RPC_C_CALL_IS_SERVER : 0;
  return c;
}

inline void delete_loop_call(Call *c) {
  RPC_MUTEX_DELETE(c->head.m);
  delete c;
}

// A received element holding data, placed at position mod 8 (or one off).
inline rpc_iovector_elt_t piece_element(const std::vector<unsigned8> &data, size_t position, bool congruent) {
  rpc_iovector_elt_t elt = {};
  unsigned8 *buffer = static_cast<unsigned8 *>(malloc(data.size() + 16));
  unsigned8 *start = reinterpret_cast<unsigned8 *>((reinterpret_cast<uintptr_t>(buffer) + 7) & ~uintptr_t{7});
  start += congruent ? position % 8 : (position + 1) % 8;
  if (!data.empty()) memcpy(start, data.data(), data.size());
  elt.buff_dealloc = free_buffer;
  elt.buff_addr = buffer;
  elt.buff_len = static_cast<unsigned32>(data.size() + 16);
  elt.data_addr = start;
  elt.data_len = static_cast<unsigned32>(data.size());
  return elt;
}

inline void execute(pointer_t arg, boolean32) {
  Call *server = static_cast<Call *>(arg);
  RPC_MUTEX_UNLOCK(server->head.m);
  {
    std::lock_guard<std::mutex> lock(record.m);
    record.request = server->request;
  }
  rpc_iovector_elt_t elt = piece_element(server->request, 0, true);
  unsigned32 status = 0;
  if (options.server_stub)
    options.server_stub(server_binding(server->head.protocol_id), &server->head, &elt, local_drep, nullptr,
                        options.mgr_epv, &status);
  if (elt.buff_addr != RPC_C_IOVECTOR_ELT_RELEASED) rpc__iovector_elt_release(&elt);
  std::lock_guard<std::mutex> lock(server->m);
  server->served = true;
  server->cv.notify_all();
}

inline rpc_call_rep_p_t start(rpc_binding_rep_p_t binding, unsigned32, rpc_if_rep_p_t, unsigned32 opnum,
                              rpc_transfer_syntax_p_t *, unsigned32 *status) {
  *status = options.start_failure;
  if (*status) return nullptr;
  Call *c = new_loop_call(binding->protocol_id, false);
  c->opnum = static_cast<unsigned16>(opnum);
  return &c->head;
}

inline void transmit(rpc_call_rep_p_t call, rpc_iovector_p_t data, unsigned32 *status) {
  *status = options.transmit_failure;
  if (*status) return;  // the elements stay the sender's
  Call *c = of(call);
  take_iovector(data, (call->flags & RPC_C_CALL_IS_SERVER) ? &c->reply : &c->request);
}

inline void split_answer(Call *c, const std::vector<unsigned8> &answer) {
  size_t from = 0;
  for (size_t at : options.splits) {
    if (at <= from || at >= answer.size()) continue;
    c->pieces.emplace_back(answer.begin() + static_cast<std::ptrdiff_t>(from),
                           answer.begin() + static_cast<std::ptrdiff_t>(at));
    from = at;
  }
  c->pieces.emplace_back(answer.begin() + static_cast<std::ptrdiff_t>(from), answer.end());
}

inline void receive(rpc_call_rep_p_t call, rpc_iovector_elt_t *data, unsigned32 *status);

inline void transceive(rpc_call_rep_p_t call, rpc_iovector_p_t in_data, rpc_iovector_elt_t *out_data,
                       rpc_drep_p_t drep, unsigned32 *status) {
  *out_data = rpc_iovector_elt_t{};
  *status = options.transceive_failure;
  if (*status) return;
  Call *c = of(call);
  take_iovector(in_data, &c->request);
  Call *server = new_loop_call(call->protocol_id, true);
  server->request = c->request;
  server->opnum = c->opnum;
  uuid_t nil = {};
  RPC_MUTEX_LOCK(server->head.m);
  rpc__cthread_invoke(&server->head, &nil, &nil, 0, server->opnum, execute, server, status);
  RPC_MUTEX_UNLOCK(server->head.m);
  if (*status != rpc_s_ok && *status != rpc_s_call_queued) {
    delete_loop_call(server);
    return;
  }
  {
    std::unique_lock<std::mutex> lock(server->m);
    server->cv.wait(lock, [server] { return server->served; });
  }
  c->fault = options.fault.empty() ? server->fault : options.fault;
  std::vector<unsigned8> answer = options.answer.empty() ? server->reply : options.answer;
  delete_loop_call(server);
  memcpy(drep, options.drep, 4);
  if (!c->fault.empty()) {
    *status = 0x16c9a014u;  // the call ended with a fault
    return;
  }
  split_answer(c, answer);
  c->cancel_pending = options.cancel_receive;
  receive(call, out_data, status);
}

inline void receive(rpc_call_rep_p_t call, rpc_iovector_elt_t *data, unsigned32 *status) {
  *data = rpc_iovector_elt_t{};
  Call *c = of(call);
  *status = options.receive_failure;
  if (c->cancel_pending) {
    c->cancel_pending = false;
    *status = rpc_s_call_cancelled;
  }
  if (*status) return;
  if (c->next_piece >= c->pieces.size()) return;  // the end of the data
  if (options.empty_element && c->next_piece == 1 && !c->empty_sent) {
    // An element that carries no data; the pieces go on after it.
    c->empty_sent = true;
    *data = piece_element({}, c->position, options.congruent);
    return;
  }
  const std::vector<unsigned8> &piece = c->pieces[c->next_piece++];
  *data = piece_element(piece, c->position, options.congruent);
  c->position += piece.size();
}

inline void end(rpc_call_rep_p_t *call, unsigned32 *status) {
  delete_loop_call(of(*call));
  *call = nullptr;
  *status = rpc_s_ok;
}

inline void block_until_free(rpc_call_rep_p_t, unsigned32 *status) { *status = rpc_s_ok; }

inline void transmit_fault(rpc_call_rep_p_t call, rpc_iovector_p_t fault, unsigned32 *status) {
  Call *c = of(call);
  c->fault.clear();
  take_iovector(fault, &c->fault);
  std::lock_guard<std::mutex> lock(record.m);
  record.faults.push_back(c->fault);
  *status = rpc_s_ok;
}

inline void alert(rpc_call_rep_p_t, unsigned32 *status) { *status = rpc_s_ok; }

inline void receive_fault(rpc_call_rep_p_t call, rpc_iovector_elt_t *data, rpc_drep_p_t drep, unsigned32 *status) {
  Call *c = of(call);
  *data = rpc_iovector_elt_t{};
  if (c->fault.empty()) {
    *status = rpc_s_no_fault;
    return;
  }
  *data = element_of(c->fault);
  unsigned8 d[4] = {static_cast<unsigned8>(options.fault_big_endian ? 0x00 : 0x10), 0, 0, 0};
  memcpy(drep, d, 4);
  *status = rpc_s_ok;
}

inline boolean32 did_mgr_execute(rpc_call_rep_p_t, unsigned32 *status) {
  *status = rpc_s_ok;
  return TRUE;
}

inline rpc_protocol_call_vector_t call_vector = {start,          transmit,     transceive, receive,
                                                 end,            block_until_free, transmit_fault, alert,
                                                 receive_fault,  did_mgr_execute};

// Keep-alive and monitor requests are recorded, then passed to the row's own.
inline rpc_protocol_network_vector_t network[RPC_C_PROTOCOL_ID_MAX];
inline rpc_protocol_network_vector_t original[RPC_C_PROTOCOL_ID_MAX];
inline void maint(rpc_binding_rep_p_t binding, unsigned32 *status) {
  record.maints++;
  original[binding->protocol_id].network_maint(binding, status);
}
inline void stop_maint(rpc_binding_rep_p_t binding, unsigned32 *status) {
  record.stop_maints++;
  original[binding->protocol_id].network_stop_maint(binding, status);
}
inline void mon(rpc_binding_rep_p_t binding, rpc_client_handle_t client, rpc_network_rundown_fn_t rundown,
                unsigned32 *status) {
  record.mons++;
  {
    std::lock_guard<std::mutex> lock(record.m);
    record.watched = client;
    record.rundown = rundown;
  }
  original[binding->protocol_id].network_mon(binding, client, rundown, status);
}

// The protocol loses the watched client: its rundown runs on a thread of
// its own, as a protocol's would.
inline void lose_client() {
  rpc_client_handle_t client;
  rpc_network_rundown_fn_t rundown;
  {
    std::lock_guard<std::mutex> lock(record.m);
    client = record.watched;
    rundown = record.rundown;
  }
  if (rundown) std::thread([=] { rundown(client); }).join();
}
inline void stop_mon(rpc_binding_rep_p_t binding, rpc_client_handle_t client, unsigned32 *status) {
  record.stop_mons++;
  original[binding->protocol_id].network_stop_mon(binding, client, status);
}

// The row's own vectors while the loopback stands in for them.
inline rpc_protocol_call_vector_p_t own_calls[RPC_C_PROTOCOL_ID_MAX];
inline rpc_protocol_network_vector_p_t own_network[RPC_C_PROTOCOL_ID_MAX];

// After start-up: the row's calls go through the loopback. Installed
// again (the runtime starts once a process, so an earlier test may have
// left it installed), it keeps the row's own vectors: taking its own
// wrappers for them, a keep-alive request would call itself for ever.
inline void install(unsigned32 protocol) {
  if (rpc_g_protocol_id[protocol].call_epv == &call_vector) return;
  own_calls[protocol] = rpc_g_protocol_id[protocol].call_epv;
  own_network[protocol] = rpc_g_protocol_id[protocol].network_epv;
  rpc_g_protocol_id[protocol].call_epv = &call_vector;
  if (rpc_protocol_network_vector_p_t row = rpc_g_protocol_id[protocol].network_epv) {
    original[protocol] = *row;
    network[protocol] = *row;
    network[protocol].network_maint = maint;
    network[protocol].network_stop_maint = stop_maint;
    network[protocol].network_mon = mon;
    network[protocol].network_stop_mon = stop_mon;
    rpc_g_protocol_id[protocol].network_epv = &network[protocol];
  }
}

// Puts the row's own vectors back, for the tests that run after in the
// same process.
inline void uninstall(unsigned32 protocol) {
  if (rpc_g_protocol_id[protocol].call_epv != &call_vector) return;
  rpc_g_protocol_id[protocol].call_epv = own_calls[protocol];
  rpc_g_protocol_id[protocol].network_epv = own_network[protocol];
}

}  // namespace fakeprot::loopback

#endif
