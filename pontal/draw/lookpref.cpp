// Look-and-feel preferences. The preferences reader is not built yet: every
// read answers as for a file that cannot be read (no record; the toolkit's
// built-in defaults apply), and nothing is cached, so a later reader can
// take over without a stale record.
#include "pontal/draw/lookpref.h"

LookPreferences *ReadLookPreferences(void) { return nullptr; }
