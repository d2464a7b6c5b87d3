// Pipes: the caller's [in] chunks as its pull routine delivers them, the
// callee's pushes in turn, the caller's [out] chunks cut to the buffers its
// alloc routine grants, and the callee's pulls through the chunks.
#include <string.h>

#include <vector>

#include "rpc/ndr/ndrpipe.h"
#include "rpc/ndr/ndrrecv.h"
#include "rpc/ndr/ndrunmar.h"
#include "rpc/ndr/stubexc.h"
#include "tests/rpc/ndr/ndr_fixture.h"
#include "tests/rpc/rpc_test.h"

// The test program compiles its files in batches, one unit each: this
// file's names stay in a namespace of its own.
namespace ndrpipe_test {
namespace {

namespace {

using ndrtest::Ndr;
using ndrtest::raised_by;
using ndrtest::TypeVector;
using ndrtest::Unmarshall;

unsigned32 u(size_t v) { return static_cast<unsigned32>(v); }

class NdrPipe : public RpcTest {
 protected:
  void SetUp() override {
    RpcTest::SetUp();
    rpc__stub_init_once();
  }
};

// An application's side of a pipe of longs: chunks it delivers or
// received, the buffer sizes asked for, and a fixed grant (0: what is
// asked).
struct App {
  std::vector<std::vector<signed32>> chunks;  // to deliver, in order
  size_t next = 0;
  unsigned32 grant = 0;
  bool overdeliver = false;
  std::vector<unsigned32> requests;
  std::vector<std::vector<signed32>> pushed;
  std::vector<unsigned8> room;
  int pulls = 0;

  static void alloc(pointer_t s, unsigned32 bytes, pointer_t *buffer, unsigned32 *granted) {
    App *a = static_cast<App *>(s);
    a->requests.push_back(bytes);
    *granted = a->grant ? a->grant : bytes;
    a->room.assign(*granted + 8, 0);
    *buffer = a->room.data();
  }
  static void pull(pointer_t s, pointer_t buffer, unsigned32 capacity, unsigned32 *count) {
    App *a = static_cast<App *>(s);
    a->pulls++;
    if (a->next == a->chunks.size()) {
      *count = 0;
      return;
    }
    const std::vector<signed32> &c = a->chunks[a->next++];
    *count = a->overdeliver ? capacity + 1 : static_cast<unsigned32>(c.size());
    if (*count <= capacity) memcpy(buffer, c.data(), c.size() * 4);
  }
  static void push(pointer_t s, pointer_t buffer, unsigned32 count) {
    App *a = static_cast<App *>(s);
    std::vector<signed32> c(count);
    if (count) memcpy(c.data(), buffer, count * 4);
    a->pushed.push_back(c);
    EXPECT_EQ(buffer == nullptr, count == 0);
  }
  rpc_ndr_pipe_t pipe() { return {pull, push, alloc, this}; }
};

TEST_F(NdrPipe, InPipesGoChunkByChunkAsPulled) {
  struct Case {
    const char *what;
    std::vector<std::vector<signed32>> chunks;
    unsigned32 grant, element_size;
    bool overdeliver;
    unsigned32 status;
    std::vector<unsigned8> bytes;
    std::vector<unsigned32> requests;
    int pulls;
  };
  const Case cases[] = {
      {"a first pull of 0 writes one count of 0", {}, 0, 4, false, 0, {0, 0, 0, 0}, {2048}, 1},
      {"chunks, then the ending chunk",
       {{1, 2, 3}, {4}},
       0,
       4,
       false,
       0,
       Ndr().u32(3).u32(1).u32(2).u32(3).u32(1).u32(4).u32(0).bytes(),
       {2048, 2048, 2048},
       3},
      {"257-byte elements are asked for eight at a time", {}, 0, 257, false, 0, {0, 0, 0, 0}, {2056}, 1},
      {"a grant smaller than an element, before any pull", {{1}}, 3, 4, false, 0x16c9a083, {}, {2048}, 0},
      {"a pull delivering more than the grant holds", {{1}}, 8, 4, true, 0x16c9a083, {}, {2048}, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    TypeVector tv;
    size_t big = tv.array_def(1);
    tv.bounds(0, 256).byte(2);
    size_t element = tv.here();
    if (c.element_size == 4)
      tv.byte(9);
    else
      tv.entry(20, 0, {0, u(big)});
    size_t list = tv.here();
    tv.word(1).entry(41, 0, {u(element)}).byte(254);
    App app;
    app.chunks = c.chunks;
    app.grant = c.grant;
    app.overdeliver = c.overdeliver;
    rpc_ndr_pipe_t pipe = app.pipe();
    pointer_t params[] = {nullptr, &pipe};
    ndrtest::Run run(tv.finish(), nullptr, params);
    unsigned32 raised = 0;
    std::vector<unsigned8> got = run.marshall(1, list, &raised);
    EXPECT_EQ(raised, c.status);
    if (!c.status) {
      EXPECT_EQ(got, c.bytes);
    }
    EXPECT_EQ(app.requests, c.requests);
    EXPECT_EQ(app.pulls, c.pulls);
  }
}

TEST_F(NdrPipe, TheCalleePushesItsPipesInTurn) {
  TypeVector tv;
  size_t element = tv.here();
  tv.byte(9);
  const unsigned8 *v = tv.finish();
  struct Step {
    int pipe;
    std::vector<signed32> values;
  };
  struct Case {
    const char *what;
    std::vector<Step> steps;
    unsigned32 status;
    std::vector<unsigned8> bytes;
  };
  const Case cases[] = {
      {"two pipes in order",
       {{0, {5, 6}}, {0, {}}, {1, {7}}, {1, {}}},
       0,
       Ndr().u32(2).u32(5).u32(6).u32(0).u32(1).u32(7).u32(0).bytes()},
      {"the second pipe first", {{1, {7}}}, 0x16c9a084, {}},
      {"a second ending chunk", {{0, {}}, {0, {}}}, 0x16c9a07f, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    pointer_t params[] = {nullptr};
    ndrtest::Run run(v, nullptr, params);
    run.state.mode = 1;
    signed32 current = -1;
    rpc_ndr_push_record_t records[2] = {{1, -2, &current, &run.state, u(element), 0},
                                        {2, 0, &current, &run.state, u(element), 0}};
    unsigned32 raised = raised_by([&] {
      for (const Step &s : c.steps)
        rpc__ndr_pipe_push(&records[s.pipe], const_cast<signed32 *>(s.values.data()),
                           static_cast<unsigned32>(s.values.size()));
      if (run.state.buffer) rpc__ndr_attach_buffer(&run.state);
      run.state.iovec.num_elt = static_cast<unsigned16>(run.state.iovec_count);
    });
    EXPECT_EQ(raised, c.status);
    if (!c.status) {
      EXPECT_EQ(run.gather(), c.bytes);
      EXPECT_EQ(current, 0);
    }
  }
}

TEST_F(NdrPipe, OutPipesArePushedAsTheGrantedBuffersHold) {
  struct Case {
    const char *what;
    std::vector<unsigned8> stream;
    unsigned32 grant, status;
    std::vector<std::vector<signed32>> pushed;
  };
  const Case cases[] = {
      {"a first chunk of 0: one push and nothing else", Ndr().u32(0).bytes(), 0, 0, {{}}},
      {"a grant of 10 bytes delivers two at a time",
       Ndr().u32(5).u32(1).u32(2).u32(3).u32(4).u32(5).u32(0).bytes(),
       10,
       0,
       {{1, 2}, {3, 4}, {5}, {}}},
      {"a grant smaller than an element", Ndr().u32(1).u32(1).u32(0).bytes(), 3, 0x16c9a083, {}},
      {"a chunk count past the size limit", Ndr().u32(0x7fffffff).bytes(), 0, 0x16c9a07d, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    TypeVector tv;
    size_t element = tv.here();
    tv.byte(9);
    size_t list = tv.here();
    tv.word(1).entry(41, 0, {u(element)}).byte(254);
    App app;
    app.grant = c.grant;
    rpc_ndr_pipe_t pipe = app.pipe();
    pointer_t params[] = {nullptr, &pipe};
    Unmarshall in(tv.finish(), nullptr, params, c.stream, 0);
    EXPECT_EQ(in.run(1, list), c.status);
    EXPECT_EQ(app.pushed, c.pushed);
    if (!c.status) {
      EXPECT_EQ(in.state.recv_pos, c.stream.size());
    }
  }
}

TEST_F(NdrPipe, TheCalleePullsThroughTheChunksInTurn) {
  TypeVector tv;
  size_t element = tv.here();
  tv.byte(9);
  const unsigned8 *v = tv.finish();
  Ndr stream;
  stream.u32(30);
  for (int i = 0; i < 30; i++) stream.u32(static_cast<unsigned32>(i));
  stream.u32(2).u32(100).u32(101).u32(0).u32(1).u32(7).u32(0);
  signed32 buffer[100];
  unsigned32 count = 0;
  auto pull = [&](rpc_ndr_pull_record_t &r, unsigned32 capacity) {
    return raised_by([&] { rpc__ndr_pipe_pull(&r, buffer, capacity, &count); });
  };
  {
    Unmarshall in(v, nullptr, nullptr, stream.bytes(), 1);
    rpc__ndr_recv_start(&in.state);
    signed32 current = 1;
    rpc_ndr_pull_record_t first = {1, 2, 0, &current, 0, &in.state, u(element), 0};
    rpc_ndr_pull_record_t second = {2, -1, 0, &current, 0, &in.state, u(element), 0};
    ASSERT_EQ(pull(first, 100), 0u);
    EXPECT_EQ(count, 30u);
    EXPECT_TRUE(buffer[0] == 0 && buffer[29] == 29);
    ASSERT_EQ(pull(first, 1), 0u);
    EXPECT_TRUE(count == 1 && buffer[0] == 100);
    ASSERT_EQ(pull(first, 5), 0u);
    EXPECT_TRUE(count == 1 && buffer[0] == 101);
    ASSERT_EQ(pull(first, 5), 0u);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(current, 2);
    ASSERT_EQ(pull(second, 5), 0u);
    EXPECT_TRUE(count == 1 && buffer[0] == 7);
    ASSERT_EQ(pull(second, 5), 0u);
    EXPECT_EQ(count, 0u);
    // The last pipe's end gives the received buffer back.
    EXPECT_EQ(in.state.received_elt, nullptr);
    EXPECT_EQ(in.feed.outstanding(), 0);
    EXPECT_EQ(pull(second, 5), 0x16c9a082u);
  }
  // Refusals: out of turn, and room for nothing.
  for (unsigned32 capacity : {5u, 0u}) {
    SCOPED_TRACE(capacity);
    Unmarshall in(v, nullptr, nullptr, stream.bytes(), 1);
    rpc__ndr_recv_start(&in.state);
    signed32 current = capacity ? 2 : 1;
    rpc_ndr_pull_record_t first = {1, 2, 0, &current, 0, &in.state, u(element), 0};
    EXPECT_EQ(pull(first, capacity), capacity ? 0x16c9a084u : 0x16c9a083u);
  }
}

}  // namespace

}  // namespace
}  // namespace ndrpipe_test
