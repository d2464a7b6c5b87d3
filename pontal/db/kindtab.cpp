// The central per-kind table of the entity database: one row per entity kind
// (201 and 210 .. 242), each the EntKindOps that the kind's own source
// defines. A kind registers by defining its row in its source and putting its
// address on its line below; a null row is a kind whose functions do not
// exist yet, and the dispatchers report it as a kind they do not handle.
#include "pontal/db/database.h"

namespace {

constexpr int kFirstKind = 200;
constexpr int kRows = 43;  // kinds 200 .. 242

const EntKindOps *g_kind_table[kRows] = {
    nullptr,  // 200
    nullptr,  // 201 set: kSetOps
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,  // 202 .. 209
    nullptr,  // 210 window: kWindowOps
    nullptr,  // 211 panel: kPanelOps
    nullptr,  // 212 scrolled panel: kSPanlOps
    nullptr,  // 213 QV menu area: kQVMenuAreaOps
    nullptr,  // 214 QV function: kQVFuncOps
    nullptr,  // 215 QV block: kQVBlockOps
    nullptr,  // 216 QV menu group: kQVMenuGroupOps
    nullptr,  // 217 QV menu: kQVMenuOps
    nullptr,  // 218 QV menu item: kQVMenuItemOps
    nullptr,  // 219 QV level: kQVLevelOps
    nullptr,  // 220 QV message: kQVMessageOps
    nullptr,  // 221 QV system block: kQVSysBlockOps
    nullptr,  // 222 property sheet: kPropertySheetOps
    nullptr,  // 223 property page: kPropertyPageOps
    nullptr,  // 224 property-page tab: kPropertyPageTabOps
    nullptr,  // 225 property-page shift button: kPropertyPageShiftOps
    nullptr,  // 226 text button: kTextButtonOps
    nullptr,  // 227 text area: kTextAreaOps
    nullptr,  // 228 text edit: kTextEditOps
    nullptr,  // 229 list box: kListBoxOps
    nullptr,  // 230 scroll bar: kScrollBarOps
    nullptr,  // 231 menu root: kMenuRootOps
    nullptr,  // 232 choice box: kChoiceBoxOps
    nullptr,  // 233 slider: kSliderOps
    nullptr,  // 234 icon area: kIconAreaOps
    nullptr,  // 235 draw area: kDrawAreaOps
    nullptr,  // 236 menu item: kMenuItemOps
    nullptr,  // 237 menu separator: kMSepOps
    nullptr,  // 238 pull-up menu bar: kPUMenuOps
    nullptr,  // 239 tree view: kTreeViewOps
    nullptr,  // 240 splitter: kSplitterOps
    nullptr,  // 241 dock server: kDockServerOps
    nullptr,  // 242 toolbar: kToolbarOps
};

}  // namespace

const EntKindOps *DbKindOps(EntType kind) {
  if (!DbIsEntityKind(kind)) return nullptr;
  return g_kind_table[kind - kFirstKind];
}

const EntKindOps *DbSetKindOps(EntType kind, const EntKindOps *ops) {
  if (!DbIsEntityKind(kind)) return nullptr;
  const EntKindOps *previous = g_kind_table[kind - kFirstKind];
  g_kind_table[kind - kFirstKind] = ops;
  return previous;
}
