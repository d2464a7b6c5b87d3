// Sliders. Until their window class is built no window has a slider's
// scale record.
#include "pontal/win32/w32slider.h"

static_assert(sizeof(ScaleInfo) == 13 * 4, "a scale record is 13 words");

int32_t UIP_win32_SetSliderScaleInfo(HWND, const ScaleInfo *) { return -1; }
int32_t UIP_win32_GetSliderScaleInfo(HWND, ScaleInfo *) { return -1; }
