// The binary file's little-endian primitives and its indicators.
#include <gtest/gtest.h>

#include "tests/zt/zttest.h"
#include "zt/ztstream.h"

namespace {

using zttest::bytes;

TEST(ZTBinaryFile, WritesLittleEndianWithoutPadding) {
  const std::string out = zttest::written([](ZTBinaryFile &f) {
    EXPECT_TRUE(f.writeU16(0x888F));
    EXPECT_TRUE(f.writeU32(0x8888));
    EXPECT_TRUE(f.writeU32(0x01020304));
    EXPECT_TRUE(f.writeBytes("ab", 2));
  });
  EXPECT_EQ(out, bytes({0x8F, 0x88, 0x88, 0x88, 0, 0, 4, 3, 2, 1, 'a', 'b'}));
}

TEST(ZTBinaryFile, ReadsLittleEndian) {
  FILE *f = zttest::fileWith(bytes({0x8F, 0x88, 4, 3, 2, 1, 'x', 'y'}));
  ZTBinaryFile file(f);
  uint16_t u16 = 0;
  uint32_t u32 = 0;
  char two[2];
  EXPECT_TRUE(file.readU16(u16));
  EXPECT_TRUE(file.readU32(u32));
  EXPECT_TRUE(file.readBytes(two, 2));
  EXPECT_EQ(u16, 0x888F);
  EXPECT_EQ(u32, 0x01020304u);
  EXPECT_EQ(std::string(two, 2), "xy");
  EXPECT_EQ(file.remaining(), 0);
  std::fclose(f);
}

TEST(ZTBinaryFile, ReadingPastTheEndFailsAndSetsEof) {
  FILE *f = zttest::fileWith(bytes({1, 2}));
  ZTBinaryFile file(f);
  uint32_t value = 0;
  EXPECT_EQ(file.eof(), 0);
  EXPECT_FALSE(file.readU32(value));
  EXPECT_NE(file.eof(), 0);
  EXPECT_EQ(file.error(), 0);
  std::fclose(f);
}

TEST(ZTBinaryFile, ReadingNoBytesSucceeds) {
  FILE *f = zttest::fileWith("");
  ZTBinaryFile file(f);
  EXPECT_TRUE(file.readBytes(nullptr, 0));
  EXPECT_EQ(file.eof(), 0);
  std::fclose(f);
}

TEST(ZTBinaryFile, ErrorIndicatorShowsAFailedWrite) {
  ZTBinaryFile file("/dev/null", "rb");
  ASSERT_TRUE(file.isOpen());
  EXPECT_EQ(file.error(), 0);
  EXPECT_FALSE(file.writeU32(1));
  EXPECT_NE(file.error(), 0);
}

TEST(ZTBinaryFile, OpensAndClosesAFileByName) {
  const std::string path = testing::TempDir() + "zt_binfile_open";
  {
    ZTBinaryFile file(path.c_str(), "wb");
    ASSERT_TRUE(file.isOpen());
    EXPECT_TRUE(file.writeU16(7));
  }
  ZTBinaryFile file(path.c_str(), "rb");
  uint16_t value = 0;
  EXPECT_TRUE(file.readU16(value));
  EXPECT_EQ(value, 7);
  EXPECT_FALSE(ZTBinaryFile("/nonexistent/zt", "rb").isOpen());
}

}  // namespace
