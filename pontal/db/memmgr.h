// The toolkit's internal heap helpers, beside the public heap functions of
// pontal/uiheap.h.
#ifndef PONTAL_DB_MEMMGR_H
#define PONTAL_DB_MEMMGR_H

#include "pontal/uiheap.h"

// A heap copy of text when it is non-null and non-empty, else null: the rule
// by which records keep names and texts.
char *HeapStrdupNonEmpty(const char *text);

// Frees *text and sets it to null.
void HeapFreeText(char **text);

// Frees every node and the bucket array of a table and leaves it empty with
// its tuning fields kept.
void HashTableClear(UI_hash_table *table);

#endif
