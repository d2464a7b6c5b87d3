// The two settings the toolbar manager keeps for every managed toolbar and
// the persistence store saves under id -5: the quick-help (tips) switch and
// the button size. The manager sets them; until it does both are 0 (a
// button size of 0 is taken as 24 by the manager).
#ifndef PONTAL_DRAW_UITBMOPT_H
#define PONTAL_DRAW_UITBMOPT_H

#include <cstdint>

#include "pontal/export.h"
#include "pontal/uientdb.h"

// Stores both settings (the manager, when its dialog changes them).
void UIP_SetToolbarManagerOptions(int32_t tips, int32_t buttonSize);

#endif
