/* The endpoint-map interface (v3.0) as its clients use it: the entry and
 * lookup-position types, the type and offset vectors, the client entry
 * vector and the seven client stubs. The description itself, with the
 * mapper's well-known endpoints, is rpc/epif.h. */
#ifndef RPC_NDR_EPTSTUB_H
#define RPC_NDR_EPTSTUB_H

#include "rpc/comif.h"
#include "rpc/comtwr.h"
#include "rpc/epif.h"
#include "rpc/ndr/ndrmarsh.h"
#include "rpc/ndr/stubctx.h"
#include "rpc/rpcbase.h"

RPC_BEGIN_DECLS

#define EPT_C_ANNOTATION_SIZE 64

/* One element of the mapper's database (88 bytes here: the tower pointer
 * at 16, the annotation at 24). */
typedef struct ept_entry_t {
  uuid_t object;
  twr_p_t tower;
  unsigned char annotation[EPT_C_ANNOTATION_SIZE];
} ept_entry_t, *ept_entry_p_t;

/* A lookup position the mapper keeps between calls; null starts at the
 * beginning and comes back null when nothing is left. */
typedef rpc_stub_context_handle_t ept_lookup_handle_t;

/* The stubs. Those with a status parameter return a failed start or
 * transceive there (ept_map raises it); every fault is raised. */
void ept_insert(rpc_binding_handle_t h, unsigned32 num_ents, ept_entry_t entries[], unsigned32 replace,
                unsigned32 *status);
void ept_delete(rpc_binding_handle_t h, unsigned32 num_ents, ept_entry_t entries[], unsigned32 *status);
/* Towers received come from the thread's client allocator. */
void ept_lookup(rpc_binding_handle_t h, unsigned32 inquiry_type, uuid_p_t object, rpc_if_id_p_t interface_id,
                unsigned32 vers_option, ept_lookup_handle_t *entry_handle, unsigned32 max_ents, unsigned32 *num_ents,
                ept_entry_t entries[], unsigned32 *status);
void ept_map(rpc_binding_handle_t h, uuid_p_t object, twr_p_t map_tower, ept_lookup_handle_t *entry_handle,
             unsigned32 max_towers, unsigned32 *num_towers, twr_p_t towers[], unsigned32 *status);
void ept_lookup_handle_free(rpc_binding_handle_t h, ept_lookup_handle_t *entry_handle, unsigned32 *status);
void ept_inq_object(rpc_binding_handle_t h, uuid_t *ept_object, unsigned32 *status);
void ept_mgmt_delete(rpc_binding_handle_t h, boolean32 object_speced, uuid_p_t object, twr_p_t tower,
                     unsigned32 *status);

typedef struct ept_v3_0_epv_t {
  void (*ept_insert)(rpc_binding_handle_t h, unsigned32 num_ents, ept_entry_t entries[], unsigned32 replace,
                     unsigned32 *status);
  void (*ept_delete)(rpc_binding_handle_t h, unsigned32 num_ents, ept_entry_t entries[], unsigned32 *status);
  void (*ept_lookup)(rpc_binding_handle_t h, unsigned32 inquiry_type, uuid_p_t object, rpc_if_id_p_t interface_id,
                     unsigned32 vers_option, ept_lookup_handle_t *entry_handle, unsigned32 max_ents,
                     unsigned32 *num_ents, ept_entry_t entries[], unsigned32 *status);
  void (*ept_map)(rpc_binding_handle_t h, uuid_p_t object, twr_p_t map_tower, ept_lookup_handle_t *entry_handle,
                  unsigned32 max_towers, unsigned32 *num_towers, twr_p_t towers[], unsigned32 *status);
  void (*ept_lookup_handle_free)(rpc_binding_handle_t h, ept_lookup_handle_t *entry_handle, unsigned32 *status);
  void (*ept_inq_object)(rpc_binding_handle_t h, uuid_t *ept_object, unsigned32 *status);
  void (*ept_mgmt_delete)(rpc_binding_handle_t h, boolean32 object_speced, uuid_p_t object, twr_p_t tower,
                          unsigned32 *status);
} ept_v3_0_epv_t;

extern const ept_v3_0_epv_t ept_v3_0_c_epv;

/* rpc_if_id_t at offset-vector index 1, uuid_t at 10, ept_entry_t at 17,
 * twr_t at 26. */
extern const rpc_stub_type_vector ept_v3_0_type_vector[];
extern const unsigned32 ept_v3_0_type_vector_size;
extern const unsigned32 ept_v3_0_offset_vector[];

RPC_END_DECLS

#endif
