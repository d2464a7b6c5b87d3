// Global and local memory blocks (GlobalAlloc and its family; the Local
// calls are the same). Fixed blocks are known by their address, moveable ones
// by a handle of their own; both are kept in one table, so a value that was
// never handed out, or was freed, is refused instead of being used. Blocks
// never move while locked: a moveable block only moves when GlobalReAlloc
// grows it while its lock count is 0. Any thread may call in (the RPC
// runtime's threads allocate here too).
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/winbase.h"

namespace {

struct Block {
  std::unique_ptr<uint8_t[]> data;
  size_t size = 0;      // bytes asked for
  size_t capacity = 0;  // bytes held (at least 1)
  UINT flags = 0;       // GMEM_ flags kept for GlobalFlags
  bool moveable = false;
  uintptr_t handle = 0;  // the moveable block's handle
  int locks = 0;
};

struct Table {
  std::mutex lock;
  std::unordered_map<uintptr_t, std::unique_ptr<Block>> by_handle;  // the value given out
  std::unordered_map<const void *, Block *> by_pointer;
  // Moveable handles count up and are never reused; the low bits 0x2 keep
  // them apart from heap addresses, which are aligned.
  uintptr_t next_handle = 1;
};

Table &table() {
  static Table t;
  return t;
}

constexpr UINT kKeptFlags = GMEM_DISCARDABLE | GMEM_DDESHARE;

// The block of a handle or fixed pointer; null (with ERROR_INVALID_HANDLE)
// for anything else. The table lock is held by the caller.
Block *find(Table &t, const void *mem) {
  auto it = t.by_handle.find(reinterpret_cast<uintptr_t>(mem));
  if (it == t.by_handle.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return it->second.get();
}

bool fill(Block *b, size_t bytes, bool zero) {
  size_t cap = bytes == 0 ? 1 : bytes;
  std::unique_ptr<uint8_t[]> data(new (std::nothrow) uint8_t[cap]);
  if (!data) return false;
  if (zero) std::memset(data.get(), 0, cap);
  b->data = std::move(data);
  b->size = bytes;
  b->capacity = cap;
  return true;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
  if (bytes > (SIZE_T{1} << 40)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  auto b = std::make_unique<Block>();
  if (!fill(b.get(), bytes, (flags & GMEM_ZEROINIT) != 0)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  b->flags = flags & kKeptFlags;
  b->moveable = (flags & GMEM_MOVEABLE) != 0;
  Table &t = table();
  std::lock_guard<std::mutex> guard(t.lock);
  uintptr_t value;
  if (b->moveable) {
    value = (t.next_handle++ << 4) | 0x2;
    b->handle = value;
  } else {
    value = reinterpret_cast<uintptr_t>(b->data.get());
  }
  t.by_pointer[b->data.get()] = b.get();
  t.by_handle[value] = std::move(b);
  return reinterpret_cast<HGLOBAL>(value);
}

HGLOBAL GlobalReAlloc(HGLOBAL mem, SIZE_T bytes, UINT flags) {
  Table &t = table();
  std::lock_guard<std::mutex> guard(t.lock);
  Block *b = find(t, mem);
  if (b == nullptr) return nullptr;
  if (flags & GMEM_MODIFY) {
    b->flags = (b->flags & ~kKeptFlags) | (flags & kKeptFlags);
    return mem;
  }
  if (bytes > (SIZE_T{1} << 40)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (bytes <= b->capacity) {
    if ((flags & GMEM_ZEROINIT) && bytes > b->size) std::memset(b->data.get() + b->size, 0, bytes - b->size);
    b->size = bytes;
    return mem;
  }
  // Growing moves the memory: a fixed block only when the caller allows it,
  // a moveable one only while nobody holds a pointer to it.
  bool may_move = b->moveable ? b->locks == 0 : (flags & GMEM_MOVEABLE) != 0;
  if (!may_move) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  std::unique_ptr<uint8_t[]> data(new (std::nothrow) uint8_t[bytes]);
  if (!data) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  std::memcpy(data.get(), b->data.get(), b->size);
  if (flags & GMEM_ZEROINIT) std::memset(data.get() + b->size, 0, bytes - b->size);
  t.by_pointer.erase(b->data.get());
  b->data = std::move(data);
  b->size = bytes;
  b->capacity = bytes;
  t.by_pointer[b->data.get()] = b;
  if (b->moveable) return mem;
  // A fixed block's handle is its address, which has changed.
  auto node = t.by_handle.extract(reinterpret_cast<uintptr_t>(mem));
  node.key() = reinterpret_cast<uintptr_t>(b->data.get());
  t.by_handle.insert(std::move(node));
  return reinterpret_cast<HGLOBAL>(b->data.get());
}

HGLOBAL GlobalFree(HGLOBAL mem) {
  if (mem == nullptr) return nullptr;
  Table &t = table();
  std::lock_guard<std::mutex> guard(t.lock);
  Block *b = find(t, mem);
  if (b == nullptr) return mem;
  t.by_pointer.erase(b->data.get());
  t.by_handle.erase(reinterpret_cast<uintptr_t>(mem));
  return nullptr;
}

LPVOID GlobalLock(HGLOBAL mem) {
  Table &t = table();
  std::lock_guard<std::mutex> guard(t.lock);
  Block *b = find(t, mem);
  if (b == nullptr) return nullptr;
  if (b->moveable && b->locks < GMEM_LOCKCOUNT) ++b->locks;
  return b->data.get();
}

BOOL GlobalUnlock(HGLOBAL mem) {
  Table &t = table();
  std::lock_guard<std::mutex> guard(t.lock);
  Block *b = find(t, mem);
  if (b == nullptr) return FALSE;
  if (!b->moveable || b->locks == 0) {
    SetLastError(ERROR_NOT_LOCKED);
    return FALSE;
  }
  if (--b->locks > 0) return TRUE;
  SetLastError(NO_ERROR);
  return FALSE;
}

SIZE_T GlobalSize(HGLOBAL mem) {
  Table &t = table();
  std::lock_guard<std::mutex> guard(t.lock);
  Block *b = find(t, mem);
  return b != nullptr ? b->size : 0;
}

UINT GlobalFlags(HGLOBAL mem) {
  Table &t = table();
  std::lock_guard<std::mutex> guard(t.lock);
  Block *b = find(t, mem);
  if (b == nullptr) return GMEM_INVALID_HANDLE;
  return b->flags | static_cast<UINT>(b->locks);
}

HGLOBAL GlobalHandle(LPCVOID pointer) {
  Table &t = table();
  std::lock_guard<std::mutex> guard(t.lock);
  auto it = t.by_pointer.find(pointer);
  if (it == t.by_pointer.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  Block *b = it->second;
  return reinterpret_cast<HGLOBAL>(b->moveable ? b->handle : reinterpret_cast<uintptr_t>(b->data.get()));
}

HLOCAL LocalAlloc(UINT flags, SIZE_T bytes) { return GlobalAlloc(flags, bytes); }
HLOCAL LocalReAlloc(HLOCAL mem, SIZE_T bytes, UINT flags) { return GlobalReAlloc(mem, bytes, flags); }
HLOCAL LocalFree(HLOCAL mem) { return GlobalFree(mem); }
LPVOID LocalLock(HLOCAL mem) { return GlobalLock(mem); }
BOOL LocalUnlock(HLOCAL mem) { return GlobalUnlock(mem); }
SIZE_T LocalSize(HLOCAL mem) { return GlobalSize(mem); }
UINT LocalFlags(HLOCAL mem) { return GlobalFlags(mem); }
HLOCAL LocalHandle(LPCVOID pointer) { return GlobalHandle(pointer); }
