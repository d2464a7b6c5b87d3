/* The sending half of the NDR engine: the marshalling state a stub fills,
 * the type-vector readers, the output buffers, the marshalling interpreter
 * and the walkers of constructed values and pointer referents.
 *
 * A stub initialises a state (rpc__stub_marsh_state_init), sets its offset,
 * routine and parameter address vectors, its call handle and mode, and
 * hands the interpreter a parameter list of its interface's type vector.
 * The interpreter writes NDR in this machine's representation into a chain
 * of buffers collected in the state's iovector (ten elements at most; the
 * tenth transmits them) and raises every failure as a status exception; the
 * stub's cleanup (rpc__stub_marsh_state_cleanup) then releases what is
 * left. Positions into the type vector are byte addresses inside it;
 * definition offsets count from its start. */
#ifndef RPC_NDR_NDRMARSH_H
#define RPC_NDR_NDRMARSH_H

#include "rpc/comcall.h"
#include "rpc/ndr/ndrbase.h"
#include "rpc/ndr/nodetbl.h"
#include "rpc/ndr/stubmem.h"
#include "rpc/rpcbase.h"

RPC_BEGIN_DECLS

typedef unsigned8 rpc_stub_type_vector;

/* Type codes. */
enum {
  NDR_T_BOOLEAN = 1, NDR_T_BYTE = 2, NDR_T_CHAR = 3, NDR_T_DOUBLE = 4, NDR_T_ENUM = 5, NDR_T_FLOAT = 6,
  NDR_T_SMALL = 7, NDR_T_SHORT = 8, NDR_T_LONG = 9, NDR_T_HYPER = 10, NDR_T_USMALL = 11, NDR_T_USHORT = 12,
  NDR_T_ULONG = 13, NDR_T_UHYPER = 14, NDR_T_FIXED_STRUCT = 15, NDR_T_CONF_STRUCT = 16,
  NDR_T_BEGIN_NESTED = 18, NDR_T_END_NESTED = 19, NDR_T_FIXED_ARRAY = 20, NDR_T_VARYING_ARRAY = 21,
  NDR_T_CONF_ARRAY = 22, NDR_T_OPEN_ARRAY = 23, NDR_T_ENC_UNION = 24, NDR_T_NE_UNION = 25,
  NDR_T_NO_DEFAULT = 26, NDR_T_EMPTY_ARM = 27, NDR_T_NOP = 28, NDR_T_FULL_PTR = 29, NDR_T_UNIQUE_PTR = 30,
  NDR_T_REF_PTR = 31, NDR_T_IGNORE = 32, NDR_T_STRING = 33, NDR_T_XMIT_AS = 34, NDR_T_REPRESENT_AS = 35,
  NDR_T_OUT_CONF_ARRAY = 36, NDR_T_OUT_REF = 37, NDR_T_ALIGN_2 = 38, NDR_T_ALIGN_4 = 39, NDR_T_ALIGN_8 = 40,
  NDR_T_PIPE = 41, NDR_T_CONTEXT_IN = 42, NDR_T_CONTEXT_INOUT = 43, NDR_T_CONTEXT_OUT = 44,
  NDR_T_ERROR_STATUS = 45, NDR_T_V1_ARRAY = 46, NDR_T_V1_STRING = 47, NDR_T_V1_CONF_STRUCT = 48,
  NDR_T_CALL_ROUTINE = 49, NDR_T_ULONG_2 = 50, NDR_T_DELETED_NODES = 51, NDR_T_CS_TYPE = 52,
  NDR_T_CS_OPEN_GROUP = 53, NDR_T_CS_ARRAY = 54, NDR_T_CS_ATTRIBUTE = 55, NDR_T_CS_CLOSE_GROUP = 56,
  NDR_T_EOL = 254
};

/* Flags byte of constructed types. */
#define NDR_F_HAS_POINTERS 8
/* Flags of the array and varying-body routines. */
#define NDR_A_V1 1
#define NDR_A_STRING_TERM 8
#define NDR_A_CONFORMANT 16
#define NDR_A_NO_REFERENCE 32

/* Buffers. */
#define NDR_HEAP_BUFFER_SIZE 2048
#define NDR_INLINE_BUFFER_SIZE 256
#define NDR_IOVEC_MAX 10
#define NDR_BY_REFERENCE_COUNT 256
/* Buffer modes. */
#define NDR_BUFF_INLINE_FREE 0
#define NDR_BUFF_INLINE_IN_USE 1
#define NDR_BUFF_HEAP 2
#define NDR_BUFF_INLINE_REST 3

/* The type vector's header. */
#define NDR_TV_MARKER 0xFFFFFFFFu
#define NDR_TV_VERSION 3
#define NDR_TV_MINOR_LIMIT 2

typedef void (*rpc_ss_routine_t)(void);

/* New storage of a received array read as its elements arrive: readers
 * keep addressing it from origin; it lives at base, committed bytes of its
 * total so far. */
typedef struct rpc_ndr_growth_t {
  unsigned8 *origin; /* null when no block grows */
  unsigned8 *base;
  size_t committed;
  size_t total;
  const unsigned8 *element; /* elements with pointers: defined as they are committed */
  size_t step;              /* their size */
  size_t ready;             /* bytes of whole elements defined */
  unsigned8 busy;           /* a piece is being read into it */
  unsigned8 scratch;        /* the stub's own zeroed stub memory, grown only as far as it is read */
  unsigned8 settled;        /* whole already; on the client, a block of its allocate routine */
} rpc_ndr_growth_t;

/* Shared by the stubs, the interpreters and the walkers of one call. */
typedef struct rpc_ss_marsh_state_t {
  const rpc_stub_type_vector *type_vector;
  const unsigned32 *offset_vector;
  const rpc_ss_routine_t *routine_vector;
  pointer_t *param_vector;
  rpc_iovector_t iovec;                     /* its elements run on into iovec_room */
  rpc_iovector_elt_t iovec_room[NDR_IOVEC_MAX - 1];
  unsigned8 *buffer;                        /* current buffer, null when none */
  unsigned8 *data_start;
  unsigned8 *mp;                            /* data pointer */
  rpc_iovector_elt_t *received_elt;
  rpc_stub_mem_handle_t mem;                /* stub memory list and its node table */
  rpc_stub_alloc_fn_t p_allocate;
  rpc_stub_free_fn_t p_free;
  rpc_node_table_t node_table;              /* for full pointers */
  rpc_call_handle_t call;
  rpc_binding_handle_t binding;
  pointer_t encoding_handle;
  unsigned32 status;
  unsigned32 iovec_count;                   /* elements attached, 0 to 10 */
  rpc_ndr_format_t sender_drep;
  unsigned32 carry;                         /* 0 to 7 */
  size_t space_left;
  unsigned32 mode;                          /* 0 client, 1 server */
  signed32 deferred;                        /* converted objects being marshalled */
  unsigned32 param_word;                    /* cleared by the stubs */
  unsigned8 pipe_flag;
  unsigned32 buffer_mode;
  unsigned8 *inline_buffer;                 /* 256 bytes in the stub's frame, or null */
  pointer_t walker_word;
  size_t recv_pos;                          /* stream bytes read so far: alignment goes by it */
  unsigned32 referent_depth;                /* referents being read inside each other */
  const struct rpc_ndr_cs_tags_t *cs_tags;  /* code-set tags, set by stubs that convert characters */
  rpc_ndr_growth_t growth;                  /* the received array being grown */
  rpc_ndr_growth_t scratch;                 /* a temporary grown inside it (received code-set characters) */
} rpc_ss_marsh_state_t, rpc_marshalling_state_t;

/* The descriptor of one pointer referent, kept by a caller across
 * referents; its work block (extents, bounds, ranges) is stub memory. */
typedef struct rpc_ndr_pointee_desc_t {
  unsigned8 type;
  unsigned8 has_pointers;
  unsigned8 already_unmarshalled;
  unsigned8 is_string;               /* receiving side: the referent is a string */
  const unsigned8 *element;          /* element type behind the descriptors */
  unsigned32 dimensionality;
  unsigned32 capacity;               /* dimensions the work block holds */
  signed32 *bounds;                  /* per dimension lower, upper */
  unsigned32 *extents;               /* begins the work block */
  unsigned32 *ranges;                /* per dimension first, limit */
  pointer_t struct_addr;             /* attribute context of a referent union */
  const unsigned32 *struct_offsets;
} rpc_ndr_pointee_desc_t;

/* ---- State and type vector ---- */
void rpc__stub_marsh_state_init(const rpc_stub_type_vector *type_vector, rpc_ss_marsh_state_t *state);
void rpc__ndr_check_type_vector(rpc_ss_marsh_state_t *state);
boolean32 rpc__ndr_if_flag_set(unsigned32 mask, rpc_ss_marsh_state_t *state);
#define rpc__ndr_compat_flag rpc__ndr_if_flag_set
/* A 32-bit word of the type vector at *cursor rounded up to 4, in machine
 * order; the cursor moves behind it. */
unsigned32 rpc__ndr_tv_word(const unsigned8 **cursor, rpc_ss_marsh_state_t *state);
unsigned32 rpc__ndr_read_int_value(unsigned32 type, const void *address, rpc_ss_marsh_state_t *state);
void rpc__ndr_store_int_value(unsigned32 value, unsigned32 type, void *address);
#define rpc__ndr_scalar_value rpc__ndr_read_int_value
unsigned32 rpc__ndr_type_size(const unsigned8 *description, rpc_ss_marsh_state_t *state);
unsigned32 rpc__ndr_type_alignment(const unsigned8 *description, rpc_ss_marsh_state_t *state);
/* Reads the value of attribute index through the structure's offsets, or
 * the parameter address vector when there is no structure. */
unsigned32 rpc__ndr_attr_value(unsigned32 attribute, unsigned32 type, pointer_t struct_addr,
                               const unsigned32 *struct_offsets, rpc_ss_marsh_state_t *state);
/* Copies dims constant pairs into bounds (machine order). */
void rpc__ndr_read_bounds(unsigned32 dims, const unsigned8 **cursor, signed32 *bounds, rpc_ss_marsh_state_t *state);
/* Bounds from dims pairs of bound descriptors; string_addr sizes kind-4
 * bounds. */
void rpc__ndr_conf_bounds(const unsigned8 **cursor, const void *string_addr, pointer_t struct_addr,
                          const unsigned32 *struct_offsets, unsigned32 dims, signed32 *bounds,
                          rpc_ss_marsh_state_t *state);
void rpc__ndr_extents_from_bounds(const signed32 *bounds, unsigned32 dims, unsigned32 *extents);
/* Ranges [first, limit) relative to the lower bounds from dims pairs of limit
 * descriptors; a range outside its extent raises 0x16c9a07d. */
void rpc__ndr_varying_range(const unsigned8 **cursor, const void *string_addr, pointer_t struct_addr,
                            const unsigned32 *struct_offsets, unsigned32 dims, const signed32 *bounds,
                            unsigned32 *ranges, rpc_ss_marsh_state_t *state);
/* The union's arm for a discriminant: the arm's type entry, or the default
 * entry when no case matches. */
const unsigned8 *rpc__ndr_union_find_arm(const unsigned8 *arms, unsigned32 count, unsigned32 value,
                                         rpc_ss_marsh_state_t *state);

/* ---- Buffers ---- */
void rpc__ndr_get_buffer(rpc_ss_marsh_state_t *state);
void rpc__ndr_attach_buffer(rpc_ss_marsh_state_t *state);
void rpc__ndr_transmit_if_full(unsigned32 force, rpc_ss_marsh_state_t *state);
void rpc__ndr_attach_user_data(size_t count, size_t element_size, const void *address, rpc_ss_marsh_state_t *state);
void rpc__ndr_copy_bytes(size_t count, size_t element_size, const void *address, rpc_ss_marsh_state_t *state);
/* Aligns the stream to 1, 2, 4 or 8, writing zero pad bytes. */
void rpc__ndr_align(unsigned32 alignment, rpc_ss_marsh_state_t *state);
void rpc__stub_marsh_state_cleanup(rpc_ss_marsh_state_t *state);
#define rpc__ndr_buff_get rpc__ndr_get_buffer
#define rpc__ndr_buff_to_iovec rpc__ndr_attach_buffer
#define rpc__ndr_iovec_transmit rpc__ndr_transmit_if_full

/* ---- Interpreter and data passes ---- */
void rpc__ndr_marshall_interp(unsigned32 count, unsigned32 list_offset, pointer_t *params, rpc_ss_marsh_state_t *state);
void rpc__ndr_marshall_scalar(unsigned32 type, const void *address, rpc_ss_marsh_state_t *state);
void rpc__ndr_marshall_struct(unsigned32 type, unsigned32 definition, pointer_t address, rpc_ss_marsh_state_t *state);
void rpc__ndr_marshall_fixed_array(unsigned32 definition, const void *address, unsigned32 flags,
                                   rpc_ss_marsh_state_t *state);
void rpc__ndr_marshall_varying_array(unsigned32 definition, const void *address, pointer_t struct_addr,
                                     const unsigned32 *struct_offsets, unsigned32 flags, rpc_ss_marsh_state_t *state);
void rpc__ndr_marshall_conf_array(unsigned32 definition, const void *address, rpc_ss_marsh_state_t *state);
void rpc__ndr_marshall_conf_varying_array(unsigned32 definition, const void *address, unsigned32 flags,
                                          rpc_ss_marsh_state_t *state);
#define rpc__ndr_marshall_open_array rpc__ndr_marshall_conf_varying_array
void rpc__ndr_write_conformance(unsigned32 dims, const unsigned32 *extents, rpc_ss_marsh_state_t *state);
#define rpc__ndr_marshall_conformance rpc__ndr_write_conformance
void rpc__ndr_write_variance(unsigned32 dims, const unsigned32 *ranges, unsigned32 flags, rpc_ss_marsh_state_t *state);
void rpc__ndr_marshall_array_body(const void *address, unsigned32 dims, const signed32 *bounds,
                                  const unsigned8 *element, unsigned32 flags, rpc_ss_marsh_state_t *state);
#define rpc__ndr_marshall_array_data rpc__ndr_marshall_array_body
void rpc__ndr_marshall_varying_body(const void *address, const unsigned32 *extents, unsigned32 dims,
                                    const unsigned32 *ranges, const unsigned8 *element, unsigned32 flags,
                                    rpc_ss_marsh_state_t *state);
#define rpc__ndr_marshall_varying_data rpc__ndr_marshall_varying_body
void rpc__ndr_marshall_elements(size_t count, size_t element_size, const void *address, const unsigned8 *element,
                                rpc_ss_marsh_state_t *state);
void rpc__ndr_marshall_deleted_nodes(rpc_ss_marsh_state_t *state);

/* ---- Walkers: pointees, unions, referents ---- */
void rpc__ndr_marshall_struct_pointees(unsigned32 type, unsigned32 definition, pointer_t address,
                                       rpc_ss_marsh_state_t *state);
void rpc__ndr_marshall_fixed_array_pointees(unsigned32 definition, const void *address, pointer_t struct_addr,
                                            const unsigned32 *struct_offsets, unsigned32 flags,
                                            rpc_ss_marsh_state_t *state);
void rpc__ndr_marshall_varying_array_pointees(unsigned32 definition, const void *address, pointer_t struct_addr,
                                              const unsigned32 *struct_offsets, unsigned32 flags,
                                              rpc_ss_marsh_state_t *state);
void rpc__ndr_marshall_conf_array_pointees(const void *address, unsigned32 dims, const signed32 *bounds,
                                           const unsigned8 *element, rpc_ss_marsh_state_t *state);
void rpc__ndr_marshall_range_pointees(const void *address, const unsigned32 *extents, unsigned32 dims,
                                      const unsigned32 *ranges, const unsigned8 *element,
                                      rpc_ss_marsh_state_t *state);
void rpc__ndr_marshall_enc_union(pointer_t address, unsigned32 definition, unsigned32 pointees,
                                 rpc_ss_marsh_state_t *state);
void rpc__ndr_marshall_ne_union(pointer_t address, unsigned32 attribute, unsigned32 definition, pointer_t struct_addr,
                                const unsigned32 *struct_offsets, unsigned32 pointees, rpc_ss_marsh_state_t *state);
void rpc__ndr_marshall_union_arm(const unsigned8 *arms, unsigned32 value, pointer_t arm_addr,
                                 rpc_ss_marsh_state_t *state);
void rpc__ndr_marshall_arm_pointees(const unsigned8 *arms, unsigned32 value, pointer_t arm_addr,
                                    rpc_ss_marsh_state_t *state);
void rpc__ndr_pointee_desc(const unsigned8 *referent, const void *address, pointer_t struct_addr,
                           const unsigned32 *struct_offsets, rpc_ndr_pointee_desc_t *desc, rpc_ss_marsh_state_t *state);
#define rpc__ndr_describe_marsh_pointee rpc__ndr_pointee_desc
void rpc__ndr_marshall_pointee(const unsigned8 *referent, const void *address, unsigned32 full_check,
                               rpc_ndr_pointee_desc_t *desc, rpc_ss_marsh_state_t *state);
/* Frees a descriptor's work block. */
void rpc__ndr_pointee_desc_free(rpc_ndr_pointee_desc_t *desc, rpc_ss_marsh_state_t *state);
unsigned32 rpc__ndr_node_for_pointer(rpc_node_table_t table, const void *value, unsigned32 mark,
                                     unsigned8 *already_written);

/* ---- Walkers of the converted types, pipes (their other routines are in
 * ndrpipe.h), context handles and version-1.5 strings; code-set characters
 * are ndrcs.h. ---- */
void rpc__ndr_marshall_xmit_as(unsigned32 definition, pointer_t address, rpc_ss_marsh_state_t *state);
void rpc__ndr_marshall_in_pipe(unsigned32 element, pointer_t pipe, rpc_ss_marsh_state_t *state);
void rpc__ndr_marshall_context(unsigned32 type, pointer_t address, rpc_ss_marsh_state_t *state);
void rpc__ndr_marshall_v1_string(pointer_t address, unsigned32 flags, rpc_ss_marsh_state_t *state);

RPC_END_DECLS

#endif
