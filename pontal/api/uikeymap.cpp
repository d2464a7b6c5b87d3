// Keyboard maps (see uikeymap.h). One binding per line:
//
//   "MI_OPEN"  "<CTL><K.o>"      an item by entity name
//   I 42       "<CTL><SHF><F1 >" an item by object id
//
// A line starting with "#", or whose second character is "!", is a
// comment. The target is the first double-quoted name or the first run of
// digits after a capital I, whichever comes first; the key text is
// the next double-quoted text. Lines are read as a 1023-byte line buffer
// reads them: only the first 1022 bytes of a longer line count, and its tail
// is skipped rather than read as a line of its own. A last line without a
// line end is a line like any other.
#include "pontal/api/uikeymap.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/plat.h"
#include "platform/winuser.h"
#include "pontal/db/database.h"
#include "pontal/db/rfiledb.h"
#include "pontal/db/uilang.h"
#include "pontal/db/wgtrecs.h"
#include "pontal/db/wgtutil.h"
#include "pontal/win32/w32accel.h"

namespace {

constexpr size_t kLineBytes = 1022;
constexpr uint32_t kMenuItemKind = 236;

struct NamedKey {
  const char *name;  // five characters, blanks included
  uint32_t key;
};

constexpr NamedKey kNamedKeys[] = {
    {"<ENT>", 13}, {"<UP >", 38}, {"<DWN>", 40}, {"<RIT>", 39}, {"<LEF>", 37}, {"<INS>", 45}, {"<DEL>", 46},
    {"<PGU>", 33}, {"<PGD>", 34}, {"<HOM>", 36}, {"<END>", 35}, {"<ESC>", 27}, {"<TAB>", 9},  {"<BS >", 8},
    {"<F1 >", 112}, {"<F2 >", 113}, {"<F3 >", 114}, {"<F4 >", 115}, {"<F5 >", 116}, {"<F6 >", 117},
    {"<F7 >", 118}, {"<F8 >", 119}, {"<F9 >", 120}, {"<F10>", 121}, {"<F11>", 122}, {"<F12>", 123}};

struct Modifier {
  const char *name;
  uint32_t bit;
};

constexpr Modifier kModifiers[] = {{"<ALT>", 1}, {"<CTL>", 2}, {"<SHF>", 4}};

struct KeyMapState {
  bool opened = false;  // a map was opened: no other is read in this process
};
KeyMapState g_keymap;

// What one line binds.
struct Binding {
  bool byId = false;
  uint32_t id = 0;
  std::string_view name;
  uint32_t modifiers = 0;
  uint32_t namedKey = 0;
  uint32_t characterKey = 0;
};

// The target and key text of a line; false when it binds nothing.
bool ParseLine(std::string_view line, Binding *out) {
  if (line.empty() || line[0] == '#' || (line.size() > 1 && line[1] == '!')) return false;
  const size_t start = line.find_first_of("\"I");
  if (start == std::string_view::npos) return false;
  size_t at = start + 1;
  if (line[start] == '"') {
    const size_t close = line.find('"', at);
    if (close == std::string_view::npos) return false;
    out->name = line.substr(at, close - at);
    if (out->name.empty()) return false;
    at = close + 1;  // the closing quote is passed over
  } else {
    while (at < line.size() && std::isdigit(static_cast<unsigned char>(line[at])) == 0) ++at;
    if (at == line.size()) return false;
    uint64_t id = 0;
    while (at < line.size() && std::isdigit(static_cast<unsigned char>(line[at])) != 0) {
      id = id * 10 + static_cast<uint64_t>(line[at] - '0');
      if (id > UINT32_MAX) return false;  // no item has such an id
      ++at;
    }
    out->byId = true;
    out->id = static_cast<uint32_t>(id);
  }
  const size_t open = line.find('"', at);
  if (open == std::string_view::npos) return false;
  const size_t close = line.find('"', open + 1);
  if (close == std::string_view::npos || close == open + 1) return false;
  const std::string keys(line.substr(open + 1, close - open - 1));
  UIP_ParseKeySpec(keys.c_str(), &out->modifiers, &out->namedKey, &out->characterKey);
  return out->namedKey != 0 || out->characterKey != 0;
}

struct Walk {
  const Binding *binding;
  KeyMapBind bind;
  void *data;
};

int32_t VisitItem(HMenuItem *node, void *data) {
  const Walk *walk = static_cast<const Walk *>(data);
  const Binding &b = *walk->binding;
  if (node->firstChild != nullptr || node->type == 3) return 0;
  const bool match = b.byId ? node->objectId == b.id : b.name == std::string_view(node->name);
  if (match) walk->bind(node, b.namedKey, b.modifiers, b.characterKey, walk->data);
  return 0;
}

// Binds an item through its window and the native menu of the menu root
// that holds it.
struct Target {
  int32_t env;
  HWND window;
};

void BindAccelerator(HMenuItem *item, uint32_t namedKey, uint32_t modifiers, uint32_t characterKey, void *data) {
  const Target *target = static_cast<const Target *>(data);
  const auto slot = static_cast<Entno>(item->object);
  const WgtRecord *rec = DbRecord(target->env, slot);
  const auto *set = rec != nullptr ? DbRecOfKind<SetRec>(target->env, rec->parent, KIND_SET) : nullptr;
  const WgtRecord *root = set != nullptr ? DbRecordOf(target->env, set->owner, KIND_MENUROOT) : nullptr;
  HANDLE menu = root != nullptr ? root->handle : nullptr;
  UIP_win32_AccelAdd(kMenuItemKind, 1, target->window, menu, slot, namedKey, modifiers,
                     static_cast<int32_t>(characterKey));
}

// The tree read from a window's menu, released when the reader is done.
struct TreeOf {
  HMenuItem *tree = nullptr;
  explicit TreeOf(uint16_t window) { UI_uiapi_GetHMenuData(window, &tree); }
  ~TreeOf() { UI_uiapi_DestroyHMenuData(&tree); }
  TreeOf(const TreeOf &) = delete;
  TreeOf &operator=(const TreeOf &) = delete;
};

bool ReadWhole(FILE *file, std::string *text) {
  char chunk[4096];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) text->append(chunk, n);
  return std::ferror(file) == 0;
}

}  // namespace

void UIP_ParseKeySpec(const char *keys, uint32_t *modifiers, uint32_t *namedKey, uint32_t *characterKey) {
  uint32_t mods = 0, named = 0, character = 0;
  const std::string_view written = keys != nullptr ? keys : "";
  std::string upper(written);
  for (char &c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (!upper.empty() && upper.find("<NONE>") == std::string::npos) {
    for (const Modifier &m : kModifiers)
      if (upper.find(m.name) != std::string::npos) mods += m.bit;
    for (const NamedKey &k : kNamedKeys) {
      if (upper.find(k.name) != std::string::npos) {
        named = k.key;
        break;
      }
    }
    const size_t k = upper.find("<K.");
    if (named == 0 && k != std::string::npos && k + 3 < written.size())
      character = static_cast<uint32_t>(VkKeyScanA(written[k + 3])) & 0xFF;
  }
  if (modifiers != nullptr) *modifiers = mods;
  if (namedKey != nullptr) *namedKey = named;
  if (characterKey != nullptr) *characterKey = character;
}

void UIP_ApplyKeyMap(const char *text, size_t size, HMenuItem *tree, KeyMapBind bind, void *data) {
  if (text == nullptr || bind == nullptr) return;
  const std::string_view all(text, size);
  for (size_t at = 0; at < all.size();) {
    size_t end = all.find('\n', at);
    if (end == std::string_view::npos) end = all.size();
    std::string_view line = all.substr(at, std::min(end - at, kLineBytes));
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    at = end + 1;
    Binding binding;
    if (!ParseLine(line, &binding)) continue;
    Walk walk{&binding, bind, data};
    UI_uiapi_IterateHMenu(tree, VisitItem, &walk);
  }
}

void UIP_ReadKeyMapFile(uint16_t window) {
  constexpr int32_t kEnv = 1;
  if (g_keymap.opened) return;
  const WgtRecord *rec = DbRecordOf(kEnv, window, KIND_WINDOW);
  const EntDB *db = DbEnv(kEnv);
  const ResFileDB *files = db != nullptr ? db->resfiles : nullptr;
  if (rec == nullptr || files == nullptr || rec->resFileId > files->highest || files->name == nullptr) return;
  const char *base = files->name[rec->resFileId];
  try {
    const std::string name = std::string(base != nullptr ? base : "") + ".kmf";
    char buffer[UIP_PATH_SIZE];
    FILE *file = plat_fopen(UIP_FindFileOnPath(name.c_str(), buffer), "r");
    if (file == nullptr) return;
    g_keymap.opened = true;
    std::string text;
    const bool read = ReadWhole(file, &text);
    std::fclose(file);
    if (!read) return;
    const TreeOf menu(window);
    if (menu.tree == nullptr) return;
    Target target{kEnv, static_cast<HWND>(rec->handle)};
    UIP_ApplyKeyMap(text.data(), text.size(), menu.tree, BindAccelerator, &target);
  } catch (const std::bad_alloc &) {
  }
}

void UIP_KeyMapReset() { g_keymap = KeyMapState{}; }
