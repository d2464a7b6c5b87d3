// The tokenizer on arbitrary bytes held in memory, in both modes (the first
// input byte picks the mode), with a rewind half-way so '#' lines are read
// twice.
// Seeds: fuzz/corpus/uiparse tests/pontal/db/data
#include <cstdint>
#include <cstdlib>

#include "platform/plat.h"
#include "pontal/db/uiparse.h"

// A double-byte code page, so that lead bytes inside strings are exercised.
extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  plat_setting_set("ACP", "932");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  char upper[UIP_PARSE_TOKEN_SIZE], token[UIP_PARSE_TOKEN_SIZE];
  char *start = nullptr;
  int32_t length = 0, kind = 0, number = 0;
  if (UIP_ParseOpenBuffer(reinterpret_cast<const char *>(data + 1), size - 1) != UIP_PARSE_OPENED) return 0;
  UIP_ParseExpressionMode = data[0] & 1;
  for (int pass = 0; pass < 2; ++pass) {
    size_t count = 0;
    do {
      kind = 0;
      UIP_Parse(nullptr, upper, token, &start, &length, &kind, &number);
      // Each token ends inside its buffer; a comment's start lies inside the file.
      if (kind == UIP_TOK_COMMENT && (start < UIP_GetParseBuffer() || length < 2)) std::abort();
      if (++count > size + 2) std::abort();  // every token consumes input
    } while (kind != UIP_TOK_EOF);
    kind = UIP_PARSE_REWIND;
    UIP_Parse(nullptr, upper, token, &start, &length, &kind, &number);
  }
  UIP_ParseExpressionMode = 0;
  kind = UIP_PARSE_RELEASE;
  UIP_Parse(nullptr, upper, token, &start, &length, &kind, &number);
  return 0;
}
