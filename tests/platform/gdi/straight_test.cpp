// Level and upright lines of a thin solid pen, and rectangles with no pen or
// such a pen, are painted by a shorter road than slanted lines and other
// pens. Each case here is drawn both ways under clips that cut it, in the
// drawing modes that show a pixel painted twice or missed, and every pixel
// of the two bitmaps must agree. The long road is forced by one slanted
// figure far outside the bitmap, which paints nothing.
#include <algorithm>
#include <string>
#include <vector>

#include "tests/platform/gdi/canvas.h"

using namespace test_gdi;

namespace {

constexpr int kW = 24;
constexpr int kH = 18;

struct Clip {
  const char *name;
  bool on;
  RECT r;
  RECT also{0, 0, 0, 0};  // joined to r when not empty
};

const Clip kClips[] = {
    {"none", false, {0, 0, 0, 0}},
    {"inside", true, {3, 2, 17, 12}},
    {"one pixel", true, {5, 3, 6, 4}},
    {"one column", true, {6, 0, 7, kH}},
    {"one row", true, {0, 5, kW, 6}},
    {"outside", true, {30, 30, 40, 40}},
    {"two boxes overlapping", true, {2, 1, 12, 9}, {8, 6, 20, 15}},
};

const int kModes[] = {R2_COPYPEN, R2_XORPEN, R2_NOT, R2_MERGEPEN};

// A canvas of stripes, so that every drawing mode changes what it meets.
void stripes(Bits &b) {
  for (int y = 0; y < kH; ++y) {
    HBRUSH brush = CreateSolidBrush(RGB(20 * y, 255 - 10 * y, (y * 37) & 0xFF));
    RECT r{0, y, kW, y + 1};
    FillRect(b.dc(), &r, brush);
    DeleteObject(brush);
  }
}

void set_clip(HDC dc, const Clip &clip) {
  if (!clip.on) {
    SelectClipRgn(dc, nullptr);
    return;
  }
  HRGN rgn = CreateRectRgnIndirect(&clip.r);
  if (clip.also.left < clip.also.right) {
    HRGN also = CreateRectRgnIndirect(&clip.also);
    CombineRgn(rgn, rgn, also, RGN_OR);
    DeleteObject(also);
  }
  SelectClipRgn(dc, rgn);
  DeleteObject(rgn);
}

// The figures as one PolyPolyline, with the slanted decoy when asked.
void draw_figures(HDC dc, const std::vector<std::vector<POINT>> &figures, bool long_road) {
  std::vector<POINT> pts;
  std::vector<DWORD> counts;
  for (const auto &f : figures) {
    pts.insert(pts.end(), f.begin(), f.end());
    counts.push_back(static_cast<DWORD>(f.size()));
  }
  if (long_road) {
    pts.push_back({-100, -100});
    pts.push_back({-90, -97});
    counts.push_back(2);
  }
  ASSERT_TRUE(PolyPolyline(dc, pts.data(), counts.data(), static_cast<DWORD>(counts.size())));
}

struct Figures {
  const char *name;
  std::vector<std::vector<POINT>> figures;
};

const Figures kFigures[] = {
    {"level", {{{2, 4}, {20, 4}}}},
    {"level backwards", {{{20, 6}, {1, 6}}}},
    {"upright", {{{6, 1}, {6, 16}}}},
    {"upright backwards", {{{8, 16}, {8, 0}}}},
    {"frame", {{{3, 3}, {15, 3}, {15, 11}, {3, 11}, {3, 3}}}},
    {"doubling back", {{{2, 5}, {18, 5}, {6, 5}, {6, 14}, {6, 2}}}},
    {"crossing figures", {{{1, 8}, {22, 8}}, {{10, 1}, {10, 17}}, {{10, 8}, {14, 8}, {14, 2}}}},
    {"no length", {{{5, 5}, {5, 5}}, {{7, 7}, {7, 7}, {12, 7}}}},
    {"beyond the bitmap", {{{-10, 2}, {40, 2}, {40, 40}, {5, 40}, {5, -10}}}},
    {"staircase of 17 steps",
     {{{1, 1}, {3, 1}, {3, 3}, {5, 3}, {5, 5}, {7, 5}, {7, 7}, {9, 7}, {9, 9}, {11, 9}, {11, 11}, {13, 11},
       {13, 13}, {15, 13}, {15, 15}, {17, 15}, {17, 17}, {19, 17}}}},
    {"touching ends", {{{2, 9}, {7, 9}}, {{7, 9}, {12, 9}}, {{12, 9}, {12, 13}}, {{12, 13}, {12, 15}}}},
};

}  // namespace

TEST(StraightLines, PaintWhatTheGeneralWalkPaints) {
  for (const Clip &clip : kClips)
    for (int mode : kModes)
      for (const Figures &f : kFigures) {
        Bits quick(kW, kH), general(kW, kH);
        for (Bits *b : {&quick, &general}) {
          stripes(*b);
          set_clip(b->dc(), clip);
          SetROP2(b->dc(), mode);
          HPEN pen = CreatePen(PS_SOLID, 0, RGB(200, 40, 90));
          HGDIOBJ old = SelectObject(b->dc(), pen);
          draw_figures(b->dc(), f.figures, b == &general);
          SelectObject(b->dc(), old);
          DeleteObject(pen);
        }
        EXPECT_EQ(quick.pixels(), general.pixels()) << f.name << ", clip " << clip.name << ", mode " << mode;
      }
}

TEST(StraightLines, LineToPaintsWhatTheGeneralWalkPaints) {
  const POINT ends[][2] = {{{3, 3}, {19, 3}}, {{19, 5}, {3, 5}}, {{7, 1}, {7, 15}}, {{9, 15}, {9, 1}}, {{4, 4}, {4, 4}}};
  for (const Clip &clip : kClips)
    for (const auto &e : ends) {
      Bits quick(kW, kH), general(kW, kH);
      for (Bits *b : {&quick, &general}) {
        stripes(*b);
        set_clip(b->dc(), clip);
        SetROP2(b->dc(), R2_XORPEN);
      }
      MoveToEx(quick.dc(), e[0].x, e[0].y, nullptr);
      LineTo(quick.dc(), e[1].x, e[1].y);
      draw_figures(general.dc(), {{e[0], e[1]}}, true);
      EXPECT_EQ(quick.pixels(), general.pixels()) << e[0].x << "," << e[0].y << " clip " << clip.name;
    }
}

TEST(PlainRectangles, PaintWhatTheGeneralFillAndOutlinePaint) {
  const RECT boxes[] = {{2, 2, 12, 9}, {5, 5, 6, 6}, {4, 4, 6, 5}, {4, 4, 5, 8}, {14, 3, 3, 12}, {-5, -4, 40, 30}};
  struct PenCase {
    const char *name;
    int style;
  };
  const PenCase pens[] = {{"solid", PS_SOLID}, {"inside frame", PS_INSIDEFRAME}, {"none", PS_NULL}};
  struct BrushCase {
    const char *name;
    HBRUSH (*make)();
  };
  const BrushCase brushes[] = {
      {"solid", [] { return CreateSolidBrush(RGB(30, 160, 220)); }},
      {"hatched", [] { return CreateHatchBrush(HS_DIAGCROSS, RGB(250, 10, 10)); }},
      {"hollow", [] { return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)); }},
  };
  for (const Clip &clip : kClips)
    for (int mode : kModes)
      for (const RECT &box : boxes)
        for (const PenCase &pc : pens)
          for (const BrushCase &bc : brushes) {
            Bits quick(kW, kH), general(kW, kH);
            for (Bits *b : {&quick, &general}) {
              HDC dc = b->dc();
              stripes(*b);
              set_clip(dc, clip);
              SetROP2(dc, mode);
              SetBkColor(dc, RGB(0, 90, 0));
              HPEN pen = CreatePen(pc.style, 1, RGB(200, 40, 90));
              HBRUSH brush = bc.make();
              HGDIOBJ old_pen = SelectObject(dc, pen);
              HGDIOBJ old_brush = SelectObject(dc, brush);
              const int l = std::min(box.left, box.right), r = std::max(box.left, box.right);
              const int t = std::min(box.top, box.bottom), bt = std::max(box.top, box.bottom);
              if (b == &quick) {
                ASSERT_TRUE(Rectangle(dc, box.left, box.top, box.right, box.bottom));
              } else {
                // The inside by the region fill, then the outline by the walk.
                const bool outlined = pc.style != PS_NULL;
                // (A region of swapped corners is not empty: leave it out.)
                const RECT in = outlined ? RECT{l + 1, t + 1, r - 1, bt - 1} : RECT{l, t, r - 1, bt - 1};
                if (in.left < in.right && in.top < in.bottom) {
                  HRGN inside = CreateRectRgnIndirect(&in);
                  PaintRgn(dc, inside);
                  DeleteObject(inside);
                }
                if (outlined) draw_figures(dc, {{{l, t}, {r - 1, t}, {r - 1, bt - 1}, {l, bt - 1}, {l, t}}}, true);
              }
              SelectObject(dc, old_brush);
              SelectObject(dc, old_pen);
              DeleteObject(pen);
              DeleteObject(brush);
            }
            EXPECT_EQ(quick.pixels(), general.pixels())
                << box.left << "," << box.top << "," << box.right << "," << box.bottom << " pen " << pc.name
                << " brush " << bc.name << " clip " << clip.name << " mode " << mode;
          }
}

// A wide geometric pen's level or upright segment without round ends is
// the box around it; the box drawn as a polygon (no pen, a brush of the
// pen's colour) goes through the general polygon fill.
TEST(WideStraightLines, PaintTheBoxTheGeneralPolygonFillPaints) {
  struct Segment {
    POINT a, b;
  };
  const Segment segments[] = {
      {{3, 5}, {19, 5}}, {{20, 9}, {2, 9}}, {{7, 2}, {7, 15}}, {{12, 16}, {12, 1}}, {{-8, 6}, {40, 6}}};
  const DWORD caps[] = {PS_ENDCAP_FLAT, PS_ENDCAP_SQUARE};
  const COLORREF colour = RGB(200, 40, 90);
  for (const Clip &clip : kClips)
    for (int mode : kModes)
      for (const Segment &s : segments)
        for (int width : {2, 4})
          for (DWORD cap : caps) {
            Bits quick(kW, kH), general(kW, kH);
            for (Bits *b : {&quick, &general}) {
              stripes(*b);
              set_clip(b->dc(), clip);
              SetROP2(b->dc(), mode);
            }
            LOGBRUSH lb{BS_SOLID, colour, 0};
            HPEN pen = ExtCreatePen(PS_GEOMETRIC | PS_SOLID | cap, static_cast<DWORD>(width), &lb, 0, nullptr);
            HGDIOBJ old = SelectObject(quick.dc(), pen);
            MoveToEx(quick.dc(), s.a.x, s.a.y, nullptr);
            LineTo(quick.dc(), s.b.x, s.b.y);
            SelectObject(quick.dc(), old);
            DeleteObject(pen);

            const int half = width / 2, ext = cap == PS_ENDCAP_SQUARE ? half : 0;
            const int dx = (s.b.x > s.a.x) - (s.b.x < s.a.x), dy = (s.b.y > s.a.y) - (s.b.y < s.a.y);
            const POINT from{s.a.x - dx * ext, s.a.y - dy * ext}, to{s.b.x + dx * ext, s.b.y + dy * ext};
            const POINT box[4] = {{from.x - dy * half, from.y + dx * half},
                                  {to.x - dy * half, to.y + dx * half},
                                  {to.x + dy * half, to.y - dx * half},
                                  {from.x + dy * half, from.y - dx * half}};
            HDC dc = general.dc();
            HBRUSH brush = CreateSolidBrush(colour);
            HGDIOBJ old_pen = SelectObject(dc, GetStockObject(NULL_PEN));
            HGDIOBJ old_brush = SelectObject(dc, brush);
            SetPolyFillMode(dc, WINDING);
            ASSERT_TRUE(Polygon(dc, box, 4));
            SelectObject(dc, old_brush);
            SelectObject(dc, old_pen);
            DeleteObject(brush);
            EXPECT_EQ(quick.pixels(), general.pixels()) << s.a.x << "," << s.a.y << " to " << s.b.x << "," << s.b.y
                                                        << " width " << width << " cap " << cap << " clip "
                                                        << clip.name << " mode " << mode;
          }
}
