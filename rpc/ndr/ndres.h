/* Encoding services: the parameters of an operation marshalled into a byte
 * stream of the application's instead of a call (encoding), and such a
 * stream read back (decoding), by the same interpreters a call uses.
 *
 * An encoding handle owns a marshalling state whose encoding_handle field
 * points back at it; the interpreters then take their buffers from the
 * handle and hand finished ones to it. Every operation's data is preceded
 * by a 56-byte header naming the transfer syntax, the interface, the
 * operation and the data representation, and ends padded with zeros to a
 * multiple of 8.
 *
 * Encoding: through the caller's allocate and write routines (incremental),
 * into a caller's buffer (fixed) or into a buffer the runtime grows from
 * pieces of 2048 bytes (dynamic). Decoding: through the caller's read
 * routine (incremental) or from one buffer. Generated encoding stubs run
 * rpc__es_start_operation, the interpreter on the state it hands out, then
 * rpc__es_end_operation, with rpc__es_cleanup when the interpreter raises. */
#ifndef RPC_NDR_NDRES_H
#define RPC_NDR_NDRES_H

#include "rpc/comif.h"
#include "rpc/ndr/ndrmarsh.h"
#include "rpc/rpcbase.h"

RPC_BEGIN_DECLS

#define rpc_s_tsyntaxes_unsupported 0x16c9a057u /* the handle's transfer syntax is not the interface's */
#define rpc_s_ss_bad_buffer 0x16c9a110u         /* misaligned, too small or exhausted buffer */
#define rpc_s_ss_bad_es_action 0x16c9a111u      /* wrong direction for the operation, or no operation yet */
#define rpc_s_ss_wrong_es_version 0x16c9a112u   /* a header of an unknown version */

#define RPC_ES_HEADER_SIZE 56
#define RPC_ES_PIECE_SIZE 2048
#define RPC_ES_NO_OPERATION 0xFFFFFFFFu

/* Actions and styles. */
#define RPC_ES_ENCODE 0
#define RPC_ES_DECODE 1
#define RPC_ES_ENCODE_OR_DECODE 2 /* an operation that runs either way */
#define RPC_ES_INCREMENTAL 0
#define RPC_ES_FIXED_BUFFER 1
#define RPC_ES_DYNAMIC_BUFFER 2

/* Caller routines of the incremental styles. The allocate routine is asked
 * for a size and may answer with another (a multiple of 8, at least 8); its
 * buffer must be 8-aligned, as must every buffer the read routine hands
 * over. */
typedef void (*idl_es_allocate_fn_t)(pointer_t caller_state, unsigned8 **buffer, unsigned32 *size);
typedef void (*idl_es_write_fn_t)(pointer_t caller_state, unsigned8 *buffer, unsigned32 data_length);
typedef void (*idl_es_read_fn_t)(pointer_t caller_state, unsigned8 **buffer, unsigned32 *size);

/* The header image, in this machine's order once read. */
typedef struct rpc_es_encoding_id_t {
  unsigned8 version;  /* 1 */
  unsigned8 int_rep;  /* the encoder's integer representation */
  unsigned8 reserved[2];
  rpc_syntax_id_t syntax;
  uuid_t if_uuid;
  unsigned16 if_vers_high; /* the interface version word's high half: the minor version */
  unsigned16 if_vers_low;  /* its low half: the major version */
  unsigned32 opnum;        /* RPC_ES_NO_OPERATION until one is known */
} rpc_es_encoding_id_t;

/* One piece of a dynamic encoding. */
typedef struct rpc_es_piece_t {
  struct rpc_es_piece_t *next;
  rpc_iovector_elt_t elt; /* buff_addr, data_addr and data_len are used */
} rpc_es_piece_t;

typedef struct rpc_encoding_handle_t {
  unsigned32 valid; /* 1 */
  unsigned32 action;
  unsigned32 style;
  unsigned8 header_read; /* decoding: a header read and not yet used by an operation */
  rpc_es_encoding_id_t id;
  rpc_ss_marsh_state_t *state;
  pointer_t caller_state;
  idl_es_allocate_fn_t allocate;
  idl_es_write_fn_t write;
  idl_es_read_fn_t read;
  unsigned8 *buffer;       /* the fixed encoding buffer, or the decoding buffer */
  unsigned32 size;
  unsigned8 *aligned_copy; /* heap copy of a misaligned decoding buffer */
  unsigned32 *encoded_size;
  unsigned8 **result_buffer;
  rpc_es_piece_t *first_piece;
  rpc_es_piece_t *last_piece;
} rpc_encoding_handle_t;

typedef rpc_encoding_handle_t *idl_es_handle_t;

/* ---- Handles. Creation routines leave *handle untouched on failure. ---- */
void idl_es_encode_incremental(pointer_t caller_state, idl_es_allocate_fn_t allocate, idl_es_write_fn_t write,
                               idl_es_handle_t *handle, unsigned32 *status);
void idl_es_encode_fixed_buffer(unsigned8 *buffer, unsigned32 size, unsigned32 *encoded_size,
                                idl_es_handle_t *handle, unsigned32 *status);
/* The buffer comes from the thread's client allocate routine; the caller
 * frees it with the matching free routine. */
void idl_es_encode_dynamic(unsigned8 **result_buffer, unsigned32 *encoded_size, idl_es_handle_t *handle,
                           unsigned32 *status);
void idl_es_decode_incremental(pointer_t caller_state, idl_es_read_fn_t read, idl_es_handle_t *handle,
                               unsigned32 *status);
/* The buffer is read in place when 8-aligned, else through a copy. */
void idl_es_decode_buffer(unsigned8 *buffer, unsigned32 size, idl_es_handle_t *handle, unsigned32 *status);
/* Selector 0: NDR, the only syntax offered. */
void idl_es_set_transfer_syntax(idl_es_handle_t handle, unsigned32 selector, unsigned32 *status);
/* The interface and operation of the last encoded operation, or of the
 * header about to be decoded (read now if it is not yet). */
void idl_es_inq_encoding_id(idl_es_handle_t handle, rpc_if_id_t *if_id, unsigned32 *opnum, unsigned32 *status);
void idl_es_handle_free(idl_es_handle_t *handle, unsigned32 *status);

/* ---- Operations of generated encoding stubs (raise on failure) ---- */
void rpc__es_start_operation(idl_es_handle_t handle, rpc_if_rep_p_t ifspec, const rpc_stub_type_vector *type_vector,
                             unsigned32 opnum, unsigned32 allowed_action, unsigned32 *syntax_index,
                             rpc_ss_marsh_state_t **state);
void rpc__es_end_operation(rpc_ss_marsh_state_t *state);
void rpc__es_cleanup(rpc_ss_marsh_state_t *state);

/* ---- Buffer routines the interpreters reach through a state ---- */
void rpc__es_get_buffer(rpc_ss_marsh_state_t *state);
void rpc__es_buffer_done(rpc_ss_marsh_state_t *state);
/* Pads the encoded data with zeros to a multiple of 8 at the end of an
 * operation's marshalling (a buffer's end is always 8-aligned). */
void rpc__es_end_marshalling(rpc_ss_marsh_state_t *state);
void rpc__es_next_recv_buffer(rpc_ss_marsh_state_t *state);

RPC_END_DECLS

#endif
