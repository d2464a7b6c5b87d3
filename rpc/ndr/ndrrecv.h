/* The receive cursor: where the next byte of received stub data is, and the
 * one checked reader every unmarshalling routine goes through.
 *
 * Values are aligned by their position in the stream (bytes read since the
 * run started), so any split of the stream into received elements reads
 * the same: a value or a pad run that crosses an element's end is completed
 * from the next element. When the current element is used up the next one
 * comes from rpc_comm_receive; a failed receive raises 0x16c9a080 with the
 * receive status kept in the state, and an element without data (or of
 * length 0, which ends the data) raises 0x16c9a080 with status 0x16c9a103.
 * Nothing is ever read past an element's data. */
#ifndef RPC_NDR_NDRRECV_H
#define RPC_NDR_NDRRECV_H

#include "rpc/ndr/ndrmarsh.h"

RPC_BEGIN_DECLS

#define rpc_s_stub_elt_no_data 0x16c9a103u

/* Starts reading at the state's received element (position 0). */
void rpc__ndr_recv_start(rpc_ss_marsh_state_t *state);
/* Releases the consumed element and receives the next one. */
void rpc__ndr_recv_next_buffer(rpc_ss_marsh_state_t *state);
/* Skips the pad bytes up to a multiple of n (1, 2, 4, 8) of the position. */
void rpc__ndr_recv_align(unsigned32 n, rpc_ss_marsh_state_t *state);
/* Copies the next count bytes to to (skips them when to is null). */
void rpc__ndr_recv_bytes(void *to, size_t count, rpc_ss_marsh_state_t *state);
/* The next n (at most 8) bytes, aligned to n: in place when the current
 * element holds them, else gathered into scratch. */
const unsigned8 *rpc__ndr_recv_take(size_t n, unsigned8 *scratch, rpc_ss_marsh_state_t *state);
/* Ends a call stream's run: the last element is released. */
void rpc__ndr_recv_end(rpc_ss_marsh_state_t *state);

/* Reads one scalar of a scalar code into dest at its local width, converted
 * from the sender's representation; another code raises 0x16c9a01a. */
void rpc__ndr_unmarshall_scalar(unsigned8 type, void *dest, rpc_ss_marsh_state_t *state);
/* The same for a run of count scalars of one code, element_size apart in
 * memory (whole runs of plain bytes and same-order integers are copied). */
void rpc__ndr_unmarshall_scalars(unsigned8 type, size_t count, size_t element_size, void *dest,
                                 rpc_ss_marsh_state_t *state);

/* Converts one wire value of a scalar code (its wire size at src) into dest
 * at its local width. */
void rpc__ndr_convert_value(unsigned8 type, const unsigned8 *src, void *dest, rpc_ss_marsh_state_t *state);

RPC_END_DECLS

#endif
