// The string table of an environment: StringRecords in 2048 buckets by id
// (id modulo 2048), the newest record of a bucket at its head so that the
// newest of two records with one key is found first. Owns the records and
// their texts; the entities that refer to a record by pointer release it
// through DbUnlinkString.
#include "pontal/db/statedb.h"

#include <cstdio>
#include <cstring>

#include "pontal/db/database.h"
#include "pontal/db/errordb.h"
#include "pontal/db/memmgr.h"
#include "pontal/uiapi.h"

namespace {

constexpr char kUnit[] = "statedb";

StringDB *StringsOf(int32_t env) {
  EntDB *db = DbEnv(env);
  return db == nullptr ? nullptr : db->strings;
}

uint32_t BucketOf(int32_t id) { return static_cast<uint32_t>(id) % kStringBuckets; }

StringRecord *FindById(const StringDB *strings, uint32_t rfid, int32_t id) {
  if (id < 0) return nullptr;
  for (StringRecord *record = strings->buckets[BucketOf(id)]; record != nullptr; record = record->next) {
    if (record->id == id && record->resFileId == rfid) return record;
  }
  return nullptr;
}

// The smallest id from 1 upwards that no record of rfid holds.
int32_t FreeId(const StringDB *strings, uint32_t rfid) {
  int32_t id = 1;
  while (FindById(strings, rfid, id) != nullptr) ++id;
  return id;
}

void Insert(StringDB *strings, StringRecord *record) {
  uint32_t bucket = BucketOf(record->id);
  if (bucket > strings->highest) strings->highest = bucket;
  record->next = strings->buckets[bucket];
  strings->buckets[bucket] = record;
  ++strings->count;
}

// Takes a record out of its bucket; false when the bucket does not hold it.
bool Remove(StringDB *strings, StringRecord *record) {
  for (StringRecord **link = &strings->buckets[BucketOf(record->id)]; *link != nullptr;
       link = &(*link)->next) {
    if (*link != record) continue;
    *link = record->next;
    record->next = nullptr;
    --strings->count;
    return true;
  }
  return false;
}

// Takes a record out of the table for an unlink or a re-log. A null record,
// or one this table does not hold (not ours to free), records error 2.
bool TakeOut(int32_t env, StringDB *strings, StringRecord *record) {
  if (record == nullptr) {
    RecordError(env, UIT_ERR_BAD_ARGUMENT, kUnit, __LINE__, 0);
    return false;
  }
  if (!Remove(strings, record)) {
    RecordError(env, UIT_ERR_BAD_ARGUMENT, kUnit, __LINE__, record->id);
    return false;
  }
  return true;
}

void FreeRecord(StringRecord *record) {
  UI_HeapFree(record->text);
  UI_HeapFree(record->name);
  UI_HeapFree(record);
}

// Unlinks every record of rfid that keep() selects.
template <typename Keep>
void UnlinkWhere(int32_t env, uint32_t rfid, Keep select) {
  StringDB *strings = StringsOf(env);
  if (strings == nullptr) return;
  for (StringRecord *&head : strings->buckets) {
    for (StringRecord **link = &head; *link != nullptr;) {
      StringRecord *record = *link;
      if (record->resFileId == rfid && select(record)) {
        *link = record->next;
        --strings->count;
        FreeRecord(record);
      } else {
        link = &record->next;
      }
    }
  }
}

}  // namespace

int32_t AllocStringDB(int32_t env) {
  EntDB *db = DbEnv(env);
  if (db == nullptr) return -1;
  db->strings = static_cast<StringDB *>(UI_HeapAlloc(sizeof(StringDB)));
  return db->strings == nullptr ? -1 : 0;
}

StringRecord *DbLogString(int32_t env, const char *text, uint8_t type, int32_t id, const char *name,
                          uint32_t rfid) {
  StringDB *strings = StringsOf(env);
  if (strings == nullptr) return nullptr;
  auto *record = static_cast<StringRecord *>(UI_HeapAlloc(sizeof(StringRecord)));
  if (record == nullptr) return nullptr;
  record->text = HeapStrdup(text);
  record->name = HeapStrdupNonEmpty(name);
  if ((text != nullptr && record->text == nullptr) ||
      (name != nullptr && *name != '\0' && record->name == nullptr)) {
    FreeRecord(record);
    return nullptr;
  }
  record->type = type;
  record->id = id == 0 ? FreeId(strings, rfid) : id;
  record->resFileId = rfid;
  Insert(strings, record);
  return record;
}

void DbUnlinkString(int32_t env, StringRecord *record) {
  StringDB *strings = StringsOf(env);
  if (strings != nullptr && TakeOut(env, strings, record)) FreeRecord(record);
}

void DbReLogString(int32_t env, StringRecord *record) {
  StringDB *strings = StringsOf(env);
  if (strings == nullptr || !TakeOut(env, strings, record)) return;
  record->id = FreeId(strings, record->resFileId);
  Insert(strings, record);
}

StringRecord *LookupStringById(int32_t env, uint32_t rfid, int32_t id, char *buffer, size_t size) {
  if (buffer != nullptr && size > 0) buffer[0] = '\0';
  StringDB *strings = StringsOf(env);
  if (strings == nullptr) return nullptr;
  StringRecord *record = FindById(strings, rfid, id);
  if (record == nullptr) {
    if (buffer != nullptr) RecordError(env, UIT_ERR_NOT_FOUND, kUnit, __LINE__, id);
    return nullptr;
  }
  if (buffer != nullptr && size > 0 && record->text != nullptr) {
    std::snprintf(buffer, size, "%s", record->text);
  }
  return record;
}

StringRecord *LookupStringByName(int32_t env, uint32_t rfid, const char *name) {
  StringDB *strings = StringsOf(env);
  if (strings == nullptr) return nullptr;
  for (uint32_t bucket = 0; name != nullptr && bucket <= strings->highest; ++bucket) {
    for (StringRecord *record = strings->buckets[bucket]; record != nullptr; record = record->next) {
      if (record->resFileId == rfid && record->name != nullptr && std::strcmp(record->name, name) == 0) {
        return record;
      }
    }
  }
  RecordErrorName(env, UIT_ERR_NOT_FOUND, kUnit, __LINE__, name);
  return nullptr;
}

void DbUnlinkAllStrings(int32_t env, uint32_t rfid) {
  UnlinkWhere(env, rfid, [](const StringRecord *) { return true; });
}

void DbUnlinkAllUserStrings(int32_t env, uint32_t rfid) {
  UnlinkWhere(env, rfid, [](const StringRecord *record) { return record->name != nullptr && record->type != 5; });
}

void DbPrtStringDB(int32_t env) {
  StringDB *strings = StringsOf(env);
  if (strings == nullptr) return;
  std::printf("Stringdb Dump.....................\n");
  std::printf("size= %d used= %d\n\n", static_cast<int>(strings->count), static_cast<int>(strings->highest));
  for (uint32_t bucket = 0; bucket <= strings->highest; ++bucket) {
    for (StringRecord *record = strings->buckets[bucket]; record != nullptr; record = record->next) {
      if (record->text == nullptr) continue;
      std::printf("hash= %-4d id= %-4d type= %-2d rfileid= %-2d text= %s\n", static_cast<int>(bucket),
                  record->id, static_cast<int>(record->type), static_cast<int>(record->resFileId), record->text);
    }
  }
}

const char *UIP_FindStringById(int32_t env, uint32_t rfid, int32_t id) {
  if (rfid == 0 || id == 0) return nullptr;
  StringDB *strings = StringsOf(env);
  if (strings == nullptr) return nullptr;
  StringRecord *record = FindById(strings, rfid, id);
  if (record == nullptr) {
    RecordError(env, UIT_ERR_NOT_FOUND, kUnit, __LINE__, id);
    return nullptr;
  }
  return record->text;
}

const char *UI_uiapi_FindStringById(uint32_t rfid, int32_t id) { return UIP_FindStringById(1, rfid, id); }
