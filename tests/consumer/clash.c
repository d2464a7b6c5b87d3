/* Functions named like the toolkit's functions (exported ones with generic
 * names among them), like platform calls the platform layer makes of
 * itself and like platform calls the toolkit makes. Each library binds its
 * own calls inside, and the toolkit calls the platform through the
 * platform's aliases, so none of these is ever reached from them; each ends
 * the program if it is. */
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
CLASH(CreateWindowExA)
CLASH(RegisterClassA)
CLASH(ShowWindow)
CLASH(SendMessageA)
CLASH(DefWindowProcA)
CLASH(CallWindowProcA)
CLASH(PeekMessageA)
CLASH(GetMessageA)
CLASH(DispatchMessageA)
CLASH(GetWindowTextA)
CLASH(Sleep)
