// The common dialogs: GetOpenFileNameA, GetSaveFileNameA, ChooseColorA and
// PrintDlgA with CommDlgExtendedError.
//
// PrintDlgA with PD_RETURNDEFAULT hands out the one printer ("Print to
// File") without a dialog: a fresh device mode (A4, portrait, the copies
// asked for), the names block and, with PD_RETURNDC, a device context made
// from that mode. This layer draws no dialog windows for the four calls:
// a dialog that would be shown answers at once as cancelled, FALSE with
// the extended error 0, and touches none of the caller's buffers, so a
// caller keeps what it had, as when a user closes the dialog at once.
#include <cstring>

#include "platform/commdlg.h"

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

// The default printer's set-up: its device mode, names and, asked for, a
// device context.
BOOL return_default(PRINTDLGA *pd) {
  // The caller must not hand in blocks of its own: they would be lost.
  if (pd->hDevMode != nullptr || pd->hDevNames != nullptr) return fail(PDERR_RETDEFFAILURE);
  DEVMODEA mode{};
  std::memcpy(mode.dmDeviceName, kPrinter, sizeof kPrinter);
  mode.dmSpecVersion = 0x0401;
  mode.dmSize = sizeof mode;
  mode.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_COLOR;
  mode.dmOrientation = DMORIENT_PORTRAIT;
  mode.dmPaperSize = DMPAPER_A4;
  mode.dmCopies = static_cast<short>(pd->nCopies > 0 && pd->nCopies <= 0x7fff ? pd->nCopies : 1);
  mode.dmColor = DMCOLOR_COLOR;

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
  pd->hDevMode = hmode;
  pd->hDevNames = hnames;
  pd->hDC = dc;
  pd->nCopies = static_cast<WORD>(mode.dmCopies);
  g_error = 0;
  return TRUE;
}

}  // namespace

BOOL GetOpenFileNameA(LPOPENFILENAMEA ofn) {
  if (ofn == nullptr || ofn->lStructSize != sizeof(OPENFILENAMEA)) return fail(CDERR_STRUCTSIZE);
  if (ofn->lpstrFile == nullptr || ofn->nMaxFile == 0) return fail(CDERR_INITIALIZATION);
  return fail(0);
}

BOOL GetSaveFileNameA(LPOPENFILENAMEA ofn) { return GetOpenFileNameA(ofn); }

BOOL ChooseColorA(LPCHOOSECOLORA cc) {
  if (cc == nullptr || cc->lStructSize != sizeof(CHOOSECOLORA)) return fail(CDERR_STRUCTSIZE);
  if (cc->lpCustColors == nullptr) return fail(CDERR_INITIALIZATION);
  return fail(0);
}

BOOL PrintDlgA(LPPRINTDLGA pd) {
  if (pd == nullptr || pd->lStructSize != sizeof(PRINTDLGA)) return fail(CDERR_STRUCTSIZE);
  if (pd->Flags & PD_RETURNDEFAULT) return return_default(pd);
  return fail(0);
}

DWORD CommDlgExtendedError(void) { return g_error; }
