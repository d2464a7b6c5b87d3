/* The budgets of packets a datagram server holds for its peers beyond
 * what its call threads hold: requests gathered before a thread takes
 * them (rpc_g_dg_max_gathered_pkts) and answers (rpc_g_dg_max_answer_pkts,
 * rpc/dglimits.h). A server call holds its packets of one kind at a time
 * through its hold, which counts them on the call's client host as well,
 * and is judged by its call's pace (rpc/compeer.h): whether the client
 * keeps moving data (taking the answer, sending the request) or has
 * stalled.
 *
 * A full budget takes back only what stalled clients hold, by the rule of
 * who gives way (rpc/compeer.h): when a call needs room, the host holding
 * the most packets of the kind gives up its longest stalled hold that may
 * go (rpc__dg_hold_may_go), then the next host holding the most, as long
 * as the host giving up holds more than the taker would after taking, or
 * the taker's host holds none (so that hosts holding one each give way to
 * a quiet host, and never to each other). A hold whose client keeps moving
 * is never given up. When that cannot make room, nothing is given up and
 * the call is refused its packets.
 *
 * What is counted is what is held: a hold given up is ended at once, its
 * packets freed before the take returns (its drop routine, run with its
 * call's lock, which is only tried: a call another thread works on at
 * that moment is passed over); its call learns it (rpc__dg_hold_given_up)
 * and ends the rest.
 *
 * One mutex guards the budgets and every hold. The caller of a hold's
 * routines holds the hold's call's lock (and perhaps the global mutex),
 * so that one hold is never taken, given back and ended at once; under
 * the mutex only the per-host table's and the clock's are taken and
 * calls' locks only tried, and neither it nor the packet pool's is taken
 * under the other (rpc/cominit.h). */
#ifndef RPC_DG_DGBUDGET_H
#define RPC_DG_DGBUDGET_H

#include "rpc/compeer.h"
#include "rpc/dce_pthread.h"
#include "rpc/rpcbase.h"

RPC_BEGIN_DECLS

/* What the packets are held for, each kind against its own budget. */
typedef enum rpc_dg_held_kind_t { rpc_e_dg_held_gathered, rpc_e_dg_held_answers, rpc_e_dg_held_kinds } rpc_dg_held_kind_t;

struct rpc_dg_host_hold_t;

/* A call's packets held against one budget (all zero: nothing held). */
typedef struct rpc_dg_hold_t {
  struct rpc_dg_hold_t *next, *prev; /* its host's holds of the kind, oldest first */
  struct rpc_dg_host_hold_t *host;   /* null while it holds nothing */
  unsigned32 pkts;
  unsigned32 since; /* its order among holds: of two stalled as long, the older goes first */
  unsigned8 kind;
  /* Its packets may go for another host's, once its client stalls: no
   * thread works on them, or their thread waits on the client. */
  unsigned8 may_go;
  /* Given up for another host: it holds nothing, takes nothing more, and
   * its call is to end the rest (read without the mutex). */
  unsigned8 given_up;
  /* Its call's pace (the one of the call's wait on its client, kept by the
   * protocol under the call's lock and read here under the budget's
   * mutex): the hold may go only once it says the client stalled. Null:
   * a hold of no call, judged stalled. */
  const rpc_peer_pace_t *pace;
  /* Its call's lock (null: a hold of no call, given up by its mark
   * alone), and what frees its packets when it is given up, run with that
   * lock held and no other of this unit's. */
  dce_pthread_mutex_t *lock;
  void (*drop)(struct rpc_dg_hold_t *hold);
} rpc_dg_hold_t;

/* Counts n more packets of the kind for the hold, on the host of peer
 * when it holds nothing yet: TRUE
 * when they fit the kind's budget, made room for by the rule above if need
 * be; FALSE, counting nothing and giving nothing up, when they do not, for
 * a hold given up or holding another kind, and when no memory is to be had
 * for the host's record. */
boolean32 rpc__dg_hold_take(rpc_dg_hold_t *hold, rpc_dg_held_kind_t kind, rpc_peer_p_t peer, unsigned32 n);
/* Gives back n of the hold's packets (at most all of them). */
void rpc__dg_hold_give(rpc_dg_hold_t *hold, unsigned32 n);
/* Gives back every packet of the hold and clears it, given up or not. */
void rpc__dg_hold_end(rpc_dg_hold_t *hold);
/* Marks whether the hold may be given up for another host. */
void rpc__dg_hold_may_go(rpc_dg_hold_t *hold, boolean32 may_go);
/* Was the hold given up for another host since it was last ended? */
boolean32 rpc__dg_hold_given_up(const rpc_dg_hold_t *hold);
/* The packets held of the kind, over all hosts. */
unsigned32 rpc__dg_pkt_held(rpc_dg_held_kind_t kind);

RPC_END_DECLS

#endif
