// Look-and-feel preferences. The preferences reader is not built yet: every
// read answers as for a file that cannot be read (no record; the toolkit's
// built-in defaults apply), and nothing is cached, so a later reader can
// take over without a stale record. Tests put a record in place as the
// cached one to exercise the code that reads it.
#include "pontal/draw/lookpref.h"

namespace {
LookPreferences *g_cached;
}  // namespace

LookPreferences *ReadLookPreferences(void) { return nullptr; }

LookPreferences *GetLookPreferences(void) { return g_cached; }

LookPreferences *SetLookPreferencesForTest(LookPreferences *preferences) {
  LookPreferences *previous = g_cached;
  g_cached = preferences;
  return previous;
}
