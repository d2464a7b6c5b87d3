// The environment of the fuzz targets that load resource files: environment
// 1 started once, its resource search path a scratch folder of the process,
// and the check that a load followed by its unload leaves nothing behind,
// from memory (the fast targets) or through files written back and read
// again (the round-trip targets).
#ifndef FUZZ_FUZZ_ENV_H
#define FUZZ_FUZZ_ENV_H

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_input.h"
#include "platform/plat.h"
#include "pontal/db/database.h"
#include "pontal/db/dbwrite.h"
#include "pontal/db/kyeltdb.h"
#include "pontal/db/rfiledb.h"
#include "pontal/db/statedb.h"
#include "pontal/start/uiinit.h"
#include "pontal/uiapi.h"

namespace fuzzenv {

// Starts environment 1 on a headless screen with the scratch folder named
// by suffix as its search path; the folder.
inline std::string start(const char *suffix) {
  plat_setting_set("SCREEN", "headless");
  std::string dir = fuzzinput::scratch_path(suffix);
  std::string mk = "mkdir -p '" + dir + "'";
  if (std::system(mk.c_str()) != 0) std::abort();
  UI_uiapi_InitEnv();
  UI_uiapi_SetResourceSearchPath(dir.c_str(), "american");
  return dir;
}

inline std::string file_text(const std::string &path) {
  std::string text;
  if (FILE *f = std::fopen(path.c_str(), "rb")) {
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
    std::fclose(f);
  }
  return text;
}

// Unloads id as an application file whatever its header says: QV menu
// files keep their key elements by design, and a file without a type
// cannot be unloaded at all.
inline void unload(int32_t id) {
  DbEnv(1)->resfiles->type[id] = 1;
  if (UI_uiapi_UnloadResourceFile(id) != 0) std::abort();
}

// Writes resource file id as dir/<base>.res, .txt and .dfn; the resource
// and string texts (the header holds names as they are, which the text
// files may not: a name ending in a lone lead byte loses it there).
inline std::string write_back(const std::string &dir, int32_t id, const char *base) {
  const std::string res = dir + "/" + base + ".res", txt = dir + "/" + base + ".txt";
  if (WriteResourceFile(1, static_cast<uint32_t>(id), res.c_str(), txt.c_str()) != 0) std::abort();
  return file_text(res) + file_text(txt);
}

// Aborts when anything is left in environment 1: entities, strings, key
// elements or a file slot.
inline void expect_empty() {
  // The status boxes of failed loads are answered at once and recorded; the
  // record is dropped, so that an input takes back every block it took.
  plat_message_box_forget();
  EntDB *db = DbEnv(1);
  for (uint32_t slot = 1; slot <= db->highest; ++slot)
    if (DbKind(1, static_cast<Entno>(slot)) != 0) std::abort();
  if (db->strings->count != 0) std::abort();
  for (uint32_t slot = 1; slot <= db->kyelts->highest; ++slot)
    if (db->kyelts->name[slot] != nullptr) std::abort();
  for (uint32_t slot = 1; slot <= db->resfiles->highest; ++slot)
    if (db->resfiles->used[slot] != 0) std::abort();
}

// Loads the pair from memory and unloads it again; aborts when anything of
// it is left.
inline void load_unload_memory(const ResMemoryPair &pair) {
  const int32_t id = UIP_LoadResourceMemory(1, "f", &pair);
  if (id > 0) unload(id);
  expect_empty();
}

// Loads the resource file "f" and unloads it again; aborts when anything of
// it is left: entities, strings, key elements or its file slot. A file that
// loads is also written back as "w", and what "w" reads back to must write
// the same files again.
inline void load_unload_check(const std::string &dir) {
  int32_t id = UI_uiapi_LoadResourceFile("f");
  if (id > 0) {
    const std::string first = write_back(dir, id, "w");
    unload(id);
    const int32_t again = UI_uiapi_LoadResourceFile("w");
    if (again <= 0) {
      std::fprintf(stderr, "written files do not read back:\n%s\n", first.c_str());
      std::abort();
    }
    const std::string second = write_back(dir, again, "w2");
    if (second != first) {
      std::fprintf(stderr, "written files read back differently:\n%s\n----\n%s\n", first.c_str(), second.c_str());
      std::abort();
    }
    unload(again);
  }
  expect_empty();
}

}  // namespace fuzzenv

#endif
