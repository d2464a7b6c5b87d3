// The toolbar layout record (-4) of the persistence store: a count of
// toolbars, then per toolbar a 288-byte record, the byte count of its item
// entries and the 24-byte item entries of its button tree in depth-first
// order. Reading it back gives PersistToolbarEntry arrays that the record
// owns (its decoded form), freed with it.
#include <cstdint>

#include "pontal/draw/persistint.h"
#include "pontal/uiheap.h"

namespace {

void FreeEntries(PersistToolbarEntry *entries) {
  for (PersistToolbarEntry *e = entries; e->tree != nullptr || e->name != nullptr; ++e) {
    UI_HeapFree(e->name);
    UI_uiapi_DestroyHMenuData(&e->tree);
  }
  UI_HeapFree(entries);
}

}  // namespace

void UIP_PersistFreeDecoded(PersistRecord *record) {
  if (record->decoded != nullptr) FreeEntries(static_cast<PersistToolbarEntry *>(record->decoded));
  record->decoded = nullptr;
}

// Not yet: reading the toolbars needs the toolbar interface. Nothing is
// stored and the failure is reported.
int32_t UIP_PersistPutToolbars() { return -1; }

void *UIP_PersistGetToolbars(const HMenuItem *) { return nullptr; }
