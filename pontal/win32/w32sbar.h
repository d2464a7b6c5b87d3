/* Scroll bars of the native back end: a toolkit container holding one
 * system ScrollBar. */
#ifndef PONTAL_WIN32_W32SBAR_H
#define PONTAL_WIN32_W32SBAR_H

#include <stdint.h>

/* The container's extension: the range, position and step (the step is
 * both the line and the page increment). Released with free. */
struct ScrollBarInfo {
  int32_t minimum;
  int32_t maximum;
  int32_t position;
  int32_t step;
};

#endif
