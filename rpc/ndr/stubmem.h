/* Stub memory: lists of blocks whose lifetime is one call, freed in one
 * sweep when the stub ends, and the per-thread allocation contexts that
 * decide where a manager's allocations go and which routines allocate the
 * memory a client receives.
 *
 * A block is one system allocation: a header of three pointer words (owner,
 * next older block, previous newer block) before a back pointer to the
 * block start, then the caller's memory at an 8-aligned user address.
 *
 * rpc__stub_allocate, rpc__stub_free and rpc__stub_current_support need a
 * context on the calling thread; without one they raise 0x16c9a01a. */
#ifndef RPC_NDR_STUBMEM_H
#define RPC_NDR_STUBMEM_H

#include "rpc/dce_pthread.h"
#include "rpc/rpcbase.h"

RPC_BEGIN_DECLS

/* Bytes a block costs beyond the caller's size: the header, the back
 * pointer and up to 7 bytes to reach an 8-aligned user address. */
#define RPC_STUB_MEM_OVERHEAD (4 * sizeof(pointer_t) + 7)

typedef struct rpc_node_table_rep_t *rpc_node_table_t;

/* A list head: the newest block, or null for an empty list. */
typedef pointer_t rpc_stub_mem_list_t;

typedef struct rpc_stub_mem_handle_t {
  rpc_stub_mem_list_t memory;
  rpc_node_table_t node_table;
} rpc_stub_mem_handle_t;

typedef pointer_t (*rpc_stub_alloc_fn_t)(size_t size);
typedef void (*rpc_stub_free_fn_t)(pointer_t ptr);

typedef struct rpc_stub_thread_support_t {
  dce_pthread_mutex_t mutex; /* serialises allocations and frees on the handle; a leaf */
  rpc_stub_mem_handle_t *memory_handle;
  rpc_stub_alloc_fn_t p_allocate;
  rpc_stub_free_fn_t p_free;
} rpc_stub_thread_support_t;

typedef struct rpc_stub_thread_ctx_t {
  rpc_stub_thread_support_t *support;
  unsigned8 owned; /* 1: the record, its handle and its blocks go with the context */
} rpc_stub_thread_ctx_t;

/* Lists. */
pointer_t rpc__stub_mem_alloc(rpc_stub_mem_list_t *head, unsigned32 size);
/* A block of size zero bytes; the zeros of a large one are not written (a
 * block the callee may use whole but the stream fills only in part stays
 * out of memory where nothing is put). */
pointer_t rpc__stub_mem_alloc_zeroed(rpc_stub_mem_list_t *head, unsigned32 size);
void rpc__stub_mem_free_all(rpc_stub_mem_list_t *head);
void rpc__stub_mem_release(rpc_stub_mem_list_t *head, pointer_t user, unsigned32 free_it);
void rpc__stub_mem_free(rpc_stub_mem_list_t *head, pointer_t user);
/* The block at user made size bytes long (moved when it must be), its
 * contents kept; the new address. */
pointer_t rpc__stub_mem_realloc(rpc_stub_mem_list_t *head, pointer_t user, unsigned32 size);
void rpc__stub_mem_item_free(pointer_t user);

/* Allocation contexts. */
void rpc__stub_alloc_key_init(void);
void rpc__stub_get_support_ptrs(rpc_stub_thread_support_t **support);
rpc_stub_thread_support_t *rpc__stub_get_thread_handle(void);
void rpc__stub_set_thread_handle(rpc_stub_thread_support_t *support);
void rpc__stub_set_client_alloc_free(rpc_stub_alloc_fn_t p_allocate, rpc_stub_free_fn_t p_free);
void rpc__stub_swap_client_alloc_free(rpc_stub_alloc_fn_t p_allocate, rpc_stub_free_fn_t p_free,
                                      rpc_stub_alloc_fn_t *p_p_old_allocate, rpc_stub_free_fn_t *p_p_old_free);
/* Copies the thread's pair into the marshalling state's client allocate and
 * free fields. */
struct rpc_ss_marsh_state_t;
void rpc__stub_get_client_alloc_free(struct rpc_ss_marsh_state_t *state);
/* Copies the pair into words 7 (allocate) and 8 (free) of the record. */
void rpc__stub_copy_client_alloc_free(pointer_t *record);
void rpc__stub_client_free(pointer_t ptr);
void rpc__stub_enable_allocate(void);
void rpc__stub_disable_allocate(void);
pointer_t rpc__stub_allocate(unsigned32 size);
void rpc__stub_free(pointer_t ptr);
void rpc__stub_mem_handle_init(rpc_stub_thread_support_t *support, rpc_stub_mem_handle_t *handle);
void rpc__stub_mem_handle_release(void);
void rpc__stub_set_support(rpc_stub_thread_support_t *support, rpc_stub_mem_handle_t *handle, unsigned8 owned);
void rpc__stub_current_support(rpc_stub_thread_support_t **support);
void rpc__stub_destroy_thread_ctx(rpc_stub_thread_ctx_t *ctx);

/* Status forms. */
pointer_t rpc__stub_allocate_status(unsigned32 size, unsigned32 *status);
void rpc__stub_enable_allocate_status(unsigned32 *status);
void rpc__stub_set_client_alloc_free_status(rpc_stub_alloc_fn_t p_allocate, rpc_stub_free_fn_t p_free,
                                            unsigned32 *status);
void rpc__stub_swap_client_alloc_free_status(rpc_stub_alloc_fn_t p_allocate, rpc_stub_free_fn_t p_free,
                                             rpc_stub_alloc_fn_t *p_p_old_allocate,
                                             rpc_stub_free_fn_t *p_p_old_free, unsigned32 *status);
void rpc__stub_set_thread_handle_status(rpc_stub_thread_support_t *support, unsigned32 *status);
void rpc__stub_free_status(pointer_t ptr, unsigned32 *status);
void rpc__stub_client_free_status(pointer_t ptr, unsigned32 *status);
void rpc__stub_disable_allocate_status(unsigned32 *status);
rpc_stub_thread_support_t *rpc__stub_get_thread_handle_status(unsigned32 *status);

/* The system allocator behind every block and record here; a test may put
 * a failing one in its place. */
extern pointer_t (*rpc_g_stub_system_alloc)(size_t size);

RPC_END_DECLS

#endif
