// The windows of the common dialogs: a modal pop-up of standard controls
// that runs its own loop, telling its owner WM_ENTERIDLE (MSGF_DIALOGBOX)
// whenever it waits, as message boxes do. commdlg.cpp decides when one is
// shown; each dialog fills its record here and reads it back.
#ifndef PLATFORM_CTL_COMMDLG_WINDOW_H
#define PLATFORM_CTL_COMMDLG_WINDOW_H

#include <functional>

#include "platform/commdlg.h"

namespace plat::ctl {

namespace dlg {

// One shown dialog: a pop-up of class "PlatformCommonDialog" with the
// handlers its dialog gives it.
struct Dialog {
  HWND hwnd = nullptr;
  bool done = false;
  bool ok = false;
  std::function<void(int id, int code)> command;     // WM_COMMAND of a child (IDOK and 3 too, when set)
  std::function<bool(UINT, WPARAM, LPARAM)> hook;    // sees messages first; true takes them
  std::function<void(HDC)> paint;                    // the dialog's own drawing
  std::function<void(POINT)> click;                  // a press on the dialog itself
  std::function<void()> accept;                      // reads the controls back on OK
};

// The dialog's window of width x height client pixels, centred, owned by
// owner; null when it cannot be made.
HWND make_dialog(Dialog &d, HWND owner, const char *title, int width, int height);
// A standard control in the dialog, in the dialog's font.
HWND child(HWND dialog, const char *cls, const char *text, DWORD style, int x, int y, int w, int h, int id);
// Runs the dialog modally until it is done; true when it ended with OK.
bool run(Dialog &d, HWND owner);
// The top-level window standing for owner; null for none or the desktop.
HWND owner_top(HWND owner);

}  // namespace dlg

// Whether dialogs are shown: on X11 unless the setting COMMDLG_SHOW is 0,
// on the headless screen only when it is 1.
bool common_dialogs_shown();

// The colour dialog: 48 basic and 16 custom swatches, a preview and red,
// green and blue edits. True with *colour set when the user chose OK.
bool colour_dialog(HWND owner, COLORREF *colour, COLORREF custom[16]);

// The file dialog for opening (save false) or saving: 1 when the user
// chose names (written into ofn), 0 when cancelled, or -FNERR_BUFFERTOOSMALL
// when the names do not fit the caller's buffer.
int file_dialog(OPENFILENAMEA *ofn, bool save);

// The printer set-up: printer, paper, orientation and copies, starting
// from *mode. True with *mode set when the user chose OK.
bool print_setup_dialog(HWND owner, DEVMODEA *mode);

}  // namespace plat::ctl

#endif
