/* Sliders, as the rest of the toolkit asks about them: the scale record
 * copied in and out. */
#ifndef PONTAL_WIN32_W32SLIDER_H
#define PONTAL_WIN32_W32SLIDER_H

#include <stdint.h>

#include "platform/windef.h"
#include "pontal/export.h"

/* A slider's floating-point scale: 13 32-bit words. */
typedef struct ScaleInfo {
  float minimum;
  float maximum;
  float step;            /* value per trackbar position when above 0 */
  float hint1, hint2;    /* display hints, kept but not read */
  char format[16];       /* printf format of the value, not read */
  int32_t hint3, hint4;  /* display hints, kept but not read */
  float value;
  float previous;        /* value before the last thumb movement */
} ScaleInfo;

PONTAL_BEGIN_DECLS
/* 0, or -1 for a null argument or a window without slider record. */
PONTAL_API int32_t UIP_win32_SetSliderScaleInfo(HWND window, const ScaleInfo *scale);
PONTAL_API int32_t UIP_win32_GetSliderScaleInfo(HWND window, ScaleInfo *scale);
PONTAL_END_DECLS

#endif
