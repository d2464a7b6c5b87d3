// Character tables: the built-in pair against their rules, the table file
// taken byte for byte or refused (the built-in pair then stays), the string
// copy between representations and the length of wide strings.
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "rpc/ndr/stubchar.h"
#include "rpc/ndr/stubexc.h"
#include "tests/rpc/rpc_test.h"

namespace {

// Each test names its own table file, if any. The tables outlive a test
// (the once routine loads them a single time per process): a test that
// loads a file's tables puts the built-in pair back when it ends, so the
// next one starts from them whether or not the once routine runs again.
class StubChar : public RpcTest {
 protected:
  void TearDown() override {
    unsetenv("DCERPCCHARTRANS");
    rpc__stub_char_tables_init();
  }
};

TEST_F(StubChar, TheBuiltInTablesFollowCodePage500) {
  unsetenv("DCERPCCHARTRANS");
  rpc__stub_init_once();
  const unsigned8 *a2e = ndr_g_ascii_to_ebcdic, *e2a = ndr_g_ebcdic_to_ascii;
  struct Pair {
    unsigned8 ascii, ebcdic;
  };
  const Pair samples[] = {{0x20, 0x40}, {0x21, 0x4f}, {0x5b, 0x4a}, {0x5d, 0x5a}, {0x5e, 0x5f}, {0x7c, 0xbb},
                          {0x7e, 0xa1}, {0x7f, 0x07}, {0x0a, 0x25}, {0x09, 0x05}, {0x30, 0xf0}, {0x39, 0xf9},
                          {0x41, 0xc1}, {0x49, 0xc9}, {0x4a, 0xd1}, {0x52, 0xd9}, {0x53, 0xe2}, {0x5a, 0xe9},
                          {0x61, 0x81}, {0x69, 0x89}, {0x00, 0x00}};
  for (const Pair &p : samples) {
    EXPECT_EQ(a2e[p.ascii], p.ebcdic) << int(p.ascii);
    EXPECT_EQ(e2a[p.ebcdic], p.ascii) << int(p.ebcdic);
  }
  // Inverse on the 128 ASCII characters.
  for (int c = 0; c < 128; c++) EXPECT_EQ(e2a[a2e[c]], c) << c;
  for (int c = 0x80; c < 0xff; c++) EXPECT_EQ(a2e[c], 0x3f) << c;
  EXPECT_EQ(a2e[0xff], 0xff);
  EXPECT_EQ(e2a[0xff], 0xff);
  EXPECT_EQ(e2a[0x6a], 0x7c);
  EXPECT_EQ(e2a[0x41], 0x1a);
  int substitutes = 0;
  for (int c = 0; c < 256; c++) substitutes += e2a[c] == 0x1a;
  EXPECT_EQ(substitutes, 127);
  const unsigned8 hello[] = {0xc8, 0xc5, 0xd3, 0xd3, 0xd6};
  std::string text;
  for (unsigned8 b : hello) text += static_cast<char>(e2a[b]);
  EXPECT_EQ(text, "HELLO");
}

std::string write_file(size_t size) {
  std::string path = test_directory() + "/chartrans";
  FILE *f = fopen(path.c_str(), "wb");
  for (size_t i = 0; i < size; i++) fputc(static_cast<int>((i * 7 + 0x0d) & 0xff), f);
  fclose(f);
  return path;
}

TEST_F(StubChar, AWholeTableFileIsTakenAsItIs) {
  std::string path = write_file(600);
  setenv("DCERPCCHARTRANS", path.c_str(), 1);
  // The loading the once routine runs, called here itself: the once
  // routine may already have run in this process.
  rpc__stub_char_tables_init();
  for (size_t i = 0; i < 256; i++) {
    EXPECT_EQ(ndr_g_ascii_to_ebcdic[i], (i * 7 + 0x0d) & 0xff);
    EXPECT_EQ(ndr_g_ebcdic_to_ascii[i], ((i + 256) * 7 + 0x0d) & 0xff);
  }
  // Bytes 0x0d, 0x0a and 0x1a arrive untranslated.
  EXPECT_EQ(ndr_g_ascii_to_ebcdic[0], 0x0d);
}

struct FileCase {
  const char *what;
  long size;  // -1: no file
  unsigned32 status;
};

TEST_F(StubChar, AShortOrMissingTableFileRaisesAndTheBuiltInTablesStay) {
  const FileCase cases[] = {{"512 bytes", 512, 0}, {"511 bytes", 511, 0x16c9a0dc}, {"no file", -1, 0x16c9a0db}};
  for (const FileCase &c : cases) {
    SCOPED_TRACE(c.what);
    std::string path = c.size >= 0 ? write_file(static_cast<size_t>(c.size)) : test_directory() + "/none";
    setenv("DCERPCCHARTRANS", path.c_str(), 1);
    volatile unsigned32 status = 0;
    TRY
      rpc__stub_char_tables_init();
    CATCH_ALL
      status = THIS_CATCH->value.status;
    ENDTRY
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(ndr_g_ascii_to_ebcdic[0x41], c.status ? 0xc1 : (0x41 * 7 + 0x0d) & 0xff);
    EXPECT_EQ(ndr_g_ebcdic_to_ascii[0xc1], c.status ? 0x41 : ((0xc1 + 256) * 7 + 0x0d) & 0xff);
  }
}

TEST_F(StubChar, TheOnceRoutineSwallowsAFailedTableLoad) {
  setenv("DCERPCCHARTRANS", (test_directory() + "/none").c_str(), 1);
  rpc__stub_init_once();  // does not raise
  EXPECT_EQ(rpc_g_stub_client_inited, 1);
  EXPECT_EQ(rpc_g_stub_exceptions[0].kind, EXC_KIND_STATUS);
  EXPECT_EQ(ndr_g_ebcdic_to_ascii[0xc1], 0x41);
}

TEST_F(StubChar, StringsCopyThroughTheBuiltInTables) {
  // Whatever a file says, the copy uses the built-in tables.
  std::string path = write_file(512);
  setenv("DCERPCCHARTRANS", path.c_str(), 1);
  rpc__stub_init_once();
  rpc_ndr_format_t ascii = {1, 0, 0, 0}, ebcdic = {1, 1, 0, 0};
  const unsigned8 hello[] = {0xc8, 0xc5, 0xd3, 0xd3, 0xd6, 0};
  unsigned8 out[8];
  memset(out, 0xee, sizeof out);
  rpc__stub_cvt_string(ebcdic, ascii, hello, out);
  EXPECT_STREQ(reinterpret_cast<char *>(out), "HELLO");
  EXPECT_EQ(out[6], 0xee);
  rpc__stub_cvt_string(ascii, ebcdic, reinterpret_cast<const unsigned8 *>("HELLO"), out);
  EXPECT_EQ(std::vector<unsigned8>(out, out + 6), std::vector<unsigned8>(hello, hello + 6));
  rpc__stub_cvt_string(ebcdic, ebcdic, hello, out);
  EXPECT_EQ(std::vector<unsigned8>(out, out + 6), std::vector<unsigned8>(hello, hello + 6));
}

TEST_F(StubChar, WideStringLengthsCountTheTerminatingElement) {
  const unsigned8 a[] = {0x41, 0x00, 0x00, 0x00};
  EXPECT_EQ(rpc__stub_strlen(a, 2), 2u);
  const unsigned8 b[] = {0x00, 0x41, 0x42, 0x00, 0x00, 0x00};
  EXPECT_EQ(rpc__stub_strlen(b, 2), 3u);
  const unsigned8 c[] = {0, 0, 0, 1, 0, 0, 0, 0};
  EXPECT_EQ(rpc__stub_strlen(c, 4), 2u);
  EXPECT_EQ(rpc__stub_strlen("abc", 1), 4u);
  EXPECT_EQ(rpc__stub_strlen(nullptr, 2), 0u);
}

}  // namespace
