// What the toolbar's units share: the button arrays of a toolbar's and a
// fly-out's record, the toolbar flags, the notification reasons and the
// process-wide gesture record (hot button, press, fly-out, move, button drag,
// customisation mode). The model, layout and painting are w32tbar.cpp, the
// window and fly-outs w32tbwin.cpp, moving and docking w32tbmove.cpp,
// customisation w32tbedit.cpp, dock servers w32dock.cpp.
#ifndef PONTAL_WIN32_W32TBINT_H
#define PONTAL_WIN32_W32TBINT_H

#include <cstdint>
#include <vector>

#include "platform/windef.h"
#include "pontal/db/wgtrecs.h"
#include "pontal/uihmenu.h"
#include "pontal/win32/w32tbar.h"

struct WinInfo;

// Toolbar flags (word 0 of the toolbar's description).
enum : uint32_t {
  TB_FLOATING = 0x4,
  TB_FIXEDSIZE = 0x40,
  TB_NOVERTICAL = 0x80,
  TB_NOHORIZONTAL = 0x100,
  TB_LOCKED = 0x200,
  TB_NOQUICKHELP = 0x400,
  TB_LOCKEDBUTTONS = 0x800,
  TB_CUSTOMISABLE = 0x1000,
  TB_GRID = 0x2000,
  TB_TEXT = 0x4000,
  TB_PALETTE = 0x10000000
};

// Reasons of a toolbar notification.
enum : uint32_t {
  TBN_ACTIVATE = 0,
  TBN_PRESS = 1,
  TBN_MOVESTART = 2,
  TBN_MOVEDROP = 3,
  TBN_FLYOUTOPEN = 7,
  TBN_FLYOUTCLOSED = 8,
  TBN_BUTTONDROP = 9
};

// HMenuItem kinds and extra-flag bits a toolbar reads.
enum : uint32_t { TB_ITEM_SEPARATOR = 3 };
enum : uint32_t { TB_STATE_BUILTIN = 4, TB_STATE_CLEARED = 8, TB_STATE_INSERTED = 0x80 };

constexpr UINT kFlyoutTimer = 666;

// The extension of a toolbar's and of a fly-out's record. Index i of items
// and rects belong together; a null item is skipped everywhere.
struct ToolbarButtons {
  std::vector<HMenuItem *> items;
  std::vector<RECT> rects;
  int32_t count = 0;
};

// The one gesture of each kind the process runs at a time.
struct ToolbarGestures {
  // Hot tracking.
  HWND hotWindow = nullptr;
  HMenuItem *hotItem = nullptr;
  RECT hotRect{0, 0, 0, 0};
  // The pressed button.
  HWND pressWindow = nullptr;
  HMenuItem *pressItem = nullptr;
  RECT pressRect{0, 0, 0, 0};
  bool pressShown = false;
  bool timerRuns = false;
  // The fly-out, its parent button and its pressed item.
  HWND flyout = nullptr;
  HWND flyoutOwner = nullptr;
  HMenuItem *flyoutParent = nullptr;
  RECT flyoutParentRect{0, 0, 0, 0};
  HMenuItem *flyoutPressed = nullptr;
  // Customisation mode.
  int32_t editMode = 0;
  bool editByAlt = false;
  // Moving.
  int32_t moveState = 0;
  HWND moveWindow = nullptr;
  RECT moveStart{0, 0, 0, 0};
  RECT moveOutline{0, 0, 0, 0};
  POINT moveStartPoint{0, 0};
  POINT moveLastPoint{0, 0};
  int32_t moveThickness = 1;
  int32_t moveOrientation = 0;
  HDC moveDC = nullptr;
  HPEN movePen = nullptr;
  // Button drag.
  HMenuItem *dragItem = nullptr;
  HWND dragWindow = nullptr;
  int32_t dragMove = 1;
  HCURSOR copyCursor = nullptr;
  HCURSOR previousCursor = nullptr;
  HDC dragDC = nullptr;
  HPEN dragPen = nullptr;
  RECT dragOutline{0, 0, 0, 0};
  POINT dragOffset{0, 0};
  POINT dragStart{0, 0};
  SIZE dragSize{16, 16};
  HWND markWindow = nullptr;
  RECT markRect{0, 0, 0, 0};
  bool marked = false;
  // Window classes.
  ATOM toolbarClass = 0;
  ATOM flyoutClass = 0;
  ATOM dockClass = 0;
};

ToolbarGestures &TbGestures();

ToolbarButtons *TbButtonsOf(const WinInfo *info);
ToolbarButtons *TbButtonsOf(HWND window);
// The toolbar entity record behind a toolbar's or fly-out's record.
ToolbarRec *TbRecOf(const WinInfo *info);
uint32_t TbFlagsOf(const WinInfo *info);
bool TbFlat();
inline bool TbIsSeparator(const HMenuItem *item) { return item != nullptr && item->type == TB_ITEM_SEPARATOR; }
inline bool TbInside(const RECT &r, int32_t x, int32_t y) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}
// Button sizes as the layout uses them: below 4 counts as 4, above the
// largest as the largest, so no row or column sum can overflow.
inline int32_t TbButtonSize(int32_t size) {
  return size < 4 ? 4 : size > UIP_TB_MAX_BUTTON_SIZE ? UIP_TB_MAX_BUTTON_SIZE : size;
}

// Fills the arrays from the visible top-level items, rectangles zeroed.
void TbBuildButtons(ToolbarButtons *buttons, HMenuItem *first);
// Relays a notification through the toolbar or fly-out window; the answer
// (payload word 1) after the call, the preset when no handler ran.
uintptr_t TbNotify(HWND window, uint32_t reason, uintptr_t answer, uintptr_t state, HMenuItem *item,
                   uintptr_t value);
// The toolbar's own item chain.
HMenuItem *TbItemsOf(const WinInfo *info);
// The docked size of a toolbar: the layout without window and flags.
void TbDockedSize(const ToolbarRec *rec, int32_t vertical, int32_t *width, int32_t *height);
// Ends the move or button drag that a destroyed toolbar ran.
void TbForgetWindow(HWND window);
// The enabled test (window, item, default) and the checked test (item,
// pressed) of painting and the mouse protocol.
int32_t TbEnabledTest(HWND window, HMenuItem *item, int32_t enabledDefault);
int32_t TbCheckedTest(HMenuItem *item, int32_t pressed);
// Paints one button on a window DC of its own.
void TbPaintButton(HWND window, HMenuItem *item, const RECT &rect, int32_t pressed, int32_t hot);
void TbDrawGrip(HWND window, const WinInfo *info, const RECT &client);
// The window styles of a floating or docked toolbar.
uint32_t TbWindowStyle(uint32_t flags);
uint32_t TbWindowExStyle(uint32_t flags);
// The regeneration of the move and the button edits, in place or into a new
// parent; the new window or 0.
HWND TbRegenerate(HWND toolbar, HWND newParent, const RECT *rect);

#endif
