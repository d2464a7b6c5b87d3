// Help contexts: a stack of records, one per modality level, each holding the
// four help ids that matter at that level (the application's, the active
// window's, the focused object's and the one under the pointer). Records are
// allocated the first time their level is entered and kept; entering a level
// always starts it with four zeros.
#include "pontal/api/uihelp.h"

#include <initializer_list>

#include "pontal/uiheap.h"

namespace {

constexpr int32_t kMaxLevels = 512;

// Slots of a record, in their stored order; the selectors map onto them.
enum { kApplication = 0, kWindow = 1, kFocus = 2, kPointer = 3 };

struct HelpContextRecord {
  uint32_t context[4];
};

HelpContextRecord *g_records[kMaxLevels];
int32_t g_index = -1;

HelpContextRecord *current() { return g_index >= 0 ? g_records[g_index] : nullptr; }

int slot_of_selector(int32_t selector) {
  switch (selector) {
    case UI_HELP_APPLICATION: return kApplication;
    case UI_HELP_FOCUS: return kFocus;
    case UI_HELP_POINTER: return kPointer;
    case UI_HELP_WINDOW: return kWindow;
    default: return -1;
  }
}

}  // namespace

int32_t UIP_uiapi_PushHelpContext(void) {
  if (g_index + 1 >= kMaxLevels) return -1;
  int32_t level = g_index + 1;
  if (g_records[level] == nullptr) {
    g_records[level] = static_cast<HelpContextRecord *>(UI_HeapAlloc(sizeof(HelpContextRecord)));
    if (g_records[level] == nullptr) return -1;
  }
  *g_records[level] = HelpContextRecord{};
  g_index = level;
  return 0;
}

int32_t UIP_uiapi_PopHelpContext(void) {
  if (g_index < 1 || g_records[g_index] == nullptr) return -1;
  --g_index;
  return 0;
}

int32_t UIP_HelpContextDepth(void) { return g_index + 1; }

int32_t UI_uiapi_SetHelpContext(int32_t selector, uint32_t context) {
  int slot = slot_of_selector(selector);
  HelpContextRecord *record = current();
  if (slot >= 0 && record != nullptr) record->context[slot] = context;
  return 0;
}

int32_t UI_uiapi_GetHelpContext(int32_t selector, uint32_t *context) {
  if (context == nullptr) return 0;
  const HelpContextRecord *record = current();
  const HelpContextRecord none{};
  if (record == nullptr) record = &none;
  switch (selector) {
    case UI_HELP_APPLICATION: {
      uint32_t first = 0;
      for (int slot : {kApplication, kWindow, kFocus, kPointer}) {
        if (record->context[slot] != 0) {
          first = record->context[slot];
          break;
        }
      }
      *context = first;
      break;
    }
    case UI_HELP_FOCUS: *context = record->context[kFocus]; break;
    case UI_HELP_POINTER: *context = record->context[kPointer]; break;
    default: break;
  }
  return 0;
}
