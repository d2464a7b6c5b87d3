// The records of every entity kind: the common head (hd, database.h)
// followed by the kind's own fields, in the order the readers, writers and
// accessors rely on. The entity database keeps the chain heads, counts, tab
// orders and member arrays of the containers, QV entities and sets.
//
// Ownership, decided once for every kind (the record functions keep it):
// - names, icon names, texts and comments are heap copies the record owns;
// - labels are StringRecords that belong to the environment's string table;
//   a record field takes a reference (DbTakeLabel, counted on the string) and
//   lets go of it (DbReleaseLabel); the string leaves the table when its last
//   holder, label field or help block, lets go, so one string read once and
//   shown by several entities is freed exactly once;
// - Arrays (key elements, list columns) and the member array of a set are
//   owned by the record that holds them; a record function that is handed an
//   Array takes it over;
// - Entnos in kind fields (chains, sets, pages, tabs, default buttons) are
//   references; the record functions never delete what they name.
#ifndef PONTAL_DB_WGTRECS_H
#define PONTAL_DB_WGTRECS_H

#include <cstdint>

#include "pontal/db/database.h"
#include "pontal/db/statedb.h"
#include "pontal/uiheap.h"

struct HMenuItem;
struct TabTraversal;

// Flags-byte values of menu entries (where generation placed them).
enum { MENU_FLAG_BAR = 4, MENU_FLAG_PULLDOWN = 8, MENU_FLAG_POPUP = 64 };

typedef struct WindowRec {
  WgtRecord hd;
  Entno firstPanel;
  Entno firstQVMenuArea;
  Entno firstSPanl;
  Entno firstPropertySheet;
  Entno firstControl;
  StringRecord *label;
  char *icon;
  uint16_t iconWord;     // set to 0, read by no record function
  uint16_t options;      // value 2: an MDI child of its scrolled-panel parent
  uint32_t optionsWord;  // set to 0, read by no record function
  uint32_t winParts;
  uint32_t widgetCount;
  uint16_t mode;
  uint16_t modeAsEdited;
  int16_t minWidth, minHeight;
  uint32_t gda, gdx, gdy;
  uint16_t cwn;
  Entno defaultButton;
  Entno cancelButton;
  uint16_t userFlags;
  uint16_t userFlagsAsEdited;
  TabTraversal *tabTraversal;
  Array *linearTabList;
} WindowRec;

typedef struct PanelRec {
  WgtRecord hd;
  uint8_t mode;
  Entno firstPropertySheet;
  Entno firstControl;
  StringRecord *label;
  uint16_t justification;
  TabTraversal *tabTraversal;
} PanelRec;

typedef struct SPanlRec {
  WgtRecord hd;
  Entno firstControl;
  uint16_t scrollFlags;
  int16_t workWidth, workHeight;
  TabTraversal *tabTraversal;
} SPanlRec;

typedef struct PropertySheetRec {
  WgtRecord hd;
  Entno firstPage;
  uint32_t pageCount;
  Entno activePage;
  Entno firstShownPage;
  Entno lastShownPage;
  Entno leftShift;
  Entno rightShift;
  HWND seamWindow;
  TabTraversal *tabTraversal;
  uint32_t tabMode;
} PropertySheetRec;

typedef struct PropertyPageRec {
  WgtRecord hd;
  Entno firstControl;
  Entno firstPanel;
  Entno tab;
  TabTraversal *tabTraversal;
  uint32_t tabHidden;
} PropertyPageRec;

typedef struct PropertyPageTabRec {
  WgtRecord hd;
  Entno page;
  StringRecord *label;
  uint16_t justification;
  uint32_t measuredWidth;
  uint32_t clipped;
  char *icon;
} PropertyPageTabRec;

typedef struct PropertyPageShiftRec {
  WgtRecord hd;
  uint32_t direction;  // 1 shifts the tab row left, 2 right
} PropertyPageShiftRec;

typedef struct SplitterRec {
  WgtRecord hd;
  uint32_t thickness;
  uint32_t floatBits;  // a single-precision float for the native splitter
  uint32_t flags;
  uint32_t *panes1;
  uint32_t *panes2;
  uint32_t paneCount1;
  uint32_t paneCount2;
} SplitterRec;

typedef struct DockServerRec {
  WgtRecord hd;
  uint32_t sideFlags;
  uint32_t thickness;
  uint32_t owner;
} DockServerRec;

typedef struct ToolbarRec {
  WgtRecord hd;
  uint32_t style;
  StringRecord *nameRec;
  uint32_t layout1, layout2;
  struct HMenuItem *tree;  // owned by the record
  uint32_t dockServer;
  uint32_t layoutState1, layoutState2;
  uint8_t fgRgb[4];  // foreground {red, green, blue, flag} set by value at run time
} ToolbarRec;

typedef struct TextButtonRec {
  WgtRecord hd;
  StringRecord *label;
  char *icon;
  uint16_t mode;
  uint32_t defCancel;  // bit 0 default button, bit 1 cancel button
  uint32_t helpFlag;
  Array *keyElements;
} TextButtonRec;

typedef struct TextAreaRec {
  WgtRecord hd;
  StringRecord *label;
  uint16_t justification;
} TextAreaRec;

typedef struct TextEditRec {
  WgtRecord hd;
  uint32_t maxLength;
  uint16_t scrollFlags;
  uint16_t options;
  uint16_t optionsAsEdited;
  char *text;
  uint16_t justification;
  uint32_t userFlags;
} TextEditRec;

typedef struct ListBoxRec {
  WgtRecord hd;
  Entno set;
  uint16_t rows;
  uint16_t columns;
  uint16_t scrollFlags;
  uint16_t selectionMode;
  uint32_t type;
  uint32_t cpn;
  uint32_t hsl;
  uint32_t keyboardFocusBox;
  int16_t hex, hey;
  Array *scl;
  Array *columnWidths;
  Array *columnJustifications;
  uint32_t rht;
  uint32_t userFlags;
} ListBoxRec;

typedef struct ScrollBarRec {
  WgtRecord hd;
  uint32_t minimum;
  uint32_t maximum;
  uint32_t thumbSize;
  uint32_t position;
  uint32_t step;
  uint32_t thc;
  uint32_t bdc;
  uint16_t userFlags;
} ScrollBarRec;

typedef struct MenuRootRec {
  WgtRecord hd;
  uint16_t type;  // 0 menu bar, 1 pop-up menu
  Entno set;
  Entno pullup;   // the pull-up menu bar that shows the menu, 0 none (set at run time)
  uint32_t popupOwner;  // the id a pop-up's commands go to, 0 none (set at run time)
} MenuRootRec;

typedef struct ChoiceBoxRec {
  WgtRecord hd;
  Entno set;
  uint16_t maxEntries;
  char *text;
  uint16_t style;
  uint32_t maxLength;
  uint32_t type;
  uint32_t minimum;
  uint32_t maximum;
  uint32_t value;
  uint32_t step;
  uint32_t userFlags;
  int32_t listHeight;
} ChoiceBoxRec;

typedef struct SliderRec {
  WgtRecord hd;
  uint16_t orientation;
  uint16_t options;
  uint32_t thc;
  uint32_t minimum, maximum, step, value;
} SliderRec;

typedef struct IconAreaRec {
  WgtRecord hd;
  char *icon;
} IconAreaRec;

typedef struct DrawAreaRec {
  WgtRecord hd;
  int8_t crosshair;  // nonzero: the full-screen crosshair follows the mouse (set at run time)
} DrawAreaRec;

enum { PUMENU_ENTRIES = 32 };

typedef struct PUMenuRec {
  WgtRecord hd;
  uint16_t source;
  uint32_t deferredUpdate;
  uint32_t entriesInUse;
  uint32_t count1;
  uint32_t count2;
  uint32_t items1[PUMENU_ENTRIES][4];
  uint32_t items2[PUMENU_ENTRIES][4];
  int32_t choiceNoIndex;  // the current choice for index -1
  uint32_t menuIds[PUMENU_ENTRIES];
  uint32_t choices[PUMENU_ENTRIES];
  char *labels[PUMENU_ENTRIES];
} PUMenuRec;

typedef struct TreeViewRec {
  WgtRecord hd;
  uint32_t imageSize;
  uint32_t treeFlags;
} TreeViewRec;

typedef struct QVMenuAreaRec {
  WgtRecord hd;
  uint8_t layout;
  uint8_t layoutAtCreation;
  uint8_t mode;
  uint32_t itemWidth;
  uint32_t separation;
  ResBox box2;
  Array *itemOrder;
} QVMenuAreaRec;

typedef struct QVFuncRec {
  WgtRecord hd;
  StringRecord *label;
  StringRecord *label2;
  char *icon;
  char *icon2;
} QVFuncRec;

typedef struct QVBlockRec {
  WgtRecord hd;
  char *comment;
  char *definition;
  uint32_t messageCount;
  Entno firstMessage;
  uint32_t groupCount;
  Entno firstGroup;
} QVBlockRec;

typedef struct QVMenuGroupRec {
  WgtRecord hd;
  char *comment;
  uint32_t dpu;
  uint32_t levelCount;
  Entno firstLevel;
  uint32_t menuCount;
  Entno firstMenu;
} QVMenuGroupRec;

typedef struct QVMenuRec {
  WgtRecord hd;
  Entno firstPanel;
  char *comment;
  uint32_t ard;
  uint32_t position;
  uint32_t type;
  uint32_t value;
  uint32_t lpr;
  uint32_t dit;
  uint32_t areaLink;
  uint32_t itemCount;
  Entno firstItem;
} QVMenuRec;

typedef struct QVMenuItemRec {
  WgtRecord hd;
  uint32_t value;
  uint32_t areaLink;
  StringRecord *label;
  StringRecord *label2;
} QVMenuItemRec;

typedef struct QVLevelRec {
  WgtRecord hd;
  uint32_t gid, mid, iid, mnv, itv;
} QVLevelRec;

typedef struct QVMessageRec {
  WgtRecord hd;
  uint32_t pos;
  uint32_t format;
  uint32_t field;
  uint32_t type;
  StringRecord *label;
} QVMessageRec;

typedef struct QVSysBlockRec {
  WgtRecord hd;
  uint32_t groupCount;
  Entno firstGroup;
} QVSysBlockRec;

typedef struct SetRec {
  WgtRecord hd;
  uint16_t setKind;  // 1 top-level set of a menu bar, 2 every other set
  uint16_t memberCount;
  Entno owner;
  Entno cascadingItem;
  Entno *members;      // exactly memberCount entries, null when empty
  uint32_t extraWord;  // 3 at creation, read by no record function
  Entno currentEntry;  // the entry a pop-up opens under the cursor, 0 none
} SetRec;

typedef struct MenuItemRec {
  WgtRecord hd;
  StringRecord *label;
  Entno submenuSet;
  uint16_t checkState;
  uint16_t checkMarkKind;
  uint16_t fourthWord;
  uint16_t keyElement;
  uint16_t accelKey;
  uint16_t accelMods;
  StringRecord *accelLabel;
  StringRecord *achLabel;
  char *icon;
  uint32_t extraWord;
} MenuItemRec;

typedef struct MSepRec {
  WgtRecord hd;
  uint16_t style;
  uint32_t extraWord;
} MSepRec;

#endif
