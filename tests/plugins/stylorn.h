// The log the test tablet driver ("stylorn.drv") keeps of its calls, as the
// tests read it through the driver's entry "tablet_log".
#ifndef TESTS_PLUGINS_STYLORN_H
#define TESTS_PLUGINS_STYLORN_H

#include <cstdint>

#include "platform/windef.h"

struct TabletLog {
  uint32_t setups;         // calls with code 3
  uint32_t childMessages;  // calls with code 2
  uint32_t lastMessage;    // message of the last code-2 call
  HWND lastWindow;
  uint32_t otherCodes;
};

using TabletLogEntry = const TabletLog *(*)();

#endif
