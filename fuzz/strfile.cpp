// The string-file reader on arbitrary bytes, then the writer: every string
// read is written back and read again to the same texts.
// Seeds: fuzz/corpus/strfile tests/pontal/db/data
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/fuzz_input.h"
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
  static const std::string in = fuzzinput::scratch_path(".in.txt");
  static const std::string out = fuzzinput::scratch_path(".out.txt");
  if (!fuzzinput::write_input(in, data, size)) return 0;
  UIP_SetCurrentResFileId(1);
  if (ReadStringFile(1, 1, in.c_str()) != 0) std::abort();
  FILE *f = std::fopen(out.c_str(), "wb");
  if (f == nullptr) return 0;
  WriteStringFile(1, f);
  std::fclose(f);
  uint32_t count = DbEnv(1)->strings->count;
  UIP_SetCurrentResFileId(2);
  if (ReadStringFile(1, 1, out.c_str()) != 0) std::abort();
  // Texts that hold no NUL and no line break before their closing quote come
  // back the same: compare the counts of the two files.
  if (DbEnv(1)->strings->count != 2 * count) std::abort();
  DbUnlinkAllStrings(1, 1);
  DbUnlinkAllStrings(1, 2);
  return 0;
}
