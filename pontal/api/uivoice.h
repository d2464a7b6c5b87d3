// Voice commands and keyboard maps of a window, as window initialisation
// hands a window to them.
#ifndef PONTAL_API_UIVOICE_H
#define PONTAL_API_UIVOICE_H

#include <cstdint>

#include "pontal/export.h"

PONTAL_BEGIN_DECLS
// Registers the window's menu items with the voice driver when it is
// present, then reads the keyboard map of the window's resource file.
PONTAL_API void UIP_uiapi_AddVoiceCommands(uint16_t window);
PONTAL_END_DECLS

#endif
