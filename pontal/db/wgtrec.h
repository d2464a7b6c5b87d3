// Record layouts of the entity kinds whose fields the entity database itself
// keeps: the containers (windows, panels, scrolled panels, property sheets,
// pages, tabs and shift buttons), the QV menu entities and sets. Their chain
// heads, counts, tab orders and member arrays are maintained by DbLogEntity,
// the unlink functions and the tab-order code; the kinds' own record
// functions fill the rest. Each record is the WgtRecord head followed by the
// kind fields in the order given; heads and counts start at 0.
//
// The records of the controls, menu items, separators, splitters, dock
// servers and toolbars are not needed by the database (it touches only their
// head) and are declared with their kinds.
#ifndef PONTAL_DB_WGTREC_H
#define PONTAL_DB_WGTREC_H

#include "pontal/db/database.h"
#include "pontal/uiheap.h"

struct StringRecord;
struct TabTraversal;

// Window (210).
struct WindowRec : WgtRecord {
  Entno first_panel;           // panels; nested panels stand behind their parent panel
  Entno first_qv_area;         // QV menu areas, also those inside its panels
  Entno first_spanl;
  Entno first_psheet;          // property sheets placed directly in the window
  Entno first_control;         // kinds 226 .. 242 placed directly in the window
  StringRecord *label;         // title
  char *icon;
  uint16_t reserved16;         // set to 0, read by nothing here
  uint16_t options;            // 2: an MDI child of its parent scrolled panel
  uint32_t reserved32;         // set to 0, read by nothing here
  uint32_t parts;              // frame parts
  uint32_t widget_count;       // members logged with this window as owning window
  uint16_t mode;               // 1 modal
  uint16_t mode_read;          // environment 2: "mod=" as read
  int16_t min_w;
  int16_t min_h;
  uint32_t gda;
  uint32_t gdx;
  uint32_t gdy;
  uint16_t cwn;
  Entno default_button;
  Entno cancel_button;
  uint16_t ufl;                // user flags
  uint16_t ufl_read;           // environment 2: "ufl=" as read
  TabTraversal *tab_order;
  Array *linear_tab;           // flat tab order of every focusable entity inside
};

// Panel (211). Nested panels are in the window's panel chain, not here.
struct PanelRec : WgtRecord {
  uint8_t mode;
  Entno first_psheet;
  Entno first_control;
  StringRecord *label;
  uint16_t jus;
  TabTraversal *tab_order;
};

// Scrolled panel (212).
struct SPanlRec : WgtRecord {
  Entno first_control;
  uint16_t hvf;                // scroll flags
  int16_t wkx;                 // work width
  int16_t wky;                 // work height
  TabTraversal *tab_order;
};

// Property sheet (222).
struct PropertySheetRec : WgtRecord {
  Entno first_page;
  uint32_t page_count;
  Entno active_page;
  Entno first_shown;
  Entno last_shown;
  Entno shift_left;            // shift button of direction 1
  Entno shift_right;           // shift button of direction 2
  HWND seam;                   // joins the active tab to its page
  TabTraversal *tab_order;
  uint32_t tab_mode;           // 1: the sheet shows no tabs
};

// Property page (223).
struct PropertyPageRec : WgtRecord {
  Entno first_control;
  Entno first_panel;
  Entno tab;                   // the page's tab, set when the tab is logged
  TabTraversal *tab_order;
  uint32_t tab_hidden;
};

// Property-page tab (224): a child of the sheet.
struct PropertyPageTabRec : WgtRecord {
  Entno page;                  // the page this tab selects
  StringRecord *label;
  uint16_t jus;
  uint32_t width;              // measured at generation
  uint32_t clipped;
  char *icon;
};

// Property-page shift button (225).
struct PropertyPageShiftRec : WgtRecord {
  uint32_t direction;          // 1 shifts the tab row left, 2 right
};

// QV menu area (213): placed in its window's area chain.
struct QVMenuAreaRec : WgtRecord {
  uint8_t layout;
  uint8_t layout_created;
  uint8_t mode;                // expert mode
  uint32_t item_width;
  uint32_t gap;                // separation
  WgtBox box2;                 // filled by the QV menu layout
  Array *items;                // item order: QV menu item Entnos
};

// QV function (214): in the environment's function chain.
struct QVFunctionRec : WgtRecord {
  StringRecord *label;
  StringRecord *label2;
  char *icon;
  char *icon2;
};

// QV block (215): in the environment's block chain.
struct QVBlockRec : WgtRecord {
  char *comment;
  char *dfn;                   // definition name
  uint32_t message_count;
  Entno first_message;
  uint32_t group_count;
  Entno first_group;
};

// QV menu group (216).
struct QVMenuGroupRec : WgtRecord {
  char *comment;
  uint32_t dpu;
  uint32_t level_count;
  Entno first_level;
  uint32_t menu_count;
  Entno first_menu;
};

// QV menu (217).
struct QVMenuRec : WgtRecord {
  Entno first_panel;
  char *comment;
  uint32_t ard;                // numbering sequence 0 or 1
  uint32_t position;           // place in its sequence
  uint32_t type;               // 2: a mode-2 menu
  uint32_t value;
  uint32_t lpr;
  uint32_t dit;
  uint32_t area;               // area link, set by the QV menu layout
  uint32_t item_count;
  Entno first_item;
};

// QV menu item (218).
struct QVMenuItemRec : WgtRecord {
  uint32_t value;
  uint32_t area;               // the area the item is mapped into
  StringRecord *label;
  StringRecord *label2;        // own label in a mode-2 menu
};

// QV level (219).
struct QVLevelRec : WgtRecord {
  uint32_t gid;
  uint32_t mid;
  uint32_t iid;
  uint32_t mnv;
  uint32_t itv;
};

// QV message (220).
struct QVMessageRec : WgtRecord {
  uint32_t position;
  uint32_t format;
  uint32_t field;
  uint32_t type;
  StringRecord *label;
};

// QV system block (221): in the environment's system-block chain.
struct QVSysBlockRec : WgtRecord {
  uint32_t group_count;
  Entno first_group;
};

// Set (201): the ordered entries of a menu, list box or choice box; in no chain.
struct SetRec : WgtRecord {
  uint16_t set_kind;           // 1 a menu bar's top-level set, 2 any other
  uint16_t count;              // member count
  Entno owner;                 // list box, choice box or menu root
  Entno cascade;               // for a submenu set, the item that opens it
  Entno *members;              // exactly count entries, null when empty
  uint32_t reserved;           // 3 at creation, read by nothing here
};

#endif
