// The window layer's side of the window/graphics bridge: where a window DC
// and the display DC draw. Until windows exist, no handle names a window and
// the screen shows nothing to draw on.
#include "platform/internal/dcbridge.h"

namespace plat {

bool user_window_target(HWND, bool, DrawTarget *) { return false; }

void user_screen_targets(std::vector<DrawTarget> *out) {
  if (out != nullptr) out->clear();
}

}  // namespace plat
