// The clipboard's road to the X display: the CLIPBOARD selection carries the
// text of the clipboard between this process and other X clients. Served by
// clipboard_x11.cpp on a connection and thread of its own, so the window
// layer's X connection is not shared between threads.
#ifndef PLATFORM_USER_CLIPBOARD_H
#define PLATFORM_USER_CLIPBOARD_H

#include <cstdint>
#include <string>

namespace plat::user {

// True when the screen is an X display, so the selection can be used.
bool x11_clipboard_present();
// Offers utf8 as the CLIPBOARD selection (this process becomes its owner).
void x11_clipboard_publish(const std::string &utf8);
// True while this process owns the selection.
bool x11_clipboard_owned();
// Reads the selection of another X client as UTF-8 text; false when there is
// no owner, it offers no text, or it does not answer within five seconds.
bool x11_clipboard_fetch(std::string *utf8);
// True for the clipboard thread's own X connection (a Display*): when it
// breaks, only that thread ends.
bool x11_clipboard_connection(const void *display);

// The ANSI code page's bytes as UTF-8 and back (characters the code page
// lacks become '?', or mark when given: the window titles mark them with
// U+FFFD as other programs do).
std::string ansi_to_utf8(const std::string &ansi, uint32_t mark = '?');
std::string utf8_to_ansi(const std::string &utf8);

}  // namespace plat::user

#endif
