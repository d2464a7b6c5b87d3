/* The platform layer's own interface: what a Linux process needs that the
 * system interface it stands in for does not have.
 *
 * Settings: named text values that choose how the layer behaves where a real
 * system would be configured (code page, screen size, OS family ...). A
 * setting NAME is read from the environment variable PLATFORM_NAME when the
 * program has not set it with plat_setting_set; otherwise the caller's default
 * applies. Tests set them directly. The layer keeps what it reads at every
 * drawing call (PALETTE_DISPLAY, and the code pages with the locale variables
 * they follow) until a setting or the environment changes through
 * plat_setting_set or SetEnvironmentVariableA. */
#ifndef PLATFORM_PLAT_H
#define PLATFORM_PLAT_H

#include <stdio.h>

#include "platform/windef.h"

/* The value of setting name, or def when it is set nowhere. The pointer stays
 * valid until the setting is changed. */
PLATFORM_API const char *plat_setting_get(const char *name, const char *def);
/* The value of setting name as a decimal number, or def. */
PLATFORM_API long plat_setting_int(const char *name, long def);
/* Set (value non-null) or clear (null) a setting for the rest of the process. */
PLATFORM_API void plat_setting_set(const char *name, const char *value);

/* Files. Programs written for the system this layer stands in for write paths
 * with "\" between directories; the Linux file system wants "/". These calls
 * take such a path, map every "\" to "/" and then do what their C library
 * namesakes do. plat_native_path writes the mapped path into out (size bytes,
 * always terminated) and returns out, or null when the path does not fit. */
PLATFORM_API char *plat_native_path(const char *path, char *out, size_t size);
/* fopen with the path mapped; a "t" in mode (text mode) is accepted and
 * ignored: callers that want CR LF read as LF do that themselves. */
PLATFORM_API FILE *plat_fopen(const char *path, const char *mode);

/* ---- The clock ----
 * Every time of the layer (GetTickCount, message times, timers, Sleep)
 * comes from one clock: the system's monotonic clock, or a virtual clock that
 * moves only when plat_clock_advance or Sleep moves it, or when a thread
 * would wait for a timer with nothing else to do (the clock then jumps to the
 * timer's time). Tests use it so that nothing waits for real time. */
PLATFORM_API void plat_clock_use_virtual(DWORD start_ms);
PLATFORM_API void plat_clock_use_real(void);
PLATFORM_API BOOL plat_clock_is_virtual(void);
PLATFORM_API void plat_clock_advance(DWORD ms);

/* ---- The screen ----
 * The setting SCREEN chooses it: "headless" (windows live in memory on a
 * virtual screen of SCREEN_WIDTH x SCREEN_HEIGHT, default 1024 x 768), "x11"
 * (real X windows on the display named by DISPLAY) or "auto" (the default:
 * X11 when DISPLAY is set). The choice is made once, at the first use of the
 * window layer. */
PLATFORM_API const char *plat_screen_kind(void);
/* Writes what the screen shows (composited from the windows in z-order when
 * headless, read back from the X server under X11) as a 24-bit BMP file. */
PLATFORM_API BOOL plat_write_screen_bmp(const char *path);
/* Writes the pixels of one window (frame included) as a 24-bit BMP file. */
PLATFORM_API BOOL plat_write_window_bmp(HWND hwnd, const char *path);
/* The colour at a screen point of what the screen shows, as 0x00RRGGBB;
 * 0xFFFFFFFF outside the screen. */
PLATFORM_API DWORD plat_screen_pixel(int x, int y);

/* ---- Input injection ----
 * Input given here takes the same road as real input: it is queued as
 * hardware input, then hit-tested, routed through capture and focus and
 * turned into messages when the owning thread fetches messages. Positions are
 * screen coordinates. Buttons: 1 left, 2 right, 3 middle. */
#define PLAT_BUTTON_LEFT 1
#define PLAT_BUTTON_RIGHT 2
#define PLAT_BUTTON_MIDDLE 3
PLATFORM_API void plat_inject_mouse_move(int x, int y);
PLATFORM_API void plat_inject_button(UINT button, BOOL down);
PLATFORM_API void plat_inject_wheel(int delta);
PLATFORM_API void plat_inject_key(UINT vkey, BOOL down);
/* A click (press and release) at a screen point. */
PLATFORM_API void plat_inject_click(int x, int y, UINT button);

/* A drop of files at a screen point, as a file manager makes it: the
 * innermost window there that accepts files (or its nearest ancestor that
 * does) gets WM_DROPFILES. FALSE when no window takes it. */
PLATFORM_API BOOL plat_inject_drop_files(int x, int y, const char *const *files, UINT count);

/* ---- Message trace ----
 * While on, every message handed to a window procedure (sent, dispatched
 * or given by the layer itself) is recorded in order, with the nesting depth
 * of sends. Tests read it to check message orders. */
typedef struct PLAT_TRACE_ENTRY {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  UINT posted; /* 1 when dispatched from the queue, 0 when sent */
  UINT depth;  /* 0 for a message from the loop, 1 for one sent inside it ... */
} PLAT_TRACE_ENTRY;
PLATFORM_API void plat_trace_start(void);
PLATFORM_API void plat_trace_stop(void);
PLATFORM_API void plat_trace_clear(void);
PLATFORM_API UINT plat_trace_count(void);
PLATFORM_API BOOL plat_trace_get(UINT index, PLAT_TRACE_ENTRY *entry);
/* The name of a message ("WM_CREATE"), or null for one without a name. */
PLATFORM_API const char *plat_message_name(UINT message);

/* ---- Message boxes ----
 * MessageBoxA and MessageBoxIndirectA record every box's caption, text and
 * type. They show nothing and answer at once when the setting
 * MESSAGEBOX_ANSWER is set, and on the headless screen unless the setting
 * MESSAGEBOX_SHOW is 1: with the button MESSAGEBOX_ANSWER names (a number
 * such as 2, or a name such as "IDCANCEL"), or with the box's default button
 * when it is unset or names a button the box lacks. Otherwise (on X11, or
 * with MESSAGEBOX_SHOW=1) the box is a modal window; MESSAGEBOX_SHOW=0 keeps
 * X11 runs from showing it. */
PLATFORM_API UINT plat_message_box_count(void);
/* The number of MessageBeep calls of the process so far. */
PLATFORM_API UINT plat_beep_count(void);
/* The caption, text and type of the last box; false when none was shown. */
PLATFORM_API BOOL plat_message_box_last(const char **caption, const char **text, UINT *type);
/* Forgets the boxes recorded so far (the count starts again from 0), for a
 * program that answers very many boxes headless, such as a fuzz target. */
PLATFORM_API void plat_message_box_forget(void);

/* ---- Help requests ----
 * WinHelpA records every request (owner, file, command, data) in order and
 * answers FALSE: there is no help engine to take it. */
PLATFORM_API UINT plat_winhelp_count(void);
/* Request index (from 0); the file is null when the request had none and
 * stays valid until plat_winhelp_forget. FALSE for an index not recorded. */
PLATFORM_API BOOL plat_winhelp_get(UINT index, HWND *owner, const char **file, UINT *command, ULONG_PTR *data);
PLATFORM_API void plat_winhelp_forget(void);

/* ---- Graphics ----
 * The display is true colour (32 bits per pixel) unless the setting
 * PALETTE_DISPLAY is 1: then it is an emulated 8-bit palette display
 * (RC_PALETTE, 256 system palette entries of which 20 are reserved), on
 * which pens and brushes of plain RGB colours take the nearest reserved
 * colour, palettes must be realized to show their own colours, and raster
 * operations combine palette indexes. Set it before anything is drawn.
 * The printer writes each page as "<document>-<page>.bmp" into the folder of
 * the setting PRINT_DIR (the current folder by default), or next to the
 * output name a document gives; the setting PRINTER_DPI sets its resolution
 * (150 by default). */
/* Writes the pixels of a bitmap (selected into a DC or not) as a 24-bit BMP
 * file; false for a bad handle or a file that cannot be written. */
PLATFORM_API BOOL plat_write_bitmap_bmp(HBITMAP bitmap, const char *path);

/* ---- Registry ----
 * The number of registry keys opened (RegOpenKeyExA, RegCreateKeyExA) and
 * not yet closed in this process; tests use it to see that no key is left
 * open. */
PLATFORM_API UINT plat_reg_open_keys(void);

#endif
