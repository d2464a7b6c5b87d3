// The resource-file table (ResFileDB) of an environment: one ResFile per
// loaded resource file, in parallel arrays indexed by a 16-bit slot. The slot
// is the resource-file id that every entity and string of the file carries;
// the id number kept in the record is used only by LookupResFileById.
#ifndef PONTAL_DB_RFILEDB_H
#define PONTAL_DB_RFILEDB_H

#include <cstdint>

#include "pontal/export.h"
#include "pontal/uiapi.h"
#include "pontal/uientdb.h"

struct ResFileDB {
  char **name;              // base name without extension
  uint32_t *idnum;          // smallest free number at logging; while free, the next free slot
  uint32_t *type;           // 1 application file, 2 and 3 QV menu files, 0 until read
  uint32_t *reserved;       // stored at logging, read by nothing
  uint32_t *hlk;            // help key
  ResLanguage **language;   // heap record or null
  int32_t *scw;             // design screen width
  int32_t *sch;             // design screen height
  char **lmd;               // date of the last modification "mm/dd/yy", or null
  uint32_t *lfm;            // definitions-header form: 0 C, else Fortran
  char **imageFile;         // path its image file was registered under at load, or null
  uint16_t capacity;        // 50 at creation, +50 per growth, at most 65500
  uint16_t highest;
  uint16_t freeHead;
  uint8_t *used;            // 1 while a slot is handed out
};

inline constexpr uint16_t kResFileStep = 50;
inline constexpr uint16_t kResFileCapacityLimit = 65500;

int32_t AllocResFileDB(int32_t env);
int32_t ReAllocResFileDB(int32_t env);
uint16_t NextFreeResFile(int32_t env);
// The lowest slot in use holding id number idnum; 0 and error 1 when none.
uint16_t LookupResFileById(int32_t env, uint32_t idnum);
// The lowest slot in use named name (case-sensitive); 0 and error 1.
uint16_t LookupResFileByName(int32_t env, const char *name);
void RestoreResFileDB(int32_t env);

#endif
