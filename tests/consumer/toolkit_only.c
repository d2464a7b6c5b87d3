/* A program that calls the toolkit alone: no call of the platform layer, so
 * a linker that links as needed (gcc's default on Debian and Ubuntu) leaves
 * the platform library out of the program's own list, and only the
 * toolkit's run path finds it. It loads consumer.res, shows its window and
 * reads the OK button's label back. Linked with the toolkit's target or
 * pkg-config flags only, and the compiler's default link flags.
 *
 * Run it with the folder that holds consumer.res and consumer.txt, on the
 * in-memory screen (PLATFORM_SCREEN=headless) when a display is set. */
#include <stdio.h>
#include <string.h>

#include "pontal/uiapi.h"
#include "pontal/uiattr.h"
#include "pontal/uiobject.h"

int main(int argc, char **argv) {
  int32_t rf, window, ok;
  char label[UI_ATTR_TEXT_MAX];
  AttributeArg arg;
  if (argc != 2) {
    fprintf(stderr, "usage: toolkit_only <resource folder>\n");
    return 2;
  }
  if (UI_uiapi_InitEnv() != 0 || UI_uiapi_SetResourceSearchPath(argv[1], "american") != 0) {
    fprintf(stderr, "toolkit_only: the toolkit did not start\n");
    return 1;
  }
  rf = UI_uiapi_LoadResourceFile("consumer");
  window = rf > 0 ? UI_uiapi_FindWinById(rf, 1) : -1;
  if (window <= 0 || UI_uiapi_InitWindow(window) != 0 || UI_uiapi_MapObject(window) != 0) {
    fprintf(stderr, "toolkit_only: no window from consumer.res\n");
    return 1;
  }
  ok = UI_uiapi_FindObjectByWin(window, 4);
  label[0] = '\0';
  arg.id = UI_ATTR_LABEL;
  arg.value = (uintptr_t)label;
  if (ok <= 0 || UI_uiapi_GetValues((uint32_t)ok, 1, &arg) != 0 || strcmp(label, "OK") != 0) {
    fprintf(stderr, "toolkit_only: the button's label came back wrong\n");
    return 1;
  }
  UI_uiapi_ExitEnv();
  printf("toolkit_only: started, read \"%s\"\n", label);
  return 0;
}
