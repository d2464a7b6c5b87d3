// What the parts of the drawing interface share among themselves: the
// drawing environment, the one way its failures are recorded, and target
// resolution and cross-hair hiding, which every primitive runs first.
#ifndef PONTAL_DRAW_UIDSPINT_H
#define PONTAL_DRAW_UIDSPINT_H

#include <cstdint>

#include "platform/windef.h"
#include "pontal/uidsp.h"
#include "pontal/uiwin32.h"

// The environment whose entity database resolves objects and receives the
// drawing interface's error reports (1 at load).
int32_t DspEnv();

// Records "uidspapi <line> <value>" under error code 2 of the drawing
// environment; returns -1 so that a failing call can end with it.
int32_t DspFail(int line, int64_t value = 0);
#define DSP_FAIL() DspFail(__LINE__)

// Records a device method's failure "<unit> <line> 0" under error code 2 of
// environment 1 (the raster device's convention).
int32_t DspDeviceFail(const char *unit, int line);

// The drawing target of object for packet: the packet's image for a raster
// packet, the object argument itself (a caller's record) for a type-4 packet,
// else the native window of the object's entity; 0 when there is none. With
// checkBound, a window other than the one the open bound resolves to 0.
void *UIP_uidsp_resolve_target(AttributePacket *packet, int32_t checkBound, intptr_t object);
// Computes the canvas geometry for target and rewrites the DrawingCanvas.
void UIP_uidsp_canvas_size(void *target, AttributePacket *packet);
// Erases the full-screen cross-hair from the target window before output in
// mode 0 on window and caller packets.
void UIP_uidsp_cursor_off(void *target, AttributePacket *packet);
// Redraws the cross-hair after a canvas on a draw area that shows it closed.
void UIP_uidsp_cursor_on(intptr_t object, void *target, AttributePacket *packet);

// The native window of an object of the drawing environment, null when the
// object has none.
HWND DspObjectWindow(intptr_t object);

// The program's module handle.
HINSTANCE DspProgramModule();

// Window services the devices and canvases take from the native back end,
// through one table so that the drawing layer is built and tested apart from
// it. A null slot answers as for a window the toolkit did not make. Tests put
// a double in place with DspSetWindowOps (null puts the back end's back).
struct DspWindowOps {
  // The entity behind a toolkit window: true with env and slot.
  bool (*entity)(HWND window, int32_t *env, uint16_t *slot);
  // The width and height of the window's resize box.
  bool (*resBoxSize)(HWND window, int32_t *width, int32_t *height);
  // True for a window record of the window kind (windows, draw areas).
  bool (*isWindowKind)(HWND window);
  // The window's backing-store switch and bitmap (null when none).
  bool (*backingOn)(HWND window);
  HBITMAP (*backingBitmap)(HWND window);
  // Makes the backing bitmap in the size of the window rectangle, with the
  // switch on for the call.
  void (*generateBacking)(HWND window);
  // Drops the backing bitmap.
  void (*releaseBacking)(HWND window);
  // The frame width (0 without a frame) and the frame redrawn with its colours.
  int32_t (*frameWidth)(HWND window);
  void (*drawFrame)(HWND window, HDC dc);
  // An icon or cursor of the toolkit's image sources by name (owned by the
  // sources), null when there is none.
  HICON (*loadIcon)(const char *name);
  HCURSOR (*loadCursor)(const char *name);
  // Erases (operation 3; window null: wherever it is shown) or redraws under
  // the mouse (4) the full-screen cross-hair of a draw area.
  void (*crosshair)(HWND window, int32_t operation);
};
// The back end's table, in force unless a test replaces it.
extern const DspWindowOps kBackEndWindowOps;
const DspWindowOps &DspWindow();
const DspWindowOps *DspSetWindowOps(const DspWindowOps *ops);

#endif
