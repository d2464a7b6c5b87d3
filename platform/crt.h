/* The runtime library functions the program and toolkit call that the C
 * library of this system does not have under these names. */
#ifndef PLATFORM_CRT_H
#define PLATFORM_CRT_H

#include "platform/windef.h"

/* Today's date as "mm/dd/yy" in a buffer of at least 9 bytes; returns buffer. */
PLATFORM_API char *_strdate(char *buffer);

/* File status as the runtime reports it: st_mode carries _S_IFDIR or
 * _S_IFREG and the owner's _S_IREAD / _S_IWRITE / _S_IEXEC bits as the
 * calling process may use the file (read bit only when it can read it).
 * Paths may use "\" between directories. 0, or -1 when the file does not
 * exist. */
#define _S_IFMT 0xF000
#define _S_IFDIR 0x4000
#define _S_IFREG 0x8000
#define _S_IREAD 0x0100
#define _S_IWRITE 0x0080
#define _S_IEXEC 0x0040
struct _stat {
  uint32_t st_dev;
  uint16_t st_ino;
  uint16_t st_mode;
  int16_t st_nlink;
  int16_t st_uid;
  int16_t st_gid;
  uint32_t st_rdev;
  int64_t st_size;
};
PLATFORM_API int _stat(const char *path, struct _stat *buffer);

#endif
