// Module handles and the dynamic loader. The program is one module, whose
// handle is the address of an object of this layer, so it is never null and
// never another handle. Further modules are plug-ins loaded with the system
// loader (dlopen). A bare name is looked for only in the folder the setting
// PLUGIN_DIR names, never in the current folder or along the system's search
// path: without the setting no plug-in loads, so a file dropped next to the
// program's data cannot be run as one. An absolute path is loaded as given.
// The rich edit library "RICHED32.DLL" is built in (its class is one of the
// layer's controls): loading it by that bare name gives a module without
// code or entries.
#include <dlfcn.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <strings.h>
#include <vector>

#include "platform/plat.h"
#include "platform/winbase.h"

namespace {

const char g_program_module = 0;
constexpr char kRichEditLibrary[] = "RICHED32.DLL";

// One loaded plug-in; its address is its module handle.
struct Module {
  std::string name;  // the file name without folders, as GetModuleHandleA matches it
  void *library;     // dlopen handle; null for a built-in library
  int references;    // LoadLibraryA calls not yet matched by FreeLibrary
};

std::mutex &modules_lock() {
  static std::mutex m;
  return m;
}

std::vector<std::unique_ptr<Module>> &modules() {
  static std::vector<std::unique_ptr<Module>> list;
  return list;
}

HMODULE program() { return reinterpret_cast<HMODULE>(const_cast<char *>(&g_program_module)); }

// The name with "\" as "/", and the part behind the last "/".
std::string unified(const char *name) {
  std::string s(name);
  for (char &c : s)
    if (c == '\\') c = '/';
  return s;
}

std::string base_name(const std::string &path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a name stands for: an absolute path as it is, a bare name in the
// plug-in folder; empty when the name cannot be loaded from anywhere.
std::string file_of(const std::string &name) {
  if (!name.empty() && name[0] == '/') return name;
  if (name.find('/') != std::string::npos) return "";
  const char *folder = plat_setting_get("PLUGIN_DIR", nullptr);
  if (folder == nullptr || *folder == '\0') return "";
  std::string path(folder);
  if (path.back() != '/') path += '/';
  return path + name;
}

// Module names compare as file names do on the system stood in for: without
// regard to letter case.
Module *find_by_name(const std::string &name) {
  for (auto &m : modules())
    if (strcasecmp(m->name.c_str(), name.c_str()) == 0) return m.get();
  return nullptr;
}

Module *find_by_handle(HMODULE handle) {
  for (auto &m : modules())
    if (reinterpret_cast<HMODULE>(m.get()) == handle) return m.get();
  return nullptr;
}

}  // namespace

HMODULE GetModuleHandleA(LPCSTR name) {
  if (name == nullptr) return program();
  std::lock_guard<std::mutex> guard(modules_lock());
  if (Module *m = find_by_name(base_name(unified(name)))) return reinterpret_cast<HMODULE>(m);
  SetLastError(ERROR_MOD_NOT_FOUND);
  return nullptr;
}

HMODULE LoadLibraryA(LPCSTR name) {
  if (name == nullptr || *name == '\0') {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const std::string given = unified(name);
  if (strcasecmp(given.c_str(), kRichEditLibrary) == 0) {
    std::lock_guard<std::mutex> guard(modules_lock());
    if (Module *m = find_by_name(given); m != nullptr && m->library == nullptr) {
      ++m->references;
      return reinterpret_cast<HMODULE>(m);
    }
    modules().push_back(std::make_unique<Module>(Module{kRichEditLibrary, nullptr, 1}));
    return reinterpret_cast<HMODULE>(modules().back().get());
  }
  const std::string path = file_of(given);
  if (path.empty()) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  void *library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  std::lock_guard<std::mutex> guard(modules_lock());
  for (auto &m : modules()) {
    if (m->library == library) {
      // The loader counts its own references: each load is matched by one
      // dlclose when the module is freed.
      ++m->references;
      return reinterpret_cast<HMODULE>(m.get());
    }
  }
  modules().push_back(std::make_unique<Module>(Module{base_name(path), library, 1}));
  return reinterpret_cast<HMODULE>(modules().back().get());
}

BOOL FreeLibrary(HMODULE module) {
  if (module == program()) return TRUE;
  std::lock_guard<std::mutex> guard(modules_lock());
  Module *m = find_by_handle(module);
  if (m == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (m->library != nullptr) dlclose(m->library);
  if (--m->references == 0) {
    auto &list = modules();
    for (auto it = list.begin(); it != list.end(); ++it) {
      if (it->get() == m) {
        list.erase(it);
        break;
      }
    }
  }
  return TRUE;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
  // Entries by ordinal (a "name" below 0x10000) are not offered.
  if (name == nullptr || reinterpret_cast<uintptr_t>(name) < 0x10000) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  std::lock_guard<std::mutex> guard(modules_lock());
  Module *m = find_by_handle(module);
  if (m == nullptr) {
    SetLastError(module == program() ? ERROR_PROC_NOT_FOUND : ERROR_INVALID_HANDLE);
    return nullptr;
  }
  void *entry = m->library != nullptr ? dlsym(m->library, name) : nullptr;
  if (entry == nullptr) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<FARPROC>(entry);
}

DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size) {
  if (module != nullptr && module != program()) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  if (buffer == nullptr || size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  // The program's file is the one the process runs.
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) {
    buffer[0] = '\0';
    SetLastError(ERROR_FILE_NOT_FOUND);
    return 0;
  }
  const auto length = static_cast<DWORD>(n);
  if (length >= size) {
    std::memcpy(buffer, path, size - 1);
    buffer[size - 1] = '\0';
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  std::memcpy(buffer, path, length);
  buffer[length] = '\0';
  return length;
}
