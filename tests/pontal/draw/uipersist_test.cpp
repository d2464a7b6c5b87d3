// The persistence store: the run-length coder's pieces, images checked byte
// by byte against bytes written out here, malformed images refused whole,
// registry names, window placements and the toolbar manager's settings.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "drawtest.h"
#include "platform/plat.h"
#include "platform/winbase.h"
#include "platform/winreg.h"
#include "platform/winuser.h"
#include "pontal/draw/persist.h"
#include "pontal/draw/persistrle.h"
#include "pontal/draw/uitbmopt.h"
#include "pontal/uiapi.h"
#include "pontal/uiattr.h"
#include "pontal/uiobject.h"
#include "pontal/uipersist.h"
#include "tests/platform/user/offscreen.h"

// The test program compiles its files in batches, one unit each: this
// file's names stay in a namespace of its own.
namespace uipersist_test {
namespace {

using drawtest::ReadFile;
using drawtest::TmpPath;
using drawtest::WriteFile;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Repeat(size_t n, uint8_t b) { return Bytes(n, b); }

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes &p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

Bytes Le32(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }
Bytes Le16(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8)}; }

Bytes Record(int32_t id, const Bytes &data) {
  return Cat({Le16(static_cast<uint32_t>(id)), Le32(static_cast<uint32_t>(data.size())), data});
}

Bytes Image(uint32_t flags, uint32_t bodySize, const Bytes &stored) {
  return Cat({Le32(0xFEEDFEED), Le32(flags), Le32(bodySize), Le32(static_cast<uint32_t>(stored.size())), stored});
}

Bytes Encode(const Bytes &in) {
  Bytes out(2 * in.size() + 1);
  const int64_t n = UIP_PersistEncode(in.data(), in.size(), out.data(), out.size());
  EXPECT_GE(n, 0);
  out.resize(static_cast<size_t>(n < 0 ? 0 : n));
  return out;
}

class PersistStore : public ::testing::Test {
 protected:
  void SetUp() override {
    UIP_PersistReset();
    config_ = TmpPath("config-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(config_);
    std::filesystem::create_directories(config_);
    setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
  }
  void TearDown() override { UIP_PersistReset(); }

  // Opens the store on a file holding bytes.
  int32_t OpenBytes(const std::string &file, const Bytes &bytes) {
    const std::string path = TmpPath(file);
    WriteFile(path, bytes);
    return UI_uiapi_PersistOpen(UI_PERSIST_FILE, path.c_str());
  }

  std::string config_;
};

}  // namespace

TEST(PersistCoder, PiecesFollowRunsAndLiteralsAndDecodeBack) {
  const struct {
    const char *what;
    Bytes in;
    Bytes coded;
  } kCases[] = {
      {"a run of 300 is 126 + 126 + 48", Repeat(300, 7), {131, 7, 131, 7, 209, 7}},
      {"a run of 127 leaves a one-byte literal", Repeat(127, 7), {131, 7, 0, 7}},
      {"a run of 128 leaves a two-byte repeat", Repeat(128, 7), {131, 7, 255, 7}},
      {"a literal stops at a byte equal to its predecessor", {1, 2, 3, 3, 3}, {2, 1, 2, 3, 1, 3, 3}},
      {"a run of two starts a literal", {5, 5, 6}, {2, 5, 5, 6}},
      {"nothing codes to nothing", {}, {}},
  };
  for (const auto &c : kCases) {
    EXPECT_EQ(Encode(c.in), c.coded) << c.what;
    Bytes back(c.in.size());
    EXPECT_EQ(UIP_PersistDecode(c.coded.data(), c.coded.size(), back.data(), back.size()),
              static_cast<int64_t>(c.in.size()))
        << c.what;
    EXPECT_EQ(back, c.in) << c.what;
  }
  // 130 differing bytes: literal pieces of 126 and 4.
  Bytes distinct(130);
  for (size_t i = 0; i < distinct.size(); ++i) distinct[i] = static_cast<uint8_t>(i);
  const Bytes coded = Encode(distinct);
  ASSERT_EQ(coded.size(), 132u);
  EXPECT_EQ(coded[0], 125);
  EXPECT_EQ(coded[127], 3);
  // No piece spans two 8192-byte chunks: 8193 equal bytes end in (0, b).
  const Bytes chunked = Encode(Repeat(8193, 9));
  ASSERT_GE(chunked.size(), 4u);
  // 8192 = 65 x 126 + 2, then the second chunk's byte.
  EXPECT_EQ(Bytes(chunked.end() - 4, chunked.end()), (Bytes{255, 9, 0, 9}));
}

TEST(PersistCoder, DecoderRefusesPiecesPastEitherEnd) {
  uint8_t out[4];
  const Bytes tooLong = {131, 1};      // 126 bytes into 4
  const Bytes truncated = {5, 1, 2};   // a literal of 6 with 2 there
  const Bytes noValue = {200};         // a repeat without its byte
  EXPECT_EQ(UIP_PersistDecode(tooLong.data(), tooLong.size(), out, sizeof out), -1);
  EXPECT_EQ(UIP_PersistDecode(truncated.data(), truncated.size(), out, sizeof out), -1);
  EXPECT_EQ(UIP_PersistDecode(noValue.data(), noValue.size(), out, sizeof out), -1);
  uint8_t small[2];
  EXPECT_EQ(UIP_PersistEncode(Repeat(4, 1).data(), 4, small, 1), -1);
}

TEST_F(PersistStore, EmptyStoreIsSixteenBytesAndOpensEmpty) {
  const std::string path = TmpPath("empty.img");
  std::filesystem::remove(path);
  EXPECT_EQ(UI_uiapi_PersistOpen(UI_PERSIST_FILE, path.c_str()), -1);  // no image yet
  EXPECT_EQ(UI_uiapi_PersistClose(1), 0);
  EXPECT_EQ(ReadFile(path), Image(0x000200FF, 0, {}));
  EXPECT_EQ(UI_uiapi_PersistOpen(UI_PERSIST_FILE, path.c_str()), 0);
  EXPECT_EQ(UI_uiapi_PersistGet(1, nullptr), nullptr);
  EXPECT_EQ(UI_uiapi_PersistClose(0), 0);
}

TEST_F(PersistStore, RecordsAreWrittenCodedAndTheirOrderFlipsEveryCycle) {
  const std::string path = TmpPath("two.img");
  std::filesystem::remove(path);
  EXPECT_EQ(UI_uiapi_PersistOpen(UI_PERSIST_FILE, path.c_str()), -1);
  const Bytes five = Cat({Repeat(300, 0xAB), {1, 2, 3}}), seven = {9, 8};
  ASSERT_EQ(UI_uiapi_PersistPut(5, static_cast<int32_t>(five.size()), five.data()), 0);
  ASSERT_EQ(UI_uiapi_PersistPut(7, static_cast<int32_t>(seven.size()), seven.data()), 0);
  ASSERT_EQ(UI_uiapi_PersistClose(1), 0);
  // Put last, written first.
  const Bytes body75 = Cat({Record(7, seven), Record(5, five)});
  // Literals stop before a byte equal to its predecessor; runs of three and
  // more repeat.
  const Bytes coded75 = {3,    7,    0,   2,    0,   8,    0,   0,    9,   8,    5, 0, 0x2F, 1, 0,
                         1,    0,    0xAB, 131, 0xAB, 131, 0xAB, 210, 0xAB, 2,   1,    2, 3};
  EXPECT_EQ(Encode(body75), coded75);
  EXPECT_EQ(ReadFile(path), Image(0x000200FF, static_cast<uint32_t>(body75.size()), coded75));
  for (int cycle = 0; cycle < 3; ++cycle) {
    ASSERT_EQ(UI_uiapi_PersistOpen(UI_PERSIST_FILE, path.c_str()), 0);
    const auto *got = static_cast<const uint8_t *>(UI_uiapi_PersistGet(5, nullptr));
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(Bytes(got, got + five.size()), five);
    ASSERT_EQ(UI_uiapi_PersistClose(1), 0);
    const Bytes body = cycle % 2 == 0 ? Cat({Record(5, five), Record(7, seven)}) : body75;
    EXPECT_EQ(ReadFile(path), Image(0x000200FF, static_cast<uint32_t>(body.size()), Encode(body))) << cycle;
  }
}

TEST_F(PersistStore, PutReplacesKeepsEmptyRecordsAndRefusesReservedAndWideIds) {
  ASSERT_EQ(OpenBytes("ids.img", Image(0x000200FF, 0, {})), 0);
  const uint8_t a[] = {1, 2}, b[] = {3};
  EXPECT_EQ(UI_uiapi_PersistPut(5, 2, a), 0);
  EXPECT_EQ(UI_uiapi_PersistPut(5, 1, b), 0);
  EXPECT_EQ(UI_uiapi_PersistPut(9, 0, nullptr), 0);
  EXPECT_EQ(UI_uiapi_PersistPut(UI_PERSIST_MAX_ID, 1, b), 0);
  for (int32_t id : {0, -2, -3, -6, -32768, UI_PERSIST_MAX_ID + 1, 65541})
    EXPECT_EQ(UI_uiapi_PersistPut(id, 1, b), -1) << id;
  EXPECT_EQ(UI_uiapi_PersistPut(6, -1, b), -1);
  EXPECT_EQ(UI_uiapi_PersistPut(6, 1, nullptr), -1);
  Bytes image;
  ASSERT_TRUE(UIP_PersistBuildImage(image));
  const Bytes body = Cat({Record(UI_PERSIST_MAX_ID, {3}), Record(9, {}), Record(5, {3})});
  EXPECT_EQ(image, Image(0x000200FF, static_cast<uint32_t>(body.size()), Encode(body)));
  EXPECT_EQ(UI_uiapi_PersistClose(0), 0);
  // An empty record at the end of a body reads back with length 0.
  ASSERT_EQ(OpenBytes("ids2.img", image), 0);
  EXPECT_NE(UI_uiapi_PersistGet(5, nullptr), nullptr);
  EXPECT_NE(UI_uiapi_PersistGet(9, nullptr), nullptr);
  EXPECT_EQ(UI_uiapi_PersistGet(6, nullptr), nullptr);
  for (int32_t id : {0, -2, -3, -6}) EXPECT_EQ(UI_uiapi_PersistGet(id, nullptr), nullptr) << id;
}

TEST_F(PersistStore, MalformedImagesAreRefusedWhole) {
  const Bytes good = Record(3, {4, 4, 4, 4});
  const struct {
    const char *what;
    Bytes image;
  } kCases[] = {
      {"bad magic", Cat({Le32(0xFEEDFEEE), Le32(0x000200FF), Le32(0), Le32(0)})},
      {"header cut short", Cat({Le32(0xFEEDFEED), Le32(0x000200FF), Le32(0)})},
      {"stored size past the file", Cat({Le32(0xFEEDFEED), Le32(0x000200FF), Le32(10), Le32(40), Encode(good)})},
      {"coded body decoding short", Image(0x000200FF, 11, Encode(good))},
      {"coded body decoding long", Image(0x000200FF, 9, Encode(good))},
      {"size no coded body can reach", Image(0x000200FF, 0x7FFFFFFF, {131, 0, 131, 0})},
      {"plain body of another size", Image(0x00020000, 9, good)},
      {"record past the body", Image(0x00020000, 10, Cat({Le16(3), Le32(5), {4, 4, 4, 4}}))},
      {"record header cut short", Image(0x00020000, 13, Cat({good, {1, 0, 0}}))},
  };
  for (const auto &c : kCases) {
    EXPECT_EQ(OpenBytes("bad.img", c.image), -1) << c.what;
    EXPECT_EQ(UI_uiapi_PersistGet(3, nullptr), nullptr) << c.what;
    EXPECT_EQ(UI_uiapi_PersistClose(0), 0);
  }
  // The same record well formed, plain and coded.
  for (const Bytes &image : {Image(0x00020000, 10, good), Image(0x000200FF, 10, Encode(good))}) {
    ASSERT_EQ(OpenBytes("good.img", image), 0);
    EXPECT_NE(UI_uiapi_PersistGet(3, nullptr), nullptr);
    // A second open while the store holds an image is refused.
    EXPECT_EQ(OpenBytes("good2.img", image), -1);
    EXPECT_EQ(UI_uiapi_PersistClose(0), 0);
  }
}

TEST_F(PersistStore, EveryImageTheWriterMakesReadsBackWithItsRecords) {
  // An image read whole whose records, rewritten, code into fewer than 4
  // stored bytes: records of id 0 and length 0 are six zero bytes each.
  const Bytes found = Cat({Le32(0xFEEDFEED), Le32(0x000200FF), Le32(12), Le32(24), Repeat(98, 0),
                           {0x2F, 0xAB, 0xD2, 0xAB}});
  ASSERT_EQ(found.size(), 118u);
  const Bytes twoEmpty = Image(0x000200FF, 12, {245, 0});
  const struct {
    const char *what;
    Bytes image;
    Bytes rewritten;
  } kCases[] = {
      {"the image the fuzzer found", found, twoEmpty},
      {"its rewritten form", twoEmpty, twoEmpty},
      {"one empty record", Image(0x000200FF, 6, {251, 0}), Image(0x000200FF, 6, {251, 0})},
      {"21 empty records, the most one piece holds", Image(0x000200FF, 126, {131, 0}),
       Image(0x000200FF, 126, {131, 0})},
      {"a plain image of 21 empty records", Image(0x00020000, 126, Repeat(126, 0)),
       Image(0x000200FF, 126, {131, 0})},
  };
  for (const auto &c : kCases) {
    ASSERT_EQ(UIP_PersistOpenImage(UI_PERSIST_FILE, "image", c.image.data(), c.image.size()), 0) << c.what;
    Bytes image;
    ASSERT_TRUE(UIP_PersistBuildImage(image));
    EXPECT_EQ(image, c.rewritten) << c.what;
    UI_uiapi_PersistClose(0);
  }
  // Fewer than 4 stored bytes that do not make the announced body still
  // stand for an empty store.
  for (const Bytes &image : {Image(0x000200FF, 0, {}), Image(0x000200FF, 12, {251, 0}),
                             Image(0x000200FF, 12, {1, 0, 0}), Image(0x00020000, 3, {0, 0, 0})}) {
    ASSERT_EQ(UIP_PersistOpenImage(UI_PERSIST_FILE, "image", image.data(), image.size()), 0);
    Bytes rewritten;
    ASSERT_TRUE(UIP_PersistBuildImage(rewritten));
    EXPECT_EQ(rewritten, Image(0x000200FF, 0, {}));
    UI_uiapi_PersistClose(0);
  }
}

TEST_F(PersistStore, ReservedPayloadsOfTheWrongSizeGiveNothing) {
  const Bytes body = Cat({Record(-1, Cat({Le32(1), Repeat(31, 0)})), Record(-5, Repeat(7, 1))});
  ASSERT_EQ(OpenBytes("short-payloads.img", Image(0x00020000, static_cast<uint32_t>(body.size()), body)), 0);
  EXPECT_EQ(UI_uiapi_PersistGet(UI_PERSIST_TOOLBAR_MANAGER, nullptr), nullptr);
  EXPECT_EQ(UI_uiapi_PersistGet(UI_PERSIST_WINDOW, reinterpret_cast<void *>(intptr_t{1})), nullptr);
}

TEST_F(PersistStore, ToolbarManagerSettingsRoundTrip) {
  const std::string path = TmpPath("manager.img");
  std::filesystem::remove(path);
  UI_uiapi_PersistOpen(UI_PERSIST_FILE, path.c_str());
  UIP_SetToolbarManagerOptions(1, 36);
  ASSERT_EQ(UI_uiapi_PersistPut(UI_PERSIST_TOOLBAR_MANAGER, 0, nullptr), 0);
  ASSERT_EQ(UI_uiapi_PersistClose(1), 0);
  UIP_SetToolbarManagerOptions(0, 0);
  ASSERT_EQ(UI_uiapi_PersistOpen(UI_PERSIST_FILE, path.c_str()), 0);
  const auto *got = static_cast<const uint8_t *>(UI_uiapi_PersistGet(UI_PERSIST_TOOLBAR_MANAGER, nullptr));
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(Bytes(got, got + 8), Cat({Le32(1), Le32(36)}));
}

TEST_F(PersistStore, RegistryNamesSplitIntoRootKeyAndValue) {
  const struct {
    const char *name;
    HKEY root;
    const char *key;
    const char *value;
  } kCases[] = {
      {"Software\\Tools\\Layout", HKEY_CURRENT_USER, "Software\\Tools", "Layout"},
      {"HKEY_LOCAL_MACHINE\\Software\\Tools\\Layout", HKEY_LOCAL_MACHINE, "Software\\Tools", "Layout"},
      {"HKEY_CURRENT_CONFIG\\Tools\\Layout", HKEY_CURRENT_CONFIG, "Tools", "Layout"},
      {"HKEY_CURRENT_USERS\\Tools\\Layout", HKEY_CURRENT_USER, "HKEY_CURRENT_USERS\\Tools", "Layout"},
      {"hkey_local_machine\\Tools\\Layout", HKEY_CURRENT_USER, "hkey_local_machine\\Tools", "Layout"},
  };
  const uint8_t data[] = {42, 42, 42, 42};
  for (const auto &c : kCases) {
    EXPECT_EQ(UI_uiapi_PersistOpen(UI_PERSIST_REGISTRY, c.name), -1) << c.name;
    ASSERT_EQ(UI_uiapi_PersistPut(2, sizeof data, data), 0);
    ASSERT_EQ(UI_uiapi_PersistClose(1), 0) << c.name;
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(c.root, c.key, 0, KEY_READ, &key), ERROR_SUCCESS) << c.name;
    DWORD type = 0, size = 64;
    uint8_t value[64];
    ASSERT_EQ(RegQueryValueExA(key, c.value, nullptr, &type, value, &size), ERROR_SUCCESS) << c.name;
    RegCloseKey(key);
    EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
    std::vector<uint8_t> image;
    ASSERT_EQ(UI_uiapi_PersistOpen(UI_PERSIST_REGISTRY, c.name), 0) << c.name;
    ASSERT_TRUE(UIP_PersistBuildImage(image));
    EXPECT_EQ(Bytes(value, value + size), image) << c.name;
    EXPECT_NE(UI_uiapi_PersistGet(2, nullptr), nullptr);
    ASSERT_EQ(UI_uiapi_PersistClose(0), 0);
  }
  // Without a backslash there is no value name: nothing can be read or written.
  EXPECT_EQ(UI_uiapi_PersistOpen(UI_PERSIST_REGISTRY, "Layout"), -1);
  EXPECT_EQ(UI_uiapi_PersistClose(1), -1);
  EXPECT_EQ(UI_uiapi_PersistOpen(7, "Software\\Tools\\Layout"), -1);
}

TEST_F(PersistStore, FailedWriteReportsMinusOneAndLeavesNoFile) {
  const std::string dir = TmpPath("missing-folder");
  std::filesystem::remove_all(dir);
  const std::string path = dir + "/store.img";
  EXPECT_EQ(UI_uiapi_PersistOpen(UI_PERSIST_FILE, path.c_str()), -1);
  EXPECT_EQ(UI_uiapi_PersistClose(1), -1);
  EXPECT_FALSE(std::filesystem::exists(dir));
}

TEST(PersistStoreTable, CallsBeforeTheFirstOpenFindNoTable) {
  UIP_PersistReset();
  EXPECT_EQ(UI_uiapi_PersistClose(1), -1);
  EXPECT_EQ(UI_uiapi_PersistGet(1, nullptr), nullptr);
  const uint8_t b = 1;
  EXPECT_EQ(UI_uiapi_PersistPut(1, 1, &b), -1);
}

// ---- Window placements

class PersistPlacement : public PersistStore {
 protected:
  void SetUp() override {
    PersistStore::SetUp();
    if (plat_setting_get("SCREEN", nullptr) == nullptr) plat_setting_set("SCREEN", "headless");
    ASSERT_EQ(UI_uiapi_InitEnv(), 0);
    UI_uiapi_SetResourceSearchPath(PONTAL_TEST_DATA, "american");
    const int32_t rf = UI_uiapi_LoadResourceFile("about");
    ASSERT_GT(rf, 0);
    window_ = UI_uiapi_FindWinById(rf, 1);
    ASSERT_EQ(UI_uiapi_InitWindow(window_), 0);
    ASSERT_EQ(UI_uiapi_MapObject(window_), 0);
  }
  int32_t State() const {
    int32_t state = 0;
    UI_uiapi_VaGetValues(window_, UI_ATTR_WINDOW_STATE, &state, 0);
    return state;
  }
  void *Window() const { return reinterpret_cast<void *>(static_cast<intptr_t>(window_)); }
  HWND Native() const {
    uintptr_t handle = 0;
    UI_uiapi_VaGetValues(window_, UI_ATTR_NATIVE_HANDLE, &handle, 0);
    return reinterpret_cast<HWND>(handle);
  }
  int32_t window_ = 0;
};

TEST_F(PersistPlacement, MaximisedAndIconicWindowsComeBackInTheirStateAtTheirRestoredBox) {
  const int32_t box[4] = {30, 40, 220, 140};
  for (int32_t operation : {0, 1}) {  // maximise, minimise
    const std::string path = TmpPath("placement.img");
    std::filesystem::remove(path);
    UI_uiapi_WindowConfigure(window_, 2);
    ASSERT_EQ(UI_uiapi_VaSetValues(window_, UI_ATTR_GEOMETRY, box, 0), 0);
    ASSERT_EQ(UI_uiapi_WindowConfigure(window_, operation), 0);
    const int32_t state = State();
    ASSERT_EQ(state, operation == 0 ? 5 : 4);
    UI_uiapi_PersistOpen(UI_PERSIST_FILE, path.c_str());
    ASSERT_EQ(UI_uiapi_PersistPut(UI_PERSIST_WINDOW, 0, Window()), 0);
    ASSERT_EQ(UI_uiapi_PersistClose(1), 0);

    UI_uiapi_WindowConfigure(window_, 2);
    const int32_t other[4] = {5, 5, 100, 80};
    UI_uiapi_VaSetValues(window_, UI_ATTR_GEOMETRY, other, 0);
    ASSERT_EQ(UI_uiapi_PersistOpen(UI_PERSIST_FILE, path.c_str()), 0);
    const auto *payload = static_cast<const uint8_t *>(UI_uiapi_PersistGet(UI_PERSIST_WINDOW, Window()));
    ASSERT_NE(payload, nullptr);
    uint32_t oid = 0;
    UI_uiapi_VaGetValues(window_, UI_ATTR_OID, &oid, 0);
    const Bytes stored(payload, payload + 36);
    EXPECT_EQ(stored, Cat({Le32(oid), Le32(30), Le32(40), Le32(220), Le32(140), Le32(uint32_t(state)),
                           Repeat(12, 0)}));
    EXPECT_EQ(State(), state);
    int32_t restore[4] = {};
    UI_uiapi_VaGetValues(window_, UI_ATTR_RESTORE_RECT, restore, 0);
    EXPECT_EQ(std::vector<int32_t>(restore, restore + 4), std::vector<int32_t>(box, box + 4));
    ASSERT_EQ(UI_uiapi_PersistClose(0), 0);
  }
}

TEST_F(PersistPlacement, StoredBoxesAreBroughtIntoRangeBeforeTheyApply) {
  uint32_t oid = 0;
  UI_uiapi_VaGetValues(window_, UI_ATTR_OID, &oid, 0);
  for (int32_t state : {5, 4, 0}) {  // maximised, iconic, normal
    SCOPED_TRACE(state);
    UI_uiapi_WindowConfigure(window_, 2);
    const Bytes payload = Cat({Le32(oid), Le32(2000000000), Le32(5), Le32(2000000000), Le32(5),
                               Le32(uint32_t(state)), Repeat(12, 0)});
    const Bytes body = Record(UI_PERSIST_WINDOW, payload);
    ASSERT_EQ(OpenBytes("far.img", Image(0x00020000, uint32_t(body.size()), body)), 0);
    const auto *got = static_cast<const uint8_t *>(UI_uiapi_PersistGet(UI_PERSIST_WINDOW, Window()));
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(Bytes(got, got + 36), payload) << "the payload is handed back as stored";
    int32_t box[4] = {};
    UI_uiapi_VaGetValues(window_, state == 0 ? UI_ATTR_GEOMETRY : UI_ATTR_RESTORE_RECT, box, 0);
    // Brought into range, 32,767 wide, the box lay beyond the screen's
    // right edge: it comes back at the left edge, as it is wider than the
    // screen. The size as the screen allows it.
    EXPECT_EQ(box[0], 0);
    EXPECT_EQ(box[1], 5);
    EXPECT_TRUE(box[2] >= 1 && box[2] <= 32767) << box[2];
    EXPECT_TRUE(box[3] >= 1 && box[3] <= 32767) << box[3];
    ASSERT_EQ(UI_uiapi_PersistClose(0), 0);
  }
  // Set straight on a maximised window, the restore box ends at the 32-bit
  // limit instead of wrapping round (and, wider than the screen, at its
  // left edge).
  UI_uiapi_WindowConfigure(window_, 2);
  ASSERT_EQ(UI_uiapi_WindowConfigure(window_, 0), 0);
  const int32_t far[4] = {2000000000, 5, 2000000000, 5};
  ASSERT_EQ(UI_uiapi_VaSetValues(window_, UI_ATTR_RESTORE_RECT, far, 0), 0);
  int32_t restore[4] = {};
  UI_uiapi_VaGetValues(window_, UI_ATTR_RESTORE_RECT, restore, 0);
  EXPECT_EQ(std::vector<int32_t>(restore, restore + 4), (std::vector<int32_t>{0, 5, 147483647, 5}));
  UI_uiapi_WindowConfigure(window_, 2);
}

// A placement stored on a larger screen, or with a monitor since unplugged,
// comes back onto this one with its size, in each state: the geometry of a
// normal window, the restore box of a maximised or iconic one, which is
// where the window goes when it is restored.
TEST_F(PersistPlacement, APlacementStoredOffTheScreenComesBackOntoIt) {
  ASSERT_EQ(GetSystemMetrics(SM_CXSCREEN), offscreen::kScreenWidth);
  ASSERT_EQ(GetSystemMetrics(SM_CYSCREEN), offscreen::kScreenHeight);
  uint32_t oid = 0;
  UI_uiapi_VaGetValues(window_, UI_ATTR_OID, &oid, 0);
  for (int32_t state : {0, 5, 4}) {  // normal, maximised, iconic
    for (const offscreen::Case &c : offscreen::kCases) {
      SCOPED_TRACE(std::string(c.what) + ", state " + std::to_string(state));
      UI_uiapi_WindowConfigure(window_, 2);
      const int32_t home[4] = {50, 60, 200, 150};
      ASSERT_EQ(UI_uiapi_VaSetValues(window_, UI_ATTR_GEOMETRY, home, 0), 0);
      const Bytes body = Record(UI_PERSIST_WINDOW, Cat({Le32(oid), Le32(uint32_t(c.x)), Le32(uint32_t(c.y)),
                                                         Le32(uint32_t(c.width)), Le32(uint32_t(c.height)),
                                                         Le32(uint32_t(state)), Repeat(12, 0)}));
      ASSERT_EQ(OpenBytes("offscreen.img", Image(0x00020000, uint32_t(body.size()), body)), 0);
      ASSERT_NE(UI_uiapi_PersistGet(UI_PERSIST_WINDOW, Window()), nullptr);
      EXPECT_EQ(State(), state == 0 ? 2 : state);
      const std::vector<int32_t> placed{c.placed_x, c.placed_y, c.width, c.height};
      if (state != 0) {
        int32_t restore[4] = {};
        UI_uiapi_VaGetValues(window_, UI_ATTR_RESTORE_RECT, restore, 0);
        EXPECT_EQ(std::vector<int32_t>(restore, restore + 4), placed);
        UI_uiapi_WindowConfigure(window_, 2);
      }
      // Where the window is in its normal state, read from the window
      // itself: the toolkit's geometry reads a negative position rounded
      // toward zero.
      RECT r{};
      GetWindowRect(Native(), &r);
      EXPECT_EQ((std::vector<int32_t>{r.left, r.top, r.right - r.left, r.bottom - r.top}), placed);
      ASSERT_EQ(UI_uiapi_PersistClose(0), 0);
    }
  }
  // The box of a child window is in its parent's coordinates, where the
  // parent can scroll to it: it stays as stored.
  const int32_t area = UI_uiapi_FindObjectByWin(window_, 2);
  ASSERT_GT(area, 0);
  const Bytes body = Record(UI_PERSIST_WINDOW, Cat({Le32(2), Le32(3000), Le32(100), Le32(40), Le32(20), Le32(0),
                                                     Repeat(12, 0)}));
  ASSERT_EQ(OpenBytes("offscreen.img", Image(0x00020000, uint32_t(body.size()), body)), 0);
  ASSERT_NE(UI_uiapi_PersistGet(UI_PERSIST_WINDOW, reinterpret_cast<void *>(static_cast<intptr_t>(area))), nullptr);
  int32_t box[4] = {};
  UI_uiapi_VaGetValues(area, UI_ATTR_GEOMETRY, box, 0);
  EXPECT_EQ(std::vector<int32_t>(box, box + 4), (std::vector<int32_t>{3000, 100, 40, 20}));
  ASSERT_EQ(UI_uiapi_PersistClose(0), 0);
}

// ---- Toolbar layouts

namespace {

// A reference tree from a shape: "A(B)C" is A with the child B, then C;
// each node's oid is its letter.
HMenuItem *Tree(const char *&s, HMenuItem *parent) {
  HMenuItem *first = nullptr, *last = nullptr;
  while (*s != '\0' && *s != ')') {
    HMenuItem item{};
    item.label[0] = *s;
    item.objectId = static_cast<uint32_t>(*s == '-' ? -3 : *s);
    item.type = *s == '-' ? 3 : 0;
    ++s;
    HMenuItem *node = last == nullptr ? UI_uiapi_AddHMenuItem(nullptr, &item, 0) : UI_uiapi_AddHMenuItem(&last, &item, -3);
    if (first == nullptr) first = node;
    node->parent = parent;
    last = node;
    if (*s == '(') {
      ++s;
      node->firstChild = Tree(s, node);
      ++s;
    }
  }
  return first;
}

HMenuItem *Tree(const char *shape) { return Tree(shape, nullptr); }

std::string Shape(const HMenuItem *n) {
  std::string out;
  for (; n != nullptr; n = n->next) {
    out += n->type == 3 ? '-' : n->label[0];
    if (n->firstChild != nullptr) out += "(" + Shape(n->firstChild) + ")";
  }
  return out;
}

// The item entries of a tree as the store writes them: depth first, the
// last entry marked 2.
void Items(const HMenuItem *n, Bytes &out) {
  for (; n != nullptr; n = n->next) {
    out.insert(out.end(), {uint8_t(n->firstChild != nullptr), uint8_t(n->parent != nullptr),
                           uint8_t(n->previous == nullptr), uint8_t(n->next == nullptr)});
    const Bytes oid = Le32(n->objectId);
    out.insert(out.end(), oid.begin(), oid.end());
    out.insert(out.end(), 16, 0);
    Items(n->firstChild, out);
  }
}

Bytes ToolbarRecord(int32_t x, int32_t y, const char *name, uint32_t colour, const HMenuItem *tree) {
  Bytes items;
  Items(tree, items);
  items[items.size() - 24 + 3] = 2;
  Bytes rec = Cat({Le32(0x1000), Le32(0), Le32(0), Le32(1), Le32(uint32_t(x)), Le32(uint32_t(y)), Le32(120),
                   Le32(30)});
  Bytes nameBytes(200, 0);
  std::memcpy(nameBytes.data(), name, std::strlen(name));
  return Cat({rec, nameBytes, Le32(colour), Repeat(52, 0), Le32(uint32_t(items.size())), items});
}

}  // namespace

TEST_F(PersistStore, ToolbarLayoutsComeBackInTheirStoredShape) {
  if (plat_setting_get("SCREEN", nullptr) == nullptr) plat_setting_set("SCREEN", "headless");
  const char *const kShapes[] = {
      "ABC",          // one level
      "A(B)C",        // an only child in a fly-out
      "A(B(C(D)))E",  // back up three levels at once
      "A(B-C)D(E)",   // a separator, a last toolbar button with children
      "A",            // one button
  };
  for (const char *shape : kShapes) {
    HMenuItem *reference = Tree(shape);
    ASSERT_EQ(Shape(reference), shape);
    const Bytes payload = Cat({Le32(2), ToolbarRecord(10, 20, "Standard", 0x01102030, reference),
                               ToolbarRecord(-5, 1 << 20, "Mine", 0x02102030, reference)});
    const Bytes body = Record(UI_PERSIST_TOOLBARS, payload);
    ASSERT_EQ(OpenBytes("toolbars.img", Image(0x00020000, uint32_t(body.size()), body)), 0) << shape;
    auto *entries = static_cast<PersistToolbarEntry *>(UI_uiapi_PersistGet(UI_PERSIST_TOOLBARS, reference));
    ASSERT_NE(entries, nullptr) << shape;
    EXPECT_EQ(Shape(entries[0].tree), shape);
    EXPECT_EQ(Shape(entries[1].tree), shape);
    EXPECT_STREQ(entries[0].name, "Standard");
    EXPECT_EQ(entries[0].x, 10);
    EXPECT_EQ(entries[0].y, 20);
    EXPECT_EQ(entries[0].flags, 0x1000);
    EXPECT_EQ(entries[0].hidden, 1);
    EXPECT_EQ(entries[0].colour, 0x01102030u);
    // Off the screen: at its edge; a flag byte other than 1 is cleared.
    EXPECT_EQ(entries[1].x, 0);
    EXPECT_EQ(entries[1].y, 0);
    EXPECT_EQ(entries[1].colour, 0x00102030u);
    EXPECT_EQ(entries[2].tree, nullptr);
    EXPECT_EQ(entries[2].name, nullptr);
    // Each get builds a new array; the earlier one stays readable until the
    // record is replaced or the store closes.
    auto *again = static_cast<PersistToolbarEntry *>(UI_uiapi_PersistGet(UI_PERSIST_TOOLBARS, reference));
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, entries);
    for (const PersistToolbarEntry *got : {entries, again}) {
      EXPECT_EQ(Shape(got[0].tree), shape);
      EXPECT_EQ(Shape(got[1].tree), shape);
      EXPECT_STREQ(got[1].name, "Mine");
    }
    UI_uiapi_PersistClose(0);
    UI_uiapi_DestroyHMenuData(&reference);
  }
}

TEST_F(PersistStore, ToolbarPayloadsThatOverrunGiveNothing) {
  HMenuItem *reference = Tree("AB");
  const Bytes one = ToolbarRecord(0, 0, "T", 0, reference);
  const struct {
    const char *what;
    Bytes payload;
  } kCases[] = {
      {"no toolbars", Le32(0)},
      {"256 toolbars", Cat({Le32(256), one})},
      {"a count the payload cannot hold", Cat({Le32(2), one})},
      {"items past the payload", Cat({Le32(1), Bytes(one.begin(), one.end() - 1)})},
      {"a toolbar record cut short", Cat({Le32(1), Bytes(one.begin(), one.begin() + 100)})},
      {"items not whole entries", Cat({Le32(1), Bytes(one.begin(), one.begin() + 288), Le32(25), Repeat(25, 0)})},
  };
  for (const auto &c : kCases) {
    const Bytes body = Record(UI_PERSIST_TOOLBARS, c.payload);
    ASSERT_EQ(OpenBytes("bad-toolbars.img", Image(0x00020000, uint32_t(body.size()), body)), 0) << c.what;
    EXPECT_EQ(UI_uiapi_PersistGet(UI_PERSIST_TOOLBARS, reference), nullptr) << c.what;
    UI_uiapi_PersistClose(0);
  }
  UI_uiapi_DestroyHMenuData(&reference);
}

}  // namespace
}  // namespace uipersist_test
