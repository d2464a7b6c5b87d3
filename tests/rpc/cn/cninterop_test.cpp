// Interoperation: one packet of each type this system sends, laid out byte
// by byte, goes out through rpc__cn_assoc_send_frag on a loopback
// connection while tshark captures it; tshark's DCE/RPC decoder must find
// no malformed packet and read every field as it was sent. A capture that
// cannot start is a failure, not a skip.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cn_fixture.h"
#include "rpc/rpcmutex.h"
#include "rpc/cn/cngrp.h"

extern char **environ;

namespace {

using cntest::Bytes;

// Little-endian writers for laying packets out.
struct Packet {
  Bytes b;
  Packet &u8(unsigned v) {
    b.push_back(static_cast<unsigned8>(v));
    return *this;
  }
  Packet &u16(unsigned v) { return u8(v & 0xff).u8(v >> 8); }
  Packet &u32(unsigned32 v) { return u16(v & 0xffff).u16(v >> 16); }
  Packet &bytes(const Bytes &v) {
    b.insert(b.end(), v.begin(), v.end());
    return *this;
  }
  // The common header; frag_len is set by done().
  static Packet header(unsigned8 ptype, unsigned8 flags, unsigned32 call_id) {
    Packet p;
    p.u8(5).u8(0).u8(ptype).u8(flags).u8(0x10).u8(0).u8(0).u8(0).u16(0).u16(0).u32(call_id);
    return p;
  }
  Bytes done() {
    b[8] = static_cast<unsigned8>(b.size());
    b[9] = static_cast<unsigned8>(b.size() >> 8);
    return b;
  }
};

// 8a885d04-1ceb-11c9-9fe8-08002b104860 version 2 (NDR), and an interface
// 12345778-1234-abcd-ef00-0123456789ab version 1.0.
const Bytes kNdr = {0x04, 0x5d, 0x88, 0x8a, 0xeb, 0x1c, 0xc9, 0x11, 0x9f, 0xe8,
                    0x08, 0x00, 0x2b, 0x10, 0x48, 0x60, 0x02, 0x00, 0x00, 0x00};
const Bytes kInterface = {0x78, 0x57, 0x34, 0x12, 0x34, 0x12, 0xcd, 0xab, 0xef, 0x00,
                          0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0x01, 0x00, 0x00, 0x00};

Bytes ContextBind(unsigned8 ptype, unsigned32 call_id, unsigned ctx) {
  return Packet::header(ptype, 0x03, call_id)
      .u16(4096).u16(4096).u32(0)
      .u8(1).u8(0).u16(0)
      .u16(ctx).u8(1).u8(0).bytes(kInterface).bytes(kNdr)
      .done();
}

struct Expected {
  Bytes packet;
  std::string fields;  // tshark's fields, in the order Fields() asks for them
};

std::vector<Expected> Packets() {
  Bytes stub = {1, 2, 3, 4, 5, 6, 7, 8};
  Bytes object = {0x44, 0x33, 0x22, 0x11, 0x66, 0x55, 0x88, 0x77, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff, 0x00};
  return {
      {Packet::header(0, 0x03, 1).u32(0).u16(1).u16(7).bytes(stub).done(),
       "0|0x03|32|1|1|7||||||||||"},
      {Packet::header(0, 0x83, 2).u32(0).u16(1).u16(9).bytes(object).bytes(stub).done(),
       "0|0x83|48|2|1|9|11223344-5566-7788-99aa-bbccddeeff00|||||||||"},
      {Packet::header(2, 0x03, 1).u32(0).u16(1).u8(0).u8(0).bytes(stub).done(), "2|0x03|32|1|1||||||||||0|"},
      {Packet::header(3, 0x23, 2).u32(0).u16(1).u8(0).u8(0).u32(0x1c010003).u32(0).done(),
       "3|0x23|32|2|1||||||||||0|0x1c010003"},
      {ContextBind(11, 3, 1), "11|0x03|72|3|1|||4096|4096|0x00000000|1|||||"},
      {Packet::header(12, 0x03, 3).u16(4096).u16(4096).u32(0x1234)
           .u16(5).bytes({'1', '2', '3', '4', 0}).u8(0)
           .u8(1).u8(0).u16(0).u16(0).u16(0).bytes(kNdr).done(),
       "12|0x03|60|3||||4096|4096|0x00001234||1234|0|||"},
      {Packet::header(13, 0x03, 3).u16(4).u8(1).u8(5).u8(0).done(), "13|0x03|21|3||||||||||4||"},
      {ContextBind(14, 4, 2), "14|0x03|72|4|2|||4096|4096|0x00000000|1|||||"},
      {Packet::header(15, 0x03, 4).u16(4096).u16(4096).u32(0x1234)
           .u16(1).u8(0).u8(0)
           .u8(1).u8(0).u16(0).u16(0).u16(0).bytes(kNdr).done(),
       "15|0x03|56|4||||4096|4096|0x00001234|||0|||"},
      {Packet::header(17, 0x00, 0).done(), "17|0x00|16|0||||||||||||"},
      {Packet::header(18, 0x07, 1).done(), "18|0x07|16|1||||||||||||"},
      {Packet::header(19, 0x03, 1).done(), "19|0x03|16|1||||||||||||"},
  };
}

const char *const kFields[] = {"dcerpc.pkt_type",    "dcerpc.cn_flags",         "dcerpc.cn_frag_len",
                               "dcerpc.cn_call_id",  "dcerpc.cn_ctx_id",        "dcerpc.opnum",
                               "dcerpc.obj_id",      "dcerpc.cn_max_xmit",      "dcerpc.cn_max_recv",
                               "dcerpc.cn_assoc_group", "dcerpc.cn_num_ctx_items", "dcerpc.cn_sec_addr",
                               "dcerpc.cn_ack_result", "dcerpc.cn_reject_reason", "dcerpc.cn_cancel_count",
                               "dcerpc.cn_status"};

// tshark capturing the port on the loopback interface into path; its
// standard error is read until it says it captures.
struct Capture {
  pid_t pid = -1;
  bool started = false;
  std::string said;
  int err_fd = -1;  // kept open while tshark runs: it writes to it later
  Capture(const std::string &filter, const std::string &path) {
    int err[2];
    if (pipe(err) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    posix_spawn_file_actions_addclose(&actions, err[0]);
    const char *argv[] = {"tshark", "-q", "-i", "lo", "-f", filter.c_str(), "-w", path.c_str(), nullptr};
    if (posix_spawnp(&pid, "tshark", &actions, nullptr, const_cast<char **>(argv), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(err[1]);
    // Loading its dissectors takes tshark long on a busy machine.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (pid > 0 && !started && std::chrono::steady_clock::now() < end) {
      pollfd p = {err[0], POLLIN, 0};
      if (poll(&p, 1, 200) <= 0) continue;
      char buf[256];
      ssize_t n = read(err[0], buf, sizeof buf);
      if (n <= 0) break;
      said.append(buf, static_cast<size_t>(n));
      started = said.find("Capturing on") != std::string::npos;
    }
    err_fd = err[0];
  }
  void Stop() {
    if (pid > 0) {
      kill(pid, SIGINT);
      int status;
      waitpid(pid, &status, 0);
      pid = -1;
    }
    if (err_fd >= 0) close(err_fd);
    err_fd = -1;
  }
  ~Capture() { Stop(); }
};

// A capture of a port that has been seen working: connects to a bound
// socket that does not listen are refused at once, and probe the capture
// until it sees them.
struct Live {
  std::unique_ptr<Capture> capture;
  bool ok = false;
  std::string why;
  int quiet = -1;
  Live(unsigned port, const std::string &path) {
    quiet = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in q = {};
    q.sin_family = AF_INET;
    q.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof q;
    if (bind(quiet, reinterpret_cast<sockaddr *>(&q), sizeof q) != 0) {
      why = "no probe socket";
      return;
    }
    getsockname(quiet, reinterpret_cast<sockaddr *>(&q), &len);
    const unsigned probe_port = ntohs(q.sin_port);
    capture = std::make_unique<Capture>(
        "tcp port " + std::to_string(port) + " or tcp port " + std::to_string(probe_port), path);
    if (!capture->started) {
      why = "the capture did not start: " + capture->said;
      return;
    }
    const std::string probe_seen = "tshark -n -r '" + path + "' -Y tcp.port==" + std::to_string(probe_port) +
                                   " 2>/dev/null";
    for (int i = 0; i < 300 && !ok; i++) {
      int probe = socket(AF_INET, SOCK_STREAM, 0);
      connect(probe, reinterpret_cast<sockaddr *>(&q), sizeof q);
      close(probe);
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      ok = !cntest::Shell(probe_seen).empty();
    }
    if (!ok) why = "the capture saw nothing: " + capture->said;
  }
  ~Live() { close(quiet); }
};

class CnInterop : public cntest::CnTest {};

TEST_F(CnInterop, TsharkDecodesEveryPacketTypeThisSystemSendsAsSent) {
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a = {};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr *>(&a), sizeof a), 0);
  ASSERT_EQ(listen(listener, 1), 0);
  getsockname(listener, reinterpret_cast<sockaddr *>(&a), &len);
  const unsigned port = ntohs(a.sin_port);
  std::string dir = test_directory();
  ASSERT_FALSE(dir.empty());
  const std::string path = dir + "/cn.pcapng";
  Live live(port, path);
  ASSERT_TRUE(live.ok) << live.why;

  int client = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_EQ(connect(client, reinterpret_cast<sockaddr *>(&a), sizeof a), 0);
  int one = 1;
  setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  int server = accept(listener, nullptr, nullptr);
  rpc_cn_assoc_t assoc = {};
  assoc.flags = RPC_C_CN_ASSOC_CLIENT;
  assoc.socket = client;
  RPC_COND_INIT(assoc.rcvr_cond);
  std::vector<Expected> packets = Packets();
  size_t total = 0;
  for (Expected &e : packets) {
    rpc_iovector_t iov = {};
    iov.num_elt = 1;
    iov.elt[0].data_addr = e.packet.data();
    iov.elt[0].data_len = static_cast<unsigned32>(e.packet.size());
    unsigned32 st;
    RPC_MUTEX_LOCK(rpc_g_global_mutex);
    rpc__cn_assoc_send_frag(&assoc, &iov, nullptr, &st);
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
    ASSERT_EQ(st, 0u);
    total += e.packet.size();
    // One packet per segment, so that each decodes as a frame of its own.
    Bytes echo(e.packet.size());
    ASSERT_TRUE(fakeprot::read_all(server, echo.data(), echo.size()));
    ASSERT_EQ(echo, e.packet);
  }

  std::string fields;
  for (const char *f : kFields) fields += std::string(" -e ") + f;
  const std::string decode = "tshark -n -r '" + path + "' -d tcp.port==" + std::to_string(port) +
                             ",dcerpc -Y dcerpc -T fields -E separator='|'" + fields + " 2>/dev/null";
  std::vector<std::string> lines;
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (lines.size() < packets.size() && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::istringstream out(cntest::Shell(decode));
    lines.clear();
    for (std::string line; std::getline(out, line);) lines.push_back(line);
  }
  live.capture->Stop();
  std::istringstream out(cntest::Shell(decode));
  lines.clear();
  for (std::string line; std::getline(out, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), packets.size()) << path << "\n" << live.capture->said;
  for (size_t i = 0; i < packets.size(); i++) EXPECT_EQ(lines[i], packets[i].fields) << "packet " << i;
  const std::string malformed = cntest::Shell("tshark -n -r '" + path + "' -d tcp.port==" + std::to_string(port) +
                                    ",dcerpc -Y 'tcp.port==" + std::to_string(port) + " && _ws.malformed' 2>/dev/null");
  EXPECT_EQ(malformed, "");
  // The same filter finds every packet sound: it is a filter tshark reads.
  std::istringstream sound(cntest::Shell("tshark -n -r '" + path + "' -d tcp.port==" + std::to_string(port) +
                                 ",dcerpc -Y 'tcp.port==" + std::to_string(port) +
                                 " && dcerpc && !_ws.malformed' -T fields -e dcerpc.pkt_type 2>/dev/null"));
  size_t sound_packets = 0;
  for (std::string line; std::getline(sound, line);) sound_packets++;
  EXPECT_EQ(sound_packets, packets.size());
  RPC_COND_DELETE(assoc.rcvr_cond);
  close(client);
  close(server);
  close(listener);
  (void)total;
}

}  // namespace

namespace {

// This system's client and server on loopback while tshark captures: the
// bind and its acknowledge, an alter context and its answer, a nak for a
// raw peer's version 5.1, and the server's shutdown of the idle client.
class CnInteropLoopback : public cntest::CnServer {
 protected:
  void SetUp() override {
    fake_clock = true;
    cntest::CnServer::SetUp();
  }
};

std::string Hex8(unsigned32 v) {
  char buf[16];
  snprintf(buf, sizeof buf, "0x%08x", v);
  return buf;
}

TEST_F(CnInteropLoopback, TsharkDecodesTheBindExchangeFieldByField) {
  rpc_syntax_id_t ndr = {{0x8a885d04, 0x1ceb, 0x11c9, 0x9f, 0xe8, {0x08, 0x00, 0x2b, 0x10, 0x48, 0x60}}, 2};
  rpc_if_rep_t if_a = {}, if_b = {};
  cntest::RegisterTestIf(&if_a, {0x12345678, 0x1111, 0x2222, 0x01, 0x02, {3, 4, 5, 6, 7, 8}}, 0x00020001, &ndr);
  cntest::RegisterTestIf(&if_b, {0x0badf00d, 0x3333, 0x4444, 0x08, 0x07, {6, 5, 4, 3, 2, 1}}, 3, &ndr);
  std::string dir = test_directory();
  ASSERT_FALSE(dir.empty());
  const std::string path = dir + "/cnbind.pcapng";
  Live live(port, path);
  ASSERT_TRUE(live.ok) << live.why;

  rpc_cn_binding_rep_t binding = {};
  binding.common.rpc_addr = cntest::Loopback(port);
  binding.common.timeout = 5;
  rpc_cn_call_rep_t call = {};
  unsigned32 first_call = rpc_g_cn_next_call_id;
  auto request = [&](rpc_if_rep_t *if_r) {
    rpc_cn_assoc_p_t assoc = nullptr;
    cntest::Worker w;
    w.body = [&] {
      rpc_transfer_syntax_t xfer;
      unsigned16 ctx;
      rpc_cn_sec_context_t *sec = nullptr;
      unsigned32 st;
      assoc = rpc__cn_assoc_request(&call, &binding.common, if_r, &xfer, &ctx, &sec, &st);
      return st;
    };
    w.Start();
    w.Join();
    EXPECT_EQ(w.st, rpc_s_ok);
    return assoc;
  };
  auto release = [&](rpc_cn_assoc_p_t assoc) {
    RPC_MUTEX_LOCK(rpc_g_global_mutex);
    unsigned32 st;
    rpc__cn_assoc_pop_call(assoc, &call);
    rpc__cn_assoc_dealloc(assoc, &call, &st);
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  };
  rpc_cn_assoc_p_t assoc = request(&if_a);
  ASSERT_NE(assoc, nullptr);
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  unsigned32 server_grp = rpc__cn_assoc_grp_from_id(assoc->grp_id)->remote_id;
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  release(assoc);
  assoc = request(&if_b);
  ASSERT_NE(assoc, nullptr);
  release(assoc);

  Bytes v51 = ContextBind(11, 0x99, 1);
  v51[1] = 1;
  int raw = Connect();
  ASSERT_TRUE(Send(raw, v51));
  Bytes nak(21);
  ASSERT_TRUE(fakeprot::read_all(raw, nak.data(), nak.size()));
  close(raw);

  ASSERT_TRUE(ServerSettled());
  unsigned32 shutdowns = rpc_g_cn_stats.pstats[RPC_C_CN_PKT_SHUTDOWN].rcvd;
  for (int pass = 0; pass < 2; pass++) {
    RPC_MUTEX_LOCK(rpc_g_global_mutex);
    rpc__cn_assoc_reclaim(rpc_cn_local_id_t{0}, RPC_C_CN_ASSOC_SERVER, TRUE);
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  }
  ASSERT_TRUE(eventually([&] { return rpc_g_cn_stats.pstats[RPC_C_CN_PKT_SHUTDOWN].rcvd == shutdowns + 1; }));

  const std::string if_a_text = "12345678-1111-2222-0102-030405060708";
  const std::string if_b_text = "0badf00d-3333-4444-0807-060504030201";
  const std::string ndr_text = "8a885d04-1ceb-11c9-9fe8-08002b104860";
  const std::string grp = Hex8(server_grp);
  const std::string c0 = std::to_string(first_call), c1 = std::to_string(first_call + 1);
  const std::string ep = std::to_string(port);
  // type|frag_len|call_id|ctx_id|max_xmit|max_recv|group|n_ctx|if uuid|if ver|if minor|trans id|trans ver|
  // sec addr|n_results|result|reason (shown only for a refusal)|ack trans id|nak reason
  const std::vector<std::string> want = {
      "11|72|" + c0 + "|1|4096|4096|0x00000000|1|" + if_a_text + "|1|2|" + ndr_text + "|2||||||",
      "12|60|" + c0 + "||4096|4096|" + grp + "|||||||" + ep + "|1|0||" + ndr_text + "|",
      "14|72|" + c1 + "|2|4096|4096|0x00000000|1|" + if_b_text + "|3|0|" + ndr_text + "|2||||||",
      "15|56|" + c1 + "||4096|4096|" + grp + "||||||||1|0||" + ndr_text + "|",
      "11|72|153|1|4096|4096|0x00000000|1|12345778-1234-abcd-ef00-0123456789ab|1|0|" + ndr_text + "|2||||||",
      "13|21|153||||||||||||||||4",
      "17|16|0||||||||||||||||",
  };
  const char *const fields[] = {"dcerpc.pkt_type",        "dcerpc.cn_frag_len",     "dcerpc.cn_call_id",
                                "dcerpc.cn_ctx_id",       "dcerpc.cn_max_xmit",     "dcerpc.cn_max_recv",
                                "dcerpc.cn_assoc_group",  "dcerpc.cn_num_ctx_items", "dcerpc.cn_bind_to_uuid",
                                "dcerpc.cn_bind_if_ver",  "dcerpc.cn_bind_if_ver_minor", "dcerpc.cn_bind_trans_id",
                                "dcerpc.cn_bind_trans_ver", "dcerpc.cn_sec_addr",   "dcerpc.cn_num_results",
                                "dcerpc.cn_ack_result",   "dcerpc.cn_ack_reason",   "dcerpc.cn_ack_trans_id",
                                "dcerpc.cn_reject_reason"};
  std::string args;
  for (const char *f : fields) args += std::string(" -e ") + f;
  const std::string decode = "tshark -n -r '" + path + "' -d tcp.port==" + std::to_string(port) +
                             ",dcerpc -Y 'dcerpc && !_ws.malformed' -T fields -E separator='|'" + args + " 2>/dev/null";
  auto lines_of = [&] {
    std::vector<std::string> lines;
    std::istringstream out(cntest::Shell(decode));
    for (std::string line; std::getline(out, line);) lines.push_back(line);
    return lines;
  };
  std::vector<std::string> lines;
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while ((lines = lines_of()).size() < want.size() && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  live.capture->Stop();
  lines = lines_of();
  EXPECT_EQ(lines, want) << path;
  const std::string malformed = cntest::Shell("tshark -n -r '" + path + "' -d tcp.port==" + std::to_string(port) +
                                      ",dcerpc -Y '_ws.malformed' 2>/dev/null");
  EXPECT_EQ(malformed, "");
  unsigned32 st;
  rpc__naf_addr_free(&binding.common.rpc_addr, &st);
}

}  // namespace
