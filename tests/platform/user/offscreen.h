// Placements from a larger screen on the 1024 x 768 headless screen: a box
// {x, y, width, height} of a top-level window as it is given, and the
// top-left corner it ends at with its size. Shared by the tests of the
// window layer's SetWindowPlacement and of the toolkit's persistence store,
// which restores stored placements by the same rule.
#ifndef TESTS_PLATFORM_USER_OFFSCREEN_H
#define TESTS_PLATFORM_USER_OFFSCREEN_H

#include <cstdint>

namespace offscreen {

struct Case {
  const char *what;
  int32_t x, y, width, height;  // as given
  int32_t placed_x, placed_y;   // where it ends, with the same size
};

inline constexpr int32_t kScreenWidth = 1024, kScreenHeight = 768;

inline constexpr Case kCases[] = {
    {"beyond the right edge", 3000, 100, 400, 300, 624, 100},
    {"beyond the left edge", -2000, 100, 400, 300, 0, 100},
    {"below the bottom edge", 100, 5000, 400, 300, 100, 468},
    {"above the top edge", 100, -2000, 400, 300, 100, 0},
    {"beyond the bottom right corner", 3000, 5000, 400, 300, 624, 468},
    {"beyond the top left corner", -2000, -2000, 400, 300, 0, 0},
    {"beyond the top right corner", 3000, -2000, 400, 300, 624, 0},
    {"beyond the bottom left corner", -2000, 5000, 400, 300, 0, 468},
    {"off to the right only, low down: wholly on afterwards", 3000, 700, 400, 300, 624, 468},
    {"at the 16-bit right end", 32767, 100, 400, 300, 624, 100},
    {"at the 16-bit left end", -32768, 100, 400, 300, 0, 100},
    {"at the 16-bit bottom end", 100, 32767, 400, 300, 100, 468},
    {"at the 16-bit top end", 100, -32768, 400, 300, 100, 0},
    {"just past the right edge", 1024, 100, 400, 300, 624, 100},
    {"just past the left edge", -400, 100, 400, 300, 0, 100},
    {"just below the bottom edge", 100, 768, 400, 300, 100, 468},
    {"wider than the screen: its left edge at the screen's", 3000, 100, 1030, 300, 0, 100},
    {"taller than the screen: its top edge at the screen's", 100, -5000, 400, 770, 100, 0},
    {"one column on at the right: stays", 1023, 100, 400, 300, 1023, 100},
    {"one column on at the left: stays", -399, 100, 400, 300, -399, 100},
    {"one row on at the bottom: stays", 100, 767, 400, 300, 100, 767},
    {"one row on at the top: stays", 100, -299, 400, 300, 100, -299},
    {"on the screen: stays", 10, 20, 200, 150, 10, 20},
};

}  // namespace offscreen

#endif
