// Sliders: a toolkit container holding a trackbar that fills it. The
// application sees a floating-point scale; the trackbar counts whole
// positions from 0, and the container converts between the two.
#ifndef PONTAL_WIN32_W32SLIDER_H
#define PONTAL_WIN32_W32SLIDER_H

#include <cstdint>

#include "platform/windef.h"
#include "pontal/db/database.h"
#include "pontal/export.h"

// A slider's floating-point scale: 13 32-bit words.
typedef struct ScaleInfo {
  float minimum;
  float maximum;
  float step;            // value per trackbar position when above 0
  float hint1, hint2;    // display hints, kept but not read
  char format[16];       // printf format of the value, not read
  int32_t hint3, hint4;  // display hints, kept but not read
  float value;
  float previous;        // value before the last thumb movement
} ScaleInfo;

PONTAL_BEGIN_DECLS
// Creates the slider container at x, y of width x height in parent with its
// record (client data {slot, environment}, hook) and the trackbar filling
// it, vertical for orientation 4. The container, or 0 when the class
// cannot be registered or the container not made.
PONTAL_API HWND UIP_win32_CreateSlider(HWND parent, const uint32_t *clientData, int32_t x, int32_t y,
                                       int32_t width, int32_t height, NfyProc hook, const char *label,
                                       int32_t orientation);
PONTAL_API LRESULT CALLBACK UIP_win32_SliderProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
PONTAL_API LRESULT CALLBACK UIP_win32_SliderTrackProc(HWND track, UINT message, WPARAM wParam, LPARAM lParam);
// 0, or -1 for a null argument or a window without slider record. Setting
// the scale sets the trackbar up: at most 32767 positions, the thumb at the
// value's position when the step is above 0.
PONTAL_API int32_t UIP_win32_SetSliderScaleInfo(HWND window, const ScaleInfo *scale);
PONTAL_API int32_t UIP_win32_GetSliderScaleInfo(HWND window, ScaleInfo *scale);
PONTAL_END_DECLS

#endif
