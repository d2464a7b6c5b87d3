// Sliders (see w32slider.h): creation, the scale's conversion into trackbar
// positions and back, the container's procedure and the trackbar's
// subclass.
//
// Every conversion of a float into a position is limited before it is
// truncated (NaN counts as 0), so no scale can ask the trackbar for a range
// beyond 32767 positions or wrap a position around.
#include "pontal/win32/w32slider.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/commctrl.h"
#include "pontal/win32/w32ctl.h"
#include "pontal/win32/w32proc.h"

static_assert(sizeof(ScaleInfo) == 13 * 4, "a scale record is 13 words");

namespace {

constexpr char kClassName[] = "UIP_SLIDERCLASS";
constexpr int32_t kMostPositions = 32767;

struct SliderState {
  ATOM classAtom = 0;
  WNDPROC trackProc = nullptr;  // the trackbar class procedure, one for every slider
};
SliderState g_slider;

ScaleInfo *ScaleOf(const WinInfo *info) {
  return info != nullptr && info->kind == UIP_WI_SLIDER ? static_cast<ScaleInfo *>(info->ext) : nullptr;
}

// v limited to lo..hi, then truncated toward zero; NaN gives 0.
int32_t Positions(double v, int32_t lo, int32_t hi) {
  if (std::isnan(v)) return 0;
  if (v < lo) return lo;
  if (v > hi) return hi;
  return static_cast<int32_t>(v);
}

LRESULT Track(HWND track, UINT message, WPARAM wParam, LPARAM lParam) {
  return UIP_win32_CallSaved(g_slider.trackProc, track, message, wParam, lParam);
}

// The thumb moved: the container moves it by the code's amount again and
// stores the value it now stands for with the one before.
void ThumbMoved(WinInfo *info, WPARAM wParam) {
  ScaleInfo *scale = ScaleOf(info);
  HWND track = info->inner;
  if (scale == nullptr || track == nullptr) return;
  const auto p0 = static_cast<int32_t>(static_cast<int16_t>(Track(track, TBM_GETPOS, 0, 0)));
  const auto r0 = static_cast<int32_t>(Track(track, TBM_GETRANGEMIN, 0, 0));
  const auto r1 = static_cast<int32_t>(Track(track, TBM_GETRANGEMAX, 0, 0));
  int32_t p = p0;
  switch (LOWORD(wParam)) {
    case TB_THUMBPOSITION:
    case TB_THUMBTRACK:
      p = static_cast<int16_t>(HIWORD(wParam));
      break;
    case TB_BOTTOM:
      p = r1;
      break;
    case TB_TOP:
      p = r0;
      break;
    case TB_LINEDOWN:
      p += 1;
      break;
    case TB_LINEUP:
      p -= 1;
      break;
    case TB_PAGEDOWN:
      p += (r1 - r0) / 10;
      break;
    case TB_PAGEUP:
      p -= (r1 - r0) / 10;
      break;
    default:
      break;
  }
  if (p < 0) p = 0;
  if (p > r1) p = r1;
  Track(track, TBM_SETPOS, TRUE, p);
  if (r1 - r0 == 0) return;
  const double span = static_cast<double>(scale->maximum) - static_cast<double>(scale->minimum);
  const double range = static_cast<double>(r1 - r0);
  scale->value = static_cast<float>(scale->minimum + static_cast<double>(p - r0) * span / range);
  scale->previous = static_cast<float>(scale->minimum + static_cast<double>(p0 - r0) * span / range);
}

int32_t SliderProcess(HWND window, WinInfo *info, UINT message, WPARAM wParam, LPARAM, LRESULT *) {
  if (info == nullptr || info->kind != UIP_WI_SLIDER) return 0;
  switch (message) {
    case WM_HSCROLL:
    case WM_VSCROLL:
      ThumbMoved(info, wParam);
      break;
    case WM_ENABLE:
      if (info->inner != nullptr) SendMessageA(info->inner, WM_ENABLE, wParam, 0);
      break;
    case WM_SETFOCUS:
      if (info->inner != nullptr) SetFocus(info->inner);
      break;
    case WM_KILLFOCUS:
      InvalidateRect(window, nullptr, TRUE);
      break;
    default:
      break;
  }
  return 0;
}

}  // namespace

HWND UIP_win32_CreateSlider(HWND parent, const uint32_t *clientData, int32_t x, int32_t y, int32_t width,
                            int32_t height, NfyProc hook, const char *label, int32_t orientation) {
  if (g_slider.classAtom == 0) InitCommonControls();
  if (!UIP_win32_RegisterControlClass(&g_slider.classAtom, kClassName, CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS,
                                      UIP_win32_SliderProc))
    return nullptr;
  HINSTANCE instance = GetModuleHandleA(nullptr);
  HWND container = CreateWindowExA(0, kClassName, label != nullptr ? label : "",
                                   WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, x, y, width, height, parent, nullptr,
                                   instance, nullptr);
  if (container == nullptr) return nullptr;
  WinInfo *info = UIP_win32_create_win_info(container);
  if (info == nullptr) return container;
  const DWORD trackStyle = WS_CHILD | WS_VISIBLE | TBS_AUTOTICKS | (orientation == 4 ? TBS_VERT : 0);
  HWND track = CreateWindowExA(0, TRACKBAR_CLASSA, "", trackStyle, 0, 0, width, height, container, nullptr,
                               instance, nullptr);
  if (track != nullptr) {
    UIP_win32_SubclassChild(track, UIP_win32_SliderTrackProc, &g_slider.trackProc);
    Track(track, TBM_SETRANGE, FALSE, MAKELONG(0, 100));
    Track(track, TBM_SETTICFREQ, 10, 0);
    Track(track, TBM_SETPOS, TRUE, 0);
  }
  UIP_win32_FillControlInfo(info, UIP_WI_SLIDER, COLOR_SCROLLBAR, COLOR_WINDOWTEXT, clientData, parent, x, y, width,
                            height, hook);
  info->inner = track;
  info->pattern = 0;
  if (auto *scale = static_cast<ScaleInfo *>(std::calloc(1, sizeof(ScaleInfo)))) {
    scale->maximum = 100.0f;
    scale->hint1 = scale->hint2 = 5.0f;
    std::strncpy(scale->format, "%7.3f", sizeof scale->format - 1);
    scale->hint3 = scale->hint4 = 3;
    info->ext = scale;
  }
  return container;
}

int32_t UIP_win32_SetSliderScaleInfo(HWND window, const ScaleInfo *scale) {
  WinInfo *info = UIP_win32_win_info(window);
  ScaleInfo *own = ScaleOf(info);
  if (scale == nullptr || own == nullptr) return -1;
  *own = *scale;
  HWND track = info->inner;
  if (track == nullptr) return 0;
  const double minimum = own->minimum;
  const double maximum = own->maximum;
  const bool stepped = own->step > 0.0f;
  int32_t n = stepped ? Positions(maximum / own->step, 0, kMostPositions) : 0;
  if (n == 0 && maximum < 32768.0) n = Positions(maximum, 0, kMostPositions);
  if (n <= 0) n = 10;
  const int32_t top = Positions(n - minimum, 0, kMostPositions);
  Track(track, TBM_SETRANGE, FALSE, MAKELONG(0, top));
  Track(track, TBM_SETTICFREQ, static_cast<WPARAM>(Positions((n - minimum) / 10.0, 0, kMostPositions)), 0);
  int32_t thumb = stepped ? Positions(own->value - minimum, -1, kMostPositions + 1) : 0;
  if (thumb < 0 || thumb > n) thumb = 0;
  Track(track, TBM_SETPOS, TRUE, thumb);
  return 0;
}

int32_t UIP_win32_GetSliderScaleInfo(HWND window, ScaleInfo *scale) {
  const ScaleInfo *own = ScaleOf(UIP_win32_win_info(window));
  if (scale == nullptr || own == nullptr) return -1;
  *scale = *own;
  return 0;
}

LRESULT CALLBACK UIP_win32_SliderProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  static const UIP_WinProcSteps steps = [] {
    UIP_WinProcSteps s{};
    s.process = SliderProcess;
    return s;
  }();
  return UIP_win32_RunWindowProc(&steps, window, message, wParam, lParam);
}

LRESULT CALLBACK UIP_win32_SliderTrackProc(HWND track, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND container = GetParent(track);
  const WinInfo *info = UIP_win32_win_info(container);
  if (info != nullptr && info->kind == UIP_WI_SLIDER) {
    if (message == WM_SETCURSOR && info->cursor != nullptr) {
      SetCursor(info->cursor);
      return 1;
    }
    if (UIP_win32_IsKeyMessage(message)) {
      SendMessageA(container, message, wParam, lParam);
      if (!IsWindow(track) || UIP_win32_IsTraversalKey(wParam)) return 0;
    } else if (message == WM_MOUSEMOVE) {
      SendMessageA(container, message, wParam, lParam);
      if (!IsWindow(track)) return 0;
    } else if (message == WM_LBUTTONDOWN) {
      if (UIP_win32_ContainerHook(container, 0, message, wParam, lParam)) return UIP_win32_HandledResult(message);
      if (!IsWindow(track)) return 0;
    }
  }
  const LRESULT result = Track(track, message, wParam, lParam);
  if (message == WM_PAINT && IsWindow(track)) UIP_win32_ContainerHook(GetParent(track), 2, message, wParam, lParam);
  return result;
}
