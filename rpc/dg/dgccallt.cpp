/* The client call table (client calls by activity, for the listener) and
 * the client connection table (the client's activities, by
 * authentication info and peer). Both live under the global runtime
 * mutex; the connection table's scan takes it itself on the timer
 * thread. */
#include <string.h>

#include "rpc/cominit.h"
#include "rpc/dg/dgccall.h"
#include "rpc/rpcdbg.h"
#include "rpc/rpcmem.h"
#include "rpc/rpcmutex.h"
#include "rpc/rpcsts.h"
#include "rpc/rpctimer.h"

namespace {

struct CallTable {
  rpc_dg_ccall_p_t buckets[RPC_C_DG_CCALLT_SIZE] = {};
};

struct CctBucket {
  rpc_dg_cct_elt_p_t head = nullptr;
  rpc_dg_cct_elt_p_t tail = nullptr;
};

struct ConnTable {
  CctBucket buckets[RPC_C_DG_CCT_SIZE];
  unsigned32 num_entries = 0;
  unsigned32 gc_count = 0; /* the generation: one more per entry freed */
  rpc_timer_t timer = {};
  /* Its timer is armed: one set without memory is set again with the next
   * entry. */
  bool timer_armed = false;
  rpc_clock_t last_scan = 0;
  unsigned32 scanned = 0;
  unsigned32 freed = 0;
};

CallTable &ccallt() {
  static CallTable table;
  return table;
}

ConnTable &cct() {
  static ConnTable table;
  return table;
}

pointer_t const kPoison = reinterpret_cast<pointer_t>(static_cast<uintptr_t>(0xDEADDEADu));

unsigned32 cct_bucket(struct rpc_auth_info_t *auth_info) {
  return static_cast<unsigned32>(reinterpret_cast<uintptr_t>(auth_info) % RPC_C_DG_CCT_SIZE);
}

/* The 14 data bytes of a socket address (port and host). */
void peer_bytes(rpc_addr_p_t addr, unsigned8 out[14]) {
  memcpy(out, addr->sa.data, 14);
}

void cct_timer(pointer_t);

void cct_bind(rpc_dg_ccall_p_t ccall, rpc_dg_cct_elt_p_t ccte) {
  if (ccte->refcnt >= 255) RPC_FATAL("(ccte)->refcnt < 255");
  ccte->refcnt++;
  ccall->ccte = ccte;
  ccall->ccte_generation = cct().gc_count;
  ccall->c.actid_hash = ccte->actid_hash;
  ccall->c.auth_epv = ccte->auth_epv;
  ccall->c.xq.hdr.actuid = ccte->actid;
  ccall->c.xq.hdr.ahint = 0xFFFF;
  if (ccall->c.key_info) rpc__key_info_release(&ccall->c.key_info);
  if (ccte->key_info) rpc__key_info_reference(ccte->key_info);
  ccall->c.key_info = ccte->key_info;
}

rpc_dg_cct_elt_p_t cct_new_entry(struct rpc_auth_info_t *auth_info, rpc_addr_p_t peer) {
  rpc_dg_cct_elt_p_t e =
      static_cast<rpc_dg_cct_elt_p_t>(rpc__mem_alloc(sizeof(rpc_dg_cct_elt_t), RPC_C_MEM_DG_CCTE));
  memset(e, 0, sizeof *e);
  if (auth_info) {
    e->auth_epv = static_cast<rpc_dg_auth_epv_p_t>(rpc__auth_rpc_prot_epv(auth_info->authn_protocol,
                                                                          RPC_C_PROTOCOL_ID_NCADG));
    if (e->auth_epv && e->auth_epv->create_client_key) e->key_info = e->auth_epv->create_client_key(auth_info);
    rpc__auth_info_reference(auth_info);
    e->auth_info = auth_info;
  }
  rpc__dg_cct_new_actid(&e->actid);
  e->actid_hash = rpc__dg_uuid_hash(&e->actid);
  e->seq = 0;
  e->timestamp = rpc__clock_stamp();
  peer_bytes(peer, e->peer);
  CctBucket &b = cct().buckets[cct_bucket(auth_info)];
  if (b.tail)
    b.tail->next = e;
  else
    b.head = e;
  b.tail = e;
  e->refcnt = 1;
  cct().num_entries++;
  if (!cct().timer_armed)
    cct().timer_armed =
        rpc__timer_set(&cct().timer, cct_timer, nullptr, rpc__dg_scaled_seconds(RPC_C_DG_CCT_SCAN_PERIOD)) != FALSE;
  return e;
}

void cct_free_entry(rpc_dg_cct_elt_p_t e) {
  if (e->auth_info) rpc__auth_info_release(&e->auth_info);
  if (e->key_info) rpc__key_info_release(&e->key_info);
  e->auth_info = static_cast<struct rpc_auth_info_t *>(kPoison);
  e->key_info = static_cast<rpc_key_info_p_t>(kPoison);
  e->auth_epv = static_cast<rpc_dg_auth_epv_p_t>(kPoison);
  rpc__mem_free(e, RPC_C_MEM_DG_CCTE);
}

void cct_timer(pointer_t) {
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  ConnTable &t = cct();
  if (t.num_entries == 0) RPC_FATAL("num_cct_entries != 0");
  rpc_clock_t now = rpc__clock_stamp();
  t.last_scan = now;
  t.scanned = t.freed = 0;
  const rpc_clock_t max_idle = rpc__dg_scaled_seconds(RPC_C_DG_CCT_MAX_IDLE);
  for (CctBucket &b : t.buckets) {
    rpc_dg_cct_elt_p_t prev = nullptr;
    for (rpc_dg_cct_elt_p_t e = b.head; e;) {
      rpc_dg_cct_elt_p_t next = e->next;
      t.scanned++;
      if (e->refcnt == 1 && rpc__clock_aged(e->timestamp, max_idle)) {
        if (prev)
          prev->next = next;
        else
          b.head = next;
        if (b.tail == e) b.tail = prev;
        cct_free_entry(e);
        t.num_entries--;
        t.gc_count++;
        t.freed++;
      } else {
        prev = e;
      }
      e = next;
    }
  }
  RPC_DBG_PRINTF(rpc_es_dbg_general, 5, ("(cct_timer) Scanned %d Freed %d\n", (int)t.scanned, (int)t.freed));
  if (t.num_entries == 0) {
    RPC_DBG_PRINTF(rpc_es_dbg_general, 3, ("(cct_timer) removing CCT monitor from timer queue\n"));
    rpc__timer_clear(&t.timer);
    t.timer_armed = false;
  }
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
}

}  // namespace

/* ---- Client call table ---- */

void rpc__dg_ccallt_insert(rpc_dg_ccall_p_t ccall) {
  unsigned32 b = ccall->c.actid_hash % RPC_C_DG_CCALLT_SIZE;
  ccall->c.next = reinterpret_cast<rpc_dg_call_p_t>(ccallt().buckets[b]);
  ccallt().buckets[b] = ccall;
  rpc__dg_call_reference(&ccall->c);
}

void rpc__dg_ccallt_remove(rpc_dg_ccall_p_t ccall) {
  if (ccall->c.refcnt <= 1) RPC_FATAL("ccall->c.refcnt > 1");
  unsigned32 b = ccall->c.actid_hash % RPC_C_DG_CCALLT_SIZE;
  rpc_dg_ccall_p_t *link = &ccallt().buckets[b];
  while (*link && *link != ccall) link = reinterpret_cast<rpc_dg_ccall_p_t *>(&(*link)->c.next);
  if (!*link) RPC_FATAL("false");
  *link = reinterpret_cast<rpc_dg_ccall_p_t>(ccall->c.next);
  ccall->c.next = nullptr;
  /* The table's reference; the caller holds another. */
  ccall->c.refcnt--;
}

rpc_dg_ccall_p_t rpc__dg_ccallt_lookup(const uuid_t *actid, unsigned32 probe_hint) {
  unsigned32 hash_bucket = rpc__dg_uuid_hash(actid) % RPC_C_DG_CCALLT_SIZE;
  bool from_hint = probe_hint != 0xFFFF && probe_hint < RPC_C_DG_CCALLT_SIZE;
  unsigned32 first = from_hint ? probe_hint : hash_bucket;
  for (int pass = 0; pass < 2; pass++) {
    unsigned32 b = pass == 0 ? first : hash_bucket;
    for (rpc_dg_ccall_p_t c = ccallt().buckets[b]; c; c = reinterpret_cast<rpc_dg_ccall_p_t>(c->c.next)) {
      if (memcmp(&c->c.xq.hdr.actuid, actid, sizeof *actid) != 0) continue;
      RPC_DG_CALL_LOCK(&c->c);
      rpc__dg_call_reference(&c->c);
      return c;
    }
    if (!from_hint || first == hash_bucket) break;
  }
  return nullptr;
}

void rpc__dg_ccallt_each(void (*visit)(rpc_dg_ccall_p_t ccall, pointer_t arg), pointer_t arg) {
  for (rpc_dg_ccall_p_t head : ccallt().buckets)
    for (rpc_dg_ccall_p_t c = head; c; c = reinterpret_cast<rpc_dg_ccall_p_t>(c->c.next)) visit(c, arg);
}

void rpc__dg_ccallt_fork_handler(unsigned32 stage) {
  if (stage != 3) return;
  for (rpc_dg_ccall_p_t &b : ccallt().buckets) b = nullptr;
}

/* ---- Client connection table ---- */

void rpc__dg_cct_new_actid(uuid_t *actid) {
  unsigned32 st;
  uuid_create(actid, &st);
  /* The version nibble stays where it is and is repeated in bits 4-7;
   * bits 8-11 take the lowest nibble (not a byte swap). */
  unsigned16 v = actid->time_hi_and_version;
  actid->time_hi_and_version = static_cast<unsigned16>((v & 0xF000) | ((v << 8) & 0x0F00) | ((v >> 8) & 0x00F0) |
                                                       (v & 0x000F));
}

void rpc__dg_cct_get(struct rpc_auth_info_t *auth_info, rpc_dg_ccall_p_t ccall, rpc_addr_p_t peer) {
  rpc_dg_cct_elt_p_t ccte = ccall->ccte;
  /* The call's own entry, still of this generation and free again: one
   * reference more, and the call keeps what it has from it. */
  if (ccte && ccall->ccte_generation == cct().gc_count && ccte->refcnt == 1) {
    ccte->refcnt++;
    return;
  }
  ccte = nullptr;
  unsigned8 want[14];
  peer_bytes(peer, want);
  for (rpc_dg_cct_elt_p_t e = cct().buckets[cct_bucket(auth_info)].head; e; e = e->next)
    if (e->refcnt == 1 && e->auth_info == auth_info && memcmp(e->peer, want, sizeof want) == 0) {
      ccte = e;
      break;
    }
  if (!ccte) ccte = cct_new_entry(auth_info, peer);
  cct_bind(ccall, ccte);
}

void rpc__dg_cct_release(rpc_dg_ccall_p_t ccall) {
  rpc_dg_cct_elt_p_t ccte = ccall->ccte;
  if (!ccte) return;
  if (ccte->refcnt <= 1) RPC_FATAL("ccte->refcnt > 1");
  if (--ccte->refcnt < 2) ccte->timestamp = rpc__clock_stamp();
}

void rpc__dg_cct_fork_handler(unsigned32 stage) {
  if (stage != 3) return;
  cct().num_entries = 0;
  cct().gc_count = 0;
  cct().timer_armed = false;
  for (CctBucket &b : cct().buckets) b.head = b.tail = nullptr;
}
