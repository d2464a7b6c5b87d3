// Named value look-ups: resource files name colours, cursors, patterns,
// fonts, button kinds, choice-box styles, slider orientations and
// accelerator keys by small indexes into the toolkit's named value tables
// (resvals.h); generation and the appliers turn them into native values
// here. A colour's pixel is made on first use and kept in its row.
//
// An index outside its table never reads past it: the look-up gives row 0
// and records error 33 (invalid value) in environment env.
#ifndef PONTAL_WIN32_WGTLOOKUP_H
#define PONTAL_WIN32_WGTLOOKUP_H

#include <cstdint>

#include "platform/windef.h"
#include "pontal/db/resvals.h"
#include "pontal/export.h"
#include "pontal/uiwin32.h"

// The row index of the table selector names, or row 0 with error 33 in
// env for an index outside it; null only for a selector without a table.
const ResVal *UIP_wgtgen_Row(int32_t env, int32_t selector, int32_t index);
// The value word of that row (0 without table).
uint32_t UIP_wgtgen_Value(int32_t env, int32_t selector, int32_t index);

// Selectors this back end reads besides those named in resvals.h.
enum {
  RESVALS_SLIDER_ORIENTATIONS = 32,
  RESVALS_ACCEL_KEYS = 33,
  RESVALS_ACCEL_MODIFIERS = 34
};

#endif
