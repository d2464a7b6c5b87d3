// Message boxes shown as modal windows (MESSAGEBOX_SHOW=1 on the headless
// screen): modality and activation, the answers of keys, mouse and the close
// box, what the box shows, the Help button, and the loop's ends (WM_QUIT, an
// owner destroyed under it). The box tells its owner WM_ENTERIDLE whenever
// it waits; the tests act from there.
#include <cstring>
#include <functional>

#include "tests/platform/user/fixture.h"
#include "tests/platform/user/pixels.h"

// The test program compiles its files in batches, one unit each: this
// file's names stay in a namespace of its own.
namespace msgbox_test {
namespace {

using namespace test_user;

namespace {

// A key stroke, with a modifier held around it (0 for none).
struct Key {
  UINT vk;
  UINT modifier = 0;
};

void type(std::initializer_list<Key> keys) {
  for (const Key &k : keys) {
    if (k.modifier != 0) plat_inject_key(k.modifier, TRUE);
    plat_inject_key(k.vk, TRUE);
    plat_inject_key(k.vk, FALSE);
    if (k.modifier != 0) plat_inject_key(k.modifier, FALSE);
  }
}

void click_at(POINT screen) { plat_inject_click(screen.x, screen.y, PLAT_BUTTON_LEFT); }

// The centre of button `index` of `count` in a box: the classic message box
// row of 75 x 23 buttons, 6 pixels apart, centred, 12 pixels above the
// client area's bottom.
POINT button_centre(HWND box, int index, int count) {
  RECT c;
  GetClientRect(box, &c);
  int row = count * 75 + (count - 1) * 6;
  POINT p{(c.right - row) / 2 + index * 81 + 37, c.bottom - 12 - 11};
  ClientToScreen(box, &p);
  return p;
}

class MessageBoxTest : public UserTest {
 protected:
  void SetUp() override {
    UserTest::SetUp();
    plat_setting_set("MESSAGEBOX_SHOW", "1");
    owner_ = top("Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 300, 200);
    pump();
  }

  void TearDown() override {
    plat_setting_set("MESSAGEBOX_SHOW", nullptr);
    UserTest::TearDown();
  }

  // Runs one step each time the box waits. A box still waiting after the
  // last step is destroyed, and the test fails, instead of hanging.
  void script(std::vector<std::function<void()>> steps) {
    steps_ = std::move(steps);
    next_ = 0;
    on(owner_, WM_ENTERIDLE, [this](HWND, WPARAM wp, LPARAM lp, LRESULT *) {
      box_ = reinterpret_cast<HWND>(lp);
      idle_kind_ = wp;
      if (next_ < steps_.size()) {
        steps_[next_++]();
      } else {
        ADD_FAILURE() << "the box still waits after the last step";
        DestroyWindow(box_);
      }
      return true;
    });
  }

  HWND owner_ = nullptr;
  HWND box_ = nullptr;
  WPARAM idle_kind_ = 99;
  std::vector<std::function<void()>> steps_;
  size_t next_ = 0;
};

}  // namespace

TEST_F(MessageBoxTest, ShownBoxIsModalOwnedAndActiveUntilAnswered) {
  bool checked = false;
  script({[&] {
    EXPECT_EQ(idle_kind_, static_cast<WPARAM>(MSGF_DIALOGBOX));
    EXPECT_FALSE(IsWindowEnabled(owner_));
    EXPECT_EQ(GetActiveWindow(), box_);
    EXPECT_EQ(GetFocus(), box_);
    EXPECT_EQ(GetWindow(box_, GW_OWNER), owner_);
    char title[32] = {};
    GetWindowTextA(box_, title, sizeof title);
    EXPECT_STREQ(title, "Editor");
    // A click on the disabled owner is swallowed; Enter answers.
    plat_inject_click(200, 150, PLAT_BUTTON_LEFT);
    type({{VK_RETURN}});
    checked = true;
  }});
  bool owner_clicked = false;
  on(owner_, WM_LBUTTONDOWN, [&](HWND, WPARAM, LPARAM, LRESULT *) { return owner_clicked = true; });
  EXPECT_EQ(MessageBoxA(owner_, "Save changes?", "Editor", MB_OKCANCEL | MB_DEFBUTTON2), IDCANCEL);
  EXPECT_TRUE(checked);
  EXPECT_FALSE(owner_clicked);
  EXPECT_FALSE(IsWindow(box_));
  EXPECT_TRUE(IsWindowEnabled(owner_));
  EXPECT_EQ(GetActiveWindow(), owner_);
  const char *caption = nullptr;
  ASSERT_TRUE(plat_message_box_last(&caption, nullptr, nullptr));
  EXPECT_STREQ(caption, "Editor");
}

TEST_F(MessageBoxTest, KeysChooseTheirButtons) {
  struct Case {
    UINT type;
    std::initializer_list<Key> keys;
    int answer;
  };
  const Case cases[] = {
      {MB_OK, {{VK_RETURN}}, IDOK},
      {MB_YESNO, {{VK_TAB}, {VK_RETURN}}, IDNO},
      {MB_YESNOCANCEL, {{VK_TAB, VK_SHIFT}, {VK_RETURN}}, IDCANCEL},  // backwards, round the end
      {MB_OKCANCEL, {{VK_LEFT}, {VK_RETURN}}, IDCANCEL},
      {MB_RETRYCANCEL, {{VK_RIGHT}, {VK_SPACE}}, IDCANCEL},
      {MB_YESNOCANCEL | MB_DEFBUTTON3, {{VK_RETURN}}, IDCANCEL},
      {MB_YESNOCANCEL, {{VK_ESCAPE}}, IDCANCEL},
      {MB_OK, {{VK_ESCAPE}}, IDOK},
      {MB_YESNO, {{VK_ESCAPE}, {'N'}}, IDNO},  // Escape is refused without Cancel
      {MB_ABORTRETRYIGNORE, {{'I'}}, IDIGNORE},
      {MB_ABORTRETRYIGNORE, {{'R', VK_MENU}}, IDRETRY},
      {MB_YESNO, {{VK_F4, VK_MENU}, {'Y'}}, IDYES},  // Alt+F4 is refused too
  };
  for (const Case &c : cases) {
    script({[&] { type(c.keys); }});
    EXPECT_EQ(MessageBoxA(owner_, "Question", "Keys", c.type), c.answer) << std::hex << c.type;
    EXPECT_FALSE(IsWindow(box_));
  }
}

TEST_F(MessageBoxTest, MouseChoosesTheButtonReleasedOn) {
  script({[&] {
            // Pressed on No, released on Cancel: nothing is chosen.
            POINT no = button_centre(box_, 1, 3), cancel = button_centre(box_, 2, 3);
            plat_inject_mouse_move(no.x, no.y);
            plat_inject_button(PLAT_BUTTON_LEFT, TRUE);
            plat_inject_mouse_move(cancel.x, cancel.y);
            plat_inject_button(PLAT_BUTTON_LEFT, FALSE);
          },
          [&] {
            EXPECT_EQ(GetCapture(), nullptr);
            click_at(button_centre(box_, 1, 3));
          }});
  EXPECT_EQ(MessageBoxA(owner_, "Question", "Mouse", MB_YESNOCANCEL), IDNO);
}

TEST_F(MessageBoxTest, CloseBoxAnswersLikeEscapeAndIsGreyedWithoutIt) {
  auto close_box = [&] {
    RECT wr, box = hit_area(box_, HTCLOSE);
    GetWindowRect(box_, &wr);
    return POINT{wr.left + (box.left + box.right) / 2, wr.top + (box.top + box.bottom) / 2};
  };
  script({[&] { click_at(close_box()); }});
  EXPECT_EQ(MessageBoxA(owner_, "Question", "Close", MB_OKCANCEL), IDCANCEL);

  script({[&] {
            RECT box = hit_area(box_, HTCLOSE);
            RECT inner{box.left + 2, box.top + 2, box.right - 2, box.bottom - 2};
            WindowPixels p = read_window(box_);
            EXPECT_EQ(p.count(GetSysColor(COLOR_BTNTEXT), inner), 0);
            EXPECT_GT(p.count(GetSysColor(COLOR_3DSHADOW), inner), 0);
            click_at(close_box());
          },
          [&] { type({{'Y'}}); }});
  EXPECT_EQ(MessageBoxA(owner_, "Question", "Close", MB_YESNO), IDYES);
}

TEST_F(MessageBoxTest, BoxShowsItsIconTextAndCaptionCentredOnTheScreen) {
  struct Case {
    UINT icon;
    COLORREF mark;  // a colour of the icon
  };
  const Case cases[] = {{MB_ICONHAND, RGB(255, 0, 0)},
                        {MB_ICONEXCLAMATION, RGB(255, 255, 0)},
                        {MB_ICONQUESTION, RGB(0, 0, 255)},
                        {MB_ICONASTERISK, RGB(0, 0, 255)},
                        {0, 0}};
  const char *text = "The disk is full.";
  for (const Case &c : cases) {
    script({[&] {
      WindowPixels p = read_window(box_);
      RECT wr, cr;
      GetWindowRect(box_, &wr);
      GetClientRect(box_, &cr);
      EXPECT_NEAR((wr.left + wr.right) / 2, GetSystemMetrics(SM_CXSCREEN) / 2, 1);
      EXPECT_NEAR((wr.top + wr.bottom) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 1);
      EXPECT_EQ(p.at(caption_band(box_).left, caption_band(box_).top), GetSysColor(COLOR_ACTIVECAPTION));
      POINT origin{0, 0};
      ClientToScreen(box_, &origin);
      RECT client{origin.x - wr.left, origin.y - wr.top, origin.x - wr.left + cr.right, origin.y - wr.top + cr.bottom};
      // The icon at the left; the text after it (or at the margin without
      // one) in the window text colour, as wide as it is in the box's font.
      RECT left_part{client.left, client.top, client.left + 50, client.bottom - 40};
      if (c.icon != 0) {
        EXPECT_GT(p.count(c.mark, left_part), 20) << c.icon;
      }
      int text_from = client.left + (c.icon != 0 ? 50 : 0);
      RECT words = p.box_of(GetSysColor(COLOR_WINDOWTEXT), RECT{text_from, client.top, client.right, client.bottom - 40});
      if (c.icon == 0) {
        EXPECT_LE(words.left - client.left, 14);
      }
      HDC dc = GetDC(nullptr);
      HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
      SIZE s;
      GetTextExtentPoint32A(dc, text, static_cast<int>(strlen(text)), &s);
      SelectObject(dc, old);
      ReleaseDC(nullptr, dc);
      EXPECT_NEAR(words.right - words.left, s.cx, 2) << c.icon;
      type({{VK_RETURN}});
    }});
    EXPECT_EQ(MessageBoxA(owner_, text, "Disk", MB_OK | c.icon), IDOK);
  }
}

TEST_F(MessageBoxTest, LongTextWrapsWithinTheScreen) {
  std::string text;
  for (int i = 0; i < 40; ++i) text += "word ";
  script({[&] {
    RECT wr;
    GetWindowRect(box_, &wr);
    EXPECT_LE(wr.right - wr.left, GetSystemMetrics(SM_CXSCREEN) * 3 / 4);
    RECT c;
    GetClientRect(box_, &c);
    // More than one line above the button row.
    EXPECT_GT(c.bottom, 12 + 2 * 13 + 12 + 23 + 12);
    type({{VK_ESCAPE}});
  }});
  EXPECT_EQ(MessageBoxA(owner_, text.c_str(), "Wrap", MB_OK), IDOK);
}

namespace {

HELPINFO g_help;
int g_help_calls = 0;

void CALLBACK on_help(LPHELPINFO info) {
  g_help = *info;
  ++g_help_calls;
}

}  // namespace

TEST_F(MessageBoxTest, HelpAsksForHelpWithoutClosingTheBox) {
  g_help_calls = 0;
  MSGBOXPARAMSA params{};
  params.cbSize = sizeof params;
  params.hwndOwner = owner_;
  params.lpszText = "Text";
  params.lpszCaption = "Help";
  params.dwStyle = MB_OK | MB_HELP;
  params.dwContextHelpId = 42;
  params.lpfnMsgBoxCallback = on_help;
  script({[&] { type({{VK_F1}}); },
          [&] {
            EXPECT_EQ(g_help_calls, 1);
            EXPECT_EQ(g_help.cbSize, sizeof(HELPINFO));
            EXPECT_EQ(g_help.iContextType, HELPINFO_WINDOW);
            EXPECT_EQ(g_help.dwContextId, 42u);
            EXPECT_EQ(g_help.hItemHandle, static_cast<HANDLE>(box_));
            click_at(button_centre(box_, 1, 2));  // the Help button
          },
          [&] {
            EXPECT_EQ(g_help_calls, 2);
            type({{VK_ESCAPE}});
          }});
  EXPECT_EQ(MessageBoxIndirectA(&params), IDOK);

  // Without a callback the owner is told with WM_HELP.
  DWORD_PTR context = 0;
  on(owner_, WM_HELP, [&](HWND, WPARAM, LPARAM lp, LRESULT *) {
    context = reinterpret_cast<const HELPINFO *>(lp)->dwContextId;
    return true;
  });
  params.lpfnMsgBoxCallback = nullptr;
  params.dwContextHelpId = 7;
  script({[&] { type({{VK_TAB}, {VK_SPACE}}); }, [&] { type({{VK_TAB}, {VK_RETURN}}); }});
  EXPECT_EQ(MessageBoxIndirectA(&params), IDOK);
  EXPECT_EQ(context, 7u);
  params.cbSize = 4;
  EXPECT_EQ(MessageBoxIndirectA(&params), 0);
}

TEST_F(MessageBoxTest, QuitWhileShownEndsTheBoxAndIsPostedAgain) {
  script({[&] { PostQuitMessage(3); }});
  EXPECT_EQ(MessageBoxA(owner_, "Q", "Quit", MB_OKCANCEL), IDCANCEL);
  EXPECT_FALSE(IsWindow(box_));
  EXPECT_TRUE(IsWindowEnabled(owner_));
  MSG m;
  ASSERT_TRUE(PeekMessageA(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(m.wParam, 3u);
}

TEST_F(MessageBoxTest, OwnerDestroyedWhileShownTakesTheBoxWithIt) {
  script({[&] { DestroyWindow(owner_); }});
  EXPECT_EQ(MessageBoxA(owner_, "Q", "Gone", MB_YESNO | MB_DEFBUTTON2), IDNO);
  EXPECT_FALSE(IsWindow(owner_));
  EXPECT_FALSE(IsWindow(box_));
}

TEST_F(MessageBoxTest, TaskModalBoxWithoutOwnerDisablesTheThreadsWindows) {
  static HWND other, owner;
  static bool disabled;
  owner = owner_;
  other = top("Other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 400, 50, 200, 100);
  pump();
  disabled = false;
  // No owner is told WM_ENTERIDLE; a thread timer acts inside the loop.
  SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    disabled = !IsWindowEnabled(owner) && !IsWindowEnabled(other);
    type({{VK_RETURN}});
  });
  EXPECT_EQ(MessageBoxA(nullptr, "Q", "Task", MB_OK | MB_TASKMODAL), IDOK);
  EXPECT_TRUE(disabled);
  EXPECT_TRUE(IsWindowEnabled(owner_));
  EXPECT_TRUE(IsWindowEnabled(other));
}

TEST_F(MessageBoxTest, AnswerSettingStillAnswersAtOnce) {
  plat_setting_set("MESSAGEBOX_ANSWER", "IDNO");
  EXPECT_EQ(MessageBoxA(owner_, "Q", "Set", MB_YESNO), IDNO);
  plat_setting_set("MESSAGEBOX_ANSWER", nullptr);
  plat_setting_set("MESSAGEBOX_SHOW", "0");
  EXPECT_EQ(MessageBoxA(owner_, "Q", "Set", MB_YESNO | MB_DEFBUTTON2), IDNO);
  EXPECT_EQ(box_, nullptr);  // never shown
}

}  // namespace
}  // namespace msgbox_test
