// The attribute table of the id-list interface as data for readers outside
// its dispatcher (uiattr.cpp): per id, the kinds the interface itself lets
// through to the accessor and the value form of each direction, so that a
// description of the ids can be checked against the table it describes.
#ifndef PONTAL_API_ATTRTABLE_H
#define PONTAL_API_ATTRTABLE_H

#include <cstdint>
#include <vector>

struct AttrTableEntry {
  uint32_t id;
  // 0: every kind reaches the accessor, which decides; else a mask of
  // 1 << (kind - 200) of the kinds that do.
  uint64_t kinds;
  // The form of the value word in a set and in a get: "int", "text",
  // "copy", "pointer", "rect", "pair", "rgb3", "rgb4", "record", "none"
  // (nothing is read or written), or "refused" when the direction is not
  // offered.
  const char *set;
  const char *get;
};

// Every row, in id order.
std::vector<AttrTableEntry> AttrTableEntries();

#endif
