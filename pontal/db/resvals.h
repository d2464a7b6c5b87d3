/* The named value tables: every colour, fill pattern, cursor, font and option
 * word that an entity stores as a small number, with its display-name string
 * id, its keyword and, for colours, cursors and fonts, the graphics object
 * that stands for it.
 *
 * Thirty-nine tables are reached by selectors 1 to 40 (7 names none) through
 * UIP_GetResValsInfo. The rows are static data; only the object fields (made
 * once per process by UIP_InitResVals, colour pixels on first use) and the
 * font names (heap copies) change, and nothing releases them. */
#ifndef PONTAL_DB_RESVALS_H
#define PONTAL_DB_RESVALS_H

#include <stdint.h>

#include "pontal/export.h"
#include "pontal/uientdb.h"

PONTAL_BEGIN_DECLS
/* One row of a named value table. */
typedef struct ResVal {
  uint32_t strId;      /* display-name string id (10000 and up; 0 for none) */
  const char *name;    /* cursor and font names, option names; or null */
  uint32_t reserved;   /* always 0 */
  const char *keyword; /* short option word of flag and choice tables, or null */
  uintptr_t object;    /* cursor handle, font handle or colour pixel; 0 until made */
  uint32_t value;      /* the number an entity stores for this row */
  uint32_t red, green, blue; /* colour table only */
} ResVal;

/* Value-table selectors the toolkit reads by name. */
enum {
  RESVALS_COLOURS = 1,
  RESVALS_PATTERNS = 2,
  RESVALS_CURSORS = 3,
  RESVALS_FONTS = 4,
  RESVALS_BUTTON_MODES = 9,
  RESVALS_CHOICE_STYLES = 10,
  RESVALS_CHECK_MARKS = 12,
  RESVALS_WINDOW_OPTIONS = 13,
  RESVALS_LAST_SELECTOR = 40
};
PONTAL_END_DECLS

#endif
