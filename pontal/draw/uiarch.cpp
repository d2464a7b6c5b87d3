// The icon-archive interface: archives read into records of their own (not
// resource sources), edited slot by slot and written back. Reading goes
// through the image sources' archive reader; this file adds the empty
// archive (the header alone, which the sources refuse: an archive emptied
// here must open again), the writer and the slot edits.
//
// An added slot owns copies of its name and data. Every allocation of an
// addition is made before the slot is touched, so a failure leaves the
// archive as it was.
#include "pontal/uiarch.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "platform/plat.h"
#include "platform/winbase.h"
#include "pontal/db/uimisc.h"
#include "pontal/draw/uifilesave.h"
#include "pontal/uiapi.h"
#include "pontal/uiheap.h"
#include "pontal/win32/w32rsrc.h"

namespace {

constexpr uint32_t kArchiveMagic = 0x0F0E0D0Cu;
constexpr size_t kArchiveHeaderBytes = 8;

void PutBe32(std::vector<unsigned char> &out, uint32_t v) {
  out.push_back(static_cast<unsigned char>(v >> 24));
  out.push_back(static_cast<unsigned char>(v >> 16));
  out.push_back(static_cast<unsigned char>(v >> 8));
  out.push_back(static_cast<unsigned char>(v));
}

// True for a file that is an archive header and nothing else.
bool IsEmptyArchiveFile(const char *path) {
  FILE *f = plat_fopen(path, "rb");
  if (f == nullptr) return false;
  unsigned char bytes[kArchiveHeaderBytes + 1];
  const size_t n = std::fread(bytes, 1, sizeof bytes, f);
  std::fclose(f);
  if (n != kArchiveHeaderBytes) return false;
  const uint32_t magic = (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) | bytes[3];
  return magic == kArchiveMagic;
}

char TypeOfFlags(uint32_t flags) {
  if (flags & UI_ARCH_ICON) return 'I';
  if (flags & UI_ARCH_CURSOR) return 'C';
  if (flags & UI_ARCH_BITMAP) return 'B';
  return 0;
}

// The whole content of the file at path in a heap block of its own, its
// length in *length; null (nothing allocated) when it cannot be read whole.
unsigned char *ReadWholeFile(const char *path, uint32_t *length) {
  FILE *f = plat_fopen(path, "rb");
  if (f == nullptr) return nullptr;
  struct stat st {};
  unsigned char *data = nullptr;
  if (::fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0 && st.st_size <= INT32_MAX) {
    const size_t size = static_cast<size_t>(st.st_size);
    data = static_cast<unsigned char *>(UI_HeapAlloc(size > 0 ? size : 1));
    // One byte more is asked for, so a file that grew since is not taken
    // as read whole.
    unsigned char extra;
    if (data != nullptr && (std::fread(data, 1, size, f) != size || std::fread(&extra, 1, 1, f) != 0)) {
      UI_HeapFree(data);
      data = nullptr;
    }
    if (data != nullptr) *length = static_cast<uint32_t>(size);
  }
  std::fclose(f);
  return data;
}

}  // namespace

IconArchive *UI_uiapi_IconArchiveRead(const char *path) {
  if (path == nullptr) return nullptr;
  auto *archive = static_cast<IconArchive *>(UI_HeapAlloc(sizeof(IconArchive)));
  if (archive == nullptr) return nullptr;
  archive->name = HeapStrdup(UIP_BaseName(path));
  if (archive->name != nullptr &&
      (UIP_win32_ReadIconArchive(path, archive) == 0 || IsEmptyArchiveFile(path)))
    return archive;
  UI_HeapFree(archive->name);
  UI_HeapFree(archive);
  return nullptr;
}

int32_t UI_uiapi_IconArchiveWrite(const char *path, const IconArchive *archive) {
  if (archive == nullptr || path == nullptr) return -1;
  try {
    std::vector<unsigned char> out;
    uint32_t written = 0;
    for (int32_t i = 0; i < archive->count; ++i)
      if (archive->entries[i].name != nullptr && archive->entries[i].data != nullptr) ++written;
    PutBe32(out, kArchiveMagic);
    PutBe32(out, written);
    for (int32_t i = 0; i < archive->count; ++i) {
      const IconArchiveEntry &e = archive->entries[i];
      if (e.name == nullptr || e.data == nullptr) continue;
      out.push_back(static_cast<unsigned char>(e.type));
      out.insert(out.end(), e.name, e.name + std::strlen(e.name) + 1);
      PutBe32(out, e.length);
      out.insert(out.end(), e.data, e.data + e.length);
    }
    return UIP_ReplaceFileWhole(path, out.data(), out.size()) ? 0 : -1;
  } catch (const std::bad_alloc &) {
    return -1;
  }
}

IconArchiveEntry *UI_uiapi_IconArchiveAdd(IconArchive *archive, IconArchiveEntry *entry, uint32_t flags,
                                          const char *name, const void *data, size_t size) {
  if (archive == nullptr || name == nullptr || data == nullptr) return nullptr;
  int32_t slot = 0;
  while (slot < archive->count && &archive->entries[slot] != entry && archive->entries[slot].name != nullptr)
    ++slot;
  char *nameCopy = HeapStrdup(name);
  unsigned char *dataCopy = nullptr;
  uint32_t length = 0;
  bool ok = nameCopy != nullptr;
  if (ok && (flags & UI_ARCH_MEMORY)) {
    // The length is stored in 32 bits.
    ok = size <= UINT32_MAX && (dataCopy = static_cast<unsigned char *>(UI_HeapAlloc(size > 0 ? size : 1))) != nullptr;
    if (ok) {
      std::memcpy(dataCopy, data, size);
      length = static_cast<uint32_t>(size);
    }
  } else if (ok && (flags & UI_ARCH_FILE)) {
    dataCopy = ReadWholeFile(static_cast<const char *>(data), &length);
  }
  if (ok && slot == archive->count) {
    auto *grown = static_cast<IconArchiveEntry *>(
        UI_HeapReAlloc(archive->entries, (static_cast<size_t>(archive->count) + 1) * sizeof(IconArchiveEntry)));
    ok = grown != nullptr;
    if (ok) {
      archive->entries = grown;
      archive->entries[archive->count++] = IconArchiveEntry{};
    }
  }
  if (!ok) {
    UI_HeapFree(nameCopy);
    UI_HeapFree(dataCopy);
    return nullptr;
  }
  IconArchiveEntry &e = archive->entries[slot];
  UIP_win32_ClearIconArchiveEntry(&e);
  e.type = TypeOfFlags(flags);
  e.ownsData = 1;
  e.name = nameCopy;
  e.data = dataCopy;
  e.length = dataCopy != nullptr ? length : 0;
  return &e;
}

int32_t UI_uiapi_IconArchiveDelete(IconArchive *archive, IconArchiveEntry *entry) {
  if (archive == nullptr || entry == nullptr) return -1;
  for (int32_t i = 0; i < archive->count; ++i) {
    if (&archive->entries[i] != entry) continue;
    UIP_win32_ClearIconArchiveEntry(entry);
    return 0;
  }
  return -1;
}

IconArchiveEntry *UI_uiapi_IconArchiveGet(const IconArchive *archive, const char *name) {
  if (archive == nullptr || name == nullptr) return nullptr;
  for (int32_t i = 0; i < archive->count; ++i) {
    IconArchiveEntry &e = archive->entries[i];
    if (e.name != nullptr && UI_uiapi_Stricmp(e.name, name) == 0) return &e;
  }
  return nullptr;
}

int32_t UI_uiapi_IconArchiveFree(IconArchive *archive) {
  if (archive == nullptr) return -1;
  if (archive->module != nullptr) FreeLibrary(archive->module);
  for (int32_t i = 0; i < archive->count; ++i) UIP_win32_ClearIconArchiveEntry(&archive->entries[i]);
  UI_HeapFree(archive->entries);
  UI_HeapFree(archive->body);
  UI_HeapFree(archive->name);
  UI_HeapFree(archive->path);
  UI_HeapFree(archive);
  return 0;
}

int32_t UI_uiapi_IconArchiveLoadRef(const char *path) { return UIP_win32_load_resource_file(path); }

int32_t UI_uiapi_IconArchiveUnloadRef(const char *name) { return UIP_win32_free_resource_file(name); }
