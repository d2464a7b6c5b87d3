// The table of the start-up layer's calls made from the drawing layer
// (drawstartops.h): empty until the start-up wiring registers start-up's.
#include "pontal/draw/drawstartops.h"

namespace {

const DrawStartOps kNoOps{};
const DrawStartOps *gOps = &kNoOps;

}  // namespace

const DrawStartOps &DrawStart() { return *gOps; }

void DrawRegisterStartOps(const DrawStartOps *ops) { gOps = ops != nullptr ? ops : &kNoOps; }
