// The system version the layer reports: Windows NT 4.0 unless the setting OS
// names another family ("95", "nt351", "win32s"), so that code choosing
// between families can be tested on each.
#include <cstdio>
#include <cstring>

#include "platform/plat.h"
#include "platform/winbase.h"

namespace {

struct VersionRow {
  const char *name;
  DWORD major, minor, build, platform;
};

constexpr VersionRow kVersions[] = {
    {"nt", 4, 0, 1381, VER_PLATFORM_WIN32_NT},
    {"95", 4, 0, 950, VER_PLATFORM_WIN32_WINDOWS},
    {"nt351", 3, 51, 1057, VER_PLATFORM_WIN32_NT},
    {"win32s", 3, 10, 0, VER_PLATFORM_WIN32s},
};

const VersionRow &current() {
  const char *name = plat_setting_get("OS", "nt");
  for (const VersionRow &row : kVersions)
    if (std::strcmp(row.name, name) == 0) return row;
  return kVersions[0];
}

}  // namespace

DWORD GetVersion(void) {
  const VersionRow &v = current();
  DWORD value = v.major | (v.minor << 8);
  if (v.platform == VER_PLATFORM_WIN32_NT) return value | (v.build << 16);
  // Outside the NT family bit 31 is set; Win32s keeps its build in the rest
  // of the high word, the 95 family reports no build there and sets bit 30.
  if (v.platform == VER_PLATFORM_WIN32s) return value | 0x80000000u | ((v.build & 0x7fff) << 16);
  return value | 0xC0000000u;
}

BOOL GetVersionExA(LPOSVERSIONINFOA info) {
  if (info == nullptr || info->dwOSVersionInfoSize < sizeof(OSVERSIONINFOA)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  const VersionRow &v = current();
  info->dwMajorVersion = v.major;
  info->dwMinorVersion = v.minor;
  info->dwBuildNumber = v.platform == VER_PLATFORM_WIN32_NT ? v.build : (v.build | (v.major << 24) | (v.minor << 16));
  info->dwPlatformId = v.platform;
  std::snprintf(info->szCSDVersion, sizeof info->szCSDVersion, "%s", "");
  return TRUE;
}
