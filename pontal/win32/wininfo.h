/* The WinInfo record: one per native window the toolkit makes, tying the
 * handle to its entity and holding what the toolkit paints it with, its
 * geometry, flag and state bits and a kind extension; and WindowExt, the
 * extension of every window-kind record.
 *
 * Records are found by handle through the window-information hash
 * (w32hash.h). A handle without a record is a window the toolkit did not
 * make. Fields holding a handle, procedure or pointer are pointer-sized, so
 * nothing may rely on the record's size; `slot` and `env` stay an adjacent
 * pair of u32, whose address UIP_win32_GetClientData hands out. */
#ifndef PONTAL_WIN32_WININFO_H
#define PONTAL_WIN32_WININFO_H

#include <stdint.h>

#include "platform/windef.h"
#include "platform/winuser.h"
#include "pontal/db/database.h"

/* Kind tags; code everywhere tests them to tell what a window is. */
enum : uint32_t {
  UIP_WI_WINDOW = 0x11223301,       /* top-level, owned, MDI-child, embedded windows; draw and QV menu areas */
  UIP_WI_PANEL = 0x11223302,        /* panels, property sheets and pages */
  UIP_WI_TBUT = 0x11223303,         /* push text buttons */
  UIP_WI_CBOX = 0x11223304,         /* choice boxes shown as combo boxes */
  UIP_WI_TEDIT = 0x11223305,        /* text edits with an EDIT child */
  UIP_WI_TAREA = 0x11223306,        /* text areas and icon areas */
  UIP_WI_SBAR = 0x11223307,         /* scroll bars */
  UIP_WI_SLIDER = 0x11223308,       /* sliders */
  UIP_WI_SPANEL = 0x11223309,       /* scrolled panels */
  UIP_WI_MDICLIENT = 0x1122330a,    /* MDI clients */
  UIP_WI_LBOX = 0x1122330b,         /* list boxes */
  UIP_WI_RICHEDIT = 0x1122330c,     /* text edits with a RICHEDIT child */
  UIP_WI_INPLACE_EDIT = 0x1122330d, /* in-place editors of list cells and tab labels */
  UIP_WI_SBUT = 0x1122330e,         /* spin boxes */
  UIP_WI_PTAB = 0x1122330f,         /* property-page tabs */
  UIP_WI_PSHIFT = 0x11223310,       /* property-sheet shift buttons */
  UIP_WI_CHECKBOX = 0x11223311,     /* check-box text buttons */
  UIP_WI_RADIO = 0x11223312,        /* radio text buttons */
  UIP_WI_PUMENU = 0x11223313,       /* pull-up menu bars */
  UIP_WI_TREEVIEW = 0x11223314,     /* tree views */
  UIP_WI_SPLITTER = 0x11223315,     /* splitters */
  UIP_WI_DOCKSERVER = 0x11223316,   /* dock servers */
  UIP_WI_TOOLBAR = 0x11223317       /* toolbars and fly-out toolbars */
};

/* `flags` bits. In an MDI client the whole byte is its MDI state instead
 * (1 normal, 2 maximised). */
enum : uint8_t {
  UIP_WIF_ON = 1,              /* a text button is on; a window is disabled by a modal level */
  UIP_WIF_DEFAULT = 2,         /* the owner's default push button */
  UIP_WIF_CANCEL = 4,          /* the owner's cancel push button */
  UIP_WIF_NODEFLOOK = 8,       /* default button drawn plain: another push button has the focus */
  UIP_WIF_PRESSED = 16,        /* drawn pressed */
  UIP_WIF_CAPTURED = 32,       /* an activate-on-press button holds the capture */
  UIP_WIF_DISABLEPENDING = 64  /* disabled while captured: applied at the release */
};

/* `state` bits. */
enum : uint32_t {
  UIP_WIS_RELAYOUT = 1,    /* parent resized while hidden: pending = old w, h, new w, h */
  UIP_WIS_PLACEMENT = 2,   /* geometry set while hidden: pending = x, y, w, h */
  UIP_WIS_MINIMIZE = 4,    /* show minimised next time */
  UIP_WIS_MAXIMIZE = 8,    /* show maximised next time */
  UIP_WIS_RESTORE = 16,    /* a restore rectangle waits in pending */
  UIP_WIS_TILING = 32,     /* this MDI client tiles its children */
  UIP_WIS_CASCADING = 64,  /* this MDI client cascades its children */
  UIP_WIS_MOVING = 128     /* the toolkit moves or sizes the window: the float geometry rules */
};

struct WinInfo {
  uint32_t kind;          /* UIP_WI_*; 0 until the create function sets it */
  WNDPROC origProc;       /* class procedure of a subclassed system control, else null */
  COLORREF fgColor;
  COLORREF bgColor;
  HWND owner;             /* nearest enclosing non-embedded toolkit window; null: owns itself */
  HWND inner;             /* native child filling a container */
  HWND mdiClient;         /* MDI client made inside this window */
  NfyProc nfy;            /* entity hook of every phase; null: none */
  uint32_t slot;          /* the entity's Entno in the low 16 bits */
  uint32_t env;           /* the entity's environment */
  float fx, fy, fw, fh;   /* relayout geometry (fractions survive proportional relayouts) */
  int32_t x, y, w, h;     /* last known pixel geometry, outer size */
  int32_t pending[4];     /* see UIP_WIS_RELAYOUT and UIP_WIS_PLACEMENT */
  uint32_t resizeFlags;
  uint8_t frameStyle;
  uint8_t flags;          /* UIP_WIF_* */
  uint8_t justify;        /* DrawText flags of the label */
  uint8_t selfDisabled;   /* 1: disabled itself, not merely through its container */
  uint32_t state;         /* UIP_WIS_* */
  int32_t pattern;        /* background pattern, 0 none */
  HICON icon;
  HCURSOR cursor;         /* null: none */
  HFONT font;
  void *ext;              /* kind extension */
  void (*extFree)(void *ext); /* destructor of ext; null: released with free */
};

/* Extension of every UIP_WI_WINDOW record. */
struct WindowExt {
  uint8_t backingOn;      /* backing store switched on */
  HBITMAP backingBitmap;  /* null until generated */
  HWND focusCtl;          /* control that last had the focus inside this window */
  HWND defaultBtn;        /* default push button (Enter) */
  HWND cancelBtn;         /* cancel push button (Escape) */
  int32_t winType;        /* 0 top-level, 1 owned, 2 MDI child, 3 embedded */
  int32_t clientW, clientH; /* requested client size (types 0, 1, 2) */
  uint8_t modal;          /* 1: owned window created modal */
  uint32_t forceResize;
};

enum { UIP_WINTYPE_TOPLEVEL = 0, UIP_WINTYPE_OWNED = 1, UIP_WINTYPE_MDICHILD = 2, UIP_WINTYPE_EMBEDDED = 3 };

/* The WindowExt of a window-kind record, null for any other record, for
 * null, and for a window whose extension could not be made (which then
 * behaves as a top-level window without default, cancel or focus memory). */
inline WindowExt *UIP_win32_WindowExtOf(const WinInfo *info) {
  return info != nullptr && info->kind == UIP_WI_WINDOW ? static_cast<WindowExt *>(info->ext) : nullptr;
}

/* The kind families the handlers test. */
inline bool UIP_win32_IsTextButtonKind(uint32_t kind) {
  return kind == UIP_WI_TBUT || kind == UIP_WI_CHECKBOX || kind == UIP_WI_RADIO;
}
inline bool UIP_win32_IsEditKind(uint32_t kind) {
  return kind == UIP_WI_TEDIT || kind == UIP_WI_RICHEDIT || kind == UIP_WI_INPLACE_EDIT;
}
inline bool UIP_win32_IsContainerKind(uint32_t kind) {
  return kind == UIP_WI_WINDOW || kind == UIP_WI_PANEL || kind == UIP_WI_MDICLIENT || kind == UIP_WI_SPANEL;
}

#endif
