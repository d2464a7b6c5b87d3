// The version-1.5 status map, read against the table written out here.
#include "rpc/rpc15.h"
#include "rpc_test.h"

namespace {

TEST(Rpc15StatusMap, EveryRowAndTheDefault) {
  const std::pair<unsigned32, unsigned32> rows[] = {
      {0, 0},
      {0x16c9a001, 0x1c010002}, {0x16c9a002, 0x1c010004}, {0x16c9a003, 0x1c010005}, {0x16c9a004, 0x1c010008},
      {0x16c9a005, 0x1c01000a}, {0x16c9a006, 0x1c010006}, {0x16c9a007, 0x1c01000c}, {0x16c9a008, 0x1c01000d},
      {0x16c9a009, 0x1c01000e}, {0x16c9a00a, 0x1c01000f}, {0x16c9a00b, 0x1c010010}, {0x16c9a00c, 0x1c010011},
      {0x16c9a00d, 0x1c010012}, {0x16c9a00e, 0x1c010015}, {0x16c9a00f, 0x1c010016}, {0x16c9a010, 0x1c010018},
      {0x16c9a011, 0x1c010019}, {0x16c9a012, 0x1c01001a}, {0x16c9a013, 0x1c01001b}, {0x16c9a016, 0x1c010001},
      {0x16c9a019, 0x1c01001c}, {0x16c9a02c, 0x1c010003}, {0x16c9a03e, 0x1c01000b}, {0x16c9a050, 0x1c010017},
  };
  for (const auto &[runtime, v15] : rows) EXPECT_EQ(rpc_$map_status(runtime), v15) << std::hex << runtime;
  unsigned32 count;
  rpc__v15_status_map(&count);
  EXPECT_EQ(count, std::size(rows));
  for (unsigned32 unmapped : {0x16c9a014u, 0x1002000au, 0x16c9a014u, 0xFFFFFFFFu, 0x1c010003u})
    EXPECT_EQ(rpc_$map_status(unmapped), 0x1c01ffffu) << std::hex << unmapped;
}

}  // namespace

namespace {

TEST(Rpc15Convert, StringsBetweenCharacterSets) {
  const rpc_$drep_t ascii = 0x10 * 0, ebcdic = 0x10 * 1;
  unsigned char out[8];
  const unsigned char e[] = {0xC1, 0x6A, 0x81, 0};  // EBCDIC "A", 0x6A, "a"
  rpc_$cvt_string(ebcdic, ascii, e, out);
  EXPECT_EQ(out[0], 'A');
  EXPECT_EQ(out[1], 0x1A) << "0x6A goes to 0x1A here";
  EXPECT_EQ(out[2], 'a');
  EXPECT_EQ(out[3], 0);
  const unsigned char a[] = "Aa";
  rpc_$cvt_string(ascii | 0x1, ebcdic, a, out);
  EXPECT_EQ(out[0], 0xC1);
  EXPECT_EQ(out[1], 0x81);
  EXPECT_EQ(out[2], 0);
  memset(out, 0xEE, sizeof out);
  rpc_$cvt_string(ebcdic, ebcdic | 0x1, e, out);
  EXPECT_EQ(memcmp(out, e, 4), 0) << "same character set: copied unchanged";
  EXPECT_EQ(out[4], 0xEE);
}

}  // namespace
