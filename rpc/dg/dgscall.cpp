/* The server connection table and the server calls. An activity's entry
 * keeps the highest sequence accepted for it and the call that runs (or
 * last ran) its current call, reused for the next one; maybe calls that
 * overlap it get calls of their own on the entry's maybe chain. */
#include "rpc/dg/dgscall.h"

#include <string.h>

#include <new>
#include <unordered_map>

#include "rpc/combind.h"
#include "rpc/comcthd.h"
#include "rpc/compeer.h"
#include "rpc/cominit.h"
#include "rpc/commgmt.h"
#include "rpc/comnaf.h"
#include "rpc/dg/dgccall.h"
#include "rpc/dg/dglive.h"
#include "rpc/dg/dgquestion.h"
#include "rpc/dg/dgwait.h"
#include "rpc/dg/dgpool.h"
#include "rpc/exc_handling.h"
#include "rpc/ndr/convstub.h"
#include "rpc/peerlimits.h"
#include "rpc/rpcdbg.h"
#include "rpc/rpcmem.h"
#include "rpc/rpcmutex.h"
#include "rpc/rpcsts.h"
#include "rpc/uuid.h"

unsigned32 rpc_g_peer_max_activities = 256;

/* What one host's activities hold of the table: how many entries, and
 * which, the least recently started call's first. */
struct rpc_dg_sct_host_t {
  unsigned8 key[RPC_C_PEER_HOST_BYTES] = {};
  unsigned32 key_len = 0;
  unsigned32 count = 0;
  rpc_dg_sct_elt_p_t oldest = nullptr, newest = nullptr;
  /* Has the host shown it is there (rpc__peer_show) since it came to hold
   * entries? */
  bool shown = false;
};

namespace {

/* The longest silence of a receiving call, by communications-timeout
 * knob 0..9, in scaled seconds; knob 10 has no limit. */
constexpr unsigned32 kMaxSilence[10] = {2, 4, 8, 15, 30, 60, 90, 150, 270, 510};

/* A request must be whole (and its client's answer to the question who
 * it is in) within this many times its knob's longest silence of its
 * first packet, however its packets trickle in: fragments each brought
 * within the silence limit would otherwise hold the call for ever. Once
 * the silence: a client that sends a little, often, then holds the call
 * no longer than one that sends nothing after its first packet. A minute
 * under the default knob is far beyond what a client sending at the
 * protocol's window needs for any but a very large request on a slow
 * path. */
constexpr unsigned32 kArrivalSilences = 1;
constexpr unsigned32 kWayFailedStatus = 0x16c9a05fu;

/* The first who-are-you question of a new call whose request is whole
 * lasts this many scaled seconds: its request, sent again after two
 * seconds, and a ping get a sound client's answer over a path that loses
 * a packet or two. */
constexpr unsigned32 kBriefQuestion = 5;

/* An entry refers to at most this many calls at once (its cached call and
 * the maybe calls that overlap it): references are 8-bit, and a peer
 * sending maybe calls of one activity must not run them out. */
constexpr unsigned kMaxEntryRefs = 200;

/* The longest a call waits in the init state for the rest of a relayed
 * request (the second half of a request a forwarder sent in two) before
 * it is orphaned, in scaled seconds, when its knob sets no shorter time. */
constexpr unsigned32 kMaxInitWait = 30;

/* A host as the table knows it: the bytes that name it (rpc/compeer.h),
 * so that the table counts hosts without keeping their entries of the
 * per-host accounting alive for its entries at rest. */
struct HostKey {
  unsigned32 len = 0;
  unsigned8 bytes[RPC_C_PEER_HOST_BYTES] = {};
  bool operator==(const HostKey &o) const { return len == o.len && memcmp(bytes, o.bytes, len) == 0; }
};

struct HostKeyHash {
  size_t operator()(const HostKey &k) const {
    size_t h = 1469598103934665603ull;
    for (unsigned32 i = 0; i < k.len; ++i) h = (h ^ k.bytes[i]) * 1099511628211ull;
    return h;
  }
};

struct Sct {
  rpc_dg_sct_elt_p_t buckets[RPC_C_DG_SCT_SIZE] = {};
  unsigned32 count = 0;
  rpc_timer_t timer{};
  bool timer_running = false;
  /* The hosts holding entries (a record's address stays while it is in
   * the map), and a full table's choice of them, kept between choices so
   * that it grows only with the hosts. */
  std::unordered_map<HostKey, rpc_dg_sct_host_t, HostKeyHash> hosts;
  rpc_peer_ranking_t ranking;
};

/* Never destroyed: the listener and the call threads still take requests
 * while the process exits. */
Sct &sct() {
  static rpc_kept_t<Sct> table;
  return *table;
}

/* Interfaces whose operations outside a short list never make an entry:
 * a peer cannot fill the table through them. */
struct Admission {
  uuid_t id;
  unsigned16 first, last;
};
const Admission kAdmission[] = {
    {{0x3bd624ea, 0x7000, 0x0000, 0x0d, 0x00, {0x00, 0x80, 0x9c, 0x00, 0x00, 0x00}}, 9, 10},
    {{0x34275946, 0xa000, 0x0000, 0x0d, 0x00, {0x00, 0x05, 0x55, 0x00, 0x00, 0x00}}, 4, 5},
    {{0xa9318ca9, 0xe3bf, 0x0000, 0x02, 0x92, {0x54, 0xb1, 0xb1, 0x00, 0x00, 0x00}}, 0, 0},
    {{0x00000001, 0x0000, 0x0000, 0x00, 0x00, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00}}, 0, 0},
};

bool uuid_same(const uuid_t &a, const uuid_t &b) {
  return memcmp(&a, &b, sizeof a) == 0;
}

unsigned32 hash_bucket(const uuid_t *actid) {
  return rpc__dg_uuid_hash(actid) % RPC_C_DG_SCT_SIZE;
}

unsigned32 probe_bucket(const uuid_t *actid, unsigned32 hint) {
  return (hint == 0xFFFF || hint >= RPC_C_DG_SCT_SIZE) ? hash_bucket(actid) : hint;
}

rpc_dg_sct_elt_p_t find_in(unsigned32 bucket, const uuid_t *actid) {
  for (rpc_dg_sct_elt_p_t e = sct().buckets[bucket]; e; e = e->next)
    if (uuid_same(e->actid, *actid)) return e;
  return nullptr;
}

void scall_free_rtn(rpc_dg_call_p_t call) {
  rpc__dg_scall_free(reinterpret_cast<rpc_dg_scall_p_t>(call));
}

rpc_dg_call_p_t dgc(rpc_dg_scall_p_t scall) {
  return &scall->c;
}

void scall_release(rpc_dg_scall_p_t scall) {
  rpc_dg_call_p_t c = &scall->c;
  rpc__dg_call_release(&c);
}

/* Unlinks the call from its entry (cached slot or maybe chain). */
void release_scall_from_scte(rpc_dg_scall_p_t scall) {
  rpc_dg_sct_elt_p_t scte = scall->scte;
  if (scte->scall == scall) {
    scte->scall = nullptr;
  } else {
    rpc_dg_scall_p_t *pp = &scte->maybe_chain;
    while (*pp && *pp != scall) pp = reinterpret_cast<rpc_dg_scall_p_t *>(&(*pp)->c.next);
    if (!*pp) RPC_FATAL("release_scall_from_scte: scall not found");
    *pp = reinterpret_cast<rpc_dg_scall_p_t>(scall->c.next);
    scall->c.next = nullptr;
  }
  /* The entry's link reference; the caller holds another, so the call
   * stays. */
  if (scall->c.refcnt < 2) RPC_FATAL("scall->c.refcnt >= 2");
  scall->c.refcnt--;
}

void scall_reinit(rpc_dg_scall_p_t scall, rpc_dg_sock_pool_elt_p_t sp, rpc_dg_recvq_elt_p_t rqe) {
  rpc_dg_call_p_t c = &scall->c;
  rpc_dg_pkt_hdr_p_t hdrp = rqe->hdrp;
  /* The previous call's answer, if left to the queue, is over (a new call
   * of the activity acknowledges it). */
  rpc__dg_answer_done(scall);
  rpc__dg_gather_abandon(scall);
  /* A reservation left by the previous call would be no new call's. */
  if (c->has_pkt_reservation) rpc__dg_pkt_cancel_reservation(c);
  c->last_rcv_timestamp = 0;
  c->start_time = rpc__clock_ran();
  c->status = rpc_s_ok;
  rpc__dg_xmitq_free(&c->xq, c);
  if (c->xq.part_xqe) {
    rpc__dg_pkt_free_xqe(c->xq.part_xqe, c);
    c->xq.part_xqe = nullptr;
  }
  rpc__dg_xmitq_reinit(&c->xq);
  rpc__dg_recvq_free(&c->rq);
  rpc__dg_recvq_init(&c->rq);
  c->c.cancel_flags = RPC_C_CALL_ACCEPTS_CANCELS | RPC_C_CALL_CANCELS_HELD;
  c->c.queued_cancels = 0;
  if (c->sock_ref != sp) {
    if (c->sock_ref) rpc__dg_network_sock_release(&c->sock_ref);
    rpc__dg_network_sock_reference(sp);
    c->sock_ref = sp;
  }
  c->rq.window_size = sp->rcvbuf < 24576 ? 8 : 16;
  unsigned32 st;
  if (!c->addr || c->addr->rpc_protseq_id != rqe->from.a.rpc_protseq_id) {
    c->xq.max_snd_tsdu = RPC_C_DG_INITIAL_MAX_PKT_SIZE;
    c->xq.snd_frag_size = RPC_C_DG_INITIAL_MAX_PKT_SIZE;
  }
  rpc__naf_addr_overcopy(&rqe->from.a, &c->addr, &st);
  rpc__dg_scall_set_peer(scall);
  rpc_dg_pkt_hdr_t *h = &c->xq.hdr;
  h->seq = hdrp->seq;
  h->if_id = hdrp->if_id;
  h->if_vers = hdrp->if_vers;
  h->ihint = hdrp->ihint;
  h->opnum = hdrp->opnum;
  h->object = hdrp->object;
  h->ptype = RPC_C_DG_PT_RESPONSE;
  h->flags = 0;
  h->flags2 = 0;
  c->xq.base_flags = 0;
  c->xq.base_flags2 = 0;
  c->high_seq = hdrp->seq;
  rpc__dg_call_set_state(c, rpc_e_dg_cs_init);
  scall->flags &=
      ~(RPC_C_DG_SCALL_CLIENT_NEEDS_WAY | RPC_C_DG_SCALL_CALL_STARTED | RPC_C_DG_SCALL_HELD_BY_EXECUTOR |
        RPC_C_DG_SCALL_UNREADY | RPC_C_DG_SCALL_ASKING | RPC_C_DG_SCALL_ASKED | RPC_C_DG_SCALL_ASKED_BRIEFLY |
        RPC_C_DG_SCALL_QUEUED | RPC_C_DG_SCALL_PARKED | RPC_C_DG_SCALL_PEER_WAIT | RPC_C_DG_SCALL_ANSWER_WAITS);
  c->com_timeout_knob = rpc__mgmt_inq_default_com_timeout();
  /* Its request arrives from this packet on. */
  rpc__dg_scall_pace_start(scall);
  rpc_dg_sct_elt_p_t scte = scall->scte;
  if ((hdrp->flags & RPC_C_DG_PF_MAYBE) && scte && scte->scall == scall) {
    RPC_DBG_PRINTF(rpc_es_dbg_general, 3, ("(rpc__dg_scall_reinit) using cached scall for maybe call\n"));
    scte->scall = nullptr;
    c->next = reinterpret_cast<rpc_dg_call_p_t>(scte->maybe_chain);
    scte->maybe_chain = scall;
  }
}

/* A new server call for the request, locked and set up for it, its timer
 * armed (the timer's reference its only one), and the transport sizes
 * toward its peer asked of the address family. Null when no memory is to
 * be had for its timer: a call without one would never send again, time
 * out or go, and its client's request sent again makes a new one. */
rpc_dg_scall_p_t scall_new(rpc_dg_sock_pool_elt_p_t sp, rpc_dg_recvq_elt_p_t rqe) {
  auto *scall = static_cast<rpc_dg_scall_p_t>(rpc__mem_alloc(sizeof(rpc_dg_scall_t), RPC_C_MEM_DG_SCALL));
  memset(scall, 0, sizeof *scall);
  rpc_dg_call_p_t c = &scall->c;
  rpc__dg_call_init(c);
  c->free_rtn = scall_free_rtn;
  c->c.flags |= RPC_C_CALL_IS_SERVER;
  c->c.cthread_flags &= ~RPC_C_CALL_QUEUED;
  c->xq.hdr.server_boot = rpc_g_dg_server_boot_time;
  RPC_DG_CALL_LOCK(c);
  scall_reinit(scall, sp, rqe);
  if (!rpc__timer_set(&c->timer, rpc__dg_scall_timer, scall, rpc__dg_scaled_seconds(1))) {
    RPC_DBG_PRINTF(rpc_es_dbg_general, 1, ("(scall_new) no memory for the call's timer; Dropped\n"));
    rpc__dg_scall_free(scall);
    return nullptr;
  }
  rpc__dg_call_reference(c); /* the timer's */
  unsigned32 size = 0, st;
  rpc__naf_inq_max_tsdu(rqe->from.a.rpc_protseq_id, &size, &st);
  if (st == rpc_s_ok && size) c->xq.max_rcv_tsdu = size;
  if (c->addr) {
    rpc__naf_inq_max_path_tpdu(c->addr, &size, &st);
    if (st == rpc_s_ok && size) c->xq.max_snd_tsdu = size;
  }
  return scall;
}

/* Can the packet's sender be a call's peer? A sender address the address
 * family cannot copy leaves a call nobody to answer: such a request is
 * dropped before a call is made or reused for it. */
bool sender_usable(rpc_dg_recvq_elt_p_t rqe) {
  rpc_addr_p_t copy = nullptr;
  unsigned32 st;
  rpc__naf_addr_copy(&rqe->from.a, &copy, &st);
  if (st != rpc_s_ok || !copy) return false;
  rpc__naf_addr_free(&copy, &st);
  return true;
}

/* ---- Each host's share of the table ---- */

unsigned32 host_share() {
  return rpc_g_peer_max_activities > 0 ? rpc_g_peer_max_activities : 1;
}

HostKey host_key(const rpc_addr_t *addr) {
  HostKey k;
  if (addr) k.len = rpc__peer_host_bytes(addr, k.bytes);
  return k;
}

/* The record of addr's host, or null while it holds no entry. */
rpc_dg_sct_host_t *host_of(const rpc_addr_t *addr) {
  auto it = sct().hosts.find(host_key(addr));
  return it == sct().hosts.end() ? nullptr : &it->second;
}

/* The entry counts in the share of addr's host, as its least recently
 * used; false, nothing changed, when no memory is to be had for that. */
bool host_join(rpc_dg_sct_elt_p_t e, const rpc_addr_t *addr) {
  const HostKey k = host_key(addr);
  rpc_dg_sct_host_t *h;
  try {
    h = &sct().hosts[k];
  } catch (const std::bad_alloc &) {
    return false;
  }
  if (h->count == 0) {
    memcpy(h->key, k.bytes, k.len);
    h->key_len = k.len;
    h->shown = false;
  }
  h->count++;
  e->host = h;
  e->host_older = h->newest;
  e->host_newer = nullptr;
  if (h->newest)
    h->newest->host_newer = e;
  else
    h->oldest = e;
  h->newest = e;
  return true;
}

void host_unlink(rpc_dg_sct_elt_p_t e) {
  rpc_dg_sct_host_t *h = e->host;
  (e->host_older ? e->host_older->host_newer : h->oldest) = e->host_newer;
  (e->host_newer ? e->host_newer->host_older : h->newest) = e->host_older;
  e->host_older = e->host_newer = nullptr;
}

/* A new call starts on the entry: it is its host's most recently used. */
void host_touch(rpc_dg_sct_elt_p_t e) {
  e->used = rpc__clock_ran();
  rpc_dg_sct_host_t *h = e->host;
  if (!h || h->newest == e) return;
  host_unlink(e);
  e->host_older = h->newest;
  h->newest->host_newer = e;
  h->newest = e;
}

/* The entry leaves its host's share; a host holding none is forgotten. */
void host_leave(rpc_dg_sct_elt_p_t e) {
  rpc_dg_sct_host_t *h = e->host;
  if (!h) return;
  host_unlink(e);
  e->host = nullptr;
  if (--h->count == 0) {
    HostKey k;
    k.len = h->key_len;
    memcpy(k.bytes, h->key, h->key_len);
    sct().hosts.erase(k);
  }
}

/* Frees an entry no longer linked into the table. */
void scte_free(rpc_dg_sct_elt_p_t e) {
  host_leave(e);
  if (e->key_info) rpc__key_info_release(&e->key_info);
  if (e->client) rpc__dg_client_release(e->client);
  rpc__mem_free(e, RPC_C_MEM_DG_SCTE);
  sct().count--;
}

/* May the entry go? Only the table refers to it, and no rundown of a
 * monitored client depends on it. */
bool scte_at_rest(rpc_dg_sct_elt_p_t e) {
  return e->refcnt == 1 && !(e->client && e->client->rundown);
}

/* How the final call's client takes its answer (the call locked): the
 * pace of the wait on its answer, begun when the call went final if no
 * earlier part of the answer's wait began it. */
const rpc_peer_pace_t *answer_pace(rpc_dg_scall_p_t scall) {
  rpc__dg_scall_answer_begins(scall, scall->c.state_timestamp);
  return &scall->c.c.pace;
}

/* Is the final call's answer with its client but for its last fragment
 * (all sent, the rest acknowledged): nothing is left to take but the
 * acknowledgement? */
bool answer_taken(const rpc_dg_scall_p_t sc) {
  const rpc_dg_xmitq_t &xq = sc->c.xq;
  return !xq.first_unsent && xq.head == xq.tail;
}

/* May the call go with its entry: no thread holds it (no manager runs it,
 * nor waits to), and it is idle, or, with answers, final, its answer
 * taken but for its acknowledgement or its client stalled in taking it
 * (a client that keeps taking it is never given up for another)? */
bool call_may_go(rpc_dg_scall_p_t sc, bool answers) {
  RPC_DG_CALL_LOCK(&sc->c);
  const unsigned32 state = sc->c.state;
  const bool may = !(sc->flags & RPC_C_DG_SCALL_HELD_BY_EXECUTOR) &&
                   (state == rpc_e_dg_cs_idle ||
                    (answers && state == rpc_e_dg_cs_final &&
                     (answer_taken(sc) || rpc__peer_pace_stalled(answer_pace(sc), rpc__clock_ran()))));
  RPC_DG_CALL_UNLOCK(&sc->c);
  return may;
}

/* May the entry be given up for another activity: nothing refers to it
 * but the table and its calls (no question out, no thread asking), and
 * each of them may go (above)? Global mutex held: no call of the entry
 * starts meanwhile. */
bool scte_may_go(rpc_dg_sct_elt_p_t e, bool answers) {
  if (e->client && e->client->rundown) return false;
  unsigned32 linked = e->scall ? 1 : 0;
  for (rpc_dg_scall_p_t m = e->maybe_chain; m; m = reinterpret_cast<rpc_dg_scall_p_t>(m->c.next)) linked++;
  if (e->refcnt != 1 + linked) return false;
  if (e->scall && !call_may_go(e->scall, answers)) return false;
  for (rpc_dg_scall_p_t m = e->maybe_chain; m; m = reinterpret_cast<rpc_dg_scall_p_t>(m->c.next))
    if (!call_may_go(m, answers)) return false;
  return true;
}

/* The host's least recently used entry that may go: one at rest or
 * whose calls are idle first, else one whose answer waits for its
 * acknowledgement (a client that got it loses nothing; one that did not
 * sends its request again as a new call). */
rpc_dg_sct_elt_p_t oldest_that_may_go(const rpc_dg_sct_host_t *h) {
  for (bool answers : {false, true})
    for (rpc_dg_sct_elt_p_t e = h->oldest; e; e = e->host_newer)
      if (scte_may_go(e, answers)) return e;
  return nullptr;
}

/* The entry to give up for a new activity of the host `taker` (null
 * while it holds none): with own, one of the taker's; otherwise one of the
 * host that gives way by the rule of rpc/compeer.h, a host holding its
 * entries and its least recently used one standing for them. An entry that
 * may go is at rest or waits on nothing but its client, and costs its
 * host nothing it needs: what the taker holds is not weighed (the host
 * holding the most gives way, the taker's own among them). A host that has
 * not shown it is there (its address may be forged: only its requests came
 * from it) gives way first: a flood of new activities from addresses that
 * never receive costs a client that has shown itself none of its entries
 * while the flood's own may go. A host none of whose entries may go is
 * passed over. Null when none may go, or when the choice has no memory to
 * be made in. */
rpc_dg_sct_elt_p_t sct_victim(rpc_dg_sct_host_t *taker, bool own) {
  if (own) return taker ? oldest_that_may_go(taker) : nullptr;
  Sct &t = sct();
  rpc_peer_ranking_t &ranking = t.ranking;
  if (!ranking.reserve(t.hosts.size(), t.hosts.size())) return nullptr;
  ranking.clear(rpc_c_peer_rank_taker_unweighed | rpc_c_peer_rank_first_kind);
  const rpc_clock_t now = rpc__clock_ran();
  for (auto &kv : t.hosts) {
    rpc_dg_sct_host_t *h = &kv.second;
    if (!h->oldest) continue;
    ranking.hold(h, h->count, !h->shown);
    ranking.add(h, rpc__clock_elapsed(h->oldest->used, now), h, 1, 0);
  }
  ranking.rank();
  for (int pick; (pick = ranking.choose(taker, 0, 1)) >= 0; ranking.passed(pick))
    if (rpc_dg_sct_elt_p_t e = oldest_that_may_go(static_cast<rpc_dg_sct_host_t *>(ranking.item(pick)))) return e;
  return nullptr;
}

/* Gives the entry up (it may go, above): its calls are orphaned, their
 * answers' packets freed at once (their timers free the calls), and the
 * entry leaves the table. */
void scte_give_up(rpc_dg_sct_elt_p_t e) {
  RPC_DBG_PRINTF(rpc_es_dbg_general, 2,
                 ("(rpc__dg_sct_get) activity %s given up for a new one\n", rpc__uuid_string(&e->actid)));
  for (;;) {
    rpc_dg_scall_p_t sc = e->scall ? e->scall : e->maybe_chain;
    if (!sc) break;
    RPC_DG_CALL_LOCK(&sc->c);
    rpc__dg_scall_orphan_call(sc);
    rpc__dg_xmitq_free(&sc->c.xq, &sc->c);
    RPC_DG_CALL_UNLOCK(&sc->c);
  }
  for (rpc_dg_sct_elt_p_t *pp = &sct().buckets[e->ahint]; *pp; pp = &(*pp)->next)
    if (*pp == e) {
      *pp = e->next;
      break;
    }
  scte_free(e);
}

}  // namespace

rpc_dg_scall_p_t rpc__dg_scall_alloc(rpc_dg_sct_elt_p_t scte, rpc_dg_sock_pool_elt_p_t sp, rpc_dg_recvq_elt_p_t rqe) {
  rpc_dg_scall_p_t scall = scall_new(sp, rqe);
  if (!scall) return nullptr;
  rpc_dg_call_p_t c = &scall->c;
  c->actid_hash = rpc__dg_uuid_hash(&scte->actid);
  rpc__dg_sct_reference(scte);
  scall->scte = scte;
  rpc__dg_call_reference(c); /* the entry's link */
  if (rqe->hdrp->flags & RPC_C_DG_PF_MAYBE) {
    RPC_DBG_PRINTF(rpc_es_dbg_general, 3, ("(rpc__dg_scall_alloc) putting call on maybe chain\n"));
    c->next = reinterpret_cast<rpc_dg_call_p_t>(scte->maybe_chain);
    scte->maybe_chain = scall;
  } else {
    scte->scall = scall;
  }
  c->xq.hdr.actuid = scte->actid;
  c->xq.hdr.ahint = scte->ahint;
  c->is_cbk = 0;
  c->key_info = scte->key_info;
  if (c->key_info) rpc__key_info_reference(c->key_info);
  c->auth_epv = scte->auth_epv;
  return scall;
}

namespace {

/* Frees an idle or orphaned call's hold on its entry, its callback
 * partner and its binding; needs the global mutex, which the timer
 * (holding the call's lock) only tries. True when the call's lock was
 * consumed. */
bool scall_uncache(rpc_dg_scall_p_t scall) {
  if (RPC_MUTEX_TRY_LOCK(rpc_g_global_mutex) != 1) {
    RPC_DBG_PRINTF(rpc_es_dbg_general, 3, ("(scall_uncache) couldn't get global lock\n"));
    return false;
  }
  rpc_dg_call_p_t c = &scall->c;
  if (c->state != rpc_e_dg_cs_idle && c->state != rpc_e_dg_cs_orphan)
    RPC_FATAL("scall->c.state == rpc_e_dg_cs_idle || scall->c.state == rpc_e_dg_cs_orphan");
  if (!c->is_cbk) {
    /* A callback this call made to its client goes with it. */
    if (scall->cbk_ccall) rpc__dg_ccall_cbk_release(scall->cbk_ccall);
    if (scall->scte) {
      rpc_dg_sct_elt_p_t scte = scall->scte;
      release_scall_from_scte(scall);
      scall->scte = nullptr;
      rpc__dg_sct_release(scte);
    }
  } else if (rpc_dg_ccall_p_t ccall = scall->cbk_ccall) {
    /* The client call is the outer lock of the pair: only tried. */
    if (RPC_MUTEX_TRY_LOCK(ccall->c.c.m) != 1) {
      RPC_DBG_PRINTF(rpc_es_dbg_general, 3, ("(scall_uncache) couldn't get cbk_scall->cbk_ccall lock\n"));
      RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
      return false;
    }
    ccall->cbk_start = 0;
    ccall->cbk_scall = nullptr;
    scall->cbk_ccall = nullptr;
    if (c->refcnt < 2) RPC_FATAL("scall->c.refcnt >= 2");
    c->refcnt--; /* the client call's */
    rpc_dg_call_p_t cc = &ccall->c;
    rpc__dg_call_release(&cc); /* ours on it */
  }
  RPC_DBG_PRINTF(rpc_es_dbg_general, 3,
                 ("(scall_uncache) Freeing cached SCALL [%s]\n", rpc__dg_act_seq_string(&c->xq.hdr)));
  rpc__dg_scall_release_binding(scall);
  rpc__timer_clear(&c->timer);
  scall_release(scall); /* the timer's */
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  return true;
}

}  // namespace

/* ---- The table ---- */

boolean32 rpc__dg_sct_admits(const uuid_t *if_id, unsigned32 opnum) {
  for (const Admission &a : kAdmission) {
    if (uuid_same(a.id, *if_id) && (opnum < a.first || opnum > a.last)) {
      RPC_DBG_PRINTF(rpc_es_dbg_general, 1, ("(rpc__dg_sct_get) overcoming act threshold\n"));
      return false;
    }
  }
  return true;
}

void rpc__dg_scall_show(rpc_dg_scall_p_t scall) {
  rpc__peer_show(scall->c.c.peer);
  if (scall->scte && scall->scte->host) scall->scte->host->shown = true;
}

unsigned32 rpc__dg_sct_count(void) {
  return sct().count;
}

unsigned32 rpc__dg_sct_host_count(const rpc_addr_t *addr) {
  const rpc_dg_sct_host_t *h = host_of(addr);
  return h ? h->count : 0;
}

void rpc__dg_sct_reference(rpc_dg_sct_elt_p_t scte) {
  /* The callers keep an entry below kMaxEntryRefs plus the few transient
   * references of the threads working on it. */
  if (scte->refcnt >= 255) RPC_FATAL("(scte)->refcnt < 255");
  scte->refcnt++;
}

rpc_dg_sct_elt_p_t rpc__dg_sct_lookup(const uuid_t *actid, unsigned32 probe_hint) {
  unsigned32 first = probe_bucket(actid, probe_hint);
  rpc_dg_sct_elt_p_t e = find_in(first, actid);
  if (!e) {
    unsigned32 h = hash_bucket(actid);
    if (h != first) e = find_in(h, actid);
  }
  if (e) rpc__dg_sct_reference(e);
  return e;
}

rpc_dg_sct_elt_p_t rpc__dg_sct_get(const uuid_t *actid, unsigned32 probe_hint, unsigned32 seq,
                                   const uuid_t *if_id, unsigned32 opnum, const rpc_addr_t *from) {
  if (rpc_dg_sct_elt_p_t e = rpc__dg_sct_lookup(actid, probe_hint)) return e;
  if (!rpc__dg_sct_admits(if_id, opnum)) return nullptr;
  /* A host at its share makes room among its own entries: one host, or
   * one address, starting activities without end holds no more of the
   * table, and costs no other host its entries. */
  rpc_dg_sct_host_t *host = host_of(from);
  if (host && host->count >= host_share()) {
    rpc_dg_sct_elt_p_t victim = sct_victim(host, true);
    if (!victim) {
      RPC_DBG_PRINTF(rpc_es_dbg_general, 1, ("(rpc__dg_sct_get) the host holds its share of activities\n"));
      return nullptr;
    }
    scte_give_up(victim);
  }
  /* A full table: a crowd of hosts filling it gives way first, its
   * entries that wait on nothing but their clients; a client's new
   * activity is never locked out by entries at rest, cached idle calls
   * or answers never acknowledged. */
  if (sct().count >= RPC_C_DG_SCT_MAX_ENTRIES) {
    rpc_dg_sct_elt_p_t victim = sct_victim(host_of(from), false);
    if (!victim) {
      RPC_DBG_PRINTF(rpc_es_dbg_general, 1, ("(rpc__dg_sct_get) overcoming max_act\n"));
      return nullptr;
    }
    scte_give_up(victim);
  }
  unsigned32 bucket = probe_bucket(actid, probe_hint);
  auto *e = static_cast<rpc_dg_sct_elt_p_t>(rpc__mem_alloc(sizeof(rpc_dg_sct_elt_t), RPC_C_MEM_DG_SCTE));
  memset(e, 0, sizeof *e);
  if (!host_join(e, from)) {
    rpc__mem_free(e, RPC_C_MEM_DG_SCTE);
    return nullptr;
  }
  e->used = rpc__clock_ran();
  e->actid = *actid;
  e->ahint = static_cast<unsigned16>(bucket);
  e->high_seq = seq - 1;
  e->refcnt = 1;
  e->timestamp = rpc__clock_ran();
  e->next = sct().buckets[bucket];
  sct().buckets[bucket] = e;
  /* A timer set without memory is set again with the next entry. */
  ++sct().count;
  if (!sct().timer_running)
    sct().timer_running =
        rpc__timer_set(&sct().timer, rpc__dg_sct_timer, nullptr, rpc__dg_scaled_seconds(RPC_C_DG_SCT_SCAN_PERIOD)) !=
        FALSE;
  rpc__dg_sct_reference(e);
  return e;
}

void rpc__dg_sct_release(rpc_dg_sct_elt_p_t scte) {
  if (scte->refcnt <= 1) RPC_FATAL("(scte)->refcnt > 1");
  if (--scte->refcnt < 2) scte->timestamp = rpc__clock_ran();
}

rpc_dg_scall_p_t rpc__dg_sct_inq_scall(rpc_dg_sct_elt_p_t scte, rpc_dg_recvq_elt_p_t rqe) {
  unsigned32 s = rqe->hdrp->seq;
  if (rpc_dg_scall_p_t sc = scte->scall) {
    RPC_DG_CALL_LOCK(dgc(sc));
    if (!RPC_DG_SEQ_IS_LT(s, sc->c.xq.hdr.seq)) {
      if (sc->c.xq.hdr.seq == scte->high_seq) return sc;
      RPC_DBG_PRINTF(rpc_es_dbg_general, 3, ("(rpc__dg_sct_inq_scall) not using backed out scall\n"));
      RPC_DG_CALL_UNLOCK(dgc(sc));
      return nullptr;
    }
    RPC_DG_CALL_UNLOCK(dgc(sc));
  }
  for (rpc_dg_scall_p_t sc = scte->maybe_chain; sc; sc = reinterpret_cast<rpc_dg_scall_p_t>(sc->c.next)) {
    RPC_DG_CALL_LOCK(dgc(sc));
    if (sc->c.xq.hdr.seq == s) return sc;
    RPC_DG_CALL_UNLOCK(dgc(sc));
  }
  return nullptr;
}

rpc_dg_scall_p_t rpc__dg_sct_new_call(rpc_dg_sct_elt_p_t scte, rpc_dg_sock_pool_elt_p_t sp,
                                      rpc_dg_recvq_elt_p_t rqe) {
  bool maybe = (rqe->hdrp->flags & RPC_C_DG_PF_MAYBE) != 0;
  unsigned32 s = rqe->hdrp->seq;
  /* What the request handler lets through is above the entry's sequence;
   * whatever else comes is dropped here, before anything changes. */
  if (!maybe && RPC_DG_SEQ_IS_LT(s, scte->high_seq)) {
    RPC_DBG_PRINTF(rpc_es_dbg_general, 1, ("(rpc__dg_sct_new_call) sequence below the activity's; Dropped\n"));
    return nullptr;
  }
  if (!sender_usable(rqe)) {
    RPC_DBG_PRINTF(rpc_es_dbg_general, 1, ("(rpc__dg_sct_new_call) unusable sender address; Dropped\n"));
    return nullptr;
  }
  rpc_dg_scall_p_t scall = scte->scall;
  if (scall) {
    RPC_DG_CALL_LOCK(dgc(scall));
    /* Only a call that no executor holds can take a new request. */
    if ((maybe && RPC_DG_SEQ_IS_LT(s, scall->c.xq.hdr.seq)) ||
        (scall->flags & RPC_C_DG_SCALL_HELD_BY_EXECUTOR) ||
        (scall->c.state != rpc_e_dg_cs_idle && scall->c.state != rpc_e_dg_cs_final &&
         scall->c.state != rpc_e_dg_cs_init)) {
      RPC_DBG_PRINTF(rpc_es_dbg_general, 3, ("(rpc__dg_sct_new_call) handling out-of-order maybe\n"));
      RPC_DG_CALL_UNLOCK(dgc(scall));
      scall = nullptr;
    }
  }
  if (scall) {
    scall_reinit(scall, sp, rqe);
  } else {
    if (!maybe && scte->scall) {
      /* The cached call is still busy: it leaves the entry, and the new
       * call takes its place. */
      rpc_dg_scall_p_t old = scte->scall;
      RPC_DG_CALL_LOCK(dgc(old));
      release_scall_from_scte(old);
      old->scte = nullptr;
      rpc__dg_sct_release(scte);
      RPC_DG_CALL_UNLOCK(dgc(old));
    }
    if (maybe && scte->refcnt >= kMaxEntryRefs) {
      RPC_DBG_PRINTF(rpc_es_dbg_general, 1, ("(rpc__dg_sct_new_call) too many maybe calls; Dropped\n"));
      return nullptr;
    }
    scall = rpc__dg_scall_alloc(scte, sp, rqe);
    if (!scall) return nullptr;
  }
  if (!maybe || RPC_DG_SEQ_IS_LT(scte->high_seq, s)) scte->high_seq = s;
  host_touch(scte);
  return scall;
}

void rpc__dg_sct_backout_new_call(rpc_dg_sct_elt_p_t scte, unsigned32 seq) {
  if (scte->high_seq == seq) scte->high_seq = seq - 1;
}

rpc_binding_rep_p_t rpc__dg_sct_make_way_binding(rpc_dg_sct_elt_p_t scte, unsigned32 *status) {
  rpc_dg_scall_p_t scall = scte->scall;
  if (!scall) {
    RPC_DBG_PRINTF(rpc_es_dbg_general, 1, ("(rpc__dg_sct_make_way_binding) no scall\n"));
    *status = kWayFailedStatus;
    return nullptr;
  }
  rpc_addr_p_t addr = nullptr;
  /* The caller may hold the call's lock already (inq_client does). */
  rpc__naf_addr_copy(scall->c.addr, &addr, status);
  if (*status != rpc_s_ok) return nullptr;
  uuid_t nil;
  unsigned32 st;
  uuid_create_nil(&nil, &st);
  rpc_binding_rep_p_t b = rpc__binding_alloc(false, &nil, RPC_C_PROTOCOL_ID_NCADG, addr, status);
  if (!b) {
    RPC_DBG_PRINTF(rpc_es_dbg_general, 1,
                   ("(rpc__dg_make_way_binding) Couldn't create handle, st=0x%x\n", static_cast<unsigned>(*status)));
    rpc__naf_addr_free(&addr, &st);
    return nullptr;
  }
  reinterpret_cast<rpc_dg_binding_client_p_t>(b)->flags |= RPC_C_DG_BH_IS_WAY_BINDING;
  /* The question is the client's at that address and port alone: an
   * answer from anywhere else (anyone may send one, naming the question's
   * activity) is dropped, as for any call bound to its server. */
  b->bound_server_instance = 1;
  b->timeout = rpc__mgmt_inq_default_com_timeout();
  /* The question takes no longer than a request may stay silent (knob 10
   * taken as 9): a client that answers with workings would otherwise keep
   * its call, and the thread that asks, waiting for good. A sound client
   * answers at once, from its listener. */
  b->call_timeout_time = rpc__dg_scaled_seconds(kMaxSilence[b->timeout < 10 ? b->timeout : 9]);
  return b;
}

void rpc__dg_scall_question_time(rpc_dg_scall_p_t scall, rpc_binding_rep_p_t b) {
  if (!(scall->flags & RPC_C_DG_SCALL_ASKED_BRIEFLY) && b->call_timeout_time > rpc__dg_scaled_seconds(kBriefQuestion))
    b->call_timeout_time = rpc__dg_scaled_seconds(kBriefQuestion);
  const rpc_dg_call_p_t c = &scall->c;
  if (c->com_timeout_knob >= RPC_C_DG_INFINITE_COM_TIMEOUT) return;
  const rpc_clock_t arrival = kArrivalSilences * rpc__dg_scaled_seconds(kMaxSilence[c->com_timeout_knob]);
  const rpc_clock_t waited = rpc__clock_elapsed(c->start_time, rpc__clock_ran());
  const rpc_clock_t left = waited < arrival ? arrival - waited : 0;
  if (left < b->call_timeout_time) b->call_timeout_time = left > 0 ? left : 1;
}

void rpc__dg_sct_way_answered(rpc_dg_sct_elt_p_t scte, unsigned32 seq) {
  if (!RPC_DG_SEQ_IS_LT(seq, scte->high_seq)) scte->high_seq = seq;
  scte->flags |= RPC_C_DG_SCTE_VALIDATED;
  if (rpc_dg_scall_p_t sc = scte->scall) {
    RPC_DG_CALL_LOCK(&sc->c);
    sc->flags &= ~RPC_C_DG_SCALL_CLIENT_NEEDS_WAY;
    RPC_DG_CALL_UNLOCK(&sc->c);
  }
}

void rpc__dg_sct_way_validate(rpc_dg_sct_elt_p_t scte, boolean32 force, unsigned32 *status) {
  *status = rpc_s_ok;
  bool needs = !(scte->flags & RPC_C_DG_SCTE_VALIDATED) || force ||
               (scte->scall && (scte->scall->flags & RPC_C_DG_SCALL_CLIENT_NEEDS_WAY));
  if (!needs) return;
  /* A server that stops asks nothing more: its stop ends the questions
   * out (rpc__dg_questions_end). */
  if (!rpc__cthread_started()) {
    *status = rpc_s_not_listening;
    return;
  }
  rpc_binding_rep_p_t b = nullptr;
  if (rpc_dg_scall_p_t scall = scte->scall) {
    RPC_DG_CALL_LOCK(&scall->c);
    b = rpc__dg_sct_make_way_binding(scte, status);
    RPC_DG_CALL_UNLOCK(&scall->c);
  } else {
    b = rpc__dg_sct_make_way_binding(scte, status);
  }
  if (!b) return;
  unsigned32 st;
  rpc__dg_sct_reference(scte);
  scte->way_binding = b;
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  volatile unsigned32 seq = 0;
  volatile unsigned32 way_status = rpc_s_ok;
  TRY
    unsigned32 answered_seq = 0, answered_status = rpc_s_ok;
    conv_v3_0_c_epv.conv_who_are_you(reinterpret_cast<rpc_binding_handle_t>(b), &scte->actid,
                                     rpc_g_dg_server_boot_time, &answered_seq, &answered_status);
    seq = answered_seq;
    way_status = answered_status;
  CATCH(exc_e_cancel)
    way_status = rpc_s_call_cancelled;
  CATCH_ALL
    /* A question that went unanswered says so; any other failure is the
     * question's. */
    exc_t timeout, silence;
    exc_set_status(&timeout, rpc_s_call_timeout);
    exc_set_status(&silence, rpc_s_comm_failure);
    way_status = exc_matches(THIS_CATCH, &timeout) || exc_matches(THIS_CATCH, &silence) ? rpc_s_call_timeout
                                                                                      : kWayFailedStatus;
  ENDTRY
  /* A question the server's stop ended (or one that failed as it
   * stopped) says so: its call is given up, not refused. */
  *status = way_status != rpc_s_ok && !rpc__cthread_started() ? rpc_s_not_listening : way_status;
  /* No one looks for the question by its binding once it is freed. */
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  if (scte->way_binding == b) scte->way_binding = nullptr;
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  rpc__binding_free(&b, &st);
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  rpc__dg_sct_release(scte);
  if (*status != rpc_s_ok) {
    RPC_DBG_PRINTF(rpc_es_dbg_general, 1,
                   ("(rpc__dg_sct_way_validate) who_are_you failed, st=0x%x\n", static_cast<unsigned>(*status)));
    return;
  }
  rpc__dg_sct_way_answered(scte, seq);
}

void rpc__dg_sct_timer(pointer_t) {
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  rpc_clock_t now = rpc__clock_ran();
  rpc_clock_t age = rpc__dg_scaled_seconds(RPC_C_DG_SCT_MAX_IDLE);
  unsigned scanned = 0, freed = 0;
  for (auto &head : sct().buckets) {
    for (rpc_dg_sct_elt_p_t *pp = &head; *pp;) {
      rpc_dg_sct_elt_p_t e = *pp;
      scanned++;
      /* An entry of a monitored client stays: its rundown must be able
       * to run. */
      if (scte_at_rest(e) && rpc__clock_elapsed(e->timestamp, now) >= age) {
        *pp = e->next;
        scte_free(e);
        freed++;
      } else {
        pp = &e->next;
      }
    }
  }
  RPC_DBG_PRINTF(rpc_es_dbg_general, 2, ("(sct_timer) Scanned %u Freed %u\n", scanned, freed));
  if (sct().count == 0 && sct().timer_running) {
    RPC_DBG_PRINTF(rpc_es_dbg_general, 2, ("(sct_timer) removing SCT monitor from timer queue\n"));
    sct().timer_running = false;
    rpc__timer_clear(&sct().timer);
  }
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
}

void rpc__dg_sct_fork_handler(unsigned32 stage) {
  if (stage != 3) return;
  for (auto &head : sct().buckets) head = nullptr;
  sct().count = 0;
  sct().hosts.clear();
  sct().timer_running = false;
}

/* ---- Server calls ---- */

namespace {

/* Orphans the call, from its own thread (own) or another. */
void orphan_call(rpc_dg_scall_p_t scall, bool own) {
  rpc_dg_call_p_t c = &scall->c;
  if (c->state == rpc_e_dg_cs_orphan) {
    RPC_DBG_PRINTF(rpc_es_dbg_orphan, 2, ("(rpc__dg_scall_orphan_call) already orphaned\n"));
    return;
  }
  RPC_DBG_PRINTF(rpc_es_dbg_orphan, 1,
                 ("(rpc__dg_scall_orphan) Orphaning%s scall [%s]\n", c->is_cbk ? " callback" : "",
                  rpc__dg_act_seq_string(&c->xq.hdr)));
  if (!c->is_cbk && scall->scte) {
    rpc_dg_sct_elt_p_t scte = scall->scte;
    release_scall_from_scte(scall);
    scall->scte = nullptr;
    rpc__dg_sct_release(scte);
  }
  rpc__dg_gather_abandon(scall);
  scall->flags &= ~RPC_C_DG_SCALL_PARKED;
  rpc__dg_answer_done(scall);
  /* No thread sends for it any more: what it holds to send goes now, not
   * when its timer frees it (its thread's own frees its queue as it
   * ends). */
  if (!(scall->flags & RPC_C_DG_SCALL_HELD_BY_EXECUTOR)) rpc__dg_xmitq_free(&c->xq, c);
  rpc__dg_call_set_state(c, rpc_e_dg_cs_orphan);
  rpc__dg_call_signal_failure(c, 0x16c9a05eu);
  /* A question counted for a call no thread holds (still arriving) will
   * not be asked; one a thread holds is given back when it lets the call
   * go; one out is given up now. */
  if (!(scall->flags & RPC_C_DG_SCALL_HELD_BY_EXECUTOR)) rpc__dg_question_done(scall);
  rpc__dg_question_give_up(scall);
  /* Its own thread learns it from the status; another, from a cancel. */
  if ((scall->flags & RPC_C_DG_SCALL_HELD_BY_EXECUTOR) && !own) {
    if (rpc__cthread_dequeue(&c->c)) {
      /* Taken back before a thread took it up: what a gathered request
       * brought to the queue (its packets, its reservation) goes, as no
       * executor will give it back. */
      rpc__dg_recvq_free(&c->rq);
      if (c->has_pkt_reservation) rpc__dg_pkt_cancel_reservation(c);
      rpc__dg_question_done(scall);
      scall->flags &= ~(RPC_C_DG_SCALL_HELD_BY_EXECUTOR | RPC_C_DG_SCALL_ASKING);
      if (c->refcnt < 2) RPC_FATAL("scall->c.refcnt >= 2");
      c->refcnt--;
    } else {
      rpc__cthread_cancel(&c->c);
    }
  }
}

}  // namespace

void rpc__dg_scall_orphan_call(rpc_dg_scall_p_t scall) {
  orphan_call(scall, false);
}

void rpc__dg_scall_give_up_own(rpc_dg_scall_p_t scall) {
  orphan_call(scall, true);
}

void rpc__dg_scall_back_out(rpc_dg_scall_p_t scall) {
  rpc_dg_call_p_t c = &scall->c;
  rpc__dg_gather_abandon(scall);
  rpc__dg_call_set_state(c, rpc_e_dg_cs_idle);
  rpc__dg_recvq_free(&c->rq);
  /* A gathered request's reservation: no executor will give it up. */
  if (c->has_pkt_reservation) rpc__dg_pkt_cancel_reservation(c);
  if (scall->scte) rpc__dg_sct_backout_new_call(scall->scte, c->xq.hdr.seq);
  scall->flags &= ~(RPC_C_DG_SCALL_HELD_BY_EXECUTOR | RPC_C_DG_SCALL_UNREADY | RPC_C_DG_SCALL_ASKING |
                    RPC_C_DG_SCALL_QUEUED);
  rpc__dg_question_done(scall);
  rpc__dg_call_release(&c); /* the executor's; the entry still holds it */
}

void rpc__dg_scall_ready(rpc_dg_scall_p_t scall) {
  if (!(scall->flags & RPC_C_DG_SCALL_UNREADY)) return;
  scall->flags &= ~RPC_C_DG_SCALL_UNREADY;
  rpc__cthread_call_ready(&scall->c.c);
}

namespace {

void scall_tick(rpc_dg_scall_p_t scall) {
  rpc_dg_call_p_t c = &scall->c;
  RPC_DG_CALL_LOCK(c);
  if (c->stop_timer) {
    rpc__timer_clear(&c->timer);
    scall_release(scall);
    return;
  }
  const rpc_clock_t now = rpc__clock_ran();
  switch (c->state) {
    case rpc_e_dg_cs_init: {
      /* Only a relayed request's first half parks a call here; a second
       * half that never comes must not keep it. */
      unsigned32 knob = c->com_timeout_knob < RPC_C_DG_INFINITE_COM_TIMEOUT ? c->com_timeout_knob : 9;
      unsigned32 wait = kMaxSilence[knob] < kMaxInitWait ? kMaxSilence[knob] : kMaxInitWait;
      if (rpc__clock_elapsed(c->start_time, now) >= rpc__dg_scaled_seconds(wait) &&
          RPC_MUTEX_TRY_LOCK(rpc_g_global_mutex) == 1) {
        if (scall->fwd2_rqe) {
          rpc__dg_pkt_free_rqe(scall->fwd2_rqe, c);
          scall->fwd2_rqe = nullptr;
        }
        rpc__dg_scall_orphan_call(scall);
        RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
      }
      break;
    }
    case rpc_e_dg_cs_xmit:
      rpc__dg_call_xmitq_timer(c);
      break;
    case rpc_e_dg_cs_recv: {
      /* A thread waiting for packets is under the silence time-out,
       * callbacks included; a call still waiting on its client (for its
       * request, or for its answer to the question who it is) under the
       * arrival limit, and so is a call parked for want of a thread. */
      const unsigned32 waiting = RPC_C_DG_SCALL_UNREADY | RPC_C_DG_SCALL_ASKING | RPC_C_DG_SCALL_PARKED;
      bool over = false;
      if ((!c->rq.all_pkts_recvd || (scall->flags & waiting)) &&
          c->com_timeout_knob < RPC_C_DG_INFINITE_COM_TIMEOUT) {
        rpc_clock_t since = c->last_rcv_timestamp ? c->last_rcv_timestamp : c->start_time;
        rpc_clock_t silence = rpc__dg_scaled_seconds(kMaxSilence[c->com_timeout_knob]);
        bool silent = !c->rq.all_pkts_recvd && rpc__clock_elapsed(since, now) >= silence;
        /* A request still arriving is late once its client has kept below
         * the minimum pace for as long as it may be silent: a client that
         * sends a little, often, holds its call no longer than one that
         * sends nothing, and one that keeps the pace finishes however long
         * its request. A call asked about, or parked, is late that long
         * after its first packet. Time waiting in a pool's queue is the
         * server's, not the client's: it does not count (the executor
         * starts the pace and moves the start on by it). A parked call has
         * no place in a queue: its time counts, which bounds it. */
        const bool arriving = !c->rq.all_pkts_recvd && !(scall->flags & (RPC_C_DG_SCALL_ASKING | RPC_C_DG_SCALL_PARKED));
        const rpc_clock_t held =
            arriving ? rpc__peer_pace_quiet(&c->c.pace, now) : rpc__clock_elapsed(c->start_time, now);
        bool late = !(scall->flags & RPC_C_DG_SCALL_QUEUED) && held >= kArrivalSilences * silence;
        over = silent || late;
      }
      /* A request gathered and given up for another host's goes too. */
      over = over || rpc__dg_gather_given_up(scall);
      /* A parked call is offered to the threads again each second. */
      if ((over || (scall->flags & RPC_C_DG_SCALL_PARKED)) && RPC_MUTEX_TRY_LOCK(rpc_g_global_mutex) == 1) {
        if (over)
          rpc__dg_scall_orphan_call(scall);
        else
          rpc__dg_scall_offer_again(scall);
        RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
      }
      break;
    }
    case rpc_e_dg_cs_final:
      if (rpc__dg_answer_given_up_end(scall)) break;
      if (!c->xq.head) {
        /* The client's facks took the whole answer, its last fragment too:
         * nothing is left to send again or to wait for, and an
         * acknowledgement that never comes must not keep the call (and
         * what it counts against its host). */
        rpc__dg_answer_done(scall);
        rpc__dg_call_set_state(c, rpc_e_dg_cs_idle);
        break;
      }
      rpc__dg_call_xmitq_timer(c);
      /* A response never acknowledged goes, idempotent or not: the call
       * would otherwise hold its packets and its entry for ever. */
      if (c->status != rpc_s_ok) {
        rpc__dg_answer_done(scall);
        rpc__dg_call_set_state(c, rpc_e_dg_cs_idle);
        rpc__dg_xmitq_free(&c->xq, c);
      }
      break;
    case rpc_e_dg_cs_idle:
      if (!c->is_cbk &&
          rpc__clock_elapsed(c->state_timestamp, now) >=
              rpc__dg_scaled_seconds(RPC_C_DG_SCALL_IDLE_UNCACHE) &&
          scall_uncache(scall))
        return;
      break;
    case rpc_e_dg_cs_orphan:
      if (!(scall->flags & RPC_C_DG_SCALL_HELD_BY_EXECUTOR) && scall_uncache(scall)) return;
      break;
    default:
      break;
  }
  RPC_DG_CALL_UNLOCK(c);
}

}  // namespace

void rpc__dg_scall_timer(pointer_t arg) {
  scall_tick(static_cast<rpc_dg_scall_p_t>(arg));
  /* The question of a call this tick gave up (orphaned) is finished here. */
  rpc__dg_ccall_run_done();
}

rpc_dg_scall_p_t rpc__dg_scall_cbk_alloc(rpc_dg_ccall_p_t ccall, rpc_dg_sock_pool_elt_p_t sp,
                                         rpc_dg_recvq_elt_p_t rqe) {
  rpc_dg_scall_p_t scall = scall_new(sp, rqe);
  if (!scall) return nullptr;
  rpc_dg_call_p_t c = &scall->c;
  c->actid_hash = ccall->c.actid_hash;
  /* The pair, a reference each way. */
  scall->cbk_ccall = ccall;
  rpc__dg_call_reference(&ccall->c);
  ccall->cbk_scall = scall;
  rpc__dg_call_reference(c);
  c->xq.hdr.actuid = ccall->c.xq.hdr.actuid;
  c->xq.hdr.ahint = 0xFFFF;
  c->is_cbk = 1;
  return scall;
}

void rpc__dg_scall_reinit(rpc_dg_scall_p_t scall, rpc_dg_sock_pool_elt_p_t sp, rpc_dg_recvq_elt_p_t rqe) {
  scall_reinit(scall, sp, rqe);
}

void rpc__dg_scall_release_binding(rpc_dg_scall_p_t scall) {
  rpc_dg_binding_server_p_t shand = scall->h;
  if (!shand) return;
  unsigned32 st;
  shand->scall = nullptr;
  scall->h = nullptr;
  if (scall->c.refcnt < 2) RPC_FATAL("scall->c.refcnt >= 2");
  scall->c.refcnt--; /* the binding's link */
  if (rpc_dg_binding_client_p_t chand = shand->chand) {
    /* The client binding the manager called back through. */
    shand->chand = nullptr;
    chand->shand = nullptr;
    if (chand->ccall) rpc__dg_ccall_cbk_release(chand->ccall);
    rpc_binding_rep_p_t cb = &chand->c;
    rpc__binding_free(&cb, &st);
  }
  rpc_binding_rep_p_t b = &shand->c;
  rpc__binding_free(&b, &st);
}

void rpc__dg_scall_set_peer(rpc_dg_scall_p_t scall) {
  rpc_call_rep_p_t c = &scall->c.c;
  if (c->peer && rpc__peer_names(c->peer, scall->c.addr)) return;
  /* What the call counts against its host moves with it. */
  const bool arriving = (scall->flags & RPC_C_DG_SCALL_ARRIVING) != 0;
  const bool answer = (scall->flags & RPC_C_DG_SCALL_ANSWER_QUEUED) != 0;
  if (arriving) rpc__peer_give(c->peer, rpc_e_peer_arriving);
  if (answer) rpc__peer_give(c->peer, rpc_e_peer_answer);
  rpc__peer_release(&c->peer);
  c->peer = rpc__peer_find(scall->c.addr);
  if (arriving) rpc__peer_add(c->peer, rpc_e_peer_arriving);
  if (answer) rpc__peer_add(c->peer, rpc_e_peer_answer);
}

boolean32 rpc__dg_call_is_scall(rpc_dg_call_p_t call) {
  return RPC_DG_CALL_IS_SERVER(call) && call->free_rtn == scall_free_rtn;
}

void rpc__dg_sct_each_scall(void (*visit)(rpc_dg_scall_p_t scall, pointer_t arg), pointer_t arg) {
  for (rpc_dg_sct_elt_p_t head : sct().buckets)
    for (rpc_dg_sct_elt_p_t e = head; e; e = e->next) {
      if (e->scall) visit(e->scall, arg);
      /* A visit may take its call off the chain. */
      for (rpc_dg_scall_p_t m = e->maybe_chain, next; m; m = next) {
        next = reinterpret_cast<rpc_dg_scall_p_t>(m->c.next);
        visit(m, arg);
      }
    }
}

void rpc__dg_scall_free(rpc_dg_scall_p_t scall) {
  if (scall->c.refcnt != 0) RPC_FATAL("scall->c.refcnt == 0");
  rpc__dg_answer_done(scall);
  rpc__dg_gather_abandon(scall);
  rpc__dg_hold_end(&scall->hold);
  if (scall->c.has_pkt_reservation) rpc__dg_pkt_cancel_reservation(&scall->c);
  /* Every road out of a question gives its count back; a count left
   * behind would hold its host's questions down for good. */
  rpc__dg_question_done(scall);
  rpc__peer_release(&scall->c.c.peer);
  if (scall->fwd2_rqe) rpc__dg_pkt_free_rqe(scall->fwd2_rqe, &scall->c);
  scall->fwd2_rqe = nullptr;
  rpc__dg_call_free(&scall->c);
  rpc__mem_free(scall, RPC_C_MEM_DG_SCALL);
}
