// Small shared helpers of the database layer: file-name extensions and the
// "Status" message box of the readers.
#include "pontal/db/uimisc.h"

#include <cstring>

#include "platform/winuser.h"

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

const char *UIP_BaseName(const char *path) {
  if (path == nullptr) return nullptr;
  const char *base = path;
  for (const char *p = path; *p != '\0'; ++p)
    if (*p == '\\' || *p == '/' || *p == ':') base = p + 1;
  return base;
}

void UIP_ShowStatus(const char *text) { MessageBoxA(nullptr, text != nullptr ? text : "", "Status", MB_OK); }
