// The shell's process-wide state and the language choice.
#include "dravik/shell.h"

ShellState gShell = {-1, {-1, -1, -1, -1, -1}, 0};

const char *ChooseLanguage(uint32_t oemCodePage, int32_t *column) {
  bool japanese = oemCodePage == 932;
  if (column != nullptr) *column = japanese ? 1 : 0;
  return japanese ? "japanese" : "american";
}
