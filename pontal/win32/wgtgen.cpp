// Generation of windows. Until it is built a window entity stays without
// native window.
#include "pontal/win32/wgtgen.h"

void DbGenWindow(int32_t, Entno) {}

void DbShowWindow(int32_t, Entno) {}
