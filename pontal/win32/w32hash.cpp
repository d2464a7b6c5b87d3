// The window-information hash and the WinInfo records it holds.
//
// 1027 bucket heads (a prime, not 1024), keyed on the handle's value modulo
// 1027; platform handles are (generation << 16) | slot, so consecutive
// windows land in consecutive buckets. Insertion is at the head, so a second
// record for a live handle shadows the first until that one is removed.
// Nodes come from malloc one at a time; records are zero-filled blocks.
#include "pontal/win32/w32hash.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "platform/wingdi.h"
#include "platform/winuser.h"
#include "pontal/win32/wininfo.h"

namespace {

struct WinInfoHashNode {
  HWND handle;
  WinInfo *info;
  WinInfoHashNode *next;
  bool owned;  // info was made by UIP_win32_create_win_info
};

constexpr uint32_t kBuckets = 1027;
WinInfoHashNode *g_buckets[kBuckets];

WinInfoHashNode *&bucket_of(HWND window) {
  return g_buckets[static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window)) % kBuckets];
}

}  // namespace

void UIP_win32_HashInit(void) {
  for (WinInfoHashNode *&head : g_buckets) head = nullptr;
}

void UIP_win32_HashFree(void) {
  // Windows still alive when the library goes (a program that ends from a
  // handler) take the records made for them along: nothing can reach them
  // afterwards.
  for (WinInfoHashNode *&head : g_buckets) {
    while (head != nullptr) {
      WinInfoHashNode *next = head->next;
      if (WinInfo *info = head->info; info != nullptr && head->owned) {
        if (info->ext != nullptr) {
          if (info->extFree != nullptr)
            info->extFree(info->ext);
          else
            std::free(info->ext);
        }
        std::free(info);
      }
      std::free(head);
      head = next;
    }
  }
}

int32_t UIP_win32_HashAdd(HWND window, WinInfo *info) {
  auto *node = static_cast<WinInfoHashNode *>(std::malloc(sizeof(WinInfoHashNode)));
  if (node == nullptr) return 0;
  WinInfoHashNode *&head = bucket_of(window);
  *node = WinInfoHashNode{window, info, head, false};
  head = node;
  return 1;
}

WinInfo *UIP_win32_HashFind(HWND window) {
  if (window == nullptr) return nullptr;
  for (WinInfoHashNode *n = bucket_of(window); n != nullptr; n = n->next)
    if (n->handle == window) return n->info;
  return nullptr;
}

void UIP_win32_HashRemove(HWND window) {
  for (WinInfoHashNode **link = &bucket_of(window); *link != nullptr; link = &(*link)->next) {
    if ((*link)->handle == window) {
      WinInfoHashNode *gone = *link;
      *link = gone->next;
      std::free(gone);
      return;
    }
  }
}

void UIP_win32_HashDump(int32_t verbose) {
  for (uint32_t i = 0; i < kBuckets; ++i) {
    if (g_buckets[i] == nullptr) continue;
    std::printf("***** LIST at index %d *****\n", static_cast<int>(i));
    int count = 0;
    for (WinInfoHashNode *n = g_buckets[i]; n != nullptr; n = n->next, ++count)
      if (verbose != 0)
        std::printf("   entry - win %x, wi %" PRIxPTR "\n",
                    static_cast<unsigned>(reinterpret_cast<uintptr_t>(n->handle)),
                    reinterpret_cast<uintptr_t>(n->info));
    std::printf("   # entries: %d\n", count);
  }
}

WinInfo *UIP_win32_create_win_info(HWND window) {
  auto *info = static_cast<WinInfo *>(std::calloc(1, sizeof(WinInfo)));
  if (info == nullptr) return nullptr;
  if (UIP_win32_HashAdd(window, info) == 0) {
    std::free(info);
    return nullptr;
  }
  bucket_of(window)->owned = true;  // HashAdd put it first
  return info;
}

WinInfo *UIP_win32_win_info(HWND window) { return UIP_win32_HashFind(window); }

void UIP_win32_free_win_info(HWND window) {
  WinInfo *info = UIP_win32_HashFind(window);
  if (info == nullptr) return;
  UIP_win32_HashRemove(window);
  std::free(info);
}

uint32_t *UIP_win32_GetClientData(HWND window) {
  WinInfo *info = UIP_win32_HashFind(window);
  return info != nullptr ? &info->slot : nullptr;
}

HWND UIP_win32_GetOwnerWindow(HWND window) {
  const WinInfo *info = UIP_win32_HashFind(window);
  if (info == nullptr) return nullptr;
  return info->owner != nullptr ? info->owner : window;
}

HMENU UIP_win32_GetOwnerMenu(HWND window) {
  HWND owner = UIP_win32_GetOwnerWindow(window);
  return owner != nullptr ? GetMenu(owner) : nullptr;
}

void UIP_win32_FreeWindowExt(void *ext) {
  auto *we = static_cast<WindowExt *>(ext);
  if (we == nullptr) return;
  if (we->backingBitmap != nullptr) DeleteObject(we->backingBitmap);
  std::free(we);
}
