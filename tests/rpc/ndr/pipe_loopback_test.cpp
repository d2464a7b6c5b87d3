// Pipes through whole calls on the loopback protocol row: a client stub
// whose [in] pipes are written as the application's pull routine delivers
// them (each large chunk leaving at once), a server stub whose manager
// pulls the [in] pipes in turn and pushes an [out] pipe, and the client
// reading that pipe across the pieces the answer arrives in. A pipe used
// out of turn, or pulled after its end, fails the call with its status.
#include <string.h>

#include <numeric>
#include <vector>

#include "rpc/ndr/ndrpipe.h"
#include "rpc/ndr/ndrunmar.h"
#include "tests/rpc/ndr/loop_fixture.h"
#include "tests/rpc/ndr/ndr_fixture.h"

namespace {

namespace loop = fakeprot::loopback;
using ndrtest::TypeVector;

// The operation: [in] long n, [in] pipe of long a, [in] pipe of long b;
// [out] pipe of long q, [out] long sum. Pipes come last in each direction
// of the server's work: its [in] list stops at the first pipe, and its
// [out] pipe is pushed while the manager runs, before the other [out]
// values are written.
struct Interface {
  TypeVector tv;
  unsigned32 element = 0;
  size_t request = 0, response = 0;
  Interface() {
    element = static_cast<unsigned32>(tv.here());
    tv.byte(9);
    request = tv.align(4).here();
    tv.word(1).bytes({13, 254}).word(2).entry(41, 0, {element}).byte(254).word(3).entry(41, 0, {element}).byte(254);
    response = tv.align(4).here();
    tv.word(4).entry(41, 0, {element}).byte(254).word(5).bytes({9, 254});
    tv.finish();
  }
};
Interface *iface;

// What the manager does with its pipes.
enum class Manager { kSumAndEcho, kSecondPipeFirst, kPullPastTheEnd };
struct Server {
  Manager manager = Manager::kSumAndEcho;
  std::vector<signed32> pulled_a, pulled_b;
  bool element_given_back = false;  // after the last pipe's end
};
Server server;

// Pulls one pipe to its end, 100 elements at a time.
std::vector<signed32> drain(rpc_ndr_pipe_t *pipe) {
  std::vector<signed32> got;
  signed32 buffer[100];
  for (;;) {
    unsigned32 count = 0;
    pipe->pull(pipe->state, buffer, 100, &count);
    if (count == 0) return got;
    got.insert(got.end(), buffer, buffer + count);
  }
}

void manager(unsigned32 n, rpc_ndr_pipe_t *a, rpc_ndr_pipe_t *b, rpc_ndr_pipe_t *q, signed32 *sum,
             rpc_ss_marsh_state_t *state) {
  if (server.manager == Manager::kSecondPipeFirst) drain(b);
  server.pulled_a = drain(a);
  server.pulled_b = drain(b);
  server.element_given_back = state->received_elt == nullptr;
  if (server.manager == Manager::kPullPastTheEnd) drain(b);
  std::vector<signed32> all = server.pulled_a;
  all.insert(all.end(), server.pulled_b.begin(), server.pulled_b.end());
  *sum = std::accumulate(all.begin(), all.end(), static_cast<signed32>(n));
  q->push(q->state, all.data(), static_cast<unsigned32>(all.size()));
  q->push(q->state, nullptr, 0);
}

// The server stub's flow: unmarshal up to the pipes, run the manager with
// the runtime's pull and push routines, marshal the rest and send it; a
// raise sends its fault.
void server_stub(rpc_binding_handle_t, rpc_call_handle_t call, rpc_iovector_elt_t *elt, pointer_t drep,
                 rpc_transfer_syntax_p_t, rpc_mgr_epv_t, unsigned32 *status) {
  rpc_ss_marsh_state_t state;
  memset(&state, 0, sizeof state);
  rpc__stub_marsh_state_init(iface->tv.data(), &state);
  state.call = call;
  state.mode = 1;
  state.received_elt = elt;
  state.sender_drep = rpc__ndr_unpack_drep(static_cast<unsigned8 *>(drep));
  signed32 in_turn = 2, out_turn = -4;
  rpc_ndr_pull_record_t pa = {2, 3, 0, &in_turn, 0, &state, iface->element, 0};
  rpc_ndr_pull_record_t pb = {3, -1, 0, &in_turn, 0, &state, iface->element, 0};
  rpc_ndr_push_record_t pq = {4, 0, &out_turn, &state, iface->element, 0};
  rpc_ndr_pipe_t a = {rpc__ndr_pipe_pull, nullptr, nullptr, &pa};
  rpc_ndr_pipe_t b = {rpc__ndr_pipe_pull, nullptr, nullptr, &pb};
  rpc_ndr_pipe_t q = {nullptr, rpc__ndr_pipe_push, nullptr, &pq};
  unsigned32 n = 0;
  signed32 sum = 0;
  pointer_t params[] = {nullptr, &n, &a, &b, &q, &sum};
  state.param_vector = params;
  rpc_ss_marsh_state_t *s = &state;
  TRY
    rpc__ndr_unmarshall_interp(3, static_cast<unsigned32>(iface->request), params, s);
    manager(n, &a, &b, &q, &sum, s);
    rpc__ndr_marshall_interp(2, static_cast<unsigned32>(iface->response), params, s);
    if (s->iovec.num_elt) rpc_comm_transmit(call, &s->iovec, &s->status);
  CATCH_ALL
    rpc__stub_marsh_state_cleanup(s);
    rpc__stub_server_send_fault(call, THIS_CATCH);
  ENDTRY
  rpc__stub_mem_free_all(&state.mem.memory);
  *status = 0;
}

// The client application's pipes: chunks it delivers for a and b, and
// what it was pushed for q; before each pull of a, the request bytes the
// call had already sent.
struct Client {
  std::vector<std::vector<signed32>> a, b;
  size_t next_a = 0, next_b = 0;
  std::vector<signed32> q;
  int q_pushes = 0;
  std::vector<signed32> room;
  rpc_call_handle_t call = nullptr;
  std::vector<size_t> sent_before_pull;

  static void alloc(pointer_t s, unsigned32 bytes, pointer_t *buffer, unsigned32 *granted) {
    Client *c = static_cast<Client *>(s);
    c->room.assign(bytes / 4 + 1, 0);
    *buffer = c->room.data();
    *granted = bytes;
  }
  static void deliver(const std::vector<std::vector<signed32>> &chunks, size_t *next, pointer_t buffer,
                      unsigned32 capacity, unsigned32 *count) {
    *count = 0;
    if (*next == chunks.size()) return;
    const std::vector<signed32> &chunk = chunks[(*next)++];
    *count = static_cast<unsigned32>(chunk.size());
    EXPECT_LE(*count, capacity);
    memcpy(buffer, chunk.data(), chunk.size() * 4);
  }
  static void pull_a(pointer_t s, pointer_t buffer, unsigned32 capacity, unsigned32 *count) {
    Client *c = static_cast<Client *>(s);
    c->sent_before_pull.push_back(loop::of(c->call)->request.size());
    deliver(c->a, &c->next_a, buffer, capacity, count);
  }
  static void pull_b(pointer_t s, pointer_t buffer, unsigned32 capacity, unsigned32 *count) {
    Client *c = static_cast<Client *>(s);
    deliver(c->b, &c->next_b, buffer, capacity, count);
  }
  static void push_q(pointer_t s, pointer_t buffer, unsigned32 count) {
    Client *c = static_cast<Client *>(s);
    c->q_pushes++;
    if (count) c->q.insert(c->q.end(), static_cast<signed32 *>(buffer), static_cast<signed32 *>(buffer) + count);
  }
};

class PipeLoopback : public ndrtest::LoopbackCalls {
 protected:
  void SetUp() override {
    LoopbackCalls::SetUp();
    loop::options.server_stub = server_stub;
    server = Server{};
    iface = &interface;
  }

  // One call as a client stub makes it: the status it ends with (a fault
  // turned into its status).
  unsigned32 call(Client &client, unsigned32 n, signed32 *sum) {
    unsigned32 status;
    rpc_call_handle_t call = start(&status);
    if (status) return status;
    client.call = call;
    rpc_ndr_pipe_t a = {Client::pull_a, nullptr, Client::alloc, &client};
    rpc_ndr_pipe_t b = {Client::pull_b, nullptr, Client::alloc, &client};
    rpc_ndr_pipe_t q = {nullptr, Client::push_q, Client::alloc, &client};
    pointer_t params[] = {nullptr, &n, &a, &b, &q, sum};
    ndrtest::Run run(interface.tv.data(), nullptr, params);
    run.state.call = call;
    rpc_ss_marsh_state_t *st = &run.state;
    unsigned32 raised = ndrtest::raised_by(
        [&] { rpc__ndr_marshall_interp(3, static_cast<unsigned32>(interface.request), params, st); });
    EXPECT_EQ(raised, 0u);
    rpc_iovector_elt_t elt;
    unsigned8 drep[4];
    rpc_comm_transceive(call, &run.state.iovec, &elt, reinterpret_cast<rpc_drep_p_t>(drep), &status);
    if (status == rpc_s_ok) {
      rpc_ss_marsh_state_t in;
      memset(&in, 0, sizeof in);
      rpc__stub_marsh_state_init(interface.tv.data(), &in);
      in.call = call;
      in.param_vector = params;
      in.received_elt = &elt;
      in.sender_drep = rpc__ndr_unpack_drep(drep);
      rpc_ss_marsh_state_t *ip = &in;
      status = ndrtest::raised_by(
          [&] { rpc__ndr_unmarshall_interp(2, static_cast<unsigned32>(interface.response), params, ip); });
      rpc__stub_marsh_state_cleanup(&in);
      rpc__stub_mem_free_all(&in.mem.memory);
      unsigned32 end_status;
      rpc_comm_end_call(&call, &end_status);
      return status;
    }
    unsigned32 fault = 0;
    rpc__stub_client_call_end_basic(&call, &fault, &status);
    return fault ? rpc__stub_fault_to_status(fault) : status;
  }

  Interface interface;
};

TEST_F(PipeLoopback, TwoInPipesArePulledInOrderAndAnOutPipeComesBackAcrossPieces) {
  // The answer arrives in pieces that cut its chunk count and elements.
  loop::options.splits = {2, 9, 15};
  loop::options.congruent = false;
  Client client;
  client.a = {{1, 2, 3}, {4}};
  client.b = {{10}};
  signed32 sum = 0;
  ASSERT_EQ(call(client, 7, &sum), 0u);
  EXPECT_EQ(server.pulled_a, (std::vector<signed32>{1, 2, 3, 4}));
  EXPECT_EQ(server.pulled_b, (std::vector<signed32>{10}));
  EXPECT_TRUE(server.element_given_back);
  EXPECT_EQ(client.q, (std::vector<signed32>{1, 2, 3, 4, 10}));
  EXPECT_EQ(client.q_pushes, 2);  // the chunk, then the end
  EXPECT_EQ(sum, 27);
}

TEST_F(PipeLoopback, ALargePipesChunksLeaveAsTheyAreMade) {
  // Four chunks of 512 longs: each goes to the call before the next is
  // pulled.
  Client client;
  std::vector<signed32> chunk(512);
  std::iota(chunk.begin(), chunk.end(), 0);
  client.a = {chunk, chunk, chunk, chunk};
  signed32 sum = 0;
  ASSERT_EQ(call(client, 0, &sum), 0u);
  ASSERT_EQ(client.sent_before_pull.size(), 5u);
  for (size_t k = 1; k < client.sent_before_pull.size(); k++)
    EXPECT_GE(client.sent_before_pull[k], 4 + k * (4 + 2048)) << "pull " << k;
  EXPECT_EQ(server.pulled_a.size(), 2048u);
  EXPECT_EQ(client.q.size(), 2048u);
  EXPECT_EQ(sum, 4 * (511 * 512 / 2));
}

TEST_F(PipeLoopback, APipeUsedOutOfTurnOrPastItsEndFailsTheCall) {
  struct Case {
    const char *what;
    Manager manager;
    unsigned32 status;
  };
  const Case cases[] = {
      {"the second pipe pulled first", Manager::kSecondPipeFirst, 0x16c9a084},
      {"the last pipe pulled after its end", Manager::kPullPastTheEnd, 0x16c9a082},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    server = Server{};
    server.manager = c.manager;
    Client client;
    client.a = {{1}};
    client.b = {{2}};
    signed32 sum = 0;
    EXPECT_EQ(call(client, 0, &sum), c.status);
    EXPECT_TRUE(client.q.empty());
  }
}

}  // namespace
