// What the engine and the senders put on the wire, decoded by an outside
// decoder (tshark): every packet type is taken as DCE/RPC, none is
// malformed, and the decoder reads the fields as they were sent. Without
// tshark the test fails: it is part of the test set-up.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include "rpc/dg/dgcall.h"
#include "rpc/dg/dgpool.h"
#include "tests/rpc/dg/pcap.h"
#include "tests/rpc/dg/wire.h"

namespace {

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
    Wire::stub_send(&w->ccall, request, &st[0]);
    RPC_DG_CALL_LOCK(&w->ccall);
    rpc__dg_call_set_state(&w->ccall, rpc_e_dg_cs_recv);
    RPC_DG_CALL_UNLOCK(&w->ccall);
    Wire::stub_receive(&w->ccall, &got_resp, &st[1]);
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

  std::string dir = test_directory();
  ASSERT_FALSE(dir.empty());
  std::string file = dir + "/dg.pcap";
  ASSERT_TRUE(write_pcap(file, frames));
  ASSERT_EQ(system("command -v tshark >/dev/null 2>&1"), 0) << "tshark is missing: run the README's test set-up";
  std::string out = run(
      "tshark -r '" + file +
      "' --disable-protocol wg -T fields -E separator='|' -e frame.number -e dcerpc.pkt_type -e dcerpc.dg_flags1 "
      "-e dcerpc.dg_serial_lo -e dcerpc.dg_frag_num -e dcerpc.dg_act_id -e dcerpc.dg_if_id -e dcerpc.opnum "
      "-e _ws.malformed 2>/dev/null");
  std::istringstream lines(out);
  std::string line;
  size_t n = 0;
  while (std::getline(lines, line)) {
    SCOPED_TRACE(line);
    std::vector<std::string> f;
    std::stringstream ls(line);
    std::string item;
    while (std::getline(ls, item, '|')) f.push_back(item);
    f.resize(9);
    ASSERT_LT(n, w->seen.size());
    const std::vector<uint8_t> &b = w->seen[n].bytes;
    EXPECT_EQ(f[0], std::to_string(n + 1));
    EXPECT_EQ(f[1], std::to_string(b[1] & 0x1F));
    EXPECT_EQ(std::stoul(f[2], nullptr, 0), b[2]);
    EXPECT_EQ(std::stoul(f[3], nullptr, 0), b[79]);
    EXPECT_EQ(f[4], std::to_string(le16(&b[76])));
    EXPECT_EQ(f[5], uuid_text(b, 40));
    EXPECT_EQ(f[6], uuid_text(b, 24));
    EXPECT_EQ(f[7], std::to_string(le16(&b[68])));
    EXPECT_EQ(f[8], "");  // nothing malformed
    n++;
  }
  EXPECT_EQ(n, w->seen.size()) << out;
}

}  // namespace
