/* Typed memory of the runtime: every allocation names a memory type (what
 * the block is for; it selects nothing but the memory trace). Running out of
 * memory ends the process with the fatal report, so no caller handles a
 * failed allocation. Also, for C++, the objects kept until the process
 * ends. */
#ifndef RPC_RPCMEM_H
#define RPC_RPCMEM_H

#include "rpc/rpcbase.h"

RPC_BEGIN_DECLS

/* Memory types of the core; other modules name theirs. */
#define RPC_C_MEM_STRING 52
#define RPC_C_MEM_THREAD_CONTEXT 57
#define RPC_C_MEM_CTHREAD_POOL 74
#define RPC_C_MEM_CTHREAD_CTBL 75
#define RPC_C_MEM_CTHREAD_QETBL 76

/* A zero-filled block; never null. */
pointer_t rpc__mem_alloc(size_t size, unsigned32 type);
/* The block resized (content kept, growth not zeroed); never null. */
pointer_t rpc__mem_realloc(pointer_t block, size_t size, unsigned32 type);
void rpc__mem_free(pointer_t block, unsigned32 type);
/* Hands the allocator's free pages back to the system: a module that gave
 * back much memory at once calls it, so that a process's resident memory
 * falls again after a peak. It may walk the whole heap: the caller holds
 * none of its locks. Where the C library cannot, it does nothing. */
void rpc__mem_give_back(void);
/* What rpc__mem_give_back asks of the C library (glibc's trim); a test
 * puts its own routine in its place to see when the system is asked. */
extern void (*rpc_g_mem_give_back_pages)(void);

RPC_END_DECLS

#ifdef __cplusplus
#include <new>

/* An object of the runtime that lasts until the process ends: built in
 * static storage of its own (by its first use, as a function's static) and
 * never destroyed. The tables that the runtime's threads reach are kept so:
 * a process's exit runs the destructors of static objects while its
 * listeners, timer, receivers, call threads and callers on other threads
 * still run. Built in place, without an allocation of its own: a first use
 * while the heap is out of memory fails only where the object's own
 * constructor would. */
template <typename T>
class rpc_kept_t {
 public:
  rpc_kept_t() { ::new (static_cast<void *>(bytes_)) T(); }
  rpc_kept_t(const rpc_kept_t &) = delete;
  rpc_kept_t &operator=(const rpc_kept_t &) = delete;
  T &operator*() { return *std::launder(reinterpret_cast<T *>(bytes_)); }
  T *operator->() { return &**this; }

 private:
  alignas(T) unsigned char bytes_[sizeof(T)];
};
#endif

#endif
