// The QV menu layout's process-wide list of mapped groups and its steps
// (see pontal/uimenu.h for the public calls).
#ifndef PONTAL_API_UIQVMENU_H
#define PONTAL_API_UIQVMENU_H

#include <cstdint>

#include "pontal/uiheap.h"

// One entry of the mapped-group list: where the group's start and end
// cursors ended, as fractions of its area's layout box.
struct MappedGroup {
  uint32_t group;
  float startX, startY;
  float endX, endY;
  uint8_t mapped;  // 1 mapped, 0 marked unmapped
};

enum { QV_GROUPS_ADD = 0, QV_GROUPS_UNMAP = 1, QV_GROUPS_PURGE = 2 };

// 0 add an entry, 1 mark the group's first entry unmapped, 2 hide and drop
// every marked group: 0, or -1 for another operation.
int32_t UpdateMappedGroups(int32_t operation, uint32_t group);
// The list (values are MappedGroup*), null before its first use.
Array *GetMappedGroups(void);
// Sets the item's width and height from its measured label.
void CalcQVMenuItemSize(uint16_t area, uint16_t item);
// Places and shows item index of a menu block of a QV data record.
void MapQVMenuItem(int32_t env, int32_t index, const uintptr_t *menu);

#endif
