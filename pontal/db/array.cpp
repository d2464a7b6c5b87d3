// The Array: an ordered sequence with 1-based positions, a cursor and an
// optional free routine per element. Elements sit in numbered slots (slot 0 is
// never used) handed out from a free list that grows by 10 slots; the sequence
// order is kept by links between the elements' nodes, so a position is found
// by walking from the first element and a slot gives its node at once.
#include <cstdio>

#include "pontal/db/memmgr.h"

namespace {

constexpr uint32_t kArrayStep = 10;

// Grows the slot arrays by 10; the new slots join the free list in ascending
// order and the first of them becomes its head. False when out of memory (the
// array stays usable at its old size).
bool Array_Grow(Array *array) {
  uint32_t old = array->capacity;
  uint32_t capacity = old + kArrayStep;
  auto *inUse = static_cast<uint32_t *>(UI_HeapReAlloc(array->inUse, capacity * sizeof(uint32_t)));
  if (inUse == nullptr) return false;
  array->inUse = inUse;
  auto *links = static_cast<uint32_t *>(UI_HeapReAlloc(array->links, capacity * sizeof(uint32_t)));
  if (links == nullptr) return false;
  array->links = links;
  auto *nodes = static_cast<ArrayNode **>(UI_HeapReAlloc(array->nodes, capacity * sizeof(ArrayNode *)));
  if (nodes == nullptr) return false;
  array->nodes = nodes;
  for (uint32_t slot = old; slot < capacity; ++slot) {
    inUse[slot] = 0;
    nodes[slot] = nullptr;
    links[slot] = slot + 1 < capacity ? slot + 1 : 0;
  }
  array->capacity = capacity;
  array->freeHead = old;
  return true;
}

// Takes the head of the free list, growing first when it is empty; 0 when out
// of memory.
uint32_t Array_NextFree(Array *array) {
  if (array->freeHead == 0 && !Array_Grow(array)) return 0;
  uint32_t slot = array->freeHead;
  array->freeHead = array->links[slot];
  if (slot > array->highest) array->highest = slot;
  return slot;
}

void ArrayReleaseSlot(Array *array, uint32_t slot) {
  array->inUse[slot] = 0;
  array->links[slot] = array->freeHead;
  array->freeHead = slot;
}

// Takes an element out of the sequence; its slot and node stay.
void ArrayDetach(Array *array, uint32_t slot) {
  ArrayNode *node = array->nodes[slot];
  if (node->prev != 0) array->nodes[node->prev]->next = node->next;
  if (node->next != 0) array->nodes[node->next]->prev = node->prev;
  if (array->head == slot) array->head = node->next;
  if (array->tail == slot) array->tail = node->prev;
  if (array->cursor == slot) array->cursor = 0;
  node->prev = node->next = 0;
  --array->count;
}

void Array_RemoveSlot(Array *array, uint32_t slot) {
  ArrayDetach(array, slot);
  UI_HeapFree(array->nodes[slot]);
  array->nodes[slot] = nullptr;
  ArrayReleaseSlot(array, slot);
}

// The slot of element position (1 .. count).
uint32_t ArraySlotAt(const Array *array, uint32_t position) {
  uint32_t slot = array->head;
  for (uint32_t step = 1; step < position && slot != 0; ++step) slot = array->nodes[slot]->next;
  return slot;
}

// Links a detached slot into the sequence so that it becomes element position
// (1 .. count + 1).
void ArrayAttach(Array *array, uint32_t slot, uint32_t position) {
  ArrayNode *node = array->nodes[slot];
  if (array->count == 0) {
    array->head = array->tail = slot;
  } else if (position == array->count + 1) {
    node->prev = array->tail;
    array->nodes[array->tail]->next = slot;
    array->tail = slot;
  } else if (position == 1) {
    node->next = array->head;
    array->nodes[array->head]->prev = slot;
    array->head = slot;
  } else {
    uint32_t before = ArraySlotAt(array, position - 1);
    ArrayNode *prev = array->nodes[before];
    node->prev = before;
    node->next = prev->next;
    if (prev->next != 0) array->nodes[prev->next]->prev = slot;
    prev->next = slot;
  }
  ++array->count;
}

bool ValidPosition(const Array *array, int32_t position) {
  return position >= 1 && static_cast<uint32_t>(position) <= array->count;
}

uintptr_t ValueAtCursor(const Array *array) {
  return array->cursor == 0 ? 0 : array->nodes[array->cursor]->value;
}

}  // namespace

Array *Array_New(ArrayFreeProc freeProc) {
  auto *array = static_cast<Array *>(UI_HeapAlloc(sizeof(Array)));
  if (array == nullptr) return nullptr;
  array->freeProc = freeProc;
  if (!Array_Grow(array)) {
    Array_Dispose(array);
    return nullptr;
  }
  // Slot 0 is never handed out: the list starts at 1 and slot 9 ends it.
  array->freeHead = 1;
  return array;
}

int32_t Array_Dispose(Array *array) {
  if (array == nullptr) return -1;
  for (uint32_t slot = array->head; slot != 0;) {
    ArrayNode *node = array->nodes[slot];
    slot = node->next;
    if (array->freeProc != nullptr) array->freeProc(node->value);
  }
  for (uint32_t slot = 1; slot <= array->highest && slot < array->capacity; ++slot) {
    UI_HeapFree(array->nodes[slot]);
  }
  UI_HeapFree(array->inUse);
  UI_HeapFree(array->links);
  UI_HeapFree(array->nodes);
  UI_HeapFree(array);
  return 0;
}

int32_t Array_Add(Array *array, int32_t position, uintptr_t value) {
  if (array == nullptr) return -1;
  if (array->count != 0) {
    if (position < 0) {
      std::printf("Invalid log position (%d) in Array_Add\n", position);
      return -1;
    }
    // A position past count + 1 would leave the element outside the sequence.
    if (static_cast<uint32_t>(position) > array->count + 1) return -1;
  }
  uint32_t slot = Array_NextFree(array);
  if (slot == 0) return -1;
  auto *node = static_cast<ArrayNode *>(UI_HeapAlloc(sizeof(ArrayNode)));
  if (node == nullptr) {
    ArrayReleaseSlot(array, slot);
    return -1;
  }
  node->value = value;
  array->nodes[slot] = node;
  array->inUse[slot] = 1;
  uint32_t at = array->count == 0 || position == 0 ? array->count + 1 : static_cast<uint32_t>(position);
  ArrayAttach(array, slot, at);
  return 0;
}

int32_t Array_Remove(Array *array, int32_t position) {
  if (array == nullptr) return -1;
  if (position == 0) {
    for (uint32_t slot = 1; slot <= array->highest; ++slot) {
      if (!array->inUse[slot]) continue;
      if (array->freeProc != nullptr) array->freeProc(array->nodes[slot]->value);
      Array_RemoveSlot(array, slot);
    }
    return 0;
  }
  if (!ValidPosition(array, position)) return -1;
  uint32_t slot = ArraySlotAt(array, static_cast<uint32_t>(position));
  if (array->freeProc != nullptr) array->freeProc(array->nodes[slot]->value);
  Array_RemoveSlot(array, slot);
  return 0;
}

int32_t Array_ReAddAt(Array *array, int32_t from, int32_t to) {
  if (array == nullptr || !ValidPosition(array, from) || !ValidPosition(array, to)) return -1;
  uint32_t slot = ArraySlotAt(array, static_cast<uint32_t>(from));
  // The element only moves: a cursor on it stays on it.
  uint32_t cursor = array->cursor;
  ArrayDetach(array, slot);
  ArrayAttach(array, slot, static_cast<uint32_t>(to));
  array->cursor = cursor;
  return 0;
}

Array *Array_Clone(Array *array) {
  if (array == nullptr || array->freeProc != nullptr || array->count == 0) return nullptr;
  Array *copy = Array_New(nullptr);
  if (copy == nullptr) return nullptr;
  for (uint32_t slot = array->head; slot != 0; slot = array->nodes[slot]->next) {
    if (Array_Add(copy, 0, array->nodes[slot]->value) != 0) {
      Array_Dispose(copy);
      return nullptr;
    }
  }
  return copy;
}

uintptr_t Array_GetElemAt(Array *array, int32_t position) {
  if (array == nullptr || !ValidPosition(array, position)) return 0;
  return array->nodes[ArraySlotAt(array, static_cast<uint32_t>(position))]->value;
}

uintptr_t Array_GetFirst(Array *array) {
  if (array == nullptr) return 0;
  array->cursor = array->head;
  return ValueAtCursor(array);
}

uintptr_t Array_GetLast(Array *array) {
  if (array == nullptr) return 0;
  array->cursor = array->tail;
  return ValueAtCursor(array);
}

uintptr_t Array_GetNext(Array *array) {
  if (array == nullptr || array->cursor == 0) return 0;
  array->cursor = array->nodes[array->cursor]->next;
  return ValueAtCursor(array);
}

uintptr_t Array_GetPrev(Array *array) {
  if (array == nullptr || array->cursor == 0) return 0;
  array->cursor = array->nodes[array->cursor]->prev;
  return ValueAtCursor(array);
}

int32_t Array_GetLen(Array *array) { return array == nullptr ? 0 : static_cast<int32_t>(array->count); }
