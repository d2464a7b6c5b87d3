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

PONTAL_BEGIN_DECLS
// Makes a window entity's native window (hidden until shown, its client
// area exactly the resource box's size), applies its decorations, colours,
// cursor, pen, pattern and centring, and generates its children. Generating
// it again re-applies all but the client size.
PONTAL_API void DbGenWindow(int32_t env, Entno window);
// Shows a generated window: maximised or minimised once when its record
// says so, else normally; an MDI child is activated in its MDI client.
// Nothing for a slot without record or native window.
PONTAL_API void DbShowWindow(int32_t env, Entno window);
// 1 when a window whose parent is container is maximised (restored first
// when restore is set), else 0.
PONTAL_API int32_t WinHasMaximizedChildren(int32_t env, Entno container, int32_t restore);
// 1 when any window of the environment has the entity as its parent (a
// scrolled panel that is one is an MDI client), else 0.
PONTAL_API int32_t IsSPanlMDIContainer(int32_t env, Entno slot);
// Releases and generates one entity again; its native window keeps the place
// and size it had, its stored resource box does not change.
PONTAL_API void ReGenWidget(int32_t env, Entno slot);
// The callback told of every native window made in the resource editor's
// environment (null: none); returns it.
typedef void (*UIP_DesignModeFunc)(Entno slot);
PONTAL_API UIP_DesignModeFunc SetDesignModeFunc(UIP_DesignModeFunc callback);
// The re-create-window flag, which the window hook reads and only the
// application sets.
PONTAL_API uint32_t GetReCreateWin(void);
PONTAL_API uint32_t SetReCreateWin(uint32_t value);

// The generation operations of the other kinds (wgtkinds.cpp).
PONTAL_API void DbGenPanel(int32_t env, Entno slot);
PONTAL_API void DbGenSPanl(int32_t env, Entno slot);
PONTAL_API void DbGenQVMenuArea(int32_t env, Entno slot);
PONTAL_API void DbGenQVMenuItem(int32_t env, Entno slot);
PONTAL_API void DbGenPropertySheet(int32_t env, Entno slot);
PONTAL_API void DbGenPropertyPage(int32_t env, Entno slot);
PONTAL_API void DbGenPropertyPageTab(int32_t env, Entno slot);
PONTAL_API void DbGenTextButton(int32_t env, Entno slot);
PONTAL_API void DbGenTextArea(int32_t env, Entno slot);
PONTAL_API void DbGenTextEdit(int32_t env, Entno slot);
PONTAL_API void DbGenListBox(int32_t env, Entno slot);
PONTAL_API void DbGenScrollBar(int32_t env, Entno slot);
PONTAL_API void DbGenMenuRoot(int32_t env, Entno slot);
PONTAL_API void DbGenChoiceBox(int32_t env, Entno slot);
PONTAL_API void DbGenSlider(int32_t env, Entno slot);
PONTAL_API void DbGenIconArea(int32_t env, Entno slot);
PONTAL_API void DbGenDrawArea(int32_t env, Entno slot);
PONTAL_API void DbGenPUMenu(int32_t env, Entno slot);
PONTAL_API void DbGenTreeView(int32_t env, Entno slot);
PONTAL_API void DbGenSplitter(int32_t env, Entno slot);
PONTAL_API void DbGenDockServer(int32_t env, Entno slot);
PONTAL_API void DbGenToolbar(int32_t env, Entno slot);
PONTAL_END_DECLS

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
