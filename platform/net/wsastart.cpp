// Windows Sockets start-up: a version check and a count of outstanding
// start-ups. The system's sockets need no start-up of their own.
#include <atomic>
#include <cstdio>
#include <cstring>

#include "platform/winsock.h"

namespace {

constexpr WORD kVersion11 = 0x0101;
std::atomic<int> startups{0};

}  // namespace

int WSAStartup(WORD wVersionRequested, LPWSADATA lpWSAData) {
  const unsigned major = wVersionRequested & 0xff;
  const unsigned minor = wVersionRequested >> 8;
  if (major < 1 || (major == 1 && minor < 1)) return WSAVERNOTSUPPORTED;
  if (lpWSAData == nullptr) return WSAEFAULT;
  std::memset(lpWSAData, 0, sizeof *lpWSAData);
  lpWSAData->wVersion = kVersion11;
  lpWSAData->wHighVersion = kVersion11;
  std::snprintf(lpWSAData->szDescription, sizeof lpWSAData->szDescription, "%s", "Linux sockets");
  std::snprintf(lpWSAData->szSystemStatus, sizeof lpWSAData->szSystemStatus, "%s", "Running");
  lpWSAData->iMaxSockets = 0xffff;
  lpWSAData->iMaxUdpDg = 0xffff - 28;
  startups++;
  return 0;
}

int WSACleanup(void) {
  int outstanding = startups.load();
  while (outstanding > 0 && !startups.compare_exchange_weak(outstanding, outstanding - 1)) {
  }
  return outstanding > 0 ? 0 : -1;
}
