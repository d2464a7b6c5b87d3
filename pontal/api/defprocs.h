// The default notify procedures: the per-kind hooks that generation stores
// in each entity and every window procedure calls in phases 0, 1 and 2, and
// the operations of theirs that the object interface calls by name (opening
// a pop-up menu, bringing a property page to the front).
//
// Until the notify procedures are built each hook runs no handler: it
// answers 0 (no handler ran, so the window's record need not be looked up
// again) and leaves *handled alone, so every message takes the window's own
// road.
#ifndef PONTAL_API_DEFPROCS_H
#define PONTAL_API_DEFPROCS_H

#include <cstdint>

#include "platform/windef.h"
#include "pontal/db/database.h"
#include "pontal/export.h"

PONTAL_BEGIN_DECLS
// Tracks the pop-up menu of a menu root: 0 when a command was chosen, -1
// otherwise or on error.
PONTAL_API int32_t MenuOpenProcess(int32_t env, Entno root);
// Brings the page of a property-page tab to the front: 1 when the active
// page changed, 0 otherwise.
PONTAL_API int32_t PropertyPageToggle(int32_t env, Entno tab);

// The hooks, one per family of kinds (NfyProc): nonzero when an
// application handler ran.
#define PONTAL_NFY(name)                                                                              \
  PONTAL_API uint32_t name(uint32_t phase, HWND window, uint32_t message, WPARAM wParam, LPARAM lParam, \
                           uint32_t *handled)
PONTAL_NFY(ExecWinNfy);
PONTAL_NFY(ExecPanelNfy);
PONTAL_NFY(ExecSPanlNfy);
PONTAL_NFY(ExecDrawAreaNfy);
PONTAL_NFY(ExecPUMenuNfy);
PONTAL_NFY(ExecTreeViewNfy);
PONTAL_NFY(ExecSplitterNfy);
PONTAL_NFY(ExecDockServerNfy);
PONTAL_NFY(ExecToolbarNfy);
PONTAL_NFY(ExecTButNfy);
PONTAL_NFY(ExecPropertyPageNfy);
PONTAL_NFY(ExecPropertyPageTabNfy);
PONTAL_NFY(ExecPropertyPageShiftNfy);
PONTAL_NFY(ExecTAreaNfy);
PONTAL_NFY(ExecTEdNfy);
PONTAL_NFY(ExecInPlaceTEdNfy);
PONTAL_NFY(ExecLBoxNfy);
PONTAL_NFY(ExecCBoxNfy);
PONTAL_NFY(ExecSliderNfy);
PONTAL_NFY(ExecIAreaNfy);
PONTAL_NFY(ExecScrollBarNfy);
#undef PONTAL_NFY
PONTAL_END_DECLS

#endif
