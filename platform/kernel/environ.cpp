// Environment variables and code pages over the C library's process
// environment. The code pages are read again only after a setting or the
// environment changed through this layer: text drawing asks for them at
// every call.
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "platform/internal/settings.h"
#include "platform/plat.h"
#include "platform/winbase.h"

namespace {

// The locale a program runs under is the first set one of LC_ALL, LC_CTYPE
// and LANG, as the C library chooses the character type. A Japanese locale
// ("ja", "ja_JP.UTF-8", "ja.SJIS" ...) is what a Japanese system is here:
// both code pages follow it, so the language and the lead bytes agree.
bool japanese_locale() {
  for (const char *name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char *value = std::getenv(name);
    if (value == nullptr || *value == '\0') continue;
    if (std::strncmp(value, "ja", 2) != 0) return false;
    char after = value[2];
    return after == '\0' || after == '_' || after == '.' || after == '@';
  }
  return false;
}

}  // namespace

UINT GetACP(void) {
  static std::atomic<uint64_t> kept{0};
  return plat::kept_setting(kept, [] {
    return static_cast<uint32_t>(plat_setting_int("ACP", japanese_locale() ? 932 : 1252));
  });
}

UINT GetOEMCP(void) {
  static std::atomic<uint64_t> kept{0};
  return plat::kept_setting(kept, [] {
    return static_cast<uint32_t>(plat_setting_int("OEMCP", japanese_locale() ? 932 : 437));
  });
}

DWORD GetEnvironmentVariableA(LPCSTR name, LPSTR buffer, DWORD size) {
  if (name == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const char *value = std::getenv(name);
  if (value == nullptr) {
    SetLastError(ERROR_ENVVAR_NOT_FOUND);
    return 0;
  }
  size_t length = std::strlen(value);
  if (buffer == nullptr || length + 1 > size) return static_cast<DWORD>(length + 1);
  std::memcpy(buffer, value, length + 1);
  return static_cast<DWORD>(length);
}

BOOL SetEnvironmentVariableA(LPCSTR name, LPCSTR value) {
  if (name == nullptr || *name == '\0' || std::strchr(name, '=') != nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  int rc = value != nullptr ? setenv(name, value, 1) : unsetenv(name);
  plat::settings_changed();
  return rc == 0 ? TRUE : FALSE;
}
