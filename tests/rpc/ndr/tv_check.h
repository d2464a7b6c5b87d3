// Checks a stored type vector of the runtime's own interfaces against the
// same vector described through the test builder: the header's fields
// (marker, byte order, format 3.1, major version, the interface's UUID,
// flags word last and 16, operation count), then every byte from the
// operation table on.
#ifndef TESTS_RPC_NDR_TV_CHECK_H
#define TESTS_RPC_NDR_TV_CHECK_H

#include <gtest/gtest.h>
#include <string.h>

#include <vector>

#include "rpc/comif.h"
#include "tests/rpc/ndr/ndr_build.h"

namespace tvcheck {

inline unsigned32 word_at(const unsigned8 *v, size_t at) {
  unsigned32 w;
  memcpy(&w, v + at, 4);
  return w;
}

// rows: the operation table, six words per operation.
inline void rows(ndrtest::TypeVector &tv, std::initializer_list<std::initializer_list<unsigned32>> table) {
  for (const auto &row : table)
    for (unsigned32 w : row) tv.word(w);
}

inline void expect_same(const unsigned8 *stored, size_t size, const rpc_if_rep_t *ifspec,
                        ndrtest::TypeVector &tv) {
  EXPECT_FALSE(tv.overran());
  const unsigned8 *built = tv.finish(0x10);
  const std::vector<unsigned8> head(stored, stored + 12);
  EXPECT_EQ(head, (std::vector<unsigned8>{0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0xFF, 0xFF, 3, 0, 1, 0}));
  EXPECT_EQ(word_at(stored, 12), ifspec->vers & 0xFFFF);
  EXPECT_EQ(memcmp(stored + 16, &ifspec->id, 16), 0);
  EXPECT_EQ(word_at(stored, 32), 0u);
  EXPECT_EQ(word_at(stored, 36), 4u);
  for (int i = 44; i < 60; i++) EXPECT_EQ(stored[i], 0xFF) << i;
  EXPECT_EQ(word_at(stored, 60), ifspec->opcnt);
  const unsigned32 flags = word_at(stored, 40);
  EXPECT_EQ(flags, word_at(built, 40));
  EXPECT_EQ(flags + 4u, size);
  EXPECT_EQ(word_at(stored, flags), 0x10u);
  const std::vector<unsigned8> want(built + 64, built + tv.here());
  const std::vector<unsigned8> have(stored + 64, stored + size);
  EXPECT_EQ(have, want);
}

}  // namespace tvcheck

#endif
