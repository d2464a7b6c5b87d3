// The binary resource and string files (".rsb", ".txb").
#ifndef PONTAL_DB_BINFILE_H
#define PONTAL_DB_BINFILE_H

#include <cstdint>

#include "pontal/export.h"

PONTAL_BEGIN_DECLS
// Reads a binary pair as resource file rfid: 0, or -1 when it cannot be read.
PONTAL_API int32_t ReadResourceFileBinary(int32_t env, uint32_t rfid, const char *res_path, const char *txt_path);
PONTAL_END_DECLS

#endif
