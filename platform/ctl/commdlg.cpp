// The common dialogs: GetOpenFileNameA, GetSaveFileNameA, ChooseColorA and
// PrintDlgA with CommDlgExtendedError.
//
// PrintDlgA with PD_RETURNDEFAULT hands out the one printer ("Print to
// File") without a dialog: a fresh device mode (A4, portrait, the copies
// asked for), the names block and, with PD_RETURNDC, a device context made
// from that mode. The colour and printer set-up dialogs are shown
// (commdlg_window.cpp) on X11, or headless with the setting COMMDLG_SHOW=1;
// otherwise they answer at once as cancelled, FALSE with the extended error
// 0, touching none of the caller's buffers, as when a user closes the
// dialog at once. The file dialogs (filedlg.cpp) are shown likewise.
#include <cstddef>
#include <cstring>

#include "platform/commdlg.h"
#include "platform/ctl/commdlg_window.h"

namespace {

thread_local DWORD g_error = 0;

BOOL fail(DWORD error) {
  g_error = error;
  return FALSE;
}

// A global block holding a copy of size bytes.
HGLOBAL global_copy(const void *bytes, size_t size) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  if (block == nullptr) return nullptr;
  void *p = GlobalLock(block);
  if (p == nullptr) {
    GlobalFree(block);
    return nullptr;
  }
  std::memcpy(p, bytes, size);
  GlobalUnlock(block);
  return block;
}

constexpr char kPrinter[] = "Print to File";
constexpr char kDriver[] = "winspool";
constexpr char kPort[] = "FILE:";

DEVMODEA default_mode(WORD copies) {
  DEVMODEA mode{};
  std::memcpy(mode.dmDeviceName, kPrinter, sizeof kPrinter);
  mode.dmSpecVersion = 0x0401;
  mode.dmSize = sizeof mode;
  mode.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_COLOR;
  mode.dmOrientation = DMORIENT_PORTRAIT;
  mode.dmPaperSize = DMPAPER_A4;
  mode.dmCopies = static_cast<short>(copies > 0 && copies <= 0x7fff ? copies : 1);
  mode.dmColor = DMCOLOR_COLOR;
  return mode;
}

// Hands the printer set up by mode to the caller: the device mode, the
// names and, asked for, a device context; blocks the caller gave are
// freed and replaced.
BOOL hand_out(PRINTDLGA *pd, DEVMODEA mode) {
  std::memcpy(mode.dmDeviceName, kPrinter, sizeof kPrinter);
  mode.dmSize = sizeof mode;

  char names[sizeof(DEVNAMES) + sizeof kDriver + sizeof kPrinter + sizeof kPort] = {};
  DEVNAMES head{};
  head.wDriverOffset = sizeof(DEVNAMES);
  head.wDeviceOffset = static_cast<WORD>(head.wDriverOffset + sizeof kDriver);
  head.wOutputOffset = static_cast<WORD>(head.wDeviceOffset + sizeof kPrinter);
  head.wDefault = DN_DEFAULTPRN;
  std::memcpy(names, &head, sizeof head);
  std::memcpy(names + head.wDriverOffset, kDriver, sizeof kDriver);
  std::memcpy(names + head.wDeviceOffset, kPrinter, sizeof kPrinter);
  std::memcpy(names + head.wOutputOffset, kPort, sizeof kPort);

  HDC dc = nullptr;
  if (pd->Flags & (PD_RETURNDC | PD_RETURNIC)) {
    dc = (pd->Flags & PD_RETURNDC) ? CreateDCA(nullptr, kPrinter, nullptr, &mode)
                                   : CreateICA(nullptr, kPrinter, nullptr, &mode);
    if (dc == nullptr) return fail(PDERR_RETDEFFAILURE);
  }
  HGLOBAL hmode = global_copy(&mode, sizeof mode);
  HGLOBAL hnames = global_copy(names, sizeof names);
  if (hmode == nullptr || hnames == nullptr) {
    if (hmode != nullptr) GlobalFree(hmode);
    if (hnames != nullptr) GlobalFree(hnames);
    if (dc != nullptr) DeleteDC(dc);
    return fail(CDERR_MEMALLOCFAILURE);
  }
  if (pd->hDevMode != nullptr) GlobalFree(pd->hDevMode);
  if (pd->hDevNames != nullptr) GlobalFree(pd->hDevNames);
  pd->hDevMode = hmode;
  pd->hDevNames = hnames;
  pd->hDC = dc;
  pd->nCopies = static_cast<WORD>(mode.dmCopies);
  g_error = 0;
  return TRUE;
}

}  // namespace

namespace {

BOOL file_names(LPOPENFILENAMEA ofn, bool save) {
  if (ofn == nullptr || ofn->lStructSize != sizeof(OPENFILENAMEA)) return fail(CDERR_STRUCTSIZE);
  if (ofn->lpstrFile == nullptr || ofn->nMaxFile == 0) return fail(CDERR_INITIALIZATION);
  if (!plat::ctl::common_dialogs_shown()) return fail(0);
  const int r = plat::ctl::file_dialog(ofn, save);
  if (r < 0) return fail(static_cast<DWORD>(-r));
  if (r == 0) return fail(0);
  g_error = 0;
  return TRUE;
}

}  // namespace

BOOL GetOpenFileNameA(LPOPENFILENAMEA ofn) { return file_names(ofn, false); }

BOOL GetSaveFileNameA(LPOPENFILENAMEA ofn) { return file_names(ofn, true); }

BOOL ChooseColorA(LPCHOOSECOLORA cc) {
  if (cc == nullptr || cc->lStructSize != sizeof(CHOOSECOLORA)) return fail(CDERR_STRUCTSIZE);
  if (cc->lpCustColors == nullptr) return fail(CDERR_INITIALIZATION);
  if (!plat::ctl::common_dialogs_shown()) return fail(0);
  COLORREF colour = (cc->Flags & CC_RGBINIT) ? cc->rgbResult & 0xFFFFFF : 0;
  if (!plat::ctl::colour_dialog(cc->hwndOwner, &colour, cc->lpCustColors)) return fail(0);
  cc->rgbResult = colour;
  g_error = 0;
  return TRUE;
}

BOOL PrintDlgA(LPPRINTDLGA pd) {
  if (pd == nullptr || pd->lStructSize != sizeof(PRINTDLGA)) return fail(CDERR_STRUCTSIZE);
  if (pd->Flags & PD_RETURNDEFAULT) {
    // The caller must not hand in blocks of its own: they would be lost.
    if (pd->hDevMode != nullptr || pd->hDevNames != nullptr) return fail(PDERR_RETDEFFAILURE);
    return hand_out(pd, default_mode(pd->nCopies));
  }
  if (!plat::ctl::common_dialogs_shown()) return fail(0);
  DEVMODEA mode = default_mode(pd->nCopies);
  if (pd->hDevMode != nullptr) {
    const auto *given = static_cast<const DEVMODEA *>(GlobalLock(pd->hDevMode));
    if (given != nullptr) {
      if (given->dmSize >= offsetof(DEVMODEA, dmFormName)) {
        if (given->dmFields & DM_PAPERSIZE) mode.dmPaperSize = given->dmPaperSize;
        if (given->dmFields & DM_ORIENTATION) mode.dmOrientation = given->dmOrientation;
        if ((given->dmFields & DM_COPIES) && given->dmCopies > 0) mode.dmCopies = given->dmCopies;
      }
      GlobalUnlock(pd->hDevMode);
    }
  }
  if (!plat::ctl::print_setup_dialog(pd->hwndOwner, &mode)) return fail(0);
  return hand_out(pd, mode);
}

DWORD CommDlgExtendedError(void) { return g_error; }
