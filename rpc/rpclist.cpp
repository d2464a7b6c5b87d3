/* Lookaside lists. Elements are taken from the head and returned at the
 * tail, so the oldest freed element is handed out first. A kept count that
 * disagrees with an empty list means the descriptor was overwritten: that is
 * fatal. */
#include "rpc/rpclist.h"

#include "rpc/cominit.h"
#include "rpc/exc_handling.h"
#include "rpc/rpcdbg.h"
#include "rpc/rpcmem.h"
#include "rpc/rpcmutex.h"

namespace {

void lock(rpc_list_desc_t *list) {
  if (!list->use_global_mutex) return;
  RPC_VERIFY_INIT();
  RPC_MUTEX_LOCK(rpc_g_list_mutex);
}

void unlock(rpc_list_desc_t *list) {
  if (list->use_global_mutex) RPC_MUTEX_UNLOCK(rpc_g_list_mutex);
}

rpc_list_t *links(pointer_t element) { return static_cast<rpc_list_t *>(element); }

/* Calls the alloc routine; fatal when it raises. */
void run_alloc_routine(rpc_list_desc_t *list, pointer_t element) {
  volatile bool failed = false;
  TRY
    list->alloc_rtn(element);
  CATCH_ALL
    failed = true;
  ENDTRY
  if (failed) {
    rpc__mem_free(element, list->element_type);
    rpc__fatal_error("(rpc__list_element_alloc) (*list_desc->alloc_rtn) (element) call failed \n", "rpclist",
                     __LINE__);
  }
}

/* The first kept element, taken off the list (held locked); null when none
 * is kept. */
pointer_t take_kept(rpc_list_desc_t *list) {
  if (list->cur_size == 0) return nullptr;
  pointer_t element = list->first;
  if (!element) rpc__fatal_error("lookaside list is corrupted", "rpclist", __LINE__);
  list->first = links(element)->next;
  if (list->first)
    links(list->first)->last = &list->first;
  else
    list->last = nullptr;
  list->cur_size--;
  return element;
}

pointer_t new_element(rpc_list_desc_t *list) {
  pointer_t element = rpc__mem_alloc(list->element_size, list->element_type);
  if (list->alloc_rtn) run_alloc_routine(list, element);
  return element;
}

}  // namespace

void rpc__list_desc_init(rpc_list_desc_t *list, unsigned32 max_size, unsigned32 element_size,
                         unsigned32 element_type, rpc_list_element_alloc_fn_t alloc_rtn,
                         rpc_list_element_free_fn_t free_rtn, dce_pthread_mutex_t *mutex,
                         dce_pthread_cond_t *cond) {
  list->first = nullptr;
  list->last = nullptr;
  list->max_size = max_size;
  list->cur_size = 0;
  list->element_size = element_size < sizeof(rpc_list_t) ? sizeof(rpc_list_t) : element_size;
  list->element_type = element_type;
  list->alloc_rtn = alloc_rtn;
  list->free_rtn = free_rtn;
  list->mutex = mutex;
  list->cond = cond;
  list->use_global_mutex = mutex == nullptr;
}

pointer_t rpc__list_element_alloc(rpc_list_desc_t *list, boolean32) {
  lock(list);
  pointer_t element = take_kept(list);
  unlock(list);
  return element ? element : new_element(list);
}

void rpc__list_elements_alloc(rpc_list_desc_t *list, pointer_t *elements, unsigned32 count) {
  unsigned32 n = 0;
  lock(list);
  while (n < count && (elements[n] = take_kept(list)) != nullptr) n++;
  unlock(list);
  for (; n < count; n++) elements[n] = new_element(list);
}

void rpc__list_element_free(rpc_list_desc_t *list, pointer_t element) {
  lock(list);
  if (list->cur_size < list->max_size) {
    list->cur_size++;
    links(element)->next = nullptr;
    links(element)->last = list->last ? &links(list->last)->next : &list->first;
    if (list->last)
      links(list->last)->next = element;
    else
      list->first = element;
    list->last = element;
    unlock(list);
    return;
  }
  if (list->free_rtn) list->free_rtn(element);
  unlock(list);
  rpc__mem_free(element, list->element_type);
}
