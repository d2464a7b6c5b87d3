// The kind table of generation: for every kind generation makes, its hook,
// how its native window is created, the appliers it runs in order and its
// own steps. The protocol (wgtgen.cpp) walks a row; a row whose make step
// is null (a kind whose window code is still to come) leaves the entity
// without native window. The create functions themselves are plugged in at
// one place, kCreate in wgtkinds.cpp.
#ifndef PONTAL_WIN32_WGTKINDS_H
#define PONTAL_WIN32_WGTKINDS_H

#include <cstdint>
#include <span>

#include "pontal/db/database.h"
#include "pontal/win32/w32apiops.h"
#include "pontal/win32/wgtgen.h"

// One step of a kind's applier order. The fixed-value steps (anchor,
// frame style, pattern value) take arg; Own runs the row's own step arg.
enum class Apply : uint8_t {
  kFg,
  kBg,
  kCursor,
  kFont,
  kPen,
  kPattern,
  kRzFlags,
  kVisibility,
  kEnabled,
  kDefaultCancel,
  kKeyElt,
  kIcon,
  kSelectionState,
  kJustif,
  kOptFlags,
  kMaxlen,
  kHeadExt,
  kCellPen,
  kSBarInfo,
  kScaleInfo,
  kAnchor,       // resize flags set to arg
  kFrameStyle,   // frame style arg
  kPatternValue, // pattern arg
  kOwn           // the row's own step arg
};

struct GenStep {
  Apply op;
  int32_t arg;
};

struct GenKind {
  EntType kind;
  // The kind's default procedure, the hook its native windows get.
  NfyProc W32ApiOps::*hook;
  // Generation state 5 before the native window is made (else right after).
  bool stateFirst;
  // The portability layer's font hook right after creation.
  bool endFontChange;
  // Before creation: the native parent and the box (GenCall starts with the
  // parent entity's window and the stored box); false stops generation.
  bool (*prepare)(GenCall &call);
  // Calls the kind's create function; null while the kind has none.
  HWND (*make)(GenCall &call);
  // Right after a native window was made.
  void (*created)(GenCall &call);
  std::span<const GenStep> steps;
  void (*own)(GenCall &call, int32_t which);
  // After the appliers (children, fills), only with a native window.
  void (*after)(GenCall &call);
};

// A property sheet's own parts, made by its generation only: the seam window
// over the active tab's edge, and the two shift buttons of the tab row.
void DbGenPropertySheetSeam(int32_t env, Entno sheet);
void DbGenPropertySheetShifts(int32_t env, Entno sheet);

#endif
