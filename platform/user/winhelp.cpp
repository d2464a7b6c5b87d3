// The two help engines' entries. Neither engine exists here. WinHelpA
// records what it was asked (owner, file, command, data) and answers FALSE,
// so that a caller sees the request fail as on a system without the engine
// and tests can read what was asked. HtmlHelpA stands for the loader of the
// HTML Help control: the control is a plug-in ("hhctrl.ocx") looked for
// only where LoadLibraryA looks; each call goes to its entry "HtmlHelpA",
// and without it the answer is null.
#include <deque>
#include <mutex>
#include <string>

#include "platform/htmlhelp.h"
#include "platform/plat.h"

namespace {

struct HelpRequest {
  HWND owner;
  bool hasFile;
  std::string file;
  UINT command;
  ULONG_PTR data;
};

std::mutex g_lock;

// A deque keeps each record in place, so the file texts handed out stay
// valid while more requests come.
std::deque<HelpRequest> &requests() {
  static std::deque<HelpRequest> r;
  return r;
}

// The control is looked for again while it has not been found: a missing
// control costs one failed look-up per call and keeps no stale answer.
HTMLHELPPROC control_entry() {
  static HTMLHELPPROC entry = nullptr;
  std::lock_guard<std::mutex> guard(g_lock);
  if (entry != nullptr) return entry;
  HMODULE control = LoadLibraryA("hhctrl.ocx");
  if (control == nullptr) return nullptr;
  entry = reinterpret_cast<HTMLHELPPROC>(reinterpret_cast<void (*)()>(GetProcAddress(control, "HtmlHelpA")));
  // A module without the entry is no control; the loaded one is kept for
  // the process, as the system's loader keeps it.
  if (entry == nullptr) FreeLibrary(control);
  return entry;
}

}  // namespace

BOOL WinHelpA(HWND owner, LPCSTR file, UINT command, ULONG_PTR data) {
  std::lock_guard<std::mutex> guard(g_lock);
  requests().push_back(HelpRequest{owner, file != nullptr, file != nullptr ? file : "", command, data});
  SetLastError(ERROR_FILE_NOT_FOUND);
  return FALSE;
}

UINT plat_winhelp_count(void) {
  std::lock_guard<std::mutex> guard(g_lock);
  return static_cast<UINT>(requests().size());
}

BOOL plat_winhelp_get(UINT index, HWND *owner, const char **file, UINT *command, ULONG_PTR *data) {
  std::lock_guard<std::mutex> guard(g_lock);
  if (index >= requests().size()) return FALSE;
  const HelpRequest &r = requests()[index];
  if (owner != nullptr) *owner = r.owner;
  if (file != nullptr) *file = r.hasFile ? r.file.c_str() : nullptr;
  if (command != nullptr) *command = r.command;
  if (data != nullptr) *data = r.data;
  return TRUE;
}

void plat_winhelp_forget(void) {
  std::lock_guard<std::mutex> guard(g_lock);
  requests().clear();
}

HWND HtmlHelpA(HWND caller, LPCSTR file, UINT command, DWORD_PTR data) {
  const HTMLHELPPROC entry = control_entry();
  if (entry == nullptr) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  return entry(caller, file, command, data);
}
