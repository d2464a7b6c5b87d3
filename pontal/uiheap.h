/* The toolkit's general-purpose services: heap blocks with a fixed
 * out-of-memory report, the Array (an ordered sequence with 1-based positions,
 * a built-in cursor and an optional per-element free routine) and the chained
 * hash table of the UI_hash_ functions. Usable from C and C++.
 *
 * Array values and hash keys and values are pointer-sized, so an element can
 * hold an address as well as a number. */
#ifndef PONTAL_UIHEAP_H
#define PONTAL_UIHEAP_H

#include <stddef.h>
#include <stdint.h>

#include "pontal/export.h"

PONTAL_BEGIN_DECLS

/* A zero-filled block, or null after "ERROR: UI_HeapAlloc OUT of MEMORY" on
 * standard error. */
PONTAL_API void *UI_HeapAlloc(size_t size);
/* The block resized (contents kept, the added part not cleared), or null after
 * the same message; the old block then stays valid. A null block allocates. */
PONTAL_API void *UI_HeapReAlloc(void *block, size_t size);
/* Frees a block of either function; null is ignored. */
PONTAL_API void UI_HeapFree(void *block);
/* A copy of text made with UI_HeapAlloc; null for a null text or when out of
 * memory. */
PONTAL_API char *HeapStrdup(const char *text);

/* Called with an element's value when the element is removed or the array is
 * disposed of. */
typedef void (*ArrayFreeProc)(uintptr_t value);

/* One element: its neighbours' slots (0 none) and its value. */
typedef struct ArrayNode {
  uint32_t prev;
  uint32_t next;
  uintptr_t value;
} ArrayNode;

/* Elements live in numbered slots (slot 0 is never used) and are chained in
 * sequence order through their nodes, independently of slot numbers. */
typedef struct Array {
  uint32_t *inUse;      /* one flag per slot */
  uint32_t *links;       /* free-list link per slot, 0 ends the list */
  ArrayNode **nodes;     /* node per slot, null while free */
  ArrayFreeProc freeProc;
  uint32_t head;         /* first element's slot */
  uint32_t tail;         /* last element's slot */
  uint32_t count;        /* number of elements */
  uint32_t cursor;       /* 0: before the first / past the end */
  uint32_t capacity;     /* slots, 10 at creation, +10 per growth */
  uint32_t highest;      /* highest slot ever used */
  uint32_t freeHead;
} Array;

/* A new empty array with 10 slots, or null when out of memory. */
PONTAL_API Array *Array_New(ArrayFreeProc freeProc);
/* Calls the free routine on every value from first to last and frees the
 * array; 0, or -1 for a null array. */
PONTAL_API int32_t Array_Dispose(Array *array);
/* Inserts value so that it becomes element position: 0 appends, 1 prepends,
 * n (2 .. count + 1) inserts before the present element n. Into an empty
 * array any position makes it the only element. 0 on success; -1 for a null
 * array, a position outside 0 .. count + 1 (a negative one is also reported
 * on standard output) or no memory: the array is then unchanged and the value
 * stays the caller's. */
PONTAL_API int32_t Array_Add(Array *array, int32_t position, uintptr_t value);
/* Removes element position (calling the free routine on its value); position
 * 0 removes every element in slot order. 0, or -1 for a position outside
 * 1 .. count. */
PONTAL_API int32_t Array_Remove(Array *array, int32_t position);
/* Moves element from so that it becomes element to. 0, or -1 when either
 * position is outside 1 .. count (nothing moves then). */
PONTAL_API int32_t Array_ReAddAt(Array *array, int32_t from, int32_t to);
/* A new array without a free routine holding the same values in the same
 * order; null for a null or empty array or one that has a free routine. */
PONTAL_API Array *Array_Clone(Array *array);
/* The value of element position, 0 outside 1 .. count; the cursor stays. */
PONTAL_API uintptr_t Array_GetElemAt(Array *array, int32_t position);
/* Cursor moves: each returns the value under the cursor afterwards, 0 when
 * there is none (the cursor is then unset). */
PONTAL_API uintptr_t Array_GetFirst(Array *array);
PONTAL_API uintptr_t Array_GetLast(Array *array);
PONTAL_API uintptr_t Array_GetNext(Array *array);
PONTAL_API uintptr_t Array_GetPrev(Array *array);
/* Element count, 0 for a null array. */
PONTAL_API int32_t Array_GetLen(Array *array);

typedef struct UI_hash_node {
  struct UI_hash_node *next;
  uintptr_t value;
  uintptr_t key;
} UI_hash_node;

/* The owner zero-fills the table and may preset the three tuning fields
 * before the first insert; zeros select 256 buckets, growth by doubling and a
 * load limit of 4 nodes per bucket. Bucket counts are powers of two. */
typedef struct UI_hash_table {
  UI_hash_node **buckets; /* null until the first insert */
  uint32_t size;          /* bucket count */
  uint32_t count;         /* nodes */
  uint32_t initial;       /* initial bucket count: 256 when below 8 */
  uint32_t factor;        /* growth factor: 2 when below 2 */
  uint32_t limit;         /* load limit: 4 when below 1 */
} UI_hash_table;

/* Inserts key -> value, replacing a node of that key with a non-zero value. */
PONTAL_API void UI_hash_add_value(UI_hash_table *table, uintptr_t key, uintptr_t value);
/* The value of the newest node with key, 0 when there is none. */
PONTAL_API uintptr_t UI_hash_get_value(UI_hash_table *table, uintptr_t key);
/* Removes the newest node with key; nothing when there is none. */
PONTAL_API void UI_hash_delete_value(UI_hash_table *table, uintptr_t key);
/* Prints the table's bucket statistics on standard output (per node with
 * verbose non-zero) and flushes it. */
PONTAL_API void UI_hash_print_stats(UI_hash_table *table, int32_t verbose);

PONTAL_END_DECLS

#endif
