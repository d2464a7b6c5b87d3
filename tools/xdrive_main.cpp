// xdrive: drives and photographs a program's windows on an X server, for the
// run command. Each call does one thing:
//   xdrive wait NAME [SECONDS]   waits for a shown window NAME, prints "X Y WIDTH HEIGHT"
//   xdrive gone NAME [SECONDS]   waits until no window NAME is shown
//   xdrive click X Y             a left click at a screen point (X test extension)
//   xdrive key KEYSYM            a key press and release ("Return", "Escape" ...)
//   xdrive shot NAME FILE        writes what window NAME shows as a PNG file
// Exit status 0, or 1 when the thing did not happen, 2 for a wrong call.
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/png.h"
#include "tools/xdrive.h"

namespace {

std::chrono::milliseconds Seconds(int argc, char **argv, int at) {
  return std::chrono::milliseconds(argc > at ? std::atoi(argv[at]) * 1000 : 10000);
}

int Usage() {
  std::fprintf(stderr, "usage: xdrive wait|gone NAME [SECONDS] | click X Y | key KEYSYM | shot NAME FILE\n");
  return 2;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 3) return Usage();
  Display *display = xdrive::Open(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "xdrive: cannot open the display, or it has no X test extension\n");
    return 1;
  }
  const std::string command = argv[1];
  int status = 0;
  if (command == "wait") {
    unsigned long window = xdrive::WaitWindow(display, argv[2], Seconds(argc, argv, 3));
    if (window == 0) {
      std::fprintf(stderr, "xdrive: no window \"%s\"\n", argv[2]);
      status = 1;
    } else {
      xdrive::Rect r = xdrive::Geometry(display, window);
      std::printf("%d %d %d %d\n", r.x, r.y, r.width, r.height);
    }
  } else if (command == "gone") {
    status = xdrive::WaitGone(display, argv[2], Seconds(argc, argv, 3)) ? 0 : 1;
  } else if (command == "click" && argc == 4) {
    xdrive::Click(display, std::atoi(argv[2]), std::atoi(argv[3]));
  } else if (command == "key") {
    KeySym sym = XStringToKeysym(argv[2]);
    if (sym == NoSymbol)
      status = Usage();
    else
      xdrive::Key(display, sym);
  } else if (command == "shot" && argc == 4) {
    unsigned long window = xdrive::WaitWindow(display, argv[2], std::chrono::milliseconds(10000));
    xdrive::Image image;
    if (window != 0)
      image =
          xdrive::CaptureSettled(display, xdrive::Geometry(display, window), std::chrono::milliseconds(2000));
    if (image.width == 0 || !xdrive::WritePng(argv[3], image.width, image.height, image.pixels)) {
      std::fprintf(stderr, "xdrive: cannot photograph \"%s\" into %s\n", argv[2], argv[3]);
      status = 1;
    }
  } else {
    status = Usage();
  }
  xdrive::Close(display);
  return status;
}
