// Property sheets' tab rows. Until tabs are generated into windows no sheet
// has a row to lay out.
#include "pontal/win32/w32ptab.h"

int32_t UIP_PTabRePosition(int32_t, Entno) { return 0; }

void UIP_PTabRePositionPage(int32_t, Entno) {}

int32_t UIP_PTabEditLabel(int32_t, Entno, int32_t, const char *text) { return text != nullptr ? -1 : 0; }

int32_t UIP_PTabPagePlacement(int32_t, Entno) { return 0; }

Entno UIP_PTabFirstVisible(int32_t, Entno) { return 0; }

int32_t UIP_PTabShift(int32_t, Entno) { return 0; }
