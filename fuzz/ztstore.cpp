// The container classes' store restoring arbitrary bytes, as a binary file
// and as a stream over a byte-backed input, with the library's classes and
// a user-range class that carries a string. Whatever the bytes, a restore
// ends or raises one of the library's errors; a graph that comes back whole
// saves in the size objectGraphSize gives; and every object a run created is
// freed, also after an error or when a set refused a restored member (the
// create functions are replaced by ones that keep track of what they made).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "tests/zt/ztmemstream.h"
#include "tests/zt/ztwidget.h"
#include "zt/ztstore.h"

namespace {

std::vector<ZTCollectable *> g_made;

template <ZTCreateFunction Create>
ZTCollectable *tracked() {
  ZTCollectable *made = Create();
  if (made) g_made.push_back(made);
  return made;
}

const struct {
  uint16_t id;
  const char *name;
  ZTCreateFunction create;
} kClasses[] = {
    {0x8010, "ZTDlistCollectables", tracked<ZTDlistCollectables::create>},
    {0x8007, "ZTCollectable", tracked<ZTCollectable::create>},
    {0x8033, "ZTSlistCollectables", tracked<ZTSlistCollectables::create>},
    {0x8025, "ZTIdentitySet", tracked<ZTIdentitySet::create>},
    {0x802B, "ZTSet", tracked<ZTSet::create>},
    {0x805E, "ZTHashTable", tracked<ZTHashTable::create>},
    {zttest::Widget::kClassId, zttest::Widget::kClassName, tracked<zttest::Widget::create>},
};

// Takes the registrations over with the tracking create functions, and
// removes them again at exit.
struct TrackedRegistrations {
  TrackedRegistrations() {
    for (const auto &c : kClasses) {
      removeCreator(c.id);
      removeCreator(ZTCString(c.name));
      addCreator(c.create, c.id, ZTCString(c.name));
    }
  }
  ~TrackedRegistrations() {
    for (const auto &c : kClasses) {
      removeCreator(c.id);
      removeCreator(ZTCString(c.name));
    }
  }
};

// A whole graph saves in the size it says it takes; one that chains deeper
// than a store may nest (back references can build such a chain from a
// shallow file) is refused by both.
void checkSize(const ZTCollectable *root) {
  char *bytes = nullptr;
  size_t size = 0;
  FILE *out = open_memstream(&bytes, &size);
  if (!out) return;
  bool saved = true;
  {
    ZTBinaryFile file(out);
    try {
      saveObjectGraph(file, root);
    } catch (const ZTxmsg &) {
      saved = false;
    }
  }
  std::fclose(out);
  std::free(bytes);
  bool sized = true;
  uint32_t said = 0;
  try {
    said = objectGraphSize(root);
  } catch (const ZTxmsg &) {
    sized = false;
  }
  if (saved != sized || (saved && size != said)) {
    std::fprintf(stderr, "saved %zu bytes (%d), size said %u (%d)\n", size, saved, said, sized);
    std::abort();
  }
}

template <class Medium>
void restore(Medium &medium) {
  ZTCollectable *root = nullptr;
  try {
    restoreObjectGraph(medium, root);
  } catch (const ZTxmsg &) {
    return;
  }
  checkSize(root);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  static TrackedRegistrations registrations;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > 0) {
    FILE *f = fmemopen(const_cast<uint8_t *>(data), size, "rb");
    if (f) {
      ZTBinaryFile file(f);
      restore(file);
      std::fclose(f);
    }
  }
  // The stream form reads the same bytes, characters through getChars or
  // getBytes by the length's parity.
  ztmem::Input stream(data, size, static_cast<uint32_t>(size & 1));
  restore(stream);
  for (ZTCollectable *made : g_made) delete made;
  g_made.clear();
  return 0;
}
