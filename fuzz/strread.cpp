// The string-file reader from memory: whatever the bytes, the strings read
// are all taken out again with their file. The fast twin of the strfile
// target, which also writes the strings back and reads them again.
// Seeds: fuzz/corpus/strfile tests/pontal/db/data
#include <cstdint>
#include <cstdlib>

#include "platform/plat.h"
#include "pontal/db/database.h"
#include "pontal/db/resbuild.h"
#include "pontal/db/statedb.h"
#include "pontal/db/txtfile.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  plat_setting_set("ACP", "932");
  plat_setting_set("SCREEN", "headless");
  UIP_DbInitialize(1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  UIP_SetCurrentResFileId(1);
  if (ReadStringBuffer(1, 1, reinterpret_cast<const char *>(data), size) != 0) std::abort();
  DbUnlinkAllStrings(1, 1);
  if (DbEnv(1)->strings->count != 0) std::abort();
  return 0;
}
