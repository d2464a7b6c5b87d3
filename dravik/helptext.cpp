// The help text's string sequence, its joining, and the help window that
// shows it.
#include "dravik/helptext.h"

#include <cstring>

#include "dravik/shell.h"
#include "pontal/uiapi.h"
#include "pontal/uiattr.h"
#include "pontal/uiobject.h"

namespace {

constexpr int32_t kRepeatedString = 207;

// The sequence is written out from its runs, so that a change of a run's
// bounds is one edit and the count is checked when the program is built.
struct IdRun {
  int32_t first, last;
};
constexpr IdRun kHelpRuns[] = {{37, 87},   {kRepeatedString, kRepeatedString},
                               {88, 113},  {kRepeatedString, kRepeatedString},
                               {114, 136}, {175, 205}};

struct HelpIds {
  int32_t ids[HELP_STRING_COUNT + 1];
};

constexpr HelpIds MakeHelpIds() {
  HelpIds out{};
  int n = 0;
  for (const IdRun &run : kHelpRuns)
    for (int32_t id = run.first; id <= run.last; ++id) out.ids[n++] = id;
  out.ids[n] = 0;
  return out;
}

constexpr HelpIds kHelpIds = MakeHelpIds();

constexpr int RunLength() {
  int n = 0;
  for (const IdRun &run : kHelpRuns) n += run.last - run.first + 1;
  return n;
}
static_assert(RunLength() == HELP_STRING_COUNT, "the help text has 133 strings");

}  // namespace

const int32_t (&kHelpStringIds)[HELP_STRING_COUNT + 1] = kHelpIds.ids;

size_t JoinHelpText(HelpStringLookup lookup, void *context, char *out, size_t size) {
  if (out == nullptr || size == 0) return 0;
  out[0] = '\0';
  size_t joined = 0;
  if (lookup == nullptr) return 0;
  for (const int32_t *id = kHelpStringIds; *id != 0; ++id) {
    const char *text = lookup(*id, context);
    if (text == nullptr || *text == '\0') break;
    size_t length = std::strlen(text);
    if (length >= size - joined) break;  // no room for it and the terminator
    std::memcpy(out + joined, text, length + 1);
    joined += length;
  }
  return joined;
}

namespace {

const char *ProgramString(int32_t id, void *) {
  return UI_uiapi_FindStringById(static_cast<uint32_t>(gShell.programResFile), id);
}

int32_t HelpObject(int32_t number) {
  return UI_uiapi_FindObjectByWin(gShell.windows[HELP_WINDOW_INDEX], number);
}

}  // namespace

int32_t ShowHelpText(void) {
  static char text[HELP_TEXT_SIZE];
  JoinHelpText(ProgramString, nullptr, text, sizeof text);
  const int32_t window = gShell.windows[HELP_WINDOW_INDEX];
  UI_uiapi_VaSetValues(HelpObject(HELP_TEXT_OBJECT), UI_ATTR_TEXT, text, 0);
  UI_uiapi_VaSetValues(window, UI_ATTR_LABEL, ProgramString(HELP_TITLE_STRING, nullptr), 0);
  for (int32_t n = HELP_HIDDEN_FIRST; n <= HELP_HIDDEN_LAST; ++n)
    UI_uiapi_VaSetValues(HelpObject(n), UI_ATTR_VISIBILITY, 1, 0);
  UI_uiapi_RegisterEventHandler(HelpObject(HELP_CLOSE_BUTTON), UI_CB_ACTIVATE, HideHelpText, 0);
  UI_uiapi_RegisterEventHandler(window, UI_CB_CLOSE, RefuseHelpClose, 0);
  UI_uiapi_MapObject(window);
  return 0;
}

int32_t HideHelpText(uint32_t, EventRecord *, uintptr_t) {
  UI_uiapi_UnmapObject(gShell.windows[HELP_WINDOW_INDEX]);
  return 0;
}

int32_t RefuseHelpClose(uint32_t object, EventRecord *record, uintptr_t clientData) {
  if (record == nullptr || record->word[UI_EVW_CLOSE_REASON] != 1) return 0;
  record->word[UI_EVW_CLOSE_ALLOWED] = 0;
  return HideHelpText(object, record, clientData);
}
