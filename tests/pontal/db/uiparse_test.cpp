// The tokenizer as its readers see it: one table of input text -> tokens,
// in both modes, plus the open/rewind/release requests and the byte-order
// readers.
#include "pontal/db/uiparse.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/plat.h"
#include "tests/pontal/db/parse_helpers.h"

namespace {

struct Tok {
  int32_t kind;
  std::string text;
  int32_t number = 0;
  int32_t length = -1;  // -1: not checked
  std::string upper = "";  // "": not checked
  bool operator==(const Tok &o) const {
    return kind == o.kind && text == o.text && number == o.number &&
           (length < 0 || o.length < 0 || length == o.length) &&
           (upper.empty() || o.upper.empty() || upper == o.upper);
  }
};

std::ostream &operator<<(std::ostream &os, const Tok &t) {
  return os << "{" << t.kind << ", \"" << t.text << "\", " << t.number << ", len " << t.length << ", up \""
            << t.upper << "\"}";
}

struct Parser {
  char upper[UIP_PARSE_TOKEN_SIZE];
  char token[UIP_PARSE_TOKEN_SIZE];
  char *start = nullptr;
  int32_t length = 0, kind = 0, number = 0;

  int32_t request(int32_t k, const char *path = nullptr) {
    kind = k;
    UIP_Parse(path, upper, token, &start, &length, &kind, &number);
    return kind;
  }
  Tok next() {
    request(0);
    return Tok{kind, token, number, length, upper};
  }
};

std::vector<Tok> tokens_of(const std::string &text, bool expression = false) {
  std::string path = testutil::write_file("tok.txt", text);
  Parser p;
  EXPECT_EQ(p.request(UIP_PARSE_OPEN, path.c_str()), UIP_PARSE_OPENED);
  UIP_ParseExpressionMode = expression ? 1 : 0;
  std::vector<Tok> out;
  for (int guard = 0; guard < 10000; ++guard) {
    Tok t = p.next();
    if (t.kind == UIP_TOK_EOF) break;
    out.push_back(t);
  }
  UIP_ParseExpressionMode = 0;
  p.request(UIP_PARSE_RELEASE);
  return out;
}

struct Case {
  const char *name;
  std::string input;
  bool expression;
  std::vector<Tok> expected;
};

// Kinds in short.
constexpr int32_t KEY = UIP_TOK_KEY, END = UIP_TOK_END, WORD = UIP_TOK_WORD, LBR = UIP_TOK_LBRACE,
                  RBR = UIP_TOK_RBRACE, LP = UIP_TOK_LPAREN, RP = UIP_TOK_RPAREN, HDR = UIP_TOK_HEADER,
                  LSQ = UIP_TOK_LBRACKET, LEND = UIP_TOK_LIST_END, EQ = UIP_TOK_EQ, NE = UIP_TOK_NE,
                  AND = UIP_TOK_AND, OR = UIP_TOK_OR, LINE = UIP_TOK_LINE, ASSIGN = UIP_TOK_ASSIGN,
                  STR = UIP_TOK_STRING, SEMI = UIP_TOK_SEMICOLON;

const std::vector<Case> &cases() {
  static const std::vector<Case> table = {
      {"Header",
       ";; Version 1; File Type 1;\n",
       false,
       {{HDR, ""},
        {WORD, "Version", 0, 8, "VERSION"},
        {END, "1", 1},
        {WORD, "File"},
        {WORD, "Type"},
        {END, "1", 1}}},
      {"Record",
       "WINDOW (nam=\"Main\", oid=1);\n",
       false,
       {{WORD, "WINDOW"},
        {LP, ""},
        {KEY, "nam", 0, 4, "NAM"},
        {WORD, "Main", 0, 5, "MAIN"},
        {KEY, "oid"},
        {RP, "1", 1}}},
      {"List",
       "trv=[3, 4, 5]\n",
       false,
       {{KEY, "trv"}, {LSQ, ""}, {WORD, "3", 3}, {WORD, "4", 4}, {LEND, "5", 5}}},
      {"StringEscapes", "\"a\\\"b\\\\c\\nd\";\n", false, {{END, "a\"b\\c\nd", 0, 8, "A\"B\\C\nD"}}},
      {"LoneEqualsSkippedWithNextByte", "a = b\n", false, {{WORD, "a"}, {LINE, "b"}}},
      {"SemicolonEndingWordIsConsumed", "a;{\n", false, {{END, "a"}, {LBR, ""}}},
      {"SemicolonAtTokenStartSkipsNextByte", ";{ }\n", false, {{RBR, ""}}},
      {"HashLine", "#define X 5\n", false, {{WORD, "define"}, {WORD, "X"}, {END, "5", 5}}},
      // Past 32 bits a number keeps its low 32 bits.
      {"Numbers",
       "-12abc abc 2147483647 2147483648 3000000000 4294967297 -99999999999 +7\n",
       false,
       {{WORD, "-12abc", -12},
        {WORD, "abc", 0},
        {WORD, "2147483647", INT32_MAX},
        {WORD, "2147483648", INT32_MIN},
        {WORD, "3000000000", -1294967296},
        {WORD, "4294967297", 1},
        {WORD, "-99999999999", -1215752191},
        {LINE, "7", 7}}},
      {"Punctuation", "{}()[,\n", false, {{LBR, ""}, {RBR, ""}, {LP, ""}, {RP, ""}, {LSQ, ""}, {WORD, ""}}},
      {"OperatorsInNormalMode",
       "== != && || ! & |\n",
       false,
       {{EQ, "=="}, {NE, "!="}, {AND, "&&"}, {OR, "||"}}},
      {"WordEndedByParen", "oid=1)\n", false, {{KEY, "oid"}, {RP, "1", 1}}},
      {"TabEndsAWordLikeABlank", "a\tb\n", false, {{WORD, "a"}, {LINE, "b"}}},
      {"StringSpansLines", "\"x\ny\"=\n", false, {{KEY, "x\ny"}}},
      {"StringSkipsToTerminator", "\"s\"xx;\n", false, {{END, "s"}}},
      {"CRLFReadsAsLF", "a\r\nb\r\n", false, {{LINE, "a"}, {LINE, "b"}}},
      {"LastByteIsNeverPartOfAToken", "x;abc", false, {{END, "x"}}},
      {"LastByteMayEndTheTokenBeforeIt", "abc;", false, {{END, "abc"}}},
      {"ClosingBraceBeforeTheFinalLineBreak", "}\n", false, {{RBR, ""}}},
      {"HighBytesSkipped", "\xc3\xa9 x\n", false, {{LINE, "x"}}},
      {"KeywordGluedToParen", "WINDOW(nam=1);\n", false, {{KEY, "WINDOW(nam"}, {RP, "1", 1}}},
      {"ExpressionMode", "x==1;\n", true, {{LINE, "x"}, {EQ, "=="}, {LINE, "1"}, {SEMI, ""}}},
      {"ExpressionAssignAndString",
       "font = \"Arial\";\n",
       true,
       {{LINE, "font"}, {ASSIGN, ""}, {STR, "Arial"}, {SEMI, ""}}},
      {"ExpressionWordEndsAtBang", "a!=b\n", true, {{LINE, "a"}, {NE, "!="}, {LINE, "b"}}},
      {"ExpressionHeaderThenStatementEnd", ";;\n", true, {{HDR, ""}, {SEMI, ""}}},
  };
  return table;
}

TEST(Tokenizer, TableOfInputsGivesTheExpectedTokens) {
  for (const Case &c : cases()) {
    SCOPED_TRACE(c.name);
    std::vector<Tok> got = tokens_of(c.input, c.expression);
    EXPECT_EQ(got, c.expected);
  }
}

TEST(Tokenizer, CommentGivesLengthAndStartInsideTheBuffer) {
  std::string path = testutil::write_file("c.txt", "/* x */ /***/\n");
  Parser p;
  ASSERT_EQ(p.request(UIP_PARSE_OPEN, path.c_str()), UIP_PARSE_OPENED);
  char *buffer = UIP_GetParseBuffer();
  ASSERT_NE(buffer, nullptr);
  Tok t = p.next();
  EXPECT_EQ(t.kind, UIP_TOK_COMMENT);
  EXPECT_EQ(t.length, 7);
  EXPECT_EQ(p.start, buffer);
  EXPECT_STREQ(p.token, "");
  t = p.next();
  EXPECT_EQ(t.kind, UIP_TOK_COMMENT);
  EXPECT_EQ(t.length, 5);
  EXPECT_EQ(p.start, buffer + 8);
  EXPECT_EQ(p.next().kind, UIP_TOK_EOF);
  EXPECT_EQ(p.next().kind, UIP_TOK_EOF);
  p.request(UIP_PARSE_RELEASE);
  EXPECT_EQ(UIP_GetParseBuffer(), nullptr);
}

TEST(Tokenizer, UnterminatedCommentIsStillACommentThenTheEnd) {
  std::string path = testutil::write_file("c.txt", "/* never closed\n");
  Parser p;
  ASSERT_EQ(p.request(UIP_PARSE_OPEN, path.c_str()), UIP_PARSE_OPENED);
  EXPECT_EQ(p.next().kind, UIP_TOK_COMMENT);
  EXPECT_EQ(p.next().kind, UIP_TOK_EOF);
  p.request(UIP_PARSE_RELEASE);
}

TEST(Tokenizer, RewindRereadsAHashLineWithItsLineBreakReplaced) {
  std::string path = testutil::write_file("h.txt", "#a 1\nb=2;\n");
  Parser p;
  ASSERT_EQ(p.request(UIP_PARSE_OPEN, path.c_str()), UIP_PARSE_OPENED);
  EXPECT_EQ(p.next(), (Tok{WORD, "a"}));
  EXPECT_EQ(p.next(), (Tok{END, "1", 1}));
  EXPECT_EQ(UIP_GetParseBuffer()[4], ';');
  p.request(UIP_PARSE_REWIND);
  // The '#' line is read again; it now runs to the next line's break.
  EXPECT_EQ(p.next(), (Tok{WORD, "a"}));
  EXPECT_EQ(p.next(), (Tok{END, "1", 1}));
  p.request(UIP_PARSE_RELEASE);
}

TEST(Tokenizer, OpenOfAMissingFileGivesKind4AndHoldsNothing) {
  Parser p;
  EXPECT_EQ(p.request(UIP_PARSE_OPEN, "/nonexistent/dir/file.res"), UIP_PARSE_NOT_OPENED);
  EXPECT_EQ(UIP_GetParseBuffer(), nullptr);
  EXPECT_EQ(p.next().kind, UIP_TOK_EOF);
  p.request(UIP_PARSE_RELEASE);  // nothing held: no effect
}

TEST(Tokenizer, BackslashPathsAreOpened) {
  std::string dir = testutil::scratch_dir();
  testutil::write_file("sub/f.res", "x;\n");
  std::string winpath = dir + "\\sub\\f.res";
  Parser p;
  EXPECT_EQ(p.request(UIP_PARSE_OPEN, winpath.c_str()), UIP_PARSE_OPENED);
  EXPECT_EQ(p.next(), (Tok{END, "x"}));
  p.request(UIP_PARSE_RELEASE);
}

TEST(Tokenizer, OverlongTokenIsCutToTheBufferAndTheScanGoesOn) {
  std::string word(5000, 'w');
  std::string quoted(3000, 'q');
  std::vector<Tok> got = tokens_of(word + "=\"" + quoted + "\";\nnext;\n");
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].kind, KEY);
  EXPECT_EQ(got[0].text, std::string(UIP_PARSE_TOKEN_SIZE - 1, 'w'));
  EXPECT_EQ(got[1].kind, END);
  EXPECT_EQ(got[1].text.size(), static_cast<size_t>(UIP_PARSE_TOKEN_SIZE - 1));
  EXPECT_EQ(got[2], (Tok{END, "next"}));
}

TEST(Tokenizer, DoubleByteCharactersKeepTheirSecondByte) {
  plat_setting_set("ACP", "932");
  // 0x81 0x22 is one character whose second byte is a double quote; "\" 0x83 0x5C"
  // escapes a lead byte whose second byte is a backslash.
  std::vector<Tok> got = tokens_of(std::string("\"a\x81\x22" "b\\\x83\x5c" "c\";\n"));
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].text, std::string("a\x81\x22" "b\x83\x5c" "c"));
  EXPECT_EQ(got[0].upper, std::string("A\x81\x22" "B\x83\x5c" "C"));
}

TEST(ByteOrder, ReadersGiveTheSameNumberOnAnyHost) {
  UIP_InitByteOrder();
  const unsigned char bytes[] = {0x00, 0x12, 0x34, 0x56, 0x78, 0xff};
  EXPECT_EQ(UIP_GetBigEndianShort(bytes, 1), 0x1234);
  EXPECT_EQ(UIP_GetLittleEndianShort(bytes, 1), 0x3412);
  EXPECT_EQ(UIP_GetBigEndianLong(bytes, 1), 0x12345678u);
  EXPECT_EQ(UIP_GetLittleEndianLong(bytes, 2), 0xff785634u);
}

}  // namespace
