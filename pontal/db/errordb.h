// The per-environment error list (ErrorDB) and the calls by which toolkit
// functions record their failures.
#ifndef PONTAL_DB_ERRORDB_H
#define PONTAL_DB_ERRORDB_H

#include <cstdint>

#include "pontal/uierror.h"

struct ErrorDB {
  int32_t *codes;
  char **texts;          // heap copies, one per code
  uint16_t recording;    // 0 off (at creation), 1 on
  uint16_t capacity;     // 10 at creation, +10 per growth, at most 65530
  uint16_t count;
};

inline constexpr uint16_t kErrorStep = 10;
inline constexpr uint16_t kErrorCapacityLimit = 65530;

// Creates the environment's list (capacity 10, recording off); 0 or -1.
int32_t AllocErrorDB(int32_t env);
// Grows both arrays by 10 entries; 0, or -1 at the limit or out of memory.
int32_t ReAllocErrorDB(int32_t env);
// Records one error while recording is on; at the capacity limit or out of
// memory the new error replaces the last one.
void AddErrors(int32_t env, int32_t code, const char *text);

// Records code with the text "<unit> <line> <value>" ("%s %d %d"); a value
// of 32 bits, signed or unsigned, is printed as a signed 32-bit number.
void RecordError(int32_t env, int32_t code, const char *unit, int line, int64_t value);
// Records code with the text "<unit> <line> <name>" ("%s %d %s").
void RecordErrorName(int32_t env, int32_t code, const char *unit, int line, const char *name);

// The five list operations for any environment.
void StartRecordingErrors(int32_t env);
void EndRecordingErrors(int32_t env);
void ClearErrors(int32_t env);
void QueryErrors(int32_t env, uint32_t *count);
void GetErrors(int32_t env, ErrorList *list);

#endif
