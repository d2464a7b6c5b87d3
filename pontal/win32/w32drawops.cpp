// The table of the drawing layer's calls made from below it
// (w32drawops.h): empty until the start-up wiring registers the drawing
// layer's.
#include "pontal/win32/w32drawops.h"

namespace {

const W32DrawOps kNoOps{};
const W32DrawOps *gOps = &kNoOps;

}  // namespace

const W32DrawOps &W32Draw() { return *gOps; }

void W32RegisterDrawOps(const W32DrawOps *ops) { gOps = ops != nullptr ? ops : &kNoOps; }
