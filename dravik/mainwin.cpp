// Start-up to the event loop, and the main window: its five windows are
// generated once, the main window is shown at once, and its handlers stay
// registered for the whole run. The toolkit's results are not checked here
// but for the loading of the resource files: a window or object the file
// lacks simply does nothing.
#include "dravik/mainwin.h"

#include <cstdlib>

#include "dravik/aboutbox.h"
#include "dravik/helptext.h"
#include "dravik/instance.h"
#include "dravik/settings.h"
#include "dravik/shell.h"
#include "pontal/uiapi.h"
#include "pontal/uilang.h"
#include "pontal/uiobject.h"

namespace {

struct HandlerRow {
  int32_t object;  // object number in window 1; 0 for the window itself
  uint32_t kind;
  EventHandlerProc handler;
  uintptr_t clientData;
};

const HandlerRow kMainHandlers[] = {
    {MAIN_EXIT_BUTTON, UI_CB_ACTIVATE, MainExitHandler, MAIN_EXIT_REQUEST},
    {MAIN_HELP_BUTTON, UI_CB_ACTIVATE, HelpAboutHandler, MAIN_HELP_BUTTON},
    {MAIN_ABOUT_BUTTON, UI_CB_ACTIVATE, HelpAboutHandler, MAIN_ABOUT_BUTTON},
    {0, UI_CB_CLOSE, MainExitHandler, MAIN_EXIT_REQUEST},
};

}  // namespace

int32_t RegisterMainHandlers(void) {
  const int32_t mainWindow = gShell.windows[0];
  for (const HandlerRow &row : kMainHandlers) {
    int32_t object = row.object == 0 ? mainWindow : UI_uiapi_FindObjectByWin(mainWindow, row.object);
    UI_uiapi_RegisterEventHandler(object, row.kind, row.handler, row.clientData);
  }
  return 0;
}

int32_t SetupMainWindow(void) {
  for (int32_t n = 1; n <= SHELL_WINDOW_COUNT; ++n) {
    int32_t window = UI_uiapi_FindWinById(gShell.programResFile, n);
    gShell.windows[n - 1] = window;
    UI_uiapi_InitWindow(window);
    if (n == 1) UI_uiapi_MapObject(window);
  }
  RegisterMainHandlers();
  return 0;
}

int32_t MainExitHandler(uint32_t, EventRecord *, uintptr_t clientData) {
  if (clientData != MAIN_EXIT_REQUEST) return 0;
  UI_uiapi_ExitEnv();
  // From inside the handler, so that the program's exit routines run and
  // the event loop never returns.
  std::exit(0);
}

int32_t HelpAboutHandler(uint32_t, EventRecord *, uintptr_t clientData) {
  if (clientData == MAIN_ABOUT_BUTTON) StartAboutBox();
  if (clientData == MAIN_HELP_BUTTON) ShowHelpText();
  return 0;
}

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  // The running program counts itself; a count that failed (-1) lets it run.
  if (CountProgramInstances("dravik") > 1) return 0;
  VersionRecord version = {5, 2, 1};
  AccessVersionRecord(1, &version);
  SetRegistryBase("VelkorSystems\\Velkor");
  UI_uiapi_InitEnv();
  const char *language = ChooseLanguage(GetOEMCP(), &gShell.languageColumn);
  UI_uiapi_SetResourceSearchPath(".\\;.\\%L", language);
  gShell.programResFile = UI_uiapi_LoadResourceFile("dravik");
  if (gShell.programResFile == -1) std::exit(-1);
  SetupMainWindow();
  if (LoadLogoResources() != 0) {
    // The program cannot show its about box: it ends, and says it failed.
    FreeLogoResources();
    UI_uiapi_ExitEnv();
    return -1;
  }
  AllocateLogoPalette();
  EventRecord record;
  UI_uiapi_EventHandler(MAIN_LOOP_MASK, &record);
  int32_t result = UI_uiapi_ExitEnv();
  FreeLogoResources();
  return result;
}
