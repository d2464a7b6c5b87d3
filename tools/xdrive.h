// A small X client that drives and photographs another program's windows on
// an X server: it finds top-level windows by name, moves the pointer and
// presses buttons and keys through the X test extension (so the input is
// real device input to the server), and reads back what the screen shows.
// Used by the run command and by the program's tests under a private Xvfb.
#ifndef TOOLS_XDRIVE_H
#define TOOLS_XDRIVE_H

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

typedef struct _XDisplay Display;

namespace xdrive {

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
};

// What part of the screen shows: 0x00RRGGBB pixels, rows top-down.
struct Image {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  uint32_t at(int x, int y) const {
    return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
  }
};

// Opens the display (null: DISPLAY); null when it cannot be opened or the
// server has no test extension.
Display *Open(const char *display);
void Close(Display *display);

// The top-level windows of the screen that are shown and named name, in
// stacking order from the bottom; their ids. A window manager's frames are
// looked into: the windows are those of the program, not the frames.
std::vector<unsigned long> Windows(Display *display, const std::string &name);
// Waits up to patience for a shown window named name; its id, or 0.
unsigned long WaitWindow(Display *display, const std::string &name, std::chrono::milliseconds patience);
// Waits up to patience until no shown window is named name.
bool WaitGone(Display *display, const std::string &name, std::chrono::milliseconds patience);
// The window's name (its _NET_WM_NAME in UTF-8, else its WM_NAME bytes),
// and its place on the screen.
std::string Name(Display *display, unsigned long window);
Rect Geometry(Display *display, unsigned long window);

// A press and release of button (1 left) at a screen point.
void Click(Display *display, int x, int y, unsigned button = 1);
// A press and release of the key of an X keysym.
void Key(Display *display, unsigned long keysym);
// A press (down) or release of the key of an X keysym alone.
void PressKey(Display *display, unsigned long keysym, bool down);
// The key of keysym pressed and released while the key of modifier (an X
// keysym too: XK_Alt_L, XK_Control_L ...) is held.
void KeyWith(Display *display, unsigned long modifier, unsigned long keysym);

// What the screen shows in rect.
Image Capture(Display *display, const Rect &rect);
// The same, once two captures patience-bounded 50 ms apart agree (the
// program has stopped painting); the last capture when they never do.
Image CaptureSettled(Display *display, const Rect &rect, std::chrono::milliseconds patience);

}  // namespace xdrive

#endif
