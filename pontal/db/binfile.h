// The binary resource and string files (".rsb", ".txb"): big-endian files
// that carry the same records, attribute codes, blocks and strings as the
// text pair. The toolkit reads them; it never writes them.
#ifndef PONTAL_DB_BINFILE_H
#define PONTAL_DB_BINFILE_H

#include <cstdint>

#include "pontal/db/database.h"
#include "pontal/export.h"
#include "pontal/uientdb.h"

// The steps of ReadResourceFileBinary. The string file's strings get type
// mode; its fourth argument is not used. 0, or -1 as above.
int16_t ReadStringFileBinary(int32_t env, int32_t mode, const char *path, int32_t unused);
int16_t ReadResourceBinary(int32_t env, const char *path);
// The same over size bytes in memory, named name in the format error.
int16_t ReadStringBinaryBuffer(int32_t env, int32_t mode, const unsigned char *data, size_t size,
                               const char *name);
int16_t ReadResourceBinaryBuffer(int32_t env, const unsigned char *data, size_t size, const char *name);
// Reads the attributes of one record of kind from buffer[*offset] (just
// behind its token) up to valid bytes, and builds it under parent and
// window (kind 0 builds nothing). 0: built, *entity is the Entno (0 when
// nothing was made) and *offset the next token; 1: the record goes on past
// valid (nothing is applied, *offset unchanged); 2: a format error.
int32_t ReadEntityRecordBinary(int32_t env, const unsigned char *buffer, int32_t *offset, int32_t valid,
                               Entno parent, Entno window, int16_t kind, Entno *entity);

#endif
