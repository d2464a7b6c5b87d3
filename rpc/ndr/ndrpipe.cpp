/* Pipes: chunks written as the application's pull routine delivers them
 * and read as far as its buffers hold. */
#include "rpc/ndr/ndrpipe.h"

#include "rpc/ndr/ndrint.h"
#include "rpc/ndr/ndrunmar.h"
#include "rpc/ndr/stubexc.h"

using namespace ndr;

namespace {

/* An element's size; a pipe of elements of no fixed size cannot be cut
 * into chunks. */
unsigned32 element_size_of(const unsigned8 *element, rpc_ss_marsh_state_t *state) {
  unsigned32 size = rpc__ndr_type_size(element, state);
  if (size == 0) raise_coding();
  return size;
}

void write_chunk(const unsigned8 *element, pointer_t buffer, unsigned32 count, rpc_ss_marsh_state_t *state) {
  rpc__ndr_marshall_scalar(NDR_T_ULONG, &count, state);
  if (count == 0) return;
  const signed32 bounds[2] = {1, static_cast<signed32>(count)};
  rpc__ndr_marshall_array_body(buffer, 1, bounds, element, NDR_A_CONFORMANT, state);
}

/* A received chunk count, refused when its elements pass the size limit. */
unsigned32 read_chunk_count(const unsigned8 *element, rpc_ss_marsh_state_t *state) {
  unsigned32 count = recv_u32(state);
  rpc__ndr_alloc_size(0, 1, &count, element, state);
  return count;
}

[[noreturn]] void release_and_raise(rpc_ss_marsh_state_t *state, unsigned32 status) {
  rpc__stub_marsh_state_cleanup(state);
  rpc__stub_raise(status);
}

}  // namespace

void rpc__ndr_marshall_in_pipe(unsigned32 element_offset, pointer_t pipe_addr, rpc_ss_marsh_state_t *state) {
  const rpc_ndr_pipe_t *pipe = static_cast<const rpc_ndr_pipe_t *>(pipe_addr);
  // Blocks pointed into the iovector go at once: the application reuses
  // its buffer for the next chunk.
  state->pipe_flag = 1;
  const unsigned8 *element = tv_at(state, element_offset);
  unsigned32 size = element_size_of(element, state);
  uint64_t wanted = size <= 256 ? 2048 : 8 * static_cast<uint64_t>(size);
  unsigned32 request = wanted > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<unsigned32>(wanted);
  for (;;) {
    pointer_t buffer = nullptr;
    unsigned32 granted = 0;
    pipe->alloc(pipe->state, request, &buffer, &granted);
    if (granted < size) rpc__stub_raise(rpc_s_fault_pipe_memory);
    unsigned32 room = granted / size;
    unsigned32 count = 0;
    pipe->pull(pipe->state, buffer, room, &count);
    if (count > room) rpc__stub_raise(rpc_s_fault_pipe_memory);
    write_chunk(element, buffer, count, state);
    if (count == 0) break;
  }
}

void rpc__ndr_pipe_push(pointer_t record, pointer_t buffer, unsigned32 count) {
  rpc_ndr_push_record_t *r = static_cast<rpc_ndr_push_record_t *>(record);
  rpc_ss_marsh_state_t *state = r->state;
  state->pipe_flag = 1;
  if (r->terminated) release_and_raise(state, rpc_s_fault_pipe_closed);
  if (r->number != -*r->current) release_and_raise(state, rpc_s_fault_pipe_order);
  const unsigned8 *element = tv_at(state, r->element);
  if (count) element_size_of(element, state);
  write_chunk(element, buffer, count, state);
  if (count == 0) {
    r->terminated = 1;
    *r->current = r->next;
  }
}

void rpc__ndr_unmarshall_out_pipe(unsigned32 element_offset, pointer_t pipe_addr, rpc_ss_marsh_state_t *state) {
  const rpc_ndr_pipe_t *pipe = static_cast<const rpc_ndr_pipe_t *>(pipe_addr);
  const unsigned8 *element = tv_at(state, element_offset);
  unsigned32 size = element_size_of(element, state);
  unsigned32 remaining = 0;
  for (;;) {
    if (remaining == 0) {
      remaining = read_chunk_count(element, state);
      if (remaining == 0) {
        pipe->push(pipe->state, nullptr, 0);
        return;
      }
    }
    pointer_t buffer = nullptr;
    unsigned32 granted = 0;
    pipe->alloc(pipe->state, static_cast<unsigned32>(static_cast<uint64_t>(remaining) * size), &buffer, &granted);
    unsigned32 n = granted / size;
    if (n == 0) rpc__stub_raise(rpc_s_fault_pipe_memory);
    if (n > remaining) n = remaining;
    rpc__ndr_unmarshall_array_body(1, &n, element, buffer, state);
    remaining -= n;
    pipe->push(pipe->state, buffer, n);
  }
}

void rpc__ndr_pipe_pull(pointer_t record, pointer_t buffer, unsigned32 capacity, unsigned32 *count) {
  rpc_ndr_pull_record_t *r = static_cast<rpc_ndr_pull_record_t *>(record);
  rpc_ss_marsh_state_t *state = r->state;
  if (r->terminated) release_and_raise(state, rpc_s_fault_pipe_empty);
  if (r->number != *r->current) release_and_raise(state, rpc_s_fault_pipe_order);
  const unsigned8 *element = tv_at(state, r->element);
  if (r->left == 0) {
    r->left = read_chunk_count(element, state);
    if (r->left == 0) {
      r->terminated = 1;
      *r->current = r->next;
      // Nothing of the request follows the call's last pipe.
      if (r->next < 0) rpc__ndr_recv_end(state);
      *count = 0;
      return;
    }
  }
  if (capacity == 0) release_and_raise(state, rpc_s_fault_pipe_memory);
  element_size_of(element, state);
  unsigned32 n = capacity < r->left ? capacity : r->left;
  rpc__ndr_unmarshall_array_body(1, &n, element, buffer, state);
  r->left -= n;
  *count = n;
}
