// The toolkit's plain start-up state: the version text, the exit flag that
// every event loop ends on, the auto-scale mode of design coordinates and
// the defaults file's name. Only values live here, so that every layer can
// read them; starting an environment (pontal/start/uiinit.cpp) sets them.
#include "pontal/db/uistate.h"

#include <cstring>

#include "pontal/uiapi.h"
#include "pontal/uiheap.h"

namespace {

const char kVersionText[] = "PONTAL Version 3.1";

uint32_t g_exit_flag = 0;
int32_t g_auto_scale = 0;
char *g_defaults_file = nullptr;

}  // namespace

int32_t UI_uiapi_CheckVersion(const char **version) {
  if (version == nullptr) return -1;
  *version = kVersionText;
  return 0;
}

int32_t UI_uiapi_ExitEnv(void) {
  g_exit_flag = 1;
  return 0;
}

uint32_t UIP_GetExitFlag(void) { return g_exit_flag; }

void UIP_SetExitFlag(uint32_t value) { g_exit_flag = value; }

int32_t UI_uiapi_SetAutoScale(int32_t mode) {
  if (mode < 0 || mode > 2) return -1;
  g_auto_scale = mode;
  return 0;
}

int32_t UI_uiapi_GetAutoScale(void) { return g_auto_scale; }

int32_t UI_uiapi_SetDefaultsFileName(const char *name) {
  if (name == nullptr) return -1;
  size_t n = std::strlen(name);
  char *copy = static_cast<char *>(UI_HeapAlloc(n + 1));
  if (copy == nullptr) return -1;
  std::memcpy(copy, name, n + 1);
  UI_HeapFree(g_defaults_file);
  g_defaults_file = copy;
  return 0;
}

const char *UI_uiapi_GetDefaultsFileName(void) { return g_defaults_file; }
