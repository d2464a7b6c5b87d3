// Help contexts: a stack of records, one per modality level, each holding the
// four help ids that matter at that level (the application's, the active
// window's, the focused object's and the one under the pointer). Records are
// allocated the first time their level is entered and kept; entering a level
// always starts it with four zeros.
//
// The validate callbacks, one slot per help command, decide which key
// presses ask for help; the notify procedures ask them when a key goes down
// over an object.
//
// A help request picks the context its command asks for and hands it, with
// the help file found along the resource search path, to the help-activate
// callback (WinHelp by default) or to HTML Help. Neither engine exists on
// this system: WinHelp answers every request with failure, and HTML Help is
// used only when the shell's browser control reports a version that has it,
// which it never does without a plug-in standing in for it.
#include "pontal/api/uihelp.h"

#include <cstdlib>
#include <initializer_list>
#include <string>

#include "platform/htmlhelp.h"
#include "pontal/api/uiqhelp.h"
#include "pontal/db/database.h"
#include "pontal/db/uilang.h"
#include "pontal/uiheap.h"

namespace {

constexpr int32_t kMaxLevels = 512;

// Slots of a record, in their stored order; the selectors map onto them.
enum { kApplication = 0, kWindow = 1, kFocus = 2, kPointer = 3 };

struct HelpContextRecord {
  uint32_t context[4];
};

HelpContextRecord *g_records[kMaxLevels];
int32_t g_index = -1;

// The validate slots: their commands are fixed, their callbacks start null.
constexpr uint32_t kValidateCommands[UI_HELP_VALIDATE_SLOTS] = {2, 3, 4, 5, 1, 6, 7, 9, 8};
HelpValidateProc g_validate[UI_HELP_VALIDATE_SLOTS];

// What help requests keep between calls.
struct HelpRequests {
  int32_t object = -1;                                 // of the last request
  HelpActivateProc activate = UIP_uiapi_WinHelpActivate;
  uint32_t htmlAvailable = 2;                          // 2 not asked yet, 1 yes, 0 no
  uint32_t browserVersion[3] = {0, 0, 0};              // major, minor, build once read
};
HelpRequests g_requests;

int32_t slot_count(int32_t count) { return count < UI_HELP_VALIDATE_SLOTS ? count : UI_HELP_VALIDATE_SLOTS; }

HelpContextRecord *current() { return g_index >= 0 ? g_records[g_index] : nullptr; }

int slot_of_selector(int32_t selector) {
  switch (selector) {
    case UI_HELP_APPLICATION: return kApplication;
    case UI_HELP_FOCUS: return kFocus;
    case UI_HELP_POINTER: return kPointer;
    case UI_HELP_WINDOW: return kWindow;
    default: return -1;
  }
}

}  // namespace

int32_t UIP_uiapi_PushHelpContext(void) {
  if (g_index + 1 >= kMaxLevels) return -1;
  int32_t level = g_index + 1;
  if (g_records[level] == nullptr) {
    g_records[level] = static_cast<HelpContextRecord *>(UI_HeapAlloc(sizeof(HelpContextRecord)));
    if (g_records[level] == nullptr) return -1;
  }
  *g_records[level] = HelpContextRecord{};
  g_index = level;
  return 0;
}

int32_t UIP_uiapi_PopHelpContext(void) {
  if (g_index < 1 || g_records[g_index] == nullptr) return -1;
  --g_index;
  return 0;
}

int32_t UIP_HelpContextDepth(void) { return g_index + 1; }

int32_t UI_uiapi_SetHelpContext(int32_t selector, uint32_t context) {
  int slot = slot_of_selector(selector);
  HelpContextRecord *record = current();
  if (slot >= 0 && record != nullptr) record->context[slot] = context;
  return 0;
}

int32_t UI_uiapi_GetHelpContext(int32_t selector, uint32_t *context) {
  if (context == nullptr) return 0;
  const HelpContextRecord *record = current();
  const HelpContextRecord none{};
  if (record == nullptr) record = &none;
  switch (selector) {
    case UI_HELP_APPLICATION: {
      uint32_t first = 0;
      for (int slot : {kApplication, kWindow, kFocus, kPointer}) {
        if (record->context[slot] != 0) {
          first = record->context[slot];
          break;
        }
      }
      *context = first;
      break;
    }
    case UI_HELP_FOCUS: *context = record->context[kFocus]; break;
    case UI_HELP_POINTER: *context = record->context[kPointer]; break;
    default: break;
  }
  return 0;
}

int32_t UI_uiapi_SetHelpValidateCallback(uint32_t command, HelpValidateProc callback) {
  if (callback == nullptr) return 0;
  for (int32_t i = 0; i < UI_HELP_VALIDATE_SLOTS; ++i)
    if (kValidateCommands[i] == command) g_validate[i] = callback;
  return 0;
}

int32_t UI_uiapi_GetHelpValidateCallbacks(int32_t count, HelpValidateProc *callbacks) {
  if (callbacks == nullptr) return 0;
  for (int32_t i = 0; i < slot_count(count); ++i) callbacks[i] = g_validate[i];
  return 0;
}

int32_t UI_uiapi_SetHelpValidateCallbacks(int32_t count, const HelpValidateProc *callbacks) {
  if (callbacks == nullptr) return 0;
  for (int32_t i = 0; i < slot_count(count); ++i) g_validate[i] = callbacks[i];
  return 0;
}

int32_t UIP_uiapi_ValidateHelp(uint32_t object, EventRecord *record, uint32_t *command) {
  for (int32_t i = 0; i < UI_HELP_VALIDATE_SLOTS; ++i) {
    // Read before the call: a callback may change the slots.
    const HelpValidateProc callback = g_validate[i];
    if (callback == nullptr || callback(object, record, kValidateCommands[i]) != 0) continue;
    if (command != nullptr) *command = kValidateCommands[i];
    return 0;
  }
  return -1;
}

int32_t UIP_HelpValidateSet(void) {
  for (HelpValidateProc callback : g_validate)
    if (callback != nullptr) return 1;
  return 0;
}

// ---------------------------------------------------------------------------
// Help requests

namespace {

// The owner of a request's viewer: the desktop for -1, else the object's
// native window in the application's environment (null when it has none).
HWND OwnerOf(int32_t object) {
  if (object == -1) return GetDesktopWindow();
  const WgtRecord *rec = object > 0 && object <= 0xFFFF ? DbRecord(1, static_cast<Entno>(object)) : nullptr;
  return rec != nullptr ? static_cast<HWND>(rec->handle) : nullptr;
}

// The file a viewer opens: path under the folder HHDATA names, when set.
std::string HelpFile(const char *path) {
  const char *folder = std::getenv("HHDATA");
  if (folder == nullptr || *folder == '\0') return path;
  return std::string(folder) + "\\" + path;
}

uint32_t ContextFor(uint32_t command) {
  uint32_t context = 0;
  switch (command) {
    case UI_HELP_CONTEXT:
      UI_uiapi_GetHelpContext(UI_HELP_APPLICATION, &context);
      break;
    case UI_HELP_FOCUSED: case UI_HELP_POPUP_FOCUSED:
      UI_uiapi_GetHelpContext(UI_HELP_FOCUS, &context);
      break;
    case UI_HELP_UNDER_CURSOR: case UI_HELP_POPUP_UNDER_CURSOR: case UI_HELP_MENU_UNDER_CURSOR:
      // Out of tooltip mode nothing keeps the pointer's context current:
      // the look-up stores it.
      if (UIP_QuickHelpMode() != 0) {
        WgtRecord *rec = nullptr;
        char *text = nullptr;
        UIP_uiapi_ObjectUnderCursor(&rec, &text);
      }
      UI_uiapi_GetHelpContext(UI_HELP_POINTER, &context);
      break;
    default:
      break;
  }
  return context;
}

// The path of a request's file along the resource search path. A name too
// long for the search goes as given rather than as no name.
std::string ResolvedFile(const char *file) {
  char buffer[UIP_PATH_SIZE];
  const char *found = UIP_FindFileOnPath(file, buffer);
  return found != nullptr && *found != '\0' ? std::string(found) : std::string(file);
}

using Launcher = int32_t (*)(int32_t, const char *, uint32_t, uint32_t);

// Sets the help object, picks the context and calls launch with the
// resolved file: true with launch's answer in *result, false when no file
// or launcher was there to call.
bool Request(int32_t object, const char *file, uint32_t command, Launcher launch, int32_t *result) {
  g_requests.object = object;
  const uint32_t context = ContextFor(command);
  if (file == nullptr || *file == '\0' || launch == nullptr) return false;
  try {
    const std::string path = ResolvedFile(file);
    *result = launch(object, path.c_str(), command, context);
  } catch (const std::bad_alloc &) {
    *result = -1;
  }
  return true;
}

// Whether the shell's browser control is recent enough for HTML Help
// (4.70.1300 or later); asked once, the answer kept for the process.
bool HtmlHelpUsable() {
  if (g_requests.htmlAvailable != 2) return g_requests.htmlAvailable == 1;
  g_requests.htmlAvailable = 0;
  HMODULE browser = LoadLibraryA("shdocvw.dll");
  if (browser == nullptr) return false;
  const auto getVersion = reinterpret_cast<DLLGETVERSIONPROC>(
      reinterpret_cast<void (*)()>(GetProcAddress(browser, "DllGetVersion")));
  DLLVERSIONINFO info{};
  info.cbSize = sizeof info;
  const bool read = getVersion != nullptr && getVersion(&info) >= 0;
  FreeLibrary(browser);
  if (!read) return false;
  uint32_t *version = g_requests.browserVersion;
  version[0] = info.dwMajorVersion;
  version[1] = info.dwMinorVersion;
  version[2] = info.dwBuildNumber;
  const bool recent = version[0] > 4 || (version[0] == 4 && (version[1] > 70 || (version[1] == 70 && version[2] >= 1300)));
  g_requests.htmlAvailable = recent ? 1 : 0;
  return recent;
}

// Keeps a pop-up of size width on the desktop along one axis: it moves to
// start at the desktop's start when it starts before it, and to end at its
// end when it ends after it.
int32_t KeptOnDesktop(int32_t start, int32_t size, int32_t desktopStart, int32_t desktopEnd) {
  if (start < desktopStart) start = desktopStart;
  if (start + size > desktopEnd) start = desktopEnd - size;
  return start;
}

void ContextPopup(const char *file, uint32_t context) {
  HWND focus = GetFocus();
  if (focus == nullptr) return;
  const LONG id = GetWindowLongA(focus, GWL_ID);
  if (id == 0) return;
  DWORD pairs[4] = {static_cast<DWORD>(id), context, 0, 0};
  HWND popup = HtmlHelpA(focus, file, HH_TP_HELP_CONTEXTMENU, reinterpret_cast<DWORD_PTR>(pairs));
  if (popup == nullptr) return;
  RECT p{}, d{};
  GetWindowRect(popup, &p);
  GetWindowRect(GetDesktopWindow(), &d);
  const int32_t x = KeptOnDesktop(p.left, p.right - p.left, d.left, d.right);
  const int32_t y = KeptOnDesktop(p.top, p.bottom - p.top, d.top, d.bottom);
  if (x != p.left || y != p.top) SetWindowPos(popup, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

}  // namespace

int32_t UIP_HelpObject(void) { return g_requests.object; }

int32_t UI_uiapi_HelpControl(int32_t object, const char *file, uint32_t command) {
  // The callback's answer is not read.
  int32_t answer = 0;
  return Request(object, file, command, g_requests.activate, &answer) ? 0 : -1;
}

int32_t UI_uiapi_HtmlHelpControl(int32_t object, const char *file, uint32_t command) {
  int32_t answer = -1;
  return Request(object, file, command, UIP_uiapi_HtmlHelpActivate, &answer) ? answer : -1;
}

HelpActivateProc UI_uiapi_GetHelpActivateCallback(void) { return g_requests.activate; }

int32_t UI_uiapi_SetHelpActivateCallback(HelpActivateProc callback) {
  g_requests.activate = callback != nullptr ? callback : UIP_uiapi_WinHelpActivate;
  return 0;
}

HelpActivateProc UIP_uiapi_ExchangeHelpActivateCallback(HelpActivateProc callback) {
  const HelpActivateProc previous = g_requests.activate;
  g_requests.activate = callback;
  return previous;
}

int32_t UIP_uiapi_WinHelpActivate(int32_t object, const char *path, uint32_t command, uint32_t context) {
  HWND owner = OwnerOf(object);
  if (path == nullptr) return -1;
  try {
    const std::string file = HelpFile(path);
    struct {
      uint32_t command;
      UINT request;
      bool withContext;
    } static constexpr kRequests[] = {
        {UI_HELP_ON_HELP, HELP_HELPONHELP, false},        {UI_HELP_CONTEXT, HELP_CONTEXT, true},
        {UI_HELP_FOCUSED, HELP_CONTEXT, true},            {UI_HELP_UNDER_CURSOR, HELP_CONTEXT, true},
        {UI_HELP_FINDER, HELP_FINDER, false},             {UI_HELP_QUIT, HELP_QUIT, false},
        {UI_HELP_POPUP_UNDER_CURSOR, HELP_CONTEXTPOPUP, true}, {UI_HELP_POPUP_FOCUSED, HELP_CONTEXTPOPUP, true},
        {UI_HELP_MENU_UNDER_CURSOR, HELP_CONTEXTMENU, true}};
    for (const auto &r : kRequests)
      if (r.command == command) WinHelpA(owner, file.c_str(), r.request, r.withContext ? context : 0);
  } catch (const std::bad_alloc &) {
    return -1;
  }
  // WinHelp's answer is not read: the request was made.
  return 0;
}

int32_t UIP_uiapi_HtmlHelpActivate(int32_t object, const char *path, uint32_t command, uint32_t context) {
  HWND owner = OwnerOf(object);
  if (path == nullptr) return -1;
  if (command < UI_HELP_CONTEXT || command > UI_HELP_MENU_UNDER_CURSOR) return 0;
  if (!HtmlHelpUsable()) return -1;
  try {
    const std::string file = HelpFile(path);
    switch (command) {
      case UI_HELP_CONTEXT: case UI_HELP_FOCUSED: case UI_HELP_UNDER_CURSOR: {
        // The topic opens in the file's window type, placed where the
        // user last left it.
        HH_WINTYPE *found = nullptr;
        HtmlHelpA(GetDesktopWindow(), file.c_str(), HH_GET_WIN_TYPE, reinterpret_cast<DWORD_PTR>(&found));
        HH_WINTYPE type{};
        if (found != nullptr) type = *found;
        type.fsWinProperties |= HHWIN_PROP_USER_POS;
        HtmlHelpA(GetDesktopWindow(), nullptr, HH_SET_WIN_TYPE, reinterpret_cast<DWORD_PTR>(&type));
        HtmlHelpA(owner, file.c_str(), HH_HELP_CONTEXT, context);
        break;
      }
      case UI_HELP_FINDER:
        HtmlHelpA(owner, file.c_str(), HH_DISPLAY_INDEX, context);
        break;
      case UI_HELP_QUIT:
        HtmlHelpA(owner, file.c_str(), HH_CLOSE_ALL, context);
        break;
      default:
        ContextPopup(file.c_str(), context);
        break;
    }
  } catch (const std::bad_alloc &) {
    return -1;
  }
  return 0;
}
