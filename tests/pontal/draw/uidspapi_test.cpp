// The drawing interface over a recording method table: which slot each call
// reaches with which arguments, the current point afterwards, the failures
// for missing arguments, foreign objects and empty slots, packet creation
// and defaults, canvases, setters, and adaptive colours.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/plat.h"
#include "platform/windows.h"
#include "pontal/db/aeutils.h"
#include "pontal/db/database.h"
#include "pontal/db/errordb.h"
#include "pontal/db/wgtfuncs.h"
#include "pontal/db/wgtrecs.h"
#include "pontal/draw/uidspint.h"
#include "pontal/uidsp.h"
#include "pontal/uiheap.h"

// The test program compiles its files in batches, one unit each: this
// file's names stay in a namespace of its own.
namespace uidspapi_test {
namespace {

namespace {

std::vector<std::string> g_calls;
int32_t g_result = 7;

std::string Pts(int32_t n, const DSPoint *p) {
  std::string s;
  for (int32_t i = 0; i < n; ++i) {
    s += "(" + std::to_string(p[i].x) + "," + std::to_string(p[i].y) + ")";
  }
  return s;
}

std::string Num(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.7g", v);
  return buf;
}

int32_t (*g_realFree)(AttributePacket *) = nullptr;

void Record(const std::string &s) { g_calls.push_back(s); }

DeviceMethods Recorder() {
  DeviceMethods m{};
  m.open = [](void *, AttributePacket *) {
    Record("open");
    return 0;
  };
  m.close = [](void *, AttributePacket *) { Record("close"); return g_result; };
  m.clear = [](void *, AttributePacket *) { Record("clear"); return 0; };
  m.free = [](AttributePacket *p) { return g_realFree ? g_realFree(p) : 0; };
  m.pixel = [](void *, AttributePacket *, int32_t x, int32_t y, int32_t *, int32_t *, int32_t *, int32_t *) {
    Record("pixel " + std::to_string(x) + " " + std::to_string(y));
    return g_result;
  };
  m.setColour = [](AttributePacket *, int32_t i, int32_t r, int32_t g, int32_t b) {
    Record("setColour " + std::to_string(i) + " " + std::to_string(r) + " " + std::to_string(g) + " " +
           std::to_string(b));
    return 0;
  };
  m.control = [](void *, AttributePacket *, int32_t op, intptr_t arg) {
    Record("control " + std::to_string(op) + " " + std::to_string(arg));
    return g_result;
  };
  m.textExtent = [](void *, AttributePacket *, const char *t, uint16_t *w, uint16_t *h) {
    *w = 3;
    *h = 4;
    Record(std::string("textExtent ") + t);
    return g_result;
  };
  m.text = [](void *, AttributePacket *, const DSRect *r, const char *t, int32_t n) {
    Record("text " + std::to_string(r->x) + " " + std::to_string(r->y) + " " + std::string(t, n));
    return g_result;
  };
  m.ttText = [](void *, AttributePacket *, HFONT, const DSPoint *pos, const char *t, int32_t n) {
    Record("ttText " + Pts(1, pos) + " " + std::string(t, n));
    return g_result;
  };
  m.ttExtent = [](HFONT, uint32_t word, const char *t, int32_t n, int32_t *h, int32_t *w) {
    *h = 1;
    *w = 2;
    Record("ttExtent " + std::to_string(word) + " " + std::string(t, n));
    return g_result;
  };
  m.polyline = [](void *, AttributePacket *, int32_t n, const DSPoint *p) {
    Record("polyline " + Pts(n, p));
    return g_result;
  };
  m.segments = [](void *, AttributePacket *, int32_t n, const DSPoint *p) {
    Record("segments " + Pts(2 * n, p));
    return g_result;
  };
  m.polymarker = [](void *, AttributePacket *, int32_t n, const DSPoint *p) {
    Record("polymarker " + Pts(n, p));
    return g_result;
  };
  m.polygon = [](void *, AttributePacket *, int32_t n, const DSPoint *p) {
    Record("polygon " + Pts(n, p));
    return g_result;
  };
  m.polypolygon = [](void *, AttributePacket *, const DSPoint *p, const int32_t *c, int32_t n) {
    Record("polypolygon " + std::to_string(n) + " " + Pts(c[0] + c[1], p));
    return g_result;
  };
  m.rectangle = [](void *, AttributePacket *, int32_t x, int32_t y, uint16_t w, uint16_t h) {
    Record("rectangle " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) + " " +
           std::to_string(h));
    return g_result;
  };
  m.arc = [](void *, AttributePacket *, double x, double y, double w, double h, const double *a) {
    Record("arc " + Num(x) + " " + Num(y) + " " + Num(w) + " " + Num(h) + " " + Num(a[0]) + " " + Num(a[1]));
    return g_result;
  };
  m.image = [](void *, AttributePacket *p, const DSRect *r, const DSImage *img, const ColourTableRow *c) {
    Record("image " + std::to_string(r->x) + " " + std::to_string(img->width) +
           (c == p->device->colours ? " table" : " other"));
    return g_result;
  };
  m.icon = [](void *, AttributePacket *, const DSPoint *pos, const char *name) {
    Record("icon " + Pts(1, pos) + " " + name);
    return g_result;
  };
  m.cursor = [](void *, AttributePacket *, const DSPoint *pos, const char *name) {
    Record("cursor " + Pts(1, pos) + " " + name);
    return g_result;
  };
  return m;
}

struct DrawEnv : ::testing::Test {
  MSBMPImage image{};
  void SetUp() override {
    ASSERT_EQ(AllocEntDB(1), 0);
    StartRecordingErrors(1);
    g_calls.clear();
    g_result = 7;
    image.width = 40;
    image.height = 30;
    image.rowLength = 40;
    image.depth = 8;
  }
  // A raster packet whose methods are the recorder: its target resolves to
  // its own image whatever the object.
  AttributePacket *Recording() {
    AttributePacket *p = UI_uidsp_CreateAttributePacketEx(DS_DEVICE_RASTER, &image);
    g_realFree = p->device->methods.free;
    p->device->methods = Recorder();
    return p;
  }
  static uint32_t ErrorCount() {
    uint32_t n = 0;
    QueryErrors(1, &n);
    return n;
  }
  static std::string LastError() {
    ErrorList list{};
    GetErrors(1, &list);
    uint32_t n = ErrorCount();
    return n ? std::to_string(list.codes[n - 1]) + " " + list.texts[n - 1] : "";
  }
};

struct PrimitiveCase {
  const char *name;
  std::function<int32_t(AttributePacket *)> call;
  const char *recorded;
  int32_t curX, curY;  // current point afterwards with origin (100, 200)
};

void PrintTo(const PrimitiveCase &c, std::ostream *os) { *os << c.name; }

const DSPoint kThree[3] = {{1, 2}, {3, 4}, {5, 6}};
const DSPoint kSeg[4] = {{0, 0}, {10, 0}, {0, 5}, {10, 5}};
const DSPoint kSeven[7] = {{0, 0}, {1, 0}, {1, 1}, {5, 5}, {6, 5}, {6, 6}, {9, 8}};
const int32_t kCounts[2] = {3, 4};
const DSRect kRect{4, 5, 20, 10};
const DSImage kImage{3, 2, 0, 1, 0, const_cast<uint8_t *>(reinterpret_cast<const uint8_t *>("abcdef")), 0, 0};
const DSPoint kPos{8, 9};

const PrimitiveCase kPrimitives[] = {
    {"Polymarker", [](auto *p) { return UI_uidsp_DrawDSPolymarker(1, p, 3, kThree); },
     "polymarker (1,2)(3,4)(5,6)", 105, 206},
    {"Polyline", [](auto *p) { return UI_uidsp_DrawDSPolyline(1, p, 3, kThree); }, "polyline (1,2)(3,4)(5,6)", 105,
     206},
    {"Segments", [](auto *p) { return UI_uidsp_DrawDSSegments(1, p, 2, kSeg); },
     "segments (0,0)(10,0)(0,5)(10,5)", 110, 205},
    {"Line", [](auto *p) { return UI_uidsp_DrawDSLine(1, p, 1, 2, 30, 40); }, "polyline (1,2)(30,40)", 130, 240},
    {"Polygon", [](auto *p) { return UI_uidsp_DrawDSPolygon(1, p, 3, kThree); }, "polygon (1,2)(3,4)(5,6)", 105,
     206},
    {"PolyPolygon", [](auto *p) { return UI_uidsp_DrawDSPolyPolygon(1, p, kSeven, kCounts, 2); },
     "polypolygon 2 (0,0)(1,0)(1,1)(5,5)(6,5)(6,6)(9,8)", 109, 208},
    {"Rectangle", [](auto *p) { return UI_uidsp_DrawDSRectangle(1, p, 3, 4, 10, 11); }, "rectangle 3 4 10 11", 103,
     204},
    {"Text", [](auto *p) { return UI_uidsp_DrawDSText(1, p, &kRect, "hello", 4); }, "text 4 5 hell", 104, 205},
    {"ArcBoxForm", [](auto *p) { return UI_uidsp_DrawDSArc(1, p, &kRect, 0.5f, 2.0f); },
     "arc 4 5 20 10 0.5 2", 104, 205},
    {"CircleAsFullTurn", [](auto *p) { return UI_uidsp_DrawDSCircle(1, p, 50, 60, 7); },
     "arc 43 53 14 14 0 6.283185", 150, 260},
    {"CircularArcDoubleForm",
     [](auto *p) { return UI_uidsp_DrawDSCircularArc(1, p, 10.5, 20.75, 4, 0.25, 1.5, 0.5); },
     "arc 6.5 18.75 8 4 0.25 1.5", 110, 220},
    {"ImageWithTheColourTable", [](auto *p) { return UI_uidsp_DrawDSImage(1, p, &kRect, &kImage); },
     "image 4 3 table", 104, 205},
};

class Primitives : public DrawEnv, public ::testing::WithParamInterface<PrimitiveCase> {};

TEST_P(Primitives, ReachTheirSlotPassTheResultOnAndMoveTheCurrentPoint) {
  AttributePacket *p = Recording();
  p->originX = 100;
  p->originY = 200;
  g_calls.clear();
  EXPECT_EQ(GetParam().call(p), 7);
  EXPECT_EQ(g_calls, std::vector<std::string>{GetParam().recorded});
  int32_t x = 0;
  int32_t y = 0;
  ASSERT_EQ(UI_uidsp_GetDSPosition(p, &x, &y), 0);
  EXPECT_EQ(x, GetParam().curX);
  EXPECT_EQ(y, GetParam().curY);
  EXPECT_EQ(ErrorCount(), 0u);
  UI_uidsp_DestroyAttributePacket(p);
}

INSTANTIATE_TEST_SUITE_P(Table, Primitives, ::testing::ValuesIn(kPrimitives),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(DrawEnv, MoveToAndLineToDrawFromTheCurrentPointInUserTerms) {
  AttributePacket *p = Recording();
  p->originX = 10;
  ASSERT_EQ(UI_uidsp_DSMoveTo(1, p, 5, 6), 0);
  EXPECT_EQ(UI_uidsp_DSLineTo(1, p, 20, 6), 7);
  EXPECT_EQ(g_calls, std::vector<std::string>{"polyline (5,6)(20,6)"});
  int32_t x = 0;
  int32_t y = 0;
  UI_uidsp_GetDSPosition(p, &x, &y);
  EXPECT_EQ(x, 30);
  EXPECT_EQ(y, 6);
  UI_uidsp_DestroyAttributePacket(p);
}

TEST_F(DrawEnv, TrueTypeCallsLeaveTheCurrentPoint) {
  AttributePacket *p = Recording();
  UI_uidsp_DSMoveTo(1, p, 1, 1);
  EXPECT_EQ(UI_uidsp_DrawDSText_TT(1, p, nullptr, &kPos, "abc", 3), 7);
  int32_t h = 0;
  int32_t w = 0;
  EXPECT_EQ(UI_uidsp_DrawDSText_TT_rect(1, p, nullptr, 9, "xy", 2, &h, &w), 7);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"ttText (8,9) abc", "ttExtent 9 xy"}));
  int32_t x = 0;
  int32_t y = 0;
  UI_uidsp_GetDSPosition(p, &x, &y);
  EXPECT_EQ(x, 1);
  EXPECT_EQ(y, 1);
  EXPECT_EQ(UI_uidsp_DrawDSIcon(1, p, &kPos, "star"), 7);
  EXPECT_EQ(UI_uidsp_DrawDSCursor(1, p, &kPos, "hand"), 7);
  EXPECT_EQ(g_calls.back(), "cursor (8,9) hand");
  UI_uidsp_DestroyAttributePacket(p);
}

TEST_F(DrawEnv, MissingArgumentsRecordError2AndDrawNothing) {
  AttributePacket *p = Recording();
  UI_uidsp_DSMoveTo(1, p, 3, 3);
  const std::vector<std::function<int32_t()>> calls = {
      [&] { return UI_uidsp_DrawDSPolyline(1, p, 0, kThree); },
      [&] { return UI_uidsp_DrawDSPolyline(1, p, 3, nullptr); },
      [&] { return UI_uidsp_DrawDSPolymarker(1, p, -2, kThree); },
      [&] { return UI_uidsp_DrawDSSegments(1, p, 0, kSeg); },
      [&] { return UI_uidsp_DrawDSPolygon(1, p, 0, kThree); },
      [&] { return UI_uidsp_DrawDSPolyPolygon(1, p, kSeven, nullptr, 2); },
      [&] { return UI_uidsp_DrawDSText(1, p, &kRect, "abc", 0); },
      [&] { return UI_uidsp_DrawDSText(1, p, &kRect, nullptr, 3); },
      [&] { return UI_uidsp_DrawDSText_TT(1, p, nullptr, &kPos, "abc", 0); },
      [&] { return UI_uidsp_DrawDSArc(1, p, nullptr, 0, 1); },
      [&] { return UI_uidsp_DrawDSImage(1, p, &kRect, nullptr); },
      [&] { return UI_uidsp_DrawDSIcon(1, p, &kPos, nullptr); },
      [&] { return UI_uidsp_DrawDSLine(1, nullptr, 0, 0, 1, 1); },
      [&] { return UI_uidsp_DSMoveTo(1, nullptr, 0, 0); },
      [&] { return UI_uidsp_DrawDSText_TT_rect(1, nullptr, nullptr, 0, "a", 1, nullptr, nullptr); },
  };
  for (size_t i = 0; i < calls.size(); ++i) {
    SCOPED_TRACE(i);
    ClearErrors(1);
    EXPECT_EQ(calls[i](), -1);
    EXPECT_EQ(ErrorCount(), 1u);
    EXPECT_EQ(LastError().substr(0, 11), "2 uidspapi ");
    EXPECT_EQ(LastError().substr(LastError().size() - 2), " 0");
  }
  EXPECT_TRUE(g_calls.empty());
  int32_t x = 0;
  int32_t y = 0;
  UI_uidsp_GetDSPosition(p, &x, &y);
  EXPECT_EQ(x, 3);
  UI_uidsp_DestroyAttributePacket(p);
}

TEST_F(DrawEnv, ARasterPacketHasNoIconSlot) {
  AttributePacket *p = UI_uidsp_CreateAttributePacketEx(DS_DEVICE_RASTER, &image);
  EXPECT_EQ(UI_uidsp_DrawDSIcon(1, p, &kPos, "star"), -1);
  EXPECT_EQ(LastError().substr(0, 11), "2 uidspapi ");
  EXPECT_EQ(UI_uidsp_DrawDSText(1, p, &kRect, "abc", 3), -1);
  UI_uidsp_DestroyAttributePacket(p);
}

LRESULT CALLBACK PlainProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }

HWND PlainWindow(int w, int h) {
  static bool registered = false;
  if (!registered) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = PlainProc;
    wc.lpszClassName = "DrawTestPlain";
    RegisterClassA(&wc);
    registered = true;
  }
  return CreateWindowExA(0, "DrawTestPlain", "t", WS_POPUP | WS_VISIBLE, 0, 0, w, h, nullptr, nullptr, nullptr,
                         nullptr);
}

// Entities with native windows, and the back end's answers about them.
struct WindowEntities : DrawEnv {
  Entno window = 0;
  Entno areaA = 0;
  Entno areaB = 0;
  static inline Entno s_window = 0;
  static inline HWND s_windowHwnd = nullptr;
  DspWindowOps ops{};
  const DspWindowOps *previous = nullptr;
  void SetUp() override {
    DrawEnv::SetUp();
    StdEnv std{};
    GetDefaultStdEnv(KIND_WINDOW, &std);
    const ResBox box{0, 0, 120, 90};
    window = DbAddWindow(1, 0, &box, "w", nullptr, 0, 0, nullptr, nullptr, 0, 0, nullptr, 0, &std);
    GetDefaultStdEnv(KIND_DRAWAREA, &std);
    const ResBox areaBox{5, 6, 33, 22};
    areaA = DbAddDrawArea(1, window, window, &areaBox, "a", &std);
    areaB = DbAddDrawArea(1, window, window, &areaBox, "b", &std);
    DbRecord(1, window)->handle = PlainWindow(120, 90);
    DbRecord(1, areaA)->handle = PlainWindow(60, 50);
    DbRecord(1, areaB)->handle = PlainWindow(60, 50);
    s_window = window;
    s_windowHwnd = static_cast<HWND>(DbRecord(1, window)->handle);
    ops.entity = [](HWND h, int32_t *env, uint16_t *slot) {
      EntDB *db = DbEnv(1);
      for (Entno s = 1; s <= db->highest; ++s) {
        if (DbRecord(1, s) && DbRecord(1, s)->handle == h) {
          *env = 1;
          *slot = s;
          return true;
        }
      }
      return false;
    };
    ops.resBoxSize = [](HWND, int32_t *w, int32_t *h) {
      *w = 33;
      *h = 22;
      return true;
    };
    previous = DspSetWindowOps(&ops);
  }
  void TearDown() override { DspSetWindowOps(previous); }
};

TEST_F(WindowEntities, CanvasOnAWindowIsItsClientAreaAndOnADrawAreaItsResizeBox) {
  AttributePacket *p = UI_uidsp_CreateAttributePacket();
  const DrawingCanvas *c = UI_uidsp_OpenDrawingCanvas(window, p);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->width, 120);
  EXPECT_EQ(c->height, 90);
  EXPECT_EQ(reinterpret_cast<const uint32_t *>(c)[2], 120u | (90u << 16));
  int32_t x = -1;
  int32_t y = -1;
  uint16_t w = 0;
  uint16_t h = 0;
  UI_uidsp_GetDSClipRectangle(p, &x, &y, &w, &h);
  EXPECT_EQ(w, 120);
  EXPECT_EQ(UI_uidsp_CloseDrawingCanvas(window, p), 0);
  c = UI_uidsp_OpenDrawingCanvas(areaA, p);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->width, 33);
  EXPECT_EQ(c->height, 22);
  UI_uidsp_SetDSClipRectangle(p, 1, 1, 0, 0);
  UI_uidsp_GetDSClipRectangle(p, &x, &y, &w, &h);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(w, 33);
  EXPECT_EQ(h, 22);
  UI_uidsp_CloseDrawingCanvas(areaA, p);
  UI_uidsp_DestroyAttributePacket(p);
}

TEST_F(WindowEntities, DrawingOnAnotherObjectThanTheOpenCanvasFails) {
  AttributePacket *p = UI_uidsp_CreateAttributePacket();
  g_realFree = p->device->methods.free;
  DeviceMethods rec = Recorder();
  rec.open = p->device->methods.open;
  rec.close = p->device->methods.close;
  p->device->methods = rec;
  ASSERT_NE(UI_uidsp_OpenDrawingCanvas(areaA, p), nullptr);
  g_calls.clear();
  EXPECT_EQ(UI_uidsp_DrawDSLine(areaA, p, 0, 0, 1, 1), 7);
  ClearErrors(1);
  EXPECT_EQ(UI_uidsp_DrawDSLine(areaB, p, 0, 0, 1, 1), -1);
  EXPECT_EQ(ErrorCount(), 1u);
  EXPECT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(UI_uidsp_CloseDrawingCanvas(areaB, p), -1);
  EXPECT_EQ(UI_uidsp_CloseDrawingCanvas(areaA, p), 0);
  UI_uidsp_DestroyAttributePacket(p);
}

std::vector<std::pair<HWND, int32_t>> g_crosshair;

TEST_F(WindowEntities, TheCrossHairIsErasedBeforeOutputAndRedrawnAfterACanvasOnADrawAreaThatShowsIt) {
  ops.crosshair = [](HWND w, int32_t op) { g_crosshair.emplace_back(w, op); };
  const HWND hwndA = static_cast<HWND>(DbRecord(1, areaA)->handle);
  using Calls = std::vector<std::pair<HWND, int32_t>>;
  for (int32_t type : {DS_DEVICE_MSW_BACK, DS_DEVICE_MSW}) {
    SCOPED_TRACE(type);
    AttributePacket *p = UI_uidsp_CreateAttributePacketEx(type, nullptr);
    const Calls erase = type == DS_DEVICE_MSW_BACK ? Calls{{hwndA, 3}} : Calls{};
    for (int8_t shown : {0, 1}) {
      KindRecord<DrawAreaRec>(DbRecord(1, areaA))->crosshair = shown;
      g_crosshair.clear();
      ASSERT_NE(UI_uidsp_OpenDrawingCanvas(areaA, p), nullptr);
      EXPECT_EQ(UI_uidsp_DrawDSLine(areaA, p, 0, 0, 5, 5), 0);
      EXPECT_EQ(g_crosshair, erase);  // in mode 0, on a packet of type 1 only
      UI_uidsp_SetDrawingMode(p, 1);
      EXPECT_EQ(UI_uidsp_DrawDSLine(areaA, p, 0, 0, 5, 5), 0);
      UI_uidsp_SetDrawingMode(p, 0);
      EXPECT_EQ(g_crosshair, erase);
      EXPECT_EQ(UI_uidsp_CloseDrawingCanvas(areaA, p), 0);
      Calls closed = erase;
      if (shown && type == DS_DEVICE_MSW_BACK) {
        closed.emplace_back(hwndA, 4);
      }
      EXPECT_EQ(g_crosshair, closed);
    }
    UI_uidsp_DestroyAttributePacket(p);
  }
  // A canvas on a window (no draw area) redraws nothing.
  AttributePacket *p = UI_uidsp_CreateAttributePacket();
  ASSERT_NE(UI_uidsp_OpenDrawingCanvas(window, p), nullptr);
  g_crosshair.clear();
  EXPECT_EQ(UI_uidsp_CloseDrawingCanvas(window, p), 0);
  EXPECT_EQ(g_crosshair, Calls{});
  UI_uidsp_DestroyAttributePacket(p);
  EXPECT_EQ(UI_uidsp_ClearCursor(), 0);
  EXPECT_EQ(g_crosshair, (Calls{{nullptr, 3}}));
}

// With the back end's cross-hair: a canvas cleared on a draw area that shows
// it (a click or timer handler redrawing the area) leaves exactly one
// cross-hair at the pointer after the close, and none once it is erased.
TEST_F(WindowEntities, ClearingACanvasLeavesTheCrossHairWhole) {
  ops.crosshair = kBackEndWindowOps.crosshair;
  const HWND hwndA = static_cast<HWND>(DbRecord(1, areaA)->handle);
  SetWindowPos(hwndA, HWND_TOP, 300, 300, 0, 0, SWP_NOSIZE);
  const auto pixel = [hwndA](int x, int y) {
    HDC dc = GetDC(hwndA);
    const COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(hwndA, dc);
    return c;
  };
  AttributePacket *p = UI_uidsp_CreateAttributePacketEx(DS_DEVICE_MSW_BACK, nullptr);
  const auto redraw = [&] {
    ASSERT_NE(UI_uidsp_OpenDrawingCanvas(areaA, p), nullptr);
    EXPECT_EQ(UI_uidsp_ClearDrawingCanvas(areaA, p), 0);
    EXPECT_EQ(UI_uidsp_DrawDSLine(areaA, p, 30, 2, 32, 2), 0);
    EXPECT_EQ(UI_uidsp_CloseDrawingCanvas(areaA, p), 0);
  };
  redraw();
  const COLORREF background = pixel(10, 5);
  const COLORREF inverted = background ^ 0xFFFFFFu;
  KindRecord<DrawAreaRec>(DbRecord(1, areaA))->crosshair = 1;
  POINT at{20, 15};
  ClientToScreen(hwndA, &at);
  plat_inject_mouse_move(at.x, at.y);
  UIP_fs_cursor_utility(hwndA, 20, 15, 2);  // as the pointer's move shows it
  ASSERT_EQ(pixel(20, 20), inverted);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    redraw();
    EXPECT_EQ(pixel(20, 20), inverted);
    EXPECT_EQ(pixel(5, 15), inverted);
    EXPECT_EQ(pixel(10, 5), background);
  }
  EXPECT_EQ(UI_uidsp_ClearCursor(), 0);
  EXPECT_EQ(pixel(20, 20), background);
  EXPECT_EQ(pixel(5, 15), background);
  KindRecord<DrawAreaRec>(DbRecord(1, areaA))->crosshair = 0;
  UI_uidsp_DestroyAttributePacket(p);
}

TEST_F(WindowEntities, DeviceInformationIsTheScreensForEveryObjectWithAWindow) {
  uint16_t w1 = 0, h1 = 0, w2 = 0, h2 = 0;
  int32_t mm1 = 0, mm2 = 0, vm = 0, planes = 0;
  ASSERT_EQ(UI_uidsp_GetDeviceInfo(window, &w1, &h1, &mm1, &vm, &planes), 0);
  ASSERT_EQ(UI_uidsp_GetDeviceInfo(areaA, &w2, &h2, &mm2, &vm, &planes), 0);
  EXPECT_EQ(w1, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(h1, GetSystemMetrics(SM_CYSCREEN));
  EXPECT_EQ(w1, w2);
  EXPECT_EQ(mm1, mm2);
  EXPECT_EQ(planes, 1);
  EXPECT_EQ(UI_uidsp_GetDeviceInfo(999, &w1, &h1, &mm1, &vm, &planes), -1);
  EXPECT_EQ(UI_uidsp_GetDeviceInfo(window, nullptr, &h1, &mm1, &vm, &planes), -1);
}

TEST_F(DrawEnv, CreationSetsTheDefaultsThroughTheSetters) {
  AttributePacket *p = UI_uidsp_CreateAttributePacket();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->deviceType, 1);
  EXPECT_EQ(p->colour, 1);
  EXPECT_EQ(p->bgColour, 0);
  EXPECT_EQ(p->markerSize, 2);
  EXPECT_EQ(p->lineWidth, 1);
  EXPECT_EQ(p->lineType, 0);
  EXPECT_EQ(p->fontSize, 16);
  EXPECT_EQ(p->mode, 0);
  EXPECT_EQ(p->clipWidth, 0);
  EXPECT_EQ(p->dirty, static_cast<uint32_t>(DS_DIRTY_COLOR | DS_DIRTY_BACKGROUND | DS_DIRTY_MARKER_SIZE |
                                            DS_DIRTY_LINE_WIDTH | DS_DIRTY_LINE_TYPE | DS_DIRTY_FONT |
                                            DS_DIRTY_MODE | DS_DIRTY_CLIP));
  EXPECT_EQ(p->device->tableSize, 256);
  const ColourTableRow &white = p->device->colours[1];
  EXPECT_EQ(white.red + white.green + white.blue, 765);
  EXPECT_EQ(p->device->colours[0].red + p->device->colours[0].green + p->device->colours[0].blue, 0);
  UI_uidsp_DestroyAttributePacket(p);

  AttributePacket *caller = UI_uidsp_CreateAttributePacketEx(DS_DEVICE_CALLER, nullptr);
  EXPECT_EQ(caller->fontSize, 0);
  EXPECT_EQ(caller->dirty & DS_DIRTY_FONT, 0u);
  UI_uidsp_DestroyAttributePacket(caller);
}

TEST_F(DrawEnv, TypesWithoutADeviceOrWithoutTheirParametersGiveNull) {
  MetafileParams empty{};
  empty.format = 1;
  EXPECT_EQ(UI_uidsp_CreateAttributePacketEx(2, nullptr), nullptr);
  EXPECT_EQ(UI_uidsp_CreateAttributePacketEx(7, nullptr), nullptr);
  EXPECT_EQ(UI_uidsp_CreateAttributePacketEx(-1, nullptr), nullptr);
  EXPECT_EQ(UI_uidsp_CreateAttributePacketEx(DS_DEVICE_RASTER, nullptr), nullptr);
  EXPECT_EQ(UI_uidsp_CreateAttributePacketEx(DS_DEVICE_CLIPBOARD, nullptr), nullptr);
  EXPECT_EQ(UI_uidsp_CreateAttributePacketEx(DS_DEVICE_METAFILE, nullptr), nullptr);
  EXPECT_EQ(UI_uidsp_CreateAttributePacketEx(DS_DEVICE_METAFILE, &empty), nullptr);
  EXPECT_EQ(UI_uidsp_DestroyAttributePacket(nullptr), -1);
  EXPECT_EQ(LastError().substr(0, 11), "2 uidspapi ");
}

TEST_F(DrawEnv, ARasterPacketCopiesTheImageButNotItsPixels) {
  std::vector<uint8_t> pixels(40 * 30, 9);
  image.pixels = pixels.data();
  AttributePacket *p = UI_uidsp_CreateAttributePacketEx(DS_DEVICE_RASTER, &image);
  auto *own = static_cast<MSBMPImage *>(UI_uidsp_GetDeviceData(1, p, 0));
  ASSERT_NE(own, nullptr);
  EXPECT_NE(own->pixels, pixels.data());
  EXPECT_EQ(own->width, 40);
  int32_t x = 1, y = 1;
  uint16_t w = 0, h = 0;
  EXPECT_EQ(UI_uidsp_GetDSRectangle(1, p, &x, &y, &w, &h), 0);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(w, 40);
  EXPECT_EQ(h, 30);
  EXPECT_EQ(UI_uidsp_GetDeviceData(1, p, 1), nullptr);
  EXPECT_EQ(UI_uidsp_GetDeviceData(1, nullptr, 0), nullptr);
  UI_uidsp_DestroyAttributePacket(p);
  EXPECT_EQ(pixels[0], 9);
}

TEST_F(DrawEnv, CanvasCallsWithoutAPacket) {
  EXPECT_EQ(UI_uidsp_ClearDrawingCanvas(1, nullptr), 0);
  EXPECT_EQ(ErrorCount(), 0u);
  EXPECT_EQ(UI_uidsp_OpenDrawingCanvas(1, nullptr), nullptr);
  EXPECT_EQ(ErrorCount(), 0u);
  EXPECT_EQ(UI_uidsp_ForceUpdateEx(1, nullptr), -1);
  EXPECT_EQ(UI_uidsp_CloseDrawingCanvas(1, nullptr), -1);
  EXPECT_EQ(UI_uidsp_Synchronize(nullptr), -1);
  EXPECT_EQ(UI_uidsp_Synchronize(&image), 0);
  EXPECT_EQ(UI_uidsp_GetPMDeviceInfo(), -1);
  EXPECT_EQ(UI_uidsp_GetX11DeviceInfo(), -1);
  EXPECT_EQ(ErrorCount(), 5u);
  ClipboardParams clip{1, 0, 10, 10, 0, 0, 0, 0};
  AttributePacket *p = UI_uidsp_CreateAttributePacketEx(DS_DEVICE_CLIPBOARD, &clip);
  EXPECT_EQ(UI_uidsp_ForceUpdateEx(1, p), 0);
  UI_uidsp_DestroyAttributePacket(p);
}

TEST_F(DrawEnv, OpenAndClearReachTheDeviceAndCloseReturnsItsResult) {
  AttributePacket *p = Recording();
  const DrawingCanvas *c = UI_uidsp_OpenDrawingCanvas(1, p);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->width, 40);
  EXPECT_EQ(c->height, 30);
  EXPECT_EQ(p->dirty & DS_DIRTY_CLIP, static_cast<uint32_t>(DS_DIRTY_CLIP));
  p->dirty = 0;
  p->device->bound = p->device->typeParams;
  EXPECT_EQ(UI_uidsp_ClearDrawingCanvas(1, p), 0);
  EXPECT_EQ(p->dirty, static_cast<uint32_t>(DS_DIRTY_BACKGROUND));
  g_result = 3;
  EXPECT_EQ(UI_uidsp_CloseDrawingCanvas(1, p), 3);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"open", "clear", "close"}));
  DrawingCanvas out{};
  EXPECT_EQ(UI_uidsp_GetAPContainer(p, &out), 0);
  EXPECT_EQ(out.width, 40);
  UI_uidsp_DestroyAttributePacket(p);
}

struct SetterCase {
  const char *name;
  std::function<int32_t(AttributePacket *, int32_t)> set;
  int32_t value;
  int32_t result;
  uint32_t flag;
};

void PrintTo(const SetterCase &c, std::ostream *os) { *os << c.name; }

const SetterCase kSetters[] = {
    {"MarkerSize0", UI_uidsp_SetMarkerSize, 0, -1, 0},
    {"MarkerSize1", UI_uidsp_SetMarkerSize, 1, 0, DS_DIRTY_MARKER_SIZE},
    {"MarkerSize31", UI_uidsp_SetMarkerSize, 31, 0, DS_DIRTY_MARKER_SIZE},
    {"MarkerSize32", UI_uidsp_SetMarkerSize, 32, -1, 0},
    {"LineWidth0", UI_uidsp_SetLineWidth, 0, 0, DS_DIRTY_LINE_WIDTH},
    {"LineWidth31", UI_uidsp_SetLineWidth, 31, 0, DS_DIRTY_LINE_WIDTH},
    {"LineWidth32", UI_uidsp_SetLineWidth, 32, -1, 0},
    {"LineWidthNegative", UI_uidsp_SetLineWidth, -1, -1, 0},
    {"Colour255", UI_uidsp_SetColor, 255, 0, DS_DIRTY_COLOR},
    {"Colour256", UI_uidsp_SetColor, 256, -1, 0},
    {"ColourNegative", UI_uidsp_SetColor, -1, -1, 0},
    {"Background0", UI_uidsp_SetBgColor, 0, 0, DS_DIRTY_BACKGROUND},
    {"Background256", UI_uidsp_SetBgColor, 256, -1, 0},
    {"ModeAny", UI_uidsp_SetDrawingMode, 9, 0, DS_DIRTY_MODE},
    {"FillAny", UI_uidsp_SetFillType, 1, 0, DS_DIRTY_FILL},
    {"MarkerTypeAny", UI_uidsp_SetMarkerType, 4, 0, DS_DIRTY_MARKER_TYPE},
    {"LineTypeAny", UI_uidsp_SetLineType, 101, 0, DS_DIRTY_LINE_TYPE},
};

class Setters : public DrawEnv, public ::testing::WithParamInterface<SetterCase> {};

TEST_P(Setters, AcceptTheirRangeAndMarkTheirFlag) {
  AttributePacket *p = UI_uidsp_CreateAttributePacket();
  p->dirty = 0;
  const SetterCase &c = GetParam();
  EXPECT_EQ(c.set(p, c.value), c.result);
  EXPECT_EQ(p->dirty, c.flag);
  EXPECT_EQ(ErrorCount(), c.result == 0 ? 0u : 1u);
  EXPECT_EQ(c.set(nullptr, c.value), -1);
  UI_uidsp_DestroyAttributePacket(p);
}

INSTANTIATE_TEST_SUITE_P(Table, Setters, ::testing::ValuesIn(kSetters),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(DrawEnv, GettersReturnWhatWasSetAndGetLineTypeMarksTheLineType) {
  AttributePacket *p = UI_uidsp_CreateAttributePacket();
  UI_uidsp_SetColor(p, 5);
  UI_uidsp_SetFontInfo(p, 3, 22);
  p->dirty = 0;
  int32_t v = 0;
  int32_t id = 0;
  EXPECT_EQ(UI_uidsp_GetColor(p, &v), 0);
  EXPECT_EQ(v, 5);
  EXPECT_EQ(UI_uidsp_GetFontInfo(p, &id, &v), 0);
  EXPECT_EQ(id, 3);
  EXPECT_EQ(v, 22);
  EXPECT_EQ(p->dirty, 0u);
  EXPECT_EQ(UI_uidsp_GetLineType(p, &v), 0);
  EXPECT_EQ(p->dirty, static_cast<uint32_t>(DS_DIRTY_LINE_TYPE));
  EXPECT_EQ(UI_uidsp_GetMarkerSize(p, nullptr), -1);
  UI_uidsp_DestroyAttributePacket(p);
}

TEST_F(DrawEnv, LinePatternsKeepTheirBufferAndRefuseBadEntries) {
  AttributePacket *p = UI_uidsp_CreateAttributePacket();
  const uint8_t eight[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  const uint8_t withZero[2] = {3, 0};
  EXPECT_EQ(UI_uidsp_SetLineTypePattern(p, 100, 0, 2, eight), -1);
  EXPECT_EQ(UI_uidsp_SetLineTypePattern(p, 133, 0, 2, eight), -1);
  EXPECT_EQ(UI_uidsp_SetLineTypePattern(p, 101, 0, 2, withZero), -1);
  EXPECT_EQ(UI_uidsp_SetLineTypePattern(p, 101, 0, 0, eight), -1);
  EXPECT_EQ(UI_uidsp_SetLineTypePattern(p, 101, 0, 2, nullptr), -1);
  ASSERT_EQ(UI_uidsp_SetLineTypePattern(p, 132, 0, 8, eight), 0);
  uint8_t *buffer = p->patterns[31].entries;
  ASSERT_EQ(UI_uidsp_SetLineTypePattern(p, 132, 5, 4, eight + 4), 0);
  EXPECT_EQ(p->patterns[31].entries, buffer);
  EXPECT_EQ(p->patterns[31].length, 4);
  EXPECT_EQ(p->patterns[31].lead, 5);
  EXPECT_EQ(buffer[0], 5);
  EXPECT_EQ(p->dirty & DS_DIRTY_LINE_TYPE, static_cast<uint32_t>(DS_DIRTY_LINE_TYPE));  // from creation only
  UI_uidsp_DestroyAttributePacket(p);
}

TEST_F(DrawEnv, SetDatabaseTakesEnvironmentsOneAndTwo) {
  EXPECT_EQ(UI_uidsp_SetDatabase(3), -1);
  EXPECT_EQ(DspEnv(), 1);
  EXPECT_EQ(LastError().substr(0, 11), "2 uidspapi ");
  EXPECT_EQ(LastError().substr(LastError().size() - 2), " 3");
  ASSERT_EQ(AllocEntDB(2), 0);
  EXPECT_EQ(UI_uidsp_SetDatabase(2), 0);
  EXPECT_EQ(DspEnv(), 2);
  EXPECT_EQ(UI_uidsp_SetDatabase(1), 0);
}

TEST_F(DrawEnv, RasterAdaptiveColoursReuseWithinTheToleranceAndFillTheImagesPalette) {
  AttributePacket *p = UI_uidsp_CreateAttributePacketEx(DS_DEVICE_RASTER, &image);
  ASSERT_EQ(UI_uidsp_SetAdaptiveColorModel(p, 0, 100), 0);
  int32_t r = 0, g = 0, b = 0;
  EXPECT_EQ(UI_uidsp_SetAdaptiveRGBValue(p, 10, 20, 30, &r, &g, &b), 0);
  EXPECT_EQ(UI_uidsp_SetAdaptiveRGBValue(p, 19, 20, 30, &r, &g, &b), 0);  // distance 81
  EXPECT_EQ(r, 10);
  EXPECT_EQ(UI_uidsp_SetAdaptiveRGBValue(p, 10, 20, 41, &r, &g, &b), 1);  // distance 121
  EXPECT_EQ(b, 41);
  EXPECT_EQ(UI_uidsp_SetAdaptiveRGBValue(p, 400, -5, 30, &r, &g, &b), 2);  // clamped components
  EXPECT_EQ(r, 255);
  EXPECT_EQ(g, 0);
  auto *own = static_cast<MSBMPImage *>(UI_uidsp_GetDeviceData(1, p, 0));
  EXPECT_EQ(own->palette[1][2], 41u);
  int32_t count = 0;
  UI_uidsp_GetAdaptiveColorModel(p, &count, nullptr);
  EXPECT_EQ(count, 3);
  UI_uidsp_DestroyAttributePacket(p);
}

TEST_F(DrawEnv, WindowAdaptiveColoursShareOneTableOf256) {
  AttributePacket *p = UI_uidsp_CreateAttributePacket();
  AttributePacket *q = UI_uidsp_CreateAttributePacket();
  for (int32_t i = 0; i < 256; ++i) {
    ASSERT_EQ(UI_uidsp_SetAdaptiveRGBValue(i % 2 ? p : q, i, 255 - i, i / 2, nullptr, nullptr, nullptr), i);
  }
  EXPECT_EQ(UI_uidsp_SetAdaptiveRGBValue(p, 7, 248, 3, nullptr, nullptr, nullptr), 7);
  int32_t r = 0, g = 0, b = 0;
  // No room left: the nearest row, the first of two equally near ones.
  EXPECT_EQ(UI_uidsp_SetAdaptiveRGBValue(p, 100, 150, 51, &r, &g, &b), 102);
  EXPECT_EQ(r, 102);
  EXPECT_EQ(g, 153);
  EXPECT_EQ(b, 51);
  ASSERT_EQ(UI_uidsp_SetAdaptiveColorModel(p, 0, 0), 0);
  EXPECT_EQ(UI_uidsp_SetAdaptiveRGBValue(q, 1, 2, 3, nullptr, nullptr, nullptr), 0);
  UI_uidsp_DestroyAttributePacket(p);
  UI_uidsp_DestroyAttributePacket(q);
}

TEST_F(DrawEnv, SettingTheCurrentColourMarksItAndUnsetRowsReadOnlyAdaptively) {
  AttributePacket *p = UI_uidsp_CreateAttributePacket();
  UI_uidsp_SetColor(p, 5);
  p->dirty = 0;
  EXPECT_EQ(UI_uidsp_SetRGBValue(p, 5, 1, 2, 3), 0);
  EXPECT_EQ(p->dirty, static_cast<uint32_t>(DS_DIRTY_COLOR));
  int32_t r = 0, g = 0, b = 0;
  EXPECT_EQ(UI_uidsp_GetRGBValue(p, 5, &r, &g, &b), 0);
  EXPECT_EQ(g, 2);
  EXPECT_EQ(UI_uidsp_GetRGBValue(p, 9, &r, &g, &b), -1);
  EXPECT_EQ(UI_uidsp_GetAdaptiveRGBValue(p, 9, &r, &g, &b), 0);
  EXPECT_EQ(UI_uidsp_GetAdaptiveRGBValue(p, 256, &r, &g, &b), -1);
  EXPECT_EQ(UI_uidsp_SetRGBValue(p, 256, 1, 2, 3), -1);
  UI_uidsp_DestroyAttributePacket(p);
}

}  // namespace

}  // namespace
}  // namespace uidspapi_test
