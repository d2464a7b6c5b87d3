/* The object registry: 31 buckets by the hash of the object UUID, each a
 * list of {object, type} entries appended at the tail. */
#include "rpc/comobj.h"

#include <atomic>

#include "rpc/comlist.h"
#include "rpc/cominit.h"
#include "rpc/rpcmem.h"
#include "rpc/rpcmutex.h"
#include "rpc/rpcsts.h"

namespace {

constexpr unsigned32 kBuckets = 31;

struct ObjEntry {
  rpc_list_t link;
  uuid_t object;
  uuid_t type;
};

struct ObjRegistry {
  dce_pthread_mutex_t mutex = nullptr;
  rpc_list_t buckets[kBuckets] = {};
  std::atomic<rpc_object_inq_fn_t> inq_fn{nullptr};
};
ObjRegistry &rgy() {
  static ObjRegistry registry;
  return registry;
}

bool is_nil(const uuid_t *uuid) {
  unsigned32 status;
  return !uuid || uuid_is_nil(uuid, &status);
}

ObjEntry *find(rpc_list_t &bucket, const uuid_t *object) {
  unsigned32 status;
  for (ObjEntry *e = RPC_LIST_FIRST(bucket, ObjEntry *); e; e = RPC_LIST_NEXT(e, ObjEntry *))
    if (uuid_equal(&e->object, object, &status)) return e;
  return nullptr;
}

rpc_list_t *bucket_of(const uuid_t *object, unsigned32 *status) {
  unsigned16 hash = uuid_hash(object, status);
  return *status == rpc_s_ok ? &rgy().buckets[hash % kBuckets] : nullptr;
}

}  // namespace

void rpc__obj_init(unsigned32 *status) {
  RPC_MUTEX_INIT(rgy().mutex);
  *status = rpc_s_ok;
}

void rpc__obj_fork_handler(unsigned32 stage) {
  if (stage != 3) return;
  rgy().inq_fn = nullptr;
  for (rpc_list_t &bucket : rgy().buckets) RPC_LIST_INIT(bucket);
}

void rpc_object_set_type(uuid_t *object, uuid_t *type, unsigned32 *status) {
  *status = rpc_s_coding_error;
  RPC_VERIFY_INIT();
  if (is_nil(object)) {
    *status = rpc_s_invalid_object;
    return;
  }
  rpc_list_t *bucket = bucket_of(object, status);
  if (!bucket) return;
  RPC_MUTEX_LOCK(rgy().mutex);
  ObjEntry *entry = find(*bucket, object);
  *status = rpc_s_ok;
  if (is_nil(type)) {
    if (entry) {
      rpc__list_remove(bucket, entry);
      rpc__mem_free(entry, RPC_C_MEM_OBJ_RGY_ENTRY);
    }
  } else if (entry && uuid_equal(&entry->type, type, status)) {
    *status = rpc_s_already_registered;
  } else {
    if (!entry) {
      entry = static_cast<ObjEntry *>(rpc__mem_alloc(sizeof(ObjEntry), RPC_C_MEM_OBJ_RGY_ENTRY));
      entry->object = *object;
      rpc__list_add_tail(bucket, entry);
    }
    entry->type = *type;
    *status = rpc_s_ok;
  }
  RPC_MUTEX_UNLOCK(rgy().mutex);
}

void rpc_object_inq_type(uuid_t *object, uuid_t *type, unsigned32 *status) {
  *status = rpc_s_coding_error;
  RPC_VERIFY_INIT();
  if (is_nil(object)) {
    if (type) uuid_create_nil(type, status);
    *status = rpc_s_ok;
    return;
  }
  rpc_list_t *bucket = bucket_of(object, status);
  if (!bucket) return;
  RPC_MUTEX_LOCK(rgy().mutex);
  if (ObjEntry *entry = find(*bucket, object)) {
    if (type) *type = entry->type;
    RPC_MUTEX_UNLOCK(rgy().mutex);
    *status = rpc_s_ok;
    return;
  }
  RPC_MUTEX_UNLOCK(rgy().mutex);
  rpc_object_inq_fn_t fn = rgy().inq_fn;
  if (!fn) {
    if (type) uuid_create_nil(type, status);
    *status = rpc_s_object_not_found;
    return;
  }
  fn(object, type, status);
  if (*status == rpc_s_object_not_found && type) {
    unsigned32 nil_status;
    uuid_create_nil(type, &nil_status);
  }
}

void rpc_object_set_inq_fn(rpc_object_inq_fn_t fn, unsigned32 *status) {
  *status = rpc_s_coding_error;
  RPC_VERIFY_INIT();
  rgy().inq_fn = fn;
  *status = rpc_s_ok;
}
