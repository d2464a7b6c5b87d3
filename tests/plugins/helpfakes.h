// Logs of the test plug-ins that stand for the help and voice engines: the
// shell's browser control "shdocvw.dll" (a version entry), the HTML Help
// control "hhctrl.ocx" (an HtmlHelpA that records its calls and answers a
// context pop-up with a window the test gives it) and the voice driver
// "mervolt.drv" (a RECO_manage that records its calls). Tests reach each log
// through the plug-in's own entry.
#ifndef TESTS_PLUGINS_HELPFAKES_H
#define TESTS_PLUGINS_HELPFAKES_H

#include <cstdint>
#include <string>
#include <vector>

#include "platform/htmlhelp.h"

// shdocvw.dll: "set_version" (major, minor, build, result of DllGetVersion).
using SetVersionEntry = void (*)(uint32_t major, uint32_t minor, uint32_t build, int32_t result);
using VersionCallsEntry = int (*)();  // "version_calls": DllGetVersion calls so far

struct HtmlHelpCall {
  HWND caller;
  bool hasFile;
  std::string file;
  UINT command;
  DWORD_PTR data;
  HH_WINTYPE type;      // the window type handed to HH_SET_WIN_TYPE
  DWORD pairs[4];       // the pair list handed to HH_TP_HELP_CONTEXTMENU
};

struct HtmlHelpLog {
  std::vector<HtmlHelpCall> calls;
  HH_WINTYPE found{};          // what HH_GET_WIN_TYPE finds
  bool hasWindowType = false;  // false: HH_GET_WIN_TYPE finds none
  HWND popup = nullptr;        // the answer to HH_TP_HELP_CONTEXTMENU
};
using HtmlHelpLogEntry = HtmlHelpLog *(*)();  // "html_help_log"

struct VoiceCall {
  uintptr_t words[5];
  std::string vocabulary;  // the path of an operation-2 call
};
using VoiceLogEntry = std::vector<VoiceCall> *(*)();  // "voice_log"

#endif
