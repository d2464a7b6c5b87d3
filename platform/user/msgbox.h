// The message box as the window layer shows it: what msgbox.cpp (the
// MessageBoxA family, the records and the headless answers) hands to
// msgbox_window.cpp (the modal window drawn on the screen).
#ifndef PLATFORM_USER_MSGBOX_H
#define PLATFORM_USER_MSGBOX_H

#include <vector>

#include "platform/winuser.h"

namespace plat::user {

struct MessageBoxSpec {
  HWND owner = nullptr;
  const char *text = "";
  const char *caption = "";
  UINT type = 0;                // MB_ bits
  std::vector<int> buttons;     // answers in order, IDHELP last with MB_HELP
  int default_index = 0;        // into buttons
  HICON icon = nullptr;         // null: none
  DWORD_PTR help_context = 0;   // for the Help button's HELPINFO
  MSGBOXCALLBACK help = nullptr;  // null: WM_HELP to the owner
};

// Shows the box modally and returns the answer: the button chosen, or what
// Escape answers when the box is closed some other way (IDCANCEL when the
// box has Cancel, IDOK for a box with OK alone, else the default button).
int message_box_window(const MessageBoxSpec &spec);

}  // namespace plat::user

#endif
