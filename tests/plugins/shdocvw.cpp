// The shell's browser control for the HTML Help tests ("shdocvw.dll"): its
// DllGetVersion reports the version the test sets.
#include "tests/plugins/helpfakes.h"

#define PLUGIN_ENTRY extern "C" __attribute__((visibility("default")))

namespace {
DLLVERSIONINFO g_version{20, 4, 70, 1300, 1};
int32_t g_result = 0;
int g_calls = 0;
}  // namespace

PLUGIN_ENTRY LONG DllGetVersion(DLLVERSIONINFO *info) {
  ++g_calls;
  if (info == nullptr || info->cbSize != sizeof(DLLVERSIONINFO)) return -1;
  if (g_result == 0) *info = g_version;
  return g_result;
}

PLUGIN_ENTRY void set_version(uint32_t major, uint32_t minor, uint32_t build, int32_t result) {
  g_version.dwMajorVersion = major;
  g_version.dwMinorVersion = minor;
  g_version.dwBuildNumber = build;
  g_result = result;
}

PLUGIN_ENTRY int version_calls() { return g_calls; }
