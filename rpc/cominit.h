/* Start-up of the runtime: every public routine starts the runtime on its
 * first call (RPC_VERIFY_INIT); rpc__init runs the one-time initialisation
 * once per process, while other threads that arrive meanwhile wait for it.
 * Also the objects start-up creates for the whole runtime: the global
 * runtime mutex and condition, the lookaside-list mutex and condition, the
 * per-thread call-context key, and the timeout factor.
 *
 * The host's duty: dce_pthread_init before the first runtime call. */
#ifndef RPC_COMINIT_H
#define RPC_COMINIT_H

#include "rpc/dce_pthread.h"
#include "rpc/rpcbase.h"

RPC_BEGIN_DECLS

/* Starts the runtime when it has not been started; returns at once on the
 * thread that is starting it. */
void rpc__init(void);
/* The one-time body (run through dce_pthread_once by rpc__init). */
void rpc__init_once(void);
/* Reads RPC_LOG, TIMEOUT_FACTOR and RPC_DEBUG. */
void init_getenv_debug(void);

boolean32 rpc__is_initialized(void);
#define RPC_VERIFY_INIT()                 \
  do {                                    \
    if (!rpc__is_initialized()) rpc__init(); \
  } while (0)

/* The timeout factor (TIMEOUT_FACTOR, default 1000), 0xFFFFFFFF before
 * start-up. Values are held to 0..RPC_C_TIMEOUT_FACTOR_MAX so that the tick
 * counts derived from it cannot wrap. */
#define RPC_C_TIMEOUT_FACTOR_DEFAULT 1000u
#define RPC_C_TIMEOUT_FACTOR_MAX 1000000u
unsigned32 rpc__timeout_factor(void);

/* Start-up code outside the core (and tests) may hook here: called by
 * rpc__init_once on the initialising thread after the timer thread has
 * started, before the runtime is marked initialised. */
extern void (*rpc_g_init_extension)(void);

extern dce_pthread_mutex_t rpc_g_global_mutex;
extern dce_pthread_cond_t rpc_g_global_cond;
extern dce_pthread_mutex_t rpc_g_list_mutex;
extern dce_pthread_cond_t rpc_g_list_cond;
extern dce_pthread_key_t rpc_g_thread_context_key;

RPC_END_DECLS

#endif
