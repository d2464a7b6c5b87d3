/* The per-thread context record and the cancel timeout kept in it. */
#include "rpc/comthctx.h"

#include "rpc/cominit.h"
#include "rpc/dce_pthread.h"
#include "rpc/rpcmem.h"

rpc_thread_context_p_t rpc__thread_context(void) {
  if (!rpc__is_initialized()) return nullptr;
  dce_pthread_addr_t value = nullptr;
  if (dce_pthread_getspecific(rpc_g_thread_context_key, &value) == 0 && value)
    return static_cast<rpc_thread_context_p_t>(value);
  auto *ctx = static_cast<rpc_thread_context_p_t>(rpc__mem_alloc(sizeof(rpc_thread_context_t), RPC_C_MEM_THREAD_CONTEXT));
  ctx->cancel_timeout = rpc_c_cancel_infinite_timeout;
  ctx->ns_authn_state = 1;
  if (dce_pthread_setspecific(rpc_g_thread_context_key, ctx) != 0) {
    rpc__mem_free(ctx, RPC_C_MEM_THREAD_CONTEXT);
    return nullptr;
  }
  return ctx;
}

signed32 rpc__thread_cancel_timeout(void) {
  rpc_thread_context_p_t ctx = rpc__thread_context();
  return ctx ? ctx->cancel_timeout : rpc_c_cancel_infinite_timeout;
}
