// Generation of whatever a resource file holds, on the headless screen: the
// input is split at its first NUL byte into the ".res" and the ".txt" file;
// a file that loads has every window generated, shown and painted, the first
// generated entities generated again, and is unloaded. Whatever the values
// reaching the appliers (sizes, colours, fonts, patterns, cursors, labels,
// key elements, nesting), nothing may be read or written outside its
// buffer, and the unload leaves no entity, string and native window behind.
// Seeds: fuzz/corpus/wgtgen
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_env.h"
#include "platform/winuser.h"
#include "pontal/api/uievent.h"
#include "pontal/db/aeutils.h"
#include "pontal/db/wgtrecs.h"
#include "pontal/win32/wgtgen.h"

namespace {

std::string g_dir;
constexpr int kRegenerations = 8;
constexpr uint32_t kMaxEntities = 150;

// Dispatches what generation and showing queued, a bounded number of
// messages so that a window that keeps asking to be painted cannot hang.
void Pump() {
  MSG m;
  for (int i = 0; i < 2000 && PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE); ++i) UIP_dispatch_message(&m);
}

BOOL CALLBACK CountWindow(HWND, LPARAM count) {
  ++*reinterpret_cast<int *>(count);
  return TRUE;
}

int TopLevelWindows() {
  int count = 0;
  EnumWindows(CountWindow, reinterpret_cast<LPARAM>(&count));
  return count;
}

uint32_t Entities() {
  const EntDB *db = DbEnv(1);
  uint32_t count = 0;
  for (uint32_t slot = 1; slot <= db->highest; ++slot) count += DbKind(1, static_cast<Entno>(slot)) != 0 ? 1 : 0;
  return count;
}

bool HoldsWindow(Entno slot) {
  const EntType kind = DbKind(1, slot);
  const WgtRecord *rec = DbRecord(1, slot);
  return rec != nullptr && rec->handle != nullptr && kind != KIND_MENUITEM && kind != KIND_MSEP &&
         kind != KIND_MENUROOT && kind != KIND_SET;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  g_dir = fuzzenv::start(".gen");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const fuzzinput::Split files = fuzzinput::split_at_nul(data, size);
  if (!fuzzinput::write_input(g_dir + "/f.res", files.first, files.firstSize)) return 0;
  if (!fuzzinput::write_input(g_dir + "/f.txt", files.second, files.secondSize)) return 0;
  const int32_t before = TopLevelWindows();
  const int32_t id = UI_uiapi_LoadResourceFile("f");
  // Generation, painting and release of deeply nested windows cost time
  // with every level under the fuzzer's instrumentation: files of more
  // entities than kMaxEntities are only loaded and unloaded.
  if (id > 0 && Entities() > kMaxEntities) {
    fuzzenv::unload(id);
  } else if (id > 0) {
    EntDB *db = DbEnv(1);
    for (uint32_t slot = 1; slot <= db->highest; ++slot) {
      if (DbKind(1, static_cast<Entno>(slot)) != KIND_WINDOW) continue;
      DbGenWindow(1, static_cast<Entno>(slot));
      DbShowWindow(1, static_cast<Entno>(slot));
      Pump();
    }
    // Regenerating an entity regenerates what it holds: a few of them keep
    // the input's time linear in what it holds.
    int regenerated = 0;
    for (uint32_t slot = 1; slot <= db->highest && regenerated < kRegenerations; ++slot)
      if (HoldsWindow(static_cast<Entno>(slot))) {
        ReGenWidget(1, static_cast<Entno>(slot));
        ++regenerated;
      }
    Pump();
    fuzzenv::unload(id);
    Pump();
  }
  fuzzenv::expect_empty();
  if (TopLevelWindows() != before) std::abort();
  return 0;
}
