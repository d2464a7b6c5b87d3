// The factory: the start-up registrations, creation by class id and by
// string id, first registrations winning, removal down to destroying the
// factory, and its locks.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "tests/zt/zttest.h"
#include "zt/ztstore.h"

namespace {

int g_made = 0;
ZTCollectable *MakeCounted() {
  ++g_made;
  return new zttest::Widget("counted");
}

const struct {
  uint16_t id;
  const char *name;
  ZTCreateFunction create;
} kLibraryClasses[] = {{0x8010, "ZTDlistCollectables", ZTDlistCollectables::create},
                       {0x8007, "ZTCollectable", ZTCollectable::create},
                       {0x8033, "ZTSlistCollectables", ZTSlistCollectables::create},
                       {0x8025, "ZTIdentitySet", ZTIdentitySet::create},
                       {0x802B, "ZTSet", ZTSet::create},
                       {0x805E, "ZTHashTable", ZTHashTable::create}};

void RemoveLibraryClasses() {
  for (const auto &c : kLibraryClasses) {
    removeCreator(c.id);
    removeCreator(ZTCString(c.name));
  }
}

// Puts back what the start-up registered, for the tests run after one that
// removed it in the same process.
void RegisterLibraryClassesAgain() {
  for (const auto &c : kLibraryClasses) addCreator(c.create, c.id, ZTCString(c.name));
}

TEST(ZTFactory, LibraryClassesAreRegisteredByIdAndName) {
  for (const auto &c : kLibraryClasses) {
    std::unique_ptr<ZTCollectable> byId(createById(c.id)), byName(createByString(ZTCString(c.name)));
    ASSERT_NE(byId, nullptr) << c.name;
    ASSERT_NE(byName, nullptr) << c.name;
    EXPECT_EQ(byId->classId(), c.id);
    EXPECT_EQ(byName->classId(), c.id);
    if (auto *collection = dynamic_cast<ZTCollectionBase *>(byId.get())) {
      EXPECT_TRUE(collection->isEmpty());
    }
    if (auto *table = dynamic_cast<ZTHashTable *>(byId.get())) {
      EXPECT_EQ(table->bucketCount(), 64u);
    }
    EXPECT_TRUE(stringIdOf(c.id) == ZTCString(c.name)) << c.name;
  }
}

TEST(ZTFactory, UnknownKeysCreateNothing) {
  g_made = 0;
  EXPECT_EQ(createById(0x9999), nullptr);
  EXPECT_EQ(createByString(ZTCString("ZTNothing")), nullptr);
  EXPECT_TRUE(stringIdOf(0x9999) == ZTCString("NoID"));
  EXPECT_EQ(createById(0x801D), nullptr);  // the abstract collection base
  EXPECT_EQ(g_made, 0);
}

TEST(ZTFactory, FirstRegistrationOfEachKeyStays) {
  g_made = 0;
  // 0x8010 is taken: the id keeps the list; the new name leads to the new function.
  addCreator(MakeCounted, 0x8010, ZTCString("Counted"));
  std::unique_ptr<ZTCollectable> list(createById(0x8010));
  EXPECT_EQ(list->classId(), 0x8010);
  EXPECT_TRUE(stringIdOf(0x8010) == ZTCString("ZTDlistCollectables"));
  std::unique_ptr<ZTCollectable> counted(createByString(ZTCString("Counted")));
  EXPECT_EQ(g_made, 1);
  // A taken name keeps its function too.
  addCreator(MakeCounted, 0x9123, ZTCString("ZTSet"));
  std::unique_ptr<ZTCollectable> set(createByString(ZTCString("ZTSet")));
  EXPECT_EQ(set->classId(), 0x802B);
  std::unique_ptr<ZTCollectable> byNewId(createById(0x9123));
  EXPECT_EQ(g_made, 2);
  EXPECT_TRUE(stringIdOf(0x9123) == ZTCString("ZTSet"));
  removeCreator(ZTCString("Counted"));
  removeCreator(0x9123);
  EXPECT_EQ(createByString(ZTCString("Counted")), nullptr);
  std::unique_ptr<ZTCollectable> stillList(createById(0x8010));
  EXPECT_EQ(stillList->classId(), 0x8010);
}

TEST(ZTFactory, RemovingWhatWasNeverRegisteredChangesNothing) {
  ZTFactory *factory = theFactory();
  const uint32_t entries = factory->entries();
  removeCreator(0x7777);
  removeCreator(ZTCString("Never"));
  EXPECT_EQ(currentFactory(), factory);
  EXPECT_EQ(factory->entries(), entries);
  EXPECT_EQ(entries, 12u);
}

TEST(ZTFactory, RemovingEveryRegistrationDestroysTheFactory) {
  for (const auto &c : kLibraryClasses) {
    EXPECT_NE(currentFactory(), nullptr);
    removeCreator(c.id);
    removeCreator(ZTCString(c.name));
  }
  EXPECT_EQ(currentFactory(), nullptr);
  EXPECT_EQ(createById(0x8010), nullptr);
  ZTFactory *fresh = currentFactory();
  ASSERT_NE(fresh, nullptr);
  EXPECT_TRUE(fresh->isEmpty());
  EXPECT_EQ(fresh->bucketCount(), 64u);
  addCreator(ZTDlistCollectables::create, 0x8010, ZTCString("ZTDlistCollectables"));
  std::unique_ptr<ZTCollectable> list(createById(0x8010));
  EXPECT_NE(list, nullptr);
  destroyFactory();
  EXPECT_EQ(currentFactory(), nullptr);
  RegisterLibraryClassesAgain();
}

TEST(ZTFactory, EntriesKeyByIdOrByString) {
  const ZTFactoryIdEntry id1(nullptr, 5, ZTCString("a")), id2(nullptr, 5, ZTCString("b"));
  const ZTFactoryStringEntry s1(nullptr, 5, ZTCString("a")), s2(nullptr, 6, ZTCString("a"));
  EXPECT_EQ(id1.classId(), 0x8062);
  EXPECT_EQ(s1.classId(), 0x8063);
  EXPECT_EQ(id1.hash(), 5u);
  EXPECT_EQ(s1.hash(), ZTCString("a").hash(0));
  EXPECT_TRUE(id1.isEqual(&id2));
  EXPECT_TRUE(s1.isEqual(&s2));
  EXPECT_FALSE(id1.isEqual(&s1));
  EXPECT_FALSE(s1.isEqual(&id1));
}

TEST(ZTFactory, ConcurrentRegistrationsAndRemovalsNeverLoseTheFactory) {
  // With the library's classes gone, threads register and remove their own
  // classes over and over, so the factory keeps becoming empty and being
  // destroyed under the others; every registration made must answer until
  // its thread removes it.
  RemoveLibraryClasses();
  std::atomic<bool> failed{false};
  std::vector<std::thread> threads;
  for (uint16_t t = 0; t < 4; ++t)
    threads.emplace_back([t, &failed] {
      const uint16_t id = static_cast<uint16_t>(0x9100 + t);
      const std::string name = "C" + std::to_string(t);
      for (int i = 0; i < 2000; ++i) {
        addCreator(ZTCollectable::create, id, ZTCString(name.c_str()));
        std::unique_ptr<ZTCollectable> made(createById(id));
        if (!made || !(stringIdOf(id) == ZTCString(name.c_str()))) failed = true;
        removeCreator(id);
        removeCreator(ZTCString(name.c_str()));
      }
    });
  for (auto &t : threads) t.join();
  EXPECT_FALSE(failed);
  EXPECT_EQ(currentFactory(), nullptr);
  RegisterLibraryClassesAgain();
}

TEST(ZTStaticLock, WorksAgainAfterItsExitRoutine) {
  static ZTStaticLock lock;
  EXPECT_FALSE(lock.started());
  lock.enter();
  EXPECT_TRUE(lock.started());
  lock.leave();
  lock.exitRoutine();
  EXPECT_FALSE(lock.started());
  uint32_t counter = 0;
  ztLockedIncrement(counter, lock);
  EXPECT_TRUE(lock.started());
  EXPECT_EQ(ztLockedDecrement(counter, lock), 1u);
  EXPECT_EQ(counter, 0u);
  // The library's own locks likewise.
  ztFactoryLock.exitRoutine();
  ztStringLock.exitRoutine();
  std::unique_ptr<ZTCollectable> set(createByString(ZTCString("ZTSet")));
  EXPECT_NE(set, nullptr);
  EXPECT_TRUE(ztFactoryLock.started());
  EXPECT_TRUE(ztStringLock.started());
}

TEST(ZTStaticLock, ExcludesOtherThreads) {
  static ZTStaticLock lock;
  uint32_t counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&counter] {
      for (int i = 0; i < 20000; ++i) ztLockedIncrement(counter, lock);
    });
  for (auto &t : threads) t.join();
  EXPECT_EQ(counter, 80000u);
}

}  // namespace
