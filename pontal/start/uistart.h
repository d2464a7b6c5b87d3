// The toolkit's start-up wiring (uistart.cpp): fills the tables through
// which the lower layers call the higher ones.
#ifndef PONTAL_START_UISTART_H
#define PONTAL_START_UISTART_H

#include "pontal/export.h"

PONTAL_BEGIN_DECLS
// Registers every layer's table, bottom up. It runs when the library is
// loaded; a static link keeps it by this name (cmake: --undefined).
void UIP_StartWire(void);
PONTAL_END_DECLS

#endif
