// The common dialogs over the toolkit's descriptors: the message dialog
// (button and icon codes turned into a message-box type, answers turned
// back), the printer set-up dialog and the print-dialog state it leaves for
// printing, the colour dialog with the process's 16 custom colours, and the
// file dialog (filter string, flags by mode and system family, the two
// hooks and both layouts of several names). The dialogs themselves are the
// platform's. Around each one a pressed button's capture is released and
// the modality stack disables the other windows while it runs.
#include "pontal/uidialog.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/commdlg.h"
#include "pontal/api/uiobjutil.h"
#include "pontal/api/uidlgint.h"
#include "pontal/db/errordb.h"
#include "pontal/db/wgtrecs.h"
#include "pontal/uiheap.h"
#include "pontal/win32/w32font.h"
#include "pontal/win32/w32modal.h"
#include "pontal/win32/w32tbut.h"
#include "pontal/win32/w32util.h"
#include "pontal/win32/xcompat.h"

namespace {

constexpr int32_t kEnv = 1;
constexpr const char *kSource = "uidialog";
constexpr size_t kNameBuffer = 1025;
constexpr size_t kManyNamesBuffer = 65535;
constexpr size_t kFilterBuffer = 1025;

bool NewShell() {
  const int32_t os = UIP_win32_GetOS();
  return os == 1 || os == 4;
}

// The modal level around one dialog: the owner's level pushed when there is
// an owner, popped when the dialog is over.
class ModalDialog {
 public:
  explicit ModalDialog(HWND owner) {
    UIP_win32_ReleaseButtonCapture();
    if (owner != nullptr) pushed_ = UIP_win32_PushModal(nullptr, owner) == 0;
  }
  ~ModalDialog() {
    if (pushed_) UIP_win32_PopModal(nullptr);
  }
  ModalDialog(const ModalDialog &) = delete;
  ModalDialog &operator=(const ModalDialog &) = delete;

 private:
  bool pushed_ = false;
};

// ---- Message dialog

struct MessageType {
  UINT type;
  int32_t error;  // 0, or 18 / 20 for a refused descriptor
};

bool Has(const int32_t buttons[3], int32_t code) {
  return buttons[0] == code || buttons[1] == code || buttons[2] == code;
}

// The box's default-button bits for the code asked, or -1 when the type has
// no such button.
int32_t DefaultBits(UINT type, int32_t code) {
  switch (code) {
    case UI_MSGBUTTON_NO:
      return (type == MB_YESNO || type == MB_YESNOCANCEL) ? MB_DEFBUTTON2 : -1;
    case UI_MSGBUTTON_YES:
      return (type == MB_YESNO || type == MB_YESNOCANCEL) ? MB_DEFBUTTON1 : -1;
    case UI_MSGBUTTON_CANCEL:
      if (type == MB_OKCANCEL || type == MB_RETRYCANCEL) return MB_DEFBUTTON2;
      return type == MB_YESNOCANCEL ? MB_DEFBUTTON3 : -1;
    case UI_MSGBUTTON_OK:
      return (type == MB_OK || type == MB_OKCANCEL) ? MB_DEFBUTTON1 : -1;
    case UI_MSGBUTTON_ABORT:
      return type == MB_ABORTRETRYIGNORE ? MB_DEFBUTTON1 : -1;
    case UI_MSGBUTTON_RETRY:
      if (type == MB_RETRYCANCEL) return MB_DEFBUTTON1;
      return type == MB_ABORTRETRYIGNORE ? MB_DEFBUTTON2 : -1;
    case UI_MSGBUTTON_IGNORE:
      return type == MB_ABORTRETRYIGNORE ? MB_DEFBUTTON3 : -1;
    default:
      return MB_DEFBUTTON1;
  }
}

MessageType TypeOf(const MessageDialogData &d) {
  const int32_t *b = d.buttons;
  if (b[0] == UI_MSGBUTTON_NONE || b[0] == b[1] || b[0] == b[2] || (b[1] == b[2] && b[1] != UI_MSGBUTTON_NONE))
    return {0, 18};
  UINT type = 0;
  if (Has(b, UI_MSGBUTTON_ABORT) && Has(b, UI_MSGBUTTON_RETRY) && Has(b, UI_MSGBUTTON_IGNORE))
    type = MB_ABORTRETRYIGNORE;
  else if (Has(b, UI_MSGBUTTON_OK) && Has(b, UI_MSGBUTTON_CANCEL))
    type = MB_OKCANCEL;
  else if (Has(b, UI_MSGBUTTON_OK))
    type = MB_OK;
  else if (Has(b, UI_MSGBUTTON_RETRY) && Has(b, UI_MSGBUTTON_CANCEL))
    type = MB_RETRYCANCEL;
  else if (Has(b, UI_MSGBUTTON_YES) && Has(b, UI_MSGBUTTON_NO) && Has(b, UI_MSGBUTTON_CANCEL))
    type = MB_YESNOCANCEL;
  else if (Has(b, UI_MSGBUTTON_YES) && Has(b, UI_MSGBUTTON_NO))
    type = MB_YESNO;
  else
    return {0, 20};
  const int32_t def = DefaultBits(type, d.defaultButton);
  if (def < 0) return {0, 20};
  UINT icon = MB_ICONASTERISK;
  switch (d.icon) {
    case UI_MSGICON_QUESTION: icon = MB_ICONQUESTION; break;
    case UI_MSGICON_EXCLAMATION: icon = MB_ICONEXCLAMATION; break;
    case UI_MSGICON_STOP: icon = MB_ICONHAND; break;
    case 5: return {0, 20};
    default: break;
  }
  return {static_cast<UINT>(type | static_cast<UINT>(def) | icon | MB_TASKMODAL), 0};
}

int32_t AnswerCode(int answer) {
  switch (answer) {
    case IDOK: return UI_MSGBUTTON_OK;
    case IDCANCEL: return UI_MSGBUTTON_CANCEL;
    case IDABORT: return UI_MSGBUTTON_ABORT;
    case IDRETRY: return UI_MSGBUTTON_RETRY;
    case IDIGNORE: return UI_MSGBUTTON_IGNORE;
    case IDYES: return UI_MSGBUTTON_YES;
    case IDNO: return UI_MSGBUTTON_NO;
    default: return 0;
  }
}

// The box being shown, for its Help callback; boxes may nest (a help
// procedure may show one), each keeps the one it covers.
const MessageDialogData *g_helpBox = nullptr;

void CALLBACK HelpCallback(LPHELPINFO info) {
  const MessageDialogData *d = g_helpBox;
  if (d == nullptr || d->helpProc == nullptr || info == nullptr) return;
  d->helpProc(static_cast<uint32_t>(info->dwContextId), d->helpData);
}

// 1 when the window entity owning object asks its boxes to stay on top.
bool WantsTopmost(int32_t object) {
  if (!ObjInRange(kEnv, object)) return false;
  WgtRecord *rec = DbRecord(kEnv, static_cast<Entno>(object));
  if (rec == nullptr) return false;
  Entno window = DbKind(kEnv, static_cast<Entno>(object)) == KIND_WINDOW ? static_cast<Entno>(object) : rec->window;
  WgtRecord *win = DbRecordOf(kEnv, window, KIND_WINDOW);
  return win != nullptr && (KindRecord<WindowRec>(win)->userFlags & 2) != 0;
}

// ---- Colour dialog

COLORREF g_customColours[16];

// ---- File dialog

}  // namespace

std::vector<char> UIP_uiapi_FileDialogFilters(const FileDialogData &d) {
  std::vector<char> out;
  const int32_t count = d.filterCount < 0 ? 0 : (d.filterCount > UI_FILEDIALOG_FILTERS ? UI_FILEDIALOG_FILTERS : d.filterCount);
  for (int32_t i = 0; i < count; ++i) {
    const char *name = d.filterNames[i], *pattern = d.filterPatterns[i];
    if (name == nullptr || pattern == nullptr) continue;
    const size_t n = std::strlen(name), p = std::strlen(pattern);
    if (n + p + 3 >= kFilterBuffer - out.size()) continue;
    out.insert(out.end(), name, name + n + 1);
    out.insert(out.end(), pattern, pattern + p + 1);
  }
  if (out.empty()) return {' ', '\0', '\0'};
  out.push_back('\0');
  return out;
}

namespace {

// The pattern of filter index (from 1) of a filter string; null past its end.
const char *FilterPattern(const char *filters, DWORD index) {
  if (filters == nullptr || index == 0) return nullptr;
  const char *p = filters;
  for (DWORD i = 1; *p != '\0'; ++i) {
    p += std::strlen(p) + 1;  // the name
    if (i == index) return p;
    p += std::strlen(p) + 1;  // the pattern
  }
  return nullptr;
}

}  // namespace

// ---- Hooks of the file dialog, reachable for tests through uidialog.h's
// C++ section.

// The default extension from the selected filter's pattern: "*.txt" gives
// "txt"; on a type change a pattern such as "*.*" clears it.
UINT_PTR CALLBACK UIP_uiapi_DefaultExtensionHook(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
  if (message != WM_NOTIFY || lParam == 0) return 0;
  const auto *note = reinterpret_cast<const OFNOTIFYA *>(lParam);
  const UINT code = note->hdr.code;
  if ((code != CDN_INITDONE && code != CDN_TYPECHANGE) || note->lpOFN == nullptr) return 0;
  const DWORD index = code == CDN_INITDONE ? 1 : note->lpOFN->nFilterIndex;
  const char *pattern = FilterPattern(note->lpOFN->lpstrFilter, index);
  if (pattern == nullptr || std::strlen(pattern) < 3 || pattern[0] != '*') return 0;
  HWND frame = GetParent(dialog) != nullptr ? GetParent(dialog) : dialog;
  if (pattern[2] != '*')
    SendMessageA(frame, CDM_SETDEFEXT, 0, reinterpret_cast<LPARAM>(pattern + 2));
  else if (code == CDN_TYPECHANGE)
    SendMessageA(frame, CDM_SETDEFEXT, 0, reinterpret_cast<LPARAM>(""));
  return 0;
}

// The directory chooser: the old-style dialog with its file controls
// hidden, narrowed to two thirds and centred on its owner; OK writes the
// dialog's current directory into the name buffer and ends the dialog.
UINT_PTR CALLBACK UIP_uiapi_DirectoryChooserHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrA(dialog, GWLP_USERDATA, lParam);
    for (int id : {edt1, lst1, cmb1, stc2, stc3, chx1, chx2}) {
      HWND c = GetDlgItem(dialog, id);
      if (c != nullptr) ShowWindow(c, SW_HIDE);
    }
    RECT box{};
    GetWindowRect(dialog, &box);
    const int oldWidth = box.right - box.left, height = box.bottom - box.top;
    const int width = oldWidth * 2 / 3, shift = oldWidth / 3 + 10;
    for (HWND c = GetWindow(dialog, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) {
      // The dialog is not shown yet: its own style bit tells what stays.
      if (!(GetWindowLongA(c, GWL_STYLE) & WS_VISIBLE)) continue;
      RECT r{};
      GetWindowRect(c, &r);
      POINT at{r.left, r.top};
      ScreenToClient(dialog, &at);
      SetWindowPos(c, nullptr, at.x - shift, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    RECT around{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    const HWND owner = GetWindow(dialog, GW_OWNER);
    if (owner != nullptr) GetWindowRect(owner, &around);
    const int x = around.left + ((around.right - around.left) - width) / 2;
    const int y = around.top + ((around.bottom - around.top) - height) / 2;
    SetWindowPos(dialog, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
  }
  if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
    auto *ofn = reinterpret_cast<OPENFILENAMEA *>(GetWindowLongPtrA(dialog, GWLP_USERDATA));
    if (ofn == nullptr || ofn->lpstrFile == nullptr || ofn->nMaxFile == 0) return 0;
    char directory[kNameBuffer];
    if (getcwd(directory, sizeof directory) == nullptr || std::strlen(directory) >= ofn->nMaxFile) return 0;
    std::memcpy(ofn->lpstrFile, directory, std::strlen(directory) + 1);
    PostMessageA(dialog, WM_COMMAND, 3, 0);
    return TRUE;
  }
  return 0;
}

// The names the dialog left in buffer as full paths: a list of NUL-ended
// paths closed by an empty one, and their count. Explorer style: directory,
// NUL, names each NUL-ended, NUL (a single full path when no name follows);
// old style: directory and names separated by blanks. Paths are joined with
// "/". Empty when the buffer is.
std::string UIP_uiapi_FileDialogNames(const char *buffer, size_t size, bool many, bool explorer, int32_t *count) {
  *count = 0;
  const size_t used = strnlen(buffer, size);
  if (used == 0) return {};
  auto join = [](std::string dir, const std::string &name) {
    if (dir.empty() || dir.back() != '/') dir.push_back('/');
    return dir + name;
  };
  std::vector<std::string> paths;
  if (!many) {
    paths.emplace_back(buffer, used);
  } else if (explorer) {
    const std::string dir(buffer, used);
    size_t at = used + 1;
    while (at < size && buffer[at] != '\0') {
      const size_t n = strnlen(buffer + at, size - at);
      paths.push_back(join(dir, std::string(buffer + at, n)));
      at += n + 1;
    }
    if (paths.empty()) paths.push_back(dir);
  } else {
    const std::string all(buffer, used);
    const size_t blank = all.find(' ');
    if (blank == std::string::npos) {
      paths.push_back(all);
    } else {
      const std::string dir = all.substr(0, blank);
      size_t at = blank + 1;
      while (at <= all.size()) {
        size_t next = all.find(' ', at);
        if (next == std::string::npos) next = all.size();
        if (next > at) paths.push_back(join(dir, all.substr(at, next - at)));
        at = next + 1;
      }
      if (paths.empty()) paths.push_back(dir);
    }
  }
  std::string list;
  for (const std::string &p : paths) {
    list += p;
    list.push_back('\0');
  }
  list.push_back('\0');
  *count = static_cast<int32_t>(paths.size());
  return list;
}

int32_t UI_uiapi_MessageDialog(MessageDialogData *data) {
  if (data == nullptr) {
    RecordError(kEnv, 2, kSource, __LINE__, 0);
    return -1;
  }
  const MessageType t = TypeOf(*data);
  if (t.error != 0) {
    RecordError(kEnv, t.error, kSource, __LINE__, data->buttons[0]);
    RecordError(kEnv, 2, kSource, __LINE__, data->buttons[0]);
    return -1;
  }
  UINT type = t.type;
  const HWND owner = data->parentObject >= 1 ? ObjWindow(kEnv, data->parentObject) : nullptr;
  const char *title = data->title != nullptr ? data->title : "Message Dialog";
  const char *text = data->message != nullptr ? data->message : "";
  int answer = 0;
  {
    ModalDialog modal(owner);
    if (NewShell()) {
      if (data->parentObject >= 1 && WantsTopmost(data->parentObject)) type |= MB_TOPMOST;
      if (data->helpProc != nullptr) type |= MB_HELP;
      MSGBOXPARAMSA params{};
      params.cbSize = sizeof params;
      params.hwndOwner = owner;
      params.hInstance = GetModuleHandleA(nullptr);
      params.lpszText = text;
      params.lpszCaption = title;
      params.dwStyle = type;
      params.dwContextHelpId = data->helpContext;
      params.lpfnMsgBoxCallback = HelpCallback;
      const MessageDialogData *covered = g_helpBox;
      g_helpBox = data;
      answer = MessageBoxIndirectA(&params);
      g_helpBox = covered;
    } else {
      answer = MessageBoxA(owner, text, title, type);
    }
  }
  data->result = AnswerCode(answer);
  return 0;
}

// ---- Printer set-up

PrintDialogState &PrintDialog() {
  static PrintDialogState state = [] {
    PrintDialogState s{};
    s.ownerObject = -1;
    s.messageFile = -1;
    return s;
  }();
  return state;
}

void ResetPrintDialog(int32_t messageFile) {
  PrintDialogState &s = PrintDialog();
  if (s.dialog.hDC != nullptr) DeleteDC(s.dialog.hDC);
  if (s.dialog.hDevMode != nullptr) GlobalFree(s.dialog.hDevMode);
  if (s.dialog.hDevNames != nullptr) GlobalFree(s.dialog.hDevNames);
  const int32_t silent = s.silent;
  s = PrintDialogState{};
  s.ownerObject = -1;
  s.messageFile = messageFile;
  s.silent = silent;
}

namespace {

// Sets the copies of the device mode the state holds, when it holds one.
void SetModeCopies(PrintDialogState &s, int32_t copies) {
  if (s.dialog.hDevMode == nullptr) return;
  auto *mode = static_cast<DEVMODEA *>(GlobalLock(s.dialog.hDevMode));
  if (mode == nullptr) return;
  mode->dmCopies = static_cast<short>(copies > 0x7fff ? 0x7fff : copies);
  mode->dmFields |= DM_COPIES;
  GlobalUnlock(s.dialog.hDevMode);
}

int32_t ModeCopies(const PrintDialogState &s, int32_t fallback) {
  if (s.dialog.hDevMode == nullptr) return fallback;
  const auto *mode = static_cast<const DEVMODEA *>(GlobalLock(s.dialog.hDevMode));
  if (mode == nullptr) return fallback;
  const int32_t copies = mode->dmCopies > 0 ? mode->dmCopies : fallback;
  GlobalUnlock(s.dialog.hDevMode);
  return copies;
}

}  // namespace

int32_t UI_uiapi_PrintSetupDialog(int32_t object, PrintSetupData *data) {
  if (data == nullptr) return -1;
  PrintDialogState &s = PrintDialog();
  if (s.silent == 1) {
    ResetPrintDialog(-1);
    s.ownerObject = -1;
  }
  data->printDialog = &s;
  if (data->copies < 1) data->copies = 1;
  s.last = *data;
  s.ownerObject = object;
  const HWND owner = object >= 1 ? ObjWindow(kEnv, object) : GetDesktopWindow();
  s.dialog.lStructSize = sizeof s.dialog;
  s.dialog.hwndOwner = owner;
  s.dialog.Flags = s.silent == 1 ? (PD_RETURNDEFAULT | PD_RETURNDC) : (PD_PRINTSETUP | PD_RETURNDC);
  s.dialog.nCopies = static_cast<WORD>(data->copies > 0xffff ? 0xffff : data->copies);
  if (s.dialog.hDC != nullptr && s.dialog.hDevMode != nullptr) SetModeCopies(s, data->copies);
  const HDC before = s.dialog.hDC;
  {
    ModalDialog modal(object >= 1 ? owner : nullptr);
    PrintDlgA(&s.dialog);
  }
  // A new printer replaces the old one's device context, which no one
  // else holds.
  if (before != nullptr && s.dialog.hDC != before) DeleteDC(before);
  s.setupDone = 1;
  if (s.dialog.hDC != nullptr && s.dialog.hDevMode != nullptr) {
    data->copies = ModeCopies(s, data->copies);
    s.last.copies = data->copies;
  }
  return 0;
}

int32_t UI_uiapi_PrintSetupDialog_flg(int32_t set, int32_t *value) {
  if (value == nullptr) return 0;
  if (set != 0)
    PrintDialog().silent = *value;
  else
    *value = PrintDialog().silent;
  return 0;
}

int32_t UI_uiapi_PrinterPageSetupDialog(void) { return 0; }

// ---- Colour dialog

int32_t UI_uiapi_ChooseColor(int32_t object, uint32_t *colour) {
  if (colour == nullptr) return -1;
  HWND owner = GetDesktopWindow();
  if (object >= 1) {
    owner = ObjWindow(kEnv, object);
    if (owner == nullptr) return -1;
  }
  CHOOSECOLORA cc{};
  cc.lStructSize = sizeof cc;
  cc.hwndOwner = owner;
  cc.rgbResult = RGB(colour[0] & 0xff, colour[1] & 0xff, colour[2] & 0xff);
  cc.lpCustColors = g_customColours;
  cc.Flags = CC_RGBINIT;
  BOOL chosen = FALSE;
  {
    ModalDialog modal(object >= 1 ? owner : nullptr);
    chosen = ChooseColorA(&cc);
  }
  if (chosen) {
    colour[0] = GetRValue(cc.rgbResult);
    colour[1] = GetGValue(cc.rgbResult);
    colour[2] = GetBValue(cc.rgbResult);
  }
  return 0;
}

// ---- File dialog

int32_t UI_uiapi_FileDialog(FileDialogData *data) {
  if (data == nullptr) return -1;
  const bool many = data->mode == UI_FILEDIALOG_OPEN_MANY;
  const bool save = data->mode == UI_FILEDIALOG_SAVE;
  const bool directory = data->mode == UI_FILEDIALOG_DIRECTORY;
  const size_t size = many ? kManyNamesBuffer : kNameBuffer;
  std::vector<char> names;
  std::vector<char> fileTitle(kNameBuffer, '\0');
  std::vector<char> filters;
  try {
    names.assign(size, '\0');
    filters = UIP_uiapi_FileDialogFilters(*data);
  } catch (...) {
    return -1;
  }
  if (save && data->initialFileName != nullptr)
    std::snprintf(names.data(), names.size(), "%s", data->initialFileName);
  const HWND owner = data->parentObject >= 1 ? ObjWindow(kEnv, data->parentObject) : GetDesktopWindow();
  char cwd[4096];
  const bool haveCwd = getcwd(cwd, sizeof cwd) != nullptr;

  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.hInstance = GetModuleHandleA(nullptr);
  ofn.lpstrFilter = filters.data();
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = names.data();
  ofn.nMaxFile = static_cast<DWORD>(names.size());
  ofn.lpstrFileTitle = fileTitle.data();
  ofn.nMaxFileTitle = static_cast<DWORD>(fileTitle.size());
  ofn.lpstrInitialDir = data->initialDirectory;
  ofn.lpstrTitle = data->title;
  const bool explorer = NewShell();
  if (directory) {
    ofn.Flags = OFN_HIDEREADONLY | OFN_NOVALIDATE | OFN_ENABLEHOOK;
    ofn.lpfnHook = UIP_uiapi_DirectoryChooserHook;
  } else {
    ofn.Flags = OFN_HIDEREADONLY;
    if (explorer) {
      ofn.Flags |= OFN_EXPLORER | OFN_ENABLEHOOK;
      ofn.lpfnHook = UIP_uiapi_DefaultExtensionHook;
      ofn.lpstrDefExt = "";
    }
    if (data->existenceCheck == 1) ofn.Flags |= save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST;
    if (many) ofn.Flags |= OFN_ALLOWMULTISELECT | (explorer ? OFN_EXPLORER : 0);
  }

  BOOL chosen = FALSE;
  {
    ModalDialog modal(data->parentObject >= 1 ? owner : nullptr);
    char face[LF_FACESIZE > 32 ? LF_FACESIZE : 32] = "";
    uint32_t style = 0, charset = 0;
    int32_t height = 0;
    UIP_xcompat_SetDefaultFont(UIP_win32_GetDefaultFont(face, &style, &height, &charset));
    chosen = save ? GetSaveFileNameA(&ofn) : GetOpenFileNameA(&ofn);
    UIP_xcompat_ResetDefaultFont(nullptr, 0);
  }
  if (chosen && names[0] != '\0') {
    int32_t count = 0;
    std::string list;
    try {
      list = UIP_uiapi_FileDialogNames(names.data(), names.size(), many, explorer, &count);
    } catch (...) {
      list.clear();
    }
    char *copy = list.empty() ? nullptr : static_cast<char *>(UI_HeapAlloc(list.size()));
    if (copy != nullptr) {
      std::memcpy(copy, list.data(), list.size());
      data->resultList = copy;
      data->resultCount = count;
    }
  }
  char now[4096];
  if (haveCwd && (getcwd(now, sizeof now) == nullptr || std::strcmp(now, cwd) != 0)) {
    if (chdir(cwd) != 0) RecordErrorName(kEnv, 2, kSource, __LINE__, cwd);
  }
  return 0;
}
