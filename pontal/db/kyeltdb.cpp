// The key-element table of an environment: slots handed out from a free list
// threaded through the id array (freed slots go to its head), growth in steps
// of 10, and look-ups that scan the named slots in ascending order.
#include "pontal/db/kyeltdb.h"

#include <cstring>

#include "pontal/db/database.h"
#include "pontal/db/errordb.h"
#include "pontal/db/slottab.h"

namespace {

constexpr char kUnit[] = "kyeltdb";

KyEltDB *KyEltsOf(int32_t env) {
  EntDB *db = DbEnv(env);
  return db == nullptr ? nullptr : db->kyelts;
}

bool Named(const KyEltDB *table, uint16_t slot) { return table->name[slot] != nullptr; }

// The lowest named slot of rfid that match() accepts, 0 when none.
template <typename Match>
uint16_t FindSlot(const KyEltDB *table, uint32_t rfid, Match match) {
  for (uint32_t slot = 1; slot <= table->highest; ++slot) {
    auto s = static_cast<uint16_t>(slot);
    if (Named(table, s) && table->rfid[s] == rfid && match(s)) return s;
  }
  return 0;
}

}  // namespace

int32_t AllocKyEltDB(int32_t env) {
  EntDB *db = DbEnv(env);
  if (db == nullptr) return -1;
  auto *table = static_cast<KyEltDB *>(UI_HeapAlloc(sizeof(KyEltDB)));
  if (table == nullptr) return -1;
  db->kyelts = table;
  if (ReAllocKyEltDB(env) != 0) {
    db->kyelts = nullptr;
    UI_HeapFree(table);
    return -1;
  }
  table->freeHead = 1;  // slot 0 is never handed out
  return 0;
}

int32_t ReAllocKyEltDB(int32_t env) {
  KyEltDB *table = KyEltsOf(env);
  if (table == nullptr || table->capacity > kKyEltCapacityLimit - kKyEltStep) return -1;
  uint16_t old = table->capacity;
  auto capacity = static_cast<uint16_t>(old + kKyEltStep);
  if (!ResizeSlotArrays(old, capacity, &table->name, &table->used)) return -1;
  if (!ResizeSlotArrays(old, capacity, &table->mmn, &table->mmx, &table->kcd, &table->kch, &table->id)) {
    return -1;
  }
  if (!ResizeSlotArrays(old, capacity, &table->rfid)) return -1;
  ChainFreeSlots(table->id, old, capacity);
  table->capacity = capacity;
  table->freeHead = old;
  return 0;
}

uint16_t NextFreeKyElt(int32_t env) {
  KyEltDB *table = KyEltsOf(env);
  if (table == nullptr) return 0;
  if (table->freeHead == 0 && ReAllocKyEltDB(env) != 0) return 0;
  uint16_t slot = table->freeHead;
  table->freeHead = static_cast<uint16_t>(table->id[slot]);
  table->used[slot] = 1;
  if (slot > table->highest) table->highest = slot;
  return slot;
}

uint16_t DbLogKyElt(int32_t env, int32_t id, const char *name, uint32_t rfid, int32_t mmn, int32_t mmx,
                    int32_t kcd, int32_t kch) {
  KyEltDB *table = KyEltsOf(env);
  if (table == nullptr) return 0;
  if (id == 0) {
    id = 1;
    while (FindSlot(table, rfid, [&](uint16_t s) { return table->id[s] == id; }) != 0) ++id;
  }
  uint16_t slot = NextFreeKyElt(env);
  if (slot == 0) return 0;
  table->name[slot] = HeapStrdupNonEmpty(name);
  table->id[slot] = id;
  table->rfid[slot] = rfid;
  table->mmn[slot] = mmn;
  table->mmx[slot] = mmx;
  table->kcd[slot] = kcd;
  table->kch[slot] = kch;
  return slot;
}

int32_t DbUnlinkKyElt(int32_t env, uint16_t slot) {
  KyEltDB *table = KyEltsOf(env);
  if (table == nullptr) return -1;
  if (slot == 0 || slot > table->highest || !table->used[slot]) {
    RecordError(env, UIT_ERR_BAD_ARGUMENT, kUnit, __LINE__, slot);
    return -1;
  }
  HeapFreeText(&table->name[slot]);
  table->used[slot] = 0;
  table->id[slot] = table->freeHead;
  table->freeHead = slot;
  return 0;
}

uint16_t LookupKyEltById(int32_t env, uint32_t rfid, int32_t id) {
  KyEltDB *table = KyEltsOf(env);
  if (table == nullptr) return 0;
  uint16_t slot = FindSlot(table, rfid, [&](uint16_t s) { return table->id[s] == id; });
  if (slot == 0) RecordError(env, UIT_ERR_NOT_FOUND, kUnit, __LINE__, id);
  return slot;
}

uint16_t LookupKyEltByName(int32_t env, uint32_t rfid, const char *name) {
  KyEltDB *table = KyEltsOf(env);
  if (table == nullptr) return 0;
  uint16_t slot = name == nullptr ? 0 : FindSlot(table, rfid, [&](uint16_t s) {
    return std::strcmp(table->name[s], name) == 0;
  });
  if (slot == 0) RecordErrorName(env, UIT_ERR_NOT_FOUND, kUnit, __LINE__, name);
  return slot;
}

int32_t DbUnlinkAllKyElts(int32_t env, uint32_t rfid) {
  KyEltDB *table = KyEltsOf(env);
  if (table == nullptr) return 0;
  // Key elements logged without a name go too: they belong to the file as
  // much as the named ones.
  for (uint32_t slot = 1; slot <= table->highest; ++slot) {
    auto s = static_cast<uint16_t>(slot);
    if (table->used[s] && table->rfid[s] == rfid) DbUnlinkKyElt(env, s);
  }
  return 0;
}

void RestoreKyEltDB(int32_t env) {
  KyEltDB *table = KyEltsOf(env);
  if (table == nullptr) return;
  // Only free slots are chained, so a table that is not empty after all keeps
  // its key elements.
  uint16_t head = 0;
  for (uint32_t slot = static_cast<uint32_t>(table->capacity) - 1; slot >= 1; --slot) {
    if (table->used[slot]) continue;
    table->id[slot] = head;
    head = static_cast<uint16_t>(slot);
  }
  table->freeHead = head;
}

int32_t KyEltCreateResources(void) { return 0; }
