// The program's entry: main hands the command line behind the program's
// name to WinMain, which refuses a second copy, records the version and
// registry base, starts the toolkit with the language of the OEM code page
// and loads the program's resource file "dravik".
//
// Not yet here: generating the five windows with the main window's
// handlers, the about box's logo resources and the event loop. They need
// the toolkit's window generation, object interface and drawing device;
// until those exist the program ends after loading its resource file.
#include <cstdlib>
#include <string>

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
  return UI_uiapi_ExitEnv();
}

int main(int argc, char **argv) {
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += ' ';
    commandLine += argv[i];
  }
  return WinMain(nullptr, nullptr, commandLine.data(), SW_SHOWDEFAULT);
}
