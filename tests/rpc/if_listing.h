// Reading an interface listing (as the management inquiry hands it out) in
// the tests: how often it names one interface version.
#ifndef TESTS_RPC_IF_LISTING_H
#define TESTS_RPC_IF_LISTING_H

#include "rpc/comif.h"
#include "rpc/uuid.h"

namespace rpctest {

// The entries of the listing naming interface `id` at version major.minor.
inline unsigned listed(const rpc_if_id_vector_t *ids, const uuid_t &id, unsigned16 major, unsigned16 minor) {
  unsigned count = 0;
  for (unsigned32 i = 0; i < ids->count; i++) {
    const rpc_if_id_t *entry = ids->if_id[i];
    unsigned32 st;
    if (uuid_equal(&entry->uuid, &id, &st) &&
        entry->vers_major == major && entry->vers_minor == minor)
      count++;
  }
  return count;
}

}  // namespace rpctest

#endif
