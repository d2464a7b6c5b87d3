// Product settings from the environment and the registry, the registry
// base, the status mapping and the code-page helpers. Every text is built
// in a buffer of fixed size with bounded formatting; a name or key that does
// not fit is not looked up at all, rather than looked up cut short.
#include "dravik/settings.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "dravik/instance.h"
#include "platform/windows.h"

namespace {

char gRegistryBase[REGISTRY_BASE_LENGTH + 1] = "";
// The product component of GetProductSetting's key; nothing in this program
// sets it, so that key holds an empty component and the lookup falls back
// to the registry base's own key.
const char *const kProductName = "";
char gSetting[SETTING_RESULT_SIZE];
char gSettingOf[SETTING_RESULT_SIZE];
int32_t gLastStatus = STATUS_OK;
int32_t gLanguageIndex = -1;

struct StatusRow {
  int code;
  int32_t status;
};

const StatusRow kErrnoStatus[] = {
    {0, STATUS_OK},           {EPERM, STATUS_ACCESS_DENIED},  {EACCES, STATUS_ACCESS_DENIED},
    {EROFS, STATUS_ACCESS_DENIED}, {ENOENT, STATUS_NOT_FOUND}, {EIO, STATUS_IO_ERROR},
    {ENOMEM, STATUS_NO_SPACE},     {ENOSPC, STATUS_NO_SPACE},  {EBUSY, STATUS_BUSY},
    {EEXIST, STATUS_EXISTS},       {ENOTDIR, STATUS_DIRECTORY}, {EISDIR, STATUS_DIRECTORY},
    {ENFILE, STATUS_TOO_MANY_FILES}, {EMFILE, STATUS_TOO_MANY_FILES},
};

// System error codes: file or path not found, invalid drive; too many open
// files, sharing buffer exceeded; access denied, invalid access, current
// directory, write protect, not ready, not a DOS disk, cannot make; not
// enough memory, out of memory; sharing or lock violation, drive locked,
// busy; handle disk full, disk full; file exists, already exists.
const StatusRow kLastErrorStatus[] = {
    {2, STATUS_NOT_FOUND},       {3, STATUS_NOT_FOUND},        {15, STATUS_NOT_FOUND},
    {4, STATUS_TOO_MANY_FILES},  {36, STATUS_TOO_MANY_FILES},  {5, STATUS_ACCESS_DENIED},
    {12, STATUS_ACCESS_DENIED},  {16, STATUS_ACCESS_DENIED},   {19, STATUS_ACCESS_DENIED},
    {21, STATUS_ACCESS_DENIED},  {26, STATUS_ACCESS_DENIED},   {82, STATUS_ACCESS_DENIED},
    {8, STATUS_NO_MEMORY},       {14, STATUS_NO_MEMORY},       {32, STATUS_BUSY},
    {33, STATUS_BUSY},           {108, STATUS_BUSY},           {170, STATUS_BUSY},
    {39, STATUS_NO_SPACE},       {112, STATUS_NO_SPACE},       {80, STATUS_EXISTS},
    {183, STATUS_EXISTS},
};

template <size_t N>
int32_t map_status(const StatusRow (&table)[N], int code) {
  for (const StatusRow &row : table)
    if (row.code == code) return row.status;
  return STATUS_OTHER_ERROR;
}

struct CodePageRow {
  UINT codePage;
  int32_t language;
};

const CodePageRow kCodePageLanguages[] = {{932, 1},  {950, 2},  {949, 3}, {936, 4},
                                          {1252, 5}, {1250, 6}, {1251, 7}};

// The environment's override "DEV_" + name into result; false when it is
// unset, empty or too long for the buffer.
bool read_environment(const char *name, char *result) {
  char variable[256];
  int length = std::snprintf(variable, sizeof variable, "DEV_%s", name);
  if (length < 0 || static_cast<size_t>(length) >= sizeof variable) return false;
  DWORD got = GetEnvironmentVariableA(variable, result, SETTING_RESULT_SIZE);
  return got > 0 && got < SETTING_RESULT_SIZE;
}

// Value name of the key into result, as a terminated text; false when the
// key or the value is missing, or the value does not fit with a terminator.
bool read_registry(const char *key, const char *name, char *result) {
  HKEY handle = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_QUERY_VALUE, &handle) != ERROR_SUCCESS)
    return false;
  DWORD size = SETTING_RESULT_SIZE;
  LONG rc = RegQueryValueExA(handle, name, nullptr, nullptr, reinterpret_cast<BYTE *>(result),
                             &size);
  RegCloseKey(handle);
  if (rc != ERROR_SUCCESS) return false;
  if (size < SETTING_RESULT_SIZE) {
    result[size] = '\0';
    return true;
  }
  return result[SETTING_RESULT_SIZE - 1] == '\0';
}

// The lookup both setting functions share: the environment, then up to
// `tries` keys, each the previous one cut at its last backslash.
const char *look_up(const char *name, const char *key_text, int tries, char *result) {
  if (name == nullptr) return nullptr;
  if (read_environment(name, result)) return result;
  if (key_text == nullptr) return nullptr;
  char key[SETTING_RESULT_SIZE];
  std::snprintf(key, sizeof key, "%s", key_text);
  for (int attempt = 0; attempt < tries; ++attempt) {
    if (read_registry(key, name, result)) return result;
    char *cut = std::strrchr(key, '\\');
    if (cut == nullptr) break;
    *cut = '\0';
  }
  return nullptr;
}

// The full key "Software\base\product\Vv RrMm\TEST" into key; false when it
// does not fit.
bool full_key(const char *product, char (&key)[SETTING_RESULT_SIZE]) {
  VersionRecord version;
  AccessVersionRecord(0, &version);
  int length = std::snprintf(key, sizeof key, "Software\\%s\\%s\\V%dR%dM%d\\TEST", gRegistryBase,
                             product, version.version, version.release, version.modification);
  return length >= 0 && static_cast<size_t>(length) < sizeof key;
}

}  // namespace

void CopyRegistryBase(const char *base) {
  if (base == nullptr) return;
  std::strncpy(gRegistryBase, base, REGISTRY_BASE_LENGTH);
  gRegistryBase[REGISTRY_BASE_LENGTH] = '\0';
}

void SetRegistryBase(const char *base) { CopyRegistryBase(base); }

const char *GetRegistryBase(void) { return gRegistryBase; }

const char *GetProductSetting(const char *name) {
  char key[SETTING_RESULT_SIZE];
  bool fits = full_key(kProductName, key);
  return look_up(name, fits ? key : nullptr, 4, gSetting);
}

const char *GetProductSettingOf(const char *name, const char *product) {
  char key[SETTING_RESULT_SIZE];
  if (product == nullptr || *product == '\0') {
    int length = std::snprintf(key, sizeof key, "Software\\%s", gRegistryBase);
    return look_up(name, length >= 0 && static_cast<size_t>(length) < sizeof key ? key : nullptr,
                   2, gSettingOf);
  }
  bool fits = full_key(product, key);
  return look_up(name, fits ? key : nullptr, 4, gSettingOf);
}

int32_t MapErrnoToStatus(void) { return map_status(kErrnoStatus, errno); }

int32_t MapLastErrorToStatus(void) {
  return map_status(kLastErrorStatus, static_cast<int>(GetLastError() & 0xFFFF));
}

void SetLastStatus(int32_t value) {
  if (value == STATUS_FROM_ERRNO)
    gLastStatus = MapErrnoToStatus();
  else if (value == STATUS_FROM_LAST_ERROR)
    gLastStatus = MapLastErrorToStatus();
  else
    gLastStatus = value;
}

int32_t GetLastStatus(void) { return gLastStatus; }

void GetCodePageLanguage(int32_t *out) {
  if (out == nullptr) return;
  UINT codePage = GetACP();
  *out = 0;
  for (const CodePageRow &row : kCodePageLanguages)
    if (row.codePage == codePage) *out = row.language;
}

int32_t IsLeadByteForLanguage(int32_t language, unsigned char byte) {
  switch (language) {
    case 1:
      return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    case 2:
    case 3:
      return byte >= 0x81 && byte <= 0xFE;
    case 4:
      return byte >= 0xA1 && byte <= 0xFE;
    default:
      return 0;
  }
}

int32_t IsLeadByteOfCodePage(unsigned char byte) {
  if (gLanguageIndex == -1) GetCodePageLanguage(&gLanguageIndex);
  return IsLeadByteForLanguage(gLanguageIndex, byte);
}

char *UpperCaseDbcs(char *text) {
  if (text == nullptr) return text;
  for (char *p = text; *p != '\0';) {
    auto byte = static_cast<unsigned char>(*p);
    if (IsLeadByteOfCodePage(byte)) {
      if (p[1] == '\0') break;
      p += 2;
      continue;
    }
    if (byte >= 'a' && byte <= 'z') *p = static_cast<char>(byte - 0x20);
    ++p;
  }
  return text;
}
