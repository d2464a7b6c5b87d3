// The clipboard without an X display: opening, ownership, data by format,
// text formats made from one another, delayed rendering and registered
// formats.
#include <cstring>

#include "platform/shellapi.h"
#include "platform/wingdi.h"
#include "tests/platform/user/fixture.h"

using namespace test_user;

namespace {

HGLOBAL text_handle(const char *text) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, std::strlen(text) + 1);
  std::memcpy(GlobalLock(h), text, std::strlen(text) + 1);
  GlobalUnlock(h);
  return h;
}

std::string text_of(HANDLE h) {
  const char *p = static_cast<const char *>(GlobalLock(h));
  std::string s = p != nullptr ? p : "";
  GlobalUnlock(h);
  return s;
}

}  // namespace

TEST_F(UserTest, ClipboardHoldsTextUntilEmptiedAndFreesIt) {
  HWND w = top("C");
  ASSERT_TRUE(OpenClipboard(w));
  ASSERT_TRUE(EmptyClipboard());
  EXPECT_EQ(GetClipboardOwner(), w);
  HGLOBAL h = text_handle("caf\xe9 \x80");
  EXPECT_EQ(SetClipboardData(CF_TEXT, h), h);
  ASSERT_TRUE(CloseClipboard());
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));  // made on request
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_DIB));
  EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);  // not open
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_EQ(text_of(GetClipboardData(CF_TEXT)), "caf\xe9 \x80");
  // Wide text made from it: e-acute and the euro sign.
  HANDLE wide = GetClipboardData(CF_UNICODETEXT);
  ASSERT_NE(wide, nullptr);
  const auto *u = static_cast<const uint16_t *>(GlobalLock(wide));
  EXPECT_EQ(u[3], 0x00E9);
  EXPECT_EQ(u[5], 0x20AC);
  EXPECT_EQ(u[6], 0);
  GlobalUnlock(wide);
  std::vector<UINT> formats;
  for (UINT f = EnumClipboardFormats(0); f != 0; f = EnumClipboardFormats(f)) formats.push_back(f);
  EXPECT_EQ(formats, (std::vector<UINT>{CF_TEXT, CF_OEMTEXT, CF_UNICODETEXT}));
  EXPECT_EQ(CountClipboardFormats(), 3);
  ASSERT_TRUE(EmptyClipboard());
  EXPECT_EQ(GlobalSize(h), 0u);  // freed by the clipboard
  EXPECT_EQ(CountClipboardFormats(), 0);
  CloseClipboard();
  EXPECT_FALSE(CloseClipboard());
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLIPBOARD_NOT_OPEN));
}

TEST_F(UserTest, ClipboardIsOpenForOneWindowAtATime) {
  HWND a = top("A"), b = top("B");
  ASSERT_TRUE(OpenClipboard(a));
  EXPECT_EQ(GetOpenClipboardWindow(), a);
  EXPECT_FALSE(OpenClipboard(b));
  CloseClipboard();
  EXPECT_TRUE(OpenClipboard(b));
  CloseClipboard();
  EXPECT_FALSE(SetClipboardData(CF_TEXT, text_handle("x")));  // not open
}

TEST_F(UserTest, ClipboardAsksItsOwnerToRenderDelayedFormatsAndTellsItWhenEmptied) {
  HWND owner = top("Owner"), other = top("Other");
  int renders = 0, destroys = 0;
  on(owner, WM_RENDERFORMAT, [&](HWND, WPARAM wp, LPARAM, LRESULT *) {
    ++renders;
    SetClipboardData(static_cast<UINT>(wp), text_handle("late"));
    return true;
  });
  on(owner, WM_DESTROYCLIPBOARD, [&](HWND, WPARAM, LPARAM, LRESULT *) {
    ++destroys;
    return true;
  });
  OpenClipboard(owner);
  EmptyClipboard();
  SetClipboardData(CF_TEXT, nullptr);
  CloseClipboard();
  OpenClipboard(other);
  EXPECT_EQ(text_of(GetClipboardData(CF_TEXT)), "late");
  EXPECT_EQ(text_of(GetClipboardData(CF_TEXT)), "late");
  EXPECT_EQ(renders, 1);
  EmptyClipboard();
  EXPECT_EQ(destroys, 1);
  EXPECT_EQ(GetClipboardOwner(), other);
  CloseClipboard();
}

TEST_F(UserTest, RegisteredFormatsAreCaseInsensitiveNames) {
  UINT a = RegisterClipboardFormatA("Rich Text Format");
  EXPECT_GE(a, 0xC000u);
  EXPECT_EQ(RegisterClipboardFormatA("rich text format"), a);
  EXPECT_NE(RegisterClipboardFormatA("Other"), a);
  char name[8];
  EXPECT_EQ(GetClipboardFormatNameA(a, name, sizeof name), 7);
  EXPECT_STREQ(name, "Rich Te");
  EXPECT_EQ(GetClipboardFormatNameA(CF_TEXT, name, sizeof name), 0);
  EXPECT_EQ(GetClipboardFormatNameA(0xFFFF, name, sizeof name), 0);
  EXPECT_EQ(RegisterClipboardFormatA(""), 0u);
  // Private data is kept under its format and not freed by the clipboard.
  static char payload[] = "private";
  OpenClipboard(nullptr);
  EmptyClipboard();
  SetClipboardData(CF_PRIVATEFIRST, payload);
  EXPECT_EQ(GetClipboardData(CF_PRIVATEFIRST), payload);
  EmptyClipboard();
  CloseClipboard();
  EXPECT_STREQ(payload, "private");
}

TEST_F(UserTest, DroppedFilesReachTheWindowThatAcceptsThemWithTheirNamesAndPoint) {
  HWND w = top("D", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
  HWND c = child(w, 10, 10, 50, 50);
  pump();
  POINT o{20, 20};
  ClientToScreen(c, &o);
  const char *files[] = {"/tmp/a.txt", "/home/user/long name.bmp"};
  EXPECT_FALSE(plat_inject_drop_files(o.x, o.y, files, 2));  // nobody accepts files yet
  DragAcceptFiles(w, TRUE);
  EXPECT_TRUE(GetWindowLongA(w, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
  HDROP got = nullptr;
  on(w, WM_DROPFILES, [&](HWND, WPARAM wp, LPARAM, LRESULT *) {
    got = reinterpret_cast<HDROP>(wp);
    return true;
  });
  ASSERT_TRUE(plat_inject_drop_files(o.x, o.y, files, 2));
  pump();
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(DragQueryFileA(got, 0xFFFFFFFF, nullptr, 0), 2u);
  EXPECT_EQ(DragQueryFileA(got, 1, nullptr, 0), 24u);
  char name[8];
  EXPECT_EQ(DragQueryFileA(got, 1, name, sizeof name), 7u);
  EXPECT_STREQ(name, "/home/u");
  EXPECT_EQ(DragQueryFileA(got, 2, name, sizeof name), 0u);
  POINT pt;
  EXPECT_TRUE(DragQueryPoint(got, &pt));
  EXPECT_EQ(pt.x, 30);  // the accepting window's client coordinates
  EXPECT_EQ(pt.y, 30);
  // The block starts with the offset of the names, not the toolkit's marker.
  const auto *head = static_cast<const WORD *>(GlobalLock(got));
  EXPECT_EQ(head[0], 20);
  GlobalUnlock(got);
  DragFinish(got);
  EXPECT_EQ(DragQueryFileA(got, 0xFFFFFFFF, nullptr, 0), 0u);

  // A block whose header points outside itself is refused.
  HGLOBAL bad = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 24);
  static_cast<DWORD *>(GlobalLock(bad))[0] = 4000;
  GlobalUnlock(bad);
  EXPECT_EQ(DragQueryFileA(static_cast<HDROP>(bad), 0xFFFFFFFF, nullptr, 0), 0u);
  GlobalFree(bad);
}

TEST_F(UserTest, ClipboardFreesEachFormatTheWayItIsHeld) {
  // A DIB, a palette, a Windows metafile picture and an enhanced metafile.
  HGLOBAL dib = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(BITMAPINFOHEADER) + 16);
  LOGPALETTE lp{0x300, 1, {{1, 2, 3, 0}}};
  HPALETTE pal = CreatePalette(&lp);
  HDC mdc = CreateMetaFileA(nullptr);
  MoveToEx(mdc, 0, 0, nullptr);
  LineTo(mdc, 5, 5);
  HMETAFILE mf = CloseMetaFile(mdc);
  HGLOBAL pict = GlobalAlloc(GMEM_MOVEABLE, sizeof(METAFILEPICT));
  auto *mfp = static_cast<METAFILEPICT *>(GlobalLock(pict));
  *mfp = METAFILEPICT{MM_TEXT, 5, 5, mf};
  GlobalUnlock(pict);
  HDC edc = CreateEnhMetaFileA(nullptr, nullptr, nullptr, nullptr);
  Rectangle(edc, 0, 0, 4, 4);
  HENHMETAFILE emf = CloseEnhMetaFile(edc);
  ASSERT_NE(pal, nullptr);
  ASSERT_NE(mf, nullptr);
  ASSERT_NE(emf, nullptr);
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  SetClipboardData(CF_DIB, dib);
  SetClipboardData(CF_PALETTE, pal);
  SetClipboardData(CF_METAFILEPICT, pict);
  SetClipboardData(CF_ENHMETAFILE, emf);
  EXPECT_EQ(GetClipboardData(CF_PALETTE), pal);
  EXPECT_EQ(GetClipboardData(CF_ENHMETAFILE), emf);
  EXPECT_EQ(CountClipboardFormats(), 4);
  EmptyClipboard();
  CloseClipboard();
  EXPECT_EQ(GlobalSize(dib), 0u);
  EXPECT_EQ(GlobalSize(pict), 0u);
  EXPECT_EQ(GetObjectType(pal), 0u);
  EXPECT_EQ(GetObjectType(mf), 0u);
  EXPECT_EQ(GetObjectType(emf), 0u);
}
