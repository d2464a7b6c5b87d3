// The central per-kind table of the entity database: one row per entity kind
// (201 and 210 .. 242), each the EntKindOps that the kind's own source
// defines. A kind registers by defining its row in its source and putting its
// address on its line below; a null row is a kind whose functions do not
// exist yet, and the dispatchers report it as a kind they do not handle.
// Tests put rows of their own in place of a kind's; the kind's own row stays
// where the back end registers its generator.
#include "pontal/db/database.h"

namespace {

constexpr int kFirstKind = 200;
constexpr int kRows = 43;  // kinds 200 .. 242

// The kinds' own rows.
EntKindOps *const kOwnRows[kRows] = {
    nullptr,  // 200
    &kSetOps,  // 201 set
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,  // 202 .. 209
    &kWindowOps,  // 210 window
    &kPanelOps,  // 211 panel
    &kSPanlOps,  // 212 scrolled panel
    &kQVMenuAreaOps,  // 213 QV menu area
    &kQVFuncOps,  // 214 QV function
    &kQVBlockOps,  // 215 QV block
    &kQVMenuGroupOps,  // 216 QV menu group
    &kQVMenuOps,  // 217 QV menu
    &kQVMenuItemOps,  // 218 QV menu item
    &kQVLevelOps,  // 219 QV level
    &kQVMessageOps,  // 220 QV message
    &kQVSysBlockOps,  // 221 QV system block
    &kPropertySheetOps,  // 222 property sheet
    &kPropertyPageOps,  // 223 property page
    &kPropertyPageTabOps,  // 224 property-page tab
    &kPropertyPageShiftOps,  // 225 property-page shift button
    &kTextButtonOps,  // 226 text button
    &kTextAreaOps,  // 227 text area
    &kTextEditOps,  // 228 text edit
    &kListBoxOps,  // 229 list box
    &kScrollBarOps,  // 230 scroll bar
    &kMenuRootOps,  // 231 menu root
    &kChoiceBoxOps,  // 232 choice box
    &kSliderOps,  // 233 slider
    &kIconAreaOps,  // 234 icon area
    &kDrawAreaOps,  // 235 draw area
    &kMenuItemOps,  // 236 menu item
    &kMSepOps,  // 237 menu separator
    &kPUMenuOps,  // 238 pull-up menu bar
    &kTreeViewOps,  // 239 tree view
    &kSplitterOps,  // 240 splitter
    &kDockServerOps,  // 241 dock server
    &kToolbarOps,  // 242 toolbar
};

// The rows tests have put in place of the own rows (null included).
const EntKindOps *g_stand_in[kRows];
bool g_stood_in[kRows];

}  // namespace

const EntKindOps *DbKindOps(EntType kind) {
  if (!DbIsEntityKind(kind)) return nullptr;
  const int row = kind - kFirstKind;
  return g_stood_in[row] ? g_stand_in[row] : kOwnRows[row];
}

const EntKindOps *DbSetKindOps(EntType kind, const EntKindOps *ops) {
  if (!DbIsEntityKind(kind)) return nullptr;
  const EntKindOps *previous = DbKindOps(kind);
  const int row = kind - kFirstKind;
  g_stood_in[row] = ops != kOwnRows[row];
  g_stand_in[row] = ops;
  return previous;
}

DbGenFn DbSetKindGen(EntType kind, DbGenFn gen) {
  if (!DbIsEntityKind(kind) || kOwnRows[kind - kFirstKind] == nullptr) return nullptr;
  EntKindOps &row = *kOwnRows[kind - kFirstKind];
  const DbGenFn previous = row.gen;
  row.gen = gen;
  return previous;
}
