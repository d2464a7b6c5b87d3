// Small shared helpers of the database layer: file-name extensions and the
// "Status" message box of the readers.
#include "pontal/db/uimisc.h"

#include <cstring>
#include <string>


namespace {
uint32_t g_status_count = 0;
std::string g_last_status;
}  // namespace

char *RemoveSuffix(char *path) {
  if (path == nullptr) return nullptr;
  for (size_t i = std::strlen(path); i > 0; --i) {
    char c = path[i - 1];
    if (c == '\\' || c == '/') return nullptr;
    if (c == '.') {
      path[i - 1] = '\0';
      return path + i;
    }
  }
  return nullptr;
}

void UIP_ShowStatus(const char *text) {
  ++g_status_count;
  g_last_status = text != nullptr ? text : "";
  // The platform's message boxes are not available yet; the text is kept
  // for the caller and the tests until they are.
}

uint32_t UIP_StatusCount(void) { return g_status_count; }

const char *UIP_LastStatusText(void) { return g_last_status.c_str(); }
