// The HTML Help control for the tests ("hhctrl.ocx"): records every call,
// finds the window type the test gives it, and answers a context pop-up
// with the window the test gives it.
#include <cstring>

#include "tests/plugins/helpfakes.h"

#define PLUGIN_ENTRY extern "C" __attribute__((visibility("default")))

namespace {
HtmlHelpLog g_log;
}

PLUGIN_ENTRY HWND HtmlHelpA(HWND caller, LPCSTR file, UINT command, DWORD_PTR data) {
  HtmlHelpCall call{caller, file != nullptr, file != nullptr ? file : "", command, data, {}, {0, 0, 0, 0}};
  HWND answer = nullptr;
  switch (command) {
    case HH_GET_WIN_TYPE:
      *reinterpret_cast<HH_WINTYPE **>(data) = g_log.hasWindowType ? &g_log.found : nullptr;
      break;
    case HH_SET_WIN_TYPE:
      call.type = *reinterpret_cast<const HH_WINTYPE *>(data);
      break;
    case HH_TP_HELP_CONTEXTMENU:
      std::memcpy(call.pairs, reinterpret_cast<const DWORD *>(data), sizeof call.pairs);
      answer = g_log.popup;
      break;
    default:
      break;
  }
  g_log.calls.push_back(call);
  return answer;
}

PLUGIN_ENTRY HtmlHelpLog *html_help_log() { return &g_log; }
