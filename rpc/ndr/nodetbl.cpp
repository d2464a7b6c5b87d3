/* Pointer node tables: a 256-bucket address hash with entries in the table
 * itself and overflow entries from stub memory, and a 50-ary tree from node
 * number to address that grows a level at the top when a number passes its
 * capacity, so the numbers already held stay under slot 0. */
#include "rpc/ndr/nodetbl.h"

#include <stdint.h>
#include <string.h>

#include "rpc/exc_handling.h"
#include "rpc/ndr/stubexc.h"
#include "rpc/rpcsts.h"

namespace {

pointer_t zeroed(rpc_node_table_t table, size_t size) {
  pointer_t p = rpc__stub_mem_alloc(table->memory, static_cast<unsigned32>(size));
  memset(p, 0, size);
  return p;
}

pointer_t *new_tree_block(rpc_node_table_t table) {
  return static_cast<pointer_t *>(zeroed(table, RPC_NODE_TREE_FANOUT * sizeof(pointer_t)));
}

size_t bucket_of(pointer_t address) { return (reinterpret_cast<uintptr_t>(address) >> 5) % RPC_NODE_HASH_BUCKETS; }

}  // namespace

void rpc__stub_node_table_init(rpc_node_table_t *table, rpc_stub_mem_handle_t *handle) {
  rpc_node_table_t t = static_cast<rpc_node_table_t>(rpc__stub_mem_alloc(&handle->memory, sizeof *t));
  memset(t, 0, sizeof *t);
  t->memory = &handle->memory;
  t->capacity = 1;
  rpc__node_table_grow(t, 1);
  handle->node_table = t;
  *table = t;
}

rpc_node_table_t rpc__node_table_enable_deletes(rpc_node_table_t table) {
  table->record_deletions = 1;
  return table;
}

void rpc__node_table_grow(rpc_node_table_t table, unsigned32 node_number) {
  do {
    pointer_t *block = new_tree_block(table);
    block[0] = table->root;
    table->root = block;
    table->depth++;
    table->capacity *= RPC_NODE_TREE_FANOUT;
  } while (table->capacity < node_number);
}

pointer_t rpc__node_table_lookup_by_number(rpc_node_table_t table, unsigned32 node_number) {
  if (node_number == 0 || node_number > table->capacity) return nullptr;
  pointer_t *block = table->root;
  uint64_t c = table->capacity;
  uint64_t n = node_number;
  for (unsigned32 level = table->depth; level > 1; level--) {
    c /= RPC_NODE_TREE_FANOUT;
    uint64_t index = (n - 1) / c;
    n -= index * c;
    block = static_cast<pointer_t *>(block[index]);
    if (!block) return nullptr;
  }
  return block[n - 1];
}

void rpc__node_table_set_address(rpc_node_table_t table, unsigned32 node_number, pointer_t address) {
  if (table->capacity < node_number) rpc__node_table_grow(table, node_number);
  pointer_t *block = table->root;
  uint64_t c = table->capacity;
  uint64_t n = node_number;
  for (unsigned32 level = table->depth; level > 1; level--) {
    c /= RPC_NODE_TREE_FANOUT;
    uint64_t index = (n - 1) / c;
    n -= index * c;
    if (!block[index]) block[index] = new_tree_block(table);
    block = static_cast<pointer_t *>(block[index]);
  }
  block[n - 1] = address;
}

rpc_node_hash_entry_t *rpc__node_table_hash_find(rpc_node_table_t table, pointer_t address) {
  rpc_node_hash_entry_t *e = &table->hash[bucket_of(address)];
  while (e->address != address && e->next) e = e->next;
  return e;
}

unsigned32 rpc__node_table_lookup_by_address(rpc_node_table_t table, pointer_t address,
                                             rpc_node_hash_entry_t **entry) {
  rpc_node_hash_entry_t *e = rpc__node_table_hash_find(table, address);
  *entry = e;
  return e->address == address && address ? e->node_number : 0;
}

void rpc__node_table_insert(rpc_node_table_t table, unsigned32 node_number, pointer_t address) {
  if (node_number > table->highest) table->highest = node_number;
  rpc_node_hash_entry_t *head = &table->hash[bucket_of(address)];
  rpc_node_hash_entry_t *e = head;
  if (head->node_number != 0) {
    e = static_cast<rpc_node_hash_entry_t *>(zeroed(table, sizeof *e));
    e->next = head->next;
    head->next = e;
  }
  e->address = address;
  e->node_number = node_number;
  e->marshalled = 0;
  e->unmarshalled = 0;
  e->size = SIZE_MAX;
  rpc__node_table_set_address(table, node_number, address);
}

unsigned32 rpc__node_table_register_address(rpc_node_table_t table, pointer_t address, unsigned8 want_mark,
                                            unsigned8 *already_marshalled) {
  if (!address) return 0;
  rpc_node_hash_entry_t *e;
  unsigned32 number = rpc__node_table_lookup_by_address(table, address, &e);
  if (number) {
    if (want_mark) {
      *already_marshalled = e->marshalled;
      e->marshalled = 1;
    }
    return number;
  }
  number = table->highest + 1;
  rpc__node_table_insert(table, number, address);
  if (want_mark) {
    rpc__node_table_hash_find(table, address)->marshalled = 1;
    *already_marshalled = 0;
  }
  return number;
}

pointer_t rpc__node_table_address_for_node(rpc_node_table_t table, unsigned32 node_number, unsigned32 size,
                                           rpc_stub_alloc_fn_t p_allocate, unsigned8 *already_unmarshalled,
                                           unsigned8 *newly_allocated) {
  pointer_t address = rpc__node_table_lookup_by_number(table, node_number);
  if (!address) {
    if (newly_allocated) *newly_allocated = 1;
    if (p_allocate) {
      address = p_allocate(size == 0 ? 1 : size);
      if (!address) exc_raise(rpc__stub_exception(rpc_s_no_memory));
    } else {
      address = rpc__stub_mem_alloc(table->memory, size);
    }
    rpc__node_table_insert(table, node_number, address);
  } else if (newly_allocated) {
    *newly_allocated = 0;
  }
  rpc_node_hash_entry_t *e = rpc__node_table_hash_find(table, address);
  // The tree may still name memory whose hash entry was cleared when it was
  // freed: then there is no mark to report.
  if (e->address == address) {
    *already_unmarshalled = e->unmarshalled;
    e->unmarshalled = 1;
  } else {
    *already_unmarshalled = 0;
  }
  return address;
}

static pointer_t unmarshalled_mark(rpc_node_table_t table, unsigned32 node_number, unsigned8 *mark, bool set) {
  pointer_t address = rpc__node_table_lookup_by_number(table, node_number);
  *mark = 0;
  if (!address) return nullptr;
  rpc_node_hash_entry_t *e = rpc__node_table_hash_find(table, address);
  if (e->address == address) {
    *mark = e->unmarshalled;
    if (set) e->unmarshalled = 1;
  }
  return address;
}

pointer_t rpc__node_table_mark_unmarshalled(rpc_node_table_t table, unsigned32 node_number, unsigned8 *mark) {
  return unmarshalled_mark(table, node_number, mark, true);
}

pointer_t rpc__node_table_inq_unmarshalled(rpc_node_table_t table, unsigned32 node_number, unsigned8 *mark) {
  return unmarshalled_mark(table, node_number, mark, false);
}

void rpc__node_table_record_deletion(rpc_node_table_t table, unsigned32 node_number) {
  rpc_node_deleted_block_t *newest = table->deleted;
  if (!newest || newest->count == RPC_NODE_DELETED_PER_BLOCK) {
    rpc_node_deleted_block_t *block =
        static_cast<rpc_node_deleted_block_t *>(rpc__stub_mem_alloc(table->memory, sizeof *block));
    block->next = newest;
    block->count = 0;
    table->deleted = newest = block;
  }
  newest->node_numbers[newest->count++] = node_number;
}

void rpc__node_table_unregister(rpc_node_table_t table, pointer_t address) {
  if (!address) return;
  rpc_node_hash_entry_t *e = rpc__node_table_hash_find(table, address);
  if (e->address != address) return;
  if (table->record_deletions) rpc__node_table_record_deletion(table, e->node_number);
  e->address = nullptr;
}
