// The state the toolbar manager and the customisation dialog share: one
// record per process, made on first use and kept until the process ends.
#ifndef PONTAL_DRAW_UICUSTINT_H
#define PONTAL_DRAW_UICUSTINT_H

#include <cstdint>

#include "pontal/uicustom.h"
#include "pontal/uievent.h"

constexpr int32_t kManagedToolbars = 256;

// One slot of the manager's list; free while toolbar is below 1.
struct ManagedToolbar {
  char *name;
  int32_t hidden;
  int32_t box[4];       // the check box in its list cell: x, y, width, height
  int32_t editRect[4];  // where the name is edited in place, in the cell
  int32_t toolbar;
  int32_t number;
  int32_t user;  // 1: the user's own toolbar, which may be deleted and renamed
};

struct CustomizationState {
  int32_t resource;  // "uicustom", -1 when it could not be loaded
  int32_t parent;
  HMenuItem *menus;
  int32_t customWindow;  // 0 before it is made, -1 when the file lacks it
  int32_t tree1, palette, description, tree2, object22, tree3, tree4, object33;
  int32_t managerWindow;
  int32_t list;
  int32_t deleteButton;
  ManagedToolbar toolbars[kManagedToolbars];
  int32_t buttonSize;
  int32_t tips;
  ToolbarManagerCallback callback;
  uintptr_t callbackData;
  int32_t lastX, lastY;
  char *helpFile;
  int32_t lastClicked;  // the list row clicked last, 0 for none
  bool customShown;  // the customisation dialog is up (and holds customisation mode)
  bool wellSaved;
  uint8_t wellColour[4];
};

// The state, made and "uicustom" loaded on first use; null (with a line on
// the standard error stream the first time) when the file cannot be loaded.
CustomizationState *UIP_CustomState();
// The help key of either dialog and the validation callback both install
// for help modes 8 and 3 while they are shown.
int32_t UIP_CustomHelpKey(uint32_t object, EventRecord *record, uintptr_t data);
int32_t UIP_CustomValidateHelp(uint32_t object, EventRecord *record, uint32_t command);
// Handles a button dropped from a toolbar or the palette (reason 9).
void UIP_CustomDrop(CustomizationState *s, int32_t source, const EventRecord *record, bool palette);
// 1 when object is a toolbar.
bool UIP_CustomIsToolbar(int32_t object);

#endif
