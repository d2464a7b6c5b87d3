// Error recording: the per-environment ErrorDB of error codes and texts, kept
// only while the application has switched recording on, and the UIT_error_
// functions that read it for environment 1. Recording never fails visibly:
// at the capacity limit or out of memory the newest error overwrites the last
// entry.
#include "pontal/db/errordb.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>

#include "pontal/db/database.h"
#include "pontal/db/memmgr.h"

namespace {

ErrorDB *ErrorsOf(int32_t env) {
  EntDB *db = DbEnv(env);
  return db == nullptr ? nullptr : db->errors;
}

}  // namespace

int32_t AllocErrorDB(int32_t env) {
  EntDB *db = DbEnv(env);
  if (db == nullptr) return -1;
  auto *errors = static_cast<ErrorDB *>(UI_HeapAlloc(sizeof(ErrorDB)));
  if (errors == nullptr) return -1;
  errors->codes = static_cast<int32_t *>(UI_HeapAlloc(kErrorStep * sizeof(int32_t)));
  errors->texts = static_cast<char **>(UI_HeapAlloc(kErrorStep * sizeof(char *)));
  if (errors->codes == nullptr || errors->texts == nullptr) {
    UI_HeapFree(errors->codes);
    UI_HeapFree(errors->texts);
    UI_HeapFree(errors);
    return -1;
  }
  errors->capacity = kErrorStep;
  db->errors = errors;
  return 0;
}

int32_t ReAllocErrorDB(int32_t env) {
  ErrorDB *errors = ErrorsOf(env);
  if (errors == nullptr || errors->capacity > kErrorCapacityLimit - kErrorStep) return -1;
  uint16_t capacity = static_cast<uint16_t>(errors->capacity + kErrorStep);
  auto *codes = static_cast<int32_t *>(UI_HeapReAlloc(errors->codes, capacity * sizeof(int32_t)));
  if (codes == nullptr) return -1;
  errors->codes = codes;
  auto *texts = static_cast<char **>(UI_HeapReAlloc(errors->texts, capacity * sizeof(char *)));
  if (texts == nullptr) return -1;
  errors->texts = texts;
  for (uint16_t index = errors->capacity; index < capacity; ++index) {
    codes[index] = 0;
    texts[index] = nullptr;
  }
  errors->capacity = capacity;
  return 0;
}

void AddErrors(int32_t env, int32_t code, const char *text) {
  ErrorDB *errors = ErrorsOf(env);
  if (errors == nullptr || errors->recording == 0) return;
  if (errors->count >= errors->capacity && ReAllocErrorDB(env) != 0) {
    // Full for good: the newest error takes the last entry's place.
    --errors->count;
    HeapFreeText(&errors->texts[errors->count]);
  }
  errors->codes[errors->count] = code;
  errors->texts[errors->count] = HeapStrdup(text == nullptr ? "" : text);
  ++errors->count;
}

void RecordError(int32_t env, int32_t code, const char *unit, int line, int64_t value) {
  ErrorDB *errors = ErrorsOf(env);
  if (errors == nullptr || errors->recording == 0) return;
  // A 32-bit value, signed or not, reads as "%d" prints it (an unsigned id
  // of all ones is -1); only a wider value keeps all its digits.
  if (value >= INT32_MIN && value <= static_cast<int64_t>(UINT32_MAX)) {
    value = static_cast<int32_t>(static_cast<uint32_t>(value));
  }
  char text[96];
  std::snprintf(text, sizeof text, "%s %d %" PRId64, unit, line, value);
  AddErrors(env, code, text);
}

void RecordErrorName(int32_t env, int32_t code, const char *unit, int line, const char *name) {
  ErrorDB *errors = ErrorsOf(env);
  if (errors == nullptr || errors->recording == 0) return;
  char text[512];
  std::snprintf(text, sizeof text, "%s %d %s", unit, line, name == nullptr ? "(null)" : name);
  AddErrors(env, code, text);
}

void StartRecordingErrors(int32_t env) {
  if (ErrorDB *errors = ErrorsOf(env)) errors->recording = 1;
}

void EndRecordingErrors(int32_t env) {
  if (ErrorDB *errors = ErrorsOf(env)) errors->recording = 0;
}

void ClearErrors(int32_t env) {
  ErrorDB *errors = ErrorsOf(env);
  if (errors == nullptr) return;
  for (uint16_t index = 0; index < errors->count; ++index) HeapFreeText(&errors->texts[index]);
  errors->count = 0;
}

void QueryErrors(int32_t env, uint32_t *count) {
  if (count == nullptr) return;
  ErrorDB *errors = ErrorsOf(env);
  *count = errors == nullptr ? 0 : errors->count;
}

void GetErrors(int32_t env, ErrorList *list) {
  if (list == nullptr) return;
  ErrorDB *errors = ErrorsOf(env);
  list->codes = errors == nullptr ? nullptr : errors->codes;
  list->texts = errors == nullptr ? nullptr : errors->texts;
}

void UIT_error_StartRecordingErrors(void) { StartRecordingErrors(1); }
void UIT_error_EndRecordingErrors(void) { EndRecordingErrors(1); }
void UIT_error_ClearErrors(void) { ClearErrors(1); }
void UIT_error_QueryErrors(uint32_t *count) { QueryErrors(1, count); }
void UIT_error_GetErrors(ErrorList *list) { GetErrors(1, list); }
