// Drawing attributes: the setters, which store a value and mark its dirty
// flag for the device to apply before its next output, the getters, the
// packet's own line patterns, the process-wide switches of the window
// device's line-on-line display and thin lines, text measurement, and the
// device information calls.
#include <cstring>

#include "platform/windows.h"
#include "pontal/draw/uidspint.h"
#include "pontal/draw/uimswdev.h"
#include "pontal/uiheap.h"

namespace {

int32_t g_lineOnLine = 0;
int32_t g_backgroundIndex = 0;
int32_t g_highlightIndex = 0;
int32_t g_thinLines = 0;

// Stores value into field and marks flag, or records the failure of line.
int32_t set_field(int line, AttributePacket *p, int32_t AttributePacket::*field, int32_t value, bool accepted,
                  uint32_t flag) {
  if (!p || !accepted) {
    return DspFail(line);
  }
  p->*field = value;
  p->dirty |= flag;
  return 0;
}

int32_t get_field(int line, AttributePacket *p, int32_t AttributePacket::*field, int32_t *out) {
  if (!p || !out) {
    return DspFail(line);
  }
  *out = p->*field;
  return 0;
}

bool in_table(const AttributePacket *p, int32_t index) {
  return p && p->device && index >= 0 && index < p->device->tableSize;
}

}  // namespace

PONTAL_API int32_t UI_uidsp_SetDrawingMode(AttributePacket *packet, int32_t mode) {
  return set_field(__LINE__, packet, &AttributePacket::mode, mode, true, DS_DIRTY_MODE);
}

PONTAL_API int32_t UI_uidsp_SetColor(AttributePacket *packet, int32_t index) {
  return set_field(__LINE__, packet, &AttributePacket::colour, index, in_table(packet, index), DS_DIRTY_COLOR);
}

PONTAL_API int32_t UI_uidsp_SetBgColor(AttributePacket *packet, int32_t index) {
  return set_field(__LINE__, packet, &AttributePacket::bgColour, index, in_table(packet, index),
                   DS_DIRTY_BACKGROUND);
}

PONTAL_API int32_t UI_uidsp_SetFillType(AttributePacket *packet, int32_t fillType) {
  return set_field(__LINE__, packet, &AttributePacket::fillType, fillType, true, DS_DIRTY_FILL);
}

PONTAL_API int32_t UI_uidsp_SetMarkerType(AttributePacket *packet, int32_t markerType) {
  return set_field(__LINE__, packet, &AttributePacket::markerType, markerType, true, DS_DIRTY_MARKER_TYPE);
}

PONTAL_API int32_t UI_uidsp_SetMarkerSize(AttributePacket *packet, int32_t size) {
  return set_field(__LINE__, packet, &AttributePacket::markerSize, size, size >= 1 && size <= 31,
                   DS_DIRTY_MARKER_SIZE);
}

PONTAL_API int32_t UI_uidsp_SetLineWidth(AttributePacket *packet, int32_t width) {
  return set_field(__LINE__, packet, &AttributePacket::lineWidth, width, width >= 0 && width <= 31,
                   DS_DIRTY_LINE_WIDTH);
}

PONTAL_API int32_t UI_uidsp_SetLineType(AttributePacket *packet, int32_t lineType) {
  return set_field(__LINE__, packet, &AttributePacket::lineType, lineType, true, DS_DIRTY_LINE_TYPE);
}

PONTAL_API int32_t UI_uidsp_SetFontInfo(AttributePacket *packet, int32_t fontId, int32_t fontSize) {
  if (!packet) {
    return DSP_FAIL();
  }
  packet->fontId = fontId;
  packet->fontSize = fontSize;
  packet->dirty |= DS_DIRTY_FONT;
  return 0;
}

PONTAL_API int32_t UI_uidsp_SetLineTypePattern(AttributePacket *packet, int32_t lineType, int32_t lead,
                                               int32_t length, const uint8_t *entries) {
  // A lead is a gap in pixels: a negative one would make a pattern whose
  // period never advances along the line.
  if (!packet || lineType < DS_FIRST_PATTERN || lineType > DS_LAST_PATTERN || !entries || length <= 0 || lead < 0) {
    return DSP_FAIL();
  }
  for (int32_t i = 0; i < length; ++i) {
    if (entries[i] == 0) {
      return DSP_FAIL();
    }
  }
  LineTypePattern &pattern = packet->patterns[lineType - DS_FIRST_PATTERN];
  if (!pattern.entries || pattern.length < length) {
    auto *buffer = static_cast<uint8_t *>(UI_HeapAlloc(static_cast<size_t>(length)));
    if (!buffer) {
      return DSP_FAIL();
    }
    UI_HeapFree(pattern.entries);
    pattern.entries = buffer;
  }
  pattern.lead = lead;
  pattern.length = length;
  std::memcpy(pattern.entries, entries, static_cast<size_t>(length));
  return 0;
}

PONTAL_API int32_t UI_uidsp_GetDrawingMode(AttributePacket *packet, int32_t *mode) {
  return get_field(__LINE__, packet, &AttributePacket::mode, mode);
}

PONTAL_API int32_t UI_uidsp_GetColor(AttributePacket *packet, int32_t *index) {
  return get_field(__LINE__, packet, &AttributePacket::colour, index);
}

PONTAL_API int32_t UI_uidsp_GetBgColor(AttributePacket *packet, int32_t *index) {
  return get_field(__LINE__, packet, &AttributePacket::bgColour, index);
}

PONTAL_API int32_t UI_uidsp_GetFillType(AttributePacket *packet, int32_t *fillType) {
  return get_field(__LINE__, packet, &AttributePacket::fillType, fillType);
}

PONTAL_API int32_t UI_uidsp_GetMarkerType(AttributePacket *packet, int32_t *markerType) {
  return get_field(__LINE__, packet, &AttributePacket::markerType, markerType);
}

PONTAL_API int32_t UI_uidsp_GetMarkerSize(AttributePacket *packet, int32_t *size) {
  return get_field(__LINE__, packet, &AttributePacket::markerSize, size);
}

PONTAL_API int32_t UI_uidsp_GetLineWidth(AttributePacket *packet, int32_t *width) {
  return get_field(__LINE__, packet, &AttributePacket::lineWidth, width);
}

PONTAL_API int32_t UI_uidsp_GetLineType(AttributePacket *packet, int32_t *lineType) {
  const int32_t r = get_field(__LINE__, packet, &AttributePacket::lineType, lineType);
  if (r == 0) {
    packet->dirty |= DS_DIRTY_LINE_TYPE;  // the next output reselects the pen
  }
  return r;
}

PONTAL_API int32_t UI_uidsp_GetFontInfo(AttributePacket *packet, int32_t *fontId, int32_t *fontSize) {
  if (!packet || !fontId || !fontSize) {
    return DSP_FAIL();
  }
  *fontId = packet->fontId;
  *fontSize = packet->fontSize;
  return 0;
}

PONTAL_API int32_t UI_uidsp_SetLineOnLineDisplayMode(int32_t on) {
  g_lineOnLine = on;
  return 0;
}
PONTAL_API int32_t UI_uidsp_GetLineOnLineDisplayMode(void) { return g_lineOnLine; }
PONTAL_API int32_t UI_uidsp_SetBackgroundColorIndex(int32_t index) {
  g_backgroundIndex = index;
  return 0;
}
PONTAL_API int32_t UI_uidsp_GetBackgroundColorIndex(void) { return g_backgroundIndex; }
PONTAL_API int32_t UI_uidsp_SetHighlightColorIndex(int32_t index) {
  g_highlightIndex = index;
  return 0;
}
PONTAL_API int32_t UI_uidsp_GetHighlightColorIndex(void) { return g_highlightIndex; }
PONTAL_API int32_t UI_uidsp_set_line_width(int32_t thin) {
  g_thinLines = thin;
  return thin;
}
PONTAL_API int32_t UI_uidsp_get_line_width(void) { return g_thinLines; }

PONTAL_API int32_t UI_uidsp_GetTextExtent(intptr_t object, AttributePacket *packet, const char *text,
                                          uint16_t *width, uint16_t *height) {
  void *target = UIP_uidsp_resolve_target(packet, 1, object);
  if (!packet || !packet->device || !target || !text || !width || !height || !packet->device->methods.textExtent) {
    return DSP_FAIL();
  }
  return packet->device->methods.textExtent(target, packet, text, width, height);
}

PONTAL_API int32_t UI_uidsp_GetDeviceInfo(intptr_t object, uint16_t *width, uint16_t *height, int32_t *widthMM,
                                          int32_t *heightMM, int32_t *planes) {
  if (!DspObjectWindow(object) || !width || !height || !widthMM || !heightMM || !planes) {
    return DSP_FAIL();
  }
  HWND desktop = GetDesktopWindow();
  HDC dc = GetDC(desktop);
  *width = static_cast<uint16_t>(GetDeviceCaps(dc, HORZRES));
  *height = static_cast<uint16_t>(GetDeviceCaps(dc, VERTRES));
  *widthMM = GetDeviceCaps(dc, HORZSIZE);
  *heightMM = GetDeviceCaps(dc, VERTSIZE);
  *planes = GetDeviceCaps(dc, PLANES);
  ReleaseDC(desktop, dc);
  return 0;
}

PONTAL_API int32_t UI_uidsp_GetMSWDeviceInfo(intptr_t object, HINSTANCE *module, HWND *window, HDC *dc) {
  HWND w = DspObjectWindow(object);
  if (!w || !module || !window || !dc) {
    return DSP_FAIL();
  }
  *module = DspProgramModule();
  *window = w;
  *dc = GetDC(w);
  return 0;
}

PONTAL_API int32_t UI_uidsp_GetMSWPalette(uint32_t ignored, HPALETTE *palette) {
  (void)ignored;
  if (!palette) {
    return DSP_FAIL();
  }
  *palette = UIP_uimswdev_palette();
  return 0;
}

PONTAL_API int32_t UI_uidsp_GetMSWAPDeviceContext(AttributePacket *packet, HDC *dc, HDC *backingDc) {
  if (!packet || !packet->device || !packet->device->methods.control) {
    return 0;
  }
  HDC dcs[2] = {nullptr, nullptr};
  packet->device->methods.control(nullptr, packet, DS_CONTROL_GET_DCS, reinterpret_cast<intptr_t>(dcs));
  if (dc) {
    *dc = dcs[0];
  }
  if (backingDc) {
    *backingDc = dcs[1];
  }
  return 0;
}

PONTAL_API int32_t UI_uidsp_GetPMDeviceInfo(void) { return DSP_FAIL(); }

PONTAL_API int32_t UI_uidsp_GetX11DeviceInfo(void) { return DSP_FAIL(); }
