// Help contexts: a stack of records, one per modality level, each holding the
// four help ids that matter at that level (the application's, the active
// window's, the focused object's and the one under the pointer). Records are
// allocated the first time their level is entered and kept; entering a level
// always starts it with four zeros.
//
// The validate callbacks, one slot per help command, decide which key
// presses ask for help; the notify procedures ask them when a key goes down
// over an object.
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

// The validate slots: their commands are fixed, their callbacks start null.
constexpr uint32_t kValidateCommands[UI_HELP_VALIDATE_SLOTS] = {2, 3, 4, 5, 1, 6, 7, 9, 8};
HelpValidateProc g_validate[UI_HELP_VALIDATE_SLOTS];

int32_t slot_count(int32_t count) { return count < UI_HELP_VALIDATE_SLOTS ? count : UI_HELP_VALIDATE_SLOTS; }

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

int32_t UI_uiapi_SetHelpValidateCallback(uint32_t command, HelpValidateProc callback) {
  if (callback == nullptr) return 0;
  for (int32_t i = 0; i < UI_HELP_VALIDATE_SLOTS; ++i)
    if (kValidateCommands[i] == command) g_validate[i] = callback;
  return 0;
}

int32_t UI_uiapi_GetHelpValidateCallbacks(int32_t count, HelpValidateProc *callbacks) {
  if (callbacks == nullptr) return 0;
  for (int32_t i = 0; i < slot_count(count); ++i) callbacks[i] = g_validate[i];
  return 0;
}

int32_t UI_uiapi_SetHelpValidateCallbacks(int32_t count, const HelpValidateProc *callbacks) {
  if (callbacks == nullptr) return 0;
  for (int32_t i = 0; i < slot_count(count); ++i) g_validate[i] = callbacks[i];
  return 0;
}

int32_t UIP_uiapi_ValidateHelp(uint32_t object, EventRecord *record, uint32_t *command) {
  for (int32_t i = 0; i < UI_HELP_VALIDATE_SLOTS; ++i) {
    // Read before the call: a callback may change the slots.
    const HelpValidateProc callback = g_validate[i];
    if (callback == nullptr || callback(object, record, kValidateCommands[i]) != 0) continue;
    if (command != nullptr) *command = kValidateCommands[i];
    return 0;
  }
  return -1;
}

int32_t UIP_HelpValidateSet(void) {
  for (HelpValidateProc callback : g_validate)
    if (callback != nullptr) return 1;
  return 0;
}
