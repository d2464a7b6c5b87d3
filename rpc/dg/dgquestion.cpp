/* Who-are-you questions of a datagram server: which calls need one, the
 * per-host count of those out, the table of questions asked without a
 * thread (each a call out no thread waits in, rpc/dg/dgccall.h) with what
 * it gives up at its bound, and the end of every question at the server's
 * stop. What a question's answer does to its call is the executor's
 * (rpc__dg_execute_asked, dgexec.cpp); a call whose request is still
 * arriving is asked on its call thread (rpc__dg_sct_way_validate,
 * dgscall.cpp). */
#include "rpc/dg/dgquestion.h"

#include <string.h>

#include <list>
#include <new>
#include <unordered_map>

#include "rpc/comcthd.h"
#include "rpc/comif.h"
#include "rpc/cominit.h"
#include "rpc/compeer.h"
#include "rpc/dg/dgccall.h"
#include "rpc/dglimits.h"
#include "rpc/ndr/convstub.h"
#include "rpc/rpcdbg.h"
#include "rpc/rpcmem.h"
#include "rpc/rpcmutex.h"
#include "rpc/rpcsts.h"

unsigned32 rpc_g_dg_max_questions = 256;

/* A question out: the call asked about, and the call out that asks. */
struct rpc_dg_question_t {
  /* The call asked about: the executor's reference is the question's. */
  rpc_dg_scall_p_t scall = nullptr;
  /* Its activity's entry, referenced while the question is out. */
  rpc_dg_sct_elt_p_t scte = nullptr;
  /* The call out, with the question's reference, and its binding. */
  rpc_dg_ccall_p_t ccall = nullptr;
  rpc_binding_rep_p_t binding = nullptr;
  /* The host the question counts against (the call's question_peer). */
  rpc_peer_p_t host = nullptr;
  /* When its call's request began: the oldest is given up first. */
  rpc_clock_t since = 0;
  /* Counted among the questions out: no more once given up for another
   * host's question (it ends at its routine's run). */
  bool out = false;
  bool given_up = false;
  std::list<rpc_dg_question_t>::iterator self;
};

namespace {

/* Every question not yet finished, in the order asked, how many are out
 * (given up ones are not), and how many each host has out (a host with
 * none has no count). The global mutex's. */
struct QuestionTable {
  std::list<rpc_dg_question_t> all;
  unsigned32 out = 0;
  std::unordered_map<rpc_peer_p_t, unsigned32> held;
  /* The choice at the bound, kept between choices so that it grows only
   * with the questions. */
  rpc_peer_ranking_t ranking;
};

/* Never destroyed: the listener and the call threads still ask and hear
 * answers while the process exits. */
QuestionTable &table() {
  static rpc_kept_t<QuestionTable> t;
  return *t;
}

/* The failure of a question out that its call can say nothing of. */
constexpr unsigned32 kWayFailed = 0x16c9a05fu;

/* The who_are_you request's body: the activity's uuid and this server's
 * boot time, in this host's order (the request's header says it). */
constexpr unsigned32 kQuestionBody = sizeof(uuid_t) + 4;
/* The answer's: the sequence and the client's status. */
constexpr unsigned32 kAnswerBody = 8;

bool nil_uuid(const uuid_t &u) {
  static const uuid_t nil{};
  return memcmp(&u, &nil, sizeof u) == 0;
}

/* Would the executor run the request, as far as the listener can tell
 * (steps it takes before it asks)? It rejects a request naming an
 * authentication module (none is here), an interface not served, and an
 * operation beyond the interface's. For the nil object (the usual) the
 * manager type is the nil type, which must have a manager; another
 * object's type may need the application's inquiry routine, which the
 * listener does not call: any manager type serves then. */
bool runnable(rpc_dg_pkt_hdr_p_t hdrp) {
  if (hdrp->auth_proto != 0) return false;
  static const uuid_t nil_type{};
  unsigned16 ihint = RPC_C_INVALID_IHINT;
  rpc_if_rep_p_t ifspec = nullptr;
  pointer_t sepv = nullptr, mepv = nullptr;
  unsigned32 st;
  rpc__if_lookup(&hdrp->if_id, hdrp->if_vers, &nil_type, &ihint, &ifspec, &sepv,
                 nil_uuid(hdrp->object) ? &mepv : nullptr, &st);
  return st == rpc_s_ok && ifspec && hdrp->opnum < ifspec->opcnt;
}

/* A who-are-you call in progress (global mutex held) fails now. */
void end_question(rpc_dg_ccall_p_t ccall, pointer_t) {
  RPC_DG_CALL_LOCK(&ccall->c);
  const rpc_dg_binding_client_p_t h = ccall->h;
  if (h && (h->flags & RPC_C_DG_BH_IS_WAY_BINDING)) {
    RPC_DBG_PRINTF(rpc_es_dbg_general, 2,
                   ("(rpc__dg_questions_end) the server stops; question given up [%s]\n",
                    rpc__dg_act_seq_string(&ccall->c.xq.hdr)));
    rpc__dg_ccall_give_up(ccall, rpc_s_not_listening);
  }
  RPC_DG_CALL_UNLOCK(&ccall->c);
}

/* Counts the call's question on its host (not counted yet); false when the
 * host has all its questions out. */
bool count_question(rpc_dg_scall_p_t scall) {
  rpc_dg_call_p_t c = &scall->c;
  if (scall->question_peer) return true;
  if (!rpc__peer_take(c->c.peer, rpc_e_peer_question)) {
    RPC_DBG_PRINTF(rpc_es_dbg_general, 2,
                   ("(rpc__dg_question) the host has all its questions out; Dropped [%s]\n",
                    rpc__dg_act_seq_string(&c->xq.hdr)));
    return false;
  }
  scall->question_peer = rpc__peer_reference(c->c.peer);
  return true;
}

/* Ends the question's call out now (global mutex held): its routine runs
 * at the next look at calls no thread waits in. */
void give_up(rpc_dg_question_t &q, unsigned32 status) {
  rpc_dg_call_p_t cc = &q.ccall->c;
  RPC_DG_CALL_LOCK(cc);
  rpc__dg_ccall_give_up(q.ccall, status);
  RPC_DG_CALL_UNLOCK(cc);
}

unsigned32 bound() { return rpc_g_dg_max_questions > 0 ? rpc_g_dg_max_questions : 1; }

/* The question counts among those out, and its host's (global mutex
 * held); FALSE, counting nothing, when no memory is to be had for that. */
bool count_out(rpc_dg_question_t &q) {
  try {
    table().held[q.host]++;
  } catch (const std::bad_alloc &) {
    return false;
  }
  q.out = true;
  table().out++;
  return true;
}

/* It counts no more (global mutex held). */
void uncount_out(rpc_dg_question_t &q) {
  if (!q.out) return;
  q.out = false;
  QuestionTable &t = table();
  t.out--;
  auto it = t.held.find(q.host);
  if (it != t.held.end() && --it->second == 0) t.held.erase(it);
}

/* Questions out of the host (global mutex held). */
unsigned32 held_by(rpc_peer_p_t host) {
  const auto it = table().held.find(host);
  return it == table().held.end() ? 0 : it->second;
}

/* May a question of the host `asker` (any key, with `holds` questions
 * out) go out (global mutex held)? TRUE under the bound; at it, TRUE when
 * a question gives way to it by the rule of who gives way (rpc/compeer.h:
 * a host holds its questions out, each may give way, the one whose call
 * began first having waited longest, and the asker takes one), with *oldest that
 * question; FALSE when none does, or when the choice has no memory to be
 * made in. */
bool room_for(const void *asker, unsigned32 holds, rpc_dg_question_t **oldest) {
  QuestionTable &t = table();
  *oldest = nullptr;
  if (t.out < bound()) return true;
  rpc_peer_ranking_t &ranking = t.ranking;
  if (!ranking.reserve(t.held.size(), t.out)) return false;
  ranking.clear();
  for (const auto &h : t.held) ranking.hold(h.first, h.second);
  const rpc_clock_t now = rpc__clock_ran();
  unsigned32 order = 0;
  for (rpc_dg_question_t &q : t.all)
    if (q.out) ranking.add(q.host, rpc__clock_elapsed(q.since, now), &q, 1, order++);
  ranking.rank();
  const int pick = ranking.choose(asker, holds, 1);
  if (pick >= 0) *oldest = static_cast<rpc_dg_question_t *>(ranking.item(pick));
  return *oldest != nullptr;
}

/* Room for one more question of `host` (global mutex held): under the
 * bound, or the oldest question of the host holding the most given up
 * for it, when that host holds more than `host` would then hold, or
 * `host` holds none. */
bool make_room(rpc_peer_p_t host) {
  rpc_dg_question_t *oldest;
  if (!room_for(host, held_by(host), &oldest)) {
    RPC_DBG_PRINTF(rpc_es_dbg_general, 2, ("(rpc__dg_question_ask) questions at their bound; not asked\n"));
    return false;
  }
  if (!oldest) return true;
  RPC_DBG_PRINTF(rpc_es_dbg_general, 2,
                 ("(rpc__dg_question_ask) questions at their bound; the oldest of the host holding the most given "
                  "up [%s]\n",
                  rpc__dg_act_seq_string(&oldest->scall->c.xq.hdr)));
  oldest->given_up = true;
  uncount_out(*oldest);
  give_up(*oldest, rpc_s_not_listening);
  return true;
}

/* What the client said (global mutex held, the call out locked and over):
 * status 0 and the activity's sequence, rpc_s_call_timeout when it did not
 * answer in time, or the question's failure. */
unsigned32 answer_of(rpc_dg_ccall_p_t ccall, unsigned32 *seq) {
  const rpc_dg_call_p_t c = &ccall->c;
  if (c->status == rpc_s_call_timeout || c->status == rpc_s_comm_failure) return rpc_s_call_timeout;
  if (c->status != rpc_s_ok) return kWayFailed;
  const rpc_dg_recvq_elt_p_t rqe = c->rq.head;
  if (!rqe || rqe->hdrp->len < kAnswerBody) return kWayFailed;
  const bool swap = RPC_DG_HDR_INQ_DREP_INT(rqe->hdrp) != RPC_C_DG_LOCAL_DREP_INT;
  *seq = rpc__dg_get32(RPC_DG_RQE_BODY(rqe), swap);
  return rpc__dg_get32(RPC_DG_RQE_BODY(rqe) + 4, swap);
}

/* The question's call out is over (no lock held): its call goes on. */
void question_over(rpc_dg_ccall_p_t ccall, pointer_t arg) {
  rpc_dg_question_t &q = *static_cast<rpc_dg_question_t *>(arg);
  QuestionTable &t = table();
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  RPC_DG_CALL_LOCK(&ccall->c);
  unsigned32 seq = 0;
  unsigned32 st = answer_of(ccall, &seq);
  rpc__dg_ccall_end_unwaited(ccall);
  q.ccall = nullptr;
  uncount_out(q);
  /* One the stop ended, or that failed as it stopped, or given up for
   * another host's question: its call is given up, not refused. */
  if (st != rpc_s_ok && !rpc__cthread_started()) st = rpc_s_not_listening;
  if (q.given_up) st = rpc_s_cthread_not_found;
  if (st == rpc_s_ok) {
    rpc__dg_sct_way_answered(q.scte, seq);
    /* Only the host asked could answer the question. */
    rpc__dg_scall_show(q.scall);
  } else {
    RPC_DBG_PRINTF(rpc_es_dbg_general, 1, ("(rpc__dg_question) who_are_you failed, st=0x%x [%s]\n",
                                           static_cast<unsigned>(st), rpc__dg_act_seq_string(&q.scall->c.xq.hdr)));
  }
  rpc__dg_sct_release(q.scte);
  rpc_dg_scall_p_t scall = q.scall;
  rpc_binding_rep_p_t b = q.binding;
  RPC_DG_CALL_LOCK(&scall->c);
  scall->question = nullptr;
  t.all.erase(q.self);
  rpc__dg_execute_asked(scall, st);
  unsigned32 bst;
  rpc__binding_free(&b, &bst);
}

}  // namespace

boolean32 rpc__dg_question_needed(rpc_dg_scall_p_t scall, rpc_dg_sct_elt_p_t scte, rpc_dg_pkt_hdr_p_t hdrp) {
  if (hdrp->flags & (RPC_C_DG_PF_MAYBE | RPC_C_DG_PF_IDEMPOTENT)) return false;
  if (scte && (scte->flags & RPC_C_DG_SCTE_VALIDATED) && !(scall && (scall->flags & RPC_C_DG_SCALL_CLIENT_NEEDS_WAY)))
    return false;
  return runnable(hdrp);
}

boolean32 rpc__dg_question_room(rpc_dg_recvq_elt_p_t rqe) {
  const bool host_full = rpc__peer_addr_full(&rqe->from.a, rpc_e_peer_question);
  if (!host_full && table().out < bound()) return true;
  if (!rpc__dg_question_needed(nullptr, nullptr, rqe->hdrp)) return true;
  if (host_full) {
    RPC_DBG_PRINTF(rpc_es_dbg_general, 2,
                   ("(rpc__dg_question_room) the host has all its questions out; Dropped [%s]\n",
                    rpc__dg_act_seq_string(rqe->hdrp)));
    return false;
  }
  /* At the bound, a question only one that gives way to it makes room
   * for. A host with none out is named by no key of the table. */
  const void *asker = &rqe->from.a;
  unsigned32 holds = 0;
  for (const auto &h : table().held)
    if (rpc__peer_names(h.first, &rqe->from.a)) {
      asker = h.first;
      holds = h.second;
    }
  rpc_dg_question_t *oldest;
  const bool room = room_for(asker, holds, &oldest);
  if (!room)
    RPC_DBG_PRINTF(rpc_es_dbg_general, 2,
                   ("(rpc__dg_question_room) questions at their bound, none giving way; Dropped [%s]\n",
                    rpc__dg_act_seq_string(rqe->hdrp)));
  return room;
}

boolean32 rpc__dg_question_take(rpc_dg_scall_p_t scall, rpc_dg_sct_elt_p_t scte, rpc_dg_pkt_hdr_p_t hdrp) {
  return !scte || !rpc__dg_question_needed(scall, scte, hdrp) || count_question(scall);
}

void rpc__dg_question_ask(rpc_dg_scall_p_t scall, unsigned32 *status) {
  rpc_dg_call_p_t c = &scall->c;
  rpc_dg_sct_elt_p_t scte = scall->scte;
  *status = rpc_s_cthread_not_found;
  if (!count_question(scall)) return;
  /* A server that stops asks nothing more: its stop ends the questions
   * out, and no question begins after it (both under the global mutex). */
  if (!rpc__cthread_started()) {
    *status = rpc_s_cthreads_not_started;
    return;
  }
  /* The question goes to the address of the activity's call: this one. */
  if (!scte || scte->scall != scall || !make_room(scall->question_peer)) return;
  rpc_binding_rep_p_t b = rpc__dg_sct_make_way_binding(scte, status);
  if (!b) return;
  scall->flags |= RPC_C_DG_SCALL_ASKING;
  rpc__dg_scall_question_time(scall, b);
  QuestionTable &t = table();
  std::list<rpc_dg_question_t>::iterator it;
  bool made = false;
  try {
    it = t.all.emplace(t.all.end());
    made = true;
    it->host = scall->question_peer;
    if (!count_out(*it)) throw std::bad_alloc();
  } catch (const std::bad_alloc &) {
    if (made) t.all.erase(it);
    scall->flags &= ~RPC_C_DG_SCALL_ASKING;
    unsigned32 st;
    rpc__binding_free(&b, &st);
    *status = rpc_s_no_memory;
    return;
  }
  rpc_dg_question_t &q = *it;
  q.self = it;
  q.scall = scall;
  q.scte = scte;
  q.binding = b;
  q.since = c->start_time;
  unsigned8 body[kQuestionBody];
  memcpy(body, &scte->actid, sizeof(uuid_t));
  memcpy(body + sizeof(uuid_t), &rpc_g_dg_server_boot_time, 4);
  rpc_iovector_t request{};
  request.num_elt = 1;
  request.elt[0].data_addr = body;
  request.elt[0].data_len = kQuestionBody;
  q.ccall = rpc__dg_ccall_begin_unwaited(reinterpret_cast<rpc_dg_binding_client_p_t>(b), conv_v3_0_c_ifspec, 0,
                                         rpc_c_call_idempotent, &request, question_over, &q, status);
  if (!q.ccall) {
    scall->flags &= ~RPC_C_DG_SCALL_ASKING;
    uncount_out(q);
    t.all.erase(it);
    unsigned32 st;
    rpc__binding_free(&b, &st);
    return;
  }
  rpc__dg_sct_reference(scte);
  scall->question = &q;
  *status = rpc_s_ok;
}

void rpc__dg_question_give_up(rpc_dg_scall_p_t scall) {
  rpc_dg_question_t *q = scall->question;
  if (!q || !q->ccall) return;
  RPC_DBG_PRINTF(rpc_es_dbg_general, 2,
                 ("(rpc__dg_question) the call is orphaned; its question given up [%s]\n",
                  rpc__dg_act_seq_string(&scall->c.xq.hdr)));
  give_up(*q, rpc_s_call_orphaned);
}

void rpc__dg_question_done(rpc_dg_scall_p_t scall) {
  if (!scall->question_peer) return;
  rpc__peer_give(scall->question_peer, rpc_e_peer_question);
  rpc__peer_release(&scall->question_peer);
}

unsigned32 rpc__dg_questions_out(void) {
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  const unsigned32 out = table().out;
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  return out;
}

void rpc__dg_questions_end(void) {
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  rpc__dg_ccallt_each(end_question, nullptr);
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  /* Their calls are given up here, or on the thread that took a question
   * up first: the stop returns once none is left. */
  for (;;) {
    rpc__dg_ccall_run_done();
    RPC_MUTEX_LOCK(rpc_g_global_mutex);
    const bool left = !table().all.empty();
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
    if (!left) break;
    dce_pthread_yield();
  }
}
