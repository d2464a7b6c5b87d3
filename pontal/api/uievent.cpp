// Event frames and the modality stack of window ids, as far as start-up
// needs them: the stacks and their limits. The frames' event records and the
// event loop that fills them are not built yet.
#include "pontal/api/uievent.h"

namespace {

constexpr int32_t kMaxFrames = 256;
constexpr int32_t kMaxLevels = 256;

int32_t g_frames = 0;
int32_t g_levels[kMaxLevels];
int32_t g_level_count = 0;

}  // namespace

int32_t UIP_uiapi_push_global_event(void) {
  if (g_frames >= kMaxFrames) return -1;
  ++g_frames;
  return 0;
}

int32_t UIP_uiapi_pop_global_event(void) {
  if (g_frames <= 1) return -1;
  --g_frames;
  return 0;
}

int32_t UIP_uiapi_push_modality(int32_t window) {
  if (g_level_count >= kMaxLevels) return -1;
  g_levels[g_level_count++] = window;
  return 0;
}

int32_t UIP_uiapi_pop_modality(int32_t window) {
  if (g_level_count <= 1 || g_levels[g_level_count - 1] != window) return -1;
  --g_level_count;
  return 0;
}

int32_t UIP_EventFrameDepth(void) { return g_frames; }
int32_t UIP_ModalityDepth(void) { return g_level_count; }
