/* Stub memory lists and the per-thread allocation contexts. Blocks and
 * records come straight from the system allocator (through a replaceable
 * pointer) so that running out of memory is an exception the stubs catch,
 * not the runtime's fatal report. */
#include "rpc/ndr/stubmem.h"

#include <stdlib.h>
#include <string.h>

#include "rpc/exc_handling.h"
#include "rpc/ndr/ndrmarsh.h"
#include "rpc/ndr/nodetbl.h"
#include "rpc/ndr/stubexc.h"
#include "rpc/rpcsts.h"

pointer_t (*rpc_g_stub_system_alloc)(size_t size) = malloc;

namespace {

struct BlockHeader {
  rpc_stub_mem_list_t *owner; /* kept correct in the newest block */
  BlockHeader *next;          /* older */
  BlockHeader *previous;      /* newer */
};

dce_pthread_once_t key_once = dce_pthread_once_init;
dce_pthread_key_t ctx_key;
volatile bool key_made;

pointer_t system_alloc(size_t size) {
  pointer_t p = rpc_g_stub_system_alloc(size);
  if (!p) rpc__stub_raise(rpc_s_no_memory);
  return p;
}

BlockHeader *block_of(pointer_t user) {
  BlockHeader *block;
  memcpy(&block, static_cast<unsigned8 *>(user) - sizeof(pointer_t), sizeof block);
  return block;
}

void destroy_ctx_value(pointer_t value) { rpc__stub_destroy_thread_ctx(static_cast<rpc_stub_thread_ctx_t *>(value)); }

void make_key() {
  dce_pthread_keycreate(&ctx_key, destroy_ctx_value);
  key_made = true;
}

rpc_stub_thread_ctx_t *thread_ctx() {
  if (!key_made) return nullptr;
  pointer_t value = nullptr;
  dce_pthread_getspecific(ctx_key, &value);
  return static_cast<rpc_stub_thread_ctx_t *>(value);
}

/* Frees only the context record a thread holds; what it points to stays. */
void drop_ctx_record() {
  rpc_stub_thread_ctx_t *old = thread_ctx();
  if (old) {
    free(old);
    dce_pthread_setspecific(ctx_key, nullptr);
  }
}

void store_ctx(rpc_stub_thread_support_t *support, unsigned8 owned) {
  rpc_stub_thread_ctx_t *ctx = static_cast<rpc_stub_thread_ctx_t *>(system_alloc(sizeof *ctx));
  ctx->support = support;
  ctx->owned = owned;
  dce_pthread_setspecific(ctx_key, ctx);
}

pointer_t stub_allocate_adapter(size_t size) {
  return rpc__stub_allocate(size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<unsigned32>(size));
}
void stub_free_adapter(pointer_t ptr) { rpc__stub_free(ptr); }

/* The thread's support record, raising 0x16c9a01a when it has no context:
 * there is no list the memory could go to. */
rpc_stub_thread_support_t *required_support() {
  rpc_stub_thread_ctx_t *ctx = thread_ctx();
  if (!ctx || !ctx->support) rpc__stub_raise(rpc_s_coding_error);
  return ctx->support;
}

}  // namespace

// ---- Lists ----

namespace {

/* Links a new block of the system's into the list; its user address. */
pointer_t link_block(rpc_stub_mem_list_t *head, unsigned8 *start) {
  BlockHeader *block = reinterpret_cast<BlockHeader *>(start);
  BlockHeader *old = static_cast<BlockHeader *>(*head);
  if (old) old->previous = block;
  block->owner = head;
  block->next = old;
  block->previous = nullptr;
  *head = block;
  uintptr_t user = (reinterpret_cast<uintptr_t>(start) + RPC_STUB_MEM_OVERHEAD) & ~static_cast<uintptr_t>(7);
  unsigned8 *u = reinterpret_cast<unsigned8 *>(user);
  memcpy(u - sizeof(pointer_t), &block, sizeof block);
  return u;
}

}  // namespace

pointer_t rpc__stub_mem_alloc(rpc_stub_mem_list_t *head, unsigned32 size) {
  return link_block(head, static_cast<unsigned8 *>(system_alloc(size + RPC_STUB_MEM_OVERHEAD)));
}

pointer_t rpc__stub_mem_alloc_zeroed(rpc_stub_mem_list_t *head, unsigned32 size) {
  size_t bytes = size + RPC_STUB_MEM_OVERHEAD;
  if (rpc_g_stub_system_alloc != malloc) {
    pointer_t p = system_alloc(bytes);
    memset(p, 0, bytes);
    return link_block(head, static_cast<unsigned8 *>(p));
  }
  // The system's zeroed blocks come as fresh pages when they are large:
  // nothing is written to them, so zeros nobody reads take no memory.
  pointer_t p = calloc(1, bytes);
  if (!p) rpc__stub_raise(rpc_s_no_memory);
  return link_block(head, static_cast<unsigned8 *>(p));
}

void rpc__stub_mem_free_all(rpc_stub_mem_list_t *head) {
  BlockHeader *block = static_cast<BlockHeader *>(*head);
  while (block) {
    BlockHeader *next = block->next;
    free(block);
    block = next;
  }
  *head = nullptr;
}

void rpc__stub_mem_release(rpc_stub_mem_list_t *head, pointer_t user, unsigned32 free_it) {
  BlockHeader *block = block_of(user);
  if (block->next) block->next->previous = block->previous;
  if (!block->previous) {
    *head = block->next;
    if (block->next) block->next->owner = head;
  } else {
    block->previous->next = block->next;
  }
  if (free_it) free(block);
}

void rpc__stub_mem_free(rpc_stub_mem_list_t *head, pointer_t user) { rpc__stub_mem_release(head, user, 1); }

pointer_t rpc__stub_mem_realloc(rpc_stub_mem_list_t *head, pointer_t user, unsigned32 size) {
  BlockHeader *old = block_of(user);
  size_t offset = static_cast<size_t>(static_cast<unsigned8 *>(user) - reinterpret_cast<unsigned8 *>(old));
  BlockHeader *block = static_cast<BlockHeader *>(realloc(old, size + RPC_STUB_MEM_OVERHEAD));
  if (!block) rpc__stub_raise(rpc_s_no_memory);
  unsigned8 *start = reinterpret_cast<unsigned8 *>(block);
  uintptr_t at = (reinterpret_cast<uintptr_t>(start) + RPC_STUB_MEM_OVERHEAD) & ~static_cast<uintptr_t>(7);
  unsigned8 *u = reinterpret_cast<unsigned8 *>(at);
  if (u != start + offset) memmove(u, start + offset, size);
  memcpy(u - sizeof(pointer_t), &block, sizeof block);
  if (block->next) block->next->previous = block;
  if (block->previous)
    block->previous->next = block;
  else
    *head = block;
  return u;
}

void rpc__stub_mem_item_free(pointer_t user) {
  BlockHeader *newest = block_of(user);
  while (newest->previous) newest = newest->previous;
  rpc__stub_mem_release(newest->owner, user, 1);
}

// ---- Contexts ----

void rpc__stub_alloc_key_init(void) {
  rpc__stub_init_once();
  dce_pthread_once(&key_once, make_key);
}

void rpc__stub_get_support_ptrs(rpc_stub_thread_support_t **support) {
  rpc__stub_alloc_key_init();
  rpc_stub_thread_ctx_t *ctx = thread_ctx();
  if (ctx) {
    *support = ctx->support;
    return;
  }
  // Each piece is released again if a later one cannot be had.
  rpc_stub_thread_support_t *volatile record = nullptr;
  rpc_stub_mem_handle_t *volatile handle = nullptr;
  volatile bool mutex_made = false;
  TRY
    record = static_cast<rpc_stub_thread_support_t *>(system_alloc(sizeof(rpc_stub_thread_support_t)));
    handle = static_cast<rpc_stub_mem_handle_t *>(system_alloc(sizeof(rpc_stub_mem_handle_t)));
    handle->memory = nullptr;
    handle->node_table = nullptr;
    dce_pthread_mutex_init(&record->mutex, nullptr);
    mutex_made = true;
    record->memory_handle = handle;
    record->p_allocate = malloc;
    record->p_free = free;
    store_ctx(record, 1);
  CATCH_ALL
    if (mutex_made) dce_pthread_mutex_destroy(&record->mutex);
    free(handle);
    free(record);
    RERAISE;
  ENDTRY
  *support = record;
}

rpc_stub_thread_support_t *rpc__stub_get_thread_handle(void) {
  rpc_stub_thread_ctx_t *ctx = thread_ctx();
  return ctx ? ctx->support : nullptr;
}

void rpc__stub_set_thread_handle(rpc_stub_thread_support_t *support) {
  rpc__stub_alloc_key_init();
  drop_ctx_record();
  store_ctx(support, 0);
}

void rpc__stub_set_client_alloc_free(rpc_stub_alloc_fn_t p_allocate, rpc_stub_free_fn_t p_free) {
  rpc_stub_thread_support_t *support;
  rpc__stub_get_support_ptrs(&support);
  support->p_allocate = p_allocate;
  support->p_free = p_free;
}

void rpc__stub_swap_client_alloc_free(rpc_stub_alloc_fn_t p_allocate, rpc_stub_free_fn_t p_free,
                                      rpc_stub_alloc_fn_t *p_p_old_allocate, rpc_stub_free_fn_t *p_p_old_free) {
  rpc_stub_thread_support_t *support;
  rpc__stub_get_support_ptrs(&support);
  *p_p_old_allocate = support->p_allocate;
  *p_p_old_free = support->p_free;
  support->p_allocate = p_allocate;
  support->p_free = p_free;
}

void rpc__stub_get_client_alloc_free(struct rpc_ss_marsh_state_t *state) {
  rpc_stub_thread_support_t *support;
  rpc__stub_get_support_ptrs(&support);
  state->p_allocate = support->p_allocate;
  state->p_free = support->p_free;
}

void rpc__stub_copy_client_alloc_free(pointer_t *record) {
  rpc_stub_thread_support_t *support;
  rpc__stub_get_support_ptrs(&support);
  record[6] = reinterpret_cast<pointer_t>(support->p_allocate);
  record[7] = reinterpret_cast<pointer_t>(support->p_free);
}

void rpc__stub_client_free(pointer_t ptr) {
  rpc_stub_thread_support_t *support;
  rpc__stub_get_support_ptrs(&support);
  support->p_free(ptr);
}

void rpc__stub_set_support(rpc_stub_thread_support_t *support, rpc_stub_mem_handle_t *handle, unsigned8 owned) {
  rpc__stub_alloc_key_init();
  drop_ctx_record();
  dce_pthread_mutex_init(&support->mutex, nullptr);
  support->memory_handle = handle;
  support->p_allocate = stub_allocate_adapter;
  support->p_free = stub_free_adapter;
  store_ctx(support, owned);
}

void rpc__stub_enable_allocate(void) {
  rpc__stub_alloc_key_init();
  rpc_stub_mem_handle_t *volatile handle = nullptr;
  rpc_stub_thread_support_t *volatile record = nullptr;
  TRY
    handle = static_cast<rpc_stub_mem_handle_t *>(system_alloc(sizeof(rpc_stub_mem_handle_t)));
    handle->memory = nullptr;
    handle->node_table = nullptr;
    record = static_cast<rpc_stub_thread_support_t *>(system_alloc(sizeof(rpc_stub_thread_support_t)));
    rpc__stub_set_support(record, handle, 1);
  CATCH_ALL
    // With the record made, only its context record can have failed, after
    // the mutex was made.
    if (record) dce_pthread_mutex_destroy(&record->mutex);
    free(record);
    free(handle);
    RERAISE;
  ENDTRY
}

void rpc__stub_destroy_thread_ctx(rpc_stub_thread_ctx_t *ctx) {
  if (!ctx) return;
  if (ctx->owned && ctx->support) {
    rpc_stub_thread_support_t *support = ctx->support;
    if (support->memory_handle) {
      rpc__stub_mem_free_all(&support->memory_handle->memory);
      free(support->memory_handle);
    }
    dce_pthread_mutex_destroy(&support->mutex);
    free(support);
  }
  free(ctx);
  if (key_made) dce_pthread_setspecific(ctx_key, nullptr);
}

void rpc__stub_disable_allocate(void) { rpc__stub_destroy_thread_ctx(thread_ctx()); }

pointer_t rpc__stub_allocate(unsigned32 size) {
  rpc_stub_thread_support_t *support = required_support();
  dce_pthread_mutex_lock(&support->mutex);
  pointer_t volatile p = nullptr;
  TRY
    p = rpc__stub_mem_alloc(&support->memory_handle->memory, size);
  FINALLY
    dce_pthread_mutex_unlock(&support->mutex);
  ENDTRY
  return p;
}

void rpc__stub_free(pointer_t ptr) {
  rpc_stub_thread_support_t *support = required_support();
  dce_pthread_mutex_lock(&support->mutex);
  if (support->memory_handle->node_table) rpc__node_table_unregister(support->memory_handle->node_table, ptr);
  rpc__stub_mem_free(&support->memory_handle->memory, ptr);
  dce_pthread_mutex_unlock(&support->mutex);
}

void rpc__stub_mem_handle_init(rpc_stub_thread_support_t *support, rpc_stub_mem_handle_t *handle) {
  rpc__stub_set_support(support, handle, 0);
}

void rpc__stub_mem_handle_release(void) {
  rpc_stub_thread_ctx_t *ctx = thread_ctx();
  if (!ctx) return;
  if (ctx->support) dce_pthread_mutex_destroy(&ctx->support->mutex);
  free(ctx);
  dce_pthread_setspecific(ctx_key, nullptr);
}

void rpc__stub_current_support(rpc_stub_thread_support_t **support) { *support = required_support(); }

// ---- Status forms ----

namespace {
/* Runs body, turning a raised 0x16c9a012 into the status; other exceptions
 * go on to the caller. */
template <typename F>
void catching_no_memory(unsigned32 *status, F body) {
  *status = rpc_s_ok;
  TRY
    body();
  CATCH(*rpc__stub_exception(rpc_s_no_memory))
    *status = rpc_s_no_memory;
  ENDTRY
}
}  // namespace

pointer_t rpc__stub_allocate_status(unsigned32 size, unsigned32 *status) {
  pointer_t volatile p = nullptr;
  catching_no_memory(status, [&] { p = rpc__stub_allocate(size); });
  return *status == rpc_s_ok ? p : nullptr;
}

void rpc__stub_enable_allocate_status(unsigned32 *status) {
  catching_no_memory(status, [] { rpc__stub_enable_allocate(); });
}

void rpc__stub_set_client_alloc_free_status(rpc_stub_alloc_fn_t p_allocate, rpc_stub_free_fn_t p_free,
                                            unsigned32 *status) {
  catching_no_memory(status, [&] { rpc__stub_set_client_alloc_free(p_allocate, p_free); });
}

void rpc__stub_swap_client_alloc_free_status(rpc_stub_alloc_fn_t p_allocate, rpc_stub_free_fn_t p_free,
                                             rpc_stub_alloc_fn_t *p_p_old_allocate,
                                             rpc_stub_free_fn_t *p_p_old_free, unsigned32 *status) {
  catching_no_memory(status,
                     [&] { rpc__stub_swap_client_alloc_free(p_allocate, p_free, p_p_old_allocate, p_p_old_free); });
}

void rpc__stub_set_thread_handle_status(rpc_stub_thread_support_t *support, unsigned32 *status) {
  catching_no_memory(status, [&] { rpc__stub_set_thread_handle(support); });
}

void rpc__stub_free_status(pointer_t ptr, unsigned32 *status) {
  *status = rpc_s_ok;
  rpc__stub_free(ptr);
}

void rpc__stub_client_free_status(pointer_t ptr, unsigned32 *status) {
  *status = rpc_s_ok;
  rpc__stub_client_free(ptr);
}

void rpc__stub_disable_allocate_status(unsigned32 *status) {
  *status = rpc_s_ok;
  rpc__stub_disable_allocate();
}

rpc_stub_thread_support_t *rpc__stub_get_thread_handle_status(unsigned32 *status) {
  *status = rpc_s_ok;
  return rpc__stub_get_thread_handle();
}
