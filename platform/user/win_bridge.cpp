// The window layer's defaults for the region calls of the window/graphics
// bridge. The graphics layer defines them for real in this same library;
// these weak definitions only stand in while it does not, and then no region
// handle names a region.
#include "platform/internal/dcbridge.h"

namespace plat {

__attribute__((weak)) bool gdi_region_get(HRGN, Region *) { return false; }

__attribute__((weak)) bool gdi_region_set(HRGN, const Region &) { return false; }

}  // namespace plat
