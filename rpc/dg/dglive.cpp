/* The liveness records and the conversation queue, as start-up leaves
 * them: created, empty, with no thread running. */
#include "rpc/dg/dglive.h"

#include "rpc/rpcmutex.h"
#include "rpc/rpcsts.h"

uuid_t rpc_g_dg_my_cas_uuid;

namespace {

struct Maintain {
  dce_pthread_mutex_t mutex = nullptr;
  pointer_t head = nullptr;
  unsigned32 count = 0;
};

struct Monitor {
  unsigned32 count = 0;
  bool thread_running = false;
};

struct ConvQueue {
  dce_pthread_mutex_t mutex = nullptr;
  dce_pthread_cond_t cond = nullptr;
  pointer_t head = nullptr;
  pointer_t tail = nullptr;
  unsigned32 count = 0;
  bool thread_running = false;
};

Maintain &maintain() {
  static Maintain state;
  return state;
}

Monitor &monitor() {
  static Monitor state;
  return state;
}

ConvQueue &convq() {
  static ConvQueue state;
  return state;
}

}  // namespace

void rpc__dg_maintain_init(void) {
  unsigned32 st;
  uuid_create(&rpc_g_dg_my_cas_uuid, &st);
  if (!maintain().mutex) RPC_MUTEX_INIT(maintain().mutex);
  maintain().head = nullptr;
  maintain().count = 0;
}

void rpc__dg_monitor_init(void) {
  monitor().count = 0;
  monitor().thread_running = false;
}

void convq_init(void) {
  ConvQueue &q = convq();
  if (!q.mutex) {
    RPC_MUTEX_INIT(q.mutex);
    RPC_COND_INIT(q.cond);
  }
  q.head = q.tail = nullptr;
  q.count = 0;
  q.thread_running = false;
}
