/* Liveness: the client's maintained-server list and its convc_indy
 * thread; the server's client table, the identity callback behind
 * inq_client, monitoring and the monitor thread that runs dead clients'
 * rundown routines. */
#include "rpc/dg/dglive.h"

#include <string.h>

#include <atomic>

#include "rpc/comauth.h"
#include "rpc/combind.h"
#include "rpc/cominit.h"
#include "rpc/dg/dgccall.h"
#include "rpc/dg/dgpkt.h"
#include "rpc/dg/dgscall.h"
#include "rpc/exc_handling.h"
#include "rpc/ndr/convstub.h"
#include "rpc/rpcdbg.h"
#include "rpc/rpcmem.h"
#include "rpc/rpcmutex.h"
#include "rpc/rpcsts.h"

uuid_t rpc_g_dg_my_cas_uuid;

namespace {

constexpr unsigned32 kNotInList = 0xFFFFFFFFu;

/* A server this client keeps told that it lives. */
struct MaintElt {
  MaintElt *next;
  rpc_binding_rep_p_t binding; /* a copy of the first caller's, without authentication */
  unsigned8 refcnt;
};

struct Maintain {
  dce_pthread_mutex_t mutex = nullptr;
  MaintElt *head = nullptr;
  bool thread_running = false;
  std::atomic<unsigned32> passes{0};
};

struct Monitor {
  rpc_dg_client_rep_p_t buckets[RPC_C_DG_CLIENT_TABLE_SIZE] = {};
  unsigned32 monitored = 0;
  bool thread_running = false;
  std::atomic<unsigned32> passes{0};
};

Maintain &maintain() {
  static Maintain state;
  return state;
}

Monitor &monitor() {
  static Monitor state;
  return state;
}

unsigned32 bucket_of(const uuid_t *u) {
  return rpc__dg_uuid_hash(u) % RPC_C_DG_CLIENT_TABLE_SIZE;
}

rpc_dg_client_rep_p_t client_lookup(const uuid_t *cas_uuid) {
  for (rpc_dg_client_rep_p_t c = monitor().buckets[bucket_of(cas_uuid)]; c; c = c->next)
    if (memcmp(&c->cas_uuid, cas_uuid, sizeof *cas_uuid) == 0) return c;
  return nullptr;
}

/* Is the record still in its bucket (the handle a caller gave may be
 * anything)? */
bool client_in_table(rpc_dg_client_rep_p_t client) {
  for (unsigned32 b = 0; b < RPC_C_DG_CLIENT_TABLE_SIZE; b++)
    for (rpc_dg_client_rep_p_t c = monitor().buckets[b]; c; c = c->next)
      if (c == client) return true;
  return false;
}

void client_free(rpc_dg_client_rep_p_t client) {
  rpc_dg_client_rep_p_t *pp = &monitor().buckets[bucket_of(&client->cas_uuid)];
  while (*pp && *pp != client) pp = &(*pp)->next;
  if (*pp) *pp = client->next;
  RPC_DBG_PRINTF(rpc_es_dbg_general, 3, ("(client_free) Freeing client handle\n"));
  unsigned32 st;
  if (client->addr) rpc__naf_addr_free(&client->addr, &st);
  rpc__mem_free(client, RPC_C_MEM_DG_CLIENT_REP);
}

dce_pthread_addr_t monitor_liveness_thread(dce_pthread_addr_t) {
  Monitor &m = monitor();
  for (;;) {
    dce_timespec_t period = {RPC_C_DG_MONITOR_PERIOD, 0};
    dce_pthread_delay_np(&period);
    RPC_MUTEX_LOCK(rpc_g_global_mutex);
    rpc__clock_update();
    rpc_clock_t silence = rpc__dg_scaled_seconds(RPC_C_DG_MAX_CLIENT_SILENCE);
    for (unsigned32 b = 0; b < RPC_C_DG_CLIENT_TABLE_SIZE; b++) {
      bool again = true;
      while (again && m.monitored > 0) {
        again = false;
        for (rpc_dg_client_rep_p_t c = m.buckets[b]; c; c = c->next) {
          if (!c->rundown || !rpc__clock_aged(c->last_update, silence)) continue;
          /* The client is no longer monitored before its rundown runs, so
           * a stop_mon or a new mon meanwhile sees it so; the reference
           * keeps the record while the global mutex is given up. */
          rpc_network_rundown_fn_t rundown = c->rundown;
          c->rundown = nullptr;
          m.monitored--;
          c->refcnt++;
          RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
          RPC_DBG_PRINTF(rpc_es_dbg_general, 3, ("(network_monitor_liveness_timer) Calling rundown function\n"));
          rundown(c);
          RPC_MUTEX_LOCK(rpc_g_global_mutex);
          rpc__dg_client_release(c);
          again = true; /* the chain may have changed meanwhile */
          break;
        }
      }
      if (m.monitored == 0) {
        m.thread_running = false;
        m.passes.fetch_add(1);
        RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
        return nullptr;
      }
    }
    m.passes.fetch_add(1);
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  }
}

/* convc_indy to one server; a failure, raised by the stub, is forgotten:
 * the next round tries again. */
void tell_alive(rpc_binding_rep_p_t binding) {
  TRY
    convc_v1_0_c_epv.convc_indy(reinterpret_cast<rpc_binding_handle_t>(binding), &rpc_g_dg_my_cas_uuid);
  CATCH_ALL
  ENDTRY
}

dce_pthread_addr_t maintain_liveness_thread(dce_pthread_addr_t) {
  Maintain &m = maintain();
  for (;;) {
    dce_timespec_t period = {RPC_C_DG_MAINTAIN_PERIOD, 0};
    dce_pthread_delay_np(&period);
    RPC_MUTEX_LOCK(m.mutex);
    if (!m.head) {
      m.thread_running = false;
      m.passes.fetch_add(1);
      RPC_MUTEX_UNLOCK(m.mutex);
      return nullptr;
    }
    for (MaintElt *e = m.head; e; e = e->next) {
      RPC_DBG_PRINTF(rpc_es_dbg_general, 3, ("(maintain_liveness_timer) Doing convc_indy call\n"));
      tell_alive(e->binding);
    }
    m.passes.fetch_add(1);
    RPC_MUTEX_UNLOCK(m.mutex);
  }
}

bool start_detached(dce_pthread_startroutine_t routine) {
  dce_pthread_t thread;
  if (dce_pthread_create(&thread, rpc_g_default_pthread_attr, routine, nullptr) != 0) return false;
  dce_pthread_detach(&thread);
  return true;
}

}  // namespace

/* ---- Client side ---- */

void rpc__dg_maintain_init(void) {
  unsigned32 st;
  uuid_create(&rpc_g_dg_my_cas_uuid, &st);
  if (!maintain().mutex) RPC_MUTEX_INIT(maintain().mutex);
  maintain().head = nullptr;
}

void rpc__dg_network_maint(rpc_binding_rep_p_t binding, unsigned32 *status) {
  Maintain &m = maintain();
  rpc_dg_binding_client_p_t h = reinterpret_cast<rpc_dg_binding_client_p_t>(binding);
  *status = rpc_s_ok;
  RPC_MUTEX_LOCK(m.mutex);
  MaintElt *found = nullptr;
  for (MaintElt *e = m.head; e && !found; e = e->next) {
    unsigned32 st;
    if (rpc__naf_addr_compare(e->binding->rpc_addr, binding->rpc_addr, &st)) found = e;
  }
  if (found) {
    if (found->refcnt >= 255) RPC_FATAL("maint->refcnt < 255");
    found->refcnt++;
  } else {
    rpc_binding_handle_t copy = nullptr;
    rpc_binding_copy(reinterpret_cast<rpc_binding_handle_t>(binding), &copy, status);
    if (*status != rpc_s_ok) {
      RPC_MUTEX_UNLOCK(m.mutex);
      return;
    }
    unsigned32 st;
    rpc_binding_set_auth_info(copy, nullptr, rpc_c_protect_level_none, rpc_c_authn_none, nullptr, 0, &st);
    found = static_cast<MaintElt *>(rpc__mem_alloc(sizeof(MaintElt), RPC_C_MEM_DG_MAINT));
    found->binding = reinterpret_cast<rpc_binding_rep_p_t>(copy);
    found->refcnt = 1;
    found->next = m.head;
    m.head = found;
  }
  h->maint_binding = reinterpret_cast<rpc_dg_binding_client_p_t>(found->binding);
  bool start = !m.thread_running;
  if (start) m.thread_running = start_detached(maintain_liveness_thread);
  RPC_MUTEX_UNLOCK(m.mutex);
}

void rpc__dg_network_stop_maint(rpc_binding_rep_p_t binding, unsigned32 *status) {
  Maintain &m = maintain();
  rpc_dg_binding_client_p_t h = reinterpret_cast<rpc_dg_binding_client_p_t>(binding);
  RPC_MUTEX_LOCK(m.mutex);
  MaintElt **pp = &m.head;
  while (*pp && (!h->maint_binding || (*pp)->binding != &h->maint_binding->c)) pp = &(*pp)->next;
  if (!*pp) {
    RPC_MUTEX_UNLOCK(m.mutex);
    *status = kNotInList;
    return;
  }
  MaintElt *e = *pp;
  h->maint_binding = nullptr;
  if (--e->refcnt == 0) {
    *pp = e->next;
    rpc_binding_handle_t b = reinterpret_cast<rpc_binding_handle_t>(e->binding);
    unsigned32 st;
    rpc_binding_free(&b, &st);
    rpc__mem_free(e, RPC_C_MEM_DG_MAINT);
  }
  RPC_MUTEX_UNLOCK(m.mutex);
  *status = rpc_s_ok;
}

unsigned32 rpc__dg_maintain_passes(void) {
  return maintain().passes.load();
}

/* ---- Server side ---- */

void rpc__dg_monitor_init(void) {
  monitor().monitored = 0;
  monitor().thread_running = false;
}

void rpc__dg_binding_inq_client(rpc_binding_rep_p_t binding, rpc_client_handle_t *client, unsigned32 *status) {
  *client = nullptr;
  rpc_dg_binding_server_p_t shand = reinterpret_cast<rpc_dg_binding_server_p_t>(binding);
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  rpc_dg_scall_p_t scall = shand->scall;
  if (!scall) {
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
    *status = rpc_s_call_orphaned;
    return;
  }
  RPC_DG_CALL_LOCK(&scall->c);
  rpc_dg_sct_elt_p_t scte = scall->scte;
  /* An orphaned call has lost its entry; a callback call has none. */
  if (scall->c.state == rpc_e_dg_cs_orphan || !scte) {
    RPC_DG_CALL_UNLOCK(&scall->c);
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
    *status = rpc_s_call_orphaned;
    return;
  }
  if (scte->client) {
    *client = scte->client;
    RPC_DG_CALL_UNLOCK(&scall->c);
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
    *status = rpc_s_ok;
    return;
  }
  rpc_binding_rep_p_t way = rpc__dg_sct_make_way_binding(scte, status);
  if (!way) {
    RPC_DG_CALL_UNLOCK(&scall->c);
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
    return;
  }
  rpc_addr_p_t from = nullptr;
  unsigned32 st;
  rpc__naf_addr_copy(scall->c.addr, &from, &st);
  uuid_t actid = scte->actid;
  rpc__dg_sct_reference(scte);
  RPC_DG_CALL_UNLOCK(&scall->c);
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);

  RPC_DBG_PRINTF(rpc_es_dbg_general, 3, ("(binding_inq_client) Doing whats-your-proc-id callback\n"));
  volatile unsigned32 call_status = rpc_s_ok;
  unsigned32 seq = 0;
  uuid_t cas_uuid{};
  TRY
    unsigned32 cst;
    conv_v3_0_c_epv.conv_who_are_you2(reinterpret_cast<rpc_binding_handle_t>(way), &actid, rpc_g_dg_server_boot_time,
                                      &seq, &cas_uuid, &cst);
    call_status = cst;
  CATCH_ALL
    call_status = rpc_s_who_are_you_failed;
  ENDTRY
  rpc__binding_free(&way, &st);

  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  RPC_DG_CALL_LOCK(&scall->c);
  rpc__dg_sct_release(scte);
  *status = call_status;
  if (*status == rpc_s_ok && scall->c.state == rpc_e_dg_cs_orphan) *status = rpc_s_call_orphaned;
  if (*status == rpc_s_ok) {
    if (!scte->client) {
      rpc_dg_client_rep_p_t c = client_lookup(&cas_uuid);
      if (!c) {
        c = static_cast<rpc_dg_client_rep_p_t>(rpc__mem_alloc(sizeof(rpc_dg_client_rep_t), RPC_C_MEM_DG_CLIENT_REP));
        memset(c, 0, sizeof *c);
        c->cas_uuid = cas_uuid;
        c->refcnt = 1; /* the table's */
        c->addr = from;
        from = nullptr;
        unsigned32 b = bucket_of(&cas_uuid);
        c->next = monitor().buckets[b];
        monitor().buckets[b] = c;
      }
      /* A peer naming one address space from ever more activities must
       * not run its 8-bit count over: past 254 the question fails. */
      if (c->refcnt >= 254) {
        RPC_DBG_PRINTF(rpc_es_dbg_general, 1, ("(rpc__dg_binding_inq_client) too many activities of one client\n"));
        *status = rpc_s_who_are_you_failed;
      } else {
        c->refcnt++; /* the entry's */
        scte->client = c;
      }
    }
    if (*status == rpc_s_ok) *client = scte->client;
  }
  RPC_DG_CALL_UNLOCK(&scall->c);
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  if (from) rpc__naf_addr_free(&from, &st);
}

void rpc__dg_network_mon(rpc_binding_rep_p_t, rpc_client_handle_t client, rpc_network_rundown_fn_t rundown,
                         unsigned32 *status) {
  rpc_dg_client_rep_p_t c = static_cast<rpc_dg_client_rep_p_t>(client);
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  if (!c || !client_in_table(c) || c->rundown || !rundown) {
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
    *status = kNotInList;
    return;
  }
  c->rundown = rundown;
  c->last_update = rpc__clock_stamp();
  monitor().monitored++;
  if (!monitor().thread_running) monitor().thread_running = start_detached(monitor_liveness_thread);
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  *status = rpc_s_ok;
}

void rpc__dg_network_stop_mon(rpc_binding_rep_p_t, rpc_client_handle_t client, unsigned32 *status) {
  rpc_dg_client_rep_p_t c = static_cast<rpc_dg_client_rep_p_t>(client);
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  if (!c || !client_in_table(c)) {
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
    *status = kNotInList;
    return;
  }
  if (c->rundown) {
    c->rundown = nullptr;
    monitor().monitored--;
  }
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  *status = rpc_s_ok;
}

void rpc__dg_client_alive(const uuid_t *cas_uuid, const rpc_addr_t *from) {
  rpc_dg_client_rep_p_t c = client_lookup(cas_uuid);
  if (!c) return;
  /* The UUID travels in clear: only the client's own host keeps it
   * alive. */
  if (c->addr && !rpc__dg_addr_same_host(c->addr, from)) {
    RPC_DBG_PRINTF(rpc_es_dbg_general, 2, ("(rpc__dg_client_alive) not from the client's host; ignored\n"));
    return;
  }
  c->last_update = rpc__clock_stamp();
}

void rpc__dg_client_release(rpc_dg_client_rep_p_t client) {
  if (client->refcnt <= 1) RPC_FATAL("client->refcnt > 1");
  if (--client->refcnt == 1 && !client->rundown) client_free(client);
}

void rpc__dg_monitor_fork_handler(unsigned32 stage) {
  if (stage != 3) return;
  for (auto &head : monitor().buckets) head = nullptr;
  monitor().monitored = 0;
  monitor().thread_running = false;
}

unsigned32 rpc__dg_monitor_passes(void) {
  return monitor().passes.load();
}
