/* Per-host accounting of a server: what each client host holds while the
 * server waits on it. Both protocols' servers count here the work that
 * waits on a client (a request still arriving, an answer not yet taken, a
 * question not yet answered), and a connection server its connections,
 * against that client's host, each kind up to its limit
 * (rpc/peerlimits.h), so that one host's slowness costs that host alone:
 * beyond its limit, only its own new work waits or is dropped.
 *
 * A host entry lives while something refers to it (rpc__peer_find gives a
 * counted reference): entries are bounded by what refers to them (calls,
 * activities, connections), each bounded in turn. What a protocol does
 * when a host is at its limit is the protocol's: drop a datagram (the
 * client sends again), stop reading a connection (TCP holds the sender
 * back), leave a call queued.
 *
 * One mutex guards every entry, a leaf of the runtime's order
 * (rpc/cominit.h): callers may hold any of theirs, and nothing here calls
 * out. */
#ifndef RPC_COMPEER_H
#define RPC_COMPEER_H

#include "rpc/comnaf.h"
#include "rpc/dce_time.h"
#include "rpc/rpcbase.h"

RPC_BEGIN_DECLS

typedef struct rpc_peer_t *rpc_peer_p_t;

/* What waits on a host; each kind has its own limit. */
typedef enum rpc_peer_kind_t {
  rpc_e_peer_arriving,  /* a request still arriving (rpc_g_peer_max_arriving) */
  rpc_e_peer_answer,    /* an answer not yet taken (rpc_g_peer_max_answers) */
  rpc_e_peer_question,  /* a question not yet answered (rpc_g_peer_max_questions) */
  rpc_e_peer_connection, /* a server connection open (rpc_g_peer_max_connections) */
  rpc_e_peer_kinds
} rpc_peer_kind_t;

/* A counted reference to the entry of addr's host (made if need be): the
 * family and the network address, without the port (for a family whose
 * host part is not known, the whole address). Null for a null address. */
rpc_peer_p_t rpc__peer_find(const rpc_addr_t *addr);
/* Takes another reference to an entry (null: none). */
rpc_peer_p_t rpc__peer_reference(rpc_peer_p_t peer);
/* Gives a reference back and clears *peer; the entry goes with its last
 * reference. Its counts must be back at 0 by then. */
void rpc__peer_release(rpc_peer_p_t *peer);

/* Counts one more of the kind for the host and is TRUE while the host is
 * under its limit of the kind; FALSE, counting nothing, when it is at it.
 * A null peer (no host known) is never refused. */
boolean32 rpc__peer_take(rpc_peer_p_t peer, rpc_peer_kind_t kind);
/* As rpc__peer_take, but waits at the limit until one of the kind is
 * given back, the deadline of the time source passes (null: none) or
 * rpc__peer_wake_all is called; FALSE when it did not take one. */
boolean32 rpc__peer_take_wait(rpc_peer_p_t peer, rpc_peer_kind_t kind, const dce_timespec_t *deadline);
/* Counts one more of the kind for the host even at its limit: work the
 * host's calls began before it reached the limit, which must not wait on
 * it either (a null peer: nothing). Given back with rpc__peer_give. */
void rpc__peer_add(rpc_peer_p_t peer, rpc_peer_kind_t kind);
/* Gives back one taken with rpc__peer_take; wakes a waiter of the kind. */
void rpc__peer_give(rpc_peer_p_t peer, rpc_peer_kind_t kind);
/* The host's count of the kind (0 for a null peer). */
unsigned32 rpc__peer_count(rpc_peer_p_t peer, rpc_peer_kind_t kind);
/* TRUE when addr's host is at (or over) its limit of the kind, without
 * making an entry for it. While no host is, it answers without a lock: a
 * caller may ask it of every new request. */
boolean32 rpc__peer_addr_full(const rpc_addr_t *addr, rpc_peer_kind_t kind);
/* The host's limit of the kind, as the knob says now (at least 1). */
unsigned32 rpc__peer_limit(rpc_peer_kind_t kind);
/* A host shows it is there when it sends what only a host receiving at
 * its address can: a connection (its handshake), an answer to a question
 * sent to it (the question's activity is the server's own, new and random
 * each time). A datagram's source is free to forge, and so is every field
 * of a request, an acknowledgement or a fack (a sender writing blind
 * names its own activity, sequence and fragments): a host that has sent
 * only those may not exist.
 * The mark lasts as long as the entry. A null peer (no host known) counts
 * as shown. */
void rpc__peer_show(rpc_peer_p_t peer);
boolean32 rpc__peer_shown(rpc_peer_p_t peer);
/* TRUE when addr names the entry's host. */
boolean32 rpc__peer_names(rpc_peer_p_t peer, const rpc_addr_t *addr);
/* TRUE when both name one host. */
boolean32 rpc__peer_same_host(const rpc_addr_t *a, const rpc_addr_t *b);
/* The bytes that name addr's host, as its entry is found by: the family's
 * two bytes, then the host part of the address (for a family whose host
 * part is not known, the whole address). Two addresses of one host give
 * the same bytes, for a table that counts hosts without holding their
 * entries. Writes at most RPC_C_PEER_HOST_BYTES; returns how many. */
#define RPC_C_PEER_HOST_BYTES 16
unsigned32 rpc__peer_host_bytes(const rpc_addr_t *addr, unsigned8 out[RPC_C_PEER_HOST_BYTES]);

/* A peer's pace while the server waits on it (rpc_g_peer_stall_seconds,
 * rpc_g_peer_min_pace): whether it keeps moving data, and if not since when
 * it stalled. Each wait on a peer (a request arriving, an answer being
 * taken) has one pace, kept by its protocol in the record of the wait and
 * moved by what the peer really moved: request bytes taken in, answer
 * bytes the client acknowledged. Everything that judges the wait reads
 * that one record: the call-thread pools, the datagram budgets and
 * activity table, a connection's idleness, and the deadlines that end a
 * transfer for slowness. Times are of the time the runtime ran
 * (rpc_clock_t, rpc__clock_ran: rpc/rpcclock.h), as is every stamp a judge
 * compares with a pace: a stretch in which the server itself did not run
 * moves every window on by its length, and counts neither for a peer nor
 * against it.
 *
 * One writer at a time, under its protocol's lock, starts and moves a
 * pace; the readers below may read it under other locks (the fields they
 * read are accessed atomically). */
typedef struct rpc_peer_pace_t {
  unsigned32 good;   /* the wait began, or the peer last moved the minimum within a window */
  unsigned32 window; /* the window now counting began (the writer's) */
  unsigned32 bytes;  /* moved in that window (the writer's) */
  unsigned32 lull;   /* ticks the peer may stay silent beyond the window (below) */
} rpc_peer_pace_t;
/* The wait begins now: the peer has a whole window to move. */
void rpc__peer_pace_start(rpc_peer_pace_t *pace, unsigned32 now);
/* As rpc__peer_pace_start, and the peer may stay silent lull ticks longer
 * before it counts as stalled: a wait on a peer that, having sent what it
 * may, is silent by its protocol's rule until its own timer runs out (a
 * datagram client that sent its window waits out its retransmission
 * back-off before it sends again), so that a peer whose packets were lost
 * is not taken for one that stalled. The lull lengthens the silence
 * allowed, not the window in which the minimum must move: the peer's pace
 * is held to the same minimum. */
void rpc__peer_pace_start_lull(rpc_peer_pace_t *pace, unsigned32 now, unsigned32 lull);
/* The peer moved bytes (0: a sign of life that moved nothing). TRUE when
 * with them it has moved the minimum within the window (its pace is good
 * from now): a caller that tells another of the peer's progress need tell
 * only these. */
boolean32 rpc__peer_pace_moved(rpc_peer_pace_t *pace, unsigned32 bytes, unsigned32 now);
/* The wait was held back by this side, not the peer, from `since` until
 * `now` (a server that leaves the peer's data unread, or a request that
 * waited for a call thread): that time counts neither for the peer nor
 * against it, so its quiet and its window stand where they stood at
 * since. */
void rpc__peer_pace_held(rpc_peer_pace_t *pace, unsigned32 since, unsigned32 now);
/* The judges below read the pace against a clock the judge read (now),
 * perhaps before the writer, who need not hold the judge's lock, moved the
 * pace on to a later tick: a pace ahead of now counts as just moved (not
 * stalled, stalled for no time, no quiet), never as one that last moved
 * about 2^32 ticks ago. */
/* TRUE once the peer has not moved the minimum within a window: from
 * good + the window (and its lull) on. */
boolean32 rpc__peer_pace_stalled(const rpc_peer_pace_t *pace, unsigned32 now);
/* As rpc__peer_pace_stalled, for a judge whose own wait on the peer began
 * at since: counted from the later of since and the pace's good (a call
 * a thread took over from a queue, where its peer could not move, has a
 * whole window from then). */
boolean32 rpc__peer_pace_stalled_from(const rpc_peer_pace_t *pace, unsigned32 since, unsigned32 now);
/* How long the wait has been stalled at now, counted as
 * rpc__peer_pace_stalled_from does (since 0: from the pace's good alone):
 * 0 while it is not stalled. Of two stalled waits the longer stalled has
 * the greater: what a ranking of who gives way reads as their ages. */
unsigned32 rpc__peer_pace_stalled_for(const rpc_peer_pace_t *pace, unsigned32 since, unsigned32 now);
/* Ticks since the peer last kept the pace (the wait began, or it last
 * moved the minimum within a window): what a deadline for slowness counts,
 * so that a transfer ends for its pace, never for its length. */
unsigned32 rpc__peer_pace_quiet(const rpc_peer_pace_t *pace, unsigned32 now);

/* Ends every wait of rpc__peer_take_wait now and until
 * rpc__peer_unblock (the server stops listening: nothing waits on a
 * host through the stop), each as not taken. */
void rpc__peer_wake_all(void);
void rpc__peer_unblock(void);
/* The entries alive (tests and the management of bounds). */
unsigned32 rpc__peer_entries(void);

RPC_END_DECLS

#ifdef __cplusplus
#include <vector>

/* Who gives way, wherever a server takes back what its peers hold for
 * another peer (a call thread, packets of a budget, a question out, an
 * activity's entry, a connection or a place to wait at the total). Each
 * host holds some amount of what the place counts; the candidates that
 * may give way are some of what they hold, each stalled (or idle, or
 * waiting) for some time. Which are candidates is the place's: a call
 * thread or a budget's packets only once their peer stalled, a
 * connection once idle for its minimum, an activity's entry once nothing
 * of it waits on its client but, at most, an answer its client stalled
 * in taking; every question out and every place to wait, by its age,
 * whatever its peer does. (A new activity of a host at its share of the
 * table takes that host's own least recently used entry that may go,
 * without a ranking.) For a taker of one host that takes some amount:
 *
 *   The host holding the most gives way when it holds more than the
 *   taker's host would then hold (what it holds now plus what it takes),
 *   or when the taker's host holds none: hosts holding one each give way
 *   to a host holding none, never to each other, and a host never to
 *   itself. Among hosts holding as many, and within a host, the candidate
 *   stalled (or idle, or waiting) longest goes first.
 *
 * A place where what a candidate holds costs its host nothing weighs
 * nothing of the taker (rpc_c_peer_rank_taker_unweighed): the host holding
 * the most gives way, whatever the taker holds, the taker's own among the
 * others. A place that trusts some hosts less ranks them first
 * (rpc_c_peer_rank_first_kind): they give way before any other, whatever
 * they and the taker hold.
 *
 * A ranking is made once per pass of a place (clear, then what each host
 * holds and its candidates, then rank) and chooses for as many takers as
 * the pass has, each choice in constant time, each candidate taken or
 * passed over updating it in time logarithmic in the hosts. Nothing
 * allocates after reserve, so that a choice under a lock never fails for
 * memory; beyond what was reserved, a host or a candidate is not counted
 * (the call says so). The caller guards it. */
enum {
  rpc_c_peer_rank_taker_unweighed = 0x1u,
  rpc_c_peer_rank_first_kind = 0x2u,
};

class rpc_peer_ranking_t {
 public:
  /* Room for this many hosts and candidates; FALSE when the memory is not
   * to be had (the room already made stays). Clears the ranking. */
  bool reserve(size_t hosts, size_t candidates);
  /* A new pass, with the place's options. */
  void clear(unsigned options = 0);
  /* The host (any key that names one host, null among them) holds `held`
   * more (called once per host, or once per thing it holds); of the first
   * kind when `first`. FALSE beyond the room reserved. */
  bool hold(const void *host, unsigned32 held, bool first = false);
  /* A candidate of the host: the caller's item, stalled or idle for `age`
   * (the caller's unit: the longer, the greater), worth `weight` of what
   * its host holds (its host said that already). `order` breaks ties of
   * age (the smaller goes first, compared as a difference of 32 bits, so
   * that a counter may wrap). FALSE beyond the room reserved. */
  bool add(const void *host, unsigned32 age, void *item, unsigned32 weight, unsigned32 order);
  /* Ranks the candidates added; then choose. */
  void rank();
  /* The candidate that gives way to a taker of host `taker` holding
   * `holds` and taking `takes`, or -1. */
  int choose(const void *taker, unsigned32 holds, unsigned32 takes) const;
  void *item(int candidate) const { return cands_[static_cast<size_t>(candidate)].item; }
  /* The candidate chosen went: its host holds its weight less, and the
   * host's next candidate comes next. */
  void taken(int candidate);
  /* The candidate chosen cannot go now: its host holds as much, and the
   * host's next candidate comes next. */
  void passed(int candidate);
  /* What the host holds (0 for a host not counted). */
  unsigned32 held(const void *host) const;
  /* The host's index among those counted (0 up, fewer than what reserve
   * said), or -1: for a caller that keeps more of each host beside. */
  int index(const void *host) const;

 private:
  struct Host {
    const void *key;
    unsigned32 held;
    bool first;
    unsigned32 begin, end, next; /* its candidates in ranks_, and its next */
    unsigned32 at;               /* its place in heap_ */
  };
  struct Candidate {
    void *item;
    unsigned32 host, age, weight, order;
  };
  struct Slot {
    const void *key;
    unsigned32 host;
    unsigned32 pass;
  };
  unsigned32 find(const void *key) const;
  bool better(unsigned32 a, unsigned32 b) const;
  bool eligible(unsigned32 h, const void *taker, unsigned32 holds, unsigned32 takes) const;
  void place(size_t at, unsigned32 h);
  void sift_down(size_t at);
  void sift_up(size_t at);
  void moved_on(int candidate);

  unsigned options_ = 0;
  unsigned32 pass_ = 0;
  std::vector<Host> hosts_;
  std::vector<Slot> slots_;
  std::vector<Candidate> added_, cands_;
  std::vector<unsigned32> heap_;
};
#endif

#endif
