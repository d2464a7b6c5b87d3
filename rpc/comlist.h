/* The doubly linked lists of the registries, the call-thread pools and the
 * authentication cache. Every element starts with {next element, back
 * link}, where the back link is the address of the previous element's first
 * word, or of the head's "first" word for the first element; a head is
 * {first, last}. The same two-word record serves as head and as link, and
 * an element must start with its link so that a back link is also the
 * previous element's address (the lookaside lists keep their elements the
 * same way). No lock is taken: the owner of the list
 * holds its own. */
#ifndef RPC_COMLIST_H
#define RPC_COMLIST_H

#include "rpc/rpcbase.h"
#include "rpc/rpclist.h"

RPC_BEGIN_DECLS

/* rpc_list_t (rpc/rpclist.h) is both: a head's next is its first element
 * and its last the last element; an element's next is the next element and
 * its last the back link. */

#define RPC_LIST_INIT(head) ((head).next = 0, (head).last = 0)
#define RPC_LIST_EMPTY(head) ((head).next == 0)
#define RPC_LIST_FIRST(head, type) ((type)(head).next)
#define RPC_LIST_NEXT(elt, type) ((type)((rpc_list_t *)(elt))->next)

/* Appends elt at the tail of the list of head. */
static inline void rpc__list_add_tail(rpc_list_t *head, pointer_t elt) {
  rpc_list_t *link = (rpc_list_t *)elt;
  link->next = 0;
  if (head->next == 0) {
    head->next = elt;
    link->last = &head->next;
  } else {
    rpc_list_t *tail = (rpc_list_t *)head->last;
    tail->next = elt;
    link->last = &tail->next;
  }
  head->last = elt;
}

/* Unlinks elt, which must be on the list of head. */
static inline void rpc__list_remove(rpc_list_t *head, pointer_t elt) {
  rpc_list_t *link = (rpc_list_t *)elt;
  pointer_t *back = (pointer_t *)link->last;
  *back = link->next;
  if (link->next) {
    ((rpc_list_t *)link->next)->last = back;
  } else {
    /* The back link of the old tail is the new tail itself, unless it was
     * the head's first word (the list is empty now). */
    head->last = back == &head->next ? 0 : (pointer_t)back;
  }
  link->next = 0;
  link->last = 0;
}

RPC_END_DECLS

#endif
