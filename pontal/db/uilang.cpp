// Resource search path and language: the stored path and language with their
// environment fallbacks, path expansion with the "%L" language directories,
// the language tables, and the code-page class with the DBCS helpers.
//
// Paths are kept as the toolkit spells them, with "\" between directories;
// the platform layer maps them when a file is touched. Every expansion is
// built in a std::string and copied out bounded by the caller's buffer size.
#include "pontal/db/uilang.h"

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/winbase.h"
#include "pontal/db/dbnative.h"

namespace {

std::optional<std::string> g_path;
std::optional<std::string> g_language;
uint32_t g_code_page_class = 0;

const char kDefaultPath[] = ".\\%L;.";
const char kDefaultLanguage[] = "american";

#define LANG_ROW(code, name) {20000 + (code), (code), name}
const UILangInfo kLangInfo[UIP_LANGUAGE_COUNT] = {
    LANG_ROW(0, "american"),  LANG_ROW(1, "arabic"),      LANG_ROW(2, "bulgarian"),
    LANG_ROW(3, "chinese"),   LANG_ROW(4, "czech"),       LANG_ROW(5, "danish"),
    LANG_ROW(6, "dutch"),     LANG_ROW(7, "english"),     LANG_ROW(8, "finnish"),
    LANG_ROW(9, "french"),    LANG_ROW(10, "german"),     LANG_ROW(11, "greek"),
    LANG_ROW(12, "hebrew"),   LANG_ROW(13, "hungarian"),  LANG_ROW(14, "icelandic"),
    LANG_ROW(15, "italian"),  LANG_ROW(16, "japanese"),   LANG_ROW(17, "katakana"),
    LANG_ROW(18, "korean"),   LANG_ROW(19, "norwegian"),  LANG_ROW(20, "polish"),
    LANG_ROW(21, "portuguese"), LANG_ROW(22, "rumanian"), LANG_ROW(23, "russian"),
    LANG_ROW(24, "serbocroatian"), LANG_ROW(25, "slovene"), LANG_ROW(26, "spanish"),
    LANG_ROW(27, "swedish"),  LANG_ROW(28, "thai"),       LANG_ROW(29, "turkish"),
};
#undef LANG_ROW

// The language list shares the codes and names of the language table.
UILanguage g_language_list[UIP_LANGUAGE_COUNT];
bool g_language_list_ready = false;

UILanguage *LanguageList() {
  if (!g_language_list_ready) {
    for (int i = 0; i < UIP_LANGUAGE_COUNT; ++i) g_language_list[i] = {kLangInfo[i].code, kLangInfo[i].name};
    g_language_list_ready = true;
  }
  return g_language_list;
}

// Copies text into a buffer of size bytes, cut to fit.
char *CopyOut(std::string_view text, char *buffer, size_t size) {
  size_t n = text.size() < size - 1 ? text.size() : size - 1;
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return buffer;
}

std::string effective(const std::optional<std::string> &stored, const char *variable, const char *fallback) {
  if (stored && !stored->empty()) return *stored;
  const char *env = std::getenv(variable);
  if (env != nullptr) return env;
  return fallback;
}

std::string EffectivePath() {
  return effective(g_path, "QVAPPLRESPATH", kDefaultPath);
}
std::string EffectiveLanguage() {
  return effective(g_language, "QVLANG", kDefaultLanguage);
}

// The non-empty entries of a ";"-separated path, in order.
std::vector<std::string_view> PathEntries(std::string_view path) {
  std::vector<std::string_view> out;
  size_t at = 0;
  while (at <= path.size()) {
    size_t end = path.find(';', at);
    if (end == std::string_view::npos) end = path.size();
    if (end > at) out.push_back(path.substr(at, end - at));
    at = end + 1;
  }
  return out;
}

// A candidate stripped of a help-topic suffix ("::/topic" or ">window").
std::string WithoutTopic(const std::string &candidate) {
  std::string cut = candidate;
  size_t topic = cut.find("::/");
  if (topic != std::string::npos) cut.resize(topic);
  size_t window = cut.find('>');
  if (window != std::string::npos) cut.resize(window);
  return cut;
}

std::string CandidateFor(std::string_view entry, const char *language, const char *name, int32_t mode) {
  std::string dir;
  for (size_t i = 0; i < entry.size(); ++i) {
    if (entry[i] == '%' && i + 1 < entry.size() && (entry[i + 1] == 'L' || entry[i + 1] == 'l')) {
      if (mode == 1) break;
      dir += "L_";
      dir += language;
      ++i;
      continue;
    }
    dir += entry[i];
  }
  if (mode == 1) return dir + "\\L_" + name;
  if (!dir.empty() && dir.back() == '\\') return dir + name;
  return dir + "\\" + name;
}

}  // namespace

int32_t UI_uiapi_SetResourceSearchPath(const char *path, const char *language) {
  if (path != nullptr) g_path = std::string(path);
  if (language != nullptr) g_language = std::string(language);
  return 0;
}

int32_t UI_uiapi_GetResourceSearchPath(char *path, char *language) {
  if (path == nullptr && language == nullptr) return -1;
  if (path != nullptr) CopyOut(g_path ? *g_path : std::string(), path, UIP_PATH_SIZE);
  if (language != nullptr) CopyOut(g_language ? *g_language : std::string(), language, UIP_LANG_SIZE);
  return 0;
}

char *UIP_GetLanguage(char *buffer) {
  if (buffer == nullptr) return nullptr;
  return CopyOut(EffectiveLanguage(), buffer, UIP_LANG_SIZE);
}

char *UIP_GetSearchPath(char *buffer) {
  if (buffer == nullptr) return nullptr;
  return CopyOut(EffectivePath(), buffer, UIP_PATH_SIZE);
}

char *UIP_ExpandSearchPath(const char *path, const char *language, const char *name, int32_t mode,
                           char *buffer) {
  if (buffer == nullptr) return nullptr;
  bool name_fits = name != nullptr && std::strlen(name) < UIP_PATH_SIZE;
  CopyOut(name_fits ? name : "", buffer, UIP_PATH_SIZE);
  if (path == nullptr || language == nullptr || name == nullptr) return mode == 0 ? buffer : nullptr;
  if (name_fits) {
    for (std::string_view entry : PathEntries(path)) {
      std::string candidate = CandidateFor(entry, language, name, mode);
      if (candidate.size() >= UIP_PATH_SIZE) continue;
      std::string test = WithoutTopic(candidate);
      bool found = DbBackEnd().UIP_win32_IsFileReadable(test.c_str()) != 0 &&
                   (mode == 0 || DbBackEnd().UIP_win32_IsDirectory(test.c_str()) != 0);
      if (found) return CopyOut(candidate, buffer, UIP_PATH_SIZE);
    }
  }
  if (mode == 1) return nullptr;
  return CopyOut(name_fits ? name : "", buffer, UIP_PATH_SIZE);
}

char *UIP_FindFileOnPath(const char *name, char *buffer) {
  if (buffer == nullptr) return const_cast<char *>(name);
  std::string path = EffectivePath();
  std::string language = EffectiveLanguage();
  return UIP_ExpandSearchPath(path.c_str(), language.c_str(), name, 0, buffer);
}

int32_t UI_uiapi_GetLanguageList(int32_t *count, UILanguage ***list) {
  if (count == nullptr || list == nullptr) return -1;
  std::string path = EffectivePath();
  std::string language = EffectiveLanguage();
  std::vector<UILanguage *> hits;
  char scratch[UIP_PATH_SIZE];
  for (int i = 0; i < UIP_LANGUAGE_COUNT; ++i)
    if (UIP_ExpandSearchPath(path.c_str(), language.c_str(), kLangInfo[i].name, 1, scratch) != nullptr)
      hits.push_back(&LanguageList()[i]);
  auto **array = static_cast<UILanguage **>(std::calloc(hits.empty() ? 1 : hits.size(), sizeof(UILanguage *)));
  if (array == nullptr) return -1;
  for (size_t i = 0; i < hits.size(); ++i) array[i] = hits[i];
  *count = static_cast<int32_t>(hits.size());
  *list = array;
  return 0;
}

int32_t UI_uiapi_FreeLanguageList(int32_t *count, UILanguage ***list) {
  if (list != nullptr) {
    std::free(*list);
    *list = nullptr;
  }
  if (count != nullptr) *count = 0;
  return 0;
}

int32_t UI_uiapi_GetLanguagePath(char *buffer) {
  if (buffer == nullptr) return -1;
  std::string path = EffectivePath();
  std::string language = EffectiveLanguage();
  std::vector<std::string_view> entries;
  // Entries end at ";" or the end of the path; an empty path has one empty entry.
  size_t at = 0;
  for (;;) {
    size_t end = path.find(';', at);
    entries.push_back(std::string_view(path).substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  for (std::string_view entry : entries) {
    size_t mark = entry.find("%L");
    if (mark == std::string_view::npos) continue;
    std::string result(entry.substr(0, mark));
    result += "L_" + language;
    result += entry.substr(mark + 2);
    CopyOut(result, buffer, UIP_PATH_SIZE);
    return 0;
  }
  CopyOut(entries.front(), buffer, UIP_PATH_SIZE);
  return 0;
}

const UILangInfo *UIP_GetLangInfo(void) { return kLangInfo; }

int32_t UIP_GetLanguageCode(const char *name) {
  if (name == nullptr || *name == '\0') return -1;
  for (const UILangInfo &row : kLangInfo)
    if (std::strcmp(row.name, name) == 0) return static_cast<int32_t>(row.code);
  return -1;
}

uint32_t UIP_GetCodePageClass(void) {
  if (g_code_page_class != 0) return g_code_page_class;
  switch (GetACP()) {
    case 932:
    case 942: g_code_page_class = UIP_CP_JAPANESE; break;
    case 934:
    case 944:
    case 949: g_code_page_class = UIP_CP_KOREAN; break;
    case 938:
    case 948:
    case 950: g_code_page_class = UIP_CP_TRAD_CHINESE; break;
    case 936: g_code_page_class = UIP_CP_SIMP_CHINESE; break;
    case 1250: g_code_page_class = 3; break;
    case 1251: g_code_page_class = 4; break;
    default: g_code_page_class = 2; break;
  }
  return g_code_page_class;
}

int32_t UIP_IsDBCSLeadByte(unsigned char byte, int32_t *flag) {
  int32_t lead = 0;
  switch (UIP_GetCodePageClass()) {
    case UIP_CP_JAPANESE: lead = (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC); break;
    case UIP_CP_KOREAN:
    case UIP_CP_TRAD_CHINESE: lead = byte >= 0x81 && byte <= 0xFE; break;
    case UIP_CP_SIMP_CHINESE: lead = byte >= 0xA1 && byte <= 0xFE; break;
    default: break;
  }
  if (flag != nullptr) *flag = lead;
  return lead;
}

int32_t UIP_IsDBCSCodePage(void) {
  uint32_t cls = UIP_GetCodePageClass();
  return cls >= UIP_CP_JAPANESE && cls <= UIP_CP_SIMP_CHINESE ? 1 : 0;
}

int32_t UIP_StrRemoveChar(char *text, char c) {
  if (text == nullptr) return 0;
  int32_t read = 0;
  int32_t write = 0;
  while (text[read] != '\0') {
    if (UIP_IsDBCSLeadByte(static_cast<unsigned char>(text[read]), nullptr)) {
      text[write++] = text[read++];
      if (text[read] == '\0') {
        ++read;  // a lone lead byte at the end
        break;
      }
      text[write++] = text[read++];
      continue;
    }
    if (text[read] != c) text[write++] = text[read];
    ++read;
  }
  text[write] = '\0';
  return read;
}

int32_t UIP_StrUpperDBCS(char *text) {
  if (text == nullptr) return 0;
  int32_t i = 0;
  while (text[i] != '\0') {
    if (UIP_IsDBCSLeadByte(static_cast<unsigned char>(text[i]), nullptr)) {
      ++i;
      if (text[i] == '\0') return i + 1;
      ++i;
      continue;
    }
    if (text[i] >= 'a' && text[i] <= 'z') text[i] = static_cast<char>(text[i] - 'a' + 'A');
    ++i;
  }
  return i;
}
