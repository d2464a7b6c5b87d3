// Voice commands: when the voice-recognition driver "mervolt.drv" is in the
// plug-in folder, a window's menu items are registered with it as commands
// of its resource file's vocabulary, and a recognised command activates its
// item. The driver is looked for once per process; without it (the normal
// case) a window costs one failed look-up in the process's first window and
// nothing after. Keyboard maps follow in every case (uikeymap.cpp).
#include "pontal/api/uivoice.h"

#include <string>

#include "platform/winbase.h"
#include "pontal/api/uikeymap.h"
#include "pontal/db/database.h"
#include "pontal/db/rfiledb.h"
#include "pontal/db/uilang.h"
#include "pontal/uiattr.h"
#include "pontal/uievent.h"
#include "pontal/uihmenu.h"
#include "pontal/win32/w32util.h"

namespace {

constexpr int32_t kEnv = 1;
enum : uintptr_t { kRegister = 0, kClose = 1, kVocabulary = 2 };

struct VoiceDriver {
  bool tried = false;         // the one load attempt of the process was made
  HMODULE library = nullptr;
  bool looked = false;        // "RECO_manage" was looked up
  RecoManageProc manage = nullptr;
};
VoiceDriver g_driver;

int32_t ActivateItem(uint32_t item) {
  UI_uiapi_SendObjectActivate(static_cast<int32_t>(item));
  return 0;
}

// The path of a vocabulary found along the resource search path, or empty.
std::string FoundOnPath(const std::string &name) {
  char buffer[UIP_PATH_SIZE];
  const char *path = UIP_FindFileOnPath(name.c_str(), buffer);
  return path != nullptr && *path != '\0' && UIP_win32_IsFileReadable(path) != 0 ? std::string(path) : std::string();
}

std::string ResourceFileName(uint32_t object) {
  const WgtRecord *rec = object <= 0xFFFF ? DbRecord(kEnv, static_cast<Entno>(object)) : nullptr;
  const EntDB *db = DbEnv(kEnv);
  const ResFileDB *files = db != nullptr ? db->resfiles : nullptr;
  if (rec == nullptr || files == nullptr || files->name == nullptr || rec->resFileId > files->highest) return "";
  const char *name = files->name[rec->resFileId];
  return name != nullptr ? name : "";
}

void LoadVocabulary(uint32_t object) {
  std::string path = FoundOnPath(ResourceFileName(object) + ".vmf");
  if (path.empty()) path = FoundOnPath("command.vmf");
  if (!path.empty()) g_driver.manage(kVocabulary, 0, 0, 0, reinterpret_cast<uintptr_t>(path.c_str()));
}

int32_t RegisterNode(HMenuItem *node, void *) {
  if (node->firstChild != nullptr || node->hidden != 0 || node->type == 3) return 0;
  int32_t objectId = 0;
  UI_uiapi_VaGetValues(static_cast<int32_t>(node->object), UI_ATTR_OID, &objectId, 0);
  UIP_VoiceDriverCall(kRegister, ActivateItem, node->object, objectId);
  return 0;
}

}  // namespace

int32_t UIP_VoiceDriverCall(uint32_t operation, VoiceActivateProc function, uint32_t object, int32_t data) {
  if (!g_driver.tried) {
    g_driver.tried = true;
    g_driver.library = LoadLibraryA("mervolt.drv");
  }
  if (g_driver.library == nullptr) return -1;
  if (!g_driver.looked) {
    g_driver.looked = true;
    g_driver.manage = reinterpret_cast<RecoManageProc>(
        reinterpret_cast<void (*)()>(GetProcAddress(g_driver.library, "RECO_manage")));
  }
  if (g_driver.manage == nullptr) return 0;
  try {
    // Only a call without a function asks for the vocabulary: an item whose
    // object id is below 1 is registered like any other.
    if (function == nullptr && data < 1)
      LoadVocabulary(object);
    else
      g_driver.manage(operation, 0, reinterpret_cast<uintptr_t>(function), object,
                      static_cast<uintptr_t>(static_cast<intptr_t>(data)));
  } catch (const std::bad_alloc &) {
  }
  return 0;
}

void UIP_uiapi_AddVoiceCommands(uint16_t window) {
  if (UIP_VoiceDriverCall(kRegister, nullptr, window, 0) == 0) {
    HMenuItem *tree = nullptr;
    UI_uiapi_GetHMenuData(window, &tree);
    if (tree != nullptr) {
      UI_uiapi_IterateHMenu(tree, RegisterNode, nullptr);
      UIP_VoiceDriverCall(kClose, nullptr, 0, 1);
      UI_uiapi_DestroyHMenuData(&tree);
    }
  }
  UIP_ReadKeyMapFile(window);
}
