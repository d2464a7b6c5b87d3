// The toolkit heap: zero-filled blocks with one fixed out-of-memory report on
// standard error, and the string copies made on it. Every block of the
// toolkit, and many blocks taken straight from the runtime's allocator, are
// freed with UI_HeapFree: both come from the one process heap.
#include "pontal/db/memmgr.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void ReportOutOfMemory() { std::fputs("ERROR: UI_HeapAlloc OUT of MEMORY\n", stderr); }

}  // namespace

void *UI_HeapAlloc(size_t size) {
  // A zero-byte request still gets a block of its own, so null always means
  // failure.
  void *block = std::calloc(1, size == 0 ? 1 : size);
  if (block == nullptr) ReportOutOfMemory();
  return block;
}

void *UI_HeapReAlloc(void *block, size_t size) {
  // realloc with size 0 would free the block; keep it valid instead.
  void *grown = std::realloc(block, size == 0 ? 1 : size);
  if (grown == nullptr) ReportOutOfMemory();
  return grown;
}

void UI_HeapFree(void *block) { std::free(block); }

char *HeapStrdup(const char *text) {
  if (text == nullptr) return nullptr;
  size_t length = std::strlen(text);
  auto *copy = static_cast<char *>(UI_HeapAlloc(length + 1));
  if (copy != nullptr) std::memcpy(copy, text, length + 1);
  return copy;
}

char *HeapStrdupNonEmpty(const char *text) {
  if (text == nullptr || *text == '\0') return nullptr;
  return HeapStrdup(text);
}

void HeapFreeText(char **text) {
  if (text == nullptr) return;
  UI_HeapFree(*text);
  *text = nullptr;
}
