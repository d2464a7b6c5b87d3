// Association groups, their two machines and the reclaim of idle
// associations. Slots are allocated one by one and never move, so an
// association's back link to its group's list head stays valid when the
// table grows; callers still name groups by local id and look them up
// again, because a slot is reused with a fresh id once its group closes.
#include "rpc/cn/cngrp.h"

#include <stdio.h>
#include <string.h>

#include "rpc/cn/cnpkt.h"
#include "rpc/cn/cnsts.h"
#include "rpc/comlist.h"
#include "rpc/cominit.h"
#include "rpc/dce_time.h"
#include "rpc/rpcdbg.h"
#include "rpc/rpcmem.h"
#include "rpc/rpcmutex.h"

rpc_cn_assoc_grp_tbl_t rpc_g_cn_assoc_grp_tbl;
dce_pthread_cond_t rpc_g_cn_assoc_open_cond;
boolean32 rpc_g_cn_assoc_open_active;
unsigned32 rpc_g_cn_assoc_open_waiters;

namespace {

unsigned16 local_id_seq;

constexpr unsigned8 kNone = RPC_C_SM_NO_PREDICATE;
constexpr unsigned8 kErr = RPC_C_SM_NO_NSTATE;

// Server group: predicates 0 refs, 1 assoc count; actions 0 create,
// 1 incr, 2 decr, 3 rundown, 4 protocol error.
constexpr unsigned8 kSPe = 4;
constexpr rpc_cn_sm_state_entry_t kSErr = {kNone, kErr, kSPe, kErr, kSPe, kErr, kSPe};
constexpr rpc_cn_sm_state_entry_t kServerClosed[] = {
    {kNone, RPC_C_ASSOC_GRP_OPEN, 0, kErr, kSPe, kErr, kSPe}, kSErr, kSErr, kSErr};
constexpr rpc_cn_sm_state_entry_t kServerOpen[] = {
    kSErr, {kNone, RPC_C_ASSOC_GRP_ACTIVE, 1, kErr, kSPe, kErr, kSPe}, kSErr, kSErr};
constexpr rpc_cn_sm_state_entry_t kServerActive[] = {
    kSErr,
    {kNone, RPC_C_ASSOC_GRP_ACTIVE, 1, kErr, kSPe, kErr, kSPe},
    {1, RPC_C_ASSOC_GRP_ACTIVE, 2, RPC_C_ASSOC_GRP_CLOSED, 2, RPC_C_SERVER_ASSOC_GRP_CALL_WAIT, 2},
    kSErr};
constexpr rpc_cn_sm_state_entry_t kServerCallWait[] = {
    kSErr, kSErr, kSErr, {0, RPC_C_ASSOC_GRP_CLOSED, RPC_C_SM_NO_ACTION, RPC_C_ASSOC_GRP_CLOSED, 3, kErr, kSPe}};

// Client group: predicate 0 assoc count; actions 0 incr, 1 decr,
// 2 protocol error.
constexpr unsigned8 kCPe = 2;
constexpr rpc_cn_sm_state_entry_t kCErr = {kNone, kErr, kCPe, kErr, kCPe, kErr, kCPe};
constexpr rpc_cn_sm_state_entry_t kClientClosed[] = {
    {kNone, RPC_C_ASSOC_GRP_OPEN, RPC_C_SM_NO_ACTION, kErr, kCPe, kErr, kCPe}, kCErr, kCErr};
constexpr rpc_cn_sm_state_entry_t kClientOpen[] = {
    kCErr, {kNone, RPC_C_ASSOC_GRP_ACTIVE, 0, kErr, kCPe, kErr, kCPe}, kCErr};
constexpr rpc_cn_sm_state_entry_t kClientActive[] = {
    kCErr, {kNone, RPC_C_ASSOC_GRP_ACTIVE, 0, kErr, kCPe, kErr, kCPe},
    {0, RPC_C_ASSOC_GRP_ACTIVE, 1, RPC_C_ASSOC_GRP_CLOSED, 1, kErr, kCPe}};

rpc_cn_assoc_grp_p_t Grp(pointer_t p) { return static_cast<rpc_cn_assoc_grp_p_t>(p); }

bool Server(const rpc_cn_assoc_grp_t *grp) { return (grp->flags & RPC_C_CN_ASSOC_GRP_SERVER) != 0; }

void Trace(const rpc_cn_assoc_grp_t *grp, const char *name) {
  RPC_DBG_PRINTF(rpc_es_dbg_general, 20, ("(%s %s)\n", Server(grp) ? "SERVER" : "CLIENT", name));
}

unsigned8 server_refs_pred_rtn(pointer_t spc, pointer_t) {
  Trace(Grp(spc), "server_refs_pred_rtn");
  return Grp(spc)->ref_count != 0 ? 1 : 0;
}

unsigned8 server_assoc_count_pred_rtn(pointer_t spc, pointer_t) {
  rpc_cn_assoc_grp_p_t grp = Grp(spc);
  Trace(grp, "server_assoc_count_pred_rtn");
  if (grp->assoc_count != 1) return 0;
  return grp->ref_count != 0 ? 2 : 1;
}

unsigned8 assoc_count_pred_rtn(pointer_t spc, pointer_t) {
  Trace(Grp(spc), "assoc_count_pred_rtn");
  return Grp(spc)->assoc_count == 1 ? 1 : 0;
}

unsigned32 create_group_id_action_rtn(pointer_t spc, pointer_t) {
  Trace(Grp(spc), "create_group_id_action_rtn");
  return Grp(spc)->status;
}

// New members go to the front of the group's list.
unsigned32 IncrAssocCount(rpc_cn_assoc_grp_p_t grp, pointer_t param) {
  grp->assoc_count++;
  auto *head = reinterpret_cast<rpc_list_t *>(&grp->assocs);
  auto *link = static_cast<rpc_list_t *>(param);
  link->next = head->next;
  link->last = &head->next;
  if (head->next)
    static_cast<rpc_list_t *>(head->next)->last = param;
  else
    head->last = param;
  head->next = param;
  return grp->status;
}

unsigned32 DecrAssocCount(rpc_cn_assoc_grp_p_t grp, pointer_t param) {
  auto *assoc = static_cast<rpc_cn_assoc_p_t>(param);
  assoc->grp_id.all = 0;
  if (grp->assoc_count > 0) grp->assoc_count--;
  rpc__list_remove(reinterpret_cast<rpc_list_t *>(&grp->assocs), assoc);
  return grp->status;
}

unsigned32 incr_assoc_count_action_rtn(pointer_t spc, pointer_t param) {
  Trace(Grp(spc), "incr_assoc_count_action_rtn");
  return IncrAssocCount(Grp(spc), param);
}

unsigned32 decr_assoc_count_action_rtn(pointer_t spc, pointer_t param) {
  Trace(Grp(spc), "decr_assoc_count_action_rtn");
  return DecrAssocCount(Grp(spc), param);
}

// The machine runs inside association and call code that holds the global
// mutex, so the rundown itself is only marked here; it starts when the
// group is released (ReleaseIfClosed).
unsigned32 rundown_handles_action_rtn(pointer_t spc, pointer_t) {
  rpc_cn_assoc_grp_p_t grp = Grp(spc);
  Trace(grp, "rundown_handles_action_rtn");
  if (grp->rundown) grp->flags = static_cast<unsigned16>(grp->flags | RPC_C_CN_ASSOC_GRP_RUNDOWN);
  return grp->status;
}

const char *StateName(const rpc_cn_assoc_grp_t *grp, unsigned8 state) {
  static const char *const names[] = {"CLOSED           ", "OPEN             ", "ACTIVE           ",
                                      "CALL_WAIT        "};
  unsigned limit = Server(grp) ? 4 : 3;
  return state < limit ? names[state] : "ILLEGAL_TRANSITION";
}

const char *EventName(unsigned8 event) {
  static const char *const names[] = {"NEW              ", "ADD_ASSOC        ", "REM_ASSOC        ",
                                      "NO_CALLS_IND     "};
  return event < 4 ? names[event] : "UNKNOWN          ";
}

// One evaluation of the group's machine, traced; a group's evaluation does
// not depend on its status.
void Evaluate(rpc_cn_assoc_grp_p_t grp, unsigned8 event, pointer_t param) {
  const char *side = Server(grp) ? "SERVER" : "CLIENT";
  unsigned addr = static_cast<unsigned>(reinterpret_cast<uintptr_t>(grp));
  RPC_DBG_PRINTF(13, 2,
                 ("STATE %s GRP:    %x state->%s event->%s\n", side, addr, StateName(grp, grp->state.cur_state),
                  EventName(event)));
  grp->status = rpc__cn_sm_evaluate(event, param, grp, &grp->state);
  RPC_DBG_PRINTF(13, 2, ("STATE %s GRP:    %x new state->%s\n", side, addr, StateName(grp, grp->state.cur_state)));
}

rpc_client_handle_t HandleOf(const rpc_cn_assoc_grp_t *grp) {
  return reinterpret_cast<rpc_client_handle_t>(static_cast<uintptr_t>(grp->local_id.all));
}

// Runs a closed group's rundown without the global mutex, then releases the
// group. The flag keeps the slot (and so the handle's id) from being taken
// by a new group meanwhile; slots never move, so the pointer stays good.
dce_pthread_addr_t RunRundown(dce_pthread_addr_t arg) {
  auto *grp = static_cast<rpc_cn_assoc_grp_p_t>(arg);
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  rpc_network_rundown_fn_t rundown = grp->rundown;
  rpc_client_handle_t handle = HandleOf(grp);
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  rundown(handle);
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  grp->flags = static_cast<unsigned16>(grp->flags & ~RPC_C_CN_ASSOC_GRP_RUNDOWN);
  rpc__cn_assoc_grp_dealloc(grp->local_id);
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  return nullptr;
}

// Releases the group when its machine has come back to CLOSED, through
// its rundown when the machine asked for one.
void ReleaseIfClosed(rpc_cn_assoc_grp_p_t grp) {
  if (grp->state.cur_state != RPC_C_ASSOC_GRP_CLOSED) return;
  if (grp->flags & RPC_C_CN_ASSOC_GRP_RUNDOWN) {
    dce_pthread_t thread;
    if (dce_pthread_create(&thread, rpc_g_default_pthread_attr, RunRundown, grp) == 0) {
      dce_pthread_detach(&thread);
      return;
    }
    // No thread to be had: the handles are still run down, here.
    fprintf(stderr, "(rundown_handles_action_rtn) no thread for the rundown of client %x\n",
            static_cast<unsigned>(grp->local_id.all));
    grp->flags = static_cast<unsigned16>(grp->flags & ~RPC_C_CN_ASSOC_GRP_RUNDOWN);
    grp->rundown(HandleOf(grp));
  }
  rpc__cn_assoc_grp_dealloc(grp->local_id);
}

// Failures injected by debug switch 25 name one level each.
bool Inject(unsigned8 level) { return rpc__dbg_level(25) == level; }

rpc_cn_local_id_t NoGroup() { return rpc_cn_local_id_t{0}; }

// The group an id names when it has been allocated: a free slot's id names
// no group, and its machine has no tables yet. A group whose rundown runs
// has closed: nothing reaches it but the rundown's own end.
rpc_cn_assoc_grp_p_t Allocated(rpc_cn_local_id_t id) {
  rpc_cn_assoc_grp_p_t grp = rpc__cn_assoc_grp_from_id(id);
  return grp && grp->flags != 0 && !(grp->flags & RPC_C_CN_ASSOC_GRP_RUNDOWN) ? grp : nullptr;
}

rpc_clock_t ReclaimPeriod(rpc_clock_t ticks) {
  unsigned32 factor = rpc__timeout_factor();
  if (factor >= 100 && factor != 0xFFFFFFFFu) ticks *= factor / 100;
  return ticks;
}

// The reclaim timers armed, by group type (global mutex). Start-up may
// find no memory to arm one: the first group of its type arms it then, or
// is refused, as idle associations of groups nothing reclaims would stay
// open for as long as their peers please.
unsigned32 reclaim_armed;

// Arms the reclaim timer of the groups of the type unless it is armed;
// false when no memory is to be had for it. Global mutex held.
bool ArmReclaim(unsigned32 type) {
  if (reclaim_armed & type) return true;
  rpc_cn_assoc_grp_tbl_t &tbl = rpc_g_cn_assoc_grp_tbl;
  const bool client = type == RPC_C_CN_ASSOC_GRP_CLIENT;
  if (!rpc__timer_set(client ? &tbl.grp_client_timer : &tbl.grp_server_timer, rpc__cn_assoc_timer_reclaim,
                      reinterpret_cast<pointer_t>(static_cast<uintptr_t>(type)), ReclaimPeriod(client ? 300 : 10)))
    return false;
  reclaim_armed |= type;
  return true;
}

}  // namespace

const rpc_cn_sm_state_entry_t *const rpc_g_cn_server_grp_sm[] = {kServerClosed, kServerOpen, kServerActive,
                                                                  kServerCallWait};
const rpc_cn_sm_action_fn_t rpc_g_cn_server_grp_action_tbl[] = {
    create_group_id_action_rtn, incr_assoc_count_action_rtn, decr_assoc_count_action_rtn,
    rundown_handles_action_rtn, rpc__cn_grp_sm_protocol_error};
const rpc_cn_sm_predicate_fn_t rpc_g_cn_server_grp_pred_tbl[] = {server_refs_pred_rtn, server_assoc_count_pred_rtn};

const rpc_cn_sm_state_entry_t *const rpc_g_cn_client_grp_sm[] = {kClientClosed, kClientOpen, kClientActive};
// The client's counting actions are the server's: each traces its side.
const rpc_cn_sm_action_fn_t rpc_g_cn_client_grp_action_tbl[] = {
    incr_assoc_count_action_rtn, decr_assoc_count_action_rtn, rpc__cn_grp_sm_protocol_error};
const rpc_cn_sm_predicate_fn_t rpc_g_cn_client_grp_pred_tbl[] = {assoc_count_pred_rtn};

unsigned32 rpc__cn_grp_sm_protocol_error(pointer_t spc, pointer_t) {
  rpc_cn_assoc_grp_p_t grp = Grp(spc);
  rpc__printf(
      "(rpc__cn_grp_sm_protocol_error) Illegal state transition detected in CN %s association group state machine\n",
      Server(grp) ? "server" : "client");
  rpc__printf("(rpc__cn_grp_sm_protocol_error) Current state: %d\n", grp->state.cur_state);
  rpc__printf("(rpc__cn_grp_sm_protocol_error) Current event: %d\n", grp->state.cur_event);
  rpc__printf("(rpc__cn_grp_sm_protocol_error) Grp: %x\n", static_cast<unsigned>(reinterpret_cast<uintptr_t>(grp)));
  rpc__fatal_error("(rpc__cn_grp_sm_protocol_error)", "cnassoc", __LINE__);
}

// ---- Local ids ----

void rpc__cn_local_id_seed(void) {
  dce_timeb_t now;
  dce_ftime(&now);
  local_id_seq = static_cast<unsigned16>(now.time & 0xffffu);
}

void rpc__cn_local_id_gen(unsigned16 index, rpc_cn_local_id_t *id) {
  if (++local_id_seq == 0) local_id_seq = 1;
  id->all = static_cast<unsigned32>(index) << 16 | local_id_seq;
}

// ---- Table ----

void rpc__cn_assoc_grp_tbl_init(void) {
  RPC_COND_INIT(rpc_g_cn_assoc_open_cond);
  rpc_g_cn_assoc_open_active = FALSE;
  rpc_g_cn_assoc_open_waiters = 0;
  rpc_cn_assoc_grp_tbl_t &tbl = rpc_g_cn_assoc_grp_tbl;
  tbl.grp_count = 0;
  tbl.grp_active_count = 0;
  tbl.assoc_grp_vector = nullptr;
  unsigned32 st;
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  reclaim_armed = 0;
  (void)ArmReclaim(RPC_C_CN_ASSOC_GRP_CLIENT);
  (void)ArmReclaim(RPC_C_CN_ASSOC_GRP_SERVER);
  rpc__cn_assoc_grp_create(&st);
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
}

rpc_cn_local_id_t rpc__cn_assoc_grp_create(unsigned32 *status) {
  rpc_cn_assoc_grp_tbl_t &tbl = rpc_g_cn_assoc_grp_tbl;
  unsigned32 old_count = tbl.grp_count;
  // The index is the id's upper half: the table ends below 65536 slots.
  if (old_count + RPC_C_ASSOC_GRP_ALLOC_SIZE > 0xffffu) {
    *status = rpc_s_no_memory;
    return NoGroup();
  }
  unsigned32 new_count = old_count + RPC_C_ASSOC_GRP_ALLOC_SIZE;
  auto *vector = static_cast<rpc_cn_assoc_grp_p_t *>(
      rpc__mem_alloc(new_count * sizeof(rpc_cn_assoc_grp_p_t), RPC_C_MEM_CN_ASSOC_GRP_BLK));
  if (old_count) {
    memcpy(vector, tbl.assoc_grp_vector, old_count * sizeof(rpc_cn_assoc_grp_p_t));
    rpc__mem_free(tbl.assoc_grp_vector, RPC_C_MEM_CN_ASSOC_GRP_BLK);
  }
  for (unsigned32 i = old_count; i < new_count; i++) {
    vector[i] = static_cast<rpc_cn_assoc_grp_p_t>(rpc__mem_alloc(sizeof(rpc_cn_assoc_grp_t), RPC_C_MEM_CN_ASSOC_GRP_BLK));
    rpc__cn_assoc_grp_init(vector[i], static_cast<unsigned16>(i));
  }
  tbl.assoc_grp_vector = vector;
  tbl.grp_count = static_cast<unsigned16>(new_count);
  *status = rpc_s_ok;
  return vector[old_count]->local_id;
}

void rpc__cn_assoc_grp_init(rpc_cn_assoc_grp_p_t grp, unsigned16 index) {
  memset(grp, 0, sizeof *grp);
  rpc__cn_local_id_gen(index, &grp->local_id);
  grp->max_assocs = 0xffff;
  RPC_COND_INIT(grp->assoc_freed_cond);
  RPC_CN_STATS_INCR(assoc_grps);
}

rpc_cn_assoc_grp_p_t rpc__cn_assoc_grp_from_id(rpc_cn_local_id_t id) {
  if (!RPC_CN_LOCAL_ID_VALID(id)) return nullptr;
  unsigned32 index = RPC_CN_LOCAL_ID_INDEX(id);
  if (index >= rpc_g_cn_assoc_grp_tbl.grp_count) return nullptr;
  rpc_cn_assoc_grp_p_t grp = rpc_g_cn_assoc_grp_tbl.assoc_grp_vector[index];
  return grp->local_id.all == id.all ? grp : nullptr;
}

// ---- Operations ----

rpc_cn_local_id_t rpc__cn_assoc_grp_alloc(rpc_addr_p_t addr, unsigned32 type, unsigned32 rem_id, unsigned32 *status) {
  if (Inject(3)) {
    *status = 0xdeadbeefu;
    return NoGroup();
  }
  if (!ArmReclaim(type)) {
    *status = rpc_s_no_memory;
    return NoGroup();
  }
  rpc_cn_assoc_grp_tbl_t &tbl = rpc_g_cn_assoc_grp_tbl;
  rpc_cn_assoc_grp_p_t grp = nullptr;
  for (unsigned32 i = 0; i < tbl.grp_count && !grp; i++)
    if (tbl.assoc_grp_vector[i]->state.cur_state == RPC_C_ASSOC_GRP_CLOSED &&
        !(tbl.assoc_grp_vector[i]->flags & RPC_C_CN_ASSOC_GRP_RUNDOWN))
      grp = tbl.assoc_grp_vector[i];
  if (!grp) {
    rpc_cn_local_id_t first = rpc__cn_assoc_grp_create(status);
    if (*status != rpc_s_ok) return NoGroup();
    grp = tbl.assoc_grp_vector[RPC_CN_LOCAL_ID_INDEX(first)];
  }
  if (addr) {
    rpc__naf_addr_copy(addr, &grp->address, status);
    if (*status != rpc_s_ok) {
      grp->address = nullptr;
      return NoGroup();
    }
    grp->sec_address = nullptr;
  }
  grp->flags = static_cast<unsigned16>(grp->flags | type);
  grp->remote_id = rem_id;
  if (type == RPC_C_CN_ASSOC_GRP_CLIENT)
    rpc__cn_sm_init(rpc_g_cn_client_grp_sm, rpc_g_cn_client_grp_pred_tbl, rpc_g_cn_client_grp_action_tbl,
                    &grp->state);
  else
    rpc__cn_sm_init(rpc_g_cn_server_grp_sm, rpc_g_cn_server_grp_pred_tbl, rpc_g_cn_server_grp_action_tbl,
                    &grp->state);
  tbl.grp_active_count++;
  Evaluate(grp, RPC_C_ASSOC_GRP_NEW, nullptr);
  *status = grp->status;
  rpc_cn_local_id_t id = grp->local_id;
  if (grp->state.cur_state == RPC_C_ASSOC_GRP_CLOSED) {
    rpc__cn_assoc_grp_dealloc(id);
    if (*status == rpc_s_ok) *status = rpc_s_assoc_grp_not_found;
    return NoGroup();
  }
  return id;
}

void rpc__cn_assoc_grp_dealloc(rpc_cn_local_id_t grp_id) {
  rpc_cn_assoc_grp_p_t grp = Allocated(grp_id);
  if (!grp) return;
  unsigned32 st;
  if (grp->sec_address && grp->sec_address != grp->address) rpc__naf_addr_free(&grp->sec_address, &st);
  if (grp->address) rpc__naf_addr_free(&grp->address, &st);
  grp->address = nullptr;
  grp->sec_address = nullptr;
  grp->remote_id = 0;
  grp->flags = 0;
  grp->ref_count = 0;
  grp->assoc_count = 0;
  grp->waiters = 0;
  grp->status = rpc_s_ok;
  grp->assocs.first = grp->assocs.last = nullptr;
  grp->rundown = nullptr;
  grp->call_count = 0;
  grp->max_assocs = 0xffff;
  grp->state.cur_state = RPC_C_ASSOC_GRP_CLOSED;
  rpc__cn_local_id_gen(static_cast<unsigned16>(RPC_CN_LOCAL_ID_INDEX(grp_id)), &grp->local_id);
  if (rpc_g_cn_assoc_grp_tbl.grp_active_count > 0) rpc_g_cn_assoc_grp_tbl.grp_active_count--;
}

void rpc__cn_assoc_grp_add_assoc(rpc_cn_local_id_t grp_id, rpc_cn_assoc_p_t assoc) {
  rpc_cn_assoc_grp_p_t grp = Allocated(grp_id);
  if (!grp) return;
  Evaluate(grp, RPC_C_ASSOC_GRP_ADD_ASSOC, assoc);
  ReleaseIfClosed(grp);
}

void rpc__cn_assoc_grp_rem_assoc(rpc_cn_local_id_t grp_id, rpc_cn_assoc_p_t assoc) {
  rpc_cn_assoc_grp_p_t grp = Allocated(grp_id);
  if (!grp) return;
  Evaluate(grp, RPC_C_ASSOC_GRP_REM_ASSOC, assoc);
  if (grp->state.cur_state == RPC_C_ASSOC_GRP_CLOSED) {
    ReleaseIfClosed(grp);
    return;
  }
  if (Server(grp) && grp->call_count == 0 && grp->state.cur_state == RPC_C_SERVER_ASSOC_GRP_CALL_WAIT) {
    Evaluate(grp, RPC_C_ASSOC_GRP_NO_CALLS_IND, nullptr);
    ReleaseIfClosed(grp);
  }
}

rpc_cn_local_id_t rpc__cn_assoc_grp_lkup_by_addr(rpc_addr_p_t addr, unsigned32 type, unsigned32 *status) {
  const rpc_cn_assoc_grp_tbl_t &tbl = rpc_g_cn_assoc_grp_tbl;
  if (addr) {
    for (unsigned32 i = 0; i < tbl.grp_count; i++) {
      rpc_cn_assoc_grp_p_t grp = tbl.assoc_grp_vector[i];
      unsigned32 st;
      if ((grp->flags & type) && !(grp->flags & RPC_C_CN_ASSOC_GRP_LET_GO) &&
          grp->state.cur_state == RPC_C_ASSOC_GRP_ACTIVE && rpc__naf_addr_compare(grp->address, addr, &st)) {
        *status = rpc_s_ok;
        return grp->local_id;
      }
    }
  }
  *status = rpc_s_assoc_grp_not_found;
  return NoGroup();
}

rpc_cn_local_id_t rpc__cn_assoc_grp_lkup_by_remid(unsigned32 rem_id, unsigned32 type, rpc_addr_p_t addr,
                                                  unsigned32 *status) {
  const rpc_cn_assoc_grp_tbl_t &tbl = rpc_g_cn_assoc_grp_tbl;
  for (unsigned32 i = 0; i < tbl.grp_count; i++) {
    rpc_cn_assoc_grp_p_t grp = tbl.assoc_grp_vector[i];
    unsigned32 st;
    if ((grp->flags & type) && !(grp->flags & RPC_C_CN_ASSOC_GRP_LET_GO) &&
        grp->state.cur_state == RPC_C_ASSOC_GRP_ACTIVE && grp->remote_id == rem_id &&
        rpc__naf_addr_compare(grp->address, addr, &st)) {
      *status = rpc_s_ok;
      return grp->local_id;
    }
  }
  *status = rpc_s_assoc_grp_not_found;
  return NoGroup();
}

rpc_cn_local_id_t rpc__cn_assoc_grp_lkup_by_id(rpc_cn_local_id_t grp_id, unsigned32 type, unsigned32 *status) {
  rpc_cn_assoc_grp_p_t grp = Inject(2) ? nullptr : rpc__cn_assoc_grp_from_id(grp_id);
  if (grp && (grp->flags & type) && grp->state.cur_state == RPC_C_ASSOC_GRP_ACTIVE) {
    *status = rpc_s_ok;
    return grp_id;
  }
  *status = rpc_s_assoc_grp_not_found;
  return NoGroup();
}

// ---- Reclaim ----

void rpc__cn_assoc_reclaim(rpc_cn_local_id_t grp_id, unsigned32 type, boolean32 loop) {
  const rpc_cn_assoc_grp_tbl_t &tbl = rpc_g_cn_assoc_grp_tbl;
  if (tbl.grp_active_count == 0) return;
  for (unsigned32 i = 0; i < tbl.grp_count; i++) {
    rpc_cn_assoc_grp_p_t grp = tbl.assoc_grp_vector[i];
    if (grp->local_id.all == grp_id.all || !(grp->flags & type) || grp->state.cur_state != RPC_C_ASSOC_GRP_ACTIVE)
      continue;
    // A client's context handles keep its only association alive.
    if (grp->ref_count != 0 && grp->assoc_count <= 1) continue;
    rpc_cn_local_id_t id = grp->local_id;
    auto *assoc = static_cast<rpc_cn_assoc_p_t>(grp->assocs.first);
    while (assoc) {
      auto *next = static_cast<rpc_cn_assoc_p_t>(assoc->link.next);
      if (assoc->active_calls != 0) {
        assoc = next;
        continue;
      }
      bool reclaimed = false;
      assoc->ref_count++;
      if (!(assoc->flags & RPC_C_CN_ASSOC_SCANNED)) {
        assoc->flags = static_cast<unsigned16>(assoc->flags | RPC_C_CN_ASSOC_SCANNED);
      } else {
        if (assoc->shutdown_attempts < 3) {
          rpc__cn_assoc_post_event(assoc, RPC_C_ASSOC_SHUTDOWN_REQ, nullptr);
          assoc->shutdown_attempts++;
        } else {
          unsigned32 st;
          rpc__cn_assoc_abort(assoc, &st);
        }
        reclaimed = true;
      }
      rpc__cn_assoc_acb_dealloc(assoc);
      if (!loop && reclaimed) return;
      // An abort can end the group (and reuse nothing else of its list).
      if (grp->local_id.all != id.all || grp->state.cur_state != RPC_C_ASSOC_GRP_ACTIVE) break;
      assoc = next;
    }
  }
}

void rpc__cn_assoc_timer_reclaim(pointer_t type) {
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  rpc__cn_assoc_reclaim(NoGroup(), static_cast<unsigned32>(reinterpret_cast<uintptr_t>(type)), FALSE);
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
}

// ---- Calls and waiters ----

void rpc__cn_assoc_grp_call_added(rpc_cn_local_id_t grp_id) {
  rpc_cn_assoc_grp_p_t grp = Allocated(grp_id);
  if (grp && grp->call_count < 0xffff) grp->call_count++;
}

void rpc__cn_assoc_grp_call_removed(rpc_cn_local_id_t grp_id) {
  rpc_cn_assoc_grp_p_t grp = Allocated(grp_id);
  if (!grp) return;
  if (grp->call_count > 0) grp->call_count--;
  if (Server(grp) && grp->call_count == 0 && grp->state.cur_state == RPC_C_SERVER_ASSOC_GRP_CALL_WAIT) {
    Evaluate(grp, RPC_C_ASSOC_GRP_NO_CALLS_IND, nullptr);
    ReleaseIfClosed(grp);
  }
}

void rpc__cn_assoc_grp_signal_freed(rpc_cn_local_id_t grp_id) {
  rpc_cn_assoc_grp_p_t grp = Allocated(grp_id);
  if (grp && grp->waiters > 0) RPC_COND_SIGNAL(grp->assoc_freed_cond);
}

// ---- Liveness references ----
// The runtime's monitor and maintain calls come without the global mutex;
// the table may grow under another thread meanwhile, so they take it. A
// count never goes below 0.

namespace {

rpc_cn_assoc_grp_p_t FindLocked(rpc_cn_local_id_t id, unsigned32 type, unsigned32 *status) {
  rpc_cn_local_id_t found = rpc__cn_assoc_grp_lkup_by_id(id, type, status);
  return *status == rpc_s_ok ? rpc__cn_assoc_grp_from_id(found) : nullptr;
}

rpc_cn_local_id_t ClientHandleId(rpc_client_handle_t client) {
  return rpc_cn_local_id_t{static_cast<unsigned32>(reinterpret_cast<uintptr_t>(client))};
}

rpc_cn_local_id_t BindingGroup(rpc_binding_rep_p_t binding) {
  return reinterpret_cast<rpc_cn_binding_rep_p_t>(binding)->grp_id;
}

void AdjustRefs(rpc_cn_local_id_t id, unsigned32 type, int delta, rpc_network_rundown_fn_t rundown,
                unsigned32 *status) {
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  rpc_cn_assoc_grp_p_t grp = FindLocked(id, type, status);
  if (grp) {
    if (rundown) grp->rundown = rundown;
    if (delta > 0 && grp->ref_count < 0xffff) grp->ref_count++;
    if (delta < 0 && grp->ref_count > 0) grp->ref_count--;
  }
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
}

}  // namespace

void rpc__cn_network_mon(rpc_binding_rep_p_t, rpc_client_handle_t client, rpc_network_rundown_fn_t rundown,
                         unsigned32 *status) {
  AdjustRefs(ClientHandleId(client), RPC_C_CN_ASSOC_GRP_SERVER, 1, rundown, status);
}

void rpc__cn_network_stop_mon(rpc_binding_rep_p_t, rpc_client_handle_t client, unsigned32 *status) {
  AdjustRefs(ClientHandleId(client), RPC_C_CN_ASSOC_GRP_SERVER, -1, nullptr, status);
}

void rpc__cn_network_maint(rpc_binding_rep_p_t binding, unsigned32 *status) {
  AdjustRefs(BindingGroup(binding), RPC_C_CN_ASSOC_GRP_CLIENT, 1, nullptr, status);
}

void rpc__cn_network_stop_maint(rpc_binding_rep_p_t binding, unsigned32 *status) {
  AdjustRefs(BindingGroup(binding), RPC_C_CN_ASSOC_GRP_CLIENT, -1, nullptr, status);
}
