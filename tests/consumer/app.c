/* A program of another project on the installed toolkit: it loads its
 * resource file (consumer.res: a one-line edit, a list that takes several
 * choices, OK as the default button), shows its window on the in-memory
 * screen, adds a row to the list and chooses it too, presses Enter in the
 * edit, which the default button takes, clicks OK, reads the edit's text,
 * the button's label and the list's choices back, and ends with status 0
 * only when all of that worked. Built as C and as C++; with APP_X11_FIRST
 * it includes X11's headers before the toolkit's, as a program drawing on
 * the X screen does.
 *
 * Run it with the folder that holds consumer.res and consumer.txt. */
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
#include "pontal/uilist.h"
#include "pontal/uiobject.h"

/* In app_screen.c (C), which alone includes the platform's headers. */
#ifdef __cplusplus
extern "C" {
#endif
void app_use_headless_screen(void);
void app_click(int x, int y);
void app_press_enter(void);
#ifdef __cplusplus
}
#endif

static int clicked_object = -1;
static int activations = 0;

static int32_t on_activate(uint32_t object, EventRecord *record, uintptr_t client_data) {
  (void)client_data;
  clicked_object = (int)object;
  ++activations;
  record->word[UI_EVW_RETURN_MASK] = 128; /* ends the loop below */
  return 0;
}

#define FAIL(what)                       \
  do {                                   \
    fprintf(stderr, "app: %s\n", what); \
    return 1;                            \
  } while (0)

/* Runs what the injected input queued (a negative mask returns once
 * nothing waits) until the handler has run `count` times in all. */
static int run_until_activated(int count) {
  EventRecord out;
  int round;
  for (round = 0; round < 1000 && activations < count; ++round) {
    memset(&out, 0, sizeof out);
    UI_uiapi_EventHandler(-1, &out);
  }
  return activations == count;
}

/* Where an object is on the screen: {x, y, width, height}. */
static int screen_box(int32_t object, int32_t box[4]) {
  AttributeArg arg;
  arg.id = UI_ATTR_SCREEN_RECT;
  arg.value = (uintptr_t)box;
  return UI_uiapi_GetValues((uint32_t)object, 1, &arg);
}

int main(int argc, char **argv) {
  int32_t rf, window, ok, edit, list;
  int32_t box[4] = {0, 0, 0, 0};
  int32_t third[2] = {3, 1};
  char *text = NULL;
  char label[UI_ATTR_TEXT_MAX];
  AttributeArg args[1];
  EventRecord out;
  ListInfo chosen;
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
  list = UI_uiapi_FindObjectByWin(window, 6);
  if (ok <= 0 || edit <= 0 || list <= 0) FAIL("FindObjectByWin");
  if (UI_uiapi_RegisterEventHandler(ok, UI_CB_ACTIVATE, on_activate, 0) != 0) FAIL("RegisterEventHandler");

  /* The list starts with its two rows from the resource file, "pear"
   * chosen. Mode 2 appends a row; mode 1 of the selection takes (row,
   * column) pairs, and the list keeps "pear" chosen beside it. */
  if (UI_uiapi_ListAddItems(list, "plum\0", 1, 0, 2, NULL) != 0) FAIL("ListAddItems");
  if (UI_uiapi_LBoxUsedRows(list) != 3) FAIL("the list does not hold three rows");
  if (UI_uiapi_ListSelectItems(list, 1, 1, third) != 0) FAIL("ListSelectItems");

  /* Enter in the one-line edit presses the window's default button. */
  if (screen_box(edit, box) != 0) FAIL("the edit's screen rectangle");
  app_click(box[0] + 5, box[1] + 5);
  app_press_enter();
  if (!run_until_activated(1) || clicked_object != ok) FAIL("Enter did not press the default button");

  if (screen_box(ok, box) != 0) FAIL("OK's screen rectangle");
  app_click(box[0] + 5, box[1] + 5);
  memset(&out, 0, sizeof out);
  if (UI_uiapi_EventHandler(128, &out) != 0) FAIL("EventHandler");
  if (activations != 2 || out.word[UI_EVW_OBJECT] != (uintptr_t)ok) FAIL("OK was not clicked");

  /* Selector 0: every chosen row, its text and data; the record keeps the
   * buffers until UI_uiapi_ListFreeInfo. */
  memset(&chosen, 0, sizeof chosen);
  if (UI_uiapi_ListGetInfo(list, 0, &chosen) != 0) FAIL("ListGetInfo");
  if (chosen.count != 2 || chosen.positions[0] != 2 || chosen.positions[1] != 3 ||
      strcmp(chosen.texts, "pear") != 0 || strcmp(chosen.texts + 5, "plum") != 0)
    FAIL("the list's choices came back wrong");
  UI_uiapi_ListFreeInfo(&chosen);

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
  printf("app: pressed %s twice, read \"%s\", chose pear and plum\n", label, text);
  return 0;
}
