// The container classes' static objects in a program of their own: before
// main they are made in their fixed order and the six registrations answer;
// at exit their exit routines run in the reverse order, the factory is
// destroyed and both thread slots are freed. The last check runs after
// every static object of the program is gone (an exit routine registered
// before any of them was made), and the test runs with leak detection on.
// Exits with 0 when everything holds, else prints what failed and exits 1.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "zt/ztstore.h"

namespace {

constexpr int kObjects = 11;
const char *const kOrder[kObjects] = {
    "ZTDlistCollectables",  "ZTCollectable",     "ZTSlistCollectables", "factory lock",
    "factory-pointer lock", "string lock",       "ZTIdentitySet",       "ZTSet",
    "ZTHashTable",          "number-table slot", "restore-table slot"};

struct Event {
  const char *object;
  bool made;
  bool factoryLockStarted;
  bool factoryExists;
};
Event g_events[4 * kObjects];
int g_count = 0;
int g_seenInMain = -1;
bool g_failed = false;

void fail(const char *what) {
  std::fprintf(stderr, "ztstartup: %s\n", what);
  g_failed = true;
}

void record(const char *object, bool made) {
  if (g_count < 4 * kObjects)
    g_events[g_count++] = {object, made, ztFactoryLock.started(), currentFactory() != nullptr};
}

bool is(const Event &e, const char *object, bool made) {
  return e.made == made && std::strcmp(e.object, object) == 0;
}

void checkAtTheVeryEnd() {
  if (g_count != 2 * kObjects) fail("not every static object came and went once");
  for (int i = 0; i < kObjects && i + kObjects < g_count; ++i)
    if (!is(g_events[kObjects + i], kOrder[kObjects - 1 - i], false))
      fail("exit routines ran out of the reverse order");
  // The factory lock's exit routine ran before the first three
  // registrations were removed, and those removals took the lock again.
  for (int i = kObjects; i < g_count; ++i) {
    const Event &e = g_events[i];
    if (is(e, "factory lock", false) && e.factoryLockStarted)
      fail("the factory lock's exit routine left it started");
    if (is(e, "ZTSlistCollectables", false) && !e.factoryLockStarted) fail("the lock was not started again");
    if (is(e, "ZTCollectable", false) && !e.factoryExists)
      fail("the factory went before the last registration");
    if (is(e, "ZTDlistCollectables", false) && e.factoryExists) fail("the last removal left the factory");
  }
  if (currentFactory() != nullptr) fail("the factory outlived the registrations");
  if (!ztFactoryLock.started()) fail("removals after the lock's exit routine did not take it again");
  if (g_failed) _exit(1);
  std::fprintf(stderr, "ztstartup: static objects made and ended in order\n");
}

// Before any static object of the program: watch them, and check at the
// very end.
__attribute__((constructor(101))) void watch() {
  ztStaticObserver = record;
  std::atexit(checkAtTheVeryEnd);
}

const struct {
  uint16_t id;
  const char *name;
} kRegistered[] = {
    {0x8010, "ZTDlistCollectables"}, {0x8007, "ZTCollectable"}, {0x8033, "ZTSlistCollectables"},
    {0x8025, "ZTIdentitySet"},       {0x802B, "ZTSet"},         {0x805E, "ZTHashTable"}};

// A graph saved and read back on a thread: the thread slots serve it.
bool roundTrip() {
  ZTCollectable member;
  ZTDlistCollectables list;
  list.append(&member);
  list.append(&member);
  FILE *f = std::tmpfile();
  if (!f) return false;
  {
    ZTBinaryFile file(f);
    saveObjectGraph(file, &list);
  }
  std::rewind(f);
  ZTCollectable *back = nullptr;
  {
    ZTBinaryFile file(f);
    restoreObjectGraph(file, back);
  }
  std::fclose(f);
  auto *restored = dynamic_cast<ZTDlistCollectables *>(back);
  const bool ok = restored && restored->entries() == 2 && restored->at(0) == restored->at(1);
  if (restored) restored->clearAndDelete();
  delete back;
  return ok && !ztNumberTableSlot().current() && !ztRestoreTableSlot().current();
}

}  // namespace

int main() {
  g_seenInMain = g_count;
  if (g_seenInMain != kObjects) fail("not every static object was made before main");
  for (int i = 0; i < kObjects && i < g_count; ++i)
    if (!is(g_events[i], kOrder[i], true)) fail("static objects were made out of order");
  for (const auto &c : kRegistered) {
    ZTCollectable *byId = createById(c.id);
    ZTCollectable *byName = createByString(ZTCString(c.name));
    if (!byId || byId->classId() != c.id || !byName || byName->classId() != c.id)
      fail("a registration does not answer");
    if (!(stringIdOf(c.id) == ZTCString(c.name))) fail("a class id has another string id");
    delete byId;
    delete byName;
  }
  if (!ztNumberTableSlot().allocated() || !ztRestoreTableSlot().allocated())
    fail("a thread slot has no index");
  bool threadOk = false;
  std::thread([&threadOk] { threadOk = roundTrip(); }).join();
  if (!threadOk || !roundTrip()) fail("a graph did not come back");
  return g_failed ? 1 : 0;
}
