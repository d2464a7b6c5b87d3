// The binary resource reader through the load and unload of a resource file.
// The input's first two bytes give the length of the ".txb" file (big-endian,
// cut to what follows); it comes next and the ".rsb" file is the rest.
// Whatever the bytes, a load either fails and leaves nothing behind or
// succeeds and its unload leaves nothing behind.
#include <cstdint>
#include <cstdlib>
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

// Nothing of any file is left: entities, strings, key elements, file slots.
void check_nothing_left() {
  EntDB *db = DbEnv(1);
  for (uint32_t slot = 1; slot <= db->highest; ++slot)
    if (DbKind(1, static_cast<Entno>(slot)) != 0) std::abort();
  if (db->strings->count != 0) std::abort();
  for (uint32_t slot = 1; slot <= db->kyelts->highest; ++slot)
    if (db->kyelts->used[slot] != 0) std::abort();
  for (uint32_t slot = 1; slot <= db->resfiles->highest; ++slot)
    if (db->resfiles->used[slot] != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  plat_setting_set("SCREEN", "headless");
  g_dir = fuzzinput::scratch_path(".bin");
  std::string mk = "mkdir -p '" + g_dir + "'";
  if (std::system(mk.c_str()) != 0) std::abort();
  UI_uiapi_InitEnv();
  UI_uiapi_SetResourceSearchPath(g_dir.c_str(), "american");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 2) return 0;
  size_t txb_size = (static_cast<size_t>(data[0]) << 8) | data[1];
  if (txb_size > size - 2) txb_size = size - 2;
  const uint8_t *txb = data + 2;
  const uint8_t *rsb = txb + txb_size;
  if (!fuzzinput::write_input(g_dir + "/f.txb", txb, txb_size)) return 0;
  if (!fuzzinput::write_input(g_dir + "/f.rsb", rsb, static_cast<size_t>(data + size - rsb))) return 0;
  int32_t id = UI_uiapi_LoadResourceFile("f");
  if (id > 0) {
    // Unloaded as an application file whatever its header says (QV menu
    // files keep their key elements by design).
    DbEnv(1)->resfiles->type[id] = 1;
    if (UI_uiapi_UnloadResourceFile(id) != 0) std::abort();
  }
  check_nothing_left();
  return 0;
}
