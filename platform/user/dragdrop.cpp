// Drag and drop of files: windows that accept files (WS_EX_ACCEPTFILES),
// the drop block of WM_DROPFILES (a DROPFILES header and the names), the
// calls that read it and free it, the drop itself (from the X display's
// drag and drop, dragdrop_x11.cpp) and its test injection. Every
// read of a block stays inside the block's size, whatever its header says.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/plat.h"
#include "platform/shellapi.h"
#include "platform/user/dragdrop.h"
#include "platform/user/user.h"

namespace {

// The names of a drop block; false for a block that is not one.
bool names_of(HDROP drop, std::vector<std::string> *names, DROPFILES *head) {
  SIZE_T size = GlobalSize(drop);
  const auto *p = static_cast<const uint8_t *>(GlobalLock(drop));
  if (p == nullptr) return false;
  bool ok = size >= sizeof(DROPFILES);
  if (ok) {
    std::memcpy(head, p, sizeof *head);
    ok = head->pFiles >= sizeof(DROPFILES) && head->pFiles <= size;
  }
  if (ok) {
    size_t at = head->pFiles;
    if (!head->fWide) {
      while (at < size && p[at] != 0) {
        size_t end = at;
        while (end < size && p[end] != 0) ++end;
        names->emplace_back(reinterpret_cast<const char *>(p + at), end - at);
        at = end + 1;
      }
    } else {
      // Wide names: UTF-16 units, each name cut to the code page's bytes.
      while (at + 1 < size && (p[at] | p[at + 1]) != 0) {
        std::string name;
        while (at + 1 < size && (p[at] | p[at + 1]) != 0) {
          unsigned u = p[at] | (p[at + 1] << 8);
          name += u < 0x100 ? static_cast<char>(u) : '?';
          at += 2;
        }
        names->push_back(name);
        at += 2;
      }
    }
  }
  GlobalUnlock(drop);
  return ok;
}

}  // namespace

VOID DragAcceptFiles(HWND hwnd, BOOL accept) {
  LONG_PTR ex = GetWindowLongA(hwnd, GWL_EXSTYLE);
  if (!IsWindow(hwnd)) return;
  SetWindowLongA(hwnd, GWL_EXSTYLE, accept ? (ex | WS_EX_ACCEPTFILES) : (ex & ~static_cast<LONG_PTR>(WS_EX_ACCEPTFILES)));
}

UINT DragQueryFileA(HDROP drop, UINT index, LPSTR buffer, UINT size) {
  std::vector<std::string> names;
  DROPFILES head{};
  if (!names_of(drop, &names, &head)) return 0;
  if (index == 0xFFFFFFFFu) return static_cast<UINT>(names.size());
  if (index >= names.size()) return 0;
  const std::string &n = names[index];
  if (buffer == nullptr) return static_cast<UINT>(n.size());
  if (size == 0) return 0;
  size_t len = std::min(n.size(), static_cast<size_t>(size - 1));
  std::memcpy(buffer, n.data(), len);
  buffer[len] = '\0';
  return static_cast<UINT>(len);
}

BOOL DragQueryPoint(HDROP drop, LPPOINT point) {
  std::vector<std::string> names;
  DROPFILES head{};
  if (point == nullptr || !names_of(drop, &names, &head)) return FALSE;
  *point = head.pt;
  return head.fNC ? FALSE : TRUE;
}

VOID DragFinish(HDROP drop) { GlobalFree(drop); }

namespace plat::user {

HWND drop_target_at(POINT screen) {
  HWND target = WindowFromPoint(screen);
  while (target != nullptr && !(GetWindowLongA(target, GWL_EXSTYLE) & WS_EX_ACCEPTFILES))
    target = (GetWindowLongA(target, GWL_STYLE) & WS_CHILD) ? GetParent(target) : nullptr;
  return target;
}

bool post_drop(HWND target, POINT screen, const std::vector<std::string> &files) {
  if (target == nullptr || files.empty()) return false;
  size_t bytes = sizeof(DROPFILES) + 1;
  for (const std::string &f : files) bytes += f.size() + 1;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_DDESHARE, bytes);
  if (block == nullptr) return false;
  auto *p = static_cast<uint8_t *>(GlobalLock(block));
  DROPFILES head{};
  head.pFiles = sizeof(DROPFILES);
  head.pt = screen;
  ScreenToClient(target, &head.pt);
  RECT client;
  GetClientRect(target, &client);
  head.fNC = PtInRect(&client, head.pt) ? FALSE : TRUE;
  std::memcpy(p, &head, sizeof head);
  size_t at = sizeof head;
  for (const std::string &f : files) {
    std::memcpy(p + at, f.c_str(), f.size() + 1);
    at += f.size() + 1;
  }
  GlobalUnlock(block);
  if (PostMessageA(target, WM_DROPFILES, reinterpret_cast<WPARAM>(block), 0)) return true;
  GlobalFree(block);
  return false;
}

}  // namespace plat::user

BOOL plat_inject_drop_files(int x, int y, const char *const *files, UINT count) {
  if (files == nullptr || count == 0) return FALSE;
  HWND target = plat::user::drop_target_at(POINT{x, y});
  if (target == nullptr) return FALSE;
  std::vector<std::string> list(files, files + count);
  return plat::user::post_drop(target, POINT{x, y}, list) ? TRUE : FALSE;
}
