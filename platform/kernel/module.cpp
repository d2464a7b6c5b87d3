// Module handles. A Linux process carries no modules of this kind: the
// program is the one module there is, and its handle is the address of an
// object of this layer, so it is never null and never another handle.
#include "platform/winbase.h"

namespace {
const char g_program_module = 0;
}  // namespace

HMODULE GetModuleHandleA(LPCSTR name) {
  if (name == nullptr) return reinterpret_cast<HMODULE>(const_cast<char *>(&g_program_module));
  SetLastError(ERROR_MOD_NOT_FOUND);
  return nullptr;
}
