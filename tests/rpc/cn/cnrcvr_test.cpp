// The receiver through the runtime's real listener: a server on loopback
// accepts connections with the connection protocol's network vector in the
// test row; a plain TCP client writes fragments, and the test takes what
// each association queued. Bad fragments end only their own connection.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "cn_fixture.h"
#include "rpc/cn/cnnet.h"
#include "rpc/cn/cnfbuf.h"
#include "rpc/comnet.h"
#include "rpc/exc_handling.h"
#include "rpc/rpcmutex.h"
#include "rpc/rpctimer.h"

namespace {

using cntest::Bytes;

std::atomic<rpc_cn_assoc_p_t> last_assoc{nullptr};
std::atomic<int> data_reads{0};
// Bytes a test wrote at once that are still to be read: a read first waits
// (up to five seconds) until the socket holds what it asks for or all of
// them, so that what each read brings does not depend on timing.
std::atomic<long> still_to_come{0};

// The real read, counted: which association read, and how many reads
// brought bytes.
int CountingRead(rpc_cn_assoc_p_t assoc, unsigned8 *buf, unsigned32 len, int *cc) {
  last_assoc = assoc;
  long want = std::min<long>(still_to_come, len);
  for (int i = 0; want > 0 && i < 5000; i++) {
    int queued = 0;
    if (ioctl(assoc->socket, FIONREAD, &queued) == 0 && queued >= want) break;
    usleep(1000);
  }
  int serr = rpc__cn_socket_read(assoc, buf, len, cc);
  if (serr == 0 && *cc > 0) {
    data_reads++;
    still_to_come -= std::min<long>(still_to_come, *cc);
  }
  return serr;
}

// A little-endian fragment of the type: header, then zeros to frag_len.
Bytes Frag(unsigned8 ptype, unsigned16 frag_len, unsigned32 call_id = 1, unsigned16 auth_len = 0) {
  Bytes pkt(frag_len < 16 ? 16 : frag_len, 0);
  rpc__cn_pkt_format_hdr(pkt.data(), ptype, 3, frag_len, auth_len, call_id);
  return pkt;
}

Bytes Join(const Bytes &a, const Bytes &b) {
  Bytes out = a;
  out.insert(out.end(), b.begin(), b.end());
  return out;
}

// The reader is tested alone: call packets are queued on their
// association as read, for the test to take.
unsigned32 QueueAsRead(rpc_cn_assoc_p_t assoc, rpc_cn_fragbuf_p_t fb) {
  rpc__cn_assoc_queue_frag(assoc, fb, TRUE);
  return rpc_s_ok;
}

class CnRcvr : public cntest::CnServer {
 protected:
  void SetUp() override {
    rpc_g_cn_socket_read = CountingRead;
    rpc_g_cn_call_dispatch = QueueAsRead;
    last_assoc = nullptr;
    data_reads = 0;
    still_to_come = 0;
    cntest::CnServer::SetUp();
  }

  // Connections closed since this test began (the count is the process's).
  unsigned32 closed_at_start = rpc_g_cn_stats.closed_connections;
  unsigned32 ClosedHere() const { return rpc_g_cn_stats.closed_connections - closed_at_start; }

  // Waits for a fragment on the association that read last, and takes it.
  static rpc_cn_fragbuf_p_t Take(rpc_cn_assoc_p_t *from = nullptr) {
    rpc_cn_fragbuf_p_t fb = nullptr;
    bool got = eventually([&] {
      rpc_cn_assoc_p_t assoc = last_assoc;
      if (!assoc) return false;
      RPC_MUTEX_LOCK(rpc_g_global_mutex);
      bool ready = assoc->frags.first != nullptr;
      if (ready) {
        unsigned32 st;
        rpc__cn_assoc_receive_frag(assoc, &fb, &st);
        EXPECT_EQ(st, rpc_s_ok);
        if (from) *from = assoc;
      }
      RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
      return ready;
    });
    return got ? fb : nullptr;
  }

  static void Release(rpc_cn_fragbuf_p_t fb) {
    RPC_MUTEX_LOCK(rpc_g_global_mutex);
    RPC_CN_FRAGBUF_RELEASE(fb);
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  }

  // A connection whose first request the test has taken: its association.
  rpc_cn_assoc_p_t OpenServed(int *fd) {
    *fd = Connect();
    EXPECT_TRUE(Send(*fd, Frag(RPC_C_CN_PKT_REQUEST, 24)));
    rpc_cn_assoc_p_t assoc = nullptr;
    rpc_cn_fragbuf_p_t fb = Take(&assoc);
    EXPECT_NE(fb, nullptr);
    if (fb) Release(fb);
    return assoc;
  }

  // One request arrives whole on a fresh connection: the server serves.
  void ExpectServed() {
    last_assoc = nullptr;
    int fd = Connect();
    ASSERT_TRUE(Send(fd, Frag(RPC_C_CN_PKT_REQUEST, 24, 99)));
    rpc_cn_fragbuf_p_t fb = Take();
    ASSERT_NE(fb, nullptr);
    EXPECT_EQ(fb->data_size, 24u);
    EXPECT_EQ(fb->data_p[12], 99);
    Release(fb);
    unsigned32 closed = rpc_g_cn_stats.closed_connections;
    close(fd);
    EXPECT_TRUE(eventually([&] { return rpc_g_cn_stats.closed_connections == closed + 1; }));
  }
};

TEST_F(CnRcvr, TwoFragmentsInOneWriteTheSecondFromTheLeftoverWithoutARead) {
  int fd = Connect();
  ASSERT_TRUE(Send(fd, Join(Frag(RPC_C_CN_PKT_REQUEST, 24, 1), Frag(RPC_C_CN_PKT_REQUEST, 40, 2))));
  rpc_cn_fragbuf_p_t first = Take();
  ASSERT_NE(first, nullptr);
  rpc_cn_fragbuf_p_t second = Take();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->data_size, 24u);
  EXPECT_EQ(first->data_p[12], 1);
  EXPECT_EQ(second->data_size, 40u);
  EXPECT_EQ(second->data_p[12], 2);
  EXPECT_EQ(data_reads, 1);
  EXPECT_EQ(last_assoc.load()->peer_drep[0], 1);
  Release(first);
  Release(second);
  close(fd);
}

TEST_F(CnRcvr, OneReadBringsManyFragmentsAndTheNextFinishesTheOneItCut) {
  // 65,536 bytes come in one read; where the read ends cuts a fragment:
  // between two, inside the header before its length, inside the length,
  // inside the body. The whole fragments of a read are cut before the
  // receiver takes the global mutex back, and the fragment a read cut is
  // finished from the next read the same way when its length was read:
  // many small fragments are cut in several batches of buffers.
  const std::pair<const char *, std::vector<unsigned16>> rows[] = {
      {"many small fragments", std::vector<unsigned16>(700, 100)},
      {"inside the body after small ones", [] {
         std::vector<unsigned16> lens(40, 1000);
         lens.push_back(4096);
         lens.insert(lens.end(), 8, 4096);
         return lens;
       }()},
      {"between fragments", {4096, 4096, 4096, 4096, 4096, 4096, 4096, 4096, 4096, 4096, 4096, 4096, 4096, 4096,
                             4096, 4096, 24}},
      {"before frag_len", {4090, 4096, 4096, 4096, 4096, 4096, 4096, 4096, 4096, 4096, 4096, 4096, 4096, 4096,
                           4096, 4096, 100}},
      {"inside frag_len", {4087, 4096, 4096, 4096, 4096, 4096, 4096, 4096, 4096, 4096, 4096, 4096, 4096, 4096,
                           4096, 4096, 200}},
      {"inside the body", {100, 4096, 4096, 4096, 4096, 4096, 4096, 4096, 4096, 4096, 4096, 4096, 4096, 4096,
                           4096, 4096, 4096}},
  };
  for (const auto &row : rows) {
    Bytes all;
    for (size_t i = 0; i < row.second.size(); i++) {
      Bytes frag = Frag(RPC_C_CN_PKT_REQUEST, row.second[i], static_cast<unsigned32>(i + 1));
      frag.back() = static_cast<unsigned8>(0xa0 + i);
      if (frag.size() / 2 >= 16) frag[frag.size() / 2] = static_cast<unsigned8>(0x30 + i);  // past the call id
      all.insert(all.end(), frag.begin(), frag.end());
    }
    ASSERT_GT(all.size(), 65536u) << row.first;
    last_assoc = nullptr;
    data_reads = 0;
    still_to_come = static_cast<long>(all.size());
    int fd = Connect();
    ASSERT_TRUE(Send(fd, all)) << row.first;
    for (size_t i = 0; i < row.second.size(); i++) {
      rpc_cn_fragbuf_p_t fb = Take();
      ASSERT_NE(fb, nullptr) << row.first << " fragment " << i;
      EXPECT_EQ(fb->data_size, row.second[i]) << row.first << " fragment " << i;
      EXPECT_EQ(rpc__cn_get32(fb->data_p + 12), i + 1) << row.first << " fragment " << i;
      if (fb->data_size / 2 >= 16) {
        EXPECT_EQ(fb->data_p[fb->data_size / 2], static_cast<unsigned8>(0x30 + i)) << row.first << " fragment " << i;
      }
      EXPECT_EQ(fb->data_p[fb->data_size - 1], static_cast<unsigned8>(0xa0 + i)) << row.first << " fragment " << i;
      Release(fb);
    }
    EXPECT_EQ(data_reads, 2) << row.first;
    close(fd);
  }
}

// A dispatch that a cancel ends (the receiver's connection closed under
// it): the fragment goes back, and the cancel ends the receiver's dispatch.
unsigned32 CancelledInDispatch(rpc_cn_assoc_p_t, rpc_cn_fragbuf_p_t fb) {
  RPC_CN_FRAGBUF_RELEASE(fb);
  exc_raise(&exc_e_cancel);
}

unsigned32 LargeBuffersKept() {
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  unsigned32 n = rpc_g_cn_lg_fbuf_lookaside_list.cur_size;
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  return n;
}

// The bytes of the next fragment, read with the one being dispatched, go
// back too when the dispatch is ended by a cancel: the connection's
// read-ahead is freed once it has closed, and the buffers of both
// fragments (the second was cut with the first) are kept for the next.
TEST_F(CnRcvr, ACancelInADispatchReleasesTheBytesReadOfTheNextFragment) {
  cntest::SetAsideKept set_aside(&rpc_g_cn_lg_fbuf_lookaside_list);
  rpc_g_cn_call_dispatch = CancelledInDispatch;
  unsigned32 kept = LargeBuffersKept();
  ASSERT_LT(kept, static_cast<unsigned32>(RPC_C_CN_FRAGBUF_KEPT));
  unsigned32 aheads = rpc_g_cn_read_aheads.load();
  int fd = Connect();
  ASSERT_TRUE(Send(fd, Join(Frag(RPC_C_CN_PKT_REQUEST, 24, 1), Frag(RPC_C_CN_PKT_REQUEST, 40, 2))));
  EXPECT_TRUE(eventually([this] { return ClosedHere() == 1; }));
  EXPECT_EQ(data_reads, 1) << "both fragments came in one read";
  EXPECT_TRUE(eventually([&] { return rpc_g_cn_read_aheads.load() == aheads; }))
      << rpc_g_cn_read_aheads.load() << " read-aheads held, " << aheads << " before";
  EXPECT_TRUE(eventually([&] { return LargeBuffersKept() == (kept > 2 ? kept : 2); }))
      << "kept " << LargeBuffersKept() << " of " << kept;
  close(fd);
  rpc_g_cn_call_dispatch = QueueAsRead;
  ExpectServed();
}

// What the server holds of its connections: those open, its association
// groups and the associations in them.
struct ServerCounts {
  unsigned32 connections = 0;
  unsigned32 groups = 0;
  unsigned32 assocs = 0;
  bool operator==(const ServerCounts &) const = default;
};

ServerCounts CountServer() {
  ServerCounts n;
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  n.connections = rpc_g_cn_server_connections;
  for (unsigned i = 0; i < rpc_g_cn_assoc_grp_tbl.grp_count; i++) {
    rpc_cn_assoc_grp_p_t g = rpc_g_cn_assoc_grp_tbl.assoc_grp_vector[i];
    if (!(g->flags & RPC_C_CN_ASSOC_GRP_SERVER)) continue;
    n.groups++;
    n.assocs += g->assoc_count;
  }
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  return n;
}

void PrintTo(const ServerCounts &n, std::ostream *os) {
  *os << n.connections << " connections, " << n.groups << " groups, " << n.assocs << " associations";
}

// A bound connection whose dispatch a cancel ends: its association is told
// the connection is gone, as when a read fails, and so is closed and leaves
// its group, which goes with it; the server counts what it did before.
TEST_F(CnRcvr, ACancelInADispatchClosesTheAssociationAndItLeavesItsGroup) {
  static rpc_syntax_id_t ndr = {{0x8a885d04, 0x1ceb, 0x11c9, 0x9f, 0xe8, {0x08, 0x00, 0x2b, 0x10, 0x48, 0x60}}, 2};
  static rpc_if_rep_t iface = {};
  const uuid_t if_id = {0x3d6f2a10, 0x5b1c, 0x4e2d, 0x8a, 0x41, {0x10, 0x20, 0x30, 0x40, 0x50, 0x60}};
  ASSERT_NO_FATAL_FAILURE(cntest::RegisterTestIf(&iface, if_id, 1, &ndr));
  const ServerCounts before = CountServer();
  int fd = Connect();
  ASSERT_TRUE(Send(fd, cntest::BindPdu(if_id, ndr.id)));
  ASSERT_TRUE(eventually([&] { return CountServer().assocs == before.assocs + 1; }));
  ASSERT_TRUE(ServerSettled());
  rpc_cn_assoc_p_t assoc = last_assoc;
  EXPECT_EQ(CountServer(), (ServerCounts{before.connections + 1, before.groups + 1, before.assocs + 1}));
  const unsigned32 closed = rpc_g_cn_stats.closed_connections;
  rpc_g_cn_call_dispatch = CancelledInDispatch;
  ASSERT_TRUE(Send(fd, Frag(RPC_C_CN_PKT_REQUEST, 24, 1)));
  EXPECT_TRUE(ClosedByServer(fd));
  EXPECT_TRUE(eventually([&] { return rpc_g_cn_stats.closed_connections == closed + 1; }));
  // The block is back on its list, in the state its machine was left in.
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  EXPECT_EQ(assoc->ref_count, 0);
  EXPECT_EQ(static_cast<int>(assoc->state.cur_state), RPC_C_SERVER_ASSOC_CLOSED);
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  EXPECT_EQ(CountServer(), before);
  close(fd);
  rpc_g_cn_call_dispatch = QueueAsRead;
  ExpectServed();
  unsigned32 st;
  rpc_server_unregister_if(&iface, nullptr, &st);
}

TEST_F(CnRcvr, AFragmentOf4096IsAcceptedAnd4097ClosesWithTheMessage) {
  int fd = Connect();
  // In two writes: the reader finishes a fragment whose length it knows.
  Bytes big = Frag(RPC_C_CN_PKT_REQUEST, 4096, 7);
  big[4000] = 0x77;
  ASSERT_TRUE(Send(fd, Bytes(big.begin(), big.begin() + 100)));
  ASSERT_TRUE(Send(fd, Bytes(big.begin() + 100, big.end())));
  rpc_cn_fragbuf_p_t fb = Take();
  ASSERT_NE(fb, nullptr);
  EXPECT_EQ(fb->data_size, 4096u);
  EXPECT_EQ(fb->data_p[4000], 0x77);
  Release(fb);
  testing::internal::CaptureStderr();
  ASSERT_TRUE(Send(fd, Frag(RPC_C_CN_PKT_REQUEST, 4097, 8)));
  EXPECT_TRUE(ClosedByServer(fd));
  EXPECT_TRUE(eventually([this] { return ClosedHere() == 1; }));
  std::string text = testing::internal::GetCapturedStderr();
  EXPECT_NE(text.find(" frag_length 4097 in header > fragbuf data size 4096\n"), std::string::npos) << text;
  EXPECT_NE(text.find("(receive_packet) assoc->"), std::string::npos) << text;
  close(fd);
}

TEST_F(CnRcvr, BadFragmentsCloseOnlyTheirConnection) {
  Bytes big_endian = Frag(RPC_C_CN_PKT_REQUEST, 24, 2);
  big_endian[4] = 0x00;
  big_endian[8] = 0x00, big_endian[9] = 0x18;
  Bytes later_version = Frag(RPC_C_CN_PKT_REQUEST, 24, 2);
  later_version[0] = 4;
  const std::pair<const char *, Bytes> cases[] = {
      {"PING", Frag(RPC_C_CN_PKT_PING, 16)},
      {"type 20", Frag(20, 16)},
      {"frag_len 0", Frag(RPC_C_CN_PKT_REQUEST, 0)},
      {"frag_len 10", Frag(RPC_C_CN_PKT_REQUEST, 10)},
      {"request shorter than its header", Frag(RPC_C_CN_PKT_REQUEST, 20)},
      {"auth_len past frag_len", Frag(RPC_C_CN_PKT_REQUEST, 24, 1, 200)},
      {"changed drep", Join(Frag(RPC_C_CN_PKT_REQUEST, 24, 1), big_endian)},
      {"later packet of version 4.0", Join(Frag(RPC_C_CN_PKT_REQUEST, 24, 1), later_version)},
  };
  for (const auto &c : cases) {
    unsigned32 closed = rpc_g_cn_stats.closed_connections;
    int fd = Connect();
    ASSERT_TRUE(Send(fd, c.second)) << c.first;
    EXPECT_TRUE(ClosedByServer(fd)) << c.first;
    EXPECT_TRUE(eventually([&] { return rpc_g_cn_stats.closed_connections == closed + 1; })) << c.first;
    close(fd);
    ExpectServed();
  }
}

TEST_F(CnRcvr, ABigEndianPeerHasEveryPacketConverted) {
  int fd = Connect();
  Bytes req = {0x05, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x18, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05,
               0x00, 0x00, 0x00, 0x10, 0x00, 0x01, 0x00, 0x02};
  ASSERT_TRUE(Send(fd, Join(req, req)));
  for (int i = 0; i < 2; i++) {
    rpc_cn_fragbuf_p_t fb = Take();
    ASSERT_NE(fb, nullptr);
    const Bytes expected = {0x05, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x18, 0x00, 0x00, 0x00,
                            0x05, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x01, 0x00, 0x02, 0x00};
    EXPECT_EQ(Bytes(fb->data_p, fb->data_p + fb->data_size), expected);
    Release(fb);
  }
  EXPECT_EQ(last_assoc.load()->peer_drep[0], 0);
  close(fd);
}

TEST_F(CnRcvr, APeerCloseCountsABrokenConnectionAndReleasesTheAssociation) {
  cntest::SetAsideKept set_aside(&rpc_g_cn_assoc_lookaside_list);
  int fd;
  rpc_cn_assoc_p_t assoc = OpenServed(&fd);
  ASSERT_NE(assoc, nullptr);
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  EXPECT_EQ(assoc->ref_count, 1);
  unsigned32 kept = rpc_g_cn_assoc_lookaside_list.cur_size;
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  close(fd);
  EXPECT_TRUE(eventually([this] { return ClosedHere() == 1; }));
  EXPECT_TRUE(eventually([&] {
    RPC_MUTEX_LOCK(rpc_g_global_mutex);
    bool back = rpc_g_cn_assoc_lookaside_list.cur_size == kept + 1;
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
    return back;
  }));
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  EXPECT_EQ(assoc->ref_count, 0);
  EXPECT_EQ(assoc->conn_state, RPC_C_CN_CLOSED);
  EXPECT_EQ(assoc->frags.first, nullptr);
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  // The kept block's receiver serves the next connection.
  ExpectServed();
  EXPECT_EQ(last_assoc.load(), assoc);
}

using cntest::LiveThreads;

TEST_F(CnRcvr, AReceiverWhoseBlockIsNotKeptFreesItAndEnds) {
  // Sixteen blocks of the test's own, then a seventeenth for the
  // connection; the sixteen fill the list when they go back.
  std::vector<rpc_cn_assoc_p_t> own;
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  unsigned32 st;
  for (int i = 0; i < RPC_C_ASSOC_LOOKASIDE_MAX; i++) {
    own.push_back(rpc__cn_assoc_acb_alloc(TRUE, RPC_C_CN_ASSOC_SERVER, &st));
    own.back()->ref_count = 1;
  }
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  int fd;
  rpc_cn_assoc_p_t assoc = OpenServed(&fd);
  ASSERT_NE(assoc, nullptr);
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  for (rpc_cn_assoc_p_t a : own) rpc__cn_assoc_acb_dealloc(a);
  EXPECT_EQ(rpc_g_cn_assoc_lookaside_list.cur_size, 16u);
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  int threads = LiveThreads();
  close(fd);
  EXPECT_TRUE(eventually([this] { return ClosedHere() == 1; }));
  // The receiver released its block to a full list: the block is freed and
  // the thread has ended without touching it again.
  EXPECT_TRUE(eventually([&] { return LiveThreads() == threads - 1; }));
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  EXPECT_EQ(rpc_g_cn_assoc_lookaside_list.cur_size, 16u);
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  // A kept block serves the next connection.
  ExpectServed();
}

TEST_F(CnRcvr, ClosingAConnectionEndsItsReceiverBlockedInARead) {
  int fd;
  rpc_cn_assoc_p_t assoc = OpenServed(&fd);
  ASSERT_NE(assoc, nullptr);
  // The receiver now waits in a read that nothing will end but a cancel;
  // the wait limit is well below the read's 60-second time-out.
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  unsigned32 st;
  rpc__cn_network_close_connect(assoc, &st);
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  EXPECT_TRUE(ClosedByServer(fd));
  EXPECT_TRUE(eventually([this] { return ClosedHere() == 1; }));
  close(fd);
}

}  // namespace
