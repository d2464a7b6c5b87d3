/* The input method manager's calls as the text edits use them. This system
 * has no input method: each window is associated with an input context
 * (the thread's default one until ImmAssociateContext says otherwise) whose
 * open status and conversion and sentence modes are kept as set, and nothing
 * is ever composed or converted. */
#ifndef PLATFORM_IMM_H
#define PLATFORM_IMM_H

#include "platform/windef.h"

DECLARE_HANDLE(HIMC);

/* Conversion mode bits. */
#define IME_CMODE_ALPHANUMERIC 0x0000
#define IME_CMODE_NATIVE 0x0001
#define IME_CMODE_KATAKANA 0x0002
#define IME_CMODE_FULLSHAPE 0x0008
#define IME_CMODE_ROMAN 0x0010
/* Sentence mode bits. */
#define IME_SMODE_NONE 0x0000
#define IME_SMODE_PHRASEPREDICT 0x0008

/* The context associated with the window (null when it has none or for a
 * bad handle); release it with ImmReleaseContext. */
PLATFORM_API HIMC ImmGetContext(HWND hwnd);
PLATFORM_API BOOL ImmReleaseContext(HWND hwnd, HIMC context);
/* Associates context (null: none) with the window; the context associated
 * before. */
PLATFORM_API HIMC ImmAssociateContext(HWND hwnd, HIMC context);
/* Open status and modes of a context; FALSE for a null context. */
PLATFORM_API BOOL ImmGetOpenStatus(HIMC context);
PLATFORM_API BOOL ImmSetOpenStatus(HIMC context, BOOL open);
PLATFORM_API BOOL ImmGetConversionStatus(HIMC context, LPDWORD conversion, LPDWORD sentence);
PLATFORM_API BOOL ImmSetConversionStatus(HIMC context, DWORD conversion, DWORD sentence);

#endif
