// The text resource file reader (".res"): reads a resource file and its
// string file into an environment's entity database.
#ifndef PONTAL_DB_DBGEN_H
#define PONTAL_DB_DBGEN_H

#include <cstdint>

#include "pontal/db/database.h"
#include "pontal/export.h"
#include "pontal/uientdb.h"

int16_t ReadResourceText(int32_t env, const char *path);
// The same over size bytes in memory, named name in the errors.
int16_t ReadResourceTextBuffer(int32_t env, const char *data, size_t size, const char *name);
// Reads the file the tokenizer holds: 0 at its end; -1 on a header without
// FILE; kReadCutShort when the file ends inside a record or a list.
inline constexpr int32_t kReadCutShort = -2;
int32_t ParseResourceText(int32_t env);
// Reads one record of kind whose keyword token had *token_kind; the Entno
// built, 0 when none. *token_kind is the kind of the token that ended the
// record (-9999 when the file ended first).
Entno ReadEntityRecordText(int32_t env, int16_t kind, int32_t *token_kind, Entno parent, Entno window);

#endif
