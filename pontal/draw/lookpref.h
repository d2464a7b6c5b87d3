/* Look-and-feel preferences: the language-dependent preferences file named
 * by the defaults file name, read once into a cached record. */
#ifndef PONTAL_DRAW_LOOKPREF_H
#define PONTAL_DRAW_LOOKPREF_H

#include "pontal/export.h"

typedef struct LookPreferences LookPreferences;

PONTAL_BEGIN_DECLS
/* The cached record, or null when the file cannot be read. */
PONTAL_API LookPreferences *ReadLookPreferences(void);
PONTAL_END_DECLS

#endif
