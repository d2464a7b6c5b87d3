// The back end's table of calls into the object interface (w32apiops.h):
// empty until the start-up wiring registers the interface's.
#include "pontal/win32/w32apiops.h"

namespace {

const W32ApiOps kNoOps{};
const W32ApiOps *gOps = &kNoOps;

}  // namespace

const W32ApiOps &W32Api() { return *gOps; }

void W32RegisterApiOps(const W32ApiOps *ops) { gOps = ops != nullptr ? ops : &kNoOps; }
