// The container classes' store restoring arbitrary bytes, as a binary file
// and as a stream over a byte-backed input, with the library's classes and
// a user-range class that carries a string. The create functions are
// replaced by ones that record what they made, in order.
//
// Whatever the bytes, a restore returns or raises one of the library's
// errors. A restore that raises hands back the pointer as it was handed in,
// leaves no store open on the thread and has destroyed every object it made
// (only what successful restores made is deleted here: the sanitizer reports
// an object left behind as a leak, one destroyed twice as a double free). A
// graph that comes back saves in the size objectGraphSize gives.
//
// Every cut of an input that restores: when restoring the input returns
// without an error (and, for a stream, leaves it good), having read r bytes,
// each prefix of the input is restored again:
// - the empty prefix holds nothing where the record begins: the restore
//   returns, leaves the pointer as it was handed in and makes nothing;
// - a prefix of 1 to r - 1 bytes ends inside the record: the restore raises
//   ZTExternalErr, "[EOF] EOF on input" from a file; from a stream [EOF], or
//   "[STREAM] Bad input stream" where the stream, knowing its length,
//   refused a string longer than what it still held;
// - the prefix of r bytes (and every longer one, which the restore reads no
//   further into) restores equal: it returns without an error, reads the
//   same r bytes and makes the same objects in the same order (the class ids
//   of everything the create functions made). Equality is judged by the
//   records read and the objects made, not by comparing the two graphs:
//   the root class compares identities, and what a set keeps of members
//   that compare equal, and in what order, depends on their addresses, so
//   two restores of the same bytes need neither compare equal nor save to
//   the same bytes.
// A record longer than kEveryCut bytes is cut at every position of its
// first and last kEdge bytes and at kSpread positions spread between: every
// cut costs a restore of its length, and checking all of a large record's
// would take the time of thousands of other inputs.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/zt/ztmemstream.h"
#include "tests/zt/ztwidget.h"
#include "zt/ztstore.h"

namespace {

constexpr size_t kEveryCut = 256;
constexpr size_t kEdge = 64;
constexpr size_t kSpread = 128;

// What the create functions made, in order, with each object's class id.
std::vector<ZTCollectable *> g_made;
std::vector<uint16_t> g_madeIds;

template <ZTCreateFunction Create>
ZTCollectable *tracked() {
  ZTCollectable *made = Create();
  if (made) {
    g_made.push_back(made);
    g_madeIds.push_back(made->classId());
  }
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

[[noreturn]] void fail(const char *what, size_t cut, size_t read, const std::string &detail) {
  std::fprintf(stderr, "%s (cut %zu of %zu read): %s\n", what, cut, read, detail.c_str());
  std::abort();
}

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

// One restore from the first `size` bytes and what it did.
struct Restored {
  bool raised = false;
  bool external = false;
  std::string text;
  ZTCollectable *root = nullptr;
  bool good = true;      // a stream still good afterwards (a file: always)
  size_t read = 0;       // the bytes it took from the medium
  size_t firstMade = 0;  // its objects are g_made[firstMade..]
};

template <class Medium>
void restoreFrom(Medium &medium, Restored &r, ZTCollectable *handedIn) {
  r.root = handedIn;
  r.firstMade = g_made.size();
  try {
    restoreObjectGraph(medium, r.root);
  } catch (const ZTxmsg &e) {
    r.raised = true;
    r.external = dynamic_cast<const ZTExternalErr *>(&e) != nullptr;
    r.text = e.why();
  }
  if (ztRestoreTableSlot().current()) fail("a store stayed open", 0, 0, r.text);
  if (r.raised && r.root != handedIn) fail("a restore that raised handed back a pointer", 0, 0, r.text);
}

Restored restoreFile(const uint8_t *data, size_t size, ZTCollectable *handedIn) {
  Restored r;
  // An empty memory stream cannot be opened: a one-byte one read from its
  // end is a medium with nothing left.
  static uint8_t spare = 0;
  FILE *f = size ? fmemopen(const_cast<uint8_t *>(data), size, "rb") : fmemopen(&spare, 1, "rb");
  if (!f) std::abort();
  // One buffer serves every restore, one at a time: a fresh one per cut
  // cost more than the restore.
  static char buffer[BUFSIZ];
  std::setvbuf(f, buffer, _IOFBF, sizeof buffer);
  if (!size) std::fseek(f, 0, SEEK_END);
  {
    ZTBinaryFile file(f);
    restoreFrom(file, r, handedIn);
  }
  if (size) r.read = static_cast<size_t>(std::ftell(f));
  std::fclose(f);
  return r;
}

// Characters through getChars or getBytes by the input's length's parity,
// the same for every cut of it.
Restored restoreStream(const uint8_t *data, size_t size, uint32_t stringFlag, ZTCollectable *handedIn) {
  Restored r;
  ztmem::Input stream(data, size, stringFlag);
  restoreFrom(stream, r, handedIn);
  r.good = stream.good() != 0;
  r.read = stream.position();
  if (size == 0 && (stream.rdstate() & ZT_FAILBIT)) fail("an empty stream failed", 0, 0, "");
  return r;
}

// Forgets the objects a restore made: a restore that raised has destroyed
// them, the others are deleted here.
void release(const Restored &r) {
  if (!r.raised)
    for (size_t i = r.firstMade; i < g_made.size(); ++i) delete g_made[i];
  g_made.resize(r.firstMade);
  g_madeIds.resize(r.firstMade);
}

template <class Restore>
void checkCuts(const Restored &whole, const std::vector<uint16_t> &madeWhole, bool stream, Restore restore) {
  static ZTCollectable handedIn;
  const size_t r = whole.read;
  const auto check = [&](size_t cut) {
    Restored got = restore(cut, cut < r ? &handedIn : nullptr);
    const std::vector<uint16_t> made(g_madeIds.begin() + static_cast<ptrdiff_t>(got.firstMade),
                                     g_madeIds.end());
    if (cut == 0) {
      if (got.raised || got.root != &handedIn || !made.empty())
        fail("an empty medium restored", cut, r, got.text);
    } else if (cut < r) {
      const bool expected =
          got.text == "[EOF] EOF on input" || (stream && got.text == "[STREAM] Bad input stream");
      if (!got.raised || !got.external || !expected)
        fail("a cut record did not raise the medium's error", cut, r, got.text);
    } else if (got.raised || !got.good || got.read != r || made != madeWhole) {
      fail("a cut past the record did not restore equal", cut, r, got.text);
    }
    release(got);
  };
  if (r <= kEveryCut) {
    for (size_t cut = 0; cut <= r; ++cut) check(cut);
    return;
  }
  for (size_t cut = 0; cut <= kEdge; ++cut) check(cut);
  for (size_t i = 1; i < kSpread; ++i) check(kEdge + (r - 2 * kEdge) * i / kSpread);
  for (size_t cut = r - kEdge; cut <= r; ++cut) check(cut);
}

// Restores the input through `restore` and, when it comes back, checks the
// graph's size and every cut of the record read.
template <class Restore>
void restoreAndCut(size_t size, bool stream, Restore restore) {
  const Restored whole = restore(size, nullptr);
  if (!whole.raised) {
    checkSize(whole.root);
    const std::vector<uint16_t> made(g_madeIds.begin() + static_cast<ptrdiff_t>(whole.firstMade),
                                     g_madeIds.end());
    if (whole.good) checkCuts(whole, made, stream, restore);
  }
  release(whole);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  static TrackedRegistrations registrations;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > 0)
    restoreAndCut(size, false, [&](size_t cut, ZTCollectable *p) { return restoreFile(data, cut, p); });
  const auto flag = static_cast<uint32_t>(size & 1);
  restoreAndCut(size, true, [&](size_t cut, ZTCollectable *p) { return restoreStream(data, cut, flag, p); });
  if (!g_made.empty()) std::abort();
  return 0;
}
