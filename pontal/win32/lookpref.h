/* Look-and-feel preferences: the language-dependent preferences file named
 * by the defaults file name, read once into a cached record. */
#ifndef PONTAL_WIN32_LOOKPREF_H
#define PONTAL_WIN32_LOOKPREF_H

#include <stdint.h>

#include "platform/windef.h"
#include "pontal/export.h"
#include "pontal/uientdb.h"

/* One widget class's preferences; 0 in a field means not given. */
typedef struct LookPreferenceRow {
  int32_t rev;
  HFONT font;
  COLORREF bgc;
  COLORREF fgc;
} LookPreferenceRow;

/* Rows by class: 0 "WINDOW" ... 8 "MFCLOOK" ... 24 "TOOL_TIP", 25 to 36 the
 * named fonts "FONT.DEFAULT" to "FONT.USERDEF6". */
enum { LOOK_ROWS = 37, LOOK_ROW_MFCLOOK = 8, LOOK_ROW_FONT_DEFAULT = 25 };

typedef struct LookPreferences {
  LookPreferenceRow row[LOOK_ROWS];
} LookPreferences;

#ifdef __cplusplus
/* Frees the cached record and forgets its language, as the process starts. */
void LookPreferencesReset(void);
/* Puts a record in place as the cached one (null: none), for tests of the
 * code that reads the preferences; returns the previous one. */
LookPreferences *SetLookPreferencesForTest(LookPreferences *preferences);
#endif

#endif
