/* Lookaside lists: caches of fixed-size records of one memory type. Freed
 * elements are kept (up to a maximum) and handed out again, oldest first,
 * with the content they had when freed; new elements are zero-filled and
 * passed to the list's alloc routine.
 *
 * A list with its own mutex takes no lock: its owner holds that mutex around
 * every call. A list without one is guarded by the runtime's lookaside-list
 * mutex (rpc_g_list_mutex, a leaf: rpc/cominit.h); its free routine runs
 * while that mutex is held and must not use the lists. */
#ifndef RPC_RPCLIST_H
#define RPC_RPCLIST_H

#include "rpc/dce_pthread.h"
#include "rpc/rpcbase.h"

RPC_BEGIN_DECLS

typedef void (*rpc_list_element_alloc_fn_t)(pointer_t element);
typedef void (*rpc_list_element_free_fn_t)(pointer_t element);

/* While an element is kept, its first two words are these links: the next
 * element and the address of the word that points at this one. */
typedef struct rpc_list_t {
  pointer_t next;
  pointer_t last;
} rpc_list_t;

typedef struct rpc_list_desc_t {
  pointer_t first; /* first kept element */
  pointer_t last;  /* last kept element */
  unsigned32 max_size;
  unsigned32 cur_size;
  unsigned32 element_size;
  unsigned32 element_type;
  rpc_list_element_alloc_fn_t alloc_rtn;
  rpc_list_element_free_fn_t free_rtn;
  dce_pthread_mutex_t *mutex;
  dce_pthread_cond_t *cond;
  unsigned32 use_global_mutex;
} rpc_list_desc_t;

/* Fills the descriptor of an empty list. element_size is at least two words
 * (the links); mutex and cond may be null. */
void rpc__list_desc_init(rpc_list_desc_t *list, unsigned32 max_size, unsigned32 element_size,
                         unsigned32 element_type, rpc_list_element_alloc_fn_t alloc_rtn,
                         rpc_list_element_free_fn_t free_rtn, dce_pthread_mutex_t *mutex,
                         dce_pthread_cond_t *cond);
/* An element; never null (wait has no effect: allocation cannot fail). */
pointer_t rpc__list_element_alloc(rpc_list_desc_t *list, boolean32 wait);
/* count elements into elements[], kept ones first, under one hold of the
 * list's lock: a thread that takes many at once does not contend with the
 * threads freeing them for each. */
void rpc__list_elements_alloc(rpc_list_desc_t *list, pointer_t *elements, unsigned32 count);
/* Keeps the element or gives it back to memory. */
void rpc__list_element_free(rpc_list_desc_t *list, pointer_t element);

RPC_END_DECLS

#endif
