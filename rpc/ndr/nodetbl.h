/* Pointer node tables: the aliasing of full pointers across one call. The
 * marshalling side turns addresses into node numbers 1, 2, 3 ... in the
 * order they are first met and remembers which pointees went out; the
 * unmarshalling side turns numbers back into addresses, allocating on first
 * sight. Node 0 is the null pointer. The same table records the node numbers
 * of memory a server manager frees, to send back as the deleted-nodes list.
 *
 * All of a table's memory comes from the call's stub memory list and goes
 * with it; the table takes no lock (it belongs to the stub's thread). */
#ifndef RPC_NDR_NODETBL_H
#define RPC_NDR_NODETBL_H

#include "rpc/ndr/stubmem.h"
#include "rpc/rpcbase.h"

RPC_BEGIN_DECLS

#define RPC_NODE_TREE_FANOUT 50
#define RPC_NODE_HASH_BUCKETS 256
#define RPC_NODE_DELETED_PER_BLOCK 2048

typedef struct rpc_node_hash_entry_t {
  struct rpc_node_hash_entry_t *next;
  pointer_t address; /* null once the memory was freed */
  unsigned32 node_number;
  unsigned8 marshalled;
  unsigned8 unmarshalled;
  size_t size; /* bytes of storage behind the node; SIZE_MAX when not known */
} rpc_node_hash_entry_t;

typedef struct rpc_node_deleted_block_t {
  struct rpc_node_deleted_block_t *next; /* older */
  unsigned32 count;
  unsigned32 node_numbers[RPC_NODE_DELETED_PER_BLOCK];
} rpc_node_deleted_block_t;

/* Tree levels hold RPC_NODE_TREE_FANOUT pointer slots; with depth d the tree
 * covers 1 .. 50^d, and six levels cover every 32-bit node number. */
typedef struct rpc_node_table_rep_t {
  pointer_t *root;
  rpc_node_hash_entry_t hash[RPC_NODE_HASH_BUCKETS];
  unsigned32 depth;
  uint64_t capacity;
  unsigned32 highest;
  rpc_stub_mem_list_t *memory;
  rpc_node_deleted_block_t *deleted;
  unsigned8 record_deletions;
} rpc_node_table_rep_t;

void rpc__stub_node_table_init(rpc_node_table_t *table, rpc_stub_mem_handle_t *handle);
rpc_node_table_t rpc__node_table_enable_deletes(rpc_node_table_t table);
/* Marshalling side: the address's node number (0 for null), a new one on
 * first sight; with want_mark, *already_marshalled reports and sets the
 * marshalled mark. */
unsigned32 rpc__node_table_register_address(rpc_node_table_t table, pointer_t address, unsigned8 want_mark,
                                            unsigned8 *already_marshalled);
unsigned32 rpc__node_table_lookup_by_address(rpc_node_table_t table, pointer_t address,
                                             rpc_node_hash_entry_t **entry);
pointer_t rpc__node_table_lookup_by_number(rpc_node_table_t table, unsigned32 node_number);
void rpc__node_table_insert(rpc_node_table_t table, unsigned32 node_number, pointer_t address);
/* Unmarshalling side: the node's address, allocated on first sight (with
 * p_allocate, a size of 0 taken as 1; from stub memory without one). */
pointer_t rpc__node_table_address_for_node(rpc_node_table_t table, unsigned32 node_number, unsigned32 size,
                                           rpc_stub_alloc_fn_t p_allocate, unsigned8 *already_unmarshalled,
                                           unsigned8 *newly_allocated);
pointer_t rpc__node_table_mark_unmarshalled(rpc_node_table_t table, unsigned32 node_number, unsigned8 *mark);
pointer_t rpc__node_table_inq_unmarshalled(rpc_node_table_t table, unsigned32 node_number, unsigned8 *mark);
void rpc__node_table_unregister(rpc_node_table_t table, pointer_t address);

rpc_node_hash_entry_t *rpc__node_table_hash_find(rpc_node_table_t table, pointer_t address);
void rpc__node_table_set_address(rpc_node_table_t table, unsigned32 node_number, pointer_t address);
void rpc__node_table_grow(rpc_node_table_t table, unsigned32 node_number);
void rpc__node_table_record_deletion(rpc_node_table_t table, unsigned32 node_number);

RPC_END_DECLS

#endif
