// The program's start code: hands WinMain the command line behind the
// program's name and the default show mode, as the system's start code
// does; WinMain's result is the exit status.
#include <string>

#include "dravik/mainwin.h"

int main(int argc, char **argv) {
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += ' ';
    commandLine += argv[i];
  }
  return WinMain(nullptr, nullptr, commandLine.data(), SW_SHOWDEFAULT);
}
