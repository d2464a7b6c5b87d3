// The root collectable's defaults, the user range of class ids and the nil
// object.
#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "tests/zt/zttest.h"
#include "zt/ztstore.h"

namespace {

TEST(ZTCollectable, ComparesByAddress) {
  ZTCollectable pair[2];
  ZTCollectable &low = pair[0], &high = pair[1];
  EXPECT_EQ(low.compare(&low), 0);
  EXPECT_EQ(high.compare(&low), 1);
  EXPECT_EQ(low.compare(&high), -1);
}

TEST(ZTCollectable, DistinctObjectsAreNeverEqual) {
  ZTCollectable a, b;
  EXPECT_TRUE(a.isEqual(&a));
  EXPECT_FALSE(a.isEqual(&b));
  EXPECT_FALSE(a.isEqual(nullptr));
}

TEST(ZTCollectable, HashesItsAddress) {
  ZTCollectable a;
  const auto address = reinterpret_cast<uintptr_t>(&a);
  EXPECT_EQ(a.hash(), static_cast<uint32_t>((address >> 3) ^ address));
  EXPECT_EQ(ztAddressHash(reinterpret_cast<const void *>(uintptr_t{0x123456789ABCDEF8})),
            static_cast<uint32_t>(0x2468ACF13579BDFull ^ 0x123456789ABCDEF8ull));
}

TEST(ZTCollectable, HasNoDataInTheStore) {
  ZTCollectable a;
  EXPECT_EQ(a.classId(), 0x8007);
  EXPECT_EQ(a.storeSize(), 0u);
  EXPECT_EQ(zttest::written([&](ZTBinaryFile &f) { a.saveToFile(f); }), "");
  FILE *f = zttest::fileWith("xyz");
  ZTBinaryFile file(f);
  a.restoreFromFile(file);
  EXPECT_EQ(std::ftell(f), 0);
  std::fclose(f);
}

TEST(ZTCollectable, NewInstanceAndCopyMakeNewRootObjects) {
  ZTCollectable a;
  for (ZTCollectable *made : {a.newInstance(), a.copy(), ZTCollectable::create()}) {
    EXPECT_NE(made, &a);
    EXPECT_EQ(made->classId(), 0x8007);
    delete made;
  }
}

TEST(ZTCollectable, UserRangeIsInclusive) {
  const struct {
    uint16_t id;
    bool user;
  } cases[] = {{0x8FFF, false}, {0x9000, true},  {0xA123, true},
               {0xF000, true},  {0xF001, false}, {0x8007, false}};
  for (const auto &c : cases) EXPECT_EQ(isUserClassId(c.id), c.user) << std::hex << c.id;
}

TEST(ZTCollectable, NilObjectIsOneObjectEvenForConcurrentFirstCalls) {
  std::vector<ZTCollectable *> seen(8);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < seen.size(); ++i) threads.emplace_back([&seen, i] { seen[i] = nilObject(); });
  for (auto &t : threads) t.join();
  EXPECT_EQ(std::set<ZTCollectable *>(seen.begin(), seen.end()).size(), 1u);
  EXPECT_EQ(nilObject(), seen[0]);
  EXPECT_EQ(nilObject()->classId(), 0x8007);
}

}  // namespace
