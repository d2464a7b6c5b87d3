// A tablet driver plug-in for tests ("stylorn.drv"): it keeps a log of its
// calls that the tests read through its second entry, and fills the button
// map so that the left button counts as the right one, the middle as the
// left and the right as the middle.
#include "tests/plugins/stylorn.h"

#define PLUGIN_ENTRY extern "C" __attribute__((visibility("default")))

static TabletLog g_log;

PLUGIN_ENTRY int32_t manage_tablet(HWND window, uint32_t code, uint32_t message, WPARAM, LPARAM argument) {
  if (code == 3) {
    ++g_log.setups;
    auto *map = reinterpret_cast<uint32_t *>(argument);
    if (map != nullptr) {
      map[0] = 3;
      map[1] = 1;
      map[2] = 2;
    }
  } else if (code == 2) {
    ++g_log.childMessages;
    g_log.lastMessage = message;
    g_log.lastWindow = window;
  } else {
    ++g_log.otherCodes;
  }
  return 0;
}

PLUGIN_ENTRY const TabletLog *tablet_log(void) { return &g_log; }
