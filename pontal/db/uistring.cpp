// The UI_uiapi_ character and string functions: thin wrappers over the
// runtime library that the toolkit and its applications use for
// classification, case, copying, comparison and conversion. They take the
// runtime's locale as it is; on a Japanese code page the class tests also
// know the multibyte letters, digits and space of Shift-JIS, as the runtime's
// multibyte class tests do. A null text reads as the empty text; a null
// destination is never written.
#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pontal/db/uilang.h"
#include "pontal/uiapi.h"

namespace {

struct CodeRange {
  int32_t first;
  int32_t last;
};

// Shift-JIS members of the classes beyond ASCII: half-width katakana and the
// full-width Latin letters are letters, the full-width digits digits and the
// ideographic space a space.
constexpr CodeRange kJapaneseAlpha[] = {{0xA6, 0xDF}, {0x8260, 0x8279}, {0x8281, 0x829A}};
constexpr CodeRange kJapaneseDigit[] = {{0x824F, 0x8258}};
constexpr CodeRange kJapaneseAlnum[] = {{0xA6, 0xDF}, {0x8260, 0x8279}, {0x8281, 0x829A}, {0x824F, 0x8258}};
constexpr CodeRange kJapaneseSpace[] = {{0x8140, 0x8140}};

template <size_t N>
bool InJapaneseClass(int32_t c, const CodeRange (&ranges)[N]) {
  if (UIP_GetCodePageClass() != UIP_CP_JAPANESE) return false;
  for (const CodeRange &range : ranges) {
    if (c >= range.first && c <= range.last) return true;
  }
  return false;
}

// The class tests of <cctype> are defined for unsigned char values and EOF
// only; anything else belongs to no class.
template <int (*Test)(int)>
int32_t Classify(int32_t c) {
  if (c < 0 || c > 255) return 0;
  return Test(c) != 0 ? 1 : 0;
}

template <int (*Test)(int), size_t N>
int32_t ClassifyMultibyte(int32_t c, const CodeRange (&ranges)[N]) {
  return Classify<Test>(c) != 0 || InJapaneseClass(c, ranges) ? 1 : 0;
}

template <int (*Convert)(int)>
int32_t ConvertChar(int32_t c) {
  if (c < 0 || c > 255) return c;
  return Convert(c);
}

const char *OrEmpty(const char *text) { return text == nullptr ? "" : text; }

size_t Count(int32_t n) { return n < 0 ? 0 : static_cast<size_t>(n); }

}  // namespace

int32_t UI_uiapi_Isalpha(int32_t c) { return ClassifyMultibyte<std::isalpha>(c, kJapaneseAlpha); }
int32_t UI_uiapi_Isalnum(int32_t c) { return ClassifyMultibyte<std::isalnum>(c, kJapaneseAlnum); }
int32_t UI_uiapi_Isdigit(int32_t c) { return ClassifyMultibyte<std::isdigit>(c, kJapaneseDigit); }
int32_t UI_uiapi_Isxdigit(int32_t c) { return Classify<std::isxdigit>(c); }
int32_t UI_uiapi_Isspace(int32_t c) { return ClassifyMultibyte<std::isspace>(c, kJapaneseSpace); }
int32_t UI_uiapi_Iscntrl(int32_t c) { return Classify<std::iscntrl>(c); }
int32_t UI_uiapi_Toupper(int32_t c) { return ConvertChar<std::toupper>(c); }
int32_t UI_uiapi_Tolower(int32_t c) { return ConvertChar<std::tolower>(c); }

char *UI_uiapi_Strupr(char *text) {
  if (text == nullptr) return nullptr;
  for (char *p = text; *p != '\0'; ++p) *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
  return text;
}

char *UI_uiapi_Strlwr(char *text) {
  if (text == nullptr) return nullptr;
  for (char *p = text; *p != '\0'; ++p) *p = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
  return text;
}

int32_t UI_uiapi_Strlen(const char *text) {
  return text == nullptr ? 0 : static_cast<int32_t>(std::strlen(text));
}

char *UI_uiapi_Strcpy(char *dest, const char *src) {
  if (dest == nullptr) return nullptr;
  dest[0] = '\0';
  if (src != nullptr) std::strcpy(dest, src);
  return dest;
}

char *UI_uiapi_Strncpy(char *dest, const char *src, int32_t n) {
  if (dest == nullptr) return nullptr;
  return std::strncpy(dest, OrEmpty(src), Count(n));
}

char *UI_uiapi_Strcat(char *dest, const char *src) {
  if (dest == nullptr) return nullptr;
  return std::strcat(dest, OrEmpty(src));
}

char *UI_uiapi_Strncat(char *dest, const char *src, int32_t n) {
  if (dest == nullptr) return nullptr;
  return std::strncat(dest, OrEmpty(src), Count(n));
}

int32_t UI_uiapi_Strcmp(const char *a, const char *b) { return std::strcmp(OrEmpty(a), OrEmpty(b)); }

int32_t UI_uiapi_Strncmp(const char *a, const char *b, int32_t n) {
  return std::strncmp(OrEmpty(a), OrEmpty(b), Count(n));
}

int32_t UI_uiapi_Stricmp(const char *a, const char *b) { return strcasecmp(OrEmpty(a), OrEmpty(b)); }

int32_t UI_uiapi_Strnicmp(const char *a, const char *b, int32_t n) {
  return strncasecmp(OrEmpty(a), OrEmpty(b), Count(n));
}

int32_t UI_uiapi_Atoi(const char *text) {
  if (text == nullptr || *text == '\0') return 0;
  return static_cast<int32_t>(std::strtol(text, nullptr, 10));
}

char *UI_uiapi_Itoa(int32_t value, char *dest) {
  if (dest == nullptr) return nullptr;
  std::snprintf(dest, 12, "%d", value);
  return dest;
}

char *UI_uiapi_Strstr(const char *text, const char *pattern) {
  if (text == nullptr) return nullptr;
  return const_cast<char *>(std::strstr(text, OrEmpty(pattern)));
}

char *UI_uiapi_Strtok(char *text, const char *separators) { return std::strtok(text, OrEmpty(separators)); }
