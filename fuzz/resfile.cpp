// The text resource reader through the load and unload of a resource file:
// the input is split at its first NUL byte into the ".res" and the ".txt"
// file. Whatever the bytes, a load either fails and leaves nothing behind or
// succeeds and its unload leaves nothing behind.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/fuzz_input.h"
#include "platform/plat.h"
#include "pontal/db/database.h"
#include "pontal/db/kyeltdb.h"
#include "pontal/db/rfiledb.h"
#include "pontal/db/statedb.h"
#include "pontal/uiapi.h"

namespace {

std::string g_dir;

void check_empty() {
  EntDB *db = DbEnv(1);
  for (uint32_t slot = 1; slot <= db->highest; ++slot)
    if (DbKind(1, static_cast<Entno>(slot)) != 0) std::abort();
  if (db->strings->count != 0) std::abort();
  for (uint32_t slot = 1; slot <= db->kyelts->highest; ++slot)
    if (db->kyelts->name[slot] != nullptr) std::abort();
  for (uint32_t slot = 1; slot <= db->resfiles->highest; ++slot)
    if (db->resfiles->used[slot] != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  plat_setting_set("ACP", "932");
  plat_setting_set("SCREEN", "headless");
  g_dir = fuzzinput::scratch_path(".dir");
  std::string mk = "mkdir -p '" + g_dir + "'";
  if (std::system(mk.c_str()) != 0) std::abort();
  UI_uiapi_InitEnv();
  UI_uiapi_SetResourceSearchPath(g_dir.c_str(), "american");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const uint8_t *split = static_cast<const uint8_t *>(std::memchr(data, 0, size));
  size_t res_size = split != nullptr ? static_cast<size_t>(split - data) : size;
  const uint8_t *txt = split != nullptr ? split + 1 : data + size;
  size_t txt_size = static_cast<size_t>(data + size - txt);
  if (!fuzzinput::write_input(g_dir + "/f.res", data, res_size)) return 0;
  if (!fuzzinput::write_input(g_dir + "/f.txt", txt, txt_size)) return 0;
  int32_t id = UI_uiapi_LoadResourceFile("f");
  if (id > 0) {
    // Unloaded as an application file whatever its header says: QV menu
    // files keep their key elements by design, and a file without a type
    // cannot be unloaded at all.
    DbEnv(1)->resfiles->type[id] = 1;
    if (UI_uiapi_UnloadResourceFile(id) != 0) std::abort();
  }
  check_empty();
  return 0;
}
