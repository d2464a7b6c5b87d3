/* Functions named like the toolkit's functions (exported ones with generic
 * names among them) and like platform calls the platform layer makes of
 * itself. Each library binds its own calls inside, so none of these is ever
 * reached from them; each ends the program if it is. (A call from the
 * toolkit into the platform layer is a call between two libraries, as a
 * call into the C library is: a program's function of that name takes it.) */
#include <stdio.h>
#include <stdlib.h>

#define CLASH(name)                                                  \
  void name(void);                                                   \
  void name(void) {                                                  \
    fprintf(stderr, "app: the library called the program's " #name "\n"); \
    abort();                                                         \
  }

CLASH(DbAddWindow)
CLASH(DbLogEntity)
CLASH(Array_New)
CLASH(Array_Add)
CLASH(ReadResourceFile)
CLASH(UIP_FindWinById)
CLASH(UIP_win32_CreateWindow)
CLASH(UI_HeapAlloc)
CLASH(UIP_LoadResourceFile)
CLASH(UIP_InitWindow)
CLASH(GetTickCount)
CLASH(GetLastError)
CLASH(SetLastError)
