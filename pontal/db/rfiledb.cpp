// The resource-file table of an environment: one ResFile per loaded file in
// parallel arrays, slots handed out from a free list threaded through the id
// number array (freed slots go to its head), growth in steps of 50. The slot
// is the resource-file id of the rest of the toolkit; the id number (the
// smallest free one at logging) serves LookupResFileById only.
#include "pontal/db/rfiledb.h"

#include <cstring>

#include "platform/crt.h"
#include "pontal/db/database.h"
#include "pontal/db/errordb.h"
#include "pontal/db/slottab.h"

namespace {

constexpr char kUnit[] = "rfiledb";

ResFileDB *ResFilesOf(int32_t env) {
  EntDB *db = DbEnv(env);
  return db == nullptr ? nullptr : db->resfiles;
}

template <typename Match>
uint16_t FindSlot(const ResFileDB *table, Match match) {
  for (uint32_t slot = 1; slot <= table->highest; ++slot) {
    auto s = static_cast<uint16_t>(slot);
    if (table->name[s] != nullptr && match(s)) return s;
  }
  return 0;
}

bool IdNumberTaken(const ResFileDB *table, uint32_t idnum) {
  for (uint32_t slot = 1; slot <= table->highest; ++slot) {
    if (table->used[slot] && table->idnum[slot] == idnum) return true;
  }
  return false;
}

ResLanguage *CopyLanguage(const ResLanguage *language) {
  if (language == nullptr) return nullptr;
  auto *copy = static_cast<ResLanguage *>(UI_HeapAlloc(sizeof(ResLanguage)));
  if (copy == nullptr) return nullptr;
  copy->code = language->code;
  copy->name = HeapStrdupNonEmpty(language->name);
  return copy;
}

void FreeLanguage(ResLanguage **language) {
  if (*language == nullptr) return;
  UI_HeapFree((*language)->name);
  UI_HeapFree(*language);
  *language = nullptr;
}

}  // namespace

int32_t AllocResFileDB(int32_t env) {
  EntDB *db = DbEnv(env);
  if (db == nullptr) return -1;
  auto *table = static_cast<ResFileDB *>(UI_HeapAlloc(sizeof(ResFileDB)));
  if (table == nullptr) return -1;
  db->resfiles = table;
  if (ReAllocResFileDB(env) != 0) {
    db->resfiles = nullptr;
    UI_HeapFree(table);
    return -1;
  }
  table->freeHead = 1;  // slot 0 is never handed out
  return 0;
}

int32_t ReAllocResFileDB(int32_t env) {
  ResFileDB *table = ResFilesOf(env);
  if (table == nullptr || table->capacity > kResFileCapacityLimit - kResFileStep) return -1;
  uint16_t old = table->capacity;
  auto capacity = static_cast<uint16_t>(old + kResFileStep);
  if (!ResizeSlotArrays(old, capacity, &table->name, &table->lmd, &table->imageFile) ||
      !ResizeSlotArrays(old, capacity, &table->idnum, &table->type, &table->reserved, &table->hlk, &table->lfm) ||
      !ResizeSlotArrays(old, capacity, &table->scw, &table->sch) ||
      !ResizeSlotArrays(old, capacity, &table->language) || !ResizeSlotArrays(old, capacity, &table->used)) {
    return -1;
  }
  ChainFreeSlots(table->idnum, old, capacity);
  table->capacity = capacity;
  table->freeHead = old;
  return 0;
}

uint16_t NextFreeResFile(int32_t env) {
  ResFileDB *table = ResFilesOf(env);
  if (table == nullptr) return 0;
  if (table->freeHead == 0 && ReAllocResFileDB(env) != 0) return 0;
  uint16_t slot = table->freeHead;
  table->freeHead = static_cast<uint16_t>(table->idnum[slot]);
  table->used[slot] = 1;
  if (slot > table->highest) table->highest = slot;
  return slot;
}

uint16_t DbLogResFile(int32_t env, uint32_t idnum, const char *name, uint32_t type, uint32_t reserved,
                      uint32_t hlk, int32_t scw, int32_t sch, uint32_t lfm, const ResLanguage *language,
                      const char *date) {
  ResFileDB *table = ResFilesOf(env);
  if (table == nullptr) return 0;
  if (idnum == 0) {
    idnum = 1;
    while (IdNumberTaken(table, idnum)) ++idnum;
  }
  uint16_t slot = NextFreeResFile(env);
  if (slot == 0) return 0;
  table->name[slot] = HeapStrdupNonEmpty(name);
  table->idnum[slot] = idnum;
  table->type[slot] = type;
  table->reserved[slot] = reserved;
  table->hlk[slot] = hlk;
  table->scw[slot] = scw;
  table->sch[slot] = sch;
  table->lfm[slot] = lfm;
  table->language[slot] = CopyLanguage(language);
  table->lmd[slot] = HeapStrdupNonEmpty(date);
  return slot;
}

int32_t DbUnlinkResFile(int32_t env, uint16_t slot) {
  ResFileDB *table = ResFilesOf(env);
  if (table == nullptr) return -1;
  if (slot == 0 || slot > table->highest || !table->used[slot]) {
    RecordError(env, UIT_ERR_BAD_ARGUMENT, kUnit, __LINE__, slot);
    return -1;
  }
  HeapFreeText(&table->name[slot]);
  HeapFreeText(&table->lmd[slot]);
  HeapFreeText(&table->imageFile[slot]);
  FreeLanguage(&table->language[slot]);
  table->used[slot] = 0;
  table->idnum[slot] = table->freeHead;
  table->freeHead = slot;
  return 0;
}

uint16_t LookupResFileById(int32_t env, uint32_t idnum) {
  ResFileDB *table = ResFilesOf(env);
  if (table == nullptr) return 0;
  uint16_t slot = FindSlot(table, [&](uint16_t s) { return table->idnum[s] == idnum; });
  if (slot == 0) RecordError(env, UIT_ERR_NOT_FOUND, kUnit, __LINE__, idnum);
  return slot;
}

uint16_t LookupResFileByName(int32_t env, const char *name) {
  ResFileDB *table = ResFilesOf(env);
  if (table == nullptr) return 0;
  uint16_t slot =
      name == nullptr ? 0 : FindSlot(table, [&](uint16_t s) { return std::strcmp(table->name[s], name) == 0; });
  if (slot == 0) RecordErrorName(env, UIT_ERR_NOT_FOUND, kUnit, __LINE__, name);
  return slot;
}

int32_t DbUnlinkAllResFiles(int32_t env) {
  ResFileDB *table = ResFilesOf(env);
  if (table == nullptr) return 0;
  for (uint32_t slot = 1; slot <= table->highest; ++slot) {
    if (table->used[slot]) DbUnlinkResFile(env, static_cast<uint16_t>(slot));
  }
  return 0;
}

void RestoreResFileDB(int32_t env) {
  ResFileDB *table = ResFilesOf(env);
  if (table == nullptr) return;
  uint16_t head = 0;
  for (uint32_t slot = static_cast<uint32_t>(table->capacity) - 1; slot >= 1; --slot) {
    if (table->used[slot]) continue;
    table->idnum[slot] = head;
    head = static_cast<uint16_t>(slot);
  }
  table->freeHead = head;
}

void DbSetResFileDate(int32_t env, uint16_t slot) {
  ResFileDB *table = ResFilesOf(env);
  if (table == nullptr) return;
  if (slot == 0 || slot > table->highest || !table->used[slot]) {
    RecordError(env, UIT_ERR_BAD_ARGUMENT, kUnit, __LINE__, slot);
    return;
  }
  char today[16];
  _strdate(today);
  HeapFreeText(&table->lmd[slot]);
  table->lmd[slot] = HeapStrdup(today);
}

const ResLanguage *UI_uiapi_GetResFileLanguage(uint32_t rfid) {
  ResFileDB *table = ResFilesOf(1);
  if (table == nullptr || rfid == 0 || rfid > table->highest || !table->used[rfid]) return nullptr;
  return table->language[rfid];
}
