// The readers' and the writer's process-wide state (see resio.h).
#include "pontal/db/resio.h"

namespace {
ResIoState g_resio;
}  // namespace

ResIoState &ResIo() {
  return g_resio;
}

void ResIoReset() {
  ReleaseWgtRes(&g_resio.record);
  ReleaseWgtRes(&g_resio.defaults);
  g_resio = ResIoState{};
}
