// The resource tokenizer: reads one text file whole into a process-wide
// buffer and hands out one token per call, in normal mode (resource and
// string files) or expression mode (the look-and-feel preferences). Also the
// byte-order readers of the binary formats.
//
// Every byte is taken through NextByte(); a byte that starts a token or
// becomes part of one also passes KeepByte(), which ends the scan at the
// file's last byte. So the last byte of a file is never part of a token,
// while it may still end the token before it (files the toolkit writes end
// with a line break). Token
// texts are bounded by UIP_PARSE_TOKEN_SIZE; what the file holds beyond that
// is scanned over and dropped.
#include "pontal/db/uiparse.h"

#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "platform/plat.h"
#include "pontal/db/uilang.h"

int32_t UIP_ParseExpressionMode = 0;

namespace {

// The bytes of the held file plus 16 spare zero bytes (callers may look a
// little past the end through UIP_GetParseBuffer).
struct ParseFile {
  std::vector<char> bytes;
  bool held = false;
  int32_t length = 0;
  int32_t pos = 0;
};

ParseFile g_file;

struct EndOfBuffer {};

// Output side of one token: both texts are written in step and never past
// UIP_PARSE_TOKEN_SIZE - 1 characters.
struct TokenOut {
  char *upper;
  char *token;
  int32_t count = 0;

  void put(char raw, char up) {
    if (count < UIP_PARSE_TOKEN_SIZE - 1) {
      if (upper != nullptr) upper[count] = up;
      if (token != nullptr) token[count] = raw;
      ++count;
    }
  }
  void put(char c) { put(c, (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c); }
  void finish() {
    if (upper != nullptr) upper[count] = '\0';
    if (token != nullptr) token[count] = '\0';
  }
};

// Takes the byte at the position; throws EndOfBuffer when the file has no
// byte left.
char NextByte() {
  if (g_file.pos >= g_file.length) {
    g_file.pos = g_file.length;
    throw EndOfBuffer{};
  }
  return g_file.bytes[static_cast<size_t>(g_file.pos++)];
}

// The byte just taken becomes part of a token (or starts one): the file's
// last byte never does, so the scan ends there. It may still serve as the
// look-ahead byte or as the terminator that ends a token.
void KeepByte() {
  if (g_file.pos >= g_file.length) throw EndOfBuffer{};
}

void StepBack() {
  --g_file.pos;
}

bool IsWordStart(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '/' || c == '$';
}

bool IsLead(char c) {
  return UIP_IsDBCSLeadByte(static_cast<unsigned char>(c), nullptr) != 0;
}

// The kind a consumed terminator gives a normal-mode word or string. A tab
// ends a token as a blank does.
int32_t TerminatorKind(char c) {
  switch (c) {
    case '=': return UIP_TOK_KEY;
    case ';': return UIP_TOK_END;
    case ',':
    case ' ':
    case '\t': return UIP_TOK_WORD;
    case ')': return UIP_TOK_RPAREN;
    case ']': return UIP_TOK_LIST_END;
    case '\n': return UIP_TOK_LINE;
    default: return 0;
  }
}

bool EndsExpressionWord(char c) {
  return c == '=' || c == ';' || c == ',' || c == ' ' || c == '\t' || c == ']' || c == ')' ||
         c == '\n' || c == '!';
}

// "%d" of a word, fed one character at a time: an optional sign and the
// leading digits; 0 when there are none. A value beyond 32 bits keeps its low
// 32 bits, as a 32-bit word read from the text does, so that an unsigned
// field (a help key of 3000000000) reads back as it was written.
struct LeadingNumber {
  uint32_t value = 0;
  bool negative = false;
  bool done = false;
  int32_t seen = 0;

  void feed(char c) {
    if (done) return;
    if (seen++ == 0 && (c == '-' || c == '+')) {
      negative = c == '-';
      return;
    }
    if (c < '0' || c > '9') {
      done = true;
      return;
    }
    value = value * 10u + static_cast<uint32_t>(c - '0');  // modulo 2^32
  }
  int32_t get() const { return static_cast<int32_t>(negative ? 0u - value : value); }
};

struct Result {
  int32_t kind = 0;
  int32_t length = 0;
  int32_t number = 0;
  char *start = nullptr;
};

void ScanComment(int32_t begin, Result &r) {
  r.kind = UIP_TOK_COMMENT;
  r.start = g_file.bytes.data() + begin;
  try {
    for (;;) {
      char a = NextByte();
      KeepByte();
      char b = NextByte();
      KeepByte();
      if (a == '*' && b == '/') break;
      if (b == '*') StepBack();
    }
    r.length = g_file.pos - begin;
  } catch (EndOfBuffer &) {
    // Cut short by the end: still a comment; the next request ends.
    r.length = g_file.length - begin;
  }
}

void ScanWord(char c, TokenOut &out, Result &r, bool expression) {
  StepBack();
  LeadingNumber number;
  out.put(c);
  number.feed(c);
  int32_t chars = 1;
  for (;;) {
    char b = NextByte();
    if (expression) {
      if (EndsExpressionWord(b)) {
        StepBack();
        break;
      }
    } else if (TerminatorKind(b) != 0) {
      r.kind = TerminatorKind(b);
      break;
    }
    KeepByte();
    out.put(b);
    number.feed(b);
    ++chars;
  }
  out.finish();
  r.length = chars + 1;
  if (expression)
    r.kind = UIP_TOK_LINE;
  else
    r.number = number.get();
}

void ScanString(TokenOut &out, Result &r, bool expression) {
  StepBack();
  int32_t chars = 0;
  for (;;) {
    char b = NextByte();
    if (b == '"') break;
    KeepByte();
    if (IsLead(b)) {
      char t = NextByte();
      KeepByte();
      out.put(b, b);
      out.put(t, t);
      chars += 2;
      continue;
    }
    if (b == '\\') {
      char e = NextByte();
      KeepByte();
      if (IsLead(e)) {
        char t = NextByte();
        KeepByte();
        out.put(e, e);
        out.put(t, t);
        chars += 2;
        continue;
      }
      out.put(e == 'n' ? '\n' : e);
      ++chars;
      continue;
    }
    out.put(b);
    ++chars;
  }
  out.finish();
  r.length = chars + 1;
  if (expression) {
    r.kind = UIP_TOK_STRING;
    return;
  }
  // Skip to the byte that ends the value; a line break does not end it.
  for (;;) {
    char b = NextByte();
    if (b == '\n') continue;
    int32_t k = TerminatorKind(b);
    if (k != 0) {
      r.kind = k;
      return;
    }
  }
}

// Makes the rest of a '#' line read as a statement ended by ';'.
void FoldHashLine(int32_t hash_pos) {
  StepBack();  // the byte after '#' may already be the line break
  for (;;) {
    int32_t at = g_file.pos;
    char b = NextByte();
    if (b == '\n') {
      g_file.bytes[static_cast<size_t>(at)] = ';';
      break;
    }
  }
  g_file.pos = hash_pos + 1;
}

void ScanToken(TokenOut &out, Result &r) {
  const bool expression = UIP_ParseExpressionMode != 0;
  for (;;) {
    int32_t begin = g_file.pos;
    char c = NextByte();
    KeepByte();
    char d = NextByte();
    r.length = 2;
    if (c == '/' && d == '*') {
      ScanComment(begin, r);
      return;
    }
    if (c == '#') {
      FoldHashLine(begin);
      continue;
    }
    if (c == ';' && d == ';') {
      StepBack();
      r.kind = UIP_TOK_HEADER;
      return;
    }
    int32_t single = 0;
    switch (c) {
      case ',': single = UIP_TOK_WORD; break;
      case '{': single = UIP_TOK_LBRACE; break;
      case '}': single = UIP_TOK_RBRACE; break;
      case '(': single = UIP_TOK_LPAREN; break;
      case ')': single = UIP_TOK_RPAREN; break;
      case '[': single = UIP_TOK_LBRACKET; break;
      default: break;
    }
    if (single != 0) {
      StepBack();
      r.kind = single;
      return;
    }
    if ((c == ';' && d != ';') || (c == '=' && d != '=')) {
      if (!expression) continue;
      StepBack();
      r.kind = c == ';' ? UIP_TOK_SEMICOLON : UIP_TOK_ASSIGN;
      return;
    }
    int32_t op = 0;
    if (c == '=' && d == '=') op = UIP_TOK_EQ;
    if (c == '!' && d == '=') op = UIP_TOK_NE;
    if (c == '&' && d == '&') op = UIP_TOK_AND;
    if (c == '|' && d == '|') op = UIP_TOK_OR;
    if (op != 0) {
      out.put(c);
      out.put(d);
      out.finish();
      r.kind = op;
      r.length = 3;
      return;
    }
    if (IsWordStart(c)) {
      ScanWord(c, out, r, expression);
      return;
    }
    if (c == '"') {
      ScanString(out, r, expression);
      return;
    }
    StepBack();
  }
}

// Holds size bytes of text as a text-mode read gives them: CR LF arrives as
// LF, and a Ctrl-Z ends the text. UIP_PARSE_OPENED, or UIP_PARSE_NOT_OPENED
// when the text is too long to hold (or memory runs out).
int32_t HoldText(const char *raw, size_t size) {
  try {
    std::vector<char> text;
    text.reserve(size + 16);
    for (size_t i = 0; i < size; ++i) {
      if (raw[i] == '\x1a') break;
      if (raw[i] == '\r' && i + 1 < size && raw[i + 1] == '\n') continue;
      text.push_back(raw[i]);
    }
    if (text.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max() - 16))
      return UIP_PARSE_NOT_OPENED;
    const auto length = static_cast<int32_t>(text.size());
    text.resize(text.size() + 16, '\0');
    g_file.bytes = std::move(text);
    g_file.held = true;
    g_file.length = length;
    g_file.pos = 0;
    return UIP_PARSE_OPENED;
  } catch (const std::bad_alloc &) {
    return UIP_PARSE_NOT_OPENED;
  }
}

int32_t OpenFile(const char *path) {
  FILE *f = path != nullptr ? plat_fopen(path, "rb") : nullptr;
  if (f == nullptr) return UIP_PARSE_NOT_OPENED;
  try {
    std::vector<char> raw;
    char chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) raw.insert(raw.end(), chunk, chunk + n);
    std::fclose(f);
    return HoldText(raw.data(), raw.size());
  } catch (const std::bad_alloc &) {
    std::fclose(f);
    return UIP_PARSE_NOT_OPENED;
  }
}

void ReleaseFile() {
  g_file.bytes = std::vector<char>();
  g_file.held = false;
  g_file.length = 0;
  g_file.pos = 0;
}

}  // namespace

int32_t UIP_Parse(const char *path, char *upper, char *token, char **start, int32_t *length,
                  int32_t *kind, int32_t *number) {
  int32_t request = kind != nullptr ? *kind : 0;
  int32_t scratch_kind = 0;
  if (kind == nullptr) kind = &scratch_kind;
  switch (request) {
    case UIP_PARSE_OPEN:
      *kind = OpenFile(path);
      return 0;
    case UIP_PARSE_RELEASE:
      ReleaseFile();
      return 0;
    case UIP_PARSE_REWIND:
      g_file.pos = 0;
      return 0;
    default: break;
  }
  TokenOut out{upper, token};
  out.finish();
  Result r;
  if (!g_file.held) {
    r.kind = UIP_TOK_EOF;
  } else {
    try {
      ScanToken(out, r);
    } catch (EndOfBuffer &) {
      out.count = 0;
      out.finish();
      r = Result{};
      r.kind = UIP_TOK_EOF;
    }
  }
  *kind = r.kind;
  if (length != nullptr) *length = r.kind == UIP_TOK_EOF ? 0 : r.length;
  if (number != nullptr) *number = r.number;
  if (start != nullptr && r.start != nullptr) *start = r.start;
  return 0;
}

char *UIP_GetParseBuffer(void) { return g_file.held ? g_file.bytes.data() : nullptr; }

int32_t UIP_ParseOpenBuffer(const char *data, size_t size) {
  return HoldText(data != nullptr ? data : "", data != nullptr ? size : 0);
}

namespace {
int32_t g_little_endian_host = 1;
}

void UIP_InitByteOrder(void) {
  uint16_t probe = 0x0201;
  unsigned char bytes[2];
  std::memcpy(bytes, &probe, sizeof bytes);
  g_little_endian_host = (bytes[0] == 1 && bytes[1] == 2) ? 1 : 0;
}

// The readers assemble the number with shifts, which gives the same value on
// either kind of host whatever the flag says.
uint16_t UIP_GetBigEndianShort(const unsigned char *buffer, int32_t offset) {
  const unsigned char *p = buffer + offset;
  return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

uint16_t UIP_GetLittleEndianShort(const unsigned char *buffer, int32_t offset) {
  const unsigned char *p = buffer + offset;
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t UIP_GetBigEndianLong(const unsigned char *buffer, int32_t offset) {
  const unsigned char *p = buffer + offset;
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

uint32_t UIP_GetLittleEndianLong(const unsigned char *buffer, int32_t offset) {
  const unsigned char *p = buffer + offset;
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}
