// The windows of the common dialogs: a modal pop-up of standard controls
// that runs its own loop, telling its owner WM_ENTERIDLE (MSGF_DIALOGBOX)
// whenever it waits, as message boxes do. commdlg.cpp decides when one is
// shown; each dialog fills its record here and reads it back.
#ifndef PLATFORM_CTL_COMMDLG_WINDOW_H
#define PLATFORM_CTL_COMMDLG_WINDOW_H

#include "platform/commdlg.h"

namespace plat::ctl {

// Whether dialogs are shown: on X11 unless the setting COMMDLG_SHOW is 0,
// on the headless screen only when it is 1.
bool common_dialogs_shown();

// The colour dialog: 48 basic and 16 custom swatches, a preview and red,
// green and blue edits. True with *colour set when the user chose OK.
bool colour_dialog(HWND owner, COLORREF *colour, COLORREF custom[16]);

// The printer set-up: printer, paper, orientation and copies, starting
// from *mode. True with *mode set when the user chose OK.
bool print_setup_dialog(HWND owner, DEVMODEA *mode);

}  // namespace plat::ctl

#endif
