// Window classes: registration by name (matched without regard to case) and
// atom, look-up for window creation, and the class values of a window.
// Built-in classes (the desktop now, the standard controls later) are kept
// in the same registry, marked system: they are found whatever instance a
// caller names.
#include <strings.h>

#include <cstring>
#include <memory>
#include <vector>

#include "platform/user/user.h"

namespace plat::user {

namespace {

std::vector<std::unique_ptr<WndClass>> &classes() {
  static std::vector<std::unique_ptr<WndClass>> list;
  return list;
}

// Atoms of classes count up from 0xC000, as the system's string atoms do.
ATOM g_next_atom = 0xC000;

WndClass *lookup(LPCSTR name, HINSTANCE instance, bool system_too) {
  if (name == nullptr) return nullptr;
  bool by_atom = IS_INTRESOURCE(name);
  ATOM atom = static_cast<ATOM>(reinterpret_cast<uintptr_t>(name));
  WndClass *found = nullptr;
  for (auto &c : classes()) {
    if (!c->registered) continue;
    bool match = by_atom ? c->atom == atom : strcasecmp(c->name.c_str(), name) == 0;
    if (!match) continue;
    // A class of the caller's instance wins over a global or system one.
    if (!c->system && c->instance == instance) return c.get();
    if (c->system && !system_too) continue;
    if (found == nullptr || (found->system && !c->system)) found = c.get();
  }
  return found;
}

WndClass *add_class(const WNDCLASSEXA &wc, bool system) {
  auto c = std::make_unique<WndClass>();
  c->name = IS_INTRESOURCE(wc.lpszClassName) ? "" : wc.lpszClassName;
  c->atom = g_next_atom++;
  c->style = wc.style;
  c->proc = wc.lpfnWndProc;
  c->cls_extra = wc.cbClsExtra < 0 ? 0 : wc.cbClsExtra;
  c->wnd_extra = wc.cbWndExtra < 0 ? 0 : wc.cbWndExtra;
  c->instance = wc.hInstance;
  c->icon = wc.hIcon;
  c->icon_small = wc.hIconSm;
  c->cursor = wc.hCursor;
  c->background = wc.hbrBackground;
  if (wc.lpszMenuName != nullptr && !IS_INTRESOURCE(wc.lpszMenuName)) c->menu_name = wc.lpszMenuName;
  c->extra.assign(static_cast<size_t>(c->cls_extra), 0);
  c->system = system;
  classes().push_back(std::move(c));
  return classes().back().get();
}

ATOM register_class(const WNDCLASSEXA &wc) {
  if (wc.lpszClassName == nullptr || IS_INTRESOURCE(wc.lpszClassName) || wc.lpszClassName[0] == '\0' ||
      wc.lpfnWndProc == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  WndClass *old = lookup(wc.lpszClassName, wc.hInstance, false);
  if (old != nullptr && (old->instance == wc.hInstance || (old->style & CS_GLOBALCLASS))) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  return add_class(wc, false)->atom;
}

WndClass *class_of(HWND hwnd) {
  Window *w = win_get(hwnd);
  return w != nullptr ? w->cls : nullptr;
}

}  // namespace

WndClass *find_class(LPCSTR name, HINSTANCE instance) { return lookup(name, instance, true); }

WndClass *register_system_class(const WNDCLASSEXA &wc) { return add_class(wc, true); }

}  // namespace plat::user

using namespace plat::user;
using plat::Region;
using plat::RegionOp;

ATOM RegisterClassA(const WNDCLASSA *wc) {
  if (wc == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  WNDCLASSEXA ex{};
  ex.cbSize = sizeof ex;
  ex.style = wc->style;
  ex.lpfnWndProc = wc->lpfnWndProc;
  ex.cbClsExtra = wc->cbClsExtra;
  ex.cbWndExtra = wc->cbWndExtra;
  ex.hInstance = wc->hInstance;
  ex.hIcon = wc->hIcon;
  ex.hCursor = wc->hCursor;
  ex.hbrBackground = wc->hbrBackground;
  ex.lpszMenuName = wc->lpszMenuName;
  ex.lpszClassName = wc->lpszClassName;
  return register_class(ex);
}

ATOM RegisterClassExA(const WNDCLASSEXA *wc) {
  if (wc == nullptr || wc->cbSize != sizeof(WNDCLASSEXA)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return register_class(*wc);
}

BOOL UnregisterClassA(LPCSTR name, HINSTANCE instance) {
  WndClass *c = lookup(name, instance, false);
  if (c == nullptr) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  if (c->windows > 0) {
    SetLastError(ERROR_CLASS_HAS_WINDOWS);
    return FALSE;
  }
  c->registered = false;
  return TRUE;
}

BOOL GetClassInfoExA(HINSTANCE instance, LPCSTR name, LPWNDCLASSEXA out) {
  WndClass *c = find_class(name, instance);
  if (c == nullptr || out == nullptr) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  out->cbSize = sizeof *out;
  out->style = c->style;
  out->lpfnWndProc = c->proc;
  out->cbClsExtra = c->cls_extra;
  out->cbWndExtra = c->wnd_extra;
  out->hInstance = c->instance;
  out->hIcon = c->icon;
  out->hCursor = c->cursor;
  out->hbrBackground = c->background;
  out->lpszMenuName = c->menu_name.empty() ? nullptr : c->menu_name.c_str();
  out->lpszClassName = c->name.c_str();
  out->hIconSm = c->icon_small;
  return TRUE;
}

BOOL GetClassInfoA(HINSTANCE instance, LPCSTR name, LPWNDCLASSA out) {
  WNDCLASSEXA ex{};
  if (out == nullptr || !GetClassInfoExA(instance, name, &ex)) return FALSE;
  out->style = ex.style;
  out->lpfnWndProc = ex.lpfnWndProc;
  out->cbClsExtra = ex.cbClsExtra;
  out->cbWndExtra = ex.cbWndExtra;
  out->hInstance = ex.hInstance;
  out->hIcon = ex.hIcon;
  out->hCursor = ex.hCursor;
  out->hbrBackground = ex.hbrBackground;
  out->lpszMenuName = ex.lpszMenuName;
  out->lpszClassName = ex.lpszClassName;
  return TRUE;
}

int GetClassNameA(HWND hwnd, LPSTR buffer, int size) {
  WndClass *c = class_of(hwnd);
  if (c == nullptr || buffer == nullptr || size <= 0) return 0;
  size_t n = c->name.size();
  if (n > static_cast<size_t>(size - 1)) n = static_cast<size_t>(size - 1);
  c->name.copy(buffer, n);
  buffer[n] = '\0';
  return static_cast<int>(n);
}

ULONG_PTR GetClassLongPtrA(HWND hwnd, int index) {
  WndClass *c = class_of(hwnd);
  if (c == nullptr) return 0;
  switch (index) {
    case GCL_MENUNAME: return reinterpret_cast<ULONG_PTR>(c->menu_name.c_str());
    case GCL_HBRBACKGROUND: return reinterpret_cast<ULONG_PTR>(c->background);
    case GCL_HCURSOR: return reinterpret_cast<ULONG_PTR>(c->cursor);
    case GCL_HICON: return reinterpret_cast<ULONG_PTR>(c->icon);
    case GCL_HICONSM: return reinterpret_cast<ULONG_PTR>(c->icon_small);
    case GCL_HMODULE: return reinterpret_cast<ULONG_PTR>(c->instance);
    case GCL_CBWNDEXTRA: return static_cast<ULONG_PTR>(c->wnd_extra);
    case GCL_CBCLSEXTRA: return static_cast<ULONG_PTR>(c->cls_extra);
    case GCL_WNDPROC: return reinterpret_cast<ULONG_PTR>(c->proc);
    case GCL_STYLE: return c->style;
    case GCW_ATOM: return c->atom;
    default:
      if (index >= 0 && static_cast<size_t>(index) + sizeof(ULONG_PTR) <= c->extra.size()) {
        ULONG_PTR v;
        std::memcpy(&v, c->extra.data() + index, sizeof v);
        return v;
      }
      SetLastError(ERROR_INVALID_INDEX);
      return 0;
  }
}

ULONG_PTR SetClassLongPtrA(HWND hwnd, int index, LONG_PTR value) {
  WndClass *c = class_of(hwnd);
  if (c == nullptr) return 0;
  ULONG_PTR old = GetClassLongPtrA(hwnd, index);
  switch (index) {
    case GCL_HBRBACKGROUND: c->background = reinterpret_cast<HBRUSH>(value); break;
    case GCL_HCURSOR: c->cursor = reinterpret_cast<HCURSOR>(value); break;
    case GCL_HICON: c->icon = reinterpret_cast<HICON>(value); break;
    case GCL_HICONSM: c->icon_small = reinterpret_cast<HICON>(value); break;
    case GCL_HMODULE: c->instance = reinterpret_cast<HINSTANCE>(value); break;
    case GCL_WNDPROC: c->proc = reinterpret_cast<WNDPROC>(value); break;
    case GCL_STYLE: c->style = static_cast<UINT>(value); break;
    default:
      if (index >= 0 && static_cast<size_t>(index) + sizeof(ULONG_PTR) <= c->extra.size()) {
        std::memcpy(c->extra.data() + index, &value, sizeof value);
        break;
      }
      SetLastError(ERROR_INVALID_INDEX);
      return 0;
  }
  return old;
}

ULONG_PTR GetClassLongA(HWND hwnd, int index) { return GetClassLongPtrA(hwnd, index); }
ULONG_PTR SetClassLongA(HWND hwnd, int index, LONG_PTR value) { return SetClassLongPtrA(hwnd, index, value); }
