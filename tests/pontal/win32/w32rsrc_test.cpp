// Image resource sources on archives written byte by byte in the tests:
// registration and shadowing, unregistration, look-ups by type and name,
// sizes made once, named cursors, name lists, listings, and malformed
// archives, which must never make the reader look outside its buffer (the
// sanitizer build checks that).
#include "pontal/win32/w32rsrc.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/plat.h"
#include "platform/winbase.h"
#include "platform/wingdi.h"
#include "platform/winuser.h"
#include "pontal/db/resvals.h"
#include "pontal/uiheap.h"
#include "tests/pontal/win32/icnbytes.h"
#include "tests/testfolder.h"

namespace {

using namespace icnbytes;

uint32_t red(int, int) {
  return 0xFF0000;
}
uint32_t blue(int, int) {
  return 0x0000FF;
}
uint32_t green(int, int) {
  return 0x00FF00;
}
// Palette index 1 on the left half of even rows, else 0.
uint32_t checks(int x, int y) {
  return (y % 2 == 0 && x < 8) ? 1 : 0;
}

IconImage solid(int side, uint32_t (*colour)(int, int)) {
  return IconImage{side, side, 24, {}, colour};
}

// The size and a pixel of a bitmap.
struct Pixels {
  int width = 0, height = 0;
  COLORREF at(HBITMAP bm, int x, int y) const {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bm);
    const COLORREF c = GetPixel(dc, x, y);
    SelectObject(dc, old);
    DeleteDC(dc);
    return c;
  }
};

Pixels size_of(HBITMAP bm) {
  BITMAP info{};
  EXPECT_NE(GetObjectA(bm, sizeof info, &info), 0);
  return Pixels{info.bmWidth, info.bmHeight};
}

// The colour at (x, y) and the side of an icon's image.
struct IconLook {
  int side = 0;
  COLORREF pixel = CLR_INVALID;
};

IconLook look(HANDLE icon, int x = 0, int y = 0) {
  ICONINFO ii{};
  if (icon == nullptr || !GetIconInfo(static_cast<HICON>(icon), &ii)) return {};
  IconLook out;
  const Pixels p = size_of(ii.hbmColor);
  out.side = p.width;
  out.pixel = p.at(ii.hbmColor, x, y);
  DeleteObject(ii.hbmColor);
  DeleteObject(ii.hbmMask);
  return out;
}

class RsrcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat_setting_set("SCREEN", "headless");
    dir_ = TestFolder("w32rsrc");
  }

  std::string Write(const std::string &name, const Bytes &bytes) {
    const std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  // Registers an archive of the entries under name in the test folder.
  int32_t Register(const std::string &name, const std::vector<Entry> &entries) {
    return UIP_win32_load_resource_file(Write(name, archive(entries)).c_str());
  }

  std::string dir_;
};

TEST_F(RsrcTest, ReadsTheEntriesOfAnArchiveIntoItsBody) {
  const Bytes one{1, 2, 3};
  const std::string path = Write("a.icn", archive({{'I', "One", one}, {'B', "Two", {}}, {'C', "", {9}}}));
  IconArchive a{};
  ASSERT_EQ(UIP_win32_ReadIconArchive(path.c_str(), &a), 0);
  ASSERT_EQ(a.count, 3);
  EXPECT_EQ(a.entries[0].type, 'I');
  EXPECT_STREQ(a.entries[0].name, "One");
  EXPECT_EQ(a.entries[0].length, 3u);
  EXPECT_EQ(a.entries[0].ownsData, 0);
  EXPECT_EQ(a.entries[0].data, a.body + 1 + 4 + 4);  // type, "One\0", length
  EXPECT_EQ(Bytes(a.entries[0].data, a.entries[0].data + 3), one);
  EXPECT_EQ(a.entries[1].type, 'B');
  EXPECT_EQ(a.entries[1].length, 0u);
  EXPECT_STREQ(a.entries[2].name, "");
  EXPECT_EQ(a.entries[2].data[0], 9);
  for (int i = 0; i < a.count; ++i) UI_HeapFree(a.entries[i].name);
  UI_HeapFree(a.entries);
  UI_HeapFree(a.body);
}

TEST_F(RsrcTest, FilesThatAreNoArchiveAreRefused) {
  IconArchive a{};
  const Bytes header = archive({});
  EXPECT_EQ(UIP_win32_ReadIconArchive(Write("empty.icn", header).c_str(), &a), -1);  // 8 bytes, no body
  Bytes wrong = archive({{'I', "x", {1}}});
  wrong[3] = 0x0D;
  EXPECT_EQ(UIP_win32_ReadIconArchive(Write("magic.icn", wrong).c_str(), &a), -1);
  EXPECT_EQ(UIP_win32_ReadIconArchive(Write("short.icn", {0x0F, 0x0E, 0x0D}).c_str(), &a), -1);
  EXPECT_EQ(UIP_win32_ReadIconArchive((dir_ + "/missing.icn").c_str(), &a), -1);
  EXPECT_EQ(a.entries, nullptr);
  EXPECT_EQ(a.body, nullptr);
}

TEST_F(RsrcTest, TheFirstRegistrationAddsTheSystemSourceAndTheExecutable) {
  EXPECT_EQ(UIP_win32_load_resource_file(nullptr), -1);
  EXPECT_EQ(UIP_win32_load_resource("x", UIP_RSRC_ICON, 0), nullptr);  // no source yet
  EXPECT_EQ(Register("a.icn", {{'I', "Pic", icon_file({solid(32, red)})}}), 3);
  // The system source gives the predefined images by numeric id.
  const auto *id = reinterpret_cast<const char *>(static_cast<uintptr_t>(32512));
  EXPECT_EQ(UIP_win32_load_resource(id, UIP_RSRC_ICON, 1), LoadIconA(nullptr, IDI_APPLICATION));
  // "GDI" is a source like any other: unregistered by name, it gives none.
  EXPECT_EQ(UIP_win32_free_resource_file("GDI"), 0);
  EXPECT_EQ(UIP_win32_load_resource(id, UIP_RSRC_ICON, 1), nullptr);
  char exe[300] = "";
  ASSERT_GT(GetModuleFileNameA(nullptr, exe, sizeof exe), 0u);
  char **list = nullptr;
  const char *names[] = {exe};
  EXPECT_EQ(UIP_win32_GetRsrcList(names, 1, UIP_RSRC_ICON, &list), 0);  // the executable holds no entries
  EXPECT_EQ(Register("b.icn", {}), 3);                                  // a.icn, exe, b.icn
}

TEST_F(RsrcTest, BareNamesReplaceAndDirectoryNamesShadow) {
  ASSERT_EQ(chdir(dir_.c_str()), 0);
  const std::vector<Entry> redIcon{{'I', "Pic", icon_file({solid(32, red)})}};
  const std::vector<Entry> blueIcon{{'I', "Pic", icon_file({solid(32, blue)})}};
  // By a bare name: the second registration replaces the first.
  Write("a.icn", archive(redIcon));
  EXPECT_EQ(UIP_win32_load_resource_file("a.icn"), 3);
  EXPECT_EQ(UIP_win32_load_resource_file("a.icn"), 3);
  // By a path with a directory part: a further source of the same base name.
  Write("sub.icn", archive(blueIcon));
  ASSERT_EQ(
      std::system(("mkdir -p '" + dir_ + "/d' && cp '" + dir_ + "/sub.icn' '" + dir_ + "/d/a.icn'").c_str()),
      0);
  EXPECT_EQ(UIP_win32_load_resource_file((dir_ + "/d/a.icn").c_str()), 4);
  EXPECT_EQ(look(UIP_win32_load_resource("pic", UIP_RSRC_ICON, 0)).pixel, RGB(0, 0, 255));
  // Each unregistration by the base name removes the newest one.
  UIP_win32_free_resource_file("a.icn");
  EXPECT_EQ(look(UIP_win32_load_resource("Pic", UIP_RSRC_ICON, 0)).pixel, RGB(255, 0, 0));
  UIP_win32_free_resource_file("a.icn");
  EXPECT_EQ(UIP_win32_load_resource("Pic", UIP_RSRC_ICON, 0), nullptr);
  // A path is never a stored name, so unregistering by it finds nothing.
  EXPECT_EQ(UIP_win32_load_resource_file((dir_ + "/d/a.icn").c_str()), 3);
  EXPECT_EQ(UIP_win32_free_resource_file((dir_ + "/d/a.icn").c_str()), 0);
  EXPECT_NE(UIP_win32_load_resource("Pic", UIP_RSRC_ICON, 0), nullptr);
  EXPECT_EQ(UIP_win32_free_resource_file("unknown.icn"), 0);
  EXPECT_NE(UIP_win32_load_resource("Pic", UIP_RSRC_ICON, 0), nullptr);
}

TEST_F(RsrcTest, TypeAndNameMustBothMatchAndNamesIgnoreCase) {
  Register("old.icn", {{'B', "Logo", bmp_file(4, 3, green)}});
  Register("new.icn", {{'I', "LOGO", icon_file({solid(32, red)})},
                       {'C', "Logo", icon_file({solid(32, blue)}, 2, 3, 4)}});
  HANDLE bitmap = UIP_win32_load_resource("logo", UIP_RSRC_BITMAP, 0);
  ASSERT_NE(bitmap, nullptr);
  const Pixels p = size_of(static_cast<HBITMAP>(bitmap));
  EXPECT_EQ(p.width, 4);
  EXPECT_EQ(p.height, 3);
  EXPECT_EQ(p.at(static_cast<HBITMAP>(bitmap), 3, 2), RGB(0, 255, 0));
  EXPECT_EQ(look(UIP_win32_load_resource("Logo", UIP_RSRC_ICON, 0)).pixel, RGB(255, 0, 0));
  HANDLE cursor = UIP_win32_load_resource("logo", UIP_RSRC_CURSOR, 0);
  ASSERT_NE(cursor, nullptr);
  ICONINFO ii{};
  ASSERT_TRUE(GetIconInfo(static_cast<HICON>(cursor), &ii));
  EXPECT_FALSE(ii.fIcon);
  EXPECT_EQ(ii.xHotspot, 3u);
  EXPECT_EQ(ii.yHotspot, 4u);
  DeleteObject(ii.hbmColor);
  DeleteObject(ii.hbmMask);
  // Archives are passed over for numeric ids.
  EXPECT_EQ(UIP_win32_load_resource("Logo", UIP_RSRC_ICON, 1), nullptr);
  EXPECT_EQ(UIP_win32_load_resource("Logo", 7, 0), nullptr);
  // Images are made once: the same handle each time.
  EXPECT_EQ(UIP_win32_load_resource("LOGO", UIP_RSRC_BITMAP, 0), bitmap);
}

TEST_F(RsrcTest, ASizePrefixMakesAScaledCopyOnceAndRestoresTheSizeMode) {
  Register("a.icn", {{'I', "Pic", icon_file({solid(32, red)})}});
  HANDLE big = UIP_win32_load_resource("Pic", UIP_RSRC_ICON, 0);
  ASSERT_EQ(look(big).side, 32);
  HANDLE small = UIP_win32_load_resource("@:024Pic", UIP_RSRC_ICON, 0);
  ASSERT_NE(small, nullptr);
  EXPECT_NE(small, big);
  EXPECT_EQ(look(small).side, 24);
  EXPECT_EQ(look(small, 12, 12).pixel, RGB(255, 0, 0));
  EXPECT_EQ(UIP_win32_load_resource("@:24 Pic", UIP_RSRC_ICON, 0), small);  // "24 " reads as 24 too
  EXPECT_EQ(UIP_win32_SetIconSize(32), 32);
  // The size mode picks the slot as the prefix does.
  UIP_win32_SetIconSize(24);
  EXPECT_EQ(UIP_win32_load_resource("Pic", UIP_RSRC_ICON, 0), small);
  UIP_win32_SetIconSize(16);
  EXPECT_EQ(look(UIP_win32_load_resource("Pic", UIP_RSRC_ICON, 0)).side, 16);
  EXPECT_EQ(UIP_win32_SetIconSize(40), 16);
  EXPECT_EQ(UIP_win32_SetIconSize(31), 32);
  EXPECT_EQ(UIP_win32_SetIconSize(0), 24);
}

TEST_F(RsrcTest, TheFirstImageOfEachSizeIsUsedAndSmallerOnesFillTheirSlots) {
  Register("a.icn",
           {{'I', "Pic", icon_file({solid(16, green), solid(32, red), solid(32, blue), solid(24, blue)})}});
  EXPECT_EQ(look(UIP_win32_load_resource("@:032Pic", UIP_RSRC_ICON, 0)).pixel, RGB(255, 0, 0));
  // The walk ends at the second 32-pixel image, so the 24-pixel one is
  // never made: 24 pixels are scaled from the first 32.
  const IconLook mid = look(UIP_win32_load_resource("@:024Pic", UIP_RSRC_ICON, 0));
  EXPECT_EQ(mid.side, 24);
  EXPECT_EQ(mid.pixel, RGB(255, 0, 0));
  const IconLook small = look(UIP_win32_load_resource("@:016Pic", UIP_RSRC_ICON, 0));
  EXPECT_EQ(small.side, 16);
  EXPECT_EQ(small.pixel, RGB(0, 255, 0));
}

TEST_F(RsrcTest, OneBitRowsTakeTheFourBytePaddingOfIconFiles) {
  // 16 pixels of one bit: two bytes of pixels and two of padding per row.
  const IconImage img{16, 16, 1, {0x000000, 0xFFFF00}, checks};
  Register("a.icn", {{'I', "Checks", icon_file({img})}});
  UIP_win32_SetIconSize(16);
  HANDLE icon = UIP_win32_load_resource("Checks", UIP_RSRC_ICON, 0);
  ASSERT_NE(icon, nullptr);
  for (int y = 0; y < 4; ++y)
    for (int x : {0, 7, 8, 15}) {
      const COLORREF want = checks(x, y) != 0 ? RGB(255, 255, 0) : RGB(0, 0, 0);
      EXPECT_EQ(look(icon, x, y).pixel, want) << x << "," << y;
    }
}

TEST_F(RsrcTest, NamedCursorsBeforeAndAfterTheStandardCursorsAreLoaded) {
  EXPECT_EQ(UIP_load_cursor_by_name(nullptr), nullptr);
  EXPECT_EQ(UIP_load_cursor_by_name(""), nullptr);
  // Before the first resource file the built-in rows hold nothing.
  EXPECT_EQ(UIP_load_cursor_by_name("Curs.DefArrow"), nullptr);
  Register("a.icn", {{'I', "Curs.DefArrow", icon_file({solid(32, red)})},
                     {'C', "Curs.Cross", icon_file({solid(32, blue)}, 2)}});
  HCURSOR asIcon = UIP_load_cursor_by_name("Curs.DefArrow");
  EXPECT_EQ(asIcon, UIP_win32_load_resource("Curs.DefArrow", UIP_RSRC_ICON, 0));
  UIP_LoadStdCursors();
  EXPECT_EQ(UIP_load_cursor_by_name("Curs.DefArrow"), LoadCursorA(nullptr, IDC_ARROW));
  EXPECT_EQ(UIP_load_cursor_by_name("Curs.No"), LoadCursorA(nullptr, IDC_NO));
  EXPECT_EQ(UIP_load_cursor_by_name("Curs.SizeTopRight"), LoadCursorA(nullptr, IDC_SIZENESW));
  // A source's cursor comes before the built-in one; built-in names match
  // only in their own letter case.
  EXPECT_EQ(UIP_load_cursor_by_name("Curs.Cross"), UIP_win32_load_resource("Curs.Cross", UIP_RSRC_CURSOR, 0));
  EXPECT_EQ(UIP_load_cursor_by_name("curs.no"), nullptr);
}

TEST_F(RsrcTest, NameListsTakeTheNewestSourceOfEachNameAndGrow) {
  std::vector<Entry> many;
  for (int i = 0; i < 130; ++i) many.push_back({'I', "I" + std::to_string(i), {}});
  many.push_back({'B', "Bitmap", {}});
  ASSERT_EQ(chdir(dir_.c_str()), 0);
  Write("x.icn", archive({{'I', "Old", {}}}));
  UIP_win32_load_resource_file((dir_ + "/x.icn").c_str());
  Write("y.icn", archive({{'I', "New", {}}, {'C', "Cur", {}}}));
  ASSERT_EQ(std::system("mkdir -p d2 && cp y.icn d2/x.icn"), 0);
  UIP_win32_load_resource_file("d2/x.icn");
  Register("many.icn", many);
  const char *names[] = {"x.icn", "many.icn", "none.icn"};
  char **list = nullptr;
  ASSERT_EQ(UIP_win32_GetRsrcList(names, 3, UIP_RSRC_ICON, &list), 131);
  EXPECT_STREQ(list[0], "I0");
  EXPECT_STREQ(list[129], "I129");
  EXPECT_STREQ(list[130], "New");  // the older x.icn is not listed
  UIP_win32_FreeRsrcList(list, 131);
  UIP_win32_FreeRsrcList(nullptr, 0);
  EXPECT_EQ(UIP_win32_GetRsrcList(names, 3, UIP_RSRC_CURSOR, &list), 1);
  EXPECT_STREQ(list[0], "Cur");
  UIP_win32_FreeRsrcList(list, 1);
  EXPECT_EQ(UIP_win32_GetRsrcList(names, 3, 5, &list), 0);
  EXPECT_EQ(UIP_win32_GetRsrcList(names, 0, UIP_RSRC_ICON, &list), 0);
  EXPECT_EQ(UIP_win32_GetRsrcList(nullptr, 3, UIP_RSRC_ICON, &list), 0);
  EXPECT_EQ(UIP_win32_GetRsrcList(names, 3, UIP_RSRC_ICON, nullptr), 0);
}

TEST_F(RsrcTest, AListingHoldsEveryArchiveEntryWithItsImage) {
  Register("a.icn", {{'I', "Red", icon_file({solid(32, red)})}, {'B', "Pic", bmp_file(2, 2, blue)}});
  Register("b.icn", {{'C', "Arrow", icon_file({solid(32, blue)}, 2)}});
  WinResourceList listing{};
  ASSERT_EQ(UIP_w32_manage_win_resources(0, nullptr, &listing), 3);
  EXPECT_STREQ(listing.names[0], "Arrow");  // newest source first
  EXPECT_STREQ(listing.names[1], "Red");
  EXPECT_EQ(UIP_w32_get_win_resource(&listing, "red"), UIP_win32_load_resource("Red", UIP_RSRC_ICON, 0));
  EXPECT_EQ(UIP_w32_get_win_resource(&listing, "pic"), UIP_win32_load_resource("Pic", UIP_RSRC_BITMAP, 0));
  EXPECT_EQ(UIP_w32_get_win_resource(&listing, "none"), nullptr);
  EXPECT_EQ(UIP_w32_get_win_resource(nullptr, "red"), nullptr);
  // Any operation on a filled listing empties it; the images stay.
  EXPECT_EQ(UIP_w32_manage_win_resources(1, nullptr, &listing), 0);
  EXPECT_EQ(listing.count, 0);
  EXPECT_EQ(listing.names, nullptr);
  EXPECT_EQ(UIP_w32_manage_win_resources(1, nullptr, &listing), 0);
  EXPECT_NE(UIP_win32_load_resource("Red", UIP_RSRC_ICON, 0), nullptr);
}

// Malformed archives: an archive whose count of entries does not all lie
// whole in the body is refused (it becomes a source without a body), images
// that do not fit their entry are not made, nothing is read outside the
// buffers (the sanitizer build checks that).
struct Malformed {
  const char *what;
  Bytes bytes;
  int32_t entries;    // kept by the reader, -1: refused
  const char *probe;  // an icon name looked up afterwards
  bool found;
};

Bytes with_count(Bytes b, uint32_t count) {
  b[4] = static_cast<uint8_t>(count >> 24);
  b[5] = static_cast<uint8_t>(count >> 16);
  b[6] = static_cast<uint8_t>(count >> 8);
  b[7] = static_cast<uint8_t>(count);
  return b;
}

Bytes cut(Bytes b, size_t drop) {
  b.resize(b.size() - drop);
  return b;
}

Bytes good_icon() {
  return icon_file({solid(16, red)});
}

// An icon file whose first header says bit count bpp.
Bytes icon_with_bits(int bpp) {
  Bytes b = good_icon();
  b[6 + 16 + 14] = static_cast<uint8_t>(bpp);
  return b;
}

Bytes icon_at(uint32_t offset) {
  Bytes b = good_icon();
  b[6 + 12] = static_cast<uint8_t>(offset);
  b[6 + 13] = static_cast<uint8_t>(offset >> 8);
  return b;
}

std::vector<Malformed> malformed_cases() {
  const Bytes two = archive({{'I', "A", good_icon()}, {'I', "B", good_icon()}});
  Bytes noNul = archive({{'I', "A", good_icon()}});
  noNul.push_back('I');
  noNul.insert(noNul.end(), {'N', 'a', 'm', 'e'});
  Bytes lengthPast = archive({{'I', "A", good_icon()}, {'I', "B", {1, 2, 3}}});
  lengthPast[lengthPast.size() - 4] = 0x7F;  // B's length: far past the body
  Bytes images = good_icon();
  images[4] = 0xFF;  // 32767 images stated, one held
  images[5] = 0x7F;
  Bytes hugeHeader = good_icon();
  hugeHeader[6 + 16 + 3] = 0x7F;  // header size near 2^31
  Bytes wide = good_icon();
  wide[6 + 16 + 5] = 0x10;  // width 4096 + 16
  return {
      {"count beyond what the body holds", with_count(two, 0xFFFFFFF0u), -1, "B", false},
      {"count one larger than the entries", with_count(two, 3), -1, "A", false},
      {"count with the top bit set", with_count(two, 0x80000000u), -1, "A", false},
      {"count of zero", with_count(two, 0), 0, "A", false},
      {"count smaller than the entries", with_count(two, 1), 1, "A", true},
      {"name without NUL", with_count(noNul, 2), -1, "A", false},
      {"length past the body", lengthPast, -1, "A", false},
      {"data cut short", cut(two, 10), -1, "A", false},
      {"length field cut short", cut(archive({{'I', "A", good_icon()}, {'I', "B", {}}}), 2), -1, "A", false},
      {"icon header outside the entry", archive({{'I', "A", icon_at(0x7000)}}), 1, "A", false},
      {"image offset of 32768 or more", archive({{'I', "A", icon_at(0x8016)}}), 1, "A", false},
      {"directory cut short", archive({{'I', "A", {0, 0, 1, 0, 1}}}), 1, "A", false},
      {"mask past the entry", archive({{'I', "A", cut(good_icon(), 1)}}), 1, "A", false},
      {"more images stated than held", archive({{'I', "A", images}}), 1, "A", true},
      {"header size past the entry", archive({{'I', "A", hugeHeader}}), 1, "A", false},
      {"image wider than an icon can be", archive({{'I', "A", wide}}), 1, "A", false},
      {"bit count 2", archive({{'I', "A", icon_with_bits(2)}}), 1, "A", false},
      {"bit count 16", archive({{'I', "A", icon_with_bits(16)}}), 1, "A", false},
      {"bit count 32 where the data hold 24", archive({{'I', "A", icon_with_bits(32)}}), 1, "A", false},
      {"bit count 0 read as 1", archive({{'I', "A", icon_with_bits(0)}}), 1, "A", true},
      {"size prefix under five characters", archive({{'I', "@:1", good_icon()}}), 1, "@:1", true},
      {"empty body", archive({}), -1, "A", false},
  };
}

class MalformedTest : public RsrcTest, public ::testing::WithParamInterface<Malformed> {};

TEST_P(MalformedTest, TakesWholeArchivesOnlyAndReadsNothingOutside) {
  const Malformed &m = GetParam();
  const std::string path = Write("bad.icn", m.bytes);
  IconArchive a{};
  const int32_t read = UIP_win32_ReadIconArchive(path.c_str(), &a);
  EXPECT_EQ(read == 0 ? a.count : -1, m.entries) << m.what;
  for (int i = 0; i < a.count; ++i) UI_HeapFree(a.entries[i].name);
  UI_HeapFree(a.entries);
  UI_HeapFree(a.body);
  UIP_win32_load_resource_file(path.c_str());
  for (int size : {16, 24, 32}) {
    UIP_win32_SetIconSize(size);
    EXPECT_EQ(UIP_win32_load_resource(m.probe, UIP_RSRC_ICON, 0) != nullptr, m.found)
        << m.what << " " << size;
  }
  WinResourceList listing{};
  UIP_w32_manage_win_resources(0, nullptr, &listing);
  UIP_w32_manage_win_resources(2, nullptr, &listing);
}

INSTANTIATE_TEST_SUITE_P(Archives, MalformedTest, ::testing::ValuesIn(malformed_cases()));

TEST_F(RsrcTest, AFileThatIsNoArchiveIsASourceWithoutModuleOrBody) {
  const std::string path = Write("plain.dll", {'M', 'Z', 0, 0});
  EXPECT_EQ(UIP_win32_load_resource_file(path.c_str()), 3);
  const auto *id = reinterpret_cast<const char *>(static_cast<uintptr_t>(32512));
  // Like the system source it yields the predefined images only.
  EXPECT_EQ(UIP_win32_free_resource_file("GDI"), 0);
  EXPECT_EQ(UIP_win32_load_resource(id, UIP_RSRC_ICON, 1), LoadIconA(nullptr, IDI_APPLICATION));
  EXPECT_EQ(UIP_win32_load_resource("Pic", UIP_RSRC_ICON, 0), nullptr);
  EXPECT_EQ(UIP_win32_free_resource_file("plain.dll"), 0);
  EXPECT_EQ(UIP_win32_load_resource(id, UIP_RSRC_ICON, 1), nullptr);
  // A real library is never loaded, so none of its code runs.
  EXPECT_EQ(UIP_win32_load_resource_file(PONTAL_TEST_PLUGIN_DIR "/stylorn.drv"), 2);  // exe, stylorn.drv
  EXPECT_EQ(GetModuleHandleA("stylorn.drv"), nullptr);
}

TEST_F(RsrcTest, UnregisteringByPositionReleasesAsByName) {
  Register("a.icn", {{'I', "Pic", icon_file({solid(32, red)})}});
  Register("b.icn", {{'I', "Other", icon_file({solid(32, red)})}});
  ASSERT_NE(UIP_win32_load_resource("Pic", UIP_RSRC_ICON, 0), nullptr);
  EXPECT_EQ(UIP_win32_free_resource_at(3), 0);  // GDI, exe, a.icn
  EXPECT_EQ(UIP_win32_load_resource("Pic", UIP_RSRC_ICON, 0), nullptr);
  EXPECT_NE(UIP_win32_load_resource("Other", UIP_RSRC_ICON, 0), nullptr);
  EXPECT_EQ(UIP_win32_free_resource_at(9), 0);
}

}  // namespace
