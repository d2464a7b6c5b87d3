// Runtime strings and the ASCII / EBCDIC tables.
#include <string.h>

#include <string>

#include "rpc/rpcstr.h"
#include "rpc_test.h"

namespace {

TEST(Strings, EscapeAwareSearch) {
  struct Case {
    const char *text;
    const char *set;
    size_t position;
  };
  const Case cases[] = {
      {"ab:cd", ":", 3},   {"ab\\:cd:e", ":", 7}, {"ab\\:cd", ":", 0}, {"ab\\", ":", 0},
      {"", ":", 0},        {"x@y[z", "[@", 2},   {"\\\\:", ":", 3},    {"abc", "", 0},
  };
  for (const Case &c : cases)
    EXPECT_EQ(rpc__strcspn(reinterpret_cast<const unsigned char *>(c.text), c.set), c.position) << c.text;
  EXPECT_EQ(rpc__strcspn(nullptr, ":"), 0u);
}

TEST(Strings, RemoveBlanksKeepsEscapedOnes) {
  struct Case {
    const char *text;
    const char *result;
  };
  const Case cases[] = {{" a b\\ c ", "ab\\ c"}, {"\t x\t", "x"}, {"", ""}, {"a\\", "a\\"}, {"\\\t", "\\\t"}};
  for (const Case &c : cases) {
    std::string buffer(c.text);
    size_t n = rpc__str_remove_blanks(reinterpret_cast<unsigned char *>(buffer.data()));
    EXPECT_STREQ(buffer.c_str(), c.result) << c.text;
    EXPECT_EQ(n, strlen(c.result));
  }
  EXPECT_EQ(rpc__str_remove_blanks(nullptr), 0u);
}

TEST(Strings, CopiesAndRuntimeStrings) {
  unsigned char dest[8];
  memset(dest, 'z', sizeof dest);
  rpc__strncpy(dest, reinterpret_cast<const unsigned char *>("abcdef"), 3);
  EXPECT_STREQ(reinterpret_cast<char *>(dest), "abc");
  rpc__strncpy(dest, nullptr, 3);
  EXPECT_EQ(dest[0], 0);
  memset(dest, 'z', sizeof dest);
  rpc__strncpy(dest, reinterpret_cast<const unsigned char *>("ab"), 5);
  EXPECT_STREQ(reinterpret_cast<char *>(dest), "ab");
  EXPECT_EQ(dest[5], 0);

  unsigned_char_p_t s = rpc__strdup(reinterpret_cast<const unsigned char *>("binding"));
  EXPECT_STREQ(reinterpret_cast<char *>(s), "binding");
  unsigned32 status = 1;
  rpc_string_free(&s, &status);
  EXPECT_EQ(s, nullptr);
  EXPECT_EQ(status, 0u);
  rpc_string_free(&s, &status);  // freeing nothing is fine
  EXPECT_EQ(rpc__strdup(nullptr), nullptr);
}

// The tables, sixteen entries a row.
const char *const kAsciiToEbcdic =
    "00 01 02 03 37 2D 2E 2F 16 05 25 0B 0C 0D 0E 0F "
    "10 11 12 13 3C 3D 32 26 18 19 3F 27 1C 1D 1E 1F "
    "40 4F 7F 7B 5B 6C 50 7D 4D 5D 5C 4E 6B 60 4B 61 "
    "F0 F1 F2 F3 F4 F5 F6 F7 F8 F9 7A 5E 4C 7E 6E 6F "
    "7C C1 C2 C3 C4 C5 C6 C7 C8 C9 D1 D2 D3 D4 D5 D6 "
    "D7 D8 D9 E2 E3 E4 E5 E6 E7 E8 E9 4A E0 5A 5F 6D "
    "79 81 82 83 84 85 86 87 88 89 91 92 93 94 95 96 "
    "97 98 99 A2 A3 A4 A5 A6 A7 A8 A9 C0 BB D0 A1 07 ";
const char *const kEbcdicToAscii =
    "00 01 02 03 1A 09 1A 7F 1A 1A 1A 0B 0C 0D 0E 0F "
    "10 11 12 13 1A 1A 08 1A 18 19 1A 1A 1C 1D 1E 1F "
    "1A 1A 1A 1A 1A 0A 17 1B 1A 1A 1A 1A 1A 05 06 07 "
    "1A 1A 16 1A 1A 1A 1A 04 1A 1A 1A 1A 14 15 1A 1A "
    "20 1A 1A 1A 1A 1A 1A 1A 1A 1A 5B 2E 3C 28 2B 21 "
    "26 1A 1A 1A 1A 1A 1A 1A 1A 1A 5D 24 2A 29 3B 5E "
    "2D 2F 1A 1A 1A 1A 1A 1A 1A 1A 1A 2C 25 5F 3E 3F "
    "1A 1A 1A 1A 1A 1A 1A 1A 1A 60 3A 23 40 27 3D 22 "
    "1A 61 62 63 64 65 66 67 68 69 1A 1A 1A 1A 1A 1A "
    "1A 6A 6B 6C 6D 6E 6F 70 71 72 1A 1A 1A 1A 1A 1A "
    "1A 7E 73 74 75 76 77 78 79 7A 1A 1A 1A 1A 1A 1A "
    "1A 1A 1A 1A 1A 1A 1A 1A 1A 1A 1A 7C 1A 1A 1A 1A "
    "7B 41 42 43 44 45 46 47 48 49 1A 1A 1A 1A 1A 1A "
    "7D 4A 4B 4C 4D 4E 4F 50 51 52 1A 1A 1A 1A 1A 1A "
    "5C 1A 53 54 55 56 57 58 59 5A 1A 1A 1A 1A 1A 1A "
    "30 31 32 33 34 35 36 37 38 39 1A 1A 1A 1A 1A FF ";

std::vector<unsigned char> bytes_of(const char *hex) {
  std::vector<unsigned char> out;
  for (const char *p = hex; *p; p += 3) out.push_back(static_cast<unsigned char>(strtoul(std::string(p, 2).c_str(), nullptr, 16)));
  return out;
}

TEST(Strings, BothCharacterTablesByteForByte) {
  std::vector<unsigned char> a2e = bytes_of(kAsciiToEbcdic);
  ASSERT_EQ(a2e.size(), 128u);
  for (int i = 128; i < 255; i++) a2e.push_back(0x3F);
  a2e.push_back(0xFF);
  std::vector<unsigned char> e2a = bytes_of(kEbcdicToAscii);
  ASSERT_EQ(e2a.size(), 256u);
  EXPECT_EQ(std::vector<unsigned char>(rpc_g_ascii_to_ebcdic, rpc_g_ascii_to_ebcdic + 256), a2e);
  EXPECT_EQ(std::vector<unsigned char>(rpc_g_ebcdic_to_ascii, rpc_g_ebcdic_to_ascii + 256), e2a);
}

TEST(Strings, ConvertGoesThroughTheTablesAndStartsTheRuntime) {
  dce_pthread_init();
  const unsigned char ascii[] = {0x41, 0x80, 0xFE, 0xFF};
  unsigned char ebcdic[4], back[4];
  rpc__ascii_ebcdic_convert(RPC_C_ASCII_TO_EBCDIC, 4, ascii, ebcdic);
  const unsigned char expected[] = {0xC1, 0x3F, 0x3F, 0xFF};
  EXPECT_EQ(memcmp(ebcdic, expected, 4), 0);
  rpc__ascii_ebcdic_convert(RPC_C_EBCDIC_TO_ASCII, 1, ebcdic, back);
  EXPECT_EQ(back[0], 0x41);
}

}  // namespace
