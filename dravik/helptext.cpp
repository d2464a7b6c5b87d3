// The help text's string sequence and its joining.
#include "dravik/helptext.h"

#include <cstring>

namespace {

constexpr int32_t kRepeatedString = 207;

// The sequence is written out from its runs, so that a change of a run's
// bounds is one edit and the count is checked when the program is built.
struct IdRun {
  int32_t first, last;
};
constexpr IdRun kHelpRuns[] = {{37, 87},
                               {kRepeatedString, kRepeatedString},
                               {88, 113},
                               {kRepeatedString, kRepeatedString},
                               {114, 136},
                               {175, 205}};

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
