// The default notify procedures (see defprocs.h). Until they are built no
// pop-up menu is tracked, no page is switched and no hook runs a handler.
#include "pontal/api/defprocs.h"

int32_t MenuOpenProcess(int32_t, Entno) { return -1; }

int32_t PropertyPageToggle(int32_t, Entno) { return 0; }

#define PONTAL_NFY_NONE(name) \
  uint32_t name(uint32_t, HWND, uint32_t, WPARAM, LPARAM, uint32_t *) { return 0; }
PONTAL_NFY_NONE(ExecWinNfy)
PONTAL_NFY_NONE(ExecPanelNfy)
PONTAL_NFY_NONE(ExecSPanlNfy)
PONTAL_NFY_NONE(ExecDrawAreaNfy)
PONTAL_NFY_NONE(ExecPUMenuNfy)
PONTAL_NFY_NONE(ExecTreeViewNfy)
PONTAL_NFY_NONE(ExecSplitterNfy)
PONTAL_NFY_NONE(ExecDockServerNfy)
PONTAL_NFY_NONE(ExecToolbarNfy)
PONTAL_NFY_NONE(ExecTButNfy)
PONTAL_NFY_NONE(ExecPropertyPageNfy)
PONTAL_NFY_NONE(ExecPropertyPageTabNfy)
PONTAL_NFY_NONE(ExecPropertyPageShiftNfy)
PONTAL_NFY_NONE(ExecTAreaNfy)
PONTAL_NFY_NONE(ExecTEdNfy)
PONTAL_NFY_NONE(ExecInPlaceTEdNfy)
PONTAL_NFY_NONE(ExecLBoxNfy)
PONTAL_NFY_NONE(ExecCBoxNfy)
PONTAL_NFY_NONE(ExecSliderNfy)
PONTAL_NFY_NONE(ExecIAreaNfy)
PONTAL_NFY_NONE(ExecScrollBarNfy)
#undef PONTAL_NFY_NONE
