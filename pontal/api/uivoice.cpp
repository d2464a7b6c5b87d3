// Voice commands and keyboard maps. On this platform there is no voice
// driver, and until keyboard maps are read a window has none: handing a
// window over costs nothing.
#include "pontal/api/uivoice.h"

void UIP_uiapi_AddVoiceCommands(uint16_t) {}
