// Voice commands and keyboard maps of a window, as window initialisation
// hands a window to them.
#ifndef PONTAL_API_UIVOICE_H
#define PONTAL_API_UIVOICE_H

#include <cstdint>

#include "pontal/export.h"

// What the voice driver calls when it recognised an item's command: the
// item's Entno; 0.
using VoiceActivateProc = int32_t (*)(uint32_t item);

// The driver's entry "RECO_manage": five words, of which the second to
// fifth may carry a function or a path, so each is pointer-sized.
using RecoManageProc = intptr_t (*)(uintptr_t operation, uintptr_t reserved, uintptr_t function, uintptr_t object,
                                    uintptr_t data);

PONTAL_BEGIN_DECLS
// Registers the window's menu items with the voice driver when it is
// present, then reads the keyboard map of the window's resource file.
PONTAL_API void UIP_uiapi_AddVoiceCommands(uint16_t window);
// One call of the voice driver "mervolt.drv" (loaded from the plug-in
// folder at the first call of the process, never tried again): without a
// function and with data below 1 it hands the driver the vocabulary of
// object's resource file ("<name>.vmf", else "command.vmf", along the
// resource search path; nothing when neither is found); otherwise it passes
// (operation, 0, function, object, data). 0 while the driver is loaded, -1
// when it cannot be.
PONTAL_API int32_t UIP_VoiceDriverCall(uint32_t operation, VoiceActivateProc function, uint32_t object, int32_t data);
PONTAL_END_DECLS

#endif
