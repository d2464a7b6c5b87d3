// The environment's start and teardown (the first-load flag and the exit
// functions), and loading and unloading resource files. It sits above every
// layer: the first load sets up the looks, cursors, fonts and event frames,
// and a file's icon images go to the back end. The plain start-up state
// (exit flag, auto-scale mode, defaults file name, version) is the entity
// layer's (pontal/db/uistate.cpp).
//
// A load that fails is undone completely: the entities, strings and key
// elements its reader made and its ResFile slot are removed again, so a
// failed load leaves the environment as it found it (the first-load set-up
// stays: it belongs to the process, not to the file).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/plat.h"
#include "platform/winuser.h"
#include "pontal/api/uievent.h"
#include "pontal/api/uiqvmenu.h"
#include "pontal/db/binfile.h"
#include "pontal/db/database.h"
#include "pontal/db/dbgen.h"
#include "pontal/db/dbnative.h"
#include "pontal/db/errordb.h"
#include "pontal/db/kyeltdb.h"
#include "pontal/db/resbuild.h"
#include "pontal/db/resvals.h"
#include "pontal/db/rfiledb.h"
#include "pontal/db/statedb.h"
#include "pontal/db/txtfile.h"
#include "pontal/db/uilang.h"
#include "pontal/db/uiparse.h"
#include "pontal/db/uistate.h"
#include "pontal/start/uiinit.h"
#include "pontal/uiapi.h"
#include "pontal/uiheap.h"
#include "pontal/win32/lookpref.h"
#include "pontal/win32/w32hash.h"
#include "pontal/win32/w32rsrc.h"
#include "pontal/win32/w32util.h"
#include "pontal/win32/xcompat.h"

namespace {

const char kUnit[] = "uiinit";
constexpr size_t kMaxBaseName = 1023;

bool g_first_load = true;

// The library's exit functions, run when it is unloaded. A plain array: it
// must outlive every static object.
using ExitFn = void (*)();
ExitFn g_exit_table[32];
int g_exit_count = 0;

void UIP_ExitEnvHook() {
  UI_uiapi_ExitEnv();
  UIP_xcompat_CloseDisplay();
  UIP_win32_HashFree();
}

__attribute__((destructor)) void run_exit_table() {
  while (g_exit_count > 0) g_exit_table[--g_exit_count]();
}

void RegisterExit(ExitFn fn) {
  if (g_exit_count < static_cast<int>(sizeof g_exit_table / sizeof g_exit_table[0]))
    g_exit_table[g_exit_count++] = fn;
}

void UIP_FirstLoadSetup() {
  ReadLookPreferences();
  UIP_xcompat_InitLook();
  UIP_LoadStdCursors();
  UIP_CreateNamedFonts();
  char path[UIP_PATH_SIZE];
  UIP_win32_load_resource_file(UIP_FindFileOnPath("iconlib.icn", path));
  UIP_uiapi_push_global_event();
  UIP_uiapi_push_modality(0);
}

bool ReadableBinary(const char *path) {
  FILE *f = plat_fopen(path, "rb");
  if (f == nullptr) return false;
  std::fclose(f);
  return true;
}

std::string Resolved(const std::string &base, const char *extension) {
  char path[UIP_PATH_SIZE];
  return UIP_FindFileOnPath((base + extension).c_str(), path);
}

ResFileDB *ResFiles(int32_t env) {
  EntDB *db = DbEnv(env);
  return db != nullptr ? db->resfiles : nullptr;
}

bool SlotInUse(int32_t env, int32_t id) {
  ResFileDB *rf = ResFiles(env);
  return rf != nullptr && id >= 1 && id <= rf->highest && rf->used[id] != 0;
}

// Deletes the top-level entities of one file found along a chain, those with
// a parent first when asked. They are collected before any is deleted:
// deleting one may delete others of the chain (a window's child windows),
// and its native destruction may run code that changes the chain.
// The first entity of the chain that DeleteChain deletes, 0 when none.
Entno FirstDoomed(int32_t env, const Entno *head, uint32_t rfid, bool only_with_parent) {
  const EntDB *db = DbEnv(env);
  uint32_t steps = 0;
  for (Entno slot = *head; slot != 0 && steps++ < db->capacity;) {
    const WgtRecord *rec = DbRecord(env, slot);
    if (rec == nullptr) break;
    if (rec->resFileId == rfid && (!only_with_parent || rec->parent != 0)) return slot;
    slot = rec->next;
  }
  return 0;
}

void DeleteChain(int32_t env, const Entno *head, uint32_t rfid, bool only_with_parent) {
  std::vector<Entno> doomed;
  EntDB *db = DbEnv(env);
  uint32_t steps = 0;
  try {
    for (Entno slot = *head; slot != 0 && steps++ < db->capacity;) {
      const WgtRecord *rec = DbRecord(env, slot);
      if (rec == nullptr) break;
      if (rec->resFileId == rfid && (!only_with_parent || rec->parent != 0)) doomed.push_back(slot);
      slot = rec->next;
    }
  } catch (const std::bad_alloc &) {
    // No room for the list: take the first one left, from the head each
    // time, until none is.
    for (Entno slot; (slot = FirstDoomed(env, head, rfid, only_with_parent)) != 0;) DeleteEnt(env, slot);
    return;
  }
  // One deleted earlier takes later ones along: those slots read as free
  // (or hold a new entity of another file) by their turn.
  for (const Entno slot : doomed) {
    const WgtRecord *rec = DbRecord(env, slot);
    if (rec != nullptr && rec->resFileId == rfid) DeleteEnt(env, slot);
  }
}

// Every entity left of the file, from the highest slot down.
void DeleteRemaining(int32_t env, uint32_t rfid) {
  EntDB *db = DbEnv(env);
  if (db == nullptr) return;
  for (uint32_t slot = db->highest; slot >= 1; --slot) {
    WgtRecord *rec = DbRecord(env, static_cast<Entno>(slot));
    if (DbKind(env, static_cast<Entno>(slot)) != 0 && rec != nullptr && rec->resFileId == rfid)
      DbDelAny(env, static_cast<Entno>(slot));
  }
}

void RemoveAppContents(int32_t env, uint32_t rfid) {
  EntDB *db = DbEnv(env);
  if (db == nullptr) return;
  DeleteChain(env, &db->firstWindow, rfid, true);
  DeleteChain(env, &db->firstWindow, rfid, false);
  DeleteRemaining(env, rfid);
  DbUnlinkAllStrings(env, rfid);
  DbUnlinkAllKyElts(env, rfid);
}

int32_t UIP_UnloadAppResourceFile(int32_t env, int32_t id) {
  RemoveAppContents(env, static_cast<uint32_t>(id));
  if (env == 2) UIP_DbOptimizeFreeList(env);
  // The image file goes by the path the load registered it under, not by
  // a name made again: the search path may have changed since, and a file
  // of the same base name from another folder is another image file.
  ResFileDB *rf = ResFiles(env);
  if (rf != nullptr && rf->imageFile[id] != nullptr) UIP_win32_free_registered_file(rf->imageFile[id]);
  DbUnlinkResFile(env, static_cast<uint16_t>(id));
  return 0;
}

int32_t UIP_UnloadQVResourceFile(int32_t env, int32_t id) {
  UpdateMappedGroups(QV_GROUPS_PURGE, 0);
  EntDB *db = DbEnv(env);
  uint32_t rfid = static_cast<uint32_t>(id);
  DeleteChain(env, &db->firstQVSysBlock, rfid, false);
  DeleteChain(env, &db->firstQVFunc, rfid, false);
  DeleteChain(env, &db->firstQVBlock, rfid, false);
  DeleteRemaining(env, rfid);
  DbUnlinkAllStrings(env, rfid);
  DbUnlinkResFile(env, static_cast<uint16_t>(id));
  return 0;
}

}  // namespace

int32_t UI_uiapi_InitEnv(void) { return UIP_InitEnv(1); }

int32_t UIP_InitEnv(int32_t env) {
  UIP_xcompat_InitDisplay();
  int32_t result = UIP_DbInitialize(env);
  UI_uiapi_SetDefaultsFileName("pontal.ini");
  UIP_win32_HashInit();
  UIP_SetExitFlag(0);
  RegisterExit(UIP_ExitEnvHook);
  return result;
}

int32_t UI_uiapi_LoadResourceFile(const char *name) { return UIP_LoadResourceFile(1, name); }

namespace {

// Takes a ResFile slot for name and reads the pair into it with read(id),
// which gives 0 or -1; a failed read is undone (error 13 names both files)
// and the slot freed. The slot's id, or -1.
template <class Read>
int32_t LoadPair(int32_t env, const char *name, Read read) {
  if (g_first_load) {
    g_first_load = false;
    UIP_FirstLoadSetup();
  }
  if (name == nullptr || *name == '\0' || std::strlen(name) > kMaxBaseName || DbEnv(env) == nullptr) return -1;
  char language[UIP_LANG_SIZE];
  UIP_GetLanguage(language);
  ResLanguage lang{static_cast<uint32_t>(UIP_GetLanguageCode(language)), language};
  const uint16_t id = DbLogResFile(env, 0, name, 0, 0, 0, 0, 0, 0, &lang, nullptr);
  if (id == 0) return -1;
  std::string res_path, txt_path;
  int32_t result = -1;
  try {
    result = read(id, &res_path, &txt_path);
  } catch (const std::bad_alloc &) {
    // Out of memory inside a reader: a failed read, undone like any other.
    result = -1;
  }
  if (result != 0) {
    RecordErrorName(env, 13, kUnit, __LINE__, res_path.c_str());
    RecordErrorName(env, 13, kUnit, __LINE__, txt_path.c_str());
    RemoveAppContents(env, id);
    DbUnlinkResFile(env, id);
    return -1;
  }
  return id;
}

}  // namespace

int32_t UIP_LoadResourceFile(int32_t env, const char *name) {
  const int32_t id = LoadPair(env, name, [&](uint16_t id, std::string *res_path, std::string *txt_path) {
    const std::string base = name;
    *res_path = Resolved(base, ".rsb");
    *txt_path = Resolved(base, ".txb");
    if (ReadableBinary(res_path->c_str()) && ReadableBinary(txt_path->c_str()))
      return ReadResourceFileBinary(env, id, res_path->c_str(), txt_path->c_str());
    *res_path = Resolved(base, ".res");
    *txt_path = Resolved(base, ".txt");
    return ReadResourceFile(env, id, res_path->c_str(), txt_path->c_str());
  });
  try {
    if (id > 0) {
      const std::string image = Resolved(name, ".icn");
      ResFileDB *rf = ResFiles(env);
      char *kept = HeapStrdup(image.c_str());
      // Without its path kept the image file could never be unregistered:
      // the file then loads without it.
      if (kept != nullptr && UIP_win32_load_resource_file(image.c_str()) > 0)
        rf->imageFile[id] = kept;
      else
        UI_HeapFree(kept);
    }
  } catch (const std::bad_alloc &) {
    // Out of memory: the file loads without its image file.
  }
  return id;
}

int32_t UIP_LoadResourceMemory(int32_t env, const char *name, const ResMemoryPair *pair) {
  if (pair == nullptr) return -1;
  return LoadPair(env, name, [&](uint16_t id, std::string *res_path, std::string *txt_path) -> int32_t {
    *res_path = std::string(name) + (pair->binary ? ".rsb" : ".res");
    *txt_path = std::string(name) + (pair->binary ? ".txb" : ".txt");
    UIP_SetCurrentResFileId(id);
    if (pair->binary) {
      const auto *txt = reinterpret_cast<const unsigned char *>(pair->txt);
      const auto *res = reinterpret_cast<const unsigned char *>(pair->res);
      if (ReadStringBinaryBuffer(env, 1, txt, pair->txtSize, txt_path->c_str()) != 0) return -1;
      return ReadResourceBinaryBuffer(env, res, pair->resSize, res_path->c_str());
    }
    if (ReadStringBuffer(env, 1, pair->txt, pair->txtSize) != 0) return -1;
    return ReadResourceTextBuffer(env, pair->res, pair->resSize, res_path->c_str());
  });
}

int32_t UI_uiapi_UnloadResourceFile(int32_t id) { return UIP_UnloadResourceFile(1, id); }

int32_t UIP_UnloadResourceFile(int32_t env, int32_t id) {
  ResFileDB *rf = ResFiles(env);
  if (rf == nullptr || id < 1 || id > rf->highest) return -1;
  // A slot that is already free (unloaded before) has nothing left to remove.
  if (!SlotInUse(env, id)) return -1;
  switch (rf->type[id]) {
    case 2:
    case 3: return UIP_UnloadQVResourceFile(env, id);
    // An application file, and a file of no known type (no header, an
    // unknown "File Type", a binary file without its type record): it was
    // loaded, so it can be unloaded, and everything it added goes.
    default:
      return UIP_UnloadAppResourceFile(env, id);
  }
}

int32_t UI_uiapi_ReadResourceFileType(const char *name, uint32_t *type) {
  return UIP_ReadResourceFileType(1, name, type);
}

int32_t UIP_ReadResourceFileType(int32_t env, const char *name, uint32_t *type) {
  (void)env;
  if (name == nullptr || *name == '\0' || std::strlen(name) > kMaxBaseName) return -1;
  std::string rsb = Resolved(name, ".rsb");
  if (FILE *f = plat_fopen(rsb.c_str(), "rb")) {
    UIP_InitByteOrder();
    unsigned char head[12];
    size_t n = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    if (n == sizeof head && std::memcmp(head + 6, "TYPE", 4) == 0) {
      if (type != nullptr) *type = UIP_GetBigEndianShort(head, 10);
      return 0;
    }
    return -1;
  }
  std::string res = Resolved(name, ".res");
  FILE *f = plat_fopen(res.c_str(), "r");
  if (f == nullptr) return -1;
  char line[4097];
  int32_t result = -1;
  while (std::fgets(line, sizeof line, f) != nullptr) {
    if (line[0] != ';') continue;
    const char *at = std::strstr(line, "File Type");
    if (at != nullptr) {
      at += 9;
      while (*at == ' ' || *at == '\t') ++at;
      int value = 0;
      if (*at != '\0' && std::sscanf(at, "%d", &value) == 1) {
        if (type != nullptr) *type = static_cast<uint32_t>(value);
        result = 0;
      }
    }
    break;
  }
  std::fclose(f);
  return result;
}

int32_t UI_uiapi_OIT_Work_Around(int32_t value) {
  if (value == 1 || value == 2) return 0;
  RecordError(1, 2, kUnit, __LINE__, value);
  return -1;
}

int32_t UI_uiapi_FileBackup(const char *path) { return UIP_win32_BackupFile(path); }

int32_t UI_uiapi_GetIconSize(int32_t *width, int32_t *height) {
  // The size of a minimised window.
  const auto metrics = DB_NATIVE(1, GetSystemMetrics);
  if (metrics == nullptr) return -1;
  if (width != nullptr) *width = metrics(SM_CXMINIMIZED);
  if (height != nullptr) *height = metrics(SM_CYMINIMIZED);
  return 0;
}
