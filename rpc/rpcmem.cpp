/* Typed memory over the runtime library's heap (which is thread-safe, so no
 * lock is taken). Each operation stores its lock-trace codes and, under
 * debug switches 0, 20 and 21, traces what it did. */
#include "rpc/rpcmem.h"

#include <stdlib.h>
#include <string.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "rpc/rpcdbg.h"

namespace {

/* Switch 20 at 255 traces every operation, at 10 to 254 those of the memory
 * type that switch 21 names; only while switch 0 is on. */
bool traced(unsigned32 type) {
  if (!RPC_DBG(rpc_es_dbg_general, 1)) return false;
  unsigned8 level = rpc__dbg_level(rpc_es_dbg_mem);
  if (level == 255) return true;
  return level >= 10 && type == rpc__dbg_level(rpc_es_dbg_mem_type);
}

unsigned low32(const void *p) { return static_cast<unsigned>(reinterpret_cast<uintptr_t>(p)); }

void trim_heap() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

}  // namespace

void (*rpc_g_mem_give_back_pages)(void) = trim_heap;

pointer_t rpc__mem_alloc(size_t size, unsigned32 type) {
  rpc__lock_trace(882);
  void *block = malloc(size ? size : 1);
  if (!block) rpc__fatal_error("(RPC_MEM_ALLOC) Memory allocation failed \n", "rpcmem", __LINE__);
  memset(block, 0, size);
  rpc__lock_trace(883);
  if (traced(type)) {
    rpc__printf("(rpc__mem_alloc) type %x - %x @ %x\n", type, static_cast<unsigned>(size), low32(block));
    rpc__print_source(__FILE__, __LINE__);
  }
  return block;
}

pointer_t rpc__mem_realloc(pointer_t block, size_t size, unsigned32 type) {
  rpc__lock_trace(884);
  void *resized = realloc(block, size ? size : 1);
  if (!resized) rpc__fatal_error("(RPC_MEM_REALLOC) Memory reallocation failed \n", "rpcmem", __LINE__);
  rpc__lock_trace(885);
  if (traced(type)) {
    rpc__printf("(rpc__mem_realloc) type %x - %x @ %x\n", type, static_cast<unsigned>(size), low32(resized));
    rpc__print_source(__FILE__, __LINE__);
  }
  return resized;
}

void rpc__mem_free(pointer_t block, unsigned32 type) {
  if (traced(type)) {
    rpc__printf("(rpc__mem_free) type %x @ %x\n", type, low32(block));
    rpc__print_source(__FILE__, __LINE__);
  }
  rpc__lock_trace(886);
  free(block);
  rpc__lock_trace(887);
}

void rpc__mem_give_back(void) {
  rpc_g_mem_give_back_pages();
}
