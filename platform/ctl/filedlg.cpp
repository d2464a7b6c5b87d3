// The shown file dialog of GetOpenFileNameA and GetSaveFileNameA: a "Look
// in" drop-down of the folder and its parents, the file list (folders, then
// the files of the selected pattern; several by Ctrl and Shift under
// OFN_ALLOWMULTISELECT), a name edit, a type drop-down, Open or Save and
// Cancel. Enter or a double click on a folder enters it; the dialog makes
// the folder it shows the process's current one unless OFN_NOCHANGEDIR.
//
// Explorer style (OFN_EXPLORER): the hook gets a child dialog of its own
// with WM_INITDIALOG, then CDN_INITDONE and, when another type is picked,
// CDN_TYPECHANGE; it may answer CDM_SETDEFEXT to the frame. Without it (the
// old style) the folders have their own list and the controls carry the
// published template's ids; the hook is the frame's and sees WM_INITDIALOG
// and every message, WM_COMMAND included, before the dialog; a command 3
// ends the dialog with what the hook wrote into the name buffer.
//
// Names: one name as a full path, several as the folder, NUL, the names each
// NUL-ended and a final NUL (Explorer) or the folder and the names separated
// by blanks (old style); paths are joined with "/".
#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/ctl/commdlg_window.h"

namespace plat::ctl {

namespace {

using namespace dlg;

struct FileDialog {
  OPENFILENAMEA *ofn = nullptr;
  bool save = false;
  bool explorer = false;
  bool many = false;
  std::string folder;
  std::string defExt;
  std::vector<std::pair<std::string, std::string>> types;  // name, pattern
  std::vector<std::string> shown;                           // rows of the file list; folders end in "/"
  HWND inner = nullptr;                                     // the Explorer hook's dialog
  bool initialised = false;                                 // the hook has had WM_INITDIALOG
  Dialog d;
  int result = 0;
};

bool IsFolder(const std::string &path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Exists(const std::string &path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0;
}

std::string Join(const std::string &folder, const std::string &name) {
  if (!name.empty() && name[0] == '/') return name;
  return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

bool Matches(const std::string &patterns, const std::string &name) {
  size_t at = 0;
  while (at <= patterns.size()) {
    size_t end = patterns.find(';', at);
    if (end == std::string::npos) end = patterns.size();
    const std::string p = patterns.substr(at, end - at);
    if (p == "*.*" || p == "*" || fnmatch(p.c_str(), name.c_str(), FNM_CASEFOLD) == 0) return true;
    at = end + 1;
  }
  return false;
}

UINT_PTR CallHook(FileDialog &f, HWND target, UINT msg, WPARAM wp, LPARAM lp) {
  if (!(f.ofn->Flags & OFN_ENABLEHOOK) || f.ofn->lpfnHook == nullptr) return 0;
  return f.ofn->lpfnHook(target, msg, wp, lp);
}

void Notify(FileDialog &f, UINT code) {
  if (!f.explorer || f.inner == nullptr) return;
  OFNOTIFYA note{};
  note.hdr.hwndFrom = f.d.hwnd;
  note.hdr.code = code;
  note.lpOFN = f.ofn;
  CallHook(f, f.inner, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&note));
}

const std::string &Pattern(const FileDialog &f) {
  static const std::string all = "*.*";
  const DWORD i = f.ofn->nFilterIndex;
  return i >= 1 && i <= f.types.size() ? f.types[i - 1].second : all;
}

void Fill(FileDialog &f) {
  HWND h = f.d.hwnd;
  HWND look = GetDlgItem(h, cmb2);
  SendMessageA(look, CB_RESETCONTENT, 0, 0);
  std::string p = f.folder;
  for (;;) {
    SendMessageA(look, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(p.c_str()));
    if (p == "/" || p.empty()) break;
    const size_t slash = p.find_last_of('/');
    p = slash == 0 || slash == std::string::npos ? "/" : p.substr(0, slash);
  }
  SendMessageA(look, CB_SETCURSEL, 0, 0);
  SetWindowTextA(GetDlgItem(h, stc1), f.folder.c_str());

  std::vector<std::string> folders, files;
  if (DIR *dir = opendir(f.folder.c_str())) {
    while (dirent *e = readdir(dir)) {
      const std::string name = e->d_name;
      if (name == "." || name == "..") continue;
      if (IsFolder(Join(f.folder, name)))
        folders.push_back(name + "/");
      else if (Matches(Pattern(f), name))
        files.push_back(name);
    }
    closedir(dir);
  }
  std::sort(folders.begin(), folders.end());
  std::sort(files.begin(), files.end());
  if (f.folder != "/") folders.insert(folders.begin(), "../");
  HWND list = GetDlgItem(h, lst1), dirs = GetDlgItem(h, lst2);
  SendMessageA(list, LB_RESETCONTENT, 0, 0);
  if (dirs != nullptr) SendMessageA(dirs, LB_RESETCONTENT, 0, 0);
  f.shown.clear();
  for (const std::string &d : folders) {
    if (dirs != nullptr) {
      SendMessageA(dirs, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(d.c_str()));
    } else {
      SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(d.c_str()));
      f.shown.push_back(d);
    }
  }
  for (const std::string &n : files) {
    SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(n.c_str()));
    f.shown.push_back(n);
  }
}

void Enter(FileDialog &f, const std::string &folder) {
  std::string to = folder;
  if (to.size() > 1 && to.back() == '/') to.pop_back();
  char real[4096];
  if (realpath(to.c_str(), real) != nullptr) to = real;
  if (!IsFolder(to)) return;
  f.folder = to;
  if (!(f.ofn->Flags & OFN_NOCHANGEDIR) && chdir(to.c_str()) != 0) return;
  SetWindowTextA(GetDlgItem(f.d.hwnd, edt1), "");
  Fill(f);
}

// The names of the list's selection, or of the name edit.
std::vector<std::string> Chosen(FileDialog &f) {
  char text[4096] = "";
  GetWindowTextA(GetDlgItem(f.d.hwnd, edt1), text, sizeof text);
  std::vector<std::string> names;
  std::string t = text;
  if (t.find('"') != std::string::npos) {
    size_t at = 0;
    while ((at = t.find('"', at)) != std::string::npos) {
      const size_t end = t.find('"', at + 1);
      if (end == std::string::npos) break;
      if (end > at + 1) names.push_back(t.substr(at + 1, end - at - 1));
      at = end + 1;
    }
  } else if (!t.empty()) {
    names.push_back(t);
  }
  return names;
}

void ShowSelection(FileDialog &f) {
  HWND list = GetDlgItem(f.d.hwnd, lst1);
  std::vector<std::string> picked;
  for (size_t i = 0; i < f.shown.size(); ++i) {
    const bool on = f.many ? SendMessageA(list, LB_GETSEL, i, 0) > 0
                           : SendMessageA(list, LB_GETCURSEL, 0, 0) == static_cast<LRESULT>(i);
    if (on && f.shown[i].back() != '/') picked.push_back(f.shown[i]);
  }
  if (picked.empty()) return;
  std::string text;
  if (picked.size() == 1) {
    text = picked[0];
  } else {
    for (const std::string &p : picked) text += (text.empty() ? "\"" : " \"") + p + "\"";
  }
  SetWindowTextA(GetDlgItem(f.d.hwnd, edt1), text.c_str());
}

// Writes the names into the caller's buffers; false when they do not fit.
bool Hand(FileDialog &f, const std::vector<std::string> &names) {
  OPENFILENAMEA *ofn = f.ofn;
  std::string out;
  if (names.size() == 1) {
    out = Join(f.folder, names[0]);
    out.push_back('\0');
  } else if (f.explorer) {
    out = f.folder + std::string(1, '\0');
    for (const std::string &n : names) out += n + std::string(1, '\0');
    out.push_back('\0');
  } else {
    out = f.folder;
    for (const std::string &n : names) out += " " + n;
    out.push_back('\0');
  }
  if (out.size() > ofn->nMaxFile) {
    if (ofn->nMaxFile >= 2) {
      const uint16_t need = static_cast<uint16_t>(std::min<size_t>(out.size(), 0xFFFF));
      std::memcpy(ofn->lpstrFile, &need, sizeof need);
    }
    return false;
  }
  std::memcpy(ofn->lpstrFile, out.data(), out.size());
  const std::string first = names.size() == 1 ? Join(f.folder, names[0]) : f.folder;
  const size_t slash = first.find_last_of('/');
  ofn->nFileOffset = static_cast<WORD>(names.size() == 1 && slash != std::string::npos ? slash + 1 : f.folder.size() + 1);
  const size_t dot = first.find_last_of('.');
  ofn->nFileExtension =
      static_cast<WORD>(names.size() == 1 && dot != std::string::npos && dot > slash ? dot + 1 : 0);
  if (ofn->lpstrFileTitle != nullptr && ofn->nMaxFileTitle > 0 && names.size() == 1) {
    const std::string title = first.substr(slash + 1);
    const size_t n = std::min<size_t>(title.size(), ofn->nMaxFileTitle - 1);
    std::memcpy(ofn->lpstrFileTitle, title.data(), n);
    ofn->lpstrFileTitle[n] = '\0';
  }
  return true;
}

void Accept(FileDialog &f) {
  std::vector<std::string> names = Chosen(f);
  if (names.empty()) {
    // Enter on a folder of the list enters it.
    const LRESULT at = SendMessageA(GetDlgItem(f.d.hwnd, lst1), LB_GETCARETINDEX, 0, 0);
    if (at >= 0 && static_cast<size_t>(at) < f.shown.size() && f.shown[at].back() == '/')
      Enter(f, Join(f.folder, f.shown[at]));
    return;
  }
  if (names.size() == 1 && IsFolder(Join(f.folder, names[0]))) {
    Enter(f, Join(f.folder, names[0]));
    return;
  }
  for (std::string &n : names) {
    const std::string base = n.substr(n.find_last_of('/') == std::string::npos ? 0 : n.find_last_of('/') + 1);
    if (!f.defExt.empty() && base.find('.') == std::string::npos && !Exists(Join(f.folder, n))) n += "." + f.defExt;
    const std::string path = Join(f.folder, n);
    if (!f.save && (f.ofn->Flags & OFN_FILEMUSTEXIST) && !Exists(path)) {
      const std::string text = path + "\nFile not found.\nCheck the file name and try again.";
      MessageBoxA(f.d.hwnd, text.c_str(), "Open", MB_OK | MB_ICONEXCLAMATION);
      return;
    }
    if (f.save && (f.ofn->Flags & OFN_OVERWRITEPROMPT) && Exists(path)) {
      const std::string text = path + " already exists.\nDo you want to replace it?";
      if (MessageBoxA(f.d.hwnd, text.c_str(), "Save As", MB_YESNO | MB_ICONEXCLAMATION) != IDYES) return;
    }
  }
  f.result = Hand(f, names) ? 1 : -FNERR_BUFFERTOOSMALL;
  f.d.ok = true;
  f.d.done = true;
}

}  // namespace

int file_dialog(OPENFILENAMEA *ofn, bool save) {
  FileDialog f;
  f.ofn = ofn;
  f.save = save;
  f.explorer = (ofn->Flags & OFN_EXPLORER) != 0;
  f.many = (ofn->Flags & OFN_ALLOWMULTISELECT) != 0;
  if (ofn->lpstrDefExt != nullptr) f.defExt = ofn->lpstrDefExt;
  for (const char *p = ofn->lpstrFilter; p != nullptr && *p != '\0';) {
    const std::string name = p;
    p += name.size() + 1;
    const std::string pattern = p;
    p += pattern.size() + 1;
    f.types.emplace_back(name, pattern);
    if (pattern.empty()) break;
  }
  char cwd[4096] = "/";
  if (getcwd(cwd, sizeof cwd) == nullptr) std::strcpy(cwd, "/");
  f.folder = ofn->lpstrInitialDir != nullptr && IsFolder(ofn->lpstrInitialDir) ? ofn->lpstrInitialDir : cwd;
  if (ofn->nFilterIndex == 0) ofn->nFilterIndex = 1;

  HWND owner = owner_top(ofn->hwndOwner);
  const char *title = ofn->lpstrTitle != nullptr ? ofn->lpstrTitle : (save ? "Save As" : "Open");
  if (make_dialog(f.d, owner, title, 430, 265) == nullptr) return 0;
  HWND h = f.d.hwnd;
  const DWORD listStyle = WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY |
                          (f.many ? LBS_EXTENDEDSEL : 0);
  if (f.explorer) {
    child(h, "STATIC", "Look &in:", 0, 10, 12, 65, 18, stc4);
    child(h, "COMBOBOX", "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 80, 8, 340, 200, cmb2);
    child(h, "LISTBOX", "", listStyle, 10, 38, 410, 150, lst1);
  } else {
    child(h, "STATIC", "", SS_LEFTNOWORDWRAP, 220, 12, 200, 18, stc1);
    child(h, "STATIC", "&Drives:", 0, 10, 12, 50, 18, stc4);
    child(h, "COMBOBOX", "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 60, 8, 150, 200, cmb2);
    child(h, "LISTBOX", "", listStyle, 10, 38, 200, 150, lst1);
    child(h, "LISTBOX", "", WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY, 220, 38, 200, 150, lst2);
    HWND ro = child(h, "BUTTON", "&Read only", BS_AUTOCHECKBOX | WS_TABSTOP, 220, 230, 100, 18, chx1);
    if (ofn->Flags & OFN_HIDEREADONLY) ShowWindow(ro, SW_HIDE);
  }
  child(h, "STATIC", "File &name:", 0, 10, 203, 85, 18, stc3);
  HWND name = child(h, "EDIT", "", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 100, 200, 230, 22, edt1);
  child(h, "BUTTON", save ? "&Save" : "&Open", BS_DEFPUSHBUTTON | WS_TABSTOP, 340, 199, 80, 25, IDOK);
  child(h, "STATIC", "Files of &type:", 0, 10, 233, 85, 18, stc2);
  HWND types = child(h, "COMBOBOX", "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 100, 230,
                     f.explorer ? 230 : 110, 150, cmb1);
  child(h, "BUTTON", "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 340, 229, 80, 25, IDCANCEL);
  for (const auto &t : f.types) SendMessageA(types, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t.first.c_str()));
  SendMessageA(types, CB_SETCURSEL, ofn->nFilterIndex - 1, 0);
  if (ofn->lpstrFile != nullptr && ofn->lpstrFile[0] != '\0')
    SetWindowTextA(name, std::string(ofn->lpstrFile, strnlen(ofn->lpstrFile, ofn->nMaxFile)).c_str());

  f.d.command = [&f](int id, int code) {
    HWND dlg = f.d.hwnd;
    if (id == IDOK) {
      Accept(f);
    } else if (id == 3) {
      f.result = 1;
      f.d.ok = f.d.done = true;
    } else if (id == lst1 && code == LBN_SELCHANGE) {
      ShowSelection(f);
    } else if (id == lst1 && code == LBN_DBLCLK) {
      const LRESULT at = SendMessageA(GetDlgItem(dlg, lst1), LB_GETCARETINDEX, 0, 0);
      if (at < 0 || static_cast<size_t>(at) >= f.shown.size()) return;
      if (f.shown[at].back() == '/')
        Enter(f, Join(f.folder, f.shown[at]));
      else
        Accept(f);
    } else if (id == lst2 && code == LBN_DBLCLK) {
      HWND dirs = GetDlgItem(dlg, lst2);
      const LRESULT at = SendMessageA(dirs, LB_GETCURSEL, 0, 0);
      char text[1024] = "";
      if (at >= 0 && SendMessageA(dirs, LB_GETTEXTLEN, at, 0) < static_cast<LRESULT>(sizeof text)) {
        SendMessageA(dirs, LB_GETTEXT, at, reinterpret_cast<LPARAM>(text));
        Enter(f, Join(f.folder, text));
      }
    } else if (id == cmb2 && code == CBN_SELCHANGE) {
      HWND look = GetDlgItem(dlg, cmb2);
      const LRESULT at = SendMessageA(look, CB_GETCURSEL, 0, 0);
      char text[4096] = "";
      if (at >= 0 && SendMessageA(look, CB_GETLBTEXTLEN, at, 0) < static_cast<LRESULT>(sizeof text)) {
        SendMessageA(look, CB_GETLBTEXT, at, reinterpret_cast<LPARAM>(text));
        Enter(f, text);
      }
    } else if (id == cmb1 && code == CBN_SELCHANGE) {
      const LRESULT at = SendMessageA(GetDlgItem(dlg, cmb1), CB_GETCURSEL, 0, 0);
      if (at >= 0) f.ofn->nFilterIndex = static_cast<DWORD>(at + 1);
      Fill(f);
      Notify(f, CDN_TYPECHANGE);
    }
  };
  f.d.hook = [&f](UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == CDM_SETDEFEXT) {
      f.defExt = lp != 0 ? reinterpret_cast<const char *>(lp) : "";
      return true;
    }
    if (f.explorer || !f.initialised || msg == WM_INITDIALOG) return false;
    return CallHook(f, f.d.hwnd, msg, wp, lp) != 0;
  };
  Enter(f, f.folder);
  if (ofn->lpstrFile != nullptr && ofn->lpstrFile[0] != '\0')
    SetWindowTextA(name, std::string(ofn->lpstrFile, strnlen(ofn->lpstrFile, ofn->nMaxFile)).c_str());
  f.initialised = true;
  if (f.explorer) {
    f.inner = CreateWindowExA(0, "STATIC", "", WS_CHILD, 0, 0, 0, 0, h, nullptr, nullptr, nullptr);
    CallHook(f, f.inner, WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(ofn));
    Notify(f, CDN_INITDONE);
  } else {
    CallHook(f, h, WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(ofn));
  }
  // A hook may have hidden the name edit.
  SetFocus((GetWindowLongA(name, GWL_STYLE) & WS_VISIBLE) ? name : GetDlgItem(h, f.explorer ? lst1 : lst2));
  if (!run(f.d, owner)) return 0;
  return f.result;
}

}  // namespace plat::ctl
