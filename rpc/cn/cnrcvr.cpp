// The receiver thread of an association, its dispatch loop and its
// fragment reader. The thread waits for its association's connection,
// reads it up to 64 KB at a time, cuts what it read into fragments (the
// whole ones before it takes the global mutex back), checks each, puts it
// into local byte order and queues it on the association, and when the
// connection fails closes the socket, releases the association and waits
// for the next connection. While a call holds a client association the
// receiver stands aside and the caller reads its answer itself, through
// the same reader, checks and dispatch (rpc__cn_assoc_read_for_caller).
// A server receiver that reads a whole one-fragment request runs the call
// itself when a call thread is idle for it, handing its reading to that
// thread, which serves the connection on from where it was left. A request
// of several fragments it gathers before a call thread takes it
// (rpc/cn/cngather.h).
//
// Nothing a peer sends ends the process: every header, from the socket or
// from bytes left over from the last read, is checked before its length is
// used, and a fragment that fails a check ends only its connection
// (rpc_s_protocol_error). The socket read is one seam
// (rpc_g_cn_socket_read), so the whole path can be driven from memory.
#include <errno.h>
#include <poll.h>
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <algorithm>
#include <climits>

#include "rpc/cn/cnassoc.h"
#include "rpc/cn/cncall.h"
#include "rpc/cn/cnconn.h"
#include "rpc/cn/cnctx.h"
#include "rpc/cn/cngather.h"
#include "rpc/cn/cngrp.h"
#include "rpc/cn/cnnet.h"
#include "rpc/cn/cnpkt.h"
#include "rpc/cn/cnsendq.h"
#include "rpc/cominit.h"
#include "rpc/combind.h"
#include "rpc/comcthd.h"
#include "rpc/comnaf.h"
#include "rpc/compeer.h"
#include "rpc/exc_handling.h"
#include "rpc/rpcclock.h"
#include "rpc/rpcdbg.h"
#include "rpc/rpcmem.h"
#include "rpc/rpcmutex.h"
#include "rpc/win32/winsock.h"

rpc_cn_socket_read_fn_t rpc_g_cn_socket_read = rpc__cn_socket_read;
rpc_cn_call_dispatch_fn_t rpc_g_cn_call_dispatch = nullptr;
std::atomic<unsigned32> rpc_g_cn_read_aheads{0};
void (*rpc_g_cn_call_invoke)(rpc_call_rep_p_t, uuid_t *, uuid_t *, unsigned32, unsigned32, rpc_cthread_executor_fn_t,
                             pointer_t, unsigned32 *) = rpc__cthread_invoke;

namespace {

constexpr int kReadTimeoutMs = 60000;
// A read without a deadline.
constexpr long long kNoDeadline = 0;
constexpr unsigned32 kHeaderKnown = 10;  // bytes that hold frag_len

unsigned Low32(const void *p) { return static_cast<unsigned>(reinterpret_cast<uintptr_t>(p)); }

// How long the receiver of a client association stands aside before it
// looks whether a call still holds the association (StandAside): the first
// slice, and the longest, as slices double while calls keep holding it.
constexpr int kAsideSliceMs = 10;
constexpr int kLongestAsideSliceMs = 320;

// Set while this thread reads a connection for its own call
// (rpc__cn_assoc_read_for_caller): a cancel then must leave every byte
// read in the connection's read-ahead, since the call goes on.
thread_local bool reading_for_caller = false;

// Packet classes: 0 call packet, 1 association packet, 2 not accepted.
constexpr unsigned8 kClass[RPC_C_CN_PKT_TYPE_COUNT] = {0, 2, 0, 0, 2, 2, 2, 2, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 0, 0};
// The event each packet raises in its machine.
constexpr unsigned8 kEvent[RPC_C_CN_PKT_TYPE_COUNT] = {1, 0, 1, 3, 0, 0, 0, 0, 0, 0, 0, 0, 5, 6, 3, 8, 6, 14, 6, 7};
// The association packets each side takes (by type, from 11): a client
// gets answers and shutdowns, a server binds, alter contexts and AUTH3s.
// The event numbers of one machine mean other things in the other, so a
// packet of the wrong side must never reach a machine.
constexpr bool kForClient[7] = {false, true, true, false, true, false, true};

bool ForThisSide(rpc_cn_assoc_p_t assoc, unsigned8 ptype) {
  bool client = (assoc->flags & RPC_C_CN_ASSOC_CLIENT) != 0;
  if (kClass[ptype] == 0) {
    // Requests, remote alerts and orphaned notices go to servers;
    // responses and faults to clients.
    bool for_server = ptype == RPC_C_CN_PKT_REQUEST || ptype == RPC_C_CN_PKT_REMOTE_ALERT ||
                      ptype == RPC_C_CN_PKT_ORPHANED;
    return for_server != client;
  }
  return kForClient[ptype - RPC_C_CN_PKT_BIND] == client;
}

// Runs an association packet through the association's machine. An event
// the table refuses in the current state ends the association (the machine
// keeps the state it was in, so that the lost connection is then handled
// there): rpc_s_protocol_error; else 0.
unsigned32 DispatchAssocPacket(rpc_cn_assoc_p_t assoc, rpc_cn_fragbuf_p_t fb) {
  unsigned8 before = assoc->state.cur_state;
  assoc->rcvd_packet_eval = 1;
  rpc__cn_assoc_post_event(assoc, kEvent[fb->view.ptype], fb);
  assoc->rcvd_packet_eval = 0;
  assoc->flags = static_cast<unsigned16>(assoc->flags & ~RPC_C_CN_ASSOC_SCANNED);
  if (assoc->state.cur_state == RPC_C_SM_NO_NSTATE) {
    assoc->state.cur_state = before;
    rpc__cn_sm_clear_event_list(&assoc->state);
    return rpc_s_protocol_error;
  }
  return assoc->status == rpc_s_protocol_error ? rpc_s_protocol_error : rpc_s_ok;
}

// The call id of a call's own header (built here, in local order).
unsigned32 CallIdOf(rpc_cn_call_rep_p_t c) { return rpc__cn_get32(c->header_buf->data_p + RPC_C_CN_OFF_CALL_ID); }

// Rejects a new server call that cannot run and ends it; the receiver's
// reference to its binding goes with it.
void RejectNewCall(rpc_cn_call_rep_p_t c, unsigned32 st) {
  rpc__cn_call_reject(c, st);
  rpc__cn_call_end_unrun(c);
}

// A first request fragment: a new server call on the association, handed
// to a call thread at once or gathered first (rpc/cn/cngather.h);
// `arriving` when the request is admitted as arriving on its host, a count
// the call takes over. A failure to make its binding ends the connection;
// any other failure rejects only the call.
unsigned32 NewServerCall(rpc_cn_assoc_p_t assoc, rpc_cn_fragbuf_p_t fb, unsigned32 auth_st,
                         rpc_cn_sec_context_t *sec, bool arriving) {
  const unsigned8 *pkt = fb->data_p;
  unsigned8 flags = fb->view.flags;
  if (sec && (auth_st != rpc_s_ok || !sec->sec_cn_info || !sec->sec_cn_info[0] ||
              !static_cast<rpc_cn_auth_epv_t *>(sec->sec_cn_info[0])->pre_call)) {
    // A reply under the context needs the module's call hook for its
    // trailer: without one the call is refused, as is a call whose first
    // fragment failed its check; either fault goes out without a trailer.
    if (auth_st == rpc_s_ok) auth_st = rpc_s_unknown_authn_service;
    sec = nullptr;
  }
  auto *c = static_cast<rpc_cn_call_rep_p_t>(rpc__list_element_alloc(&rpc_g_cn_call_list, TRUE));
  c->common.flags |= RPC_C_CALL_IS_SERVER;
  c->common.protocol_id = RPC_C_PROTOCOL_ID_NCACN;
  rpc__cn_assoc_push_call(assoc, c);
  rpc__cn_sm_init(rpc_g_cn_server_call_sm, rpc_g_cn_server_call_pred_tbl, rpc_g_cn_server_call_act_tbl, &c->call_sm);
  c->sec_context = sec;
  c->call_status = rpc_s_ok;
  c->progress_flags = 0;
  c->trailer_buf = nullptr;
  for (unsigned i = 1; i < RPC_C_MAX_IOVEC_LEN; i++) {
    c->out_vector.elt[i].buff_dealloc = nullptr;
    c->out_vector.elt[i].buff_addr = nullptr;
  }
  RPC_MUTEX_LOCK(c->common.m);
  c->common.cancel_flags = RPC_C_CALL_ACCEPTS_CANCELS | RPC_C_CALL_CANCELS_HELD;
  c->common.queued_cancels = 0;
  c->common.cthread_flags &= ~static_cast<unsigned32>(RPC_C_CALL_QUEUED | RPC_C_CALL_UNREADY);
  RPC_MUTEX_UNLOCK(c->common.m);
  // Its request arrives from this fragment on: the wait's pace starts.
  rpc__peer_pace_start(&c->common.pace, rpc__clock_ran());
  memset(&c->u, 0, sizeof c->u);
  c->pres_context_id = rpc__cn_get16(pkt + RPC_C_CN_OFF_P_CONT_ID);
  c->opnum = rpc__cn_get16(pkt + RPC_C_CN_OFF_OPNUM);
  c->assoc = assoc;
  c->binding = nullptr;
  uuid_t object;
  unsigned32 st;
  if (flags & RPC_C_CN_FLAGS_OBJECT_UUID)
    memcpy(&object, pkt + RPC_C_CN_OFF_OBJECT, sizeof object);
  else
    uuid_create_nil(&object, &st);
  rpc_binding_rep_p_t b = rpc__binding_alloc(TRUE, &object, RPC_C_PROTOCOL_ID_NCACN, nullptr, &st);
  if (!b) {
    rpc__cn_assoc_pop_call(assoc, c);
    rpc__list_element_free(&rpc_g_cn_call_list, c);
    RPC_CN_FRAGBUF_RELEASE(fb);
    if (arriving) rpc__cn_gather_admitted_unused(assoc);
    return st;
  }
  reinterpret_cast<rpc_cn_binding_rep_p_t>(b)->grp_id = assoc->grp_id;
  c->binding = b;
  // The call's client host, and its request's count there: given back
  // when the record is (rpc__cn_call_end).
  c->common.peer = rpc__peer_reference(assoc->peer);
  if (arriving) c->progress_flags |= RPC_C_CALL_ARRIVING;
  if (sec && sec->sec_info) {
    b->auth_info = sec->sec_info;
    rpc__auth_info_reference(sec->sec_info);
  }
  if (flags & RPC_C_CN_FLAGS_LAST_FRAG) c->progress_flags |= RPC_C_CALL_LAST_FRAG_QUEUED;
  rpc__cn_assoc_alloc(assoc, &st);
  if (st == rpc_s_ok) {
    assoc->rcvd_packet_eval = 1;
    st = rpc__cn_call_eval(c, RPC_C_CALL_RPC_IND, fb);
    assoc->rcvd_packet_eval = 0;
  } else {
    RPC_CN_FRAGBUF_RELEASE(fb);
  }
  if (st == rpc_s_ok) st = auth_st;
  if (st == rpc_s_ok) {
    rpc_cn_syntax_p_t sx = nullptr;
    rpc__cn_assoc_syntax_lkup_by_id(assoc, c->pres_context_id, &sx, &st);
    if (st == rpc_s_ok) {
      c->u.server.if_uuid = sx->abstract_uuid;
      c->u.server.if_version = sx->abstract_version;
      c->u.server.if_hint = sx->if_hint;
      memcpy(c->u.server.drep, assoc->peer_drep, sizeof c->u.server.drep);
      c->xfer_syntax.index = sx->syntax_index;
      c->xfer_syntax.convert_epv = sx->conversion_epv;
      if (sx->syntax_vector && sx->syntax_index < sx->syntax_vector->count)
        c->xfer_syntax.syntax_id = sx->syntax_vector->syntax_id[sx->syntax_index];
    }
  }
  if (st == rpc_s_ok) st = rpc__cn_gather_start(c);
  if (st != rpc_s_ok) RejectNewCall(c, st);
  return rpc_s_ok;
}

// Whether the call's machine has finished: late packets of such a call
// (request fragments behind an early fault, a remote alert that crossed
// the reply) are dropped, as sound peers send them in races.
bool CallFinished(rpc_cn_call_rep_p_t c) {
  unsigned8 s = c->call_sm.cur_state;
  if (c->common.flags & RPC_C_CALL_IS_SERVER) return s == RPC_C_SERVER_CALL_CALL_COMPLETED;
  return s == RPC_C_CLIENT_CALL_CALL_COMPLETED || s == RPC_C_CLIENT_CALL_CFDNE || s == RPC_C_CLIENT_CALL_CALL_FAILED;
}

// A call packet (in local order) to its call's machine. The status that
// ends the connection, or 0.
unsigned32 DispatchCallPacket(rpc_cn_assoc_p_t assoc, rpc_cn_fragbuf_p_t fb, unsigned32 auth_st,
                              rpc_cn_sec_context_t *sec) {
  unsigned8 ptype = fb->view.ptype;
  unsigned8 flags = fb->view.flags;
  rpc_cn_call_rep_p_t c = assoc->call;
  if (ptype == RPC_C_CN_PKT_REQUEST && (flags & RPC_C_CN_FLAGS_FIRST_FRAG)) {
    // An association carries one call at a time: a new call before the
    // current one has sent its last answer (while it takes its request or
    // while its manager runs) is out of turn and ends the association,
    // which orphans the current call. Once the answer is out the new call
    // replaces it, as it does once a maybe call's request is complete (a
    // maybe call answers nothing).
    bool maybe_done = c && (c->header_buf->data_p[RPC_C_CN_OFF_FLAGS] & RPC_C_CN_FLAGS_MAYBE) &&
                      (c->progress_flags & RPC_C_CALL_LAST_FRAG_QUEUED);
    if (c && (c->common.flags & RPC_C_CALL_IS_SERVER) && !CallFinished(c) && !maybe_done) {
      c->call_status = rpc_s_protocol_error;
      RPC_CN_FRAGBUF_RELEASE(fb);
      return rpc_s_protocol_error;
    }
    // A request of several fragments arrives on its host: at the host's
    // limit the connection is not read on until there is room.
    const bool arriving = (assoc->flags & RPC_C_CN_ASSOC_SERVER) && !(flags & RPC_C_CN_FLAGS_LAST_FRAG);
    if (arriving) {
      unsigned32 st = rpc__cn_gather_admit(assoc);
      if (st != rpc_s_ok) {
        RPC_CN_FRAGBUF_RELEASE(fb);
        return st;
      }
    }
    return NewServerCall(assoc, fb, auth_st, sec, arriving);
  }
  if (!c || CallIdOf(c) != fb->view.call_id || CallFinished(c)) {
    RPC_CN_FRAGBUF_RELEASE(fb);
    return rpc_s_ok;
  }
  if (ptype == RPC_C_CN_PKT_REQUEST) {
    if (c->progress_flags & RPC_C_CALL_LAST_FRAG_QUEUED) {
      // A request fragment after the last.
      c->call_status = rpc_s_protocol_error;
      RPC_CN_FRAGBUF_RELEASE(fb);
      return rpc_s_protocol_error;
    }
    // Request bytes taken in move the request's pace; the pools, counting
    // the call as waiting on its client, hear when it kept the pace (they
    // alone read, under their lock, whether they count it so: a window's
    // good pace at most is told).
    if (rpc__peer_pace_moved(&c->common.pace, fb->data_size, rpc__clock_ran()))
      (void)rpc__cthread_call_progress(&c->common);
    if (flags & RPC_C_CN_FLAGS_LAST_FRAG) {
      c->progress_flags |= RPC_C_CALL_LAST_FRAG_QUEUED;
      rpc__cthread_call_ready(&c->common);
    }
  }
  if (auth_st != rpc_s_ok) {
    // A fragment that failed its check fails its call; the taker is woken
    // to see it.
    c->call_status = auth_st;
    RPC_CN_FRAGBUF_RELEASE(fb);
    rpc__cn_assoc_queue_dummy_frag(assoc);
  } else {
    assoc->rcvd_packet_eval = 1;
    unsigned32 st = rpc__cn_call_eval(c, kEvent[ptype], fb);
    assoc->rcvd_packet_eval = 0;
    if (st == rpc_s_protocol_error && assoc->status == rpc_s_protocol_error) return rpc_s_protocol_error;
  }
  // A request gathered, or still arriving, may have come whole (or
  // failed), or filled the queue.
  if (ptype == RPC_C_CN_PKT_REQUEST && assoc->call == c &&
      (c->progress_flags & (RPC_C_CALL_GATHERING | RPC_C_CALL_ARRIVING))) {
    unsigned32 st = rpc__cn_gather_fragment(c);
    if (st != rpc_s_ok) RejectNewCall(c, st);
  }
  return rpc_s_ok;
}

// A call packet's trailer (the packet still in the sender's byte order):
// its security context and the module's check; the packet is converted
// once the check passes (the call machines then take the trailer's padding
// off the stub data by the view). The check's status.
unsigned32 CheckCallPacket(rpc_cn_assoc_p_t assoc, rpc_cn_fragbuf_p_t fb, rpc_cn_sec_context_t **sec,
                           bool *converted) {
  const rpc_cn_pkt_view_t *v = &fb->view;
  bool swap = rpc__cn_pkt_view_foreign(v);
  unsigned32 st = rpc_s_ok;
  rpc__cn_assoc_sec_lkup_by_id(assoc, rpc__cn_pkt_view_key_id(v, swap), sec, &st);
  if (st != rpc_s_ok) return st;
  rpc_cn_auth_epv_t *epv = nullptr;
  if (*sec && (*sec)->sec_cn_info) epv = static_cast<rpc_cn_auth_epv_t *>((*sec)->sec_cn_info[0]);
  if (!epv) epv = rpc__cn_auth_epv_of_wire_id(v->trailer[RPC_C_CN_OFF_AUTH_TYPE]);
  if (!epv || !epv->recv_check) return rpc_s_unknown_authn_service;
  RPC_CN_AUTH_RECV_CHECK(epv, &assoc->security, *sec, v->pkt, v->frag_len, 0, v->trailer, swap ? TRUE : FALSE, &st);
  if (st != rpc_s_ok) return st;
  if (swap) {
    st = rpc__cn_unpack_hdr(v->pkt, v->frag_len);
    if (st != rpc_s_ok) return st;
  }
  *converted = true;
  return rpc_s_ok;
}

// Whether a call packet (in local order, without a trailer) belongs to the
// current call when that call runs under a security context: every packet
// of such a call carries the context's trailer. A first request fragment
// starts a call of its own (which may be unauthenticated), and a fault
// with a status only ends the call, as a server that cannot protect its
// answer reports it.
bool LacksTrailer(rpc_cn_assoc_p_t assoc, const rpc_cn_pkt_view_t *v) {
  rpc_cn_call_rep_p_t c = assoc->call;
  if (!c || !c->sec_context || CallIdOf(c) != v->call_id || CallFinished(c)) return false;
  if (v->ptype == RPC_C_CN_PKT_REQUEST && (v->flags & RPC_C_CN_FLAGS_FIRST_FRAG)) return false;
  if (v->ptype == RPC_C_CN_PKT_FAULT && rpc__cn_get32(v->pkt + RPC_C_CN_OFF_FAULT_STATUS) != 0) return false;
  return true;
}

// While the receiver dispatches a call packet it holds the global mutex: a
// thread woken then (a call thread given a new call, a caller waiting for
// its fragments) would only block on the mutex. Such wake-ups are held back
// from the dispatch until the receiver next lets the mutex go or waits.
void HoldWakes(rpc_cn_assoc_p_t assoc) {
  rpc__cthread_defer_wakes();
  rpc__cn_assoc_hold_frag_signal(assoc);
}

void SendHeldWakes() {
  rpc__cthread_wake_deferred();
  rpc__cn_assoc_send_held_frag_signal();
}

void TracePacket(const unsigned8 *p, unsigned32 size) {
  if (!RPC_DBG(14, 1)) return;
  rpc__printf("PACKET: type->%s flags->%x drep->%02x%02x%02x%02x frag_len->%d auth_len->%d call_id->%x\n",
              rpc__cn_pkt_type_name(p[2]), p[3], p[4], p[5], p[6], p[7], p[8] | p[9] << 8, p[10] | p[11] << 8,
              static_cast<unsigned>(p[12] | p[13] << 8 | p[14] << 16 | static_cast<unsigned>(p[15]) << 24));
  if (!RPC_DBG(14, 20)) return;
  for (unsigned32 at = 0; at < size; at += 16) {
    char line[80];
    int n = snprintf(line, sizeof line, "PACKET: <%04u> ", at);
    for (unsigned32 i = at; i < at + 16 && i < size && n > 0 && n < static_cast<int>(sizeof line); i += 2)
      n += snprintf(line + n, sizeof line - static_cast<size_t>(n), i + 1 < size ? "%02x%02x " : "%02x ", p[i],
                    i + 1 < size ? p[i + 1] : 0);
    rpc__printf("%s\n", line);
  }
}

// How long the current call's request may still take before its client
// has kept below the minimum pace (rpc/compeer.h) for the request limit,
// counted from when it last kept the pace: fragments each sent within the
// idle limit but below the pace must not hold the call, and its thread,
// for ever, while a client that keeps the pace finishes however long its
// request. LLONG_MAX when no request arrives.
long long RequestLeftMs(rpc_cn_assoc_p_t assoc) {
  if (!(assoc->flags & RPC_C_CN_ASSOC_SERVER) || !rpc__cn_assoc_request_arriving(assoc)) return LLONG_MAX;
  const long long quiet =
      static_cast<long long>(rpc__peer_pace_quiet(&assoc->call->common.pace, rpc__clock_ran())) *
      (1000 / RPC_CLOCK_SEC(1));
  return static_cast<long long>(rpc_g_cn_request_timeout_ms) - quiet;
}

bool RequestOverdue(rpc_cn_assoc_p_t assoc) { return RequestLeftMs(assoc) <= 0; }

// The time by which a server connection must bring its next bytes: its
// bind within the bind limit of being taken; the rest of a fragment begun,
// or request data a call waits for, within the idle limit, and a request
// that keeps the minimum pace within the request limit of its last good
// window. Otherwise (a client, an idle bound connection, a call whose
// manager runs) none.
long long ReadDeadline(rpc_cn_assoc_p_t assoc, rpc_cn_fragbuf_p_t fb, long long frag_started) {
  if (!(assoc->flags & RPC_C_CN_ASSOC_SERVER)) return kNoDeadline;
  if (assoc->state.cur_state == RPC_C_SERVER_ASSOC_CLOSED) return assoc->opened_ms + rpc_g_cn_bind_timeout_ms;
  const bool arriving = rpc__cn_assoc_request_arriving(assoc);
  long long deadline = kNoDeadline;
  if (fb->data_size > 0)
    deadline = frag_started + rpc_g_cn_idle_timeout_ms;
  else if (arriving)
    deadline = rpc__cn_now_ms() + rpc_g_cn_idle_timeout_ms;
  if (arriving) {
    // Looked at again once the data comes: a good window moves it on.
    rpc__clock_update();
    const long long left = RequestLeftMs(assoc);
    const long long paced_by = rpc__cn_now_ms() + (left > 0 ? left : 0);
    if (deadline == kNoDeadline || paced_by < deadline) deadline = paced_by;
  }
  return deadline;
}

// The read-ahead of a connection: one read takes up to 64 KB, the
// fragments a bulk transfer has waiting, which are then cut into fragment
// buffers without a read each. It is a fragment buffer only in shape
// (data_p, data_size: the bytes not yet taken), made on the connection's
// first read and released with the connection. Its link holds the whole
// fragments already cut from it and not yet taken (link.next the first,
// link.last the last), which come before its bytes. Neither counts against
// a call's queue, so a connection holds at most this much beyond its limit.
constexpr unsigned32 kReadAheadSize = 64 * 1024;

unsigned8 *ReadAheadArea(rpc_cn_fragbuf_p_t ahead) { return reinterpret_cast<unsigned8 *>(ahead + 1); }

// The first fragment cut ahead, taken off the read-ahead's list; null when
// none is left.
rpc_cn_fragbuf_p_t TakeCut(rpc_cn_fragbuf_p_t ahead) {
  auto *fb = static_cast<rpc_cn_fragbuf_p_t>(ahead->link.next);
  if (!fb) return nullptr;
  ahead->link.next = fb->link.next;
  if (!ahead->link.next) ahead->link.last = nullptr;
  fb->link.next = nullptr;
  return fb;
}

void FreeReadAhead(rpc_cn_fragbuf_p_t ahead) {
  while (rpc_cn_fragbuf_p_t fb = TakeCut(ahead)) RPC_CN_FRAGBUF_RELEASE(fb);
  rpc_g_cn_read_aheads.fetch_sub(1, std::memory_order_relaxed);
  rpc__mem_free(ahead, RPC_C_MEM_CN_LG_FRAGBUF);
}

// Whether a fragment length read from a header is out of range: below a
// header, or beyond the buffer (it would overrun it or never end the
// fragment).
bool FragLenOutOfRange(unsigned32 frag_len) {
  return frag_len > rpc_g_cn_max_frag_size || frag_len < RPC_C_CN_COMMON_HDR_SIZE;
}

// Cuts the whole fragments at the front of a read just made into buffers
// of their own, run by the receiver without the global mutex (the
// read-ahead and the buffers are its own until queued), so that the
// copies do not hold back the threads taking fragments. fb, the fragment
// being read, is finished first when its frag_len (checked) is known and
// the read holds its rest; fb then, or an empty fb, takes the first whole
// fragment and the others join the read-ahead's list. Cutting stops at the
// first fragment not wholly read, of another version or with a length out
// of range: its bytes stay in the read-ahead for the fragment reader, which
// reports such headers. Whether fb is now a whole fragment. The buffers for
// the others are taken from their list a batch at a time, not one lock
// each while the takers free theirs.
bool CutWholeFragments(rpc_cn_fragbuf_p_t ahead, rpc_cn_fragbuf_p_t fb, unsigned32 fb_frag_len) {
  constexpr unsigned32 kBatch = 16;
  rpc_cn_fragbuf_p_t spare[kBatch];
  unsigned32 spares = 0;
  bool filled = false;
  if (fb->data_size > 0) {
    if (fb_frag_len == 0) return false;
    unsigned32 n = fb_frag_len - fb->data_size;
    if (n > ahead->data_size) n = ahead->data_size;
    memcpy(fb->data_p + fb->data_size, ahead->data_p, n);
    fb->data_size += n;
    ahead->data_p += n;
    ahead->data_size -= n;
    if (fb->data_size < fb_frag_len) return false;
    filled = true;
  }
  // The whole fragments at the front, one batch at most: what a peer's
  // small fragments can make the receiver hold beyond its queue is a batch
  // of buffers per connection; the rest of the read waits in the read-ahead
  // for the fragment reader, which takes it a fragment at a time.
  unsigned32 whole = 0;
  for (unsigned32 at = 0; whole < kBatch && ahead->data_size - at >= kHeaderKnown; whole++) {
    const unsigned8 *p = ahead->data_p + at;
    unsigned32 frag_len = rpc__cn_pkt_frag_len(p);
    if (p[RPC_C_CN_OFF_VERS] != RPC_C_CN_PROTO_VERS || p[RPC_C_CN_OFF_VERS_MINOR] != RPC_C_CN_PROTO_VERS_MINOR ||
        FragLenOutOfRange(frag_len) || frag_len > ahead->data_size - at)
      break;
    at += frag_len;
  }
  if (whole == 0) return filled;
  spares = whole - (filled ? 0 : 1);
  rpc__cn_fragbuf_alloc_large_n(spare, spares);
  for (unsigned32 i = 0; i < whole; i++) {
    rpc_cn_fragbuf_p_t to = filled ? spare[--spares] : fb;
    unsigned32 frag_len = rpc__cn_pkt_frag_len(ahead->data_p);
    memcpy(to->data_p, ahead->data_p, frag_len);
    to->data_size = frag_len;
    ahead->data_p += frag_len;
    ahead->data_size -= frag_len;
    if (filled) {
      to->link.next = nullptr;
      if (ahead->link.last)
        static_cast<rpc_cn_fragbuf_p_t>(ahead->link.last)->link.next = to;
      else
        ahead->link.next = to;
      ahead->link.last = to;
    }
    filled = true;
  }
  return true;
}

// Only the header is cleared: the area is written by reads alone, so that
// the pages of a connection that reads little (one idle between calls, of
// which a server keeps hundreds) are never touched.
rpc_cn_fragbuf_p_t AllocReadAhead() {
  auto *ahead = static_cast<rpc_cn_fragbuf_p_t>(
      rpc__mem_realloc(nullptr, sizeof(rpc_cn_fragbuf_t) + kReadAheadSize, RPC_C_MEM_CN_LG_FRAGBUF));
  memset(static_cast<void *>(ahead), 0, sizeof *ahead);
  ahead->max_data_size = kReadAheadSize;
  ahead->fragbuf_dealloc = FreeReadAhead;
  ahead->data_p = ReadAheadArea(ahead);
  ahead->data_size = 0;
  ahead->link.next = nullptr;
  ahead->link.last = nullptr;
  rpc_g_cn_read_aheads.fetch_add(1, std::memory_order_relaxed);
  return ahead;
}

// One read (repeated while interrupted or timed out, until the read's
// deadline) with the global mutex released; true when a cancel ended it.
bool ReadCatching(rpc_cn_assoc_p_t assoc, unsigned8 *buf, unsigned32 len, int *serr, int *got) {
  volatile bool cancelled = false;
  TRY
    for (;;) {
      dce_pthread_testcancel();
      RPC_DBG_PRINTF(rpc_es_dbg_general, 2,
                     ("CN: call_rep->%x assoc->%x desc->%x About to enter recvmsg socket = %d\n",
                      Low32(assoc->call), Low32(assoc), assoc->socket, assoc->socket));
      *serr = rpc_g_cn_socket_read(assoc, buf, len, got);
      if (*serr == RPC_C_SOCKET_ETIMEDOUT && assoc->read_deadline_ms != kNoDeadline &&
          rpc__cn_now_ms() >= assoc->read_deadline_ms) {
        RPC_DBG_PRINTF(rpc_es_dbg_general, 1,
                       ("CN: assoc->%x desc->%x peer sent nothing in time\n", Low32(assoc), assoc->socket));
        break;
      }
      // A nudge (a connection given up) is looked at with the global mutex.
      if (*serr == RPC_C_SOCKET_EINTR && __atomic_load_n(&assoc->rcvr_nudge, __ATOMIC_ACQUIRE)) break;
      if (*serr == RPC_C_SOCKET_EINTR || *serr == RPC_C_SOCKET_ETIMEDOUT) continue;
      break;
    }
    RPC_DBG_PRINTF(rpc_es_dbg_general, 2,
                   ("CN: call_rep->%x assoc->%x desc->%x Back from recvmsg serr = %d, bytes_rcvd = %d\n",
                    Low32(assoc->call), Low32(assoc), assoc->socket, *serr, *got));
    // A caller's bytes are taken before its cancel is seen: it sees the
    // cancel at its next wait.
    if (!reading_for_caller) dce_pthread_testcancel();
  CATCH(exc_e_cancel)
    cancelled = true;
  CATCH_ALL
    rpc__fatal_error("(receive_packet) Unexpected exception is raised\n", __FILE__, __LINE__);
  ENDTRY
  return cancelled;
}

// Waits while a sender holds the socket; true when a cancel ended the wait.
bool AwaitSendCatching(rpc_cn_assoc_p_t assoc) {
  volatile bool cancelled = false;
  TRY
    while (assoc->conn_flags & RPC_C_CN_ASSOC_SEND_IN_PROGRESS) {
      assoc->conn_flags |= RPC_C_CN_ASSOC_RCVR_WAITING;
      RPC_COND_WAIT(assoc->rcvr_cond, rpc_g_global_mutex);
      assoc->conn_flags &= ~static_cast<unsigned32>(RPC_C_CN_ASSOC_RCVR_WAITING);
    }
  CATCH(exc_e_cancel)
    assoc->conn_flags &= ~static_cast<unsigned32>(RPC_C_CN_ASSOC_RCVR_WAITING);
    cancelled = true;
  ENDTRY
  return cancelled;
}

// A whole fragment taken, to be dispatched before the global mutex goes:
// the receiver holds nothing read beyond it once the read-ahead is empty
// (a request has its call, on the connection, by the time anybody looks).
void SettleInHand(rpc_cn_assoc_p_t assoc, rpc_cn_fragbuf_p_t ahead) {
  if (ahead->data_size == 0 && !ahead->link.next) __atomic_store_n(&assoc->rcvr_in_hand, 0u, __ATOMIC_RELEASE);
}

}  // namespace

int rpc__cn_socket_read(rpc_cn_assoc_p_t assoc, unsigned8 *buf, unsigned32 len, int *cc) {
  *cc = -1;
  // Bytes already there are taken without a wait; only an empty socket is
  // waited for, together with the cancel wake-up. A read that brought less
  // than it asked for emptied the socket, so the connection's next read
  // (one thread reads it at a time, whichever holds the reading then) waits
  // first instead of making a read known to come back empty; should bytes
  // have come meanwhile, the wait returns at once.
  ssize_t n = -1;
  errno = EAGAIN;
  if (!assoc->read_drained) n = recv(assoc->socket, buf, len, MSG_DONTWAIT);
  assoc->read_drained = 0;
  const int err = errno;
  const bool empty = n < 0 && (err == EAGAIN || err == EWOULDBLOCK);
  // A server connection's bind is timed from the first look for it, its
  // client counted the time until what it waited for came
  // (rpc/cn/cnconn.h).
  const bool bind_awaited = assoc->bind_awaited != 0;
  if (bind_awaited) rpc__cn_conn_bind_look(assoc, empty);
  errno = err;
  if (empty) {
    long long wait = kReadTimeoutMs;
    if (assoc->read_deadline_ms != kNoDeadline) {
      long long left = assoc->read_deadline_ms - rpc__cn_now_ms();
      wait = left < 0 ? 0 : (left < wait ? left : wait);
    }
    int serr = rpc__cn_socket_wait_nudged(assoc->socket, POLLIN, static_cast<int>(wait), &assoc->rcvr_nudge);
    if (serr != RPC_C_SOCKET_OK) return serr;
    n = recv(assoc->socket, buf, len, MSG_DONTWAIT);
  }
  if (n > 0 && bind_awaited) rpc__cn_conn_bind_came(assoc);
  // Bytes taken from the socket are the receiver's until it hands them on.
  if (n > 0) __atomic_store_n(&assoc->rcvr_in_hand, 1u, __ATOMIC_RELEASE);
  if (n >= 0) {
    if (static_cast<size_t>(n) < len) assoc->read_drained = 1;
    *cc = static_cast<int>(n);
    return RPC_C_SOCKET_OK;
  }
  if (errno == EINTR) return RPC_C_SOCKET_EINTR;
  // A read the receive time-out ended: not a failure.
  if (errno == EAGAIN || errno == EWOULDBLOCK) return RPC_C_SOCKET_ETIMEDOUT;
  return rpc__socket_error_of_errno(errno);
}

void receive_packet(rpc_cn_assoc_p_t assoc, rpc_cn_fragbuf_p_t *fragbuf_p, rpc_cn_fragbuf_p_t *ovf_fragbuf_p,
                    unsigned32 *st) {
  *st = rpc_s_coding_error;
  *fragbuf_p = nullptr;
  rpc_cn_fragbuf_p_t ahead = *ovf_fragbuf_p;
  if (!ahead) ahead = *ovf_fragbuf_p = AllocReadAhead();
  if (rpc_cn_fragbuf_p_t cut = TakeCut(ahead)) {
    *fragbuf_p = cut;
    *st = rpc_s_ok;
    SettleInHand(assoc, ahead);
    return;
  }
  rpc_cn_fragbuf_p_t fb = rpc__cn_fragbuf_alloc(TRUE);
  // frag_len is checked as soon as it is known.
  auto frag_len_bad = [&](unsigned32 frag_len) {
    if (frag_len > rpc_g_cn_max_frag_size)
      rpc__printf("(receive_packet) assoc->%x frag_length %d in header > fragbuf data size %d\n", Low32(assoc),
                  static_cast<int>(frag_len), static_cast<int>(fb->max_data_size));
    return FragLenOutOfRange(frag_len);
  };
  bool known = false;
  unsigned32 frag_len = 0;
  long long frag_started = rpc__cn_now_ms();
  for (;;) {
    // What the read-ahead holds is taken first: the bytes up to frag_len,
    // then the rest of the fragment.
    unsigned32 want = (known ? frag_len : kHeaderKnown) - fb->data_size;
    if (ahead->data_size > 0) {
      unsigned32 n = want < ahead->data_size ? want : ahead->data_size;
      memcpy(fb->data_p + fb->data_size, ahead->data_p, n);
      ahead->data_p += n;
      ahead->data_size -= n;
      fb->data_size += n;
      if (!known && fb->data_size == kHeaderKnown) {
        known = true;
        frag_len = rpc__cn_pkt_frag_len(fb->data_p);
        if (fb->data_p[RPC_C_CN_OFF_VERS] != RPC_C_CN_PROTO_VERS ||
            fb->data_p[RPC_C_CN_OFF_VERS_MINOR] != RPC_C_CN_PROTO_VERS_MINOR)
          rpc__printf("(receive_packet) assoc->%x Protocol version mismatch - major->%x minor->%x\n", Low32(assoc),
                      fb->data_p[RPC_C_CN_OFF_VERS], fb->data_p[RPC_C_CN_OFF_VERS_MINOR]);
        if (frag_len_bad(frag_len)) {
          RPC_CN_FRAGBUF_RELEASE(fb);
          *st = rpc_s_protocol_error;
          return;
        }
      }
      if (known && fb->data_size == frag_len) break;
      continue;
    }
    // The read-ahead is empty: one read refills it. All read so far is
    // handed on but for part of a fragment, whose rest is its client's to
    // send: the connection waits on its client then, as an idle one does,
    // and a client sending a little at a time keeps it no longer than one
    // sending nothing.
    if (fb->data_size == 0) frag_started = rpc__cn_now_ms();
    __atomic_store_n(&assoc->rcvr_in_hand, 0u, __ATOMIC_RELEASE);
    assoc->read_deadline_ms = ReadDeadline(assoc, fb, frag_started);
    // A connection given up is served on until it ends: its client is
    // asked to shut down, and the read waits no longer than until the
    // connection is to be looked at again (a deadline that ends nothing).
    // Part of a fragment does not hold it: bytes that make no call do not
    // stretch its bound.
    bool look_again = false;
    if ((assoc->flags & RPC_C_CN_ASSOC_SERVER) && rpc__cn_conn_given_up(assoc)) {
      long long again = 0;
      if (rpc__cn_conn_linger(assoc, rpc__cn_now_ms(), &again)) {
        RPC_DBG_PRINTF(rpc_es_dbg_general, 1,
                       ("CN: assoc->%x desc->%x connection given up ends\n", Low32(assoc), assoc->socket));
        RPC_CN_FRAGBUF_RELEASE(fb);
        *st = rpc_s_connection_closed;
        return;
      }
      if (again != kNoDeadline && (assoc->read_deadline_ms == kNoDeadline || again < assoc->read_deadline_ms)) {
        assoc->read_deadline_ms = again;
        look_again = true;
      }
    }
    // A peer sending without pause never lets a read time out: its
    // request's limit is looked at before each read too.
    if (RequestOverdue(assoc)) {
      RPC_DBG_PRINTF(rpc_es_dbg_general, 1,
                     ("CN: call_rep->%x assoc->%x desc->%x request not whole in time\n", Low32(assoc->call),
                      Low32(assoc), assoc->socket));
      RPC_CN_FRAGBUF_RELEASE(fb);
      *st = rpc_s_connection_closed;
      return;
    }
    const rpc_clock_t absent_before = rpc__clock_absent();
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
    SendHeldWakes();
    int serr = RPC_C_SOCKET_OK;
    int got = 0;
    bool cancelled = ReadCatching(assoc, ReadAheadArea(ahead), ahead->max_data_size, &serr, &got);
    bool cut = false;
    if (!cancelled && serr == RPC_C_SOCKET_OK && got > 0) {
      ahead->data_p = ReadAheadArea(ahead);
      ahead->data_size = static_cast<unsigned32>(got);
      cut = CutWholeFragments(ahead, fb, known ? frag_len : 0);
    }
    RPC_MUTEX_LOCK(rpc_g_global_mutex);
    if (cancelled) {
      RPC_DBG_PRINTF(rpc_es_dbg_general, 1,
                     ("CN: call_rep->%x assoc->%x desc->%x receiver canceled, caught in receive_packet()\n",
                      Low32(assoc->call), Low32(assoc), assoc->socket));
      // The read-ahead is empty whenever a read is made: the part of a
      // fragment taken goes back into it for the next reader.
      if (fb->data_size > 0 && ahead->data_size == 0 && fb->data_size <= ahead->max_data_size) {
        memcpy(ReadAheadArea(ahead), fb->data_p, fb->data_size);
        ahead->data_p = ReadAheadArea(ahead);
        ahead->data_size = fb->data_size;
      }
      RPC_CN_FRAGBUF_RELEASE(fb);
      exc_raise(&exc_e_cancel);
    }
    bool wait_cancelled = (assoc->conn_flags & RPC_C_CN_ASSOC_SEND_IN_PROGRESS) && AwaitSendCatching(assoc);
    if (wait_cancelled) {
      RPC_CN_FRAGBUF_RELEASE(fb);
      exc_raise(&exc_e_cancel);
    }
    // Nudged, or at the time to look again: nothing read, nothing ends.
    if (got <= 0 && serr == RPC_C_SOCKET_EINTR) {
      __atomic_store_n(&assoc->rcvr_nudge, 0u, __ATOMIC_RELAXED);
      continue;
    }
    if (got <= 0 && look_again && serr == RPC_C_SOCKET_ETIMEDOUT) continue;
    // A read whose deadline passed while the server itself did not run
    // (rpc/rpcclock.h): that stretch was no time of its peer's, and the
    // limits are looked at again without it.
    if (serr == RPC_C_SOCKET_ETIMEDOUT && assoc->status == rpc_s_ok && assoc->local_status == rpc_s_ok) {
      rpc__clock_update();
      const rpc_clock_t absent = rpc__clock_absent() - absent_before;
      if (absent > 0) {
        frag_started += static_cast<long long>(absent) * (1000 / RPC_CLOCK_SEC(1));
        continue;
      }
    }
    if (serr != RPC_C_SOCKET_OK || got <= 0 || assoc->status != rpc_s_ok || assoc->local_status != rpc_s_ok) {
      unsigned32 closed_st;
      // Every address family here reports a failed read's connection
      // closed; one that did not would be treated the same.
      (void)rpc__naf_is_connect_closed(assoc->socket, &closed_st);
      RPC_DBG_PRINTF(rpc_es_dbg_general, 1,
                     ("CN: call_rep->%x assoc->%x desc->%x connection closed recvmsg failed serr = %x, "
                      "bytes_rcvd = %d\n",
                      Low32(assoc->call), Low32(assoc), assoc->socket, static_cast<unsigned>(serr),
                      static_cast<int>(got)));
      RPC_CN_FRAGBUF_RELEASE(fb);
      *st = rpc_s_connection_closed;
      return;
    }
    if (cut) break;
  }
  *fragbuf_p = fb;
  *st = rpc_s_ok;
  SettleInHand(assoc, ahead);
}

namespace {

// Waits, before the next fragment is read, while the queue holds as much
// received data as a call may have waiting and a call is there to take it:
// the connection is not read meanwhile, so TCP holds the sender back. The
// wait is in one-second slices, since a call that ends releases the queue.
void AwaitRoom(rpc_cn_assoc_p_t assoc) {
  // The server, not the client, holds the request back: the time held
  // counts neither for the client's pace nor against it. A client whose
  // small fragments fill the queue's room before the call takes them
  // (queued for a thread) gains nothing by it, its quiet standing where
  // it stood.
  rpc_cn_call_rep_p_t held_call = assoc->call;
  rpc__clock_update();
  rpc_clock_t held_from = rpc__clock_ran();
  // Not past the request's limit: the read after ends the connection.
  while (assoc->queued_bytes >= rpc_g_cn_max_queued_bytes && assoc->call && assoc->status == rpc_s_ok &&
         assoc->local_status == rpc_s_ok && !RequestOverdue(assoc)) {
    // The call that would make room may be the one a held wake-up is for.
    SendHeldWakes();
    dce_timespec_t second = {1, 0};
    dce_timespec_t at;
    dce_pthread_get_expiration_np(&second, &at);
    assoc->conn_flags |= RPC_C_CN_ASSOC_RCVR_ROOM_WAIT;
    TRY
      RPC_COND_TIMED_WAIT(assoc->rcvr_cond, rpc_g_global_mutex, &at);
    FINALLY
      assoc->conn_flags &= ~static_cast<unsigned32>(RPC_C_CN_ASSOC_RCVR_ROOM_WAIT);
    ENDTRY
    rpc__clock_update();
    const rpc_clock_t now = rpc__clock_ran();
    if (assoc->call == held_call) rpc__peer_pace_held(&held_call->common.pace, held_from, now);
    held_from = now;
  }
}

// receive_packet with its cancel caught; true when a cancel ended it.
bool ReceiveCatching(rpc_cn_assoc_p_t assoc, rpc_cn_fragbuf_p_t *fb, rpc_cn_fragbuf_p_t *ovf, unsigned32 *st) {
  volatile bool cancelled = false;
  TRY
    AwaitRoom(assoc);
    receive_packet(assoc, fb, ovf, st);
  CATCH(exc_e_cancel)
    cancelled = true;
  CATCH_ALL
    rpc__fatal_error("(receive_dispatch) Unexpected exception is raised\n", __FILE__, __LINE__);
  ENDTRY
  return cancelled;
}

// The checks every fragment passes before anything past its header is
// read: a type the protocol takes, the connection's version and byte order
// (the first packet fixes the order and records the peer's data
// representation; its version is the bind's to check), the codec's view of
// its lengths and trailer, and a type meant for this side. A byte-swapped
// association packet with a trailer is kept as it came, for its machine's
// authentication check. The status that ends the connection, or 0.
unsigned32 CheckPacket(rpc_cn_assoc_p_t assoc, rpc_cn_fragbuf_p_t fb, bool first) {
  const unsigned8 *pkt = fb->data_p;
  unsigned8 ptype = pkt[RPC_C_CN_OFF_PTYPE];
  if (ptype >= RPC_C_CN_PKT_TYPE_COUNT || kClass[ptype] == 2) return rpc_s_protocol_error;
  unsigned8 int_rep = pkt[RPC_C_CN_OFF_DREP] >> 4;
  if (first) {
    assoc->peer_drep[0] = int_rep;
    assoc->peer_drep[1] = pkt[RPC_C_CN_OFF_DREP] & 0x0f;
    assoc->peer_drep[2] = pkt[RPC_C_CN_OFF_DREP + 1];
    assoc->peer_drep[3] = 0;
  } else {
    if (pkt[RPC_C_CN_OFF_VERS] != RPC_C_CN_PROTO_VERS || pkt[RPC_C_CN_OFF_VERS_MINOR] != RPC_C_CN_PROTO_VERS_MINOR)
      return rpc_s_rpc_prot_version_mismatch;
    if (int_rep != assoc->peer_drep[0]) return rpc_s_protocol_error;
  }
  unsigned32 st = rpc__cn_pkt_view(fb->data_p, fb->data_size, &fb->view);
  if (st != rpc_s_ok) return st;
  if (fb->view.trailer && rpc__cn_pkt_view_foreign(&fb->view) && ptype >= RPC_C_CN_PKT_BIND &&
      ptype <= RPC_C_CN_PKT_AUTH3) {
    if (assoc->saved_request) rpc__cn_fragbuf_free_large(assoc->saved_request);
    assoc->saved_request = rpc__cn_fragbuf_alloc(TRUE);
    memcpy(assoc->saved_request->data_p, pkt, fb->data_size);
    assoc->saved_request->data_size = fb->data_size;
  }
  if (!ForThisSide(assoc, ptype)) {
    if (assoc->call) assoc->call->call_status = rpc_s_protocol_error;
    return rpc_s_protocol_error;
  }
  return rpc_s_ok;
}

// A call packet whose trailer a client cannot accept (its check failed,
// or its call needs one and it has none) fails its call, if it is still
// the current one, and is dropped; the caller is woken to see it.
void DropFailedReply(rpc_cn_assoc_p_t assoc, rpc_cn_fragbuf_p_t fb, unsigned32 auth_st) {
  rpc_cn_call_rep_p_t c = assoc->call;
  if (c && CallIdOf(c) == fb->view.call_id && !CallFinished(c)) c->call_status = auth_st;
  RPC_CN_FRAGBUF_RELEASE(fb);
  rpc__cn_assoc_queue_dummy_frag(assoc);
}

// One checked fragment: its trailer verified (call packets; association
// packets have theirs checked by their machine), converted to local byte
// order (association packets are unpacked in either order, so their lists
// are measured before a machine reads them), and handed to its machine.
// The fragment is always taken. The status that ends the connection, or 0.
unsigned32 DispatchPacket(rpc_cn_assoc_p_t assoc, rpc_cn_fragbuf_p_t fb) {
  const rpc_cn_pkt_view_t *v = &fb->view;
  bool assoc_packet = kClass[v->ptype] == 1;
  bool client = (assoc->flags & RPC_C_CN_ASSOC_CLIENT) != 0;
  unsigned32 auth_st = rpc_s_ok;
  rpc_cn_sec_context_t *sec = nullptr;
  bool converted = false;
  if (!assoc_packet && v->trailer) {
    auth_st = CheckCallPacket(assoc, fb, &sec, &converted);
    if (auth_st != rpc_s_ok && client) {
      if (sec) sec->sec_status = auth_st;
      DropFailedReply(assoc, fb, auth_st);
      return rpc_s_ok;
    }
    if (auth_st != rpc_s_ok) fprintf(stderr, "(RPC_CN_AUTH_RECV_CHECK) on server failed status = %x\n", auth_st);
  }
  if (!converted && (rpc__cn_pkt_view_foreign(v) || assoc_packet)) {
    unsigned32 st = rpc__cn_unpack_hdr(fb->data_p, fb->data_size);
    if (st != rpc_s_ok) {
      RPC_CN_FRAGBUF_RELEASE(fb);
      return st;
    }
  }
  if (!assoc_packet && !v->trailer && LacksTrailer(assoc, v)) {
    auth_st = rpc_s_protocol_error;
    if (client) {
      DropFailedReply(assoc, fb, auth_st);
      return rpc_s_ok;
    }
  }
  if (assoc_packet) {
    unsigned32 st = DispatchAssocPacket(assoc, fb);
    RPC_CN_FRAGBUF_RELEASE(fb);
    return st;
  }
  HoldWakes(assoc);
  unsigned32 st =
      rpc_g_cn_call_dispatch ? rpc_g_cn_call_dispatch(assoc, fb) : DispatchCallPacket(assoc, fb, auth_st, sec);
  rpc__cn_assoc_end_deferred_call(assoc);
  return st;
}

}  // namespace

namespace {

// A fragment just read, by the receiver or by a caller: traced, counted,
// checked and dispatched. The status that ends the connection, or 0.
unsigned32 DispatchRead(rpc_cn_assoc_p_t assoc, rpc_cn_fragbuf_p_t fb) {
  TracePacket(fb->data_p, fb->data_size);
  unsigned8 ptype = fb->data_p[RPC_C_CN_OFF_PTYPE];
  RPC_CN_STATS_INCR(pkts_rcvd);
  if (ptype < RPC_C_CN_PKT_TYPE_COUNT) rpc_g_cn_stats.pstats[ptype].rcvd.fetch_add(1, std::memory_order_relaxed);
  unsigned32 st = CheckPacket(assoc, fb, assoc->frags_read == 0);
  assoc->frags_read++;
  if (st != rpc_s_ok) {
    RPC_CN_FRAGBUF_RELEASE(fb);
    return st;
  }
  return DispatchPacket(assoc, fb);
}

// Whether the receiver of a client association steps aside: while a call
// holds the association its caller reads the connection. A caller already
// waiting for the receiver to read (an empty queue) keeps it reading.
bool StepsAside(rpc_cn_assoc_p_t assoc) {
  return (assoc->flags & RPC_C_CN_ASSOC_CLIENT) && assoc->state.cur_state == RPC_C_CLIENT_ASSOC_ACTIVE &&
         assoc->call && assoc->status == rpc_s_ok &&
         assoc->local_status == rpc_s_ok && (assoc->frag_waiters == 0 || assoc->frags.first);
}

// The receiver ends the connection while a caller may be reading it: the
// caller is told to stop (a shutdown of the reading side wakes its wait
// and shows the peer nothing) and waited for, so that the socket is closed
// only once nobody reads it.
void AwaitCallerGone(rpc_cn_assoc_p_t assoc) {
  assoc->conn_flags |= RPC_C_CN_ASSOC_RCVR_CLOSING;
  if (assoc->reader == RPC_C_CN_READER_CALLER) shutdown(assoc->socket, SHUT_RD);
  while (assoc->reader == RPC_C_CN_READER_CALLER) {
    TRY
      RPC_COND_WAIT(assoc->rcvr_cond, rpc_g_global_mutex);
    CATCH(exc_e_cancel)
      // The connection is ending already.
    ENDTRY
  }
}

// Stands aside while a call holds a client association, until the
// association is let go or a caller's read ends the connection (*st its
// status; the caller wakes the receiver with a cancel then). The receiver
// looks whether the association is let go once a slice: a wake-up when
// each call ends would cost as much as the caller's reading saves, and
// back-to-back calls keep the association held. The slices are real time
// (a fake clock must not keep an idle association unwatched). True when a
// cancel ended the wait.
bool StandAside(rpc_cn_assoc_p_t assoc, unsigned32 *st) {
  volatile bool cancelled = false;
  // Slices double, so that a long call or a long run of calls costs the
  // receiver a few wake-ups a second, not a hundred; an association let go
  // is then watched again within the longest slice.
  volatile int slice = kAsideSliceMs;
  for (;;) {
    if (assoc->reader_status != rpc_s_ok) break;
    if (assoc->reader != RPC_C_CN_READER_CALLER && !StepsAside(assoc)) break;
    if (assoc->reader == RPC_C_CN_READER_RCVR) assoc->reader = RPC_C_CN_READER_FREE;
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
    SendHeldWakes();
    TRY
      // Waits only for the slice or a cancel: poll passes over a negative
      // descriptor.
      (void)rpc__cn_socket_wait(RPC_SOCKET_INVALID, POLLIN, slice);
    CATCH(exc_e_cancel)
      cancelled = true;
    ENDTRY
    RPC_MUTEX_LOCK(rpc_g_global_mutex);
    if (cancelled) {
      AwaitCallerGone(assoc);
      break;
    }
    slice = std::min(slice * 2, kLongestAsideSliceMs);
  }
  if (assoc->reader_status != rpc_s_ok) {
    *st = assoc->reader_status;
    assoc->reader_status = rpc_s_ok;
    cancelled = false;
  }
  assoc->reader = RPC_C_CN_READER_RCVR;
  return cancelled;
}

// Whether the receiver offers its reading role around a fragment's
// dispatch: a server's request that is whole in its one fragment, whose
// dispatch hands a new call to a call thread. When a thread is idle for
// it, this thread runs the call at once and the idle thread, woken
// meanwhile, reads on: the call waits for no thread to be woken. A request
// of several fragments is not run in place: its call would wait for the
// new reader's fragments, the two threads taking turns at the global mutex
// where otherwise the receiver queues a read's fragments in one go. (With
// requests coming in on several connections at once, the pool keeps each
// receiver reading: see rpc__cthread_offer_role.)
bool OffersRole(rpc_cn_assoc_p_t assoc, rpc_cn_fragbuf_p_t fb) {
  constexpr unsigned8 kWhole = RPC_C_CN_FLAGS_FIRST_FRAG | RPC_C_CN_FLAGS_LAST_FRAG;
  const unsigned8 *pkt = fb->data_p;
  return (assoc->flags & RPC_C_CN_ASSOC_SERVER) && pkt[RPC_C_CN_OFF_PTYPE] == RPC_C_CN_PKT_REQUEST &&
         (pkt[RPC_C_CN_OFF_FLAGS] & kWhole) == kWhole;
}

// A fragment dispatched with the reading role on offer; true when the
// dispatch handed it on (see OffersRole): the association is then the new
// reader's as soon as the global mutex goes, and so is what would have
// ended the connection here: a status that ends it (the new reader acts on
// it first) or a cancel that ended the dispatch. (A cancel pending on this
// thread as the reader moved to the new reader with the hand-off.)
bool DispatchOffering(rpc_cn_assoc_p_t assoc, rpc_cn_fragbuf_p_t fb, unsigned32 *st) {
  volatile unsigned32 result = rpc_s_ok;
  volatile bool withdrawn = false;
  volatile bool handed = false;
  rpc__cthread_offer_role(&assoc->rcvr_role);
  TRY
    result = DispatchRead(assoc, fb);
  CATCH(exc_e_cancel)
    withdrawn = true;
    if (!rpc__cthread_withdraw_offer()) RERAISE;
    handed = true;
    dce_pthread_cancel(assoc->rcvr_thread);
  ENDTRY
  if (!withdrawn) handed = rpc__cthread_withdraw_offer() != 0;
  *st = result;
  if (handed) {
    if (result != rpc_s_ok) assoc->reader_status = result;
    rpc_cn_fragbuf_p_t ahead = assoc->read_ahead;
    rpc_cn_call_rep_p_t c = assoc->call;
    assoc->resume_waits = result == rpc_s_ok && ahead && ahead->data_size == 0 && !ahead->link.next && c &&
                          (c->progress_flags & RPC_C_CALL_LAST_FRAG_QUEUED);
  }
  return handed;
}

// Reads and dispatches fragments until the connection ends, then hands its
// end to the association; or until a dispatch handed the reading to
// another thread (true), which goes on from here. The connection's
// read-ahead holds what was read beyond the last fragment, for the next.
bool DispatchUntilEnd(rpc_cn_assoc_p_t assoc) {
  rpc_cn_fragbuf_p_t fb = nullptr;
  unsigned32 st = rpc_s_ok;
  for (;;) {
    if (StandAside(assoc, &st)) {
      RPC_DBG_PRINTF(rpc_es_dbg_general, 1,
                     ("CN: call_rep->%x assoc->%x desc->%x receiver canceled while aside\n", Low32(assoc->call),
                      Low32(assoc), assoc->socket));
      st = rpc_s_connection_closed;
      break;
    }
    if (st != rpc_s_ok) break;
    assoc->security.recv_seq = assoc->frags_read;
    bool cancelled = ReceiveCatching(assoc, &fb, &assoc->read_ahead, &st);
    if (cancelled) {
      RPC_DBG_PRINTF(rpc_es_dbg_general, 1,
                     ("CN: call_rep->%x assoc->%x desc->%x receiver canceled, caught in receive_dispatch()\n",
                      Low32(assoc->call), Low32(assoc), assoc->socket));
      st = rpc_s_connection_closed;  // receive_packet released the fragment
      break;
    }
    if (st != rpc_s_ok) break;
    if (OffersRole(assoc, fb)) {
      if (DispatchOffering(assoc, fb, &st)) return true;
    } else {
      st = DispatchRead(assoc, fb);
    }
    if (st != rpc_s_ok) break;
  }
  rpc__cn_conn_farewell(assoc);
  rpc__cn_assoc_post_error(assoc, st);
  rpc__cn_assoc_end_deferred_call(assoc);
  // The peer's fault stays what the association reports, not the loss of
  // the connection it caused.
  if (st == rpc_s_protocol_error && assoc->status == rpc_s_connection_closed) assoc->status = st;
  // A connection ended by its peer's packet is closed here: the thread
  // routine closes the socket once this returns.
  return false;
}

// Serves one connection, from its start or (resumed) where the thread that
// handed the reading on left it; true when this thread hands it on in turn.
bool ServeConnection(rpc_cn_assoc_p_t assoc, bool resumed) {
  if (!resumed) {
    // The read time-out only lets a reader notice a cancel; it is the
    // socket's, so it is set once per connection.
    struct timeval limit = {kReadTimeoutMs / 1000, 0};
    setsockopt(assoc->socket, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    assoc->opened_ms = rpc__cn_now_ms();
    assoc->read_deadline_ms = kNoDeadline;
    assoc->read_ahead = nullptr;
    assoc->read_drained = 0;
    assoc->frags_read = 0;
    assoc->reader = RPC_C_CN_READER_RCVR;
    assoc->reader_status = rpc_s_ok;
    assoc->conn_flags &= ~static_cast<unsigned32>(RPC_C_CN_ASSOC_RCVR_CLOSING);
    __atomic_store_n(&assoc->rcvr_in_hand, 0u, __ATOMIC_RELAXED);
  }
  // A cancel raised while a fragment is dispatched or the connection's end
  // is handled ends this routine too; the bytes read beyond the last
  // fragment go back then as well, or every such connection would keep a
  // large buffer for good. A connection handed on keeps them.
  volatile bool handed = false;
  TRY
    handed = DispatchUntilEnd(assoc);
  FINALLY
    if (!handed && assoc->read_ahead) RPC_CN_FRAGBUF_RELEASE(assoc->read_ahead);
    if (!handed) assoc->read_ahead = nullptr;
  ENDTRY
  if (!handed) SendHeldWakes();
  return handed;
}

}  // namespace

boolean32 rpc__cn_assoc_caller_may_read(rpc_cn_assoc_p_t assoc) {
  return (assoc->flags & RPC_C_CN_ASSOC_CLIENT) && assoc->reader == RPC_C_CN_READER_FREE &&
         !(assoc->conn_flags & RPC_C_CN_ASSOC_RCVR_CLOSING) && assoc->conn_state == RPC_C_CN_OPEN &&
         assoc->status == rpc_s_ok && assoc->local_status == rpc_s_ok;
}

boolean32 rpc__cn_assoc_read_for_caller(rpc_cn_assoc_p_t assoc) {
  assoc->reader = RPC_C_CN_READER_CALLER;
  unsigned32 st = rpc_s_ok;
  volatile bool cancelled = false;
  reading_for_caller = true;
  while (!assoc->frags.first && assoc->status == rpc_s_ok && assoc->local_status == rpc_s_ok &&
         !(assoc->conn_flags & RPC_C_CN_ASSOC_RCVR_CLOSING)) {
    rpc_cn_fragbuf_p_t fb = nullptr;
    assoc->security.recv_seq = assoc->frags_read;
    TRY
      receive_packet(assoc, &fb, &assoc->read_ahead, &st);
    CATCH(exc_e_cancel)
      cancelled = true;
    CATCH_ALL
      rpc__fatal_error("(rpc__cn_assoc_read_for_caller) Unexpected exception is raised\n", __FILE__, __LINE__);
    ENDTRY
    if (cancelled) {
      st = rpc_s_ok;  // what the raise left in it means nothing
      break;
    }
    if (st != rpc_s_ok) break;
    st = DispatchRead(assoc, fb);
    if (st != rpc_s_ok) break;
  }
  reading_for_caller = false;
  SendHeldWakes();
  // The reading goes back to the receiver at once when it must end the
  // connection (it is woken by a cancel, as ending a connection always
  // wakes it) or ends it already; otherwise it stays free for the call's
  // next wait, and the receiver takes it back once the call lets the
  // association go.
  assoc->reader = RPC_C_CN_READER_FREE;
  if (assoc->conn_flags & RPC_C_CN_ASSOC_RCVR_CLOSING) {
    assoc->reader = RPC_C_CN_READER_RCVR;
    RPC_COND_BROADCAST(assoc->rcvr_cond);
  } else if (st != rpc_s_ok) {
    assoc->reader_status = st;
    assoc->reader = RPC_C_CN_READER_RCVR;
    dce_pthread_cancel(assoc->rcvr_thread);
  }
  return cancelled ? TRUE : FALSE;
}

boolean32 rpc__cn_assoc_request_arriving(rpc_cn_assoc_p_t assoc) {
  rpc_cn_call_rep_p_t c = assoc->call;
  return c && (c->common.flags & RPC_C_CALL_IS_SERVER) && !(c->progress_flags & RPC_C_CALL_LAST_FRAG_QUEUED) &&
         c->call_sm.cur_state != RPC_C_SERVER_CALL_CALL_COMPLETED;
}

boolean32 receive_dispatch(rpc_cn_assoc_p_t assoc) { return ServeConnection(assoc, false) ? TRUE : FALSE; }

namespace {

// The end of a connection the receiver served (the global mutex held): the
// socket closed and the association released. True when the release
// destroyed the block: the thread must not touch it again and ends.
bool EndConnection(rpc_cn_assoc_p_t assoc) {
  volatile bool freed = false;
  RPC_DBG_PRINTF(rpc_es_dbg_general, 1,
                 ("CN: assoc->%x call_rep->none No longer receiving...Close socket\n", Low32(assoc)));
  RPC_CN_STATS_INCR(closed_connections);
  // A call's thread may be writing to the socket with the global mutex let
  // go (a connection ended by what the peer sent, or by a cancel): closed
  // under it, the socket's number could go to the next connection accepted
  // and the rest of the write with it. The socket is shut down, which ends
  // that write at once, and closed once the writer has let it go.
  // What the connection still had queued to send goes nowhere now, and a
  // thread waiting to queue more gives up.
  rpc__cn_sendq_abort(assoc);
  if (assoc->conn_flags & RPC_C_CN_ASSOC_SEND_IN_PROGRESS) {
    (void)shutdown(assoc->socket, SHUT_RDWR);
    // With cancels off the wait ends only when the writer lets go.
    const int was = dce_pthread_setcancel(DCE_CANCEL_OFF);
    (void)AwaitSendCatching(assoc);
    dce_pthread_setcancel(was);
  }
  rpc__cn_sendq_free(assoc);
  int serr = rpc__socket_close(assoc->socket);
  if (serr != RPC_C_SOCKET_OK)
    RPC_DBG_PRINTF(rpc_es_dbg_general, 1,
                   ("(rpc__cn_network_receiver) assoc->%x desc->%x rpc__socket_close failed, error = %d\n",
                    Low32(assoc), assoc->socket, serr));
  assoc->socket = RPC_SOCKET_INVALID;
  assoc->conn_state = RPC_C_CN_CLOSED;
  rpc__cn_conn_ended(assoc);
  // A cancel meant for the connection just closed must not end the
  // thread's wait for the next one.
  TRY
    dce_pthread_testcancel();
  CATCH_ALL
    RPC_DBG_PRINTF(rpc_es_dbg_general, 1,
                   ("CN: assoc->%x rcvr cancel found at acb_dealloc\n", Low32(assoc)));
  ENDTRY
  dce_pthread_cancel_wakeup_drain();
  rpc__cn_assoc_acb_dealloc(assoc);
  // A cancel now means the block was destroyed: the thread must not
  // touch it again.
  TRY
    dce_pthread_testcancel();
  CATCH(exc_e_cancel)
    freed = true;
  CATCH_ALL
    rpc__fatal_error("(rpc__cn_network_receiver) Unexpected exception is raised\n", __FILE__, __LINE__);
  ENDTRY
  if (freed)
    RPC_DBG_PRINTF(rpc_es_dbg_general, 1, ("CN: assoc->%x rcvr free'ed by acb_dealloc\n", Low32(assoc)));
  return freed;
}

}  // namespace

namespace {

// A cancel that ended the dispatch, or the handling of the connection's
// end, skipped the end DispatchUntilEnd gives a failed connection: the
// association's machine is told the connection is gone all the same, so
// that it takes the lost connection's status, leaves its group and stops
// its call, before the socket is closed and the association released
// (which would otherwise go back for reuse while its group still lists
// it). The telling closes nothing, and no cancel cuts it short: one meant
// for this connection is taken once its end is handled.
void TellConnectionGone(rpc_cn_assoc_p_t assoc) {
  int was = dce_pthread_setcancel(DCE_CANCEL_OFF);
  rpc__cn_conn_farewell(assoc);
  rpc__cn_assoc_post_error(assoc, rpc_s_connection_closed);
  rpc__cn_assoc_end_deferred_call(assoc);
  SendHeldWakes();
  dce_pthread_setcancel(was);
}

// The receiver's rounds: wait for a connection, serve it, close it and
// release the association, until the association is destroyed. Resumed, the
// first round goes on with the connection the thread was handed. True when
// the thread handed the reading on (it holds no lock then and must not
// touch the association again).
bool ServeConnections(rpc_cn_assoc_p_t assoc, bool resumed) {
  volatile bool freed = false;
  volatile bool handed = false;
  volatile bool resume = resumed;
  while (!freed && !handed) {
    RPC_MUTEX_LOCK(rpc_g_global_mutex);
    if (!resume && (assoc->conn_flags & RPC_C_CN_ASSOC_RCVR_EXIT)) {
      RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
      break;
    }
    TRY
      if (!resume) {
        while (assoc->conn_state != RPC_C_CN_OPEN) {
          assoc->rcvr_waiters++;
          TRY
            RPC_COND_WAIT(assoc->rcvr_cond, rpc_g_global_mutex);
          FINALLY
            assoc->rcvr_waiters--;
          ENDTRY
        }
        RPC_DBG_PRINTF(rpc_es_dbg_general, 1,
                       ("CN: assoc->%x call_rep->none Receiver awake ... Connection established\n",
                        Low32(assoc)));
        assoc->ref_count++;
        RPC_CN_STATS_INCR(connections);
      }
      volatile bool dispatch_cancelled = false;
      TRY
        handed = ServeConnection(assoc, resume);
      CATCH(exc_e_cancel)
        dispatch_cancelled = true;
      CATCH_ALL
        rpc__fatal_error("(rpc__cn_network_receiver) Unexpected exception is raised\n", __FILE__, __LINE__);
      ENDTRY
      resume = false;
      if (!handed) {
        // Wake-ups held by a dispatch that a raise ended go out before the
        // association is released.
        SendHeldWakes();
        if (dispatch_cancelled) {
          RPC_DBG_PRINTF(rpc_es_dbg_general, 1,
                         ("CN: call_rep->%x assoc->%x desc->%x receiver canceled, caught in "
                          "rpc__cn_network_receiver()\n",
                          Low32(assoc->call), Low32(assoc), assoc->socket));
          TellConnectionGone(assoc);
        }
        freed = EndConnection(assoc);
      }
    CATCH_ALL
    ENDTRY
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  }
  if (handed) SendHeldWakes();
  return handed;
}

// The role of a receiver handed to a call thread: the thread serves the
// association's connection on from where the dispatching thread left it,
// as the association's receiver (cancels end its reads).
void ResumeReceiving(pointer_t arg) {
  auto *assoc = static_cast<rpc_cn_assoc_p_t>(arg);
  dce_pthread_setcancel(DCE_CANCEL_ON);
  if (assoc->resume_waits) {
    // Nothing to take before the peer sends again, and no limit on when
    // it does: the socket is waited for first, so that this thread takes
    // the global mutex only once there is work (a cancel is left for the
    // reading loop to see).
    volatile bool cancelled = false;
    volatile int serr = RPC_C_SOCKET_OK;
    TRY
      serr = rpc__cn_socket_wait_nudged(assoc->socket, POLLIN, kReadTimeoutMs, &assoc->rcvr_nudge);
    CATCH(exc_e_cancel)
      cancelled = true;
    ENDTRY
    if (cancelled) dce_pthread_cancel(dce_pthread_self());
    else if (serr == RPC_C_SOCKET_OK) assoc->read_drained = 0;
  }
  (void)ServeConnections(assoc, true);
}

}  // namespace

void rpc__cn_assoc_receiver_role(rpc_cn_assoc_p_t assoc) {
  assoc->rcvr_role.run = ResumeReceiving;
  assoc->rcvr_role.arg = assoc;
  assoc->rcvr_role.holder = &assoc->rcvr_thread;
}

dce_pthread_addr_t rpc__cn_network_receiver(dce_pthread_addr_t arg) {
  auto *assoc = static_cast<rpc_cn_assoc_p_t>(arg);
  RPC_DBG_PRINTF(rpc_es_dbg_general, 1,
                 ("CN: assoc->%x call_rep->none Receiver thread starting...\n", Low32(assoc)));
  // A receiver that handed its reading on runs the call it kept, then
  // serves the call-thread pool as the thread it traded places with.
  if (ServeConnections(assoc, false)) {
    rpc__cthread_run_handed();
    return nullptr;
  }
  RPC_DBG_PRINTF(rpc_es_dbg_general, 1,
                 ("CN: assoc->%x call_rep->none Receiver thread exiting...\n", Low32(assoc)));
  return nullptr;
}
