/* The configuration key through the platform's registry. Readers open the key
 * for reading only; writers create it (with its class) when it is missing. */
#include "rpc/rpcconfig.h"

#include <string.h>

#include "platform/winreg.h"

namespace {

/* The key opened for reading, closed when the holder goes. */
struct ReadKey {
  HKEY key = nullptr;
  ReadKey() {
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, RPC_C_CONFIG_KEY, 0, KEY_READ, &key) != ERROR_SUCCESS)
      key = nullptr;
  }
  ~ReadKey() {
    if (key) RegCloseKey(key);
  }
};

/* Runs store on the key created or opened with all access; false when the
 * key cannot be had or store fails. */
template <typename Store>
bool with_write_key(Store store) {
  HKEY key = nullptr;
  char key_class[] = RPC_C_CONFIG_CLASS;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, RPC_C_CONFIG_KEY, 0, key_class, REG_OPTION_NON_VOLATILE,
                      KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return false;
  bool ok = store(key) == ERROR_SUCCESS;
  RegCloseKey(key);
  return ok;
}

}  // namespace

char *rpc__config_read_string(const char *name) {
  /* One buffer per thread, so that two threads reading at once do not
   * overwrite each other's result. */
  static thread_local char buffer[RPC_C_CONFIG_VALUE_MAX];
  ReadKey k;
  if (!k.key) return nullptr;
  DWORD size = sizeof buffer - 1;
  if (RegQueryValueExA(k.key, name, nullptr, nullptr, reinterpret_cast<LPBYTE>(buffer), &size) !=
      ERROR_SUCCESS)
    return nullptr;
  buffer[size] = '\0';  // a value stored without its terminator still ends here
  return buffer[0] ? buffer : nullptr;
}

unsigned32 rpc__config_read_dword(const char *name) {
  ReadKey k;
  if (!k.key) return 0xFFFFFFFFu;
  DWORD value = 0;
  DWORD size = sizeof value;
  if (RegQueryValueExA(k.key, name, nullptr, nullptr, reinterpret_cast<LPBYTE>(&value), &size) !=
          ERROR_SUCCESS ||
      size != sizeof value)
    return 0xFFFFFFFFu;
  return value;
}

int rpc__config_write_string(const char *name, const char *text) {
  if (!text) return -1;
  bool ok = with_write_key([&](HKEY key) {
    return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE *>(text),
                          static_cast<DWORD>(strlen(text) + 1));
  });
  return ok ? 0 : -1;
}

int rpc__config_write_dword(const char *name, unsigned32 value) {
  bool ok = with_write_key([&](HKEY key) {
    DWORD v = value;
    return RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE *>(&v), sizeof v);
  });
  return ok ? 1 : 0;
}
