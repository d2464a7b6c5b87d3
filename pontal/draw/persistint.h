// The record list of the persistence store as its two halves share it: the
// store itself (uipersist.cpp) and the toolbar layout record (persisttb.cpp).
#ifndef PONTAL_DRAW_PERSISTINT_H
#define PONTAL_DRAW_PERSISTINT_H

#include <cstdint>

#include "pontal/uihmenu.h"
#include "pontal/uipersist.h"

struct PersistRecord {
  int32_t id;          // sign-extended from the image's 16 bits
  uint32_t length;     // bytes of data
  uint32_t owned;      // 1: data is the record's own heap block; 0: it lies in the loaded body
  uint8_t *data;
  void *decoded;       // id -4: every PersistToolbarEntry array built from it, newest first
  PersistRecord *next;
};

uint32_t UIP_PersistLe16(const uint8_t *p);
uint32_t UIP_PersistLe32(const uint8_t *p);
// Gives record (a new one at the head of *list when null) the owned data,
// freeing what it held: false (nothing changed) when no node can be made.
bool UIP_PersistAdopt(PersistRecord **list, PersistRecord *record, int32_t id, uint8_t *data, uint32_t length);
// The first store's first record of id, its record list, its image version.
PersistRecord *UIP_PersistFirstRecord(int32_t id);
PersistRecord **UIP_PersistRecordList();
uint32_t UIP_PersistVersion();
// The width and height of the screen stored places are checked against.
void UIP_PersistScreenSize(int32_t *width, int32_t *height);

// The toolbar layout record (-4).
void *UIP_PersistGetToolbars(const HMenuItem *reference);
int32_t UIP_PersistPutToolbars();
void UIP_PersistFreeDecoded(PersistRecord *record);

#endif
