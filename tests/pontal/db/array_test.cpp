// The Array: 1-based positions, growth by 10 slots, the cursor, the free
// routine and refused positions.
#include <gtest/gtest.h>

#include <vector>

#include "pontal/uiheap.h"

namespace {

constexpr uintptr_t P = 100, Q = 200, R = 300, X = 999;

std::vector<uintptr_t> Values(Array *array) {
  std::vector<uintptr_t> values;
  for (int32_t i = 1; i <= Array_GetLen(array); ++i) values.push_back(Array_GetElemAt(array, i));
  return values;
}

Array *Make(std::initializer_list<uintptr_t> values, ArrayFreeProc freeProc = nullptr) {
  Array *array = Array_New(freeProc);
  for (uintptr_t value : values) EXPECT_EQ(Array_Add(array, 0, value), 0);
  return array;
}

std::vector<uintptr_t> g_freed;
void RecordFree(uintptr_t value) { g_freed.push_back(value); }

struct AddCase {
  int32_t position;
  std::vector<uintptr_t> expected;
};

TEST(Array, NewArrayHasTenSlotsWithOneToNineFree) {
  Array *array = Array_New(nullptr);
  ASSERT_NE(array, nullptr);
  EXPECT_EQ(array->capacity, 10u);
  EXPECT_EQ(array->freeHead, 1u);
  for (uint32_t slot = 1; slot < 9; ++slot) EXPECT_EQ(array->links[slot], slot + 1);
  EXPECT_EQ(array->links[9], 0u);
  EXPECT_EQ(Array_GetLen(array), 0);
  Array_Dispose(array);
}

TEST(Array, AddPlacesTheValueAtItsPosition) {
  const AddCase cases[] = {
      {0, {P, Q, X}}, {1, {X, P, Q}}, {2, {P, X, Q}}, {3, {P, Q, X}},
  };
  for (const AddCase &c : cases) {
    Array *array = Make({P, Q});
    EXPECT_EQ(Array_Add(array, c.position, X), 0) << c.position;
    EXPECT_EQ(Values(array), c.expected) << "position " << c.position;
    EXPECT_EQ(Array_GetLast(array), c.expected.back());
    EXPECT_EQ(Array_GetFirst(array), c.expected.front());
    Array_Dispose(array);
  }
}

TEST(Array, AnyPositionIntoAnEmptyArrayMakesTheOnlyElement) {
  for (int32_t position : {-3, 0, 1, 7}) {
    Array *array = Array_New(nullptr);
    EXPECT_EQ(Array_Add(array, position, X), 0);
    EXPECT_EQ(Values(array), std::vector<uintptr_t>{X});
    Array_Dispose(array);
  }
}

TEST(Array, NegativePositionIsReportedAndAddsNothing) {
  Array *array = Make({P, Q});
  uint32_t highest = array->highest;
  testing::internal::CaptureStdout();
  EXPECT_EQ(Array_Add(array, -2, X), -1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Invalid log position (-2) in Array_Add\n");
  EXPECT_EQ(Values(array), (std::vector<uintptr_t>{P, Q}));
  EXPECT_EQ(array->highest, highest);  // no slot was taken
  Array_Dispose(array);
}

TEST(Array, PositionPastTheEndIsRefusedWithoutTakingASlot) {
  Array *array = Make({P, Q});
  uint32_t freeHead = array->freeHead;
  EXPECT_EQ(Array_Add(array, 4, X), -1);
  EXPECT_EQ(Values(array), (std::vector<uintptr_t>{P, Q}));
  EXPECT_EQ(array->freeHead, freeHead);
  Array_Dispose(array);
}

TEST(Array, TenthAddGrowsToTwentySlotsAndUsesSlotTen) {
  Array *array = Array_New(nullptr);
  for (uintptr_t value = 1; value <= 9; ++value) Array_Add(array, 0, value);
  EXPECT_EQ(array->capacity, 10u);
  EXPECT_EQ(array->freeHead, 0u);
  Array_Add(array, 1, 10);
  EXPECT_EQ(array->capacity, 20u);
  EXPECT_EQ(array->head, 10u);
  EXPECT_EQ(array->freeHead, 11u);
  EXPECT_EQ(Values(array), (std::vector<uintptr_t>{10, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  Array_Dispose(array);
}

TEST(Array, RemoveAllCallsTheFreeRoutineOnEveryValue) {
  g_freed.clear();
  Array *array = Make({P, Q, R}, RecordFree);
  EXPECT_EQ(Array_Remove(array, 0), 0);
  EXPECT_EQ(g_freed, (std::vector<uintptr_t>{P, Q, R}));
  EXPECT_EQ(Array_GetLen(array), 0);
  EXPECT_EQ(Array_GetFirst(array), 0u);
  Array_Dispose(array);
}

TEST(Array, RemoveRefusesPositionsOutsideTheArray) {
  g_freed.clear();
  Array *array = Make({P, Q, R}, RecordFree);
  EXPECT_EQ(Array_Remove(array, 4), -1);
  EXPECT_EQ(Array_Remove(array, -1), -1);
  EXPECT_TRUE(g_freed.empty());
  EXPECT_EQ(Array_Remove(array, 2), 0);
  EXPECT_EQ(g_freed, std::vector<uintptr_t>{Q});
  EXPECT_EQ(Values(array), (std::vector<uintptr_t>{P, R}));
  // The freed slot is the next one handed out.
  uint32_t freed_slot = array->freeHead;
  Array_Add(array, 0, X);
  EXPECT_EQ(array->tail, freed_slot);
  Array_Dispose(array);
}

TEST(Array, ReAddAtMovesAnElement) {
  struct Case {
    int32_t from, to;
    std::vector<uintptr_t> expected;
  } cases[] = {{1, 3, {Q, R, P}}, {3, 1, {R, P, Q}}, {2, 2, {P, Q, R}}, {1, 2, {Q, P, R}}};
  for (const Case &c : cases) {
    Array *array = Make({P, Q, R});
    EXPECT_EQ(Array_ReAddAt(array, c.from, c.to), 0);
    EXPECT_EQ(Values(array), c.expected) << c.from << "->" << c.to;
    EXPECT_EQ(Array_GetLast(array), c.expected.back());
    Array_Dispose(array);
  }
}

TEST(Array, ReAddAtKeepsTheCursorOnTheMovedElement) {
  // The cursor is set on the first or last element, then an element moves;
  // the next and previous steps go from where the cursor's element now is.
  struct Case {
    int32_t from, to;
    bool first;  // cursor set with Array_GetFirst, else with Array_GetLast
    uintptr_t next;
    uintptr_t prev;
  } cases[] = {{1, 3, true, 0, R}, {1, 2, true, R, Q}, {3, 1, false, P, 0}, {2, 3, true, R, 0}};
  for (const Case &c : cases) {
    Array *array = Make({P, Q, R});
    uintptr_t under = c.first ? Array_GetFirst(array) : Array_GetLast(array);
    ASSERT_EQ(Array_ReAddAt(array, c.from, c.to), 0);
    EXPECT_EQ(Array_GetNext(array), c.next) << c.from << "->" << c.to;
    Array_Dispose(array);
    array = Make({P, Q, R});
    EXPECT_EQ(c.first ? Array_GetFirst(array) : Array_GetLast(array), under);
    ASSERT_EQ(Array_ReAddAt(array, c.from, c.to), 0);
    EXPECT_EQ(Array_GetPrev(array), c.prev) << c.from << "->" << c.to;
    Array_Dispose(array);
  }
}

TEST(Array, ReAddAtRefusesPositionsOutsideTheArray) {
  Array *array = Make({P, Q, R});
  EXPECT_EQ(Array_ReAddAt(array, 4, 1), -1);
  EXPECT_EQ(Array_ReAddAt(array, 1, 4), -1);
  EXPECT_EQ(Array_ReAddAt(array, 1, 0), -1);
  EXPECT_EQ(Values(array), (std::vector<uintptr_t>{P, Q, R}));
  Array_Dispose(array);
}

TEST(Array, CursorWalksForwardAndBackAndUnsetsAtTheEnds) {
  Array *array = Make({P, Q});
  EXPECT_EQ(Array_GetFirst(array), P);
  EXPECT_EQ(Array_GetNext(array), Q);
  EXPECT_EQ(Array_GetNext(array), 0u);
  EXPECT_EQ(Array_GetNext(array), 0u);
  EXPECT_EQ(Array_GetLast(array), Q);
  EXPECT_EQ(Array_GetPrev(array), P);
  EXPECT_EQ(Array_GetPrev(array), 0u);
  EXPECT_EQ(Array_GetPrev(array), 0u);
  // Removing the element under the cursor unsets the cursor.
  Array_GetFirst(array);
  Array_Remove(array, 1);
  EXPECT_EQ(Array_GetNext(array), 0u);
  Array_Dispose(array);
}

TEST(Array, GetElemAtLeavesTheCursorAndAnswersZeroOutside) {
  Array *array = Make({P, Q, R});
  EXPECT_EQ(Array_GetFirst(array), P);
  EXPECT_EQ(Array_GetElemAt(array, 3), R);
  EXPECT_EQ(Array_GetElemAt(array, 0), 0u);
  EXPECT_EQ(Array_GetElemAt(array, 4), 0u);
  EXPECT_EQ(Array_GetNext(array), Q);
  Array_Dispose(array);
}

TEST(Array, CloneCopiesValuesOnlyOfPlainNonEmptyArrays) {
  Array *plain = Make({P, Q, R});
  Array *copy = Array_Clone(plain);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, plain);
  EXPECT_EQ(Values(copy), (std::vector<uintptr_t>{P, Q, R}));
  EXPECT_EQ(copy->freeProc, nullptr);
  Array *owning = Make({P}, RecordFree);
  Array *empty = Array_New(nullptr);
  EXPECT_EQ(Array_Clone(owning), nullptr);
  EXPECT_EQ(Array_Clone(empty), nullptr);
  EXPECT_EQ(Array_Clone(nullptr), nullptr);
  Array_Dispose(plain);
  Array_Dispose(copy);
  Array_Dispose(empty);
  g_freed.clear();
  Array_Dispose(owning);
  EXPECT_EQ(g_freed, std::vector<uintptr_t>{P});
}

TEST(Array, DisposeFreesValuesFromFirstToLast) {
  g_freed.clear();
  Array *array = Make({P, Q}, RecordFree);
  Array_Add(array, 1, R);
  EXPECT_EQ(Array_Dispose(array), 0);
  EXPECT_EQ(g_freed, (std::vector<uintptr_t>{R, P, Q}));
}

TEST(Array, NullArrayIsRefusedEverywhere) {
  EXPECT_EQ(Array_Add(nullptr, 0, P), -1);
  EXPECT_EQ(Array_Remove(nullptr, 1), -1);
  EXPECT_EQ(Array_ReAddAt(nullptr, 1, 1), -1);
  EXPECT_EQ(Array_GetFirst(nullptr), 0u);
  EXPECT_EQ(Array_GetNext(nullptr), 0u);
  EXPECT_EQ(Array_GetElemAt(nullptr, 1), 0u);
  EXPECT_EQ(Array_GetLen(nullptr), 0);
  EXPECT_EQ(Array_Dispose(nullptr), -1);
}

TEST(Array, ValuesArePointerSized) {
  int target = 0;
  Array *array = Array_New(nullptr);
  Array_Add(array, 0, reinterpret_cast<uintptr_t>(&target));
  EXPECT_EQ(reinterpret_cast<int *>(Array_GetFirst(array)), &target);
  Array_Dispose(array);
}

}  // namespace
