// Generation: an entity of the entity database becomes its native window.
// Every DbGen<Kind> follows one protocol: take the record (error 2
// "wgtgen" and stop without one), set the generation state to 5, create the
// native window while the entity has none (storing the kind's hook, handing
// the create function the client data {slot, environment} and the resource
// box as stored), report the new window to the design-mode callback in the
// resource editor's environment, run the kind's appliers in the kind's
// order, then generate a container's children. An entity that already has
// a native window is only brought up to date again.
//
// A kind whose create function is still to come (its row in the kind table,
// wgtkinds.cpp, has none) keeps native handle 0: its appliers and later
// steps do nothing, and nothing is recorded or printed.
#ifndef PONTAL_WIN32_WGTGEN_H
#define PONTAL_WIN32_WGTGEN_H

#include <cstdint>

#include "platform/windef.h"
#include "pontal/db/database.h"
#include "pontal/export.h"
#include "pontal/uientdb.h"

// Internal: the shared protocol and the kind table (wgtkinds.cpp).
struct GenKind;
struct WgtRecord;

// What one generation call works with.
struct GenCall {
  int32_t env;
  Entno slot;
  WgtRecord *rec;
  const GenKind *row;
  HWND parent;             // native parent the create function gets
  uint32_t clientData[2];  // {slot, environment}
  ResBox box;              // the box creation gets (the resource box unless the kind computes one)
  bool created;            // this call made the native window
};

// The kind table's row of kind, null for a kind generation does not make.
const GenKind *UIP_wgtgen_KindRow(EntType kind);
// Runs the protocol for slot with row.
void UIP_wgtgen_Generate(int32_t env, Entno slot, const GenKind &row);
// The design-mode callback for a window just made in env (env 2 only).
void UIP_wgtgen_ReportDesign(int32_t env, Entno slot);
// Puts each kind's DbGen<Kind> in the entity database's kind table; the
// toolkit's start-up calls it once (pontal/start/uistart.cpp).
void UIP_wgtgen_RegisterGenerators(void);
// Back to no design-mode callback and a re-create flag of 0.
void UIP_wgtgen_Reset(void);
// Releases an entity's native side before it is generated again. A
// window's native window is destroyed as being re-created (its close is not
// reported): released with destroy flag 0 it would stay on the screen,
// still tied to the entity, beside the one generated next. True when a
// shown window was released: the caller shows the new one once generated.
bool UIP_wgtgen_ReleaseForRegen(int32_t env, Entno slot);

#endif
