// Toolkit start-up state: the exit flag, auto-scale mode, defaults file name
// and version text, and the environment's start, load and unload calls.
#include "pontal/uiapi.h"

namespace {
const char kVersionText[] = "PONTAL Version 3.1";
}

int32_t UI_uiapi_CheckVersion(const char **version) {
  if (version == nullptr) return -1;
  *version = kVersionText;
  return 0;
}
