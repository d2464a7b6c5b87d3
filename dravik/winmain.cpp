// The program's entry: main hands the command line behind the program's
// name to WinMain, which refuses a second copy, records the version and
// registry base, starts the toolkit with the language of the OEM code page,
// loads the program's resource file "dravik" and the about box's resources.
//
// Not yet here: generating the five windows with the main window's
// handlers, and the event loop. They need the toolkit's window generation
// and object interface; until those exist the program ends once its
// resources are loaded.
#include <cstdlib>
#include <string>

#include "dravik/aboutbox.h"
#include "dravik/instance.h"
#include "dravik/settings.h"
#include "dravik/shell.h"
#include "platform/windows.h"
#include "pontal/uiapi.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show);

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
  if (LoadLogoResources() != 0) {
    // The program cannot show its about box: it ends, and says it failed.
    FreeLogoResources();
    UI_uiapi_ExitEnv();
    return -1;
  }
  AllocateLogoPalette();
  int32_t result = UI_uiapi_ExitEnv();
  FreeLogoResources();
  return result;
}

int main(int argc, char **argv) {
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += ' ';
    commandLine += argv[i];
  }
  return WinMain(nullptr, nullptr, commandLine.data(), SW_SHOWDEFAULT);
}
