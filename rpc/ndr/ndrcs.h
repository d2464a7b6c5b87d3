/* Characters of a code-set type: converted from the local code set to the
 * network code set while they are sent and back while they are received,
 * by routines the stub supplies (four per type, from the type's routine
 * group g in the state's routine vector: g the network size, g + 1 the
 * conversion to the network form, g + 2 the local size, g + 3 the
 * conversion from the network form).
 *
 * A conversion may change how many elements an array has, and the array's
 * size and length travel in other parameters or fields, possibly before
 * it. So a list that holds such arrays carries a shadow, one record per
 * parameter (parameter k: record k - 1) or per field that takes an offset
 * slot (field k: record k - 1). The sending side fills it by a look-ahead
 * walk before the list is written and sends the size and length fields
 * from it; the receiving side fills it while it reads and writes the local
 * counts back into those fields when the list ends. */
#ifndef RPC_NDR_NDRCS_H
#define RPC_NDR_NDRCS_H

#include "rpc/ndr/ndrmarsh.h"

RPC_BEGIN_DECLS

/* One record of a shadow. */
typedef struct rpc_ndr_cs_shadow_t {
  unsigned8 converted;   /* value is a stub-memory buffer of converted data */
  unsigned32 conversion; /* receiving side: a conformant array's conversion type */
  uintptr_t value;       /* a size or length, or the address of the data to send */
} rpc_ndr_cs_shadow_t;

/* The code-set tags a stub makes reachable from its state. */
typedef struct rpc_ndr_cs_tags_t {
  unsigned32 *send;    /* the tag of the code set data is sent in */
  unsigned32 *receive; /* the tag of the code set received data is in */
} rpc_ndr_cs_tags_t;

/* Conversion types of the local-size routine. */
#define NDR_CS_NO_CONVERT 0      /* the network data is the local data */
#define NDR_CS_IN_PLACE 1        /* read into the local array, converted there */
#define NDR_CS_NEW_BUFFER 2      /* read into a temporary, converted from it */

/* g: network size of local_count local characters; a non-zero *convert
 * means they must be converted into a new buffer. */
typedef void (*rpc_ndr_cs_net_size_fn_t)(rpc_binding_handle_t binding, unsigned32 tag, unsigned32 local_count,
                                         unsigned32 *convert, unsigned32 *network_count, unsigned32 *status);
/* g + 1: converts local_count local characters into network. */
typedef void (*rpc_ndr_cs_to_net_fn_t)(rpc_binding_handle_t binding, unsigned32 tag, const void *local,
                                       unsigned32 local_count, void *network, unsigned32 *network_length,
                                       unsigned32 *status);
/* g + 2: the conversion type and local count of network_count characters. */
typedef void (*rpc_ndr_cs_local_size_fn_t)(rpc_binding_handle_t binding, unsigned32 tag, unsigned32 network_count,
                                           unsigned32 *conversion, unsigned32 *local_count, unsigned32 *status);
/* g + 3: converts network_length network characters into at most
 * local_capacity local ones. */
typedef void (*rpc_ndr_cs_from_net_fn_t)(rpc_binding_handle_t binding, unsigned32 tag, const void *network,
                                         unsigned32 network_length, unsigned32 local_capacity, void *local,
                                         unsigned32 *local_length, unsigned32 *status);

/* ---- Sending side. Positions are type-vector addresses; a cursor moves
 * past the entry it read. A routine's non-zero status stays in the state's
 * status word and raises 0x16c9a080. ---- */
/* The shadow of a parameter list (walk from just after code 53's word,
 * parameter number param) and of a structure's field list. */
void rpc__ndr_cs_param_shadow(const unsigned8 *list, unsigned32 param, unsigned32 count,
                              rpc_ndr_cs_shadow_t **shadow, rpc_ss_marsh_state_t *state);
void rpc__ndr_cs_struct_shadow(pointer_t address, unsigned32 type, unsigned32 count, unsigned32 index,
                               const unsigned8 *list, rpc_ndr_cs_shadow_t **shadow, rpc_ss_marsh_state_t *state);
/* Converts one array of a list into its record (its sizes into theirs). */
void rpc__ndr_cs_convert_array(pointer_t struct_addr, const unsigned32 *offsets, unsigned32 slot,
                               rpc_ndr_cs_shadow_t *shadow, unsigned32 record, const unsigned8 **cursor,
                               rpc_ss_marsh_state_t *state);
void rpc__ndr_marshall_cs_array(pointer_t address, rpc_ndr_cs_shadow_t *shadow, unsigned32 index,
                                unsigned32 conformance_written, const unsigned8 **cursor, rpc_ss_marsh_state_t *state);
void rpc__ndr_marshall_cs_fixed_array(pointer_t address, const unsigned8 **cursor, rpc_ss_marsh_state_t *state);
void rpc__ndr_marshall_cs_chars(pointer_t address, const signed32 *bounds, unsigned32 definition, unsigned32 count,
                                rpc_ss_marsh_state_t *state);
void rpc__ndr_marshall_cs_char(pointer_t address, unsigned32 definition, rpc_ss_marsh_state_t *state);
void rpc__ndr_cs_shadow_free(rpc_ndr_cs_shadow_t *shadow, unsigned32 count, rpc_ss_marsh_state_t *state);
/* {1, converted count} of the trailing array of a conformant structure;
 * position is that array's bound descriptors. */
void rpc__ndr_cs_shadow_size(const unsigned8 *position, const rpc_ndr_cs_shadow_t *shadow, signed32 *bounds,
                             rpc_ss_marsh_state_t *state);

/* ---- Receiving side ---- */
/* A shadow of count records in stub memory, cleared; it knows its count,
 * and a record number past it (a type vector naming an attribute the list
 * does not have) raises 0x16c9a01a. */
rpc_ndr_cs_shadow_t *rpc__ndr_cs_shadow_new(unsigned32 count, rpc_ss_marsh_state_t *state);
rpc_ndr_cs_shadow_t *rpc__ndr_cs_record(rpc_ndr_cs_shadow_t *shadow, unsigned32 k, rpc_ss_marsh_state_t *state);
/* The local size of an array of net_count received characters: position
 * is the array's definition just after its bound descriptor (code, 20 to
 * 23, says whether a range descriptor follows before the element entry).
 * Answers the local-size routine's local count (when local_count is given)
 * and conversion type; with allocate set, the local array of that count is
 * new storage put into *slot: NDR_CS_STORAGE_WHOLE at once (an output-only
 * array), NDR_CS_STORAGE_GROWN grown as the characters are read into it
 * next by rpc__ndr_unmarshall_cs_array, which gives its final address. */
#define NDR_CS_STORAGE_WHOLE 1
#define NDR_CS_STORAGE_GROWN 2
void rpc__ndr_cs_local_size(unsigned32 allocate, unsigned32 code, const unsigned8 *position,
                            unsigned32 net_count, unsigned32 *local_count, unsigned32 *conversion,
                            pointer_t *slot, rpc_ss_marsh_state_t *state);
void rpc__ndr_unmarshall_cs_param_array(const unsigned8 **cursor, rpc_ndr_cs_shadow_t *shadow, unsigned32 param,
                                        rpc_ss_marsh_state_t *state);
void rpc__ndr_cs_alloc_out_array(rpc_ndr_cs_shadow_t *shadow, const unsigned8 **cursor, pointer_t *slot,
                                 rpc_ss_marsh_state_t *state);
/* conformance: the received count of a conformant (22, 23) array.
 * Returns where the local array is: address, unless it was storage still
 * growing, which has its whole size and final place once the network
 * characters are read. */
pointer_t rpc__ndr_unmarshall_cs_array(pointer_t address, rpc_ndr_cs_shadow_t *shadow, unsigned32 conformance,
                                  unsigned32 record, const unsigned8 **cursor, rpc_ss_marsh_state_t *state);
void rpc__ndr_unmarshall_cs_char(pointer_t address, unsigned32 definition, rpc_ss_marsh_state_t *state);
/* A conformant structure whose trailing array is of a code-set type:
 * conversion type and local count from its received conformance; with
 * allocate, storage sized by the local count into *storage. Returns the
 * local count. */
unsigned32 rpc__ndr_unmarshall_cs_struct_size(unsigned32 definition, unsigned32 conformance, unsigned32 has_pointers,
                                              unsigned32 allocate, rpc_ndr_cs_shadow_t *shadow, pointer_t *storage,
                                              rpc_ss_marsh_state_t *state);
/* The write-backs at code 56; each frees the shadow. */
void rpc__ndr_cs_struct_sizes_store(pointer_t address, unsigned32 index, const unsigned8 *list,
                                    rpc_ndr_cs_shadow_t *shadow, rpc_ss_marsh_state_t *state);
void rpc__ndr_cs_param_sizes_store(unsigned32 list_offset, rpc_ndr_cs_shadow_t *shadow, rpc_ss_marsh_state_t *state);

RPC_END_DECLS

#endif
