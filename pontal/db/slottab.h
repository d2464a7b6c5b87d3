// Helpers shared by the side tables of an environment that are sets of
// parallel arrays indexed by a 16-bit slot (key elements, resource files):
// resizing one array with its new part zeroed.
#ifndef PONTAL_DB_SLOTTAB_H
#define PONTAL_DB_SLOTTAB_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "pontal/db/memmgr.h"

// Resizes *array from old_count to new_count entries, zeroing the added ones.
// False when out of memory (the array is then as it was).
template <typename T>
bool ResizeSlotArray(T **array, size_t old_count, size_t new_count) {
  auto *grown = static_cast<T *>(UI_HeapReAlloc(*array, new_count * sizeof(T)));
  if (grown == nullptr) return false;
  if (new_count > old_count) std::memset(static_cast<void *>(grown + old_count), 0, (new_count - old_count) * sizeof(T));
  *array = grown;
  return true;
}

// Resizes every array of a table; false when any of them could not be.
template <typename... T>
bool ResizeSlotArrays(size_t old_count, size_t new_count, T **...arrays) {
  return (ResizeSlotArray(arrays, old_count, new_count) && ...);
}

// Chains slots from .. to - 1 in ascending order through links; the last one
// ends the list.
template <typename Link>
void ChainFreeSlots(Link *links, uint32_t from, uint32_t to) {
  for (uint32_t slot = from; slot < to; ++slot) links[slot] = static_cast<Link>(slot + 1 < to ? slot + 1 : 0);
}

#endif
