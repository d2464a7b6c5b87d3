// Sliders: a toolkit container holding a trackbar that fills it. The
// application sees a floating-point scale; the trackbar counts whole
// positions from 0, and the container converts between the two.
#ifndef PONTAL_WIN32_W32SLIDER_H
#define PONTAL_WIN32_W32SLIDER_H

#include <cstdint>

#include "platform/windef.h"
#include "pontal/db/database.h"
#include "pontal/export.h"
#include "pontal/uiwin32.h"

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

#endif
