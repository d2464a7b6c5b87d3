// Text edits (see w32tedit.h): creation, the container's procedure and
// layout, the child's subclass procedure with its key filters, Alt codes and
// input-method switching, and the operations on the text and style.
//
// Process-wide state, on the user-interface thread only: the saved class
// procedures of EDIT and RICHEDIT, the rich edit library, the code-page
// class, the Alt code being typed, the key-event flag, a pending beep, the
// count of characters expected from input-method characters, and the input
// method's saved Japanese modes and detached Korean context.
//
// The child's procedure runs a message through the container's hook in
// phase 0, then the steps that may take it from the child (a taken message
// never reaches the edit's class procedure, which runs at most once per
// message), reports what was typed to the container, and ends with the
// hook's phase 2.
#include "pontal/win32/w32tedit.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "platform/imm.h"
#include "platform/winbase.h"
#include "platform/wingdi.h"
#include "platform/winuser.h"
#include "pontal/db/uilang.h"
#include "pontal/db/wgtrecs.h"
#include "pontal/uiapi.h"
#include "pontal/uiobject.h"
#include "pontal/win32/w32apiops.h"
#include "pontal/win32/w32ctl.h"
#include "pontal/win32/w32entity.h"
#include "pontal/win32/w32hash.h"
#include "pontal/win32/w32msgs.h"
#include "pontal/win32/w32paint.h"
#include "pontal/win32/w32proc.h"
#include "pontal/win32/w32util.h"
#include "pontal/win32/wininfo.h"

namespace {

constexpr char kClassName[] = "UIP_TEDITCLASS";
constexpr UINT kClassStyle = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_CLASSDC;  // 75
constexpr DWORD kChildStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;           // 0x54000000
constexpr char kImeProp[] = "QVIMEPROP";
constexpr int32_t kDeleteCode = 5;  // UIP_WM_TEXT_KEY code of the Delete key
constexpr int32_t kMaxAltCode = (INT32_MAX - 9) / 10;

// The unit's process-wide state.
struct TEditState {
  ATOM classAtom = 0;
  WNDPROC editProc = nullptr;  // the class procedures the children replace
  WNDPROC richProc = nullptr;
  HMODULE richLibrary = nullptr;  // loaded once, never freed
  uint32_t codePageClass = 0;
  // Alt code entry.
  bool altInProgress = false;
  int32_t altCode = 0;
  bool keyEvent = false;  // a key event record is being filled
  bool beepPending = false;
  int32_t imeCharsExpected = 0;  // WM_CHAR bytes still to come from WM_IME_CHAR
  // Input method.
  HIMC detachedContext = nullptr;  // the first context ever detached (Korean)
  DWORD savedConversion = 0, savedSentence = 0;
  bool modesSaved = false;
  bool reopenPending = false;
  BOOL (*winnlsEnable)(HWND, BOOL) = nullptr;
  BOOL (*winnlsStatus)(HWND) = nullptr;
  bool winnlsLooked = false;
};
TEditState g_tedit;

// An entry of a module as a function of its own type.
template <class F>
F ModuleEntry(HMODULE module, const char *name) {
  return reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// ------------------------------------------------------------ records

WinInfo *EditInfo(HWND container) {
  WinInfo *info = UIP_win32_win_info(container);
  return info != nullptr && UIP_win32_IsEditKind(info->kind) ? info : nullptr;
}

TEditExt *ExtOf(const WinInfo *info) {
  return info != nullptr && UIP_win32_IsEditKind(info->kind) ? static_cast<TEditExt *>(info->ext) : nullptr;
}

HWND ChildOf(const WinInfo *info) {
  const TEditExt *ext = ExtOf(info);
  return ext != nullptr ? ext->edit : nullptr;
}

uint8_t *EnterFlag(WinInfo *info) {
  TEditExt *ext = ExtOf(info);
  return ext != nullptr ? &ext->enterTaken : nullptr;
}

// The text-edit entity of the container's client data, null for in-place
// editors and anything else.
const TextEditRec *EntityOf(const WinInfo *info) {
  if (info == nullptr) return nullptr;
  WgtRecord *rec = DbRecordOf(static_cast<int32_t>(info->env), static_cast<Entno>(info->slot), KIND_TEXTEDIT);
  return rec != nullptr ? KindRecord<TextEditRec>(rec) : nullptr;
}

uint32_t UserFlags(const WinInfo *info) {
  const TextEditRec *rec = EntityOf(info);
  return rec != nullptr ? rec->userFlags : 0;
}

void RefreshImeOff(const WinInfo *info, TEditExt *ext) {
  if (ext != nullptr) ext->imeOff = (UserFlags(info) & UIP_TEDIT_IMEOFF) != 0 ? 1 : 0;
}

bool Japanese() {
  return g_tedit.codePageClass == UIP_CP_JAPANESE;
}
bool Korean() {
  return g_tedit.codePageClass == UIP_CP_KOREAN;
}
bool Win95() {
  return UIP_win32_GetOS() == 1;
}
bool ReadOnlyMultiline(DWORD style) {
  return (style & (ES_READONLY | ES_MULTILINE)) == (ES_READONLY | ES_MULTILINE);
}

// The keys that move through a text without changing it: a read-only
// multi-line edit (a help text) is scrolled with them, as its reader
// expects.
bool IsReadingKey(WPARAM key) {
  switch (key) {
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
      return true;
    default:
      return false;
  }
}

bool IsKeyMessage(UINT message) {
  return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN || message == WM_SYSKEYUP;
}

// ------------------------------------------------------------ caret

void RebuildCaret(HWND child, const TEditExt *ext) {
  // The caret keeps its place: the edit moves it only when the text or
  // selection changes.
  POINT at{0, 0};
  const bool placed = GetFocus() == child && GetCaretPos(&at) != FALSE;
  DestroyCaret();
  HDC dc = GetDC(child);
  HGDIOBJ old = nullptr;
  if (HFONT font = reinterpret_cast<HFONT>(SendMessageA(child, WM_GETFONT, 0, 0)))
    old = SelectObject(dc, font);
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  if (old != nullptr) SelectObject(dc, old);
  ReleaseDC(child, dc);
  RECT r;
  GetWindowRect(child, &r);
  const int height = std::min<int>(tm.tmHeight, r.bottom - r.top);
  const int width = ext->overwrite != 0 ? tm.tmAveCharWidth : 1;
  CreateCaret(child, nullptr, width, height);
  if (placed) SetCaretPos(at.x, at.y);
  ShowCaret(child);
}

// ------------------------------------------------------------ the filter

// The class procedure run for one message of the child at most once.
struct ClassCall {
  HWND child;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  WNDPROC proc;
  bool ran = false;
  LRESULT result = 0;

  LRESULT Run() {
    if (!ran) {
      result = proc != nullptr ? CallWindowProcA(proc, child, message, wParam, lParam)
                               : DefWindowProcA(child, message, wParam, lParam);
      ran = true;
    }
    return result;
  }
};

// The insert/overwrite filter; true when the child must not see the message.
bool KeyFilter(ClassCall &call, TEditExt *ext) {
  HWND child = call.child;
  if (ext == nullptr || ext->edit == nullptr || call.proc == nullptr) return false;
  switch (call.message) {
    case WM_KEYDOWN:
      if (call.wParam != VK_INSERT) break;
      ext->overwrite = ext->overwrite != 0 ? 0 : 1;
      RebuildCaret(child, ext);
      return true;
    case WM_SETFOCUS:
      if (ext->imeOff == 0) call.Run();
      RebuildCaret(child, ext);
      return true;
    case WM_CHAR: {
      if (ext->overwrite == 0 || call.wParam < 32) break;
      DWORD start = 0, end = 0;
      CallWindowProcA(call.proc, child, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                      reinterpret_cast<LPARAM>(&end));
      if (start != end) break;
      const int length = GetWindowTextLengthA(child);
      if (start >= static_cast<DWORD>(length)) break;
      std::string text;
      try {
        text.assign(static_cast<size_t>(length) + 1, '\0');
      } catch (const std::bad_alloc &) {
        break;  // without memory the character is inserted
      }
      GetWindowTextA(child, text.data(), length + 1);
      if (text[start] == '\r') break;
      const bool lead = UIP_IsDBCSLeadByte(static_cast<unsigned char>(text[start]), nullptr) != 0;
      const DWORD width = lead && start + 1 < static_cast<DWORD>(length) ? 2 : 1;
      CallWindowProcA(call.proc, child, EM_SETSEL, start, start + width);
      CallWindowProcA(call.proc, child, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(""));
      break;
    }
    default:
      break;
  }
  if (Win95() && ReadOnlyMultiline(static_cast<DWORD>(GetWindowLongA(child, GWL_STYLE)))) {
    const UINT m = call.message;
    if ((m == WM_KEYUP && call.wParam != VK_TAB) ||
        ((m == WM_HSCROLL || m == WM_VSCROLL) && GetFocus() == child) || m == WM_LBUTTONDOWN) {
      call.Run();
      RebuildCaret(child, ext);
      return true;
    }
  }
  return false;
}

// ------------------------------------------------------------ Alt codes

void EndAltEntry() {
  g_tedit.altInProgress = false;
  g_tedit.altCode = 0;
}

void AppendAltDigit(int32_t digit) {
  g_tedit.altInProgress = true;
  if (digit >= 0 && g_tedit.altCode <= kMaxAltCode) g_tedit.altCode = g_tedit.altCode * 10 + digit;
}

// The digit a key typed with Alt adds to the code: 0-9, -1 for a key that
// adds nothing but belongs to the entry, -2 for any other key.
int32_t AltDigit(WPARAM key, LPARAM lParam) {
  if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9) return static_cast<int32_t>(key - VK_NUMPAD0);
  if (key == VK_DECIMAL) return -1;
  const bool extended = (lParam & (1L << 24)) != 0;
  if (extended || (GetKeyState(VK_NUMLOCK) & 1) != 0) return -2;
  switch (key) {
    case VK_INSERT:
      return 0;
    case VK_END:
      return 1;
    case VK_DOWN:
      return 2;
    case VK_NEXT:
      return 3;
    case VK_LEFT:
      return 4;
    case VK_CLEAR:
      return 5;
    case VK_RIGHT:
      return 6;
    case VK_HOME:
      return 7;
    case VK_UP:
      return 8;
    case VK_PRIOR:
      return 9;
    case VK_DELETE:
      return -1;
    default:
      return -2;
  }
}

void Report(HWND container, WPARAM code, LPARAM lParam) {
  SendMessageA(container, UIP_WM_TEXT_KEY, code, lParam);
  if (g_tedit.altInProgress) EndAltEntry();
}

// ------------------------------------------------------------ the steps

// What one message of the child has come to.
struct Pass {
  HWND child;
  HWND container;
  WinInfo *info;
  TEditExt *ext;
  HWND owner;
  DWORD style;
  ClassCall call;
  bool taken = false;
  bool done = false;  // the class procedure's result is the answer, no phase 2
};

void SwitchImeOnFocus(Pass &p) {
  RefreshImeOff(p.info, p.ext);
  if (p.ext != nullptr && p.ext->imeOff != 0) {
    p.call.Run();
    if (Japanese() || Korean()) UIP_win32_EnableIme(p.child, 0);
    p.taken = true;
  } else if (Korean()) {
    p.call.Run();
    UIP_win32_EnableIme(p.child, 1);
  } else if (Japanese()) {
    UIP_win32_EnableIme(p.child, 1);
  }
}

void OnChar(Pass &p) {
  const uint32_t flags = UserFlags(p.info);
  const bool single = (p.style & ES_MULTILINE) == 0;
  const WPARAM c = p.call.wParam;
  if (single && c == '\r') {
    p.taken = true;
  } else if (g_tedit.imeCharsExpected > 0) {
    p.call.Run();
    --g_tedit.imeCharsExpected;
    p.taken = true;
  } else if (c < 32 && c != '\b' &&
             (c == '\t' || c == 27 || (single && (flags & UIP_TEDIT_REPORTKEYS) != 0))) {
    p.taken = true;
  } else if (EntityOf(p.info) != nullptr) {
    if ((flags & UIP_TEDIT_UPPERCASE) != 0 && c < 256)
      p.call.wParam = static_cast<WPARAM>(UI_uiapi_Toupper(static_cast<int32_t>(c)));
    if ((flags & UIP_TEDIT_REPORTKEYS) != 0 && !g_tedit.altInProgress) {
      SendMessageA(p.container, UIP_WM_TEXT_KEY, p.call.wParam, p.call.lParam);
      p.taken = true;
    }
  }
}

void OnKey(Pass &p) {
  const UINT message = p.call.message;
  const WPARAM key = p.call.wParam;
  RefreshImeOff(p.info, p.ext);
  const bool imeOff = p.ext != nullptr && p.ext->imeOff != 0;
  if (Korean()) {
    p.call.Run();
    UIP_win32_EnableIme(p.child, imeOff ? 0 : 1);
    if (imeOff) p.taken = true;
  } else if (Japanese() && imeOff) {
    p.call.Run();
    p.taken = true;
  }
  if (key == VK_RETURN && g_tedit.beepPending) {
    W32Api().Beep();
    g_tedit.beepPending = false;
  }
  if (key == VK_TAB) p.taken = true;
  if (key == VK_PROCESSKEY || (key == VK_MENU && p.owner != nullptr && GetMenu(p.owner) != nullptr)) {
    p.call.Run();
    p.done = true;
    return;
  }
  bool altKey = false;
  if (message == WM_SYSKEYDOWN) {
    const int32_t digit = AltDigit(key, p.call.lParam);
    if (digit != -2) {
      AppendAltDigit(digit);
      altKey = true;
    }
  }
  if (message == WM_KEYDOWN) g_tedit.altInProgress = false;
  if (!altKey) SendMessageA(p.container, message, key, p.call.lParam);
}

void OnImeChar(Pass &p) {
  RefreshImeOff(p.info, p.ext);
  const WPARAM c = p.call.wParam;
  const auto high = static_cast<unsigned char>((c >> 8) & 0xFF);
  if (p.ext != nullptr && p.ext->imeOff != 0 && UIP_IsDBCSLeadByte(high, nullptr) != 0) {
    p.taken = true;
    if (Japanese())
      g_tedit.beepPending = true;
    else if (g_tedit.codePageClass == UIP_CP_TRAD_CHINESE || g_tedit.codePageClass == UIP_CP_SIMP_CHINESE)
      W32Api().Beep();
    return;
  }
  SendMessageA(p.container, WM_IME_CHAR, c, p.call.lParam);
  if (EntityOf(p.info) != nullptr && (UserFlags(p.info) & UIP_TEDIT_REPORTKEYS) != 0) {
    SendMessageA(p.container, UIP_WM_TEXT_KEY, c, p.call.lParam);
    p.taken = true;
  } else {
    // Each byte of the character comes back as a WM_CHAR of its own.
    g_tedit.imeCharsExpected += UIP_IsDBCSLeadByte(high, nullptr) != 0 ? 2 : 1;
  }
}

// Steps 4 to 8: what may take the message from the child.
void FilterMessage(Pass &p) {
  const UINT message = p.call.message;
  if (message == WM_SETFOCUS) SwitchImeOnFocus(p);
  if ((p.style & ES_READONLY) == 0 && KeyFilter(p.call, p.ext)) p.taken = true;
  if (IsKeyMessage(message) || message == WM_CHAR || message == WM_SYSCHAR) {
    // Keys of embedded and MDI-child windows go by the menu bar of the
    // window that holds them.
    const int32_t type = UIP_win32_WindowTypeOf(UIP_win32_win_info(p.owner));
    if (type == UIP_WINTYPE_MDICHILD || type == UIP_WINTYPE_EMBEDDED)
      p.owner = UIP_win32_GetOwnerWindow(GetParent(p.owner));
  }
  switch (message) {
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      SendMessageA(p.container, message, p.call.wParam, p.call.lParam);
      break;
    case WM_SETCURSOR:
      if (p.info != nullptr && p.info->cursor != nullptr) {
        SetCursor(p.info->cursor);
        p.taken = true;
      }
      break;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK:
      SendMessageA(p.container, message, p.call.wParam, p.call.lParam);
      break;
    case WM_SYSCHAR:
      if (p.owner == nullptr || GetMenu(p.owner) == nullptr) p.taken = true;
      break;
    case WM_CHAR:
      OnChar(p);
      break;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
      OnKey(p);
      break;
    case WM_IME_CHAR:
      OnImeChar(p);
      break;
    default:
      break;
  }
  if (p.done) return;
  if ((p.style & ES_READONLY) != 0) {
    if (message == WM_SETFOCUS) {
      p.call.Run();
      HideCaret(p.child);
      p.taken = true;
    } else if ((message == WM_KEYDOWN || message == WM_KEYUP) &&
               !(ReadOnlyMultiline(p.style) && IsReadingKey(p.call.wParam))) {
      p.taken = true;
    }
  }
}

// Step 9: passing the message on and reporting what was typed. The result
// of the message; sets p.done when it ends without phase 2.
LRESULT PassOn(Pass &p) {
  const UINT message = p.call.message;
  LRESULT result = 0;
  if (message == WM_CHAR && g_tedit.altInProgress) {
    SendMessageA(p.container, UIP_WM_TEXT_KEY, static_cast<WPARAM>(g_tedit.altCode), p.call.lParam);
    EndAltEntry();
    return 0;
  }
  if (!p.taken) {
    result = p.call.Run();
    if (message == WM_CHAR || message == WM_IME_CHAR) {
      Report(p.container, p.call.wParam, p.call.lParam);
    } else if (message == WM_KEYDOWN && p.call.wParam == VK_DELETE) {
      BYTE keys[256];
      GetKeyboardState(keys);
      WORD chars[2] = {0, 0};
      const UINT scan = static_cast<UINT>((p.call.lParam >> 16) & 0xFF);
      if (ToAscii(VK_DELETE, scan, keys, chars, 0) == 1) {
        p.done = true;
        return result;
      }
      Report(p.container, kDeleteCode, p.call.lParam);
    }
  }
  if (message == WM_KEYUP && g_tedit.altInProgress) {
    MSG waiting;
    if (!PeekMessageA(&waiting, p.child, WM_CHAR, WM_CHAR, PM_NOREMOVE)) {
      SendMessageA(p.container, UIP_WM_TEXT_KEY, static_cast<WPARAM>(g_tedit.altCode), p.call.lParam);
      EndAltEntry();
      return 0;
    }
  }
  return p.taken ? 0 : result;
}

// ------------------------------------------------------------ the container

int32_t ContainerBefore(HWND window, WinInfo *info, UINT message, WPARAM wParam, LPARAM lParam,
                        LRESULT *result) {
  HWND child = ChildOf(info);
  if ((message == WM_SETFOCUS || message == WM_KILLFOCUS) && child != nullptr) {
    const HWND other = reinterpret_cast<HWND>(wParam);
    if ((other == window || other == child) && GetFocus() == child) {
      *result = 0;
      return 1;
    }
  }
  if (message == WM_CHAR) {
    // The child types; the container only lets the common handler see it.
    uint32_t handled = 1;
    UIP_win32_CommonHandler(0, window, info, message, wParam, lParam, &handled);
    *result = 0;
    return 1;
  }
  return 0;
}

int32_t ContainerProcess(HWND, WinInfo *info, UINT message, WPARAM, LPARAM, LRESULT *) {
  HWND child = ChildOf(info);
  if (message == WM_SETFOCUS && child != nullptr && GetFocus() != child) SetFocus(child);
  return 0;
}

void ContainerAfter(HWND window, WinInfo *info, UINT message, WPARAM wParam, LPARAM, LRESULT *) {
  if (info == nullptr) return;
  if (message == WM_PAINT) UIP_win32_TEditLayout(window);
  if (message == WM_ENABLE) {
    if (HWND child = ChildOf(info)) EnableWindow(child, wParam != 0 ? TRUE : FALSE);
  }
}

bool RegisterEditClass() {
  if (g_tedit.classAtom != 0) return true;
  if (!UIP_win32_RegisterControlClass(&g_tedit.classAtom, kClassName, kClassStyle, UIP_win32_TEditClassProc))
    return false;
  for (const uint32_t kind : {UIP_WI_TEDIT, UIP_WI_RICHEDIT, UIP_WI_INPLACE_EDIT})
    UIP_win32_SetEnterFlagReader(kind, EnterFlag);
  return true;
}

std::string WithCarriageReturns(const char *text, bool *inserted) {
  std::string out;
  *inserted = false;
  for (const char *p = text; *p != '\0'; ++p) {
    if (*p == '\n' && (p == text || p[-1] != '\r')) {
      out += '\r';
      *inserted = true;
    }
    out += *p;
  }
  return out;
}

}  // namespace

HWND UIP_win32_CreateTextEdit(HWND parent, const uint32_t *clientData, int32_t x, int32_t y, int32_t width,
                              int32_t height, NfyProc hook, const char *text, uint32_t style) {
  if (!RegisterEditClass()) return nullptr;
  HINSTANCE instance = GetModuleHandleA(nullptr);
  // The client data's address serves as control identifier of both windows.
  HMENU id = reinterpret_cast<HMENU>(const_cast<uint32_t *>(clientData));
  HWND container =
      CreateWindowExA(0, kClassName, "", kChildStyle, x, y, width, height, parent, id, instance, nullptr);
  if (container == nullptr) return nullptr;
  WinInfo *info = UIP_win32_create_win_info(container);

  bool rich = false;
  if (Win95() && ReadOnlyMultiline(style)) {
    if (g_tedit.richLibrary == nullptr) g_tedit.richLibrary = LoadLibraryA("RICHED32.DLL");
    rich = g_tedit.richLibrary != nullptr;
  }
  const DWORD childStyle = style | kChildStyle | (rich ? WS_HSCROLL | WS_VSCROLL : 0);
  // The text takes its lines as the setter gives them: a line feed alone
  // breaks no line of an edit.
  std::string initial;
  try {
    bool inserted = false;
    if (text != nullptr) initial = WithCarriageReturns(text, &inserted);
  } catch (const std::bad_alloc &) {
    initial.clear();
  }
  HWND child = CreateWindowExA(0, rich ? "RICHEDIT" : "EDIT", initial.c_str(), childStyle, 2, 0, width, height,
                               container, id, instance, nullptr);
  if (g_tedit.codePageClass == 0) g_tedit.codePageClass = UIP_GetCodePageClass();
  if (info == nullptr) return container;

  UIP_win32_FillControlInfo(info, rich ? UIP_WI_RICHEDIT : UIP_WI_TEDIT, COLOR_WINDOW, COLOR_WINDOWTEXT,
                            clientData, parent, x, y, width, height, hook);
  info->inner = child;
  auto *ext = static_cast<TEditExt *>(std::calloc(1, sizeof(TEditExt)));
  if (ext != nullptr) {
    *ext = TEditExt{0, 2, 0, width, height, child, 0, 0, 0, 0};
    info->ext = ext;
  }
  if (child != nullptr) {
    const auto previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(child, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(UIP_win32_TEditSubclassProc)));
    (rich ? g_tedit.richProc : g_tedit.editProc) = previous;
  }
  return container;
}

LRESULT CALLBACK UIP_win32_TEditClassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  static const UIP_WinProcSteps steps = [] {
    UIP_WinProcSteps s{};
    s.before = ContainerBefore;
    s.process = ContainerProcess;
    s.after = ContainerAfter;
    return s;
  }();
  return UIP_win32_RunWindowProc(&steps, window, message, wParam, lParam);
}

LRESULT CALLBACK UIP_win32_TEditSubclassProc(HWND child, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND container = GetParent(child);
  WinInfo *info = EditInfo(container);
  uint32_t handled = 0;
  if (info != nullptr && info->nfy != nullptr) {
    info->nfy(0, container, message, wParam, lParam, &handled);
    if (handled != 0) return message == WM_QUERYENDSESSION ? 0 : 1;
    info = EditInfo(container);
  }
  WNDPROC proc;
  if (info != nullptr) {
    proc = info->kind == UIP_WI_RICHEDIT ? g_tedit.richProc : g_tedit.editProc;
  } else {
    char cls[16] = "";
    GetClassNameA(child, cls, sizeof cls);
    proc = UI_uiapi_Stricmp(cls, "RICHEDIT") == 0 ? g_tedit.richProc : g_tedit.editProc;
  }
  Pass p{child,
         container,
         info,
         ExtOf(info),
         info != nullptr ? info->owner : nullptr,
         static_cast<DWORD>(GetWindowLongA(child, GWL_STYLE)),
         ClassCall{child, message, wParam, lParam, proc}};
  FilterMessage(p);
  if (p.done) return p.call.result;
  const LRESULT result = PassOn(p);
  if (p.done) return result;

  info = EditInfo(container);
  if (info != nullptr && info->nfy != nullptr) {
    handled = 0;
    info->nfy(2, container, message, wParam, lParam, &handled);
    if (handled != 0) return message == WM_QUERYENDSESSION ? 0 : 1;
  }
  return result;
}

int32_t UIP_win32_TEditLayout(HWND window) {
  WinInfo *info = EditInfo(window);
  TEditExt *ext = ExtOf(info);
  if (ext == nullptr) return -1;
  const int32_t w = UIP_win32_GetFrameWidth(window);
  RECT client;
  GetClientRect(window, &client);
  HDC dc = GetDC(window);
  int32_t x, y, width, height;
  if (GetWindowTextLengthA(window) > 0) {
    // An in-place editor's label stands left of the edit.
    RECT label;
    UIP_win32_CalcLabelRect(window, dc, nullptr, DT_VCENTER | DT_SINGLELINE, &client, &label);
    x = label.right + w;
    width = client.right - x - w;
    height = (client.bottom - client.top) - 2 * w;
    y = std::max<int32_t>((client.top + client.bottom) / 2 - height / 2, client.top + w);
  } else {
    x = client.left + w;
    y = client.top + w;
    width = client.right - client.left - 2 * w;
    height = client.bottom - client.top - 2 * w;
  }
  // The container has no WS_CLIPCHILDREN: its background is kept off the
  // child, which paints itself, and may have done so before this paint.
  if (ext->edit != nullptr) ExcludeClipRect(dc, x, y, x + width, y + height);
  HBRUSH brush = UIP_win32_CreateBackBrush(dc, info);
  FillRect(dc, &client, brush);
  DeleteObject(brush);
  RECT labelBox = client;
  UIP_win32_DrawLabel(window, dc, nullptr, info->icon, &labelBox, info->fgColor, info->bgColor,
                      DT_VCENTER | DT_SINGLELINE, TRANSPARENT, UIP_LABEL_FOLLOW_WINDOW);
  ReleaseDC(window, dc);
  const bool moved = x != ext->x || y != ext->y || width != ext->width || height != ext->height;
  if (ext->edit != nullptr) {
    MoveWindow(ext->edit, x, y, width, height, FALSE);
    // What the child showed at its old place is not what it shows here.
    if (moved) InvalidateRect(ext->edit, nullptr, TRUE);
  }
  ext->x = x;
  ext->y = y;
  ext->width = width;
  ext->height = height;
  UIP_win32_DrawFrame(window, nullptr, 0, &client, info->bgColor, info->fgColor, info->frameStyle);
  return 0;
}

int32_t UIP_win32_TEditTextLength(WinInfo *info) {
  HWND child = ChildOf(info);
  return child != nullptr ? GetWindowTextLengthA(child) : 0;
}

int32_t UIP_win32_TEditGetText(WinInfo *info, int32_t size, char *buffer) {
  HWND child = ChildOf(info);
  if (child == nullptr || buffer == nullptr || size <= 0) return 0;
  return GetWindowTextA(child, buffer, size);
}

int32_t UIP_win32_TEditSetText(WinInfo *info, const char *text) {
  HWND child = ChildOf(info);
  if (child == nullptr) return 0;
  bool inserted = false;
  std::string converted;
  try {
    if (text != nullptr) converted = WithCarriageReturns(text, &inserted);
  } catch (const std::bad_alloc &) {
    return 0;
  }
  if (inserted) {
    const BOOL ok = SetWindowTextA(child, converted.c_str());
    UpdateWindow(child);
    return ok != FALSE ? 1 : 0;
  }
  if (SetWindowTextA(child, text != nullptr ? text : "") == FALSE) return 0;
  InvalidateRect(child, nullptr, FALSE);
  // The container's handle is the child's parent: the record holds no
  // handle of its own.
  HWND container = GetParent(child);
  RECT client;
  GetClientRect(container, &client);
  UIP_win32_DrawFrame(container, nullptr, 0, &client, info->bgColor, info->fgColor, info->frameStyle);
  return 1;
}

int32_t UIP_win32_TEditGetCursorPos(WinInfo *info) {
  HWND child = ChildOf(info);
  if (child == nullptr) return 0;
  DWORD start = 0, end = 0;
  SendMessageA(child, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  return static_cast<int32_t>(end);
}

int32_t UIP_win32_TEditSetCursorPos(WinInfo *info, int32_t position) {
  HWND child = ChildOf(info);
  if (child == nullptr) return -1;
  if (position == -1) {
    SendMessageA(child, EM_SETSEL, 0, -1);
  } else {
    SendMessageA(child, EM_SETSEL, static_cast<WPARAM>(position), position);
    if ((GetWindowLongA(child, GWL_STYLE) & ES_MULTILINE) != 0) SendMessageA(child, EM_SCROLLCARET, 0, 0);
  }
  return 0;
}

int32_t UIP_win32_TEditSetMaxLength(WinInfo *info, int32_t length) {
  HWND child = ChildOf(info);
  if (child == nullptr) return 0;
  SendMessageA(child, EM_LIMITTEXT, static_cast<WPARAM>(length), 0);
  return 1;
}

int32_t UIP_win32_TEditTextSelect(HWND window, int32_t mode, int32_t start, int32_t end) {
  HWND child = ChildOf(EditInfo(window));
  if (child == nullptr) return -1;
  switch (mode) {
    case 1:
      SendMessageA(child, EM_SETSEL, 0, -1);
      break;
    case 2:
      SendMessageA(child, EM_SETSEL, static_cast<WPARAM>(-1), -1);
      break;
    case 3:
      SendMessageA(child, EM_SETSEL, static_cast<WPARAM>(start), end);
      break;
    default:
      break;
  }
  return 0;
}

int32_t UIP_win32_TEditGetStyle(HWND window, uint32_t *style) {
  HWND child = ChildOf(EditInfo(window));
  if (child == nullptr) return -1;
  if (style != nullptr) *style = static_cast<uint32_t>(GetWindowLongA(child, GWL_STYLE));
  return 0;
}

int32_t UIP_win32_TEditSetStyle(HWND window, uint32_t style) {
  HWND child = ChildOf(EditInfo(window));
  if (child == nullptr) return 0;
  const auto current = static_cast<uint32_t>(GetWindowLongA(child, GWL_STYLE));
  // The rich edit class is chosen at creation only.
  if (Win95() && !ReadOnlyMultiline(current) && ReadOnlyMultiline(style)) return -1;
  uint32_t next = style | WS_CHILD | WS_VISIBLE;
  if ((style & ES_AUTOHSCROLL) != 0 && (current & WS_HSCROLL) != 0) next |= WS_HSCROLL;
  if ((style & ES_AUTOVSCROLL) != 0 && (current & WS_VSCROLL) != 0) next |= WS_VSCROLL;
  SetWindowLongA(child, GWL_STYLE, static_cast<LONG>(next));
  InvalidateRect(child, nullptr, TRUE);
  return 0;
}

int32_t UIP_win32_TEditExtendedOpt(HWND window, int32_t operation) {
  static constexpr UINT kMessages[] = {WM_CUT, WM_COPY, WM_CLEAR, WM_PASTE, EM_UNDO};
  HWND child = ChildOf(EditInfo(window));
  if (child == nullptr || operation < 1 || operation > 5) return 0;
  SendMessageA(child, kMessages[operation - 1], 0, 0);
  return 1;
}

int32_t UIP_win32_TEditSetInsertMode(HWND window, int32_t insert) {
  TEditExt *ext = ExtOf(EditInfo(window));
  if (ext == nullptr) return 0;
  ext->overwrite = insert != 0 ? 0 : 1;
  if (ext->edit != nullptr && GetFocus() == ext->edit) RebuildCaret(ext->edit, ext);
  return 1;
}

int32_t UIP_win32_TEditGetInsertMode(HWND window, int32_t *insert) {
  const TEditExt *ext = ExtOf(EditInfo(window));
  if (ext == nullptr) return 1;
  if (insert != nullptr) *insert = ext->overwrite != 0 ? 0 : 1;
  return 0;
}

int32_t UIP_win32_TextEnableMenu(HWND window, int32_t enable) {
  TEditExt *ext = ExtOf(EditInfo(window));
  if (ext == nullptr) return -1;
  ext->menuOff = enable != 0 ? 0 : 1;
  return 0;
}

void UIP_win32_EnterKeyEvent(void) {
  g_tedit.keyEvent = true;
}

void UIP_win32_LeaveKeyEvent(void) {
  g_tedit.keyEvent = false;
}

int32_t UIP_win32_IsAltCodeEntry(void) {
  return g_tedit.keyEvent && g_tedit.altInProgress ? 1 : 0;
}

int32_t UIP_win32_EditKeyFilter(HWND child, UINT message, WPARAM wParam, LPARAM lParam, WNDPROC classProc,
                                uint32_t *handled, TEditExt *ext) {
  ClassCall call{child, message, wParam, lParam, classProc};
  const bool taken = KeyFilter(call, ext);
  if (handled != nullptr && taken) *handled = 1;
  return 0;
}

int32_t UIP_win32_EnableIme(HWND child, int32_t on) {
  if (child == nullptr) return 0;
  if (UIP_win32_GetOS() == 2) {
    if (!g_tedit.winnlsLooked) {
      g_tedit.winnlsLooked = true;
      if (HMODULE user = GetModuleHandleA("user32")) {
        g_tedit.winnlsEnable = ModuleEntry<decltype(g_tedit.winnlsEnable)>(user, "WINNLSEnableIME");
        g_tedit.winnlsStatus = ModuleEntry<decltype(g_tedit.winnlsStatus)>(user, "WINNLSGetEnableStatus");
      }
    }
    if (g_tedit.winnlsEnable == nullptr || g_tedit.winnlsStatus == nullptr) return 0;
    const bool enabled = g_tedit.winnlsStatus(child) != FALSE;
    if (enabled && on == 0) g_tedit.winnlsEnable(child, FALSE);
    if (!enabled && on != 0) g_tedit.winnlsEnable(child, TRUE);
    return 0;
  }
  if (Japanese()) {
    HIMC context = ImmGetContext(child);
    if (on != 0) {
      if (ImmGetOpenStatus(context) == FALSE && g_tedit.reopenPending) ImmSetOpenStatus(context, TRUE);
      // Modes are put back only when a switch-off saved them.
      if (g_tedit.modesSaved && (g_tedit.savedConversion & IME_CMODE_NATIVE) == 0)
        ImmSetConversionStatus(context, g_tedit.savedConversion, g_tedit.savedSentence);
      g_tedit.reopenPending = false;
    } else if (ImmGetOpenStatus(context) != FALSE) {
      ImmGetConversionStatus(context, &g_tedit.savedConversion, &g_tedit.savedSentence);
      g_tedit.modesSaved = true;
      if ((g_tedit.savedConversion & IME_CMODE_FULLSHAPE) != 0) {
        ImmSetOpenStatus(context, FALSE);
        g_tedit.reopenPending = true;
      }
    }
    ImmReleaseContext(child, context);
    return 0;
  }
  if (on == 0) {
    HIMC previous = ImmAssociateContext(child, nullptr);
    if (g_tedit.detachedContext == nullptr) g_tedit.detachedContext = previous;
    SetPropA(child, kImeProp, previous);
  } else {
    ImmAssociateContext(child, g_tedit.detachedContext);
  }
  return 0;
}

WNDPROC UIP_win32_TEditClassProcOf(uint32_t kind) {
  if (!UIP_win32_IsEditKind(kind)) return nullptr;
  return kind == UIP_WI_RICHEDIT ? g_tedit.richProc : g_tedit.editProc;
}

void UIP_win32_TEditReset(void) {
  // The class stays registered and the children keep their procedures.
  const TEditState kept = g_tedit;
  g_tedit = TEditState{};
  g_tedit.classAtom = kept.classAtom;
  g_tedit.editProc = kept.editProc;
  g_tedit.richProc = kept.richProc;
  g_tedit.richLibrary = kept.richLibrary;
}
