// What the engine and the senders put on the wire, decoded by an outside
// decoder (tshark): every packet type is taken as DCE/RPC, none is
// malformed, and the decoder reads the fields as they were sent. Without
// tshark the test fails: it is part of the test set-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "rpc/comcall.h"
#include "rpc/commgmt.h"
#include "rpc/dg/dgcall.h"
#include "rpc/dg/dgccall.h"
#include "rpc/dg/dglive.h"
#include "rpc/dg/dgscall.h"
#include "rpc/dg/dgpool.h"
#include "rpc/ndr/convstub.h"
#include "tests/rpc/dg/dgloop.h"
#include "tests/rpc/dg/pcap.h"
#include "tests/rpc/dg/relay.h"
#include "tests/rpc/dg/wire.h"

// The test program compiles its files in batches, one unit each: this
// file's names stay in a namespace of its own.
namespace dginterop_test {
namespace {

namespace {

// The first words of the conversation interfaces' UUIDs.
constexpr uint32_t kConvIf = 0x333a2276, kConvcIf = 0x4a967f14;

std::string run(const std::string &cmd) {
  std::string out;
  FILE *p = popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

uint16_t port_of(const LoopSock &s) {
  return static_cast<uint16_t>((s.addr.sa.data[0] << 8) | s.addr.sa.data[1]);
}

std::string uuid_text(const std::vector<uint8_t> &b, size_t at) {
  char t[40];
  snprintf(t, sizeof t, "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x", le32(&b[at]), le16(&b[at + 4]),
           le16(&b[at + 6]), b[at + 8], b[at + 9], b[at + 10], b[at + 11], b[at + 12], b[at + 13], b[at + 14],
           b[at + 15]);
  return t;
}

// Writes the frames into a capture file and has tshark decode it (by
// content first: the sockets' ports are the system's choice, and tshark
// gives some of them to other protocols): every frame is DCE/RPC, none
// malformed, and the header fields read as they were sent; a conversation
// request also decodes as one, with its operation.
void expect_tshark_reads(const std::vector<PcapFrame> &frames) {
  std::string dir = test_directory();
  ASSERT_FALSE(dir.empty());
  std::string file = dir + "/dg.pcap";
  ASSERT_TRUE(write_pcap(file, frames));
  ASSERT_EQ(system("command -v tshark >/dev/null 2>&1"), 0) << "tshark is missing: run the README's test set-up";
  std::string out = run(
      "tshark -r '" + file +
      "' --disable-protocol wg -o udp.try_heuristic_first:TRUE -T fields -E separator='|' -e frame.number "
      "-e dcerpc.pkt_type -e dcerpc.dg_flags1 -e dcerpc.dg_serial_lo -e dcerpc.dg_frag_num -e dcerpc.dg_act_id -e dcerpc.dg_if_id -e dcerpc.opnum "
      "-e _ws.malformed -e conv.opnum 2>/dev/null");
  std::istringstream lines(out);
  std::string line;
  size_t n = 0;
  while (std::getline(lines, line)) {
    SCOPED_TRACE(line);
    std::vector<std::string> f;
    std::stringstream ls(line);
    std::string item;
    while (std::getline(ls, item, '|')) f.push_back(item);
    f.resize(10);
    ASSERT_LT(n, frames.size());
    const std::vector<uint8_t> &b = frames[n].payload;
    EXPECT_EQ(f[0], std::to_string(n + 1));
    EXPECT_EQ(f[1], std::to_string(b[1] & 0x1F));
    EXPECT_EQ(std::stoul(f[2], nullptr, 0), b[2]);
    EXPECT_EQ(std::stoul(f[3], nullptr, 0), b[79]);
    EXPECT_EQ(f[4], std::to_string(le16(&b[76])));
    EXPECT_EQ(f[5], uuid_text(b, 40));
    EXPECT_EQ(f[6], uuid_text(b, 24));
    EXPECT_EQ(f[7], std::to_string(le16(&b[68])));
    EXPECT_EQ(f[8], "");  // nothing malformed
    if (b[1] == RPC_C_DG_PT_REQUEST && le32(&b[24]) == kConvIf) {
      EXPECT_EQ(f[9], std::to_string(le16(&b[68])));
    }
    n++;
  }
  EXPECT_EQ(n, frames.size()) << out;
}

class DgInterop : public RpcTest {
 protected:
  void SetUp() override {
    RpcTest::SetUp();
    rpc__dg_pkt_pool_init();
    w = new Wire();
  }
  void TearDown() override {
    delete w;
    rpc__dg_pkt_pool_teardown();
  }
  Wire *w = nullptr;
};

TEST_F(DgInterop, TsharkDecodesEveryPacketTypeAsSent) {
  // A multi-fragment request and response with their facks.
  std::vector<uint8_t> request(1000, 0x11), response(900, 0x22), got_req, got_resp;
  unsigned32 st[4];
  std::atomic<int> finished{0};
  std::thread client([&] {
    Wire::client_exchange(&w->ccall, request, &got_resp, st);
    finished++;
  });
  std::thread server([&] {
    Wire::stub_receive(&w->scall, &got_req, &st[2]);
    Wire::stub_send(&w->scall, response, &st[3]);
    finished++;
  });
  ASSERT_TRUE(w->run_until([&] { return finished.load() == 2; }));
  client.join();
  server.join();
  ASSERT_EQ(got_req, request);

  // The control packets, from the senders, and a nocall with a fack body.
  rpc_dg_pkt_hdr_t proto = w->ccall.xq.hdr;
  int cs = w->csock.elt.sock, ss = w->ssock.elt.sock;
  rpc__dg_xmit_hdr_only_pkt(cs, &w->ssock.addr, &proto, RPC_C_DG_PT_PING);
  rpc__dg_xmit_hdr_only_pkt(ss, &w->csock.addr, &proto, RPC_C_DG_PT_WORKING);
  rpc__dg_xmit_hdr_only_pkt(ss, &w->csock.addr, &proto, RPC_C_DG_PT_NOCALL);
  RPC_DG_CALL_LOCK(&w->scall);
  rpc__dg_call_xmit_fack(&w->scall, nullptr, true);
  RPC_DG_CALL_UNLOCK(&w->scall);
  rpc__dg_xmit_call_error_body_pkt(ss, &w->csock.addr, &proto, RPC_C_DG_PT_REJECT, 0x1c010003);
  rpc__dg_xmit_call_error_body_pkt(ss, &w->csock.addr, &proto, RPC_C_DG_PT_FAULT, 0x1c000001);
  rpc__dg_xmit_hdr_only_pkt(cs, &w->ssock.addr, &proto, RPC_C_DG_PT_ACK);
  rpc__dg_xmit_hdr_only_pkt(cs, &w->ssock.addr, &proto, RPC_C_DG_PT_QUIT);
  rpc_dg_pkt_hdr_t q = proto;
  q.ptype = RPC_C_DG_PT_QUIT;
  q.len = 8;
  uint8_t quit_body[8] = {0, 0, 0, 0, 1, 0, 0, 0};
  rpc_socket_iovec_t iov[2] = {{reinterpret_cast<unsigned8 *>(&q), 80}, {quit_body, 8}};
  boolean32 sent;
  rpc__dg_xmit_pkt(cs, &w->ssock.addr, iov, 2, &sent);
  ASSERT_TRUE(sent);
  q.ptype = RPC_C_DG_PT_QUACK;
  q.len = 9;
  uint8_t quack_body[9] = {0, 0, 0, 0, 1, 0, 0, 0, 1};
  iov[1] = {quack_body, 9};
  rpc__dg_xmit_pkt(ss, &w->csock.addr, iov, 2, &sent);
  ASSERT_TRUE(sent);
  for (int i = 0; i < 20 && w->pump(); i++) {
  }

  std::vector<PcapFrame> frames;
  std::map<unsigned, int> types;
  for (const WirePkt &p : w->seen) {
    bool to_server = p.to_server;
    frames.push_back({to_server ? port_of(w->csock) : port_of(w->ssock),
                      to_server ? port_of(w->ssock) : port_of(w->csock), p.bytes});
    types[p.ptype()]++;
  }
  for (unsigned t = 0; t <= 10; t++) EXPECT_GT(types[t], 0) << "no packet of type " << t;

  expect_tshark_reads(frames);
}

// What a server of this runtime and its client say to each other, through
// a relay that keeps every datagram: calls and their facks and acks, the
// who-are-you callbacks, pings answered by working, a fault, a reject, a
// nocall, a cancel's quit and quack, a client's liveness call, and a
// who_are_you_auth the client answers.
std::atomic<int> g_sleep_ms{0};
void send_to_port(const LoopSock &from, uint16_t port, const std::vector<uint8_t> &bytes) {
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  to.sin_port = htons(port);
  sendto(from.elt.sock, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr *>(&to), sizeof to);
}
// 0: echo; 1: echo after a wait; 2: a fault; 3: echo once the client's
// address space is known.
void stub_echo(rpc_binding_handle_t, rpc_call_handle_t call, rpc_iovector_elt_t *elt, pointer_t,
               rpc_transfer_syntax_p_t, rpc_mgr_epv_t, unsigned32 *status) {
  std::vector<uint8_t> body;
  DgLoop::read_all(call, elt, &body, status);
  if (*status == rpc_s_ok) DgLoop::send_all(call, body, status);
}
void stub_wait(rpc_binding_handle_t h, rpc_call_handle_t call, rpc_iovector_elt_t *elt, pointer_t p,
               rpc_transfer_syntax_p_t s, rpc_mgr_epv_t m, unsigned32 *status) {
  std::this_thread::sleep_for(std::chrono::milliseconds(g_sleep_ms.load()));
  stub_echo(h, call, elt, p, s, m, status);
}
void stub_fault(rpc_binding_handle_t, rpc_call_handle_t call, rpc_iovector_elt_t *elt, pointer_t,
                rpc_transfer_syntax_p_t, rpc_mgr_epv_t, unsigned32 *status) {
  DgLoop::read_all(call, elt, nullptr, status);
  uint8_t code[4] = {0x05, 0x00, 0x01, 0x1c};
  rpc_iovector_t iov{};
  iov.num_elt = 1;
  iov.elt[0].data_addr = code;
  iov.elt[0].data_len = 4;
  rpc_comm_transmit_fault(call, &iov, status);
}
void stub_inq_client(rpc_binding_handle_t h, rpc_call_handle_t call, rpc_iovector_elt_t *elt, pointer_t p,
                     rpc_transfer_syntax_p_t s, rpc_mgr_epv_t m, unsigned32 *status) {
  rpc_client_handle_t client = nullptr;
  rpc__dg_binding_inq_client(reinterpret_cast<rpc_binding_rep_p_t>(h), &client, status);
  if (*status == rpc_s_ok) stub_echo(h, call, elt, p, s, m, status);
}

// Needs a process of its own (as CTest runs every test) for its timeout
// factor: the runtime reads it from the environment at its first start.
class DgInteropLoop : public DgLoop {
 protected:
  void SetUp() override {
    RpcTest::SetUp();
    const unsigned32 factor = rpc__timeout_factor();  // all ones until the runtime has read it
    if (factor != 0xFFFFFFFFu && factor != 100)
      GTEST_SKIP() << "the runtime was started before this test: run it in a process of its own";
    setenv("TIMEOUT_FACTOR", "100", 0);  // pings after a fifth of a second
    start();
    static rpc_v2_server_stub_proc_t sepv[4] = {stub_echo, stub_wait, stub_fault, stub_inq_client};
    static void (*mepv[4])() = {};  // one per operation: the stubs call no manager
    ifspec = {};
    ifspec.opcnt = 4;
    ifspec.vers = 1;
    ifspec.id = {0x1e7e0b01, 0x0203, 0x0405, 0x06, 0x07, {8, 9, 10, 11, 12, 13}};
    serve(&ifspec, reinterpret_cast<pointer_t>(sepv), reinterpret_cast<pointer_t>(mepv));
  }
  rpc_if_rep_t ifspec{};
};

TEST_F(DgInteropLoop, TsharkDecodesWhatAServerAndItsClientSayAsSent) {
  LossyRelay relay(static_cast<uint16_t>(port), 1, {});
  relay.record();
  rpc_binding_handle_t h = bind(relay.port());
  auto seen = [&](uint8_t ptype) {
    for (const PcapFrame &f : relay.frames())
      if (f.payload[1] == ptype) return true;
    return false;
  };
  std::vector<uint8_t> big(3000), out;
  for (size_t i = 0; i < big.size(); i++) big[i] = static_cast<uint8_t>(i * 7);
  // At most once, many fragments: who_are_you first, the ack at the end.
  ASSERT_EQ(call(h, &ifspec, 0, 0, big, &out), rpc_s_ok);
  ASSERT_TRUE(eventually([&] { return seen(RPC_C_DG_PT_ACK); }));
  // who_are_you2, a fault and a reject.
  EXPECT_EQ(call(h, &ifspec, 3, rpc_c_call_idempotent, {1, 2}, nullptr), rpc_s_ok);
  EXPECT_EQ(call(h, &ifspec, 2, rpc_c_call_idempotent, {1, 2}, nullptr), rpc_s_call_faulted);
  EXPECT_NE(call(h, &ifspec, 9, rpc_c_call_idempotent, {1, 2}, nullptr), rpc_s_ok);
  // A call long enough for pings; meanwhile a who_are_you_auth about it
  // goes to the client from a socket of this host.
  uint16_t client_port = 0;
  for (const PcapFrame &f : relay.frames())
    if (f.from_port == relay.port()) client_port = f.to_port;
  ASSERT_NE(client_port, 0);
  g_sleep_ms = 1500;
  std::thread waiting([&] { EXPECT_EQ(call(h, &ifspec, 1, rpc_c_call_idempotent, {3}, nullptr), rpc_s_ok); });
  ASSERT_TRUE(eventually([&] { return seen(RPC_C_DG_PT_WORKING); }));
  std::vector<uint8_t> req;
  for (const PcapFrame &f : relay.frames())
    if (f.payload[1] == RPC_C_DG_PT_REQUEST && le32(&f.payload[24]) == ifspec.id.time_low) req = f.payload;
  HdrFields conv;
  conv.ptype = RPC_C_DG_PT_REQUEST;
  conv.flags = RPC_C_DG_PF_IDEMPOTENT;
  conv.if1 = kConvIf, conv.if2 = 0, conv.if3 = 0;
  conv.if_vers = 3;
  conv.opnum = 3;
  conv.boot = 0;
  conv.seq = 1;
  conv.len = 36;
  std::vector<uint8_t> auth = conv.bytes();
  const uint8_t tail[8] = {0x0d, 0x00, 0x00, 0x80, 0x9c, 0x00, 0x00, 0x00};
  memcpy(&auth[32], tail, 8);
  memcpy(&auth[40], &req[40], 16);
  auth.insert(auth.end(), req.begin() + 40, req.begin() + 56);
  const uint32_t words[5] = {rpc_g_dg_server_boot_time, 4, 0, 0x04030201, 64};
  auth.insert(auth.end(), reinterpret_cast<const uint8_t *>(words), reinterpret_cast<const uint8_t *>(words) + 20);
  LoopSock asker;
  send_to_port(asker, client_port, auth);
  ASSERT_TRUE(asker.readable(5000));
  std::vector<uint8_t> auth_answer = asker.recv_raw();
  ASSERT_GE(auth_answer.size(), 80u);
  EXPECT_EQ(auth_answer[1], RPC_C_DG_PT_RESPONSE);
  waiting.join();
  // Crafted through the relay: a ping for no call (nocall), and a quit
  // asking to cancel a running call (quack).
  LoopSock crafter;
  auto of_interface = [&](const HdrFields &h) {
    std::vector<uint8_t> b = h.bytes();
    std::copy(req.begin() + 24, req.begin() + 40, b.begin() + 24);  // the interface and its version
    std::copy(req.begin() + 60, req.begin() + 64, b.begin() + 60);
    return b;
  };
  HdrFields ping;
  ping.ptype = RPC_C_DG_PT_PING;
  ping.act1 = 0x1e7e0001;
  ping.boot = 0;
  ping.opnum = 1;
  send_to_port(crafter, relay.port(), of_interface(ping));
  HdrFields running = ping;
  running.ptype = RPC_C_DG_PT_REQUEST;
  running.flags = RPC_C_DG_PF_IDEMPOTENT;
  running.act1 = 0x1e7e0002;
  running.len = 4;
  std::vector<uint8_t> r = of_interface(running);
  r.insert(r.end(), {1, 2, 3, 4});
  g_sleep_ms = 500;
  send_to_port(crafter, relay.port(), r);
  std::this_thread::sleep_for(std::chrono::milliseconds(150));  // its manager runs
  HdrFields quit = running;
  quit.ptype = RPC_C_DG_PT_QUIT;
  quit.flags = 0;
  quit.len = 8;
  std::vector<uint8_t> q = of_interface(quit);
  q.insert(q.end(), {0, 0, 0, 0, 1, 0, 0, 0});
  send_to_port(crafter, relay.port(), q);
  // The client's liveness call.
  convc_v1_0_c_epv.convc_indy(h, &rpc_g_dg_my_cas_uuid);
  ASSERT_TRUE(eventually([&] {
    std::vector<PcapFrame> now = relay.frames();
    return seen(RPC_C_DG_PT_NOCALL) && seen(RPC_C_DG_PT_QUACK) &&
           std::any_of(now.begin(), now.end(), [](const PcapFrame &f) { return le32(&f.payload[24]) == kConvcIf; });
  }));
  std::this_thread::sleep_for(std::chrono::milliseconds(600));  // the crafted call's answer

  std::vector<PcapFrame> frames = relay.frames();
  frames.push_back({port_of(asker), client_port, auth});
  frames.push_back({client_port, port_of(asker), auth_answer});
  std::set<unsigned> types, conv_ops;
  for (const PcapFrame &f : frames) {
    types.insert(f.payload[1]);
    if (f.payload[1] == RPC_C_DG_PT_REQUEST && le32(&f.payload[24]) == kConvIf) conv_ops.insert(le16(&f.payload[68]));
  }
  for (unsigned t = 0; t <= 10; t++) EXPECT_TRUE(types.count(t)) << "no packet of type " << t;
  EXPECT_EQ(conv_ops, (std::set<unsigned>{0, 1, 3}));
  expect_tshark_reads(frames);
}

}  // namespace

}  // namespace
}  // namespace dginterop_test
