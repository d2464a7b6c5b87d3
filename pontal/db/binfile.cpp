// The binary resource reader. Reading the binary format is not built yet: a
// binary pair is reported as a file that cannot be read (error 15 naming the
// resource file), so the load that found it fails cleanly instead of reading
// a format it does not know.
#include "pontal/db/binfile.h"

#include "pontal/db/errordb.h"
#include "pontal/db/resbuild.h"

int32_t ReadResourceFileBinary(int32_t env, uint32_t rfid, const char *res_path, const char *txt_path) {
  (void)txt_path;
  UIP_SetCurrentResFileId(rfid);
  RecordErrorName(env, 15, "dbgen", __LINE__, res_path != nullptr ? res_path : "");
  return -1;
}
