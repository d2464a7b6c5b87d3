// The key-element table (KyEltDB) of an environment: the key elements that
// resource files declare with KEY_ELEMENT (a name, an id and four numbers that
// entities refer to by id), in parallel arrays indexed by a 16-bit slot with a
// free list threaded through the id array.
#ifndef PONTAL_DB_KYELTDB_H
#define PONTAL_DB_KYELTDB_H

#include <cstdint>

#include "pontal/export.h"
#include "pontal/uientdb.h"

struct KyEltDB {
  char **name;           // heap text; look-ups skip slots without one
  int32_t *mmn;
  int32_t *mmx;
  int32_t *kcd;
  int32_t *kch;
  int32_t *id;           // while free: the next free slot (0 ends the list)
  uint32_t *rfid;
  uint16_t capacity;     // 10 at creation, +10 per growth, at most 65530
  uint16_t highest;      // highest slot ever used
  uint16_t freeHead;
  uint8_t *used;         // 1 while a slot is handed out: guards against unlinking a free slot
};

inline constexpr uint16_t kKyEltStep = 10;
inline constexpr uint16_t kKyEltCapacityLimit = 65530;

int32_t AllocKyEltDB(int32_t env);
// Grows the table by 10 slots; 0, or -1 at the limit or out of memory.
int32_t ReAllocKyEltDB(int32_t env);
// The next free slot, growing when needed; 0 when none can be had.
uint16_t NextFreeKyElt(int32_t env);
// The lowest slot in use of (rfid, id); 0 and error 1 when none.
uint16_t LookupKyEltById(int32_t env, uint32_t rfid, int32_t id);
// The lowest slot in use of rfid named name (case-sensitive); 0 and error 1.
uint16_t LookupKyEltByName(int32_t env, uint32_t rfid, const char *name);
// Rebuilds the free list as every free slot in ascending order.
void RestoreKyEltDB(int32_t env);
// Hook the text reader calls after reading key elements; does nothing.
int32_t KyEltCreateResources(void);

#endif
