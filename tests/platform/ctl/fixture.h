// Shared set-up of the control tests: the window layer's fixture (headless
// screen, virtual clock, the test class), a visible parent window that
// records the notifications its controls send, and input helpers that click
// and type at control coordinates.
#ifndef TESTS_PLATFORM_CTL_FIXTURE_H
#define TESTS_PLATFORM_CTL_FIXTURE_H

#include <string>
#include <vector>

#include "platform/commctrl.h"
#include "platform/wingdi.h"
#include "tests/platform/user/fixture.h"

namespace test_ctl {

using namespace test_user;

// A notification a control sent to its parent.
struct Note {
  UINT msg;     // WM_COMMAND, WM_NOTIFY, WM_HSCROLL ...
  WORD id;      // control identifier
  UINT code;    // notification code (or scroll code)
  LPARAM lp;    // the message's lParam
  WPARAM wp;
};

class CtlTest : public UserTest {
 protected:
  void SetUp() override {
    UserTest::SetUp();
    parent_ = top("Parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 40, 40, 420, 320);
    for (UINT m : {WM_COMMAND, WM_HSCROLL, WM_VSCROLL})
      on(parent_, m, [this, m](HWND, WPARAM wp, LPARAM lp, LRESULT *) {
        notes_.push_back(Note{m, LOWORD(wp), HIWORD(wp), lp, wp});
        return true;
      });
    on(parent_, WM_NOTIFY, [this](HWND, WPARAM wp, LPARAM lp, LRESULT *r) {
      auto *h = reinterpret_cast<NMHDR *>(lp);
      notes_.push_back(Note{WM_NOTIFY, static_cast<WORD>(h->idFrom), h->code, lp, wp});
      *r = notify_answer_;
      return true;
    });
    pump();
  }

  HWND make(const char *cls, const char *text, DWORD style, int x, int y, int w, int h, int id = 100) {
    HWND c = CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent_,
                             reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
    pump();
    return c;
  }

  // Screen point of a client point of a window.
  static POINT at(HWND hwnd, int x, int y) {
    POINT p{x, y};
    ClientToScreen(hwnd, &p);
    return p;
  }

  static void click(HWND hwnd, int x, int y) {
    POINT p = at(hwnd, x, y);
    plat_inject_click(p.x, p.y, PLAT_BUTTON_LEFT);
    pump();
  }

  static void key(UINT vk) {
    plat_inject_key(vk, TRUE);
    plat_inject_key(vk, FALSE);
    pump();
  }

  static void type(const char *text) {
    for (const char *p = text; *p != '\0'; ++p) {
      SHORT scan = VkKeyScanA(*p);
      bool shift = (scan & 0x100) != 0;
      if (shift) plat_inject_key(VK_SHIFT, TRUE);
      plat_inject_key(scan & 0xff, TRUE);
      plat_inject_key(scan & 0xff, FALSE);
      if (shift) plat_inject_key(VK_SHIFT, FALSE);
    }
    pump();
  }

  static void chord(UINT modifier, UINT vk) {
    plat_inject_key(modifier, TRUE);
    plat_inject_key(vk, TRUE);
    plat_inject_key(vk, FALSE);
    plat_inject_key(modifier, FALSE);
    pump();
  }

  // The codes of the WM_COMMAND notifications since the last call.
  std::vector<UINT> commands() {
    std::vector<UINT> out;
    for (const Note &n : notes_)
      if (n.msg == WM_COMMAND) out.push_back(n.code);
    notes_.clear();
    return out;
  }

  // The colour of a client pixel of a window, as drawn on its surface.
  static COLORREF pixel(HWND hwnd, int x, int y) {
    HDC hdc = GetDC(hwnd);
    COLORREF c = GetPixel(hdc, x, y);
    ReleaseDC(hwnd, hdc);
    return c;
  }

  static std::string text_of(HWND hwnd) {
    char buffer[4096];
    GetWindowTextA(hwnd, buffer, sizeof buffer);
    return buffer;
  }

  HWND parent_ = nullptr;
  std::vector<Note> notes_;
  LRESULT notify_answer_ = 0;
};

}  // namespace test_ctl

#endif
