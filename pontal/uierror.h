/* The toolkit's error list as the application sees it: switch recording on
 * and off, count, read and clear the errors of environment 1. Every failing
 * toolkit function describes its failure with an error code and a text
 * "<source> <line> <value>" that are kept while recording is on. Usable from C
 * and C++. */
#ifndef PONTAL_UIERROR_H
#define PONTAL_UIERROR_H

#include <stdint.h>

#include "pontal/export.h"

PONTAL_BEGIN_DECLS

/* The error codes the toolkit records. */
typedef enum ErrorCode {
  UIT_ERR_NOT_FOUND = 1,          /* a look-up by id or name found nothing */
  UIT_ERR_BAD_ARGUMENT = 2,       /* null or free slot, wrong kind, bad value, null record */
  UIT_ERR_UNHANDLED_KIND = 4,     /* kind not handled by a per-kind dispatcher */
  UIT_ERR_NO_NAME = 5,            /* entity without a name where one is needed */
  UIT_ERR_GEN_STATE = 10,         /* unrecognised generation state */
  UIT_ERR_FILE_OPEN = 13,         /* file failed to open */
  UIT_ERR_RESOURCE_READ = 15,     /* resource read error */
  UIT_ERR_NOT_WRITABLE = 16,      /* file not writable */
  UIT_ERR_FILE_CREATE = 17,       /* file failed to be created */
  UIT_ERR_DIALOG_BUTTONS = 18,    /* bad buttons for a message dialog */
  UIT_ERR_NOT_ALLOWED = 20,       /* request not allowed (result -2) */
  UIT_ERR_NO_QV_WINDOW = 27,      /* no window above a panel that receives a QV menu area */
  UIT_ERR_KIND_NOT_ALLOWED = 28,  /* kind not allowed under a window or panel */
  UIT_ERR_NO_CHILDREN = 29,       /* parent kind that holds no children of that kind */
  UIT_ERR_NOT_LIST_BOX = 30,      /* object is not a list box */
  UIT_ERR_INVALID_VALUE = 33,
  UIT_ERR_BAD_POSITION = 38,
  UIT_ERR_INVALID_MODE = 39,
  UIT_ERR_MISSING_ARGUMENT = 40
} ErrorCode;

/* What UIT_error_GetErrors hands out: the codes and texts of the recorded
 * errors, owned by the toolkit and valid until the next error is recorded or
 * the list is cleared. */
typedef struct ErrorList {
  int32_t *codes;
  char **texts;
} ErrorList;

PONTAL_API void UIT_error_StartRecordingErrors(void);
/* Recording off; the list stays. */
PONTAL_API void UIT_error_EndRecordingErrors(void);
/* Frees every recorded text; the count becomes 0 and recording stays as it was. */
PONTAL_API void UIT_error_ClearErrors(void);
/* The number of recorded errors (0 without an environment). */
PONTAL_API void UIT_error_QueryErrors(uint32_t *count);
PONTAL_API void UIT_error_GetErrors(ErrorList *list);

PONTAL_END_DECLS

#endif
