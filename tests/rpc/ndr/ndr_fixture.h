// Fixtures of the NDR tests: the builders of ndr_build.h, a marshalling run
// that gathers what the interpreter produced, a received stream fed in
// pieces, and an unmarshalling run over it.
#ifndef TESTS_RPC_NDR_NDR_FIXTURE_H
#define TESTS_RPC_NDR_NDR_FIXTURE_H

#include <gtest/gtest.h>
#include <string.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

#include "rpc/comprot.h"
#include "rpc/exc_handling.h"
#include "rpc/ndr/ndrmarsh.h"
#include "rpc/ndr/ndrunmar.h"
#include "rpc/ndr/stubexc.h"
#include "rpc/rpcsts.h"
#include "tests/rpc/ndr/ndr_build.h"

namespace ndrtest {

// One marshalling run over a state set up as a client stub sets it up.
struct Run {
  rpc_ss_marsh_state_t state;
  alignas(8) unsigned8 inline_buffer[NDR_INLINE_BUFFER_SIZE];

  Run(const unsigned8 *tv, const unsigned32 *offsets, pointer_t *params, bool use_inline = false) {
    memset(&state, 0, sizeof state);
    rpc__stub_marsh_state_init(tv, &state);
    state.offset_vector = offsets;
    state.param_vector = params;
    if (use_inline) {
      state.inline_buffer = inline_buffer;
      state.buffer_mode = NDR_BUFF_INLINE_FREE;
    }
  }
  ~Run() {
    rpc__stub_marsh_state_cleanup(&state);
    rpc__stub_mem_free_all(&state.mem.memory);
  }

  // The iovector's bytes, its elements released.
  std::vector<unsigned8> gather() {
    std::vector<unsigned8> out;
    for (unsigned16 i = 0; i < state.iovec.num_elt; i++) {
      rpc_iovector_elt_t &e = state.iovec.elt[i];
      out.insert(out.end(), e.data_addr, e.data_addr + e.data_len);
      if (e.buff_dealloc) e.buff_dealloc(e.buff_addr);
      e.buff_dealloc = nullptr;
    }
    state.iovec.num_elt = 0;
    return out;
  }

  // Marshals and gathers; a raised status comes back in *raised.
  std::vector<unsigned8> marshall(unsigned32 count, size_t list, unsigned32 *raised = nullptr) {
    volatile unsigned32 status = 0;
    rpc_ss_marsh_state_t *s = &state;
    TRY
      rpc__ndr_marshall_interp(count, static_cast<unsigned32>(list), s->param_vector, s);
    CATCH_ALL
      status = THIS_CATCH->value.status;
    ENDTRY
    if (raised) *raised = status;
    EXPECT_TRUE(raised || status == 0) << std::hex << status;
    if (status) {
      rpc__stub_marsh_state_cleanup(&state);
      return {};
    }
    return gather();
  }
};

// Runs fn under a TRY frame: the status it raised, or 0.
inline unsigned32 raised_by(const std::function<void()> &fn) {
  volatile unsigned32 status = 0;
  const std::function<void()> *f = &fn;
  TRY
    (*f)();
  CATCH_ALL
    status = THIS_CATCH->value.status;
  ENDTRY
  return status;
}

// A received stream: the pieces a call's receives deliver, each in a
// buffer of exactly its size (so a read past one is a sanitizer fault),
// counted out and back.
class Feed {
 public:
  Feed(const std::vector<unsigned8> &stream, const std::vector<size_t> &splits) {
    size_t at = 0;
    for (size_t s : splits) {
      size_t n = s < stream.size() - at ? s : stream.size() - at;
      pieces_.emplace_back(stream.begin() + static_cast<ptrdiff_t>(at), stream.begin() + static_cast<ptrdiff_t>(at + n));
      at += n;
    }
    pieces_.emplace_back(stream.begin() + static_cast<ptrdiff_t>(at), stream.end());
    current() = this;
    vector_.call_receive = receive;
    saved_ = rpc_g_protocol_id[RPC_C_PROTOCOL_ID_NCACN].call_epv;
    rpc_g_protocol_id[RPC_C_PROTOCOL_ID_NCACN].call_epv = &vector_;
    memset(&call_, 0, sizeof call_);
    call_.protocol_id = RPC_C_PROTOCOL_ID_NCACN;
  }
  ~Feed() {
    rpc_g_protocol_id[RPC_C_PROTOCOL_ID_NCACN].call_epv = saved_;
    current() = nullptr;
  }
  rpc_call_rep_t *call() { return &call_; }
  // The first piece, as a transceive or a server stub hands it over.
  void first(rpc_iovector_elt_t *elt) {
    unsigned32 status;
    receive(&call_, elt, &status);
  }
  int outstanding() const { return delivered_ - released_; }
  size_t delivered() const { return static_cast<size_t>(delivered_); }

 private:
  static Feed *&current() {
    static Feed *feed;
    return feed;
  }
  static void release(unsigned8 *buffer) {
    current()->released_++;
    free(buffer);
  }
  static void receive(rpc_call_rep_p_t, rpc_iovector_elt_t *elt, unsigned32 *status) {
    Feed *f = current();
    *elt = rpc_iovector_elt_t{};
    *status = rpc_s_ok;
    if (f->next_ >= f->pieces_.size()) return;  // the data has ended
    const std::vector<unsigned8> &piece = f->pieces_[f->next_++];
    unsigned8 *buffer = static_cast<unsigned8 *>(malloc(piece.size() ? piece.size() : 1));
    if (!piece.empty()) memcpy(buffer, piece.data(), piece.size());
    f->delivered_++;
    elt->buff_dealloc = release;
    elt->buff_addr = buffer;
    elt->buff_len = static_cast<unsigned32>(piece.size());
    elt->data_addr = buffer;
    elt->data_len = static_cast<unsigned32>(piece.size());
  }

  std::vector<std::vector<unsigned8>> pieces_;
  size_t next_ = 0;
  int delivered_ = 0, released_ = 0;
  rpc_protocol_call_vector_t vector_ = {};
  rpc_protocol_call_vector_t *saved_ = nullptr;
  rpc_call_rep_t call_;
};

// One unmarshalling run over a state set up as a stub sets it up: mode 0
// (client, with malloc and free as its allocate and free routines) or 1
// (server, stub memory), a node table, the stream fed in pieces.
struct Unmarshall {
  rpc_ss_marsh_state_t state;
  rpc_iovector_elt_t elt = {};
  Feed feed;
  std::vector<pointer_t> client_blocks;  // freed with the run

  Unmarshall(const unsigned8 *tv, const unsigned32 *offsets, pointer_t *params, const std::vector<unsigned8> &stream,
             unsigned32 mode, rpc_ndr_format_t drep = {1, 0, 0, 0}, const std::vector<size_t> &splits = {})
      : feed(stream, splits) {
    memset(&state, 0, sizeof state);
    rpc__stub_marsh_state_init(tv, &state);
    state.offset_vector = offsets;
    state.param_vector = params;
    state.mode = mode;
    state.sender_drep = drep;
    state.call = feed.call();
    rpc__stub_node_table_init(&state.node_table, &state.mem);
    if (mode == 0) {
      state.p_allocate = client_alloc;
      state.p_free = client_free;
      clients() = this;
    }
    feed.first(&elt);
    state.received_elt = &elt;
  }
  ~Unmarshall() {
    finish();
    rpc__stub_mem_free_all(&state.mem.memory);
    for (pointer_t p : client_blocks) free(p);
    if (clients() == this) clients() = nullptr;
  }
  // Runs the interpreter; the status it raised, or 0.
  unsigned32 run(unsigned32 count, size_t list) {
    volatile unsigned32 status = 0;
    rpc_ss_marsh_state_t *s = &state;
    TRY
      rpc__ndr_unmarshall_interp(count, static_cast<unsigned32>(list), s->param_vector, s);
    CATCH_ALL
      status = THIS_CATCH->value.status;
    ENDTRY
    return status;
  }
  // Ends the run as the stub's clean-up does; the received buffers still
  // held afterwards (0 when every one went back).
  int finish() {
    rpc__stub_marsh_state_cleanup(&state);
    if (elt.buff_dealloc && elt.data_len == 0) elt.buff_dealloc(elt.buff_addr);
    elt.buff_dealloc = nullptr;
    return feed.outstanding();
  }
  // Client blocks the run freed through the free routine, and the sizes it
  // asked the allocate routine for.
  std::vector<pointer_t> freed;
  std::vector<size_t> sizes;

 private:
  static Unmarshall *&clients() {
    static Unmarshall *run;
    return run;
  }
  static pointer_t client_alloc(size_t size) {
    pointer_t p = malloc(size);
    clients()->client_blocks.push_back(p);
    clients()->sizes.push_back(size);
    return p;
  }
  static void client_free(pointer_t p) {
    Unmarshall *u = clients();
    u->freed.push_back(p);
    for (pointer_t &b : u->client_blocks)
      if (b == p) {
        free(p);
        b = nullptr;
      }
  }
};

inline std::vector<unsigned8> hex(std::initializer_list<unsigned8> list) { return std::vector<unsigned8>(list); }

}  // namespace ndrtest

#endif
