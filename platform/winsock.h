/* Windows Sockets start-up of the platform layer. Linux sockets need
 * nothing started, so WSAStartup only checks the version asked for and
 * describes the implementation; nothing else in the layer depends on it.
 * The sockets themselves are the RPC runtime's own socket layer over the
 * system's sockets. */
#ifndef PLATFORM_WINSOCK_H
#define PLATFORM_WINSOCK_H

#include "platform/windef.h"

#define WSADESCRIPTION_LEN 256
#define WSASYS_STATUS_LEN 128

#define WSAVERNOTSUPPORTED 10092
#define WSANOTINITIALISED 10093
#define WSAEFAULT 10014

typedef struct WSAData {
  WORD wVersion;
  WORD wHighVersion;
  char szDescription[WSADESCRIPTION_LEN + 1];
  char szSystemStatus[WSASYS_STATUS_LEN + 1];
  unsigned short iMaxSockets;
  unsigned short iMaxUdpDg;
  char *lpVendorInfo;
} WSADATA, *LPWSADATA;

/* Accepts version 1.1 and later (the low byte is the major version) and
 * reports 1.1; 0, or WSAVERNOTSUPPORTED for an earlier version, WSAEFAULT
 * without a record. Each successful call is matched by a WSACleanup. */
PLATFORM_API int WSAStartup(WORD wVersionRequested, LPWSADATA lpWSAData);
/* 0, or SOCKET_ERROR (-1) when no start-up is outstanding. */
PLATFORM_API int WSACleanup(void);

#endif
