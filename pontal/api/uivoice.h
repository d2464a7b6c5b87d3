// Voice commands and keyboard maps of a window, as window initialisation
// hands a window to them.
#ifndef PONTAL_API_UIVOICE_H
#define PONTAL_API_UIVOICE_H

#include <cstdint>

#include "pontal/export.h"
#include "pontal/uientdb.h"

// What the voice driver calls when it recognised an item's command: the
// item's Entno; 0.
using VoiceActivateProc = int32_t (*)(uint32_t item);

// The driver's entry "RECO_manage": five words, of which the second to
// fifth may carry a function or a path, so each is pointer-sized.
using RecoManageProc = intptr_t (*)(uintptr_t operation, uintptr_t reserved, uintptr_t function, uintptr_t object,
                                    uintptr_t data);

#endif
