/* The shell's process-wide state, set while the program starts and read by
 * the help window and the about box; and the language choice. */
#ifndef DRAVIK_SHELL_H
#define DRAVIK_SHELL_H

#include <stdint.h>

#define SHELL_WINDOW_COUNT 5

struct ShellState {
  int32_t programResFile;                /* "dravik"'s resource-file id; -1 until loaded */
  int32_t windows[SHELL_WINDOW_COUNT];   /* object ids of windows 1 to 5 of "dravik" */
  int32_t languageColumn;                /* 1 Japanese, 0 English (the about texts' column) */
};

extern ShellState gShell;

/* The resource language for an OEM code page: "japanese" for 932 (column 1),
 * else "american" (column 0); the column is stored when column is not null. */
const char *ChooseLanguage(uint32_t oemCodePage, int32_t *column);

#endif
