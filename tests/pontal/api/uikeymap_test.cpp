// Keyboard maps: key texts, the lines of a map over a fixed menu
// tree and the bindings they make, and a map file read for a loaded window
// whose key then chooses the menu item. Voice commands through a stand-in
// driver plug-in that records its calls.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "platform/plat.h"
#include "platform/winbase.h"
#include "platform/winuser.h"
#include "pontal/api/uievent.h"
#include "pontal/api/uikeymap.h"
#include "pontal/api/uivoice.h"
#include "pontal/db/database.h"
#include "pontal/uiapi.h"
#include "pontal/uiattr.h"
#include "pontal/uievent.h"
#include "pontal/uihmenu.h"
#include "pontal/uiobject.h"
#include "tests/plugins/helpfakes.h"
#include "tests/pontal/api/nfytest.h"
#include "tests/testfolder.h"

// The test program compiles its files in batches, one unit each: this
// file's names stay in a namespace of its own.
namespace uikeymap_test {
namespace {

namespace {

struct KeyRow {
  const char *keys;
  uint32_t modifiers, named, character;
};

TEST(KeyText, ModifiersNamedKeysAndCharacterKeysAreRead) {
  const uint32_t o = static_cast<uint32_t>(VkKeyScanA('o')) & 0xFF;
  const KeyRow rows[] = {
      {"<CTL><K.o>", 2, 0, o},              // the character as written
      {"<ctl><shf><f1 >", 6, 112, 0},       // small letters
      {"<ALT><F10>", 1, 121, 0},
      {"<CTL><F1>", 2, 0, 0},               // F1 without the blank is no named key
      {"<BS ><ENT>", 0, 13, 0},             // the first name in table order wins
      {"<SHF><F12><K.x>", 4, 123, 0},       // a named key before a character key
      {"<ALT><NONE><F2 >", 0, 0, 0},
      {"<CTL><K.", 2, 0, 0},                // "<K." ending the text binds nothing
      {"", 0, 0, 0},
      {nullptr, 0, 0, 0},
  };
  for (const KeyRow &row : rows) {
    uint32_t m = 99, n = 99, c = 99;
    UIP_ParseKeySpec(row.keys, &m, &n, &c);
    const char *name = row.keys != nullptr ? row.keys : "(null)";
    EXPECT_EQ(m, row.modifiers) << name;
    EXPECT_EQ(n, row.named) << name;
    EXPECT_EQ(c, row.character) << name;
  }
  UIP_ParseKeySpec("<F3 >", nullptr, nullptr, nullptr);  // null outputs are skipped
}

// ---- Lines over a fixed tree

// File (3) with Open (4), a separator (5), Save (6) and two items named
// MI_TWIN (8, 9); Help (10).
class KeyMapLines : public ::testing::Test {
 protected:
  void SetUp() override {
    HMenuItem *file = Add(&tree_, "MI_FILE", 3, 0, -3);
    Add(&file, "MI_OPEN", 4, 0, -2);
    HMenuItem *first = file->firstChild;
    Add(&first, "MS1", 5, 3, -3);
    Add(&first, "MI_SAVE", 6, 0, -3);
    Add(&first, "MI_TWIN", 8, 0, -3);
    Add(&first, "MI_TWIN", 9, 0, -3);
    Add(&tree_, "MI_HELP", 10, 0, -3);
  }
  void TearDown() override { UI_uiapi_DestroyHMenuData(&tree_); }
  static HMenuItem *Add(HMenuItem **root, const char *name, uint32_t id, uint32_t type, int32_t position) {
    HMenuItem item{};
    std::strcpy(item.name, name);
    item.objectId = id;
    item.object = 100 + id;
    item.type = type;
    HMenuItem *node = UI_uiapi_AddHMenuItem(root, &item, position);
    EXPECT_NE(node, nullptr);
    if (*root == nullptr) *root = node;
    return node;
  }
  using Bound = std::tuple<uint32_t, uint32_t, uint32_t, uint32_t>;  // object id, named key, modifiers, character
  static void Record(HMenuItem *item, uint32_t named, uint32_t modifiers, uint32_t character, void *data) {
    static_cast<std::vector<Bound> *>(data)->emplace_back(item->objectId, named, modifiers, character);
  }
  std::vector<Bound> Apply(const std::string &text) {
    std::vector<Bound> bound;
    UIP_ApplyKeyMap(text.data(), text.size(), tree_, Record, &bound);
    return bound;
  }
  HMenuItem *tree_ = nullptr;
};

TEST_F(KeyMapLines, EachLineBindsTheItemsItNames) {
  const uint32_t o = static_cast<uint32_t>(VkKeyScanA('o')) & 0xFF;
  const std::string pad(1022 - std::strlen("\"MI_OPEN\" \"<F8 >\""), ' ');
  struct Row {
    const char *what;
    std::string text;
    std::vector<Bound> bound;
  };
  const Row rows[] = {
      {"a name", "\"MI_OPEN\" \"<CTL><K.o>\"\n", {{4, 0, 2, o}}},
      {"I with an id", "I 6 \"<CTL><SHF><F1 >\"\n", {{6, 112, 6, 0}}},
      {"I with text before the digits", "Item=6 \"<F2 >\"\n", {{6, 113, 0, 0}}},
      {"a comment", "# \"MI_OPEN\" \"<F2 >\"\n", {}},
      {"a \"!\" line", "x! \"MI_OPEN\" \"<F2 >\"\n", {}},
      {"<NONE>", "\"MI_OPEN\" \"<NONE>\"\n", {}},
      {"small letters", "\"MI_OPEN\" \"<ctl><f3 >\"\n", {{4, 114, 2, 0}}},
      {"F1 without the blank", "\"MI_OPEN\" \"<F1>\"\n", {}},
      {"two items of one name", "\"MI_TWIN\" \"<F4 >\"\n", {{8, 115, 0, 0}, {9, 115, 0, 0}}},
      {"an item with children", "\"MI_FILE\" \"<F5 >\"\n", {}},
      {"a separator by name and by id", "\"MS1\" \"<F6 >\"\nI 5 \"<F6 >\"\n", {}},
      {"an id no item has", "I 99 \"<F6 >\"\n", {}},
      {"an id beyond 32 bits", "I 4294967300 \"<F6 >\"\n", {}},  // would wrap to 4
      {"no target", "\"\" \"<F6 >\"\n<F6 >\n", {}},
      {"no key text", "\"MI_OPEN\"\n\"MI_OPEN\" \"\"\n\"MI_OPEN\" \"<F7 >\n", {}},
      {"the last line without a line end", "\"MI_OPEN\" \"<F2 >\"\n\"MI_SAVE\" \"<F7 >\"",
       {{4, 113, 0, 0}, {6, 118, 0, 0}}},
      {"a line ending in CR LF", "\"MI_OPEN\" \"<F11>\"\r\n", {{4, 122, 0, 0}}},
      {"an over-long line's tail", "\"MI_OPEN\" \"<F8 >\"" + pad + "I 6 \"<F9 >\"\nI 6 \"<F10>\"\n",
       {{4, 119, 0, 0}, {6, 121, 0, 0}}},
      {"a binding cut by the line length", "\"MI_OPEN\" " + pad + "  \"<F8 >\"\n", {}},
  };
  for (const Row &row : rows) EXPECT_EQ(Apply(row.text), row.bound) << row.what;
  UIP_ApplyKeyMap(nullptr, 5, tree_, Record, nullptr);  // no text: nothing
}

// ---- Map files and voice commands of loaded windows

using nfytest::kEnv;
using nfytest::Pump;

class WindowKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    plat_setting_set("SCREEN", "headless");
    plat_clock_use_virtual(100000);
    ASSERT_EQ(UI_uiapi_InitEnv(), 0);
    UI_uiapi_SetResourceSearchPath(PONTAL_TEST_DATA, "american");
    rf_ = UI_uiapi_LoadResourceFile("keymap");
    ASSERT_GT(rf_, 0);
  }
  void TearDown() override {
    plat_setting_set("PLUGIN_DIR", nullptr);
    for (int32_t n = 1; n <= 2; ++n) {
      const WgtRecord *rec = DbRecord(kEnv, Win(n));
      if (rec != nullptr && rec->handle != nullptr && IsWindow(static_cast<HWND>(rec->handle)))
        DestroyWindow(static_cast<HWND>(rec->handle));
    }
  }
  Entno Win(int32_t n) const { return static_cast<Entno>(UI_uiapi_FindWinById(rf_, n)); }
  static Entno Obj(Entno w, int32_t n) { return static_cast<Entno>(UI_uiapi_FindObjectByWin(w, n)); }
  static void Chord(std::initializer_list<UINT> keys) {
    for (UINT k : keys) {
      plat_inject_key(k, TRUE);
      Pump();
    }
    std::vector<UINT> reverse(keys);
    for (auto it = reverse.rbegin(); it != reverse.rend(); ++it) {
      plat_inject_key(*it, FALSE);
      Pump();
    }
  }
  HWND Shown(Entno w) {
    EXPECT_EQ(UI_uiapi_InitWindow(w), 0);
    EXPECT_EQ(UI_uiapi_MapObject(w), 0);
    HWND h = static_cast<HWND>(DbRecord(kEnv, w)->handle);
    SetActiveWindow(h);
    SetFocus(h);
    Pump();
    return h;
  }

  int32_t rf_ = 0;
};

struct Activation {
  uint32_t object;
  uintptr_t type;
};

std::vector<Activation> &Activations() {
  static std::vector<Activation> a;
  return a;
}

int32_t Activated(uint32_t object, EventRecord *record, uintptr_t) {
  Activations().push_back({object, record->word[UI_EVW_TYPE]});
  return 0;
}

TEST_F(WindowKeys, TheMapsKeysChooseItsItemsAndASecondWindowGetsNoMap) {
  const Entno w1 = Win(1);
  Shown(w1);
  const Entno open = Obj(w1, 4), save = Obj(w1, 6), twin1 = Obj(w1, 8), twin2 = Obj(w1, 9);
  for (Entno item : {open, save, twin1, twin2})
    ASSERT_EQ(UI_uiapi_RegisterEventHandler(item, UI_CB_ACTIVATE, Activated, 0), 0);
  Chord({VK_CONTROL, VK_SHIFT, VK_F1});
  Chord({VK_CONTROL, 'S'});  // from the last line, which has no line end
  Chord({VK_MENU, VK_F2});
  // Both items named MI_TWIN have the binding (the tree walk shows it); one
  // key press chooses one of them.
  ASSERT_EQ(Activations().size(), 3u);
  EXPECT_EQ(Activations()[0].object, open);
  EXPECT_EQ(Activations()[0].type, static_cast<uintptr_t>(UI_EV_ACTIVATE));
  EXPECT_EQ(Activations()[1].object, save);
  EXPECT_TRUE((std::set<uint32_t>{twin1, twin2}).count(Activations()[2].object) == 1);
  // The second window's Open item has the same name but no binding.
  Activations().clear();
  const Entno w2 = Win(2);
  Shown(w2);
  ASSERT_EQ(UI_uiapi_RegisterEventHandler(Obj(w2, 4), UI_CB_ACTIVATE, Activated, 0), 0);
  Chord({VK_CONTROL, VK_SHIFT, VK_F1});
  for (const Activation &a : Activations()) EXPECT_NE(a.object, Obj(w2, 4));
}

TEST_F(WindowKeys, AMissingMapIsTriedAgainByTheNextWindow) {
  const std::string folder = TestFolder("keymap");
  // The resource files are found, but no map beside them at first.
  for (const char *ext : {".res", ".txt"})
    std::ofstream(folder + "/keymap" + ext) << std::ifstream(std::string(PONTAL_TEST_DATA) + "/keymap" + ext).rdbuf();
  UI_uiapi_SetResourceSearchPath(folder.c_str(), "american");
  Shown(Win(1));
  ASSERT_EQ(UI_uiapi_RegisterEventHandler(Obj(Win(1), 4), UI_CB_ACTIVATE, Activated, 0), 0);
  Chord({VK_CONTROL, VK_SHIFT, VK_F1});
  EXPECT_TRUE(Activations().empty());
  std::ofstream(folder + "/keymap.kmf") << "\"MI_OPEN\" \"<CTL><SHF><F1 >\"\n";
  const HWND second = Shown(Win(2));
  ASSERT_EQ(UI_uiapi_RegisterEventHandler(Obj(Win(2), 4), UI_CB_ACTIVATE, Activated, 0), 0);
  SetActiveWindow(second);
  Chord({VK_CONTROL, VK_SHIFT, VK_F1});
  ASSERT_EQ(Activations().size(), 1u);
  EXPECT_EQ(Activations()[0].object, Obj(Win(2), 4));
}

// ---- Voice

TEST_F(WindowKeys, VoiceCommandsRegisterEachShownLeafWithTheDriver) {
  plat_setting_set("PLUGIN_DIR", PONTAL_TEST_PLUGIN_DIR);
  const std::string folder = TestFolder("voice");
  std::ofstream(folder + "/keymap.vmf") << "vocabulary";
  std::ofstream(folder + "/command.vmf") << "vocabulary";
  const std::string path = folder + ";" + PONTAL_TEST_DATA;
  UI_uiapi_SetResourceSearchPath(path.c_str(), "american");
  const Entno w1 = Win(1);
  Shown(w1);
  HMODULE driver = GetModuleHandleA("mervolt.drv");
  ASSERT_NE(driver, nullptr);
  const auto logOf = reinterpret_cast<VoiceLogEntry>(reinterpret_cast<void (*)()>(GetProcAddress(driver, "voice_log")));
  ASSERT_NE(logOf, nullptr);
  std::vector<VoiceCall> &log = *logOf();
  // The vocabulary, one call per shown leaf (Open, Save, the twins; not the
  // separator, the hidden Print or File with children), then the close.
  ASSERT_EQ(log.size(), 1u + 5u + 1u);
  EXPECT_EQ(log[0].words[0], 2u);
  EXPECT_EQ(log[0].vocabulary, folder + "\\keymap.vmf");
  std::vector<uint32_t> registered;
  for (size_t i = 1; i <= 5; ++i) {
    EXPECT_EQ(log[i].words[0], 0u);
    EXPECT_EQ(log[i].words[1], 0u);
    EXPECT_NE(log[i].words[2], 0u);
    registered.push_back(static_cast<uint32_t>(log[i].words[3]));
    int32_t oid = 0;
    UI_uiapi_VaGetValues(static_cast<int32_t>(log[i].words[3]), UI_ATTR_OID, &oid, 0);
    EXPECT_EQ(log[i].words[4], static_cast<uintptr_t>(oid));
  }
  EXPECT_EQ(registered, (std::vector<uint32_t>{Obj(w1, 4), Obj(w1, 6), Obj(w1, 8), Obj(w1, 9), Obj(w1, 10)}));
  const uintptr_t closing[5] = {1, 0, 0, 0, 1};
  EXPECT_EQ(std::memcmp(log[6].words, closing, sizeof closing), 0);
  // A recognised command: the driver calls the function with the item.
  ASSERT_EQ(UI_uiapi_RegisterEventHandler(Obj(w1, 6), UI_CB_ACTIVATE, Activated, 0), 0);
  const auto activate = reinterpret_cast<VoiceActivateProc>(log[2].words[2]);
  EXPECT_EQ(activate(static_cast<uint32_t>(log[2].words[3])), 0);
  Pump();
  ASSERT_EQ(Activations().size(), 1u);
  EXPECT_EQ(Activations()[0].object, Obj(w1, 6));
  // The vocabulary: the resource file's, else "command.vmf", else no call.
  log.clear();
  std::remove((folder + "/keymap.vmf").c_str());
  EXPECT_EQ(UIP_VoiceDriverCall(0, nullptr, w1, 0), 0);
  std::remove((folder + "/command.vmf").c_str());
  EXPECT_EQ(UIP_VoiceDriverCall(0, nullptr, w1, 0), 0);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].vocabulary, folder + "\\command.vmf");
}

TEST_F(WindowKeys, WithoutADriverTheKeyMapStillWorksAndTheDriverIsNotTriedAgain) {
  Shown(Win(1));
  EXPECT_EQ(UIP_VoiceDriverCall(1, nullptr, 0, 1), -1);
  // A driver appearing later is not loaded: the one attempt was made.
  plat_setting_set("PLUGIN_DIR", PONTAL_TEST_PLUGIN_DIR);
  Shown(Win(2));
  EXPECT_EQ(GetModuleHandleA("mervolt.drv"), nullptr);
  EXPECT_EQ(UIP_VoiceDriverCall(1, nullptr, 0, 1), -1);
  ASSERT_EQ(UI_uiapi_RegisterEventHandler(Obj(Win(1), 4), UI_CB_ACTIVATE, Activated, 0), 0);
  SetActiveWindow(static_cast<HWND>(DbRecord(kEnv, Win(1))->handle));
  Chord({VK_CONTROL, VK_SHIFT, VK_F1});
  ASSERT_EQ(Activations().size(), 1u);
  EXPECT_EQ(Activations()[0].object, Obj(Win(1), 4));
}

}  // namespace

}  // namespace
}  // namespace uikeymap_test
