// The string table (StringDB) of an environment: every text of a resource
// file's string file, kept as a StringRecord keyed by (resource-file id,
// string id) and optionally by a name, in 2048 buckets by id.
#ifndef PONTAL_DB_STATEDB_H
#define PONTAL_DB_STATEDB_H

#include <cstddef>
#include <cstdint>

#include "pontal/export.h"

struct StringRecord {
  char *text;            // heap copy
  char *name;            // heap copy, null when the string has none
  uint32_t type;         // 1 ordinary, 5 read for the resource editor
  int32_t id;            // unique per resource file by convention
  uint32_t resFileId;    // resource-file id
  StringRecord *next;    // next record of the same bucket
  // Entity label fields and help blocks that hold this record (wgtutil.h):
  // the last of them to let go unlinks it. 0 for a string no entity holds,
  // which stays until its resource file goes.
  uint32_t holders;
};

inline constexpr uint32_t kStringBuckets = 2048;

struct StringDB {
  StringRecord *buckets[kStringBuckets];
  uint32_t count;        // records
  uint32_t highest;      // highest bucket index ever used
};

// The zeroed table of env (made by AllocEntDB); 0 or -1.
int32_t AllocStringDB(int32_t env);
// Logs a string: id 0 takes the smallest id from 1 upwards that no record of
// that resource file holds; an empty name counts as none. The new record, or
// null when env has no table or memory runs out (the table is then unchanged).
PONTAL_API StringRecord *DbLogString(int32_t env, const char *text, uint8_t type, int32_t id,
                                     const char *name, uint32_t rfid);
// Takes a record out of the table and frees it; error 2 for a null record or
// one the table does not hold (nothing is freed then).
PONTAL_API void DbUnlinkString(int32_t env, StringRecord *record);
// Gives a record of the table the smallest free id of its resource file.
PONTAL_API void DbReLogString(int32_t env, StringRecord *record);
// The newest record of (rfid, id), or null. With a buffer (of size bytes) the
// buffer is emptied first and receives the text, cut to fit, on success; a
// miss then records error 1. Without a buffer a miss is silent.
StringRecord *LookupStringById(int32_t env, uint32_t rfid, int32_t id, char *buffer, size_t size);
// The first record, bucket by bucket, of rfid whose name equals name
// (case-sensitive); a miss records error 1.
StringRecord *LookupStringByName(int32_t env, uint32_t rfid, const char *name);
// Unlinks every record of rfid.
PONTAL_API void DbUnlinkAllStrings(int32_t env, uint32_t rfid);
// Unlinks every record of rfid that has a name and whose type is not 5.
PONTAL_API void DbUnlinkAllUserStrings(int32_t env, uint32_t rfid);
// Debug dump of the table on standard output.
PONTAL_API void DbPrtStringDB(int32_t env);
// The text of (rfid, id) in env, null when either is 0 or nothing is found
// (error 1 then).
PONTAL_API const char *UIP_FindStringById(int32_t env, uint32_t rfid, int32_t id);

#endif
