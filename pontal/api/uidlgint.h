// Inside the common dialogs: the print-dialog state that the printer
// set-up dialog (uidialog.cpp) leaves and printing (uiprint.cpp) uses, one
// per process and owned by the toolkit; the file dialog's hooks and its
// reading of the names a dialog returns.
#ifndef PONTAL_API_UIDLGINT_H
#define PONTAL_API_UIDLGINT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/commdlg.h"
#include "pontal/uidialog.h"

struct PrintDialogState {
  PRINTDLGA dialog;          // owner, device mode and names, printer DC, flags, copies
  int32_t ownerObject;       // -1: none
  int32_t messageFile;       // resource file of the failure messages; -1: none
  PrintSetupData last;       // the record the last set-up was given
  int32_t setupDone;         // 1 once a set-up ran in this process
  int32_t silent;            // UI_uiapi_PrintSetupDialog_flg
};

PrintDialogState &PrintDialog();
// Frees the printer DC and the device blocks and zeroes the state; the ids
// become none (ownerObject -1, messageFile ids as given).
void ResetPrintDialog(int32_t messageFile);

// The file dialog's filter string: name, NUL, pattern, NUL for each filter
// that fits the 1025-byte buffer with room to spare, then a final NUL;
// " \0\0" when none is given or fits.
std::vector<char> UIP_uiapi_FileDialogFilters(const FileDialogData &data);
// The file dialog's Explorer hook: the selected filter's extension becomes
// the default extension at CDN_INITDONE and CDN_TYPECHANGE.
UINT_PTR CALLBACK UIP_uiapi_DefaultExtensionHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The directory chooser's hook on the old-style dialog.
UINT_PTR CALLBACK UIP_uiapi_DirectoryChooserHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The names of a name buffer of size bytes as a list of full paths (each
// NUL-ended, then an empty one) and their count; empty for an empty buffer.
std::string UIP_uiapi_FileDialogNames(const char *buffer, size_t size, bool many, bool explorer, int32_t *count);

#endif
