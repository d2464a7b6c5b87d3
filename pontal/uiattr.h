/* The attribute interface: any property of an object read or set by a
 * numeric attribute id (UI_uiapi_SetValues and its family), and the
 * accessors behind it, Get<Attribute> and Set<Attribute>, which toolkit code
 * and applications also call directly for any environment. Usable from C
 * and C++.
 *
 * Rules a caller keeps:
 * - The id-list calls work on environment 1; the accessors take the
 *   environment first, then the object's slot (its low 16 bits), then the
 *   value or the address that receives it.
 * - Results: 0 done, -1 failed, -2 refused (error 20), -3 a list-box
 *   selection mode outside its list. A get writes through the receiving
 *   address only on success unless its description says otherwise.
 * - Texts handed out are at most 1023 characters and a NUL: callers give
 *   buffers of 1024 bytes (UI_ATTR_TEXT_MAX). */
#ifndef PONTAL_UIATTR_H
#define PONTAL_UIATTR_H

#include <stdint.h>

#include "pontal/export.h"

PONTAL_BEGIN_DECLS

/* One {attribute id, value} pair. In a set the value word holds the value
 * (an integer or flag in its low 32 bits, or a pointer); in a get it holds
 * the address that receives the value. */
typedef struct AttributeArg {
  uint32_t id;
  uintptr_t value;
} AttributeArg;

#define UI_ATTR_TEXT_MAX 1024   /* text buffers: 1023 characters and a NUL */
#define UI_ATTR_VA_MAX 256      /* pairs read from a variable argument list */

/* Attribute ids. */
enum {
  UI_ATTR_NATIVE_HANDLE = 2,
  UI_ATTR_OID = 513,
  UI_ATTR_ENABLED = 516,
  UI_ATTR_SELECTED = 517,
  UI_ATTR_VISIBILITY = 518,
  UI_ATTR_GEOMETRY = 519,
  UI_ATTR_LABEL = 520,
  UI_ATTR_WINDOW = 521,
  UI_ATTR_FOREGROUND = 522,
  UI_ATTR_BACKGROUND = 523,
  UI_ATTR_ICON = 524,
  UI_ATTR_RESIZE_FLAGS = 525,
  UI_ATTR_STORED_GEOMETRY = 526,
  UI_ATTR_JUSTIFICATION = 527,
  UI_ATTR_PEN = 528,
  UI_ATTR_PARENT = 529,
  UI_ATTR_RESOURCE_FILE = 530,
  UI_ATTR_MIN_EXTENT = 531,
  UI_ATTR_BACKING_STORE = 532,
  UI_ATTR_CLIENT_AREA = 533,
  UI_ATTR_NAME = 534,
  UI_ATTR_RESTORE_RECT = 535,
  UI_ATTR_DEFAULT_BUTTON = 536,
  UI_ATTR_CANCEL_BUTTON = 537,
  UI_ATTR_FULLSCREEN_CURSOR = 544,
  UI_ATTR_HELP_BUTTON = 545,
  UI_ATTR_FOREGROUND_RGB = 546,
  UI_ATTR_BACKGROUND_RGB = 547,
  UI_ATTR_FONT = 548,
  UI_ATTR_MENU_FLAG = 549,
  UI_ATTR_TAB_VISIBLE = 550,
  UI_ATTR_FOREGROUND_RGBX = 551,
  UI_ATTR_BACKGROUND_RGBX = 552,
  UI_ATTR_SCREEN_RECT = 553,
  UI_ATTR_PARTS_REBUILD = 560,
  UI_ATTR_WINDOW_PARTS = 769,
  UI_ATTR_USER_FLAGS = 772,
  UI_ATTR_WINDOW_STATE = 773,
  UI_ATTR_WINDOW_MODE = 774,
  UI_ATTR_WINDOW_OPTIONS = 775,
  UI_ATTR_CHECKED = 1025,
  UI_ATTR_HELP_ID = 1281,
  UI_ATTR_QUICK_HELP = 1282,
  UI_ATTR_SB_MIN = 1537,
  UI_ATTR_SB_MAX = 1538,
  UI_ATTR_SB_APPLY = 1539,
  UI_ATTR_SB_POSITION = 1540,
  UI_ATTR_SB_STEP = 1541,
  UI_ATTR_USER_FLAGS_SB = 1542,
  UI_ATTR_TEXT = 1793,
  UI_ATTR_CURSOR_POSITION = 1794,
  UI_ATTR_USER_FLAGS_TEXT = 1795,
  UI_ATTR_MAX_LENGTH = 1796,
  UI_ATTR_INSERT_MODE = 1799,
  UI_ATTR_SLIDER_MAX = 2049,
  UI_ATTR_SLIDER_MIN = 2050,
  UI_ATTR_SLIDER_STEP = 2051,
  UI_ATTR_SLIDER_VALUE = 2052,
  UI_ATTR_LIST_COLUMNS = 2306,
  UI_ATTR_COLUMN_WIDTHS = 2308,
  UI_ATTR_EXTENDED_SELECTION = 2309,
  UI_ATTR_LIST_VIEW = 2310,
  UI_ATTR_LIST_USER_FLAGS = 2311,
  UI_ATTR_LIST_TOTAL_VIEW = 2312,
  UI_ATTR_QV_DATA = 2561,     /* 2561 .. 2565 behave alike */
  UI_ATTR_QV_LAYOUT = 2817,
  UI_ATTR_QV_ITEM_WIDTH = 2818,
  UI_ATTR_EXPERT_MODE = 2819,
  UI_ATTR_MDI_STATE = 2820,
  UI_ATTR_ACCEPT_FILES = 3073,
  UI_ATTR_CHOICE_STYLE = 3329,
  UI_ATTR_SPIN_NUMERIC = 3330,
  UI_ATTR_SPIN_MIN = 3331,
  UI_ATTR_SPIN_MAX = 3332,
  UI_ATTR_SPIN_STEP = 3333,
  UI_ATTR_SPIN_VALUE = 3334,
  UI_ATTR_SPIN_VALID = 3335,
  UI_ATTR_WORK_WIDTH = 3585,
  UI_ATTR_WORK_HEIGHT = 3586
};

/* Colour selectors and label selectors of the accessors. */
enum { UI_COLOR_FG = 5006, UI_COLOR_BG = 5007 };
enum {
  UI_LABEL_WINDOW = 5100,
  UI_LABEL_PANEL = 5200,
  UI_LABEL_TBUT = 5500,
  UI_LABEL_TBUT2 = 5600,
  UI_LABEL_TAREA = 5800,
  UI_LABEL_MENU_ITEM = 6402,
  UI_LABEL_MENU_ACCEL = 6403,
  UI_LABEL_PTAB = 6800
};

/* The record of UI_ATTR_COLUMN_WIDTHS: count columns, each with its scl
 * value, width and justification. A get points the three arrays at the
 * toolkit's own (valid until the next get of any list box); on a set the
 * justifications may be null (every column then gets 1). */
typedef struct LBoxColWidths {
  int32_t count;
  uint32_t *scl;
  uint32_t *widths;
  uint32_t *justifications;
} LBoxColWidths;

/* QV data records (UI_ATTR_QV_DATA, GetQVMenuMessageData): arrays of
 * pointer-sized words, since some words point to strings that belong to
 * the entities. Words the toolkit does not write keep the caller's
 * content: clear the record first. A menu group's record holds
 * UI_QV_GROUP_WORDS words plus UI_QV_MENU_WORDS per menu; at most
 * UI_QV_MAX_ENTRIES levels and items per menu are written. */
enum {
  UI_QV_FUNCTION_WORDS = 4,
  UI_QV_MESSAGE_WORDS = 6,
  UI_QV_GROUP_WORDS = 80,
  UI_QV_MENU_WORDS = 177,
  UI_QV_ITEM_WORDS = 7,
  UI_QV_MAX_ENTRIES = 24
};

/* ---- The id-list interface (environment 1) ---- */

/* Applies every pair in order (a failing pair does not stop the others):
 * the result of the last pair; -1 with error 2 (value 0) for object 0, a
 * count of 0 or a null array; -1 and nothing recorded for a negative count. */
PONTAL_API int32_t UI_uiapi_SetValues(uint32_t object, int32_t count, AttributeArg *args);
PONTAL_API int32_t UI_uiapi_GetValues(uint32_t object, int32_t count, AttributeArg *args);
/* The same with the pairs as arguments: id, value, ..., 0. At most 256
 * pairs are read. An int value may be passed as a plain int: only its low
 * 32 bits are used. */
PONTAL_API int32_t UI_uiapi_VaSetValues(int32_t object, ...);
PONTAL_API int32_t UI_uiapi_VaGetValues(int32_t object, ...);
/* Fills one pair; 0. */
PONTAL_API int32_t UI_uiapi_SetArg(AttributeArg *arg, uint32_t id, uintptr_t value);
/* One pair on object (mode 1 set, 2 get). */
PONTAL_API int32_t UIP_AttributeSwitch(uint32_t object, int32_t mode, AttributeArg *arg);
/* Width in pixels of "A" in the toolkit's default font, measured on the
 * object's native window; -1 without one. */
PONTAL_API int32_t UI_uiapi_GetTextWidth(int32_t object);

/* ---- Accessors: object state, windows, buttons, menus, QV menus ---- */

PONTAL_API int32_t SetEnabled(int32_t env, uint32_t entno, int32_t value);
PONTAL_API int32_t GetEnabled(int32_t env, uint32_t entno, int32_t *value);
PONTAL_API int32_t SetVisibility(int32_t env, uint32_t entno, int32_t value);
PONTAL_API int32_t GetVisibility(int32_t env, uint32_t entno, int32_t *value);
PONTAL_API int32_t SetPen(int32_t env, uint32_t entno, int32_t value);
PONTAL_API int32_t GetPen(int32_t env, uint32_t entno, int32_t *value);
PONTAL_API int32_t SetColor(int32_t env, uint32_t entno, int32_t selector, int32_t value);
PONTAL_API int32_t GetColor(int32_t env, uint32_t entno, int32_t selector, int32_t *value);
PONTAL_API int32_t SetResizeFlags(int32_t env, uint32_t entno, int32_t value);
/* The flags of the native window's record; -1 (and -1 written) when that
 * record cannot be read. */
PONTAL_API int32_t GetResizeFlags(int32_t env, uint32_t entno, int32_t *value);
/* A copy of the font description "face,style,size,charset" replaces the
 * record's and is applied; -1 and nothing changed for a null or empty one. */
PONTAL_API int32_t UIP_attr_SetFont(int32_t env, uint32_t entno, const char *desc);
PONTAL_API int32_t SetWinParts(int32_t env, uint32_t entno, int32_t value);
PONTAL_API int32_t GetWinParts(int32_t env, uint32_t entno, int32_t *value);
PONTAL_API int32_t SetWinMode(int32_t env, uint32_t entno, int32_t value);
PONTAL_API int32_t GetWinMode(int32_t env, uint32_t entno, int32_t *value);
PONTAL_API int32_t SetOptFlags(int32_t env, uint32_t entno, int32_t value);
PONTAL_API int32_t GetOptFlags(int32_t env, uint32_t entno, int32_t *value);
/* 3 no native window, 1 generated, 2 shown, 4 iconic, 5 maximised. */
PONTAL_API int32_t GetWindowState(int32_t env, uint32_t entno, int32_t *value);
/* pair: {minimum width, minimum height}. */
PONTAL_API int32_t SetWinMinExt(int32_t env, uint32_t entno, const int32_t *pair);
PONTAL_API int32_t SetUserFlags(int32_t env, uint32_t entno, int32_t value);
PONTAL_API int32_t GetUserFlags(int32_t env, uint32_t entno, int32_t *value);
PONTAL_API int32_t SetTButSelectionState(int32_t env, uint32_t entno, int32_t value);
PONTAL_API int32_t GetTButSelectionState(int32_t env, uint32_t entno, int32_t *value);
PONTAL_API void ResetSelectionState(int32_t env, uint32_t entno);
PONTAL_API int32_t SetTButDefault(int32_t env, uint32_t entno, int32_t value);
PONTAL_API int32_t GetTButDefault(int32_t env, uint32_t entno, int32_t *value);
PONTAL_API int32_t SetTButCancel(int32_t env, uint32_t entno, int32_t value);
PONTAL_API int32_t GetTButCancel(int32_t env, uint32_t entno, int32_t *value);
PONTAL_API int32_t SetTButHelp(int32_t env, uint32_t entno, int32_t value);
PONTAL_API int32_t GetTButHelp(int32_t env, uint32_t entno, int32_t *value);
PONTAL_API int32_t SetChecked(int32_t env, uint32_t entno, int32_t value);
PONTAL_API int32_t GetChecked(int32_t env, uint32_t entno, int32_t *value);
PONTAL_API void MenuSetBgColor(int32_t env, uint32_t entno);
PONTAL_API int32_t SetPTabVisibility(int32_t env, uint32_t entno, int32_t value);
PONTAL_API int32_t GetPTabVisibility(int32_t env, uint32_t entno, int32_t *value);
PONTAL_API int32_t SetQVMenuAreaLayout(int32_t env, uint32_t entno, int32_t value);
PONTAL_API int32_t GetQVMenuAreaLayout(int32_t env, uint32_t entno, int32_t *value);
PONTAL_API int32_t SetQVMenuAreaItemWidth(int32_t env, uint32_t entno, int32_t value);
PONTAL_API int32_t GetQVMenuAreaItemWidth(int32_t env, uint32_t entno, int32_t *value);
PONTAL_API int32_t SetQVMenuAreaSeparation(int32_t env, uint32_t entno, int32_t value);
PONTAL_API int32_t GetQVMenuAreaSeparation(int32_t env, uint32_t entno, int32_t *value);
PONTAL_API int32_t SetExpertMode(int32_t env, uint32_t entno, int32_t value);
PONTAL_API int32_t GetExpertMode(int32_t env, uint32_t entno, int32_t *value);
/* Fills the QV data record of a QV function, message or menu group
 * (environment 1); record must hold the words of its kind. */
PONTAL_API int32_t GetQVMenuMessageData(uint32_t entno, uintptr_t *record);
/* Fills one 7-word item entry (environment 1); always 0. */
PONTAL_API int32_t GetQVMenuItemData(uint32_t entno, uintptr_t *entry);

/* ---- Accessors: geometry, colour values, labels, texts, list boxes ---- */

/* box: {x, y, width, height}. id 526 (or no native window): the stored box;
 * otherwise the native window's. */
PONTAL_API int32_t GetResbox(int32_t env, uint32_t entno, int32_t id, int32_t *box);
PONTAL_API int32_t SetResbox(int32_t env, uint32_t entno, const int32_t *box);
PONTAL_API void UpdateResbox(int32_t env, uint32_t entno, int32_t x, int32_t y, int32_t width, int32_t height);
PONTAL_API int32_t UIP_GetScreenRect(int32_t env, uint32_t entno, int32_t *rect);
PONTAL_API int32_t UIP_GetRestoreRectangle(int32_t env, uint32_t entno, int32_t *rect);
PONTAL_API int32_t UIP_SetRestoreRectangle(int32_t env, uint32_t entno, const int32_t *rect);
PONTAL_API int32_t UIP_GetMDIContState(int32_t env, uint32_t entno, int32_t *state);
PONTAL_API int32_t UIP_SetMDIContState(int32_t env, uint32_t entno, int32_t state);
/* rgb: four bytes {red, green, blue, flag}. */
PONTAL_API int32_t UIP_GetBColorRGB(int32_t env, uint32_t entno, int32_t selector, uint8_t *rgb);
PONTAL_API int32_t UIP_SetBColorRGB(int32_t env, uint32_t entno, int32_t selector, const uint8_t *rgb);
/* rgb: three words {red, green, blue}; a set uses their low bytes. */
PONTAL_API int32_t UIP_GetColorRGB(int32_t env, uint32_t entno, int32_t selector, uint32_t *rgb);
PONTAL_API int32_t UIP_SetColorRGB(int32_t env, uint32_t entno, int32_t selector, const uint32_t *rgb);
/* buffer: UI_ATTR_TEXT_MAX bytes. */
PONTAL_API int32_t GetLabel(int32_t env, uint32_t entno, int32_t selector, char *buffer);
PONTAL_API int32_t SetLabel(int32_t env, uint32_t entno, int32_t selector, const char *text);
PONTAL_API int32_t GetIcon(int32_t env, uint32_t entno, char *buffer);
PONTAL_API int32_t SetIcon(int32_t env, uint32_t entno, const char *name);
PONTAL_API void UpdateIcon(int32_t env, uint32_t entno, const char *name);
/* *text gets the toolkit's copy of the current text (valid until the next
 * get of the same object's text), null for other kinds. */
PONTAL_API int32_t GetTextValue(int32_t env, uint32_t entno, char **text);
PONTAL_API int32_t SetTextValue(int32_t env, uint32_t entno, const char *text);
PONTAL_API int32_t GetTextCursorPosition(int32_t env, uint32_t entno, int32_t *position);
PONTAL_API int32_t SetTextCursorPosition(int32_t env, uint32_t entno, int32_t position);
PONTAL_API int32_t GetMaxlen(int32_t env, uint32_t entno, int32_t *value);
PONTAL_API int32_t SetMaxlen(int32_t env, uint32_t entno, int32_t value);
PONTAL_API int32_t GetJustif(int32_t env, uint32_t entno, int32_t *value);
PONTAL_API int32_t SetJustif(int32_t env, uint32_t entno, int32_t value);
/* 1 to 4, or -1. */
PONTAL_API int32_t UIP_GetCBoxClass(int32_t env, uint32_t entno);
PONTAL_API int32_t GetLBoxNumCols(int32_t env, uint32_t entno, int32_t *value);
PONTAL_API int32_t SetLBoxNumCols(int32_t env, uint32_t entno, int32_t value);
PONTAL_API int32_t GetLBoxExtSel(int32_t env, uint32_t entno, int32_t *value);
PONTAL_API int32_t SetLBoxExtSel(int32_t env, uint32_t entno, int32_t value);
PONTAL_API int32_t GetLBoxColWidth(int32_t env, uint32_t entno, LBoxColWidths *widths);
PONTAL_API int32_t SetLBoxColWidth(int32_t env, uint32_t entno, const LBoxColWidths *widths);
PONTAL_API int32_t GetKeyboardFocusBox(int32_t env, uint32_t entno, int32_t *value);
PONTAL_API int32_t SetKeyboardFocusBox(int32_t env, uint32_t entno, int32_t value);

PONTAL_END_DECLS

#endif
