/* A program of another project on the installed toolkit: it loads its
 * resource file, shows its window on the in-memory screen, clicks OK by
 * injected input, reads the edit's text and the button's label back
 * through the attribute interface and ends with status 0 only when all of that worked. Built as C
 * and as C++; with APP_X11_FIRST it includes X11's headers before the
 * toolkit's, as a program drawing on the X screen does. */
#ifdef APP_X11_FIRST
#include <X11/Xlib.h>
#include <X11/Xmd.h>
#endif
#include <stdio.h>
#include <string.h>

#include "pontal/uiapi.h"
#include "pontal/uiattr.h"
#include "pontal/uievent.h"
#include "pontal/uilang.h"
#include "pontal/uiobject.h"

/* In app_screen.c (C), which alone includes the platform's headers. */
#ifdef __cplusplus
extern "C" {
#endif
void app_use_headless_screen(void);
void app_click(int x, int y);
#ifdef __cplusplus
}
#endif

static int clicked_object = -1;

static int32_t on_activate(uint32_t object, EventRecord *record, uintptr_t client_data) {
  (void)client_data;
  clicked_object = (int)object;
  record->word[UI_EVW_RETURN_MASK] = 128; /* ends the loop below */
  return 0;
}

#define FAIL(what)                       \
  do {                                   \
    fprintf(stderr, "app: %s\n", what); \
    return 1;                            \
  } while (0)

int main(int argc, char **argv) {
  int32_t rf, window, ok, edit;
  int32_t box[4] = {0, 0, 0, 0};
  char *text = NULL;
  char label[UI_ATTR_TEXT_MAX];
  AttributeArg args[1];
  EventRecord out;
  if (argc != 2) FAIL("usage: app <resource folder>");
  app_use_headless_screen();
  if (UI_uiapi_InitEnv() != 0) FAIL("InitEnv");
  if (UI_uiapi_SetResourceSearchPath(argv[1], "american") != 0) FAIL("SetResourceSearchPath");
  rf = UI_uiapi_LoadResourceFile("consumer");
  if (rf <= 0) FAIL("LoadResourceFile");
  window = UI_uiapi_FindWinById(rf, 1);
  if (window <= 0 || UI_uiapi_InitWindow(window) != 0 || UI_uiapi_MapObject(window) != 0) FAIL("window");
  ok = UI_uiapi_FindObjectByWin(window, 4);
  edit = UI_uiapi_FindObjectByWin(window, 3);
  if (ok <= 0 || edit <= 0) FAIL("FindObjectByWin");
  if (UI_uiapi_RegisterEventHandler(ok, 1, on_activate, 0) != 0) FAIL("RegisterEventHandler");

  args[0].id = UI_ATTR_SCREEN_RECT;
  args[0].value = (uintptr_t)box;
  if (UI_uiapi_GetValues((uint32_t)ok, 1, args) != 0) FAIL("screen rectangle");
  app_click(box[0] + 5, box[1] + 5);
  memset(&out, 0, sizeof out);
  if (UI_uiapi_EventHandler(128, &out) != 0) FAIL("EventHandler");
  if (clicked_object != ok || out.word[UI_EVW_OBJECT] != (uintptr_t)ok) FAIL("OK was not clicked");

  /* The edit's text comes back as a pointer to the toolkit's copy; a
   * label is copied into the caller's buffer of UI_ATTR_TEXT_MAX bytes. */
  args[0].id = UI_ATTR_TEXT;
  args[0].value = (uintptr_t)&text;
  if (UI_uiapi_GetValues((uint32_t)edit, 1, args) != 0 || text == NULL) FAIL("text");
  if (strcmp(text, "typed") != 0) FAIL("the edit's text came back wrong");
  label[0] = '\0';
  args[0].id = UI_ATTR_LABEL;
  args[0].value = (uintptr_t)label;
  if (UI_uiapi_GetValues((uint32_t)ok, 1, args) != 0) FAIL("label");
  if (strcmp(label, "OK") != 0) FAIL("the button's label came back wrong");
  UI_uiapi_ExitEnv();
  printf("app: clicked %s, read \"%s\"\n", label, text);
  return 0;
}
