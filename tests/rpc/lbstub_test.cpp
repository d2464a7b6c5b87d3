// The location brokers' interface records, request bodies and the reply
// reader, against bytes written out here.
#include <gtest/gtest.h>

#include <string.h>

#include "rpc/lbstub.h"
#include "tests/rpc/lbbody.h"

namespace {

// The 88 bytes of an interface record: version, 32 ports, count, padding,
// UUID (first field little-endian as this host keeps it).
std::string IfRecordBytes(uint32_t uuid_first, uint16_t opcnt, bool ports) {
  LbBody w;
  w.u32(4);
  for (int f = 0; f < 32; f++) w.u16(ports && f == 2 ? 135 : ports && f == 13 ? 12 : 0);
  w.u16(opcnt);
  w.u16(0);
  w.u32(uuid_first);
  const uint8_t rest[12] = {0, 0, 0, 0, 0x0d, 0x00, 0x00, 0x87, 0x84, 0x00, 0x00, 0x00};
  w.raw(rest, 12);
  return lb_bytes(w.b.data(), w.b.size());
}

TEST(LbStub, InterfaceRecordsAreTheBrokersWellKnownBytes) {
  EXPECT_EQ(lb_bytes(&glb_v4_c_ifspec, 88), IfRecordBytes(0x333b2e69, 4, false));
  EXPECT_EQ(lb_bytes(&llb_v4_c_ifspec, 88), IfRecordBytes(0x333b33c3, 3, true));
}

TEST(LbStub, RequestsLieAtTheHeaderLengthInThisHostsOrder) {
  const lb_$entry_t e = lb_sample_entry(1);
  LbBody want;
  want.entry(e);
  for (unsigned16 h : {0, 8}) {
    lb__request_t req;
    lb__request_insert_delete(&req, h, &e);
    EXPECT_EQ(lb_bytes(req.buf + h, 136), lb_bytes(want.b.data(), 136)) << h;
    lb__request_free(&req);
  }

  LbBody lookup;
  lookup.uuid(e.object);
  lookup.uuid(e.obj_type);
  lookup.uuid(e.obj_interface);
  lookup.u32(0xCAFE0001);
  lookup.u32(400);
  lb__request_t req;
  lb__request_lookup(&req, 4, &e.object, &e.obj_type, &e.obj_interface, 0xCAFE0001, 400);
  EXPECT_EQ(lb_bytes(req.buf + 4, 56), lb_bytes(lookup.b.data(), 56));
  lb__request_free(&req);
}

TEST(LbStub, OnlyAHeaderPastTheFrameBufferAllocates) {
  const lb_$entry_t e = lb_sample_entry(1);
  const uuid_$t nil{};
  struct Case {
    bool insert;
    unsigned16 h;
    bool allocated;
  } cases[] = {{true, 0, false}, {true, 876, false}, {true, 877, true},
               {false, 959, false}, {false, 960, true}, {true, 0xFFFF, true}};
  for (const Case &c : cases) {
    lb__request_t req;
    if (c.insert)
      lb__request_insert_delete(&req, c.h, &e);
    else
      lb__request_lookup(&req, c.h, &nil, &nil, &nil, 0, 1);
    EXPECT_EQ(lb__request_allocated(&req) != 0, c.allocated) << c.h;
    if (c.insert) {
      EXPECT_EQ(memcmp(req.buf + c.h, &e, 136), 0) << c.h;
    }
    lb__request_free(&req);
  }
}

TEST(LbStub, BigAndLittleEndianBrokersGiveTheSameEntries) {
  const std::vector<lb_$entry_t> entries = {lb_sample_entry(1), lb_sample_entry(2, "")};
  for (lb__broker_kind_t kind : {lb__glb, lb__llb}) {
    for (bool big : {false, true}) {
      const std::vector<uint8_t> body = lb_lookup_reply(kind, big, 0x01020304, 2, entries, 0x1c020003);
      lb_$entry_t got[6];
      lb__lookup_reply_t out{};
      // The sender's integer order in bits 0-3: 0 big-endian, 1 little.
      ASSERT_EQ(lb__read_lookup_reply(body.data(), static_cast<unsigned32>(body.size()), big ? 0 : 1, kind, 2,
                                      &out, got),
                0u);
      EXPECT_EQ(out.entry_handle, 0x01020304u);
      EXPECT_EQ(out.num_results, 2u);
      EXPECT_EQ(out.count, 2u);
      EXPECT_EQ(out.status, 0x1c020003u);
      for (int i = 0; i < 2; i++)
        EXPECT_EQ(lb_bytes(&got[i], 136), lb_bytes(&entries[i], 136)) << kind << big << i;
    }
  }
}

TEST(LbStub, AnEbcdicAnnotationArrivesAsAsciiAndNothingElseChanges) {
  lb_$entry_t e = lb_sample_entry(3);
  memset(e.annotation, 0, 64);
  strcpy(reinterpret_cast<char *>(e.annotation), "HOST A1|");
  // "HOST A1|" in EBCDIC (0x6A, the broken bar, reads as 0x1A).
  uint8_t ebcdic[64] = {0xC8, 0xD6, 0xE2, 0xE3, 0x40, 0xC1, 0xF1, 0x6A};
  ebcdic[10] = 0xC1;  // a byte past the terminator is translated too
  LbBody w;
  w.u32(0);
  w.u32(1);
  w.u16(0);
  w.u16(1);
  w.entry(e, ebcdic);
  w.u32(0);
  lb_$entry_t got;
  lb__lookup_reply_t out{};
  ASSERT_EQ(lb__read_lookup_reply(w.b.data(), static_cast<unsigned32>(w.b.size()), 0x11, lb__glb, 1, &out, &got), 0u);
  lb_$entry_t want = e;
  want.annotation[7] = 0x1A;
  want.annotation[10] = 'A';
  EXPECT_EQ(lb_bytes(&got, 136), lb_bytes(&want, 136));
}

std::vector<uint8_t> Short(std::vector<uint8_t> body) {
  body.pop_back();
  return body;
}

TEST(LbStub, CountsAndLengthsAreCheckedBeforeAnythingIsStored) {
  const std::vector<lb_$entry_t> two = {lb_sample_entry(1), lb_sample_entry(2)};
  const std::vector<lb_$entry_t> six(6, lb_sample_entry(4)), seven(7, lb_sample_entry(4));
  struct Case {
    const char *what;
    lb__broker_kind_t kind;
    unsigned32 max;
    bool big;
    std::vector<uint8_t> body;
    unsigned32 result;
  } cases[] = {
      {"global, max 1, none", lb__glb, 1, false, lb_lookup_reply(lb__glb, false, 0, 0, {}, 0), 0},
      {"global, max 1, one", lb__glb, 1, true, lb_lookup_reply(lb__glb, true, 0, 1, {two[0]}, 0), 0},
      {"global, max 1, two", lb__glb, 1, false, lb_lookup_reply(lb__glb, false, 0, 2, two, 0), 0x1c000007},
      {"global max taken as 16 bits", lb__glb, 0x10001, false, lb_lookup_reply(lb__glb, false, 0, 2, two, 0),
       0x1c000007},
      {"local, max 1, six", lb__llb, 1, true, lb_lookup_reply(lb__llb, true, 0, 6, six, 0), 0},
      {"local, seven", lb__llb, 400, false, lb_lookup_reply(lb__llb, false, 0, 7, seven, 0), 0x1c000007},
      {"count above the entries sent", lb__glb, 5, false, lb_lookup_reply(lb__glb, false, 0, 2, two, 0, 3),
       0x1c000007},
      {"status cut short", lb__glb, 5, false, Short(lb_lookup_reply(lb__glb, false, 0, 2, two, 0)), 0x1c000007},
      {"shorter than the head", lb__llb, 5, false, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0x1c000007},
  };
  for (const Case &c : cases) {
    lb_$entry_t got[7];
    memset(got, 0xEE, sizeof got);
    lb__lookup_reply_t out;
    memset(&out, 0xEE, sizeof out);
    const unsigned32 r = lb__read_lookup_reply(c.body.data(), static_cast<unsigned32>(c.body.size()), c.big ? 0 : 1,
                                               c.kind, c.max, &out, got);
    EXPECT_EQ(r, c.result) << c.what;
    if (r != 0) {
      for (size_t i = 0; i < sizeof got; i++)
        ASSERT_EQ(reinterpret_cast<uint8_t *>(got)[i], 0xEE) << c.what << " stored an entry";
      EXPECT_EQ(out.count, 0xEEEEEEEEu) << c.what;
    }
  }
}

TEST(LbStub, TheNumberReturnedNeverPassesTheEntriesRead) {
  const std::vector<lb_$entry_t> one = {lb_sample_entry(1)};
  lb_$entry_t got[1];
  lb__lookup_reply_t out{};
  const std::vector<uint8_t> body = lb_lookup_reply(lb__glb, false, 7, 1000, one, 0);
  ASSERT_EQ(lb__read_lookup_reply(body.data(), static_cast<unsigned32>(body.size()), 1, lb__glb, 1, &out, got), 0u);
  EXPECT_EQ(out.num_results, 1u);
  const std::vector<uint8_t> fewer = lb_lookup_reply(lb__glb, false, 7, 0, one, 0);
  ASSERT_EQ(lb__read_lookup_reply(fewer.data(), static_cast<unsigned32>(fewer.size()), 1, lb__glb, 1, &out, got), 0u);
  EXPECT_EQ(out.num_results, 0u);
}

TEST(LbStub, StatusRepliesNeedFourBytes) {
  unsigned32 status = 0xEEEEEEEE;
  const uint8_t big[4] = {0x1c, 0x02, 0x00, 0x03};
  EXPECT_EQ(lb__read_status_reply(big, 3, 0, &status), 0x1c000007u);
  EXPECT_EQ(status, 0xEEEEEEEEu);
  EXPECT_EQ(lb__read_status_reply(big, 4, 0, &status), 0u);
  EXPECT_EQ(status, 0x1c020003u);
  EXPECT_EQ(lb__read_status_reply(big, 4, 1, &status), 0u);
  EXPECT_EQ(status, 0x0300021cu);
}

}  // namespace
