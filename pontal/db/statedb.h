// The string table (StringDB) of an environment: every text of a resource
// file's string file, kept as a StringRecord keyed by (resource-file id,
// string id) and optionally by a name, in 2048 buckets by id.
#ifndef PONTAL_DB_STATEDB_H
#define PONTAL_DB_STATEDB_H

#include <cstddef>
#include <cstdint>

#include "pontal/export.h"
#include "pontal/uientdb.h"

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
// The newest record of (rfid, id), or null. With a buffer (of size bytes) the
// buffer is emptied first and receives the text, cut to fit, on success; a
// miss then records error 1. Without a buffer a miss is silent.
StringRecord *LookupStringById(int32_t env, uint32_t rfid, int32_t id, char *buffer, size_t size);
// The first record, bucket by bucket, of rfid whose name equals name
// (case-sensitive); a miss records error 1.
StringRecord *LookupStringByName(int32_t env, uint32_t rfid, const char *name);

#endif
