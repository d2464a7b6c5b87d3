/* The server's context store. Both tables have 256 buckets whose first
 * entries live in the tables themselves; further entries are allocated one
 * by one and chained behind. A context bucket's head is never empty while
 * entries are chained behind it (removing the head moves the next entry
 * into it); a client bucket's head may be, and is reused by the next client
 * of its bucket.
 *
 * Every allocation a table operation needs is made before any table is
 * changed, so a failure leaves the tables as they were. */
#include "rpc/ctxcallee.h"

#include <inttypes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <atomic>

#include "rpc/combind.h"
#include "rpc/comnet.h"
#include "rpc/exc_handling.h"
#include "rpc/ndr/stubexc.h"
#include "rpc/rpcmutex.h"
#include "rpc/rpcsts.h"

namespace {

constexpr unsigned kBuckets = 256;
// Addresses in the two messages are printed at the width of a pointer.
constexpr int kAddrWidth = static_cast<int>(sizeof(void *) * 2);

struct CtxStore {
  dce_pthread_once_t once = dce_pthread_once_init;
  std::atomic<bool> inited{false};
  bool ready = false;  // the mutex exists
  dce_pthread_mutex_t mutex = nullptr;
  rpc_callee_context_t contexts[kBuckets] = {};
  rpc_callee_client_t clients[kBuckets] = {};
  uint64_t generations = 0;  // handed to new client entries
};
CtxStore store;

// What a rundown keeps of a context it removed.
struct RundownRecord {
  rpc_ctx_rundown_fn_t rundown;
  pointer_t user_context;
};

void InitOnce() { store.ready = RPC_MUTEX_INIT(store.mutex) == 0; }

// Sets the module up on first use; false when the mutex could not be made.
bool Init() {
  if (!store.inited.load(std::memory_order_acquire)) {
    dce_pthread_once(&store.once, InitOnce);
    store.inited.store(true, std::memory_order_release);
  }
  return store.ready;
}

// True once the module exists: before that no context or client can.
bool Exists() { return store.inited.load(std::memory_order_acquire) && store.ready; }

void Lock() { RPC_MUTEX_LOCK(store.mutex); }
void Unlock() { RPC_MUTEX_UNLOCK(store.mutex); }

[[noreturn]] void UnlockAndRaise(unsigned32 status) {
  Unlock();
  rpc__stub_raise(status);
}

bool IsNil(const uuid_t &u) {
  static const uuid_t kNil = {};
  return memcmp(&u, &kNil, sizeof u) == 0;
}

unsigned ContextBucket(const uuid_t &u) {
  unsigned32 status;
  return uuid_hash(&u, &status) & 0xffu;
}

unsigned ClientBucket(rpc_client_handle_t client) {
  return static_cast<unsigned>((reinterpret_cast<uintptr_t>(client) >> 4) & 0xffu);
}

// The context entered under u, or null; *prev gets the entry before it in
// its bucket (null for the head). Mutex held.
rpc_callee_context_t *FindContext(const uuid_t &u, rpc_callee_context_t **prev) {
  rpc_callee_context_t *head = &store.contexts[ContextBucket(u)];
  if (IsNil(head->uuid)) return nullptr;
  rpc_callee_context_t *before = nullptr;
  for (rpc_callee_context_t *c = head; c; before = c, c = c->next_in_bucket) {
    if (memcmp(&c->uuid, &u, sizeof u) == 0) {
      if (prev) *prev = before;
      return c;
    }
  }
  return nullptr;
}

rpc_callee_client_t *FindClient(rpc_client_handle_t client) {
  for (rpc_callee_client_t *e = &store.clients[ClientBucket(client)]; e; e = e->next_in_bucket)
    if (e->client == client) return e;
  return nullptr;
}

// An entry for the client with no contexts, holds or waiting rundowns;
// its bucket links stay.
void SetClient(rpc_callee_client_t *entry, rpc_client_handle_t client, dce_pthread_cond_t cond) {
  entry->client = client;
  entry->count = 0;
  entry->first = entry->last = nullptr;
  entry->ref_count = 0;
  entry->cond = cond;
  entry->rundowns_waiting = 0;
}

// A new entry for the client, with no contexts and no holds: the bucket's
// head when free, else one appended to the chain. Null when there is no
// memory. Mutex held.
rpc_callee_client_t *AddClient(rpc_client_handle_t client) {
  rpc_callee_client_t *head = &store.clients[ClientBucket(client)];
  rpc_callee_client_t *entry = head->client ? static_cast<rpc_callee_client_t *>(calloc(1, sizeof *entry)) : head;
  if (!entry) return nullptr;
  dce_pthread_cond_t cond = nullptr;
  if (RPC_COND_INIT(cond) != 0) {
    if (entry != head) free(entry);
    return nullptr;
  }
  if (entry != head) {
    rpc_callee_client_t *tail = head;
    while (tail->next_in_bucket) tail = tail->next_in_bucket;
    tail->next_in_bucket = entry;
    entry->prev_in_bucket = tail;
  }
  SetClient(entry, client, cond);
  entry->generation = ++store.generations;
  return entry;
}

// Mutex held. A head keeps its chain and only becomes empty.
void FreeClient(rpc_callee_client_t *entry) {
  RPC_COND_DELETE(entry->cond);
  if (entry->prev_in_bucket) {
    entry->prev_in_bucket->next_in_bucket = entry->next_in_bucket;
    if (entry->next_in_bucket) entry->next_in_bucket->prev_in_bucket = entry->prev_in_bucket;
    free(entry);
    return;
  }
  SetClient(entry, nullptr, nullptr);
}

// An entry nobody needs any more goes: no contexts, no holds, no rundown
// waiting on its condition.
void FreeClientIfUnused(rpc_callee_client_t *entry) {
  if (entry->count == 0 && entry->ref_count == 0 && entry->rundowns_waiting == 0) FreeClient(entry);
}

// Takes the context out of its client's list and out of its bucket (prev
// as FindContext gave it). Returns the client when that was its last
// context, else null; the client entry may be freed by then, so only its
// handle may be used. Mutex held.
rpc_client_handle_t RemoveContext(rpc_callee_context_t *ctx, rpc_callee_context_t *prev) {
  rpc_callee_client_t *client = ctx->client;
  if (ctx->prev_in_client)
    ctx->prev_in_client->next_in_client = ctx->next_in_client;
  else
    client->first = ctx->next_in_client;
  if (ctx->next_in_client)
    ctx->next_in_client->prev_in_client = ctx->prev_in_client;
  else
    client->last = ctx->prev_in_client;
  rpc_client_handle_t emptied = nullptr;
  if (--client->count == 0) {
    emptied = client->client;
    FreeClientIfUnused(client);
  }

  if (prev) {
    prev->next_in_bucket = ctx->next_in_bucket;
    free(ctx);
  } else if (rpc_callee_context_t *moved = ctx->next_in_bucket) {
    // The head takes over the entry chained behind it, and the moved
    // context's client list points at its new place.
    ctx->uuid = moved->uuid;
    ctx->user_context = moved->user_context;
    ctx->rundown = moved->rundown;
    ctx->client = moved->client;
    ctx->prev_in_client = moved->prev_in_client;
    ctx->next_in_client = moved->next_in_client;
    ctx->next_in_bucket = moved->next_in_bucket;
    if (ctx->prev_in_client)
      ctx->prev_in_client->next_in_client = ctx;
    else
      ctx->client->first = ctx;
    if (ctx->next_in_client)
      ctx->next_in_client->prev_in_client = ctx;
    else
      ctx->client->last = ctx;
    free(moved);
  } else {
    memset(ctx, 0, sizeof *ctx);
  }
  return emptied;
}

// Calls a rundown routine; an exception it raises is reported and goes no
// further, so the contexts after it are still run down.
void RunRundown(rpc_ctx_rundown_fn_t routine, pointer_t user_context, const void *client_entry) {
  if (!routine) return;
  TRY
    routine(user_context);
  CATCH_ALL
    fprintf(stderr, "Exception in routine at %0*" PRIxPTR ", running down context %0*" PRIxPTR
                    " of client %0*" PRIxPTR "\n",
            kAddrWidth, reinterpret_cast<uintptr_t>(routine), kAddrWidth,
            reinterpret_cast<uintptr_t>(user_context), kAddrWidth, reinterpret_cast<uintptr_t>(client_entry));
  ENDTRY
}

// The client behind a server binding; false (with the status) when the
// protocol cannot say.
bool ClientOf(rpc_binding_handle_t binding, rpc_client_handle_t *client, unsigned32 *status) {
  *client = nullptr;
  rpc__binding_inq_client(binding, client, status);
  if (*status != rpc_s_ok) {
    *client = nullptr;
    return false;
  }
  if (!*client) {
    // A null client is the tables' mark of an empty entry.
    *status = rpc_s_invalid_binding;
    return false;
  }
  return true;
}

void Hold(rpc_binding_handle_t binding, rpc_client_handle_t *client, uint64_t *generation, unsigned32 *status) {
  if (!ClientOf(binding, client, status)) return;
  if (!Init()) rpc__stub_raise(rpc_s_no_memory);
  Lock();
  rpc_callee_client_t *entry = FindClient(*client);
  if (!entry && !(entry = AddClient(*client))) UnlockAndRaise(rpc_s_no_memory);
  entry->ref_count++;
  if (generation) *generation = entry->generation;
  Unlock();
}

// generation 0 releases a hold on whatever entry stands for the client.
void Release(rpc_client_handle_t client, uint64_t generation) {
  if (!client || !Exists()) return;
  Lock();
  rpc_callee_client_t *entry = FindClient(client);
  if (entry && (generation == 0 || entry->generation == generation) && entry->ref_count > 0) {
    if (--entry->ref_count == 0) {
      if (entry->rundowns_waiting)
        RPC_COND_BROADCAST(entry->cond);
      else
        FreeClientIfUnused(entry);
    }
  }
  Unlock();
}

}  // namespace

void rpc__ctx_create(pointer_t user_context, const uuid_t *uuid, rpc_binding_handle_t binding,
                     rpc_ctx_rundown_fn_t rundown, unsigned32 *status) {
  rpc_client_handle_t handle;
  if (!ClientOf(binding, &handle, status)) return;
  if (!Init()) rpc__stub_raise(rpc_s_no_memory);

  Lock();
  rpc_callee_client_t *client = FindClient(handle);
  const bool new_client = client == nullptr;
  if (new_client && !(client = AddClient(handle))) UnlockAndRaise(rpc_s_no_memory);
  rpc_callee_context_t *head = &store.contexts[ContextBucket(*uuid)];
  rpc_callee_context_t *ctx = head;
  if (!IsNil(head->uuid)) {
    ctx = static_cast<rpc_callee_context_t *>(calloc(1, sizeof *ctx));
    if (!ctx) {
      if (new_client) FreeClient(client);
      UnlockAndRaise(rpc_s_no_memory);
    }
    ctx->next_in_bucket = head->next_in_bucket;
    head->next_in_bucket = ctx;
  }
  ctx->uuid = *uuid;
  ctx->user_context = user_context;
  ctx->rundown = rundown;
  ctx->client = client;
  ctx->prev_in_client = client->last;
  ctx->next_in_client = nullptr;
  if (client->last)
    client->last->next_in_client = ctx;
  else
    client->first = ctx;
  client->last = ctx;
  const bool first = ++client->count == 1;
  Unlock();

  *status = rpc_s_ok;
  if (!first) return;
  rpc__network_mon(binding, handle, rpc__ctx_rundown_client, status);
  if (*status == rpc_s_ok) return;
  // Unwatched, the context would outlive its client for good: take it out
  // again (unless a call destroyed it meanwhile) and let its owner clean up.
  Lock();
  rpc_callee_context_t *prev = nullptr;
  ctx = FindContext(*uuid, &prev);
  const bool found = ctx && ctx->client->client == handle;
  const void *entry = found ? ctx->client : nullptr;
  if (found) RemoveContext(ctx, prev);
  Unlock();
  if (found) RunRundown(rundown, user_context, entry);
}

void rpc__ctx_update(pointer_t user_context, const uuid_t *uuid, unsigned32 *status) {
  *status = rpc_s_ok;
  if (!Exists()) rpc__stub_raise(rpc_s_fault_context_mismatch);
  Lock();
  rpc_callee_context_t *ctx = FindContext(*uuid, nullptr);
  if (!ctx) UnlockAndRaise(rpc_s_fault_context_mismatch);
  ctx->user_context = user_context;
  Unlock();
}

void rpc__ctx_lookup(const ndr_context_handle *wire, pointer_t *user_context, unsigned32 *status) {
  *status = rpc_s_ok;
  if (IsNil(wire->context_handle_uuid)) {
    *user_context = nullptr;
    return;
  }
  if (!Exists()) rpc__stub_raise(rpc_s_fault_context_mismatch);
  Lock();
  rpc_callee_context_t *ctx = FindContext(wire->context_handle_uuid, nullptr);
  if (!ctx) UnlockAndRaise(rpc_s_fault_context_mismatch);
  *user_context = ctx->user_context;
  Unlock();
}

void rpc__ctx_destroy(const uuid_t *uuid, rpc_binding_handle_t binding, unsigned32 *status) {
  *status = rpc_s_ok;
  if (!Exists()) rpc__stub_raise(rpc_s_fault_context_mismatch);
  Lock();
  rpc_callee_context_t *prev = nullptr;
  rpc_callee_context_t *ctx = FindContext(*uuid, &prev);
  if (!ctx) UnlockAndRaise(rpc_s_fault_context_mismatch);
  rpc_client_handle_t emptied = RemoveContext(ctx, prev);
  Unlock();
  if (emptied) rpc__network_stop_mon(binding, emptied, status);
}

void rpc__ctx_callee_to_wire(pointer_t user_context, ndr_context_handle *wire, rpc_binding_handle_t binding,
                             rpc_ctx_rundown_fn_t rundown, unsigned8 received, unsigned32 *status) {
  *status = rpc_s_ok;
  wire->context_handle_attributes = 0;
  const bool exists = received && !IsNil(wire->context_handle_uuid);
  if (!exists) {
    if (!user_context) {
      wire->context_handle_uuid = uuid_t{};
      return;
    }
    if (!uuid__create_random(&wire->context_handle_uuid)) {
      wire->context_handle_uuid = uuid_t{};
      *status = uuid_s_internal_error;
      return;
    }
    rpc__ctx_create(user_context, &wire->context_handle_uuid, binding, rundown, status);
    // The client must not be told of a context that was not kept.
    if (*status != rpc_s_ok) wire->context_handle_uuid = uuid_t{};
  } else if (!user_context) {
    // Once destroy returns the context is gone, whatever stopping the
    // watch reported: the client is told so.
    rpc__ctx_destroy(&wire->context_handle_uuid, binding, status);
    wire->context_handle_uuid = uuid_t{};
  } else {
    rpc__ctx_update(user_context, &wire->context_handle_uuid, status);
  }
}

void rpc__ctx_rundown_client(rpc_client_handle_t handle) {
  if (!handle || !Exists()) return;
  Lock();
  rpc_callee_client_t *client = FindClient(handle);
  if (!client) {
    Unlock();
    return;
  }
  while (client->ref_count != 0) {
    client->rundowns_waiting++;
    RPC_COND_WAIT(client->cond, store.mutex);
    client->rundowns_waiting--;
  }
  const void *entry = client;
  const unsigned32 n = client->count;
  if (n == 0) {
    // Nothing left to run down (another rundown took it, or only holds
    // made the entry).
    FreeClientIfUnused(client);
    Unlock();
    return;
  }
  // Every record is made before any context is removed, so running out of
  // memory leaves the contexts where they were.
  RundownRecord *records = static_cast<RundownRecord *>(malloc(n * sizeof *records));
  if (!records) {
    Unlock();
    fprintf(stderr, "Out of memory while trying to run down contexts of client %0*" PRIxPTR "\n", kAddrWidth,
            reinterpret_cast<uintptr_t>(entry));
    return;
  }
  for (unsigned32 i = 0; i < n; i++) {
    rpc_callee_context_t *first = client->first;
    records[i] = {first->rundown, first->user_context};
    rpc_callee_context_t *prev = nullptr;
    rpc_callee_context_t *ctx = FindContext(first->uuid, &prev);
    RemoveContext(ctx, prev);  // frees the client entry with its last context
  }
  Unlock();
  for (unsigned32 i = n; i-- > 0;) RunRundown(records[i].rundown, records[i].user_context, entry);
  free(records);
}

void rpc__ctx_client_hold(rpc_binding_handle_t binding, unsigned32 *status) {
  rpc_client_handle_t client;
  Hold(binding, &client, nullptr, status);
}

void rpc__ctx_client_hold_handle(rpc_binding_handle_t binding, rpc_client_handle_t *client, unsigned32 *status) {
  Hold(binding, client, nullptr, status);
}

void rpc__ctx_client_hold_tagged(rpc_binding_handle_t binding, rpc_client_handle_t *client, uint64_t *generation,
                                 unsigned32 *status) {
  *generation = 0;
  Hold(binding, client, generation, status);
}

void rpc__ctx_client_release(rpc_binding_handle_t binding, unsigned32 *status) {
  rpc_client_handle_t client;
  if (!ClientOf(binding, &client, status)) return;
  Release(client, 0);
}

void rpc__ctx_client_release_handle(pointer_t, rpc_client_handle_t client) { Release(client, 0); }

void rpc__ctx_client_release_tagged(rpc_client_handle_t client, uint64_t generation) {
  // A tag of 0 names no entry (entries count from 1).
  if (generation) Release(client, generation);
}

int rpc__ctx_inq_client(rpc_client_handle_t client, unsigned32 *contexts, unsigned32 *holds,
                        unsigned32 *rundowns_waiting) {
  *contexts = *holds = *rundowns_waiting = 0;
  if (!client || !Exists()) return 0;
  Lock();
  rpc_callee_client_t *entry = FindClient(client);
  if (entry) {
    *contexts = entry->count;
    *holds = entry->ref_count;
    *rundowns_waiting = entry->rundowns_waiting;
  }
  Unlock();
  return entry ? 1 : 0;
}
