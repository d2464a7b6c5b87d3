// The process's id and the computer's name. Linux has no NetBIOS computer
// name, so the name is taken from the host name the way the system's own
// network naming shortens it: the first label, in capitals, at most 15
// characters.
#include <ctype.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "platform/winbase.h"

DWORD GetCurrentProcessId(void) {
  return static_cast<DWORD>(::getpid());
}

BOOL GetComputerNameA(LPSTR buffer, LPDWORD size) {
  if (size == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  char host[256] = {};
  if (::gethostname(host, sizeof host - 1) != 0) host[0] = '\0';
  std::string name(host, strcspn(host, "."));
  if (name.size() > MAX_COMPUTERNAME_LENGTH) name.resize(MAX_COMPUTERNAME_LENGTH);
  for (char &c : name) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  DWORD needed = static_cast<DWORD>(name.size() + 1);
  if (buffer == nullptr || *size < needed) {
    *size = needed;
    SetLastError(ERROR_BUFFER_OVERFLOW);
    return FALSE;
  }
  memcpy(buffer, name.c_str(), needed);
  *size = needed - 1;
  return TRUE;
}
