// The back end's calls into the object interface above it: event dispatch
// (the key redirection window, a menu item's activation, the handlers of
// list-box editing, splitters, toolbars and tree views), objects' attributes
// and run-time menu trees, the kinds' default procedures (Exec<Kind>Nfy,
// which every native window of an entity is given as its hook) and quick
// help.
//
// The back end includes none of the interface's headers: the interface's
// functions reach it through this table, which the start-up wiring registers
// once when the library is loaded (pontal/start/uistart.cpp). Every slot is
// filled then; an indirect call per message is the whole cost.
#ifndef PONTAL_WIN32_W32APIOPS_H
#define PONTAL_WIN32_W32APIOPS_H

#include <cstdint>

#include "platform/windef.h"
#include "pontal/db/database.h"
#include "pontal/uientdb.h"
#include "pontal/uihmenu.h"

struct WinInfo;

struct W32ApiOps {
  // Event dispatch.
  void (*SetKeyRedirectWindow)(HWND window);
  int32_t (*ActivateMenuItem)(int32_t env, Entno item);
  int32_t (*CallInPlaceEditHandler)(UIP_InPlaceCallback callback, uintptr_t clientData, WinInfo *listBox,
                                    char **text, int32_t *rectangle);
  int32_t (*CallSplitterHandler)(HWND window, uintptr_t *payload);
  int32_t (*CallToolbarHandler)(HWND window, uintptr_t *payload);
  int32_t (*CallTreeViewHandler)(HWND window, uintptr_t *payload);
  int32_t (*PropertyPageToggle)(int32_t env, Entno tab);
  int32_t (*EventUpdate)(void);
  int32_t (*Beep)(void);

  // Objects: their attributes, state, colours and placement.
  int32_t (*VaSetValues)(int32_t object, ...);
  int32_t (*VaGetValues)(int32_t object, ...);
  int32_t (*SetEnabled)(int32_t env, uint32_t entno, int32_t value);
  int32_t (*SetVisibility)(int32_t env, uint32_t entno, int32_t value);
  int32_t (*SetBColorRGB)(int32_t env, uint32_t entno, int32_t selector, const uint8_t *rgb);
  int32_t (*CenterWindow)(int32_t env, int32_t window, int32_t reference);

  // Run-time menu trees (toolbar buttons, pull-up menus).
  void (*GetHMenuData)(int32_t object, HMenuItem **tree);
  HMenuItem *(*CopyHMenuData)(const HMenuItem *first, HMenuItem *parent);
  void (*DestroyHMenuData)(HMenuItem **tree);
  HMenuItem *(*AddHMenuItem)(HMenuItem **root, const HMenuItem *item, int32_t position);
  int32_t (*DeleteHMenuItem)(HMenuItem **root, HMenuItem *node);

  // Quick help.
  int32_t (*ActivateQuickHelpMap)(void);
  int32_t (*HideQuickHelp)(int32_t keep);

  // Default procedures: the hooks of windows and of each kind.
  NfyProc winNfy;
  NfyProc panelNfy;
  NfyProc spanlNfy;
  NfyProc drawAreaNfy;
  NfyProc puMenuNfy;
  NfyProc treeViewNfy;
  NfyProc splitterNfy;
  NfyProc dockServerNfy;
  NfyProc toolbarNfy;
  NfyProc tButNfy;
  NfyProc propertyPageNfy;
  NfyProc propertyPageTabNfy;
  NfyProc propertyPageShiftNfy;
  NfyProc tAreaNfy;
  NfyProc tEdNfy;
  NfyProc inPlaceTEdNfy;
  NfyProc lBoxNfy;
  NfyProc cBoxNfy;
  NfyProc sliderNfy;
  NfyProc iAreaNfy;
  NfyProc scrollBarNfy;
};

// The table the start-up wiring registered (every slot null before).
const W32ApiOps &W32Api();
// Makes ops the table (ops outlives the library); the start-up wiring only.
void W32RegisterApiOps(const W32ApiOps *ops);

#endif
