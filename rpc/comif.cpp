/* Interface identifiers and their version rules, and the registry of
 * served interfaces: 31 buckets by the hash of the interface UUID, each a
 * list of interface entries in registration order, each entry with its
 * default manager vector and a list of per-type manager vectors. */
#include "rpc/comif.h"

#include <string.h>

#include "rpc/combind.h"
#include "rpc/comlist.h"
#include "rpc/cominit.h"
#include "rpc/comnaf.h"
#include "rpc/comnet.h"
#include "rpc/rpcmem.h"
#include "rpc/rpcmutex.h"
#include "rpc/rpcstr.h"
#include "rpc/rpcsts.h"

void rpc_if_inq_id(rpc_if_rep_p_t ifspec, rpc_if_id_t *if_id, unsigned32 *status) {
  *status = rpc_s_coding_error;
  RPC_VERIFY_INIT();
  if_id->uuid = ifspec->id;
  if_id->vers_major = static_cast<unsigned16>(ifspec->vers & 0xffff);
  if_id->vers_minor = static_cast<unsigned16>(ifspec->vers >> 16);
  *status = rpc_s_ok;
}

boolean32 rpc__if_id_compare(const rpc_if_id_t *reference, const rpc_if_id_t *candidate,
                             unsigned32 version_option, unsigned32 *status) {
  if (!uuid_equal(&reference->uuid, &candidate->uuid, status)) return FALSE;
  switch (version_option) {
    case rpc_c_vers_all:
      return TRUE;
    case rpc_c_vers_compatible:
      return reference->vers_major == candidate->vers_major && reference->vers_minor <= candidate->vers_minor;
    case rpc_c_vers_exact:
      return reference->vers_major == candidate->vers_major && reference->vers_minor == candidate->vers_minor;
    case rpc_c_vers_major_only:
      return reference->vers_major == candidate->vers_major;
    case rpc_c_vers_upto:
      return candidate->vers_major < reference->vers_major ||
             (candidate->vers_major == reference->vers_major &&
              candidate->vers_minor <= reference->vers_minor);
    default:
      return FALSE;
  }
}


extern "C" {
const uuid_t rpc_g_mgmt_if_uuid = {0xafa8bd80, 0x7d8a, 0x11c9, 0xbe, 0xf4, {0x08, 0x00, 0x2b, 0x10, 0x29, 0x89}};
}

namespace {

/* Entry and type-entry flags. */
constexpr unsigned32 kMepvCopied = 0x1;
constexpr unsigned32 kInternal = 0x2;

struct IfEntry {
  rpc_list_t link;
  rpc_if_rep_p_t if_spec;
  pointer_t default_mepv;
  unsigned32 flags;
  rpc_list_t type_info_list;
};

struct TypeEntry {
  rpc_list_t link;
  uuid_t type;
  pointer_t mepv;
  unsigned32 flags;
};

struct IfRegistry {
  dce_pthread_mutex_t mutex = nullptr;
  rpc_list_t buckets[RPC_C_IF_RGY_BUCKETS] = {};
};
IfRegistry &rgy() {
  static IfRegistry registry;
  return registry;
}

bool is_nil_type(const uuid_t *type) {
  unsigned32 status;
  return !type || uuid_is_nil(type, &status);
}

bool uuids_equal(const uuid_t *a, const uuid_t *b) {
  unsigned32 status;
  return uuid_equal(a, b, &status) != 0;
}

/* The bucket of a UUID, or false with the hash's failure. */
bool bucket_of(const uuid_t *uuid, unsigned32 *bucket, unsigned32 *status) {
  unsigned16 hash = uuid_hash(uuid, status);
  if (*status != rpc_s_ok) return false;
  *bucket = hash % RPC_C_IF_RGY_BUCKETS;
  return true;
}

void free_mepv(pointer_t mepv, unsigned32 flags) {
  if (mepv && (flags & kMepvCopied)) rpc__mem_free(mepv, RPC_C_MEM_MGR_EPV);
}

bool entry_matches_exactly(const IfEntry *e, const rpc_if_rep_t *ifspec) {
  return uuids_equal(&e->if_spec->id, &ifspec->id) && e->if_spec->vers == ifspec->vers;
}

/* The interface UUID is the one asked, the major version equal and the
 * minor version at least the one asked. */
bool entry_serves(const IfEntry *e, const uuid_t *if_uuid, unsigned32 if_version) {
  unsigned32 vers = e->if_spec->vers;
  return uuids_equal(&e->if_spec->id, if_uuid) && (vers & 0xffff) == (if_version & 0xffff) &&
         (vers >> 16) >= (if_version >> 16);
}

TypeEntry *find_type(IfEntry *e, const uuid_t *type) {
  for (TypeEntry *t = RPC_LIST_FIRST(e->type_info_list, TypeEntry *); t; t = RPC_LIST_NEXT(t, TypeEntry *))
    if (uuids_equal(&t->type, type)) return t;
  return nullptr;
}

/* Removes the entry's managers for the type: null every manager, nil the
 * default one, any other that type's. */
unsigned32 remove_managers(IfEntry *e, const uuid_t *type) {
  if (!type) {
    free_mepv(e->default_mepv, e->flags);
    e->default_mepv = nullptr;
    e->flags &= ~kMepvCopied;
    while (TypeEntry *t = RPC_LIST_FIRST(e->type_info_list, TypeEntry *)) {
      rpc__list_remove(&e->type_info_list, t);
      free_mepv(t->mepv, t->flags);
      rpc__mem_free(t, RPC_C_MEM_IF_TYPE_INFO);
    }
    return rpc_s_ok;
  }
  if (is_nil_type(type)) {
    if (!e->default_mepv) return rpc_s_unknown_mgr_type;
    free_mepv(e->default_mepv, e->flags);
    e->default_mepv = nullptr;
    e->flags &= ~kMepvCopied;
    return rpc_s_ok;
  }
  TypeEntry *t = find_type(e, type);
  if (!t) return rpc_s_unknown_mgr_type;
  rpc__list_remove(&e->type_info_list, t);
  free_mepv(t->mepv, t->flags);
  rpc__mem_free(t, RPC_C_MEM_IF_TYPE_INFO);
  return rpc_s_ok;
}

/* Unlinks and frees an entry that serves nothing any more. */
void drop_if_empty(rpc_list_t *bucket, IfEntry *e) {
  if (e->default_mepv || !RPC_LIST_EMPTY(e->type_info_list)) return;
  rpc__list_remove(bucket, e);
  rpc__mem_free(e, RPC_C_MEM_IF_RGY_ENTRY);
}

}  // namespace

void rpc__if_init(unsigned32 *status) {
  RPC_MUTEX_INIT(rgy().mutex);
  *status = rpc_s_ok;
}

void rpc__if_fork_handler(unsigned32 stage) {
  if (stage != 3) return;
  for (rpc_list_t &bucket : rgy().buckets) RPC_LIST_INIT(bucket);
}

void rpc_server_register_if(rpc_if_rep_p_t ifspec, const uuid_t *mgr_type_uuid, pointer_t mgr_epv,
                            unsigned32 *status) {
  rpc__server_register_if_int(ifspec, mgr_type_uuid, mgr_epv, FALSE, status);
}

void rpc__server_register_if_int(rpc_if_rep_p_t ifspec, const uuid_t *mgr_type_uuid, pointer_t mgr_epv,
                                 boolean32 internal, unsigned32 *status) {
  *status = rpc_s_coding_error;
  RPC_VERIFY_INIT();
  if (ifspec->ifspec_vers != 1) {
    *status = rpc_s_wrong_ifspec_version;
    return;
  }
  if (ifspec->stub_rtl_if_vers > 2) {
    *status = rpc_s_unsupported_stub_version;
    return;
  }
  pointer_t mepv;
  unsigned32 mepv_flags = 0;
  if (mgr_epv) {
    size_t size = sizeof(pointer_t) * ifspec->opcnt;
    mepv = rpc__mem_alloc(size, RPC_C_MEM_MGR_EPV);
    memcpy(mepv, mgr_epv, size);
    mepv_flags = kMepvCopied;
  } else if (ifspec->manager_epv) {
    mepv = ifspec->manager_epv;
  } else {
    *status = rpc_s_no_mgr_epv;
    return;
  }
  unsigned32 index;
  if (!bucket_of(&ifspec->id, &index, status)) {
    free_mepv(mepv, mepv_flags);
    return;
  }
  rpc_list_t *bucket = &rgy().buckets[index];
  RPC_MUTEX_LOCK(rgy().mutex);
  IfEntry *entry = RPC_LIST_FIRST(*bucket, IfEntry *);
  while (entry && !entry_matches_exactly(entry, ifspec)) entry = RPC_LIST_NEXT(entry, IfEntry *);
  bool created = false;
  if (!entry) {
    entry = static_cast<IfEntry *>(rpc__mem_alloc(sizeof(IfEntry), RPC_C_MEM_IF_RGY_ENTRY));
    entry->if_spec = ifspec;
    entry->flags = internal ? kInternal : 0;
    rpc__list_add_tail(bucket, entry);
    created = true;
  }
  *status = rpc_s_ok;
  if (is_nil_type(mgr_type_uuid)) {
    if (entry->default_mepv) {
      *status = rpc_s_type_already_registered;
    } else {
      entry->default_mepv = mepv;
      entry->flags |= mepv_flags;
    }
  } else if (find_type(entry, mgr_type_uuid)) {
    *status = rpc_s_type_already_registered;
  } else {
    auto *type = static_cast<TypeEntry *>(rpc__mem_alloc(sizeof(TypeEntry), RPC_C_MEM_IF_TYPE_INFO));
    type->type = *mgr_type_uuid;
    type->mepv = mepv;
    type->flags = mepv_flags;
    rpc__list_add_tail(&entry->type_info_list, type);
  }
  if (*status == rpc_s_type_already_registered) {
    if (created) {
      rpc__list_remove(bucket, entry);
      rpc__mem_free(entry, RPC_C_MEM_IF_RGY_ENTRY);
    }
    free_mepv(mepv, mepv_flags);
  }
  RPC_MUTEX_UNLOCK(rgy().mutex);
}

void rpc_server_unregister_if(rpc_if_rep_p_t ifspec, const uuid_t *mgr_type_uuid, unsigned32 *status) {
  rpc_if_rep_p_t found;
  rpc__server_unregister_if_int(ifspec, mgr_type_uuid, &found, status);
}

void rpc__server_unregister_if_int(rpc_if_rep_p_t ifspec, const uuid_t *mgr_type_uuid,
                                   rpc_if_rep_p_t *found_ifspec, unsigned32 *status) {
  *status = rpc_s_coding_error;
  RPC_VERIFY_INIT();
  if (ifspec) {
    unsigned32 index;
    if (!bucket_of(&ifspec->id, &index, status)) return;
    rpc_list_t *bucket = &rgy().buckets[index];
    RPC_MUTEX_LOCK(rgy().mutex);
    IfEntry *entry = RPC_LIST_FIRST(*bucket, IfEntry *);
    while (entry && ((entry->flags & kInternal) || !entry_matches_exactly(entry, ifspec)))
      entry = RPC_LIST_NEXT(entry, IfEntry *);
    if (!entry) {
      *status = rpc_s_unknown_if;
    } else {
      if (found_ifspec) *found_ifspec = entry->if_spec;
      *status = remove_managers(entry, mgr_type_uuid);
      if (*status == rpc_s_ok) drop_if_empty(bucket, entry);
    }
    RPC_MUTEX_UNLOCK(rgy().mutex);
    return;
  }
  bool any = false;
  RPC_MUTEX_LOCK(rgy().mutex);
  for (rpc_list_t &bucket : rgy().buckets) {
    IfEntry *entry = RPC_LIST_FIRST(bucket, IfEntry *);
    while (entry) {
      IfEntry *next = RPC_LIST_NEXT(entry, IfEntry *);
      if (!(entry->flags & kInternal)) {
        unsigned32 removed = remove_managers(entry, mgr_type_uuid);
        if (removed != rpc_s_ok && removed != rpc_s_unknown_mgr_type) {
          RPC_MUTEX_UNLOCK(rgy().mutex);
          *status = removed;
          return;
        }
        any = any || removed == rpc_s_ok;
        drop_if_empty(&bucket, entry);
      }
      entry = next;
    }
  }
  RPC_MUTEX_UNLOCK(rgy().mutex);
  *status = any ? rpc_s_ok : rpc_s_unknown_mgr_type;
}

void rpc__if_lookup(const uuid_t *if_uuid, unsigned32 if_version, const uuid_t *type, unsigned16 *ihint,
                    rpc_if_rep_p_t *ifspec, pointer_t *sepv, pointer_t *mgr_epv, unsigned32 *status) {
  unsigned32 hint = *ihint;
  bool hinted = hint != RPC_C_INVALID_IHINT && (hint & 0xff) < RPC_C_IF_RGY_BUCKETS;
  unsigned32 index;
  if (hinted) {
    index = hint & 0xff;
  } else if (!bucket_of(if_uuid, &index, status)) {
    return;
  }
  rpc_list_t &bucket = rgy().buckets[index];
  RPC_MUTEX_LOCK(rgy().mutex);
  IfEntry *entry = nullptr;
  unsigned32 position = 0;
  if (hinted) {
    unsigned32 steps = (hint >> 8) > 0 ? (hint >> 8) - 1 : 0;
    IfEntry *e = RPC_LIST_FIRST(bucket, IfEntry *);
    unsigned32 taken = 0;
    while (e && taken < steps) {
      e = RPC_LIST_NEXT(e, IfEntry *);
      taken++;
    }
    if (e && entry_serves(e, if_uuid, if_version)) {
      entry = e;
      position = taken + 1;
    }
  }
  if (!entry) {
    unsigned32 pos = 1;
    for (IfEntry *e = RPC_LIST_FIRST(bucket, IfEntry *); e; e = RPC_LIST_NEXT(e, IfEntry *), pos++) {
      if (entry_serves(e, if_uuid, if_version)) {
        entry = e;
        position = pos;
        break;
      }
    }
  }
  if (!entry) {
    RPC_MUTEX_UNLOCK(rgy().mutex);
    *ihint = RPC_C_INVALID_IHINT;
    *status = rpc_s_unknown_if;
    return;
  }
  pointer_t mepv = nullptr;
  if (is_nil_type(type)) {
    if (mgr_epv && !entry->default_mepv) {
      RPC_MUTEX_UNLOCK(rgy().mutex);
      *ihint = RPC_C_INVALID_IHINT;
      *status = rpc_s_unknown_mgr_type;
      return;
    }
    mepv = entry->default_mepv;
  } else {
    TypeEntry *t = find_type(entry, type);
    if (!t) {
      RPC_MUTEX_UNLOCK(rgy().mutex);
      *ihint = RPC_C_INVALID_IHINT;
      *status = rpc_s_unknown_mgr_type;
      /* Management calls reach the management manager whatever the
       * object's type. */
      if (uuids_equal(if_uuid, &rpc_g_mgmt_if_uuid))
        rpc__if_lookup(if_uuid, if_version, nullptr, ihint, ifspec, sepv, mgr_epv, status);
      return;
    }
    mepv = t->mepv;
  }
  if (ifspec) *ifspec = entry->if_spec;
  if (sepv) *sepv = entry->if_spec->server_epv;
  if (mgr_epv) *mgr_epv = mepv;
  *ihint = static_cast<unsigned16>(index | (position & 0xff) << 8);
  *status = rpc_s_ok;
  RPC_MUTEX_UNLOCK(rgy().mutex);
}

void rpc_server_inq_if(rpc_if_rep_p_t ifspec, const uuid_t *mgr_type_uuid, pointer_t *mgr_epv,
                       unsigned32 *status) {
  *status = rpc_s_coding_error;
  RPC_VERIFY_INIT();
  unsigned16 hint = RPC_C_INVALID_IHINT;
  rpc__if_lookup(&ifspec->id, ifspec->vers, mgr_type_uuid, &hint, nullptr, nullptr, mgr_epv, status);
}

void rpc_if_id_vector_free(rpc_if_id_vector_p_t *vector, unsigned32 *status) {
  *status = rpc_s_coding_error;
  RPC_VERIFY_INIT();
  if (!vector) {
    *status = rpc_s_invalid_arg;
    return;
  }
  if (*vector) {
    for (unsigned32 i = 0; i < (*vector)->count; i++)
      if ((*vector)->if_id[i]) rpc__mem_free((*vector)->if_id[i], RPC_C_MEM_IF_ID);
    rpc__mem_free(*vector, RPC_C_MEM_IF_ID_VECTOR);
    *vector = nullptr;
  }
  *status = rpc_s_ok;
}

void rpc__if_mgmt_inq_if_ids(rpc_if_id_vector_p_t *vector, unsigned32 *status) {
  /* Counted and filled under one hold of the mutex, so the fill matches
   * the count whatever other threads register meanwhile. */
  RPC_MUTEX_LOCK(rgy().mutex);
  unsigned32 count = 0;
  for (rpc_list_t &bucket : rgy().buckets)
    for (IfEntry *e = RPC_LIST_FIRST(bucket, IfEntry *); e; e = RPC_LIST_NEXT(e, IfEntry *))
      if (!(e->flags & kInternal)) count++;
  if (count == 0) {
    RPC_MUTEX_UNLOCK(rgy().mutex);
    *vector = nullptr;
    *status = rpc_s_no_interfaces;
    return;
  }
  auto *v = static_cast<rpc_if_id_vector_p_t>(rpc__mem_alloc(
      offsetof(rpc_if_id_vector_t, if_id) + sizeof(rpc_if_id_p_t) * count, RPC_C_MEM_IF_ID_VECTOR));
  v->count = count;
  unsigned32 i = 0;
  for (rpc_list_t &bucket : rgy().buckets) {
    for (IfEntry *e = RPC_LIST_FIRST(bucket, IfEntry *); e; e = RPC_LIST_NEXT(e, IfEntry *)) {
      if (e->flags & kInternal) continue;
      auto *id = static_cast<rpc_if_id_p_t>(rpc__mem_alloc(sizeof(rpc_if_id_t), RPC_C_MEM_IF_ID));
      id->uuid = e->if_spec->id;
      id->vers_major = static_cast<unsigned16>(e->if_spec->vers & 0xffff);
      id->vers_minor = static_cast<unsigned16>(e->if_spec->vers >> 16);
      v->if_id[i++] = id;
    }
  }
  RPC_MUTEX_UNLOCK(rgy().mutex);
  *vector = v;
  *status = rpc_s_ok;
}

void rpc__if_inq_endpoint(rpc_if_rep_p_t ifspec, unsigned32 protseq_id, unsigned_char_p_t *endpoint,
                          unsigned32 *status) {
  const rpc_endpoint_vector_t &endpoints = ifspec->endpoint_vector;
  for (unsigned32 i = 0; i < endpoints.count; i++) {
    const rpc_endpoint_vector_elt_t &pair = endpoints.endpoint_vector_elt[i];
    unsigned32 id = rpc__network_protseq_id_from_name(pair.rpc_protseq, status);
    if (*status == rpc_s_protseq_not_supported) continue;
    if (*status != rpc_s_ok) return;
    if (id != protseq_id) continue;
    /* The endpoint text as a string binding reads it (escapes removed). */
    const char *text = pair.endpoint ? reinterpret_cast<const char *>(pair.endpoint) : "";
    size_t n = strlen(text);
    auto *bracketed = static_cast<unsigned char *>(rpc__mem_alloc(n + 3, RPC_C_MEM_STRING));
    bracketed[0] = '[';
    memcpy(bracketed + 1, text, n);
    bracketed[n + 1] = ']';
    bracketed[n + 2] = '\0';
    rpc_string_binding_parse(bracketed, nullptr, nullptr, nullptr, endpoint, nullptr, status);
    unsigned32 free_status;
    rpc_string_free(&bracketed, &free_status);
    return;
  }
  *status = rpc_s_endpoint_not_found;
}

void rpc__if_set_wk_endpoint(rpc_if_rep_p_t ifspec, struct rpc_addr_t **addr, unsigned32 *status) {
  unsigned_char_p_t endpoint = nullptr;
  rpc__if_inq_endpoint(ifspec, (*addr)->rpc_protseq_id, &endpoint, status);
  if (*status != rpc_s_ok) return;
  rpc__naf_addr_set_endpoint(endpoint, addr, status);
  unsigned32 free_status;
  rpc_string_free(&endpoint, &free_status);
}
