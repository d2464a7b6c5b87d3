/* The receiving half of the NDR engine above the receive cursor: the
 * unmarshalling interpreter, structures and arrays of any dimension,
 * storage for objects sized on the wire, the version-1.5 counted forms,
 * unions, pointer referents, the preparation of new storage and the
 * referent walks of structures and arrays.
 *
 * A stub sets up a state as for marshalling (type, offset and routine
 * vectors, parameter vector, mode, call, node table, on the client its
 * allocate and free routines), puts the first received element into
 * received_elt and its sender's representation into sender_drep, and calls
 * rpc__ndr_unmarshall_interp under a TRY frame. Every failure is raised as
 * a status exception; stub memory and client-allocated memory already taken
 * stay where the stub's clean-up (or the caller) finds them.
 *
 * Everything the stream says about sizes is checked before it is used:
 * sizes are computed in 64 bits and refused (0x16c9a07d) above
 * rpc_g_ndr_wire_alloc_limit before anything is allocated; variance must lie
 * inside its extents; strings must end inside their room; data read into
 * storage the caller already holds must fit the bounds the caller's own
 * attributes give. */
#ifndef RPC_NDR_NDRUNMAR_H
#define RPC_NDR_NDRUNMAR_H

#include "rpc/ndr/ndrmarsh.h"
#include "rpc/ndr/ndrrecv.h"

RPC_BEGIN_DECLS

/* The largest block a received size may ask for (conformant structures
 * and arrays, referents, output-only arrays, deleted-node lists). Tests and
 * the fuzz target lower it; it is read, never changed, by the engine. */
#define NDR_WIRE_ALLOC_LIMIT 0x40000000u
extern size_t rpc_g_ndr_wire_alloc_limit;

/* New storage for a received array of more than this many bytes starts at
 * this size and doubles as its elements arrive, so that what a peer makes
 * the receiver hold stays in step with what it has sent. */
#define NDR_GROW_FIRST 0x10000u

/* Node numbers above five tree levels (50^5) are refused. */
#define NDR_MAX_NODE_NUMBER 312500000u

/* Referents read inside each other (a list sent node by node) deeper than
 * this are refused: each level is a frame of the reader's stack. */
#define NDR_MAX_REFERENT_DEPTH 4096u

/* A pointer field whose referent is still to be allocated. */
#define NDR_ALLOC_MARKER ((pointer_t)~(uintptr_t)0)

/* ---- Interpreter, structures, arrays ---- */
void rpc__ndr_unmarshall_interp(unsigned32 count, unsigned32 list_offset, pointer_t *params,
                                rpc_ss_marsh_state_t *state);
/* Reads a structure's members; extents are those of a conformant
 * structure's trailing array (null for code 15), shadow the code-set
 * shadow a caller already made for its list (null: made here when the
 * list has one). */
struct rpc_ndr_cs_shadow_t;
void rpc__ndr_unmarshall_struct(unsigned32 type, unsigned32 definition, pointer_t address, const unsigned32 *extents,
                                struct rpc_ndr_cs_shadow_t *shadow, rpc_ss_marsh_state_t *state);
void rpc__ndr_unmarshall_fixed_array(unsigned32 definition, pointer_t address, rpc_ss_marsh_state_t *state);
/* A varying array with its variance; flags NDR_A_STRING_TERM for a string;
 * with has_pointers its referents follow. */
void rpc__ndr_unmarshall_varying_array(unsigned32 definition, unsigned32 has_pointers, pointer_t address,
                                       pointer_t struct_addr, const unsigned32 *struct_offsets, unsigned32 flags,
                                       rpc_ss_marsh_state_t *state);
void rpc__ndr_unmarshall_array_body(unsigned32 dims, const unsigned32 *extents, const unsigned8 *element,
                                    pointer_t address, rpc_ss_marsh_state_t *state);
#define rpc__ndr_unmarshall_array_data rpc__ndr_unmarshall_array_body
/* The transmitted slice; with NDR_A_STRING_TERM the slice must end in a
 * zero element and an empty one leaves an empty string. */
void rpc__ndr_unmarshall_varying_body(unsigned32 dims, const unsigned32 *extents, const unsigned8 *element,
                                      pointer_t address, const unsigned32 *ranges, unsigned32 flags,
                                      rpc_ss_marsh_state_t *state);
#define rpc__ndr_unmarshall_varying_data rpc__ndr_unmarshall_varying_body
void rpc__ndr_unmarshall_elements(size_t count, const unsigned8 *element, pointer_t dest, size_t element_size,
                                  rpc_ss_marsh_state_t *state);
void rpc__ndr_unmarshall_by_copying(size_t count, size_t element_size, pointer_t dest, rpc_ss_marsh_state_t *state);
void rpc__ndr_unmarshall_conformance(unsigned32 dims, unsigned32 *extents, rpc_ss_marsh_state_t *state);
/* Reads dims (first, count) pairs as [first, first + count); each must lie
 * inside its extent. */
void rpc__ndr_unmarshall_variance(unsigned32 dims, const unsigned32 *extents, unsigned32 *ranges,
                                  rpc_ss_marsh_state_t *state);
/* fixed + element size x product of the extents (strings: the last
 * dimension is the element's own); above the limit raises 0x16c9a07d. */
size_t rpc__ndr_alloc_size(size_t fixed, unsigned32 dims, const unsigned32 *extents, const unsigned8 *element,
                           rpc_ss_marsh_state_t *state);
/* Allocates size bytes by side (client: p_allocate, server: stub memory). */
pointer_t rpc__ndr_alloc_bytes(size_t size, rpc_ss_marsh_state_t *state);
/* New storage of size bytes for an array whose body is read next: above
 * NDR_GROW_FIRST bytes (and when no other block grows) it starts at that
 * size and grows while the body is read into the returned address, the
 * pointers of each new part defined first when element (the array's
 * element type) is given; rpc__ndr_grow_end then gives the block its whole
 * size (the client's allocate routine gets that size once) and returns its
 * final address, to be stored and walked only then. A read that starts
 * past what the block holds (a varying slice far in) gives it its whole
 * size at once, the skipped part neither copied nor written. Arrays of
 * bare reference pointers read nothing in their body and are not grown. */
pointer_t rpc__ndr_grow_start(size_t size, const unsigned8 *element, rpc_ss_marsh_state_t *state);
pointer_t rpc__ndr_grow_end(pointer_t origin, rpc_ss_marsh_state_t *state);
/* A zeroed stub-memory block of size bytes that a body is read into next
 * and the stub frees itself: above NDR_GROW_FIRST bytes (and when no other
 * block grows) it starts at that size and grows, zeroed, only as the body
 * arrives. rpc__ndr_scratch_end gives it at least its first needed bytes
 * (not more than size) and returns its final address. */
pointer_t rpc__ndr_scratch_start(size_t size, rpc_ss_marsh_state_t *state);
pointer_t rpc__ndr_scratch_end(pointer_t origin, size_t needed, rpc_ss_marsh_state_t *state);
pointer_t rpc__ndr_alloc_storage(size_t fixed, unsigned32 dims, const unsigned32 *extents, const unsigned8 *element,
                                 pointer_t *slot, rpc_ss_marsh_state_t *state);
void rpc__ndr_alloc_out_array(const unsigned8 **cursor, pointer_t *slot, rpc_ss_marsh_state_t *state);
/* Refuses received extents larger than those the caller's own attributes
 * give the storage it holds (bounds read from def with the attribute
 * context). */
void rpc__ndr_check_caller_extents(const unsigned8 *def, unsigned32 dims, const unsigned32 *extents,
                                   const void *address, pointer_t struct_addr, const unsigned32 *struct_offsets,
                                   rpc_ss_marsh_state_t *state);
/* Bytes of storage holding fixed bytes and a conformant array whose extents
 * the caller's own attributes give (bounds read from def). */
size_t rpc__ndr_caller_storage_size(size_t fixed, const unsigned8 *def, unsigned32 dims, const unsigned8 *element,
                                    const void *address, pointer_t struct_addr, const unsigned32 *struct_offsets,
                                    rpc_ss_marsh_state_t *state);
void rpc__ndr_unmarshall_deleted_nodes(rpc_ss_marsh_state_t *state);

/* ---- Version-1.5 counted forms ---- */
/* A 16-bit length n, then n + 1 characters ending in zero; n + 1 must fit
 * room characters. */
void rpc__ndr_unmarshall_v1_string(pointer_t dest, size_t room, rpc_ss_marsh_state_t *state);
/* A 16-bit count, then that many elements; the count must not pass room. */
void rpc__ndr_unmarshall_v1_array(pointer_t dest, const unsigned8 *element, size_t room,
                                  rpc_ss_marsh_state_t *state);

/* ---- Converted values ---- */
/* Reads the transmitted form into buffer (one of the transmitted type's
 * fixed size) or a temporary, and has the stub's routine build the
 * presented value at presented from it. */
void rpc__ndr_unmarshall_xmit_as(unsigned32 definition, pointer_t presented, pointer_t buffer,
                                 rpc_ss_marsh_state_t *state);
/* A context handle's 20-byte wire form: the client's handle variable is
 * opened, kept or closed; the server's record {user context, wire form}
 * is filled, the user context from the context store (an unknown UUID
 * raises 0x16c9a075). */
void rpc__ndr_unmarshall_context(unsigned32 type, pointer_t address, rpc_ss_marsh_state_t *state);

/* ---- Unions ---- */
void rpc__ndr_unmarshall_enc_union(pointer_t address, unsigned32 definition, unsigned32 pointees,
                                   rpc_ss_marsh_state_t *state);
unsigned32 rpc__ndr_unmarshall_ne_union(pointer_t address, unsigned32 definition, rpc_ss_marsh_state_t *state);
void rpc__ndr_unmarshall_ne_union_pointees(pointer_t address, unsigned32 value, unsigned32 attribute,
                                           unsigned32 definition, pointer_t struct_addr,
                                           const unsigned32 *struct_offsets, rpc_ss_marsh_state_t *state);
void rpc__ndr_unmarshall_union_arm(const unsigned8 *arms, unsigned32 value, pointer_t body,
                                   rpc_ss_marsh_state_t *state);
void rpc__ndr_unmarshall_arm_pointees(const unsigned8 *arms, unsigned32 value, pointer_t body,
                                      rpc_ss_marsh_state_t *state);

/* ---- Pointers and referents ---- */
/* field is the pointer variable; struct_addr and struct_offsets give the
 * attribute context of an in-place referent (null: the parameters). */
void rpc__ndr_unmarshall_pointee_desc(unsigned32 code, const unsigned8 *referent, rpc_ndr_pointee_desc_t *desc,
                                      pointer_t *field, rpc_ss_marsh_state_t *state);
void rpc__ndr_unmarshall_pointee(unsigned32 code, const unsigned8 *referent, rpc_ndr_pointee_desc_t *desc,
                                 pointer_t *field, rpc_ss_marsh_state_t *state);
void rpc__ndr_unmarshall_ptr_pointee(unsigned32 code, pointer_t *field, const unsigned8 *referent,
                                     rpc_ss_marsh_state_t *state);
/* Descriptor and referent of one pointer, its work block kept in desc. */
void rpc__ndr_unmarshall_referent(unsigned32 code, const unsigned8 *referent, rpc_ndr_pointee_desc_t *desc,
                                  pointer_t *field, pointer_t struct_addr, const unsigned32 *struct_offsets,
                                  rpc_ss_marsh_state_t *state);

/* ---- Preparing new storage ---- */
void rpc__ndr_alloc_ref_pointee(const unsigned8 *referent, pointer_t *field, rpc_ss_marsh_state_t *state);
void rpc__ndr_init_struct_ptrs(unsigned32 type, unsigned32 definition, pointer_t address, const unsigned32 *extents,
                               rpc_ss_marsh_state_t *state);
void rpc__ndr_init_array_ptrs(unsigned32 dims, const unsigned32 *extents, const unsigned8 *element,
                              pointer_t address, rpc_ss_marsh_state_t *state);
void rpc__ndr_init_new_storage(unsigned32 type, const unsigned8 *position, pointer_t address,
                               const unsigned32 *extents, rpc_ss_marsh_state_t *state);
void rpc__ndr_init_out_param(const unsigned8 **cursor, pointer_t address, rpc_ss_marsh_state_t *state);

/* ---- Referent walks ---- */
void rpc__ndr_unmarshall_struct_pointees(unsigned32 type, unsigned32 definition, pointer_t address,
                                         const unsigned32 *extents, rpc_ss_marsh_state_t *state);
void rpc__ndr_unmarshall_conf_array_pointees(unsigned32 dims, const unsigned32 *extents, const unsigned8 *element,
                                             pointer_t address, rpc_ss_marsh_state_t *state);
void rpc__ndr_unmarshall_fixed_array_pointees(unsigned32 definition, pointer_t address, rpc_ss_marsh_state_t *state);
void rpc__ndr_unmarshall_range_pointees(unsigned32 dims, const unsigned32 *extents, const unsigned8 *element,
                                        pointer_t address, const unsigned32 *ranges, rpc_ss_marsh_state_t *state);

RPC_END_DECLS

#endif
