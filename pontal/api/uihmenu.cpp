// Run-time menu trees: a menu root's set read into a tree of HMenuItem
// nodes, menu roots made from a tree, and the tree operations. Nodes are
// zero-filled heap blocks the caller owns; a node that cannot be allocated
// ends the work with what was made, and no operation follows a null link.
#include "pontal/uihmenu.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pontal/db/aeutils.h"
#include "pontal/db/sets.h"
#include "pontal/db/statedb.h"
#include "pontal/db/wgtfuncs.h"
#include "pontal/db/wgtrecs.h"
#include "pontal/db/wgtutil.h"
#include "pontal/win32/w32util.h"
#include "pontal/win32/wgtgen.h"

namespace {

constexpr int32_t kEnv = 1;
constexpr size_t kDataBytes = offsetof(HMenuItem, currentChild);
constexpr uint32_t kSeparator = 3;

// The node's data part (not its links).
static_assert(kDataBytes == 880, "an HMenuItem's data part is 880 bytes");

HMenuItem *NewNode() { return static_cast<HMenuItem *>(std::calloc(1, sizeof(HMenuItem))); }

template <size_t N>
void CopyText(char (&field)[N], const char *text) {
  if (text == nullptr) text = "";
  const size_t length = std::min(std::strlen(text), N - 1);
  std::memcpy(field, text, length);
  field[length] = '\0';
}

const char *LabelText(const StringRecord *label) { return label != nullptr ? label->text : nullptr; }

// ---- Reading ----

void FillNode(HMenuItem *node, Entno member) {
  std::memset(node, 0, kDataBytes);
  node->object = member;
  node->type = kSeparator;
  const WgtRecord *rec = DbRecord(kEnv, member);
  if (rec == nullptr) return;
  node->objectId = rec->objectId;
  node->enabled = rec->std.enabled == 1 ? 1 : 0;
  node->hidden = rec->std.visibility == 1 ? 1 : 0;
  const auto *item = DbRecOfKind<MenuItemRec>(kEnv, member, KIND_MENUITEM);
  if (item == nullptr) return;
  node->state = item->extraWord;
  node->flags = item->checkState;
  node->type = item->checkMarkKind == 1 || item->checkMarkKind == 2 ? item->checkMarkKind : 0;
  node->keyElement = item->keyElement;
  node->accelKey = item->accelKey;
  node->accelModifiers = item->accelMods;
  const char *ach = LabelText(item->achLabel);
  node->accelCharacter = ach != nullptr ? static_cast<unsigned char>(ach[0]) : 0;
  CopyText(node->label, LabelText(item->label));
  CopyText(node->icon, item->icon);
  CopyText(node->name, rec->name);
  CopyText(node->accelText, LabelText(item->accelLabel));
  if (const HelpBlock *help = rec->help) {
    node->helpId = help->helpKey;
    const char *quick = LabelText(help->quickHelp);
    if (quick == nullptr && help->qhStringId != 0) {
      const StringRecord *found = LookupStringById(kEnv, rec->resFileId, static_cast<int32_t>(help->qhStringId),
                                                   nullptr, 0);
      quick = LabelText(found);
    }
    CopyText(node->quickHelp, quick);
  }
}

// The members of set as a chain under parent; the first node through first.
// Depth is bounded by the sets themselves: a set that names an ancestor
// again is not read twice.
void ReadSet(Entno setSlot, HMenuItem *parent, HMenuItem **first, int depth) {
  const auto *set = DbRecOfKind<SetRec>(kEnv, setSlot, KIND_SET);
  if (set == nullptr || depth > 64) return;
  HMenuItem *previous = nullptr;
  for (uint16_t i = 0; i < set->memberCount; ++i) {
    HMenuItem *node = NewNode();
    if (node == nullptr) return;
    const Entno member = set->members[i];
    FillNode(node, member);
    node->parent = parent;
    node->previous = previous;
    if (previous != nullptr) previous->next = node;
    else *first = node;
    previous = node;
    const auto *item = DbRecOfKind<MenuItemRec>(kEnv, member, KIND_MENUITEM);
    if (item != nullptr && item->submenuSet != 0) ReadSet(item->submenuSet, node, &node->firstChild, depth + 1);
    set = DbRecOfKind<SetRec>(kEnv, setSlot, KIND_SET);
    if (set == nullptr) return;
  }
}

Entno MenuRootOf(int32_t object) {
  if (object < 1 || object > 0xFFFF) return 0;
  const auto slot = static_cast<Entno>(object);
  const EntType kind = DbKind(kEnv, slot);
  if (kind == KIND_MENUROOT) return slot;
  if (kind != KIND_WINDOW) return 0;
  const auto *w = DbRecOfKind<WindowRec>(kEnv, slot, KIND_WINDOW);
  for (Entno c = w != nullptr ? w->firstControl : 0; c != 0; c = DbNextSibling(kEnv, c))
    if (DbKind(kEnv, c) == KIND_MENUROOT) return c;
  return 0;
}

// ---- Making ----

struct MakeContext {
  Entno window;
  Entno root;
  uint32_t resFileId;
};

StringRecord *LogText(const MakeContext &m, const char *text) {
  if (text == nullptr || text[0] == '\0') return nullptr;
  return DbLogString(kEnv, text, 1, 0, nullptr, m.resFileId);
}

// A string of a node's text field (not necessarily terminated when a caller
// filled it whole).
template <size_t N>
StringRecord *LogField(const MakeContext &m, const char (&field)[N]) {
  char text[N + 1];
  std::memcpy(text, field, N);
  text[N] = '\0';
  return LogText(m, text);
}

template <size_t N>
void FieldText(char (&out)[N + 1], const char (&field)[N]) {
  std::memcpy(out, field, N);
  out[N] = '\0';
}

void FinishEntry(const MakeContext &m, Entno entry, const HMenuItem &node) {
  WgtRecord *rec = DbRecord(kEnv, entry);
  if (rec == nullptr) return;
  rec->std.visibility = node.hidden != 0 ? 1 : 0;
  rec->std.enabled = node.enabled != 0 ? 1 : 0;
  rec->objectId = node.objectId;
  rec->resFileId = m.resFileId;
  const StringRecord *quick = LogField(m, node.quickHelp);
  DbSetHelpBlock(kEnv, rec, node.helpId, quick != nullptr ? static_cast<uint32_t>(quick->id) : 0);
}

void MakeChain(const MakeContext &m, Entno setSlot, HMenuItem *chain, int depth);

void MakeEntry(const MakeContext &m, Entno setSlot, HMenuItem *node, int depth) {
  char name[sizeof node->name + 1];
  FieldText(name, node->name);
  Entno entry = 0;
  StdEnv std{};
  if (node->type == kSeparator) {
    GetDefaultStdEnv(KIND_MSEP, &std);
    entry = DbAddMSep(kEnv, m.window, setSlot, name, 0, 0, &std);
    if (entry == 0) return;
    if (auto *sep = DbRecOfKind<MSepRec>(kEnv, entry, KIND_MSEP)) sep->extraWord = node->state;
  } else {
    GetDefaultStdEnv(KIND_MENUITEM, &std);
    char icon[sizeof node->icon + 1];
    FieldText(icon, node->icon);
    StringRecord *label = LogField(m, node->label);
    StringRecord *accel = LogField(m, node->accelText);
    StringRecord *ach = nullptr;
    if (node->accelCharacter != 0) {
      const char text[2] = {static_cast<char>(node->accelCharacter), '\0'};
      ach = LogText(m, text);
    }
    const auto type = static_cast<uint16_t>(node->type == 1 || node->type == 2 ? node->type : 0);
    entry = DbAddMenuItem(kEnv, m.window, setSlot, name, 0, label, static_cast<uint16_t>(node->flags), type, 0,
                          static_cast<uint16_t>(node->keyElement), static_cast<uint16_t>(node->accelKey),
                          static_cast<uint16_t>(node->accelModifiers), accel, ach, icon, &std);
    if (entry == 0) return;
    if (auto *item = DbRecOfKind<MenuItemRec>(kEnv, entry, KIND_MENUITEM)) item->extraWord = node->state;
  }
  DbReAddSet(kEnv, setSlot, static_cast<uint16_t>(DbRecOfKind<SetRec>(kEnv, setSlot, KIND_SET)->memberCount + 1), 1,
             entry);
  node->object = entry;
  FinishEntry(m, entry, *node);
  if (node->type == kSeparator || node->firstChild == nullptr || depth > 64) return;
  GetDefaultStdEnv(KIND_SET, &std);
  char setName[32];
  std::snprintf(setName, sizeof setName, "SET%d\n", setSlot);
  const Entno sub = DbAddSet(kEnv, m.window, &std, setName, m.root, setSlot, entry, 2);
  if (sub == 0) return;
  DbRecord(kEnv, sub)->resFileId = DbRecord(kEnv, entry)->resFileId;
  if (auto *item = DbRecOfKind<MenuItemRec>(kEnv, entry, KIND_MENUITEM)) item->submenuSet = sub;
  MakeChain(m, sub, node->firstChild, depth + 1);
}

void MakeChain(const MakeContext &m, Entno setSlot, HMenuItem *chain, int depth) {
  for (HMenuItem *node = chain; node != nullptr; node = node->next) {
    if (DbRecOfKind<SetRec>(kEnv, setSlot, KIND_SET) == nullptr) return;
    MakeEntry(m, setSlot, node, depth);
  }
}

int32_t MakeMenu(int32_t window, HMenuItem *tree, uint16_t popup) {
  if (window < 1 || window > 0xFFFF) return 0;
  const auto windowSlot = static_cast<Entno>(window);
  const WgtRecord *w = DbRecordOf(kEnv, windowSlot, KIND_WINDOW);
  if (w == nullptr) return 0;
  if (popup == 0) {
    for (Entno c = KindRecord<WindowRec>(const_cast<WgtRecord *>(w))->firstControl; c != 0;
         c = DbNextSibling(kEnv, c)) {
      const WgtRecord *rec = DbRecordOf(kEnv, c, KIND_MENUROOT);
      if (rec != nullptr && rec->handle != nullptr) ReleaseWidget(kEnv, c, 0);
    }
  }
  char name[sizeof tree->name + 1];
  if (tree != nullptr) FieldText(name, tree->name);
  else std::snprintf(name, sizeof name, "MROOT%d\n", window);
  StdEnv std{};
  GetDefaultStdEnv(KIND_MENUROOT, &std);
  const Entno root = DbAddMenuRoot(kEnv, windowSlot, windowSlot, name, popup, 0, &std);
  if (root == 0) return 0;
  const uint32_t resFileId = DbRecord(kEnv, windowSlot)->resFileId;
  GetDefaultStdEnv(KIND_SET, &std);
  char setName[32];
  std::snprintf(setName, sizeof setName, "SET%d\n", root);
  const Entno set = DbAddSet(kEnv, windowSlot, &std, setName, root, root, 0, popup != 0 ? 2 : 1);
  if (set != 0) {
    DbRecord(kEnv, set)->resFileId = DbRecord(kEnv, root)->resFileId;
    DbRecOfKind<MenuRootRec>(kEnv, root, KIND_MENUROOT)->set = set;
    MakeChain(MakeContext{windowSlot, root, resFileId}, set, tree, 0);
  }
  w = DbRecordOf(kEnv, windowSlot, KIND_WINDOW);
  if (w != nullptr && w->handle != nullptr) DbGenMenuRoot(kEnv, root);
  return root;
}

// ---- Tree operations ----

void FreeTree(HMenuItem *node) {
  while (node != nullptr) {
    HMenuItem *next = node->next;
    FreeTree(node->firstChild);
    std::free(node);
    node = next;
  }
}

HMenuItem *CopyChain(const HMenuItem *source, HMenuItem *parent) {
  HMenuItem *first = nullptr;
  HMenuItem *previous = nullptr;
  for (; source != nullptr; source = source->next) {
    HMenuItem *copy = NewNode();
    if (copy == nullptr) break;
    std::memcpy(copy, source, kDataBytes);
    copy->parent = parent;
    copy->previous = previous;
    if (previous != nullptr) previous->next = copy;
    else first = copy;
    previous = copy;
    copy->firstChild = CopyChain(source->firstChild, copy);
  }
  return first;
}

// Pre-order walk of one chain; a nonzero answer ends this chain only.
void Walk(HMenuItem *chain, HMenuIterateProc proc, void *data) {
  for (HMenuItem *node = chain; node != nullptr;) {
    HMenuItem *next = node->next;
    HMenuItem *child = node->firstChild;
    if (proc(node, data) != 0) return;
    Walk(child, proc, data);
    node = next;
  }
}

}  // namespace

void UI_uiapi_GetHMenuData(int32_t object, HMenuItem **tree) {
  if (tree == nullptr) return;
  const auto *root = DbRecOfKind<MenuRootRec>(kEnv, MenuRootOf(object), KIND_MENUROOT);
  const auto *set = root != nullptr ? DbRecOfKind<SetRec>(kEnv, root->set, KIND_SET) : nullptr;
  if (set == nullptr || set->memberCount == 0) return;
  HMenuItem *first = nullptr;
  ReadSet(root->set, nullptr, &first, 0);
  if (first != nullptr) *tree = first;
}

int32_t UI_uiapi_CreatePullDownMenu(int32_t window, HMenuItem *tree) { return MakeMenu(window, tree, 0); }

int32_t UI_uiapi_CreatePopupMenu(int32_t window, HMenuItem *tree) { return MakeMenu(window, tree, 1); }

HMenuItem *UI_uiapi_CopyHMenuData(const HMenuItem *first, HMenuItem *parent) { return CopyChain(first, parent); }

void UI_uiapi_DestroyHMenuData(HMenuItem **tree) {
  if (tree == nullptr) return;
  FreeTree(*tree);
  *tree = nullptr;
}

void UI_uiapi_IterateHMenu(HMenuItem *first, HMenuIterateProc proc, void *data) {
  if (proc != nullptr) Walk(first, proc, data);
}

HMenuItem *UI_uiapi_AddHMenuItem(HMenuItem **root, const HMenuItem *item, int32_t position) {
  HMenuItem *node = NewNode();
  if (node == nullptr) return nullptr;
  if (item != nullptr) std::memcpy(node, item, kDataBytes);
  HMenuItem *anchor = root != nullptr ? *root : nullptr;
  if (anchor == nullptr) return node;  // a free-standing copy
  node->parent = anchor->parent;
  if (position == -1) {
    node->previous = anchor->previous;
    node->next = anchor;
    if (anchor->previous != nullptr) anchor->previous->next = node;
    else *root = node;
    anchor->previous = node;
    if (node->parent != nullptr && node->parent->firstChild == anchor) node->parent->firstChild = node;
  } else if (position == -2) {
    node->parent = anchor;
    node->next = anchor->firstChild;
    if (anchor->firstChild != nullptr) anchor->firstChild->previous = node;
    anchor->firstChild = node;
  } else {
    HMenuItem *after = anchor;
    if (position == -3) {
      while (after->next != nullptr) after = after->next;
    } else if (position >= 0) {
      for (int32_t i = 0; i < position && after != nullptr; ++i) after = after->next;
    } else {
      after = nullptr;
    }
    if (after == nullptr) {  // beyond the chain: unlinked
      node->parent = nullptr;
      return node;
    }
    node->previous = after;
    node->next = after->next;
    if (after->next != nullptr) after->next->previous = node;
    after->next = node;
  }
  return node;
}

int32_t UI_uiapi_DeleteHMenuItem(HMenuItem **root, HMenuItem *node) {
  if (node == nullptr) return 0;
  if (HMenuItem *parent = node->parent) {
    if (parent->currentChild == node) parent->currentChild = node->next;
    if (parent->firstChild == node) parent->firstChild = node->next;
  }
  if (root != nullptr && *root == node) {
    *root = node->next;
    if (node->next != nullptr) node->next->previous = nullptr;
  } else {
    if (node->previous != nullptr) node->previous->next = node->next;
    if (node->next != nullptr) node->next->previous = node->previous;
  }
  node->previous = nullptr;
  node->next = nullptr;
  FreeTree(node);
  return 0;
}

void UI_StripHMenuMnemonics(HMenuItem *first) {
  UI_uiapi_IterateHMenu(
      first,
      [](HMenuItem *node, void *) -> int32_t {
        node->label[sizeof node->label - 1] = '\0';
        UIP_win32_StripMnemonic(node->label);
        return 0;
      },
      nullptr);
}

int32_t UIP_MatchHMenuObject(HMenuItem *node, void *data) {
  return node != nullptr && data != nullptr && node->object == *static_cast<const uint32_t *>(data) ? 1 : 0;
}
