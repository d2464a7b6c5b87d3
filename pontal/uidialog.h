/* The common dialogs and printing as an application sees them: the file,
 * message, printer set-up and colour dialogs over descriptor records, and
 * printing an object's text or window image to the printer or to a file.
 * Every dialog is modal to the window of its parent object (the desktop
 * without one). The dialogs are the platform's own. Usable from C and C++. */
#ifndef PONTAL_UIDIALOG_H
#define PONTAL_UIDIALOG_H

#include <stdint.h>

#include "pontal/export.h"

PONTAL_BEGIN_DECLS

enum { UI_FILEDIALOG_FILTERS = 20 };

/* Modes of FileDialogData. */
enum {
  UI_FILEDIALOG_OPEN = 1,      /* any value not listed opens one file */
  UI_FILEDIALOG_DIRECTORY = 2,
  UI_FILEDIALOG_OPEN_MANY = 3,
  UI_FILEDIALOG_SAVE = 4
};

typedef struct FileDialogData {
  uint32_t reserved0;
  const char *initialDirectory;                   /* may be null */
  const char *title;                              /* null: the system's */
  int32_t filterCount;                            /* up to 20 */
  const char *filterNames[UI_FILEDIALOG_FILTERS];
  const char *filterPatterns[UI_FILEDIALOG_FILTERS]; /* "*.ext" or "*.*" */
  int32_t resultCount;                            /* out; untouched when cancelled */
  char *resultList;                               /* out: full paths, each NUL-ended, then an empty one;
                                                     the caller frees it with UI_HeapFree */
  uint32_t reserved1[20];
  int32_t existenceCheck;                         /* 1: open needs the file, save confirms overwriting */
  int32_t mode;
  uint32_t reserved2[6];
  int32_t parentObject;                           /* below 1: the desktop */
  const char *initialFileName;                    /* save mode only */
} FileDialogData;

/* Button codes of MessageDialogData (also the answers). */
enum {
  UI_MSGBUTTON_NONE = 1,
  UI_MSGBUTTON_NO = 2,
  UI_MSGBUTTON_YES = 3,
  UI_MSGBUTTON_CANCEL = 4,
  UI_MSGBUTTON_OK = 5,
  UI_MSGBUTTON_ABORT = 6,
  UI_MSGBUTTON_RETRY = 7,
  UI_MSGBUTTON_IGNORE = 8
};

/* Icon codes of MessageDialogData; any other value shows information. */
enum { UI_MSGICON_QUESTION = 2, UI_MSGICON_EXCLAMATION = 3, UI_MSGICON_STOP = 4 };

typedef void (*MessageDialogHelpProc)(uint32_t context, uint32_t data);

typedef struct MessageDialogData {
  const char *message;
  const char *title;               /* null: "Message Dialog" */
  uint32_t reserved0[6];
  int32_t parentObject;            /* below 1: none */
  int32_t icon;
  uint32_t reserved1;
  int32_t buttons[3];
  uint32_t reserved2[6];
  int32_t defaultButton;           /* a button code; others: the first button */
  uint32_t reserved3;
  int32_t result;                  /* out: the answer's button code */
  uint32_t helpContext;
  uint32_t helpData;
  MessageDialogHelpProc helpProc;  /* set: the box has a Help button */
} MessageDialogData;

typedef struct PrintSetupData {
  int32_t copies;            /* at least 1; updated from the printer */
  int32_t destination;       /* 0 the printer, 1 a file */
  int32_t content;           /* 0 the object's text, 2 an image of its window */
  char reserved[2050];
  char fileName[1026];       /* written when the destination is 1 */
  int32_t capture;           /* images: 0 the visible client area, else the window rectangle */
  uint8_t maskFlag;          /* not 0: a black-and-white mask of maskColour (white) */
  uint8_t maskColour[3];     /* red, green, blue */
  void *printDialog;         /* set by UI_uiapi_PrintSetupDialog to the shared state */
} PrintSetupData;

/* 0 after the dialog, also when cancelled; -1 when the buffer for several
 * names cannot be had. */
PONTAL_API int32_t UI_uiapi_FileDialog(FileDialogData *data);
/* 0 after the box with the answer in data->result; -1 for a refused
 * descriptor (errors 18 or 20, then 2). */
PONTAL_API int32_t UI_uiapi_MessageDialog(MessageDialogData *data);
/* 0 after the dialog; -1 for a null record. */
PONTAL_API int32_t UI_uiapi_PrintSetupDialog(int32_t object, PrintSetupData *data);
/* set not 0: the silent flag takes *value; else *value receives it. 0. */
PONTAL_API int32_t UI_uiapi_PrintSetupDialog_flg(int32_t set, int32_t *value);
/* Does nothing; 0. */
PONTAL_API int32_t UI_uiapi_PrinterPageSetupDialog(void);
/* colour: three words red, green, blue (0 to 255), in and out. 0; -1 for a
 * null colour or an object without a window. */
PONTAL_API int32_t UI_uiapi_ChooseColor(int32_t object, uint32_t *colour);

/* Prints (destination 0) or writes to data->fileName (destination 1) the
 * text (content 0) or window image (content 2) of object; object 0 is the
 * whole screen, for images only. 0, or -1 on failure. */
PONTAL_API int32_t UI_uiapi_PrintObject(int32_t object, PrintSetupData *data);
/* Writes the object's lines into path opened with the fopen mode. 0 or -1. */
PONTAL_API int32_t UI_uiapi_WriteObjectTextToFile(int32_t object, const char *path, const char *mode);

PONTAL_END_DECLS

#endif
