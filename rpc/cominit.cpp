/* Start-up of the runtime: the once block, the initialising flag and thread,
 * the configuration read from the environment at start-up (RPC_LOG,
 * TIMEOUT_FACTOR, RPC_DEBUG), and the objects created for the whole runtime.
 * The address families, protocols and protocol sequences are found usable
 * or not here; the registries and network services join the one-time body
 * as their modules arrive. The flags are read without a lock
 * by every public routine. */
#include "rpc/cominit.h"

#include <stdlib.h>

#include <algorithm>
#include <atomic>

#include "rpc/comnaf.h"
#include "rpc/comprot.h"
#include "rpc/rpcdbg.h"
#include "rpc/rpcmem.h"
#include "rpc/rpcmutex.h"
#include "rpc/rpctimer.h"

extern "C" {
dce_pthread_mutex_t rpc_g_global_mutex = nullptr;
dce_pthread_cond_t rpc_g_global_cond = nullptr;
dce_pthread_mutex_t rpc_g_list_mutex = nullptr;
dce_pthread_cond_t rpc_g_list_cond = nullptr;
dce_pthread_key_t rpc_g_thread_context_key = 0;
void (*rpc_g_init_extension)(void) = nullptr;
}

namespace {

std::atomic<bool> initialized{false};
std::atomic<bool> initializing{false};
std::atomic<dce_pthread_t> initializing_thread{nullptr};
dce_pthread_once_t init_once_block = dce_pthread_once_init;
std::atomic<unsigned32> timeout_factor{0xFFFFFFFFu};

void thread_context_destructor(dce_pthread_addr_t context) { rpc__mem_free(context, RPC_C_MEM_THREAD_CONTEXT); }

/* atoi's reading of the text, held to 0..RPC_C_TIMEOUT_FACTOR_MAX: a
 * negative or huge factor would wrap the tick counts derived from it. */
unsigned32 parse_factor(const char *text) {
  long value = strtol(text, nullptr, 10);
  return static_cast<unsigned32>(std::clamp<long>(value, 0, RPC_C_TIMEOUT_FACTOR_MAX));
}

}  // namespace

boolean32 rpc__is_initialized(void) { return initialized.load(std::memory_order_relaxed) ? 1 : 0; }

unsigned32 rpc__timeout_factor(void) { return timeout_factor.load(std::memory_order_relaxed); }

void init_getenv_debug(void) {
  if (getenv("RPC_LOG")) rpc__dbg_set_lock_trace_print(TRUE);
  if (timeout_factor.load() == 0xFFFFFFFFu) {
    const char *text = getenv("TIMEOUT_FACTOR");
    timeout_factor.store(text ? parse_factor(text) : RPC_C_TIMEOUT_FACTOR_DEFAULT);
  }
  if (const char *text = getenv("RPC_DEBUG")) {
    unsigned32 status;
    rpc__dbg_set_switches(text, &status);
  }
}

void rpc__init(void) {
  if (initializing.load() && initializing_thread.load() == dce_pthread_self()) return;
  dce_pthread_once(&init_once_block, rpc__init_once);
}

void rpc__init_once(void) {
  init_getenv_debug();
  initializing_thread.store(dce_pthread_self());
  initializing.store(true);

  RPC_MUTEX_INIT(rpc_g_global_mutex);
  RPC_MUTEX_INIT(rpc_g_list_mutex);
  RPC_COND_INIT(rpc_g_list_cond);
  RPC_COND_INIT(rpc_g_global_cond);
  dce_pthread_keycreate(&rpc_g_thread_context_key, thread_context_destructor);
  rpc__timer_init();
  /* The transports: which address families, protocols and protocol
   * sequences this process can use. */
  rpc__naf_init_families();
  rpc__prot_table_init();
  rpc__protseq_init_support();
  if (rpc_g_init_extension) rpc_g_init_extension();

  initialized.store(true);
  initializing.store(false);
}
