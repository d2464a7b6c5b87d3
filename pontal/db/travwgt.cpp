// Deep copies of entity trees: the child walks that DbCopyAny runs after it
// has copied a container or a menu root. Each walk takes the source's child
// chains as they are before it starts and copies the children under the
// copy, through DbCopyAny for everything that has children of its own.
//
// An entity copied into itself or into one of its descendants puts its copy
// into a chain being walked; the copies made by the walk in progress are
// never taken as children to copy, so such a copy ends.
#include "pontal/db/travwgt.h"

#include <algorithm>
#include <vector>

#include "pontal/db/aeutils.h"
#include "pontal/db/sets.h"
#include "pontal/db/wgtfuncs.h"
#include "pontal/db/wgtutil.h"

namespace {

// The copies the walks in progress are filling; emptied when the outermost
// walk ends.
std::vector<Entno> g_made;
int g_depth = 0;

class WalkScope {
 public:
  explicit WalkScope(Entno copy) {
    if (g_depth++ == 0) g_made.clear();
    g_made.push_back(copy);
  }
  ~WalkScope() {
    if (--g_depth == 0) g_made.clear();
  }
  WalkScope(const WalkScope &) = delete;
  WalkScope &operator=(const WalkScope &) = delete;
};

bool MadeByThisCopy(Entno slot) { return std::find(g_made.begin(), g_made.end(), slot) != g_made.end(); }

// The chain from head, in order, with the copies of the walk in progress
// left out. A chain longer than the slot table is damaged; it is cut there.
std::vector<Entno> Chain(int32_t env, Entno head) {
  std::vector<Entno> slots;
  const EntDB *db = DbEnv(env);
  const size_t limit = db != nullptr ? db->highest : 0;
  for (Entno at = head; at != 0 && slots.size() < limit;) {
    const WgtRecord *rec = DbRecord(env, at);
    if (rec == nullptr) break;
    if (!MadeByThisCopy(at)) slots.push_back(at);
    at = rec->next;
  }
  return slots;
}

// The members of chain whose parent is parent.
std::vector<Entno> ChildrenOf(int32_t env, const std::vector<Entno> &chain, Entno parent) {
  std::vector<Entno> out;
  for (Entno slot : chain)
    if (DbRecord(env, slot)->parent == parent) out.push_back(slot);
  return out;
}

void CopyAll(int32_t env, const std::vector<Entno> &sources, Entno copy) {
  for (Entno source : sources) DbCopyAny(env, source, copy);
}

// The chain that follows slot (its next sibling onwards).
std::vector<Entno> ChainAfter(int32_t env, Entno slot) {
  const WgtRecord *rec = DbRecord(env, slot);
  return rec != nullptr ? Chain(env, rec->next) : std::vector<Entno>{};
}

Entno SubmenuOf(int32_t env, Entno member) {
  const auto *item = DbRecOfKind<MenuItemRec>(env, member, KIND_MENUITEM);
  return item != nullptr ? item->submenuSet : 0;
}

// Copies one menu entry into set and puts it there at position (from 1;
// past the end appends, so a member that could not be copied leaves no gap).
Entno CopyMember(int32_t env, Entno member, Entno set, uint16_t position) {
  Entno copy = 0;
  switch (DbKind(env, member)) {
    case KIND_MENUITEM: copy = DbCopyMenuItem(env, member, set); break;
    case KIND_MSEP: copy = DbCopyMSep(env, member, set); break;
    default: return 0;
  }
  if (copy == 0) return 0;
  DbReAddSet(env, set, position, 1, copy);
  DbRecord(env, copy)->parent = set;
  return copy;
}

Entno TravMenuSet(int32_t env, Entno set, Entno parentSet, Entno cascadingItem, Entno newRoot);

// Copies member into newSet at position, with its submenu.
void TravMenuSetMember(int32_t env, Entno member, Entno newSet, uint16_t position, Entno newRoot) {
  const Entno copy = CopyMember(env, member, newSet, position);
  const Entno submenu = SubmenuOf(env, member);
  if (copy == 0 || submenu == 0) return;
  const Entno newSubmenu = TravMenuSet(env, submenu, newSet, copy, newRoot);
  if (newSubmenu == 0) return;
  DbRecOfKind<MenuItemRec>(env, copy, KIND_MENUITEM)->submenuSet = newSubmenu;
  DbRecOfKind<SetRec>(env, newSubmenu, KIND_SET)->owner = newRoot;
}

// A copy of a submenu set with every entry below it. The copy keeps the
// source's name and kind; it belongs to the new root's window and names the
// copied set and item that hold it, so nothing in it points back into the
// source tree.
Entno TravMenuSet(int32_t env, Entno set, Entno parentSet, Entno cascadingItem, Entno newRoot) {
  const auto *src = DbRecOfKind<SetRec>(env, set, KIND_SET);
  if (src == nullptr) return 0;
  const WgtRecord *root = DbRecord(env, newRoot);
  const Entno window = root != nullptr ? root->window : src->hd.window;
  const Entno copy = DbAddSet(env, window, &src->hd.std, src->hd.name, newRoot, parentSet, cascadingItem,
                              src->setKind);
  if (copy == 0) return 0;
  DbRecord(env, copy)->resFileId = src->hd.resFileId;
  const std::vector<Entno> members(src->members, src->members + src->memberCount);
  for (size_t i = 0; i < members.size(); ++i)
    TravMenuSetMember(env, members[i], copy, static_cast<uint16_t>(i + 1), newRoot);
  return copy;
}

}  // namespace

void TravWindow(int32_t env, Entno window, Entno copy) {
  const auto *src = DbRecOfKind<WindowRec>(env, window, KIND_WINDOW);
  if (src == nullptr) return;
  WalkScope scope(copy);
  const std::vector<Entno> controls = Chain(env, src->firstControl);
  const std::vector<Entno> panels = ChildrenOf(env, Chain(env, src->firstPanel), window);
  const std::vector<Entno> spanls = ChildrenOf(env, Chain(env, src->firstSPanl), window);
  const std::vector<Entno> sheets = ChildrenOf(env, Chain(env, src->firstPropertySheet), window);
  CopyAll(env, controls, copy);
  CopyAll(env, panels, copy);
  CopyAll(env, spanls, copy);
  CopyAll(env, sheets, copy);
}

void TravPanel(int32_t env, Entno panel, Entno copy) {
  const auto *src = DbRecOfKind<PanelRec>(env, panel, KIND_PANEL);
  if (src == nullptr) return;
  WalkScope scope(copy);
  const std::vector<Entno> controls = Chain(env, src->firstControl);
  const std::vector<Entno> nested = ChildrenOf(env, ChainAfter(env, panel), panel);
  const std::vector<Entno> sheets = Chain(env, src->firstPropertySheet);
  CopyAll(env, controls, copy);
  for (Entno child : nested) {
    const Entno made = DbCopyPanel(env, child, copy);
    if (made != 0) TravPanel(env, child, made);
  }
  CopyAll(env, sheets, copy);
}

void TravSPanl(int32_t env, Entno spanl, Entno copy) {
  const auto *src = DbRecOfKind<SPanlRec>(env, spanl, KIND_SPANL);
  if (src == nullptr) return;
  WalkScope scope(copy);
  const std::vector<Entno> controls = Chain(env, src->firstControl);
  const std::vector<Entno> nested = ChildrenOf(env, ChainAfter(env, spanl), spanl);
  // A scrolled panel's panels stand in its window's panel chain.
  const auto *window = DbRecOfKind<WindowRec>(env, src->hd.window, KIND_WINDOW);
  const std::vector<Entno> panels =
      window != nullptr ? ChildrenOf(env, Chain(env, window->firstPanel), spanl) : std::vector<Entno>{};
  CopyAll(env, controls, copy);
  for (Entno child : nested) {
    const Entno made = DbCopySPanl(env, child, copy);
    if (made != 0) TravSPanl(env, child, made);
  }
  CopyAll(env, panels, copy);
}

void TravPropertySheet(int32_t env, Entno sheet, Entno copy) {
  const auto *src = DbRecOfKind<PropertySheetRec>(env, sheet, KIND_PROPERTYSHEET);
  if (src == nullptr) return;
  WalkScope scope(copy);
  CopyAll(env, Chain(env, src->firstPage), copy);
}

void TravPropertyPage(int32_t env, Entno page, Entno copy) {
  const auto *src = DbRecOfKind<PropertyPageRec>(env, page, KIND_PROPERTYPAGE);
  if (src == nullptr) return;
  WalkScope scope(copy);
  const std::vector<Entno> controls = Chain(env, src->firstControl);
  // The page's own panels: the panels nested in them share the chain and
  // are copied with their parents.
  const std::vector<Entno> panels = ChildrenOf(env, Chain(env, src->firstPanel), page);
  CopyAll(env, controls, copy);
  CopyAll(env, panels, copy);
}

void TravMenuItem(int32_t env, Entno root, Entno copy) {
  const auto *src = DbRecOfKind<MenuRootRec>(env, root, KIND_MENUROOT);
  const auto *made = DbRecOfKind<MenuRootRec>(env, copy, KIND_MENUROOT);
  if (src == nullptr || made == nullptr) return;
  const auto *set = DbRecOfKind<SetRec>(env, src->set, KIND_SET);
  const Entno newSet = made->set;
  if (set == nullptr || DbRecOfKind<SetRec>(env, newSet, KIND_SET) == nullptr) return;
  const std::vector<Entno> members(set->members, set->members + set->memberCount);
  // First every entry of the top level, in order, then their submenus.
  std::vector<Entno> copies;
  for (size_t i = 0; i < members.size(); ++i)
    copies.push_back(CopyMember(env, members[i], newSet, static_cast<uint16_t>(i + 1)));
  for (size_t i = 0; i < members.size(); ++i) {
    const Entno submenu = SubmenuOf(env, members[i]);
    if (copies[i] == 0 || submenu == 0) continue;
    const Entno newSubmenu = TravMenuSet(env, submenu, newSet, copies[i], copy);
    if (newSubmenu == 0) continue;
    DbRecOfKind<MenuItemRec>(env, copies[i], KIND_MENUITEM)->submenuSet = newSubmenu;
    DbRecOfKind<SetRec>(env, newSubmenu, KIND_SET)->owner = copy;
  }
}
