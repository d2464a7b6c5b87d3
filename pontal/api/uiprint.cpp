// Printing an object: the lines of a text edit or the column-0 rows of a
// list box as text pages, or a screen image of the object's window (the
// whole screen for object 0) scaled to the page width; or the same text or
// image written to a text or BMP file. The printer comes from the
// print-dialog state the set-up dialog leaves (uidialog.cpp); without a
// set-up the default printer is taken silently. Failures show no message.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/commdlg.h"
#include "pontal/api/uidlgint.h"
#include "pontal/api/uiobjutil.h"
#include "pontal/db/database.h"
#include "pontal/uidsp.h"
#include "pontal/win32/w32drawops.h"
#include "pontal/win32/w32hash.h"
#include "pontal/win32/w32lbox.h"
#include "pontal/win32/w32tedit.h"
#include "pontal/win32/wininfo.h"

namespace {

constexpr int32_t kEnv = 1;

// The text source of an object: its control window (the edit child of a
// text edit, the list box itself) and its kind.
struct TextSource {
  EntType kind = 0;
  HWND control = nullptr;
  WinInfo *info = nullptr;
};

// False for an object without native window or window record.
bool SourceOf(int32_t object, TextSource *out) {
  const HWND window = ObjWindow(kEnv, object);
  WinInfo *info = window != nullptr ? UIP_win32_win_info(window) : nullptr;
  if (info == nullptr) return false;
  out->kind = DbKind(kEnv, static_cast<Entno>(object));
  out->info = info;
  out->control = window;
  if (out->kind == KIND_TEXTEDIT) {
    const auto *ext = static_cast<const TEditExt *>(info->ext);
    out->control = ext != nullptr ? ext->edit : nullptr;
  }
  return true;
}

int32_t LineCount(const TextSource &s) {
  if (s.kind == KIND_TEXTEDIT)
    return s.control != nullptr ? static_cast<int32_t>(SendMessageA(s.control, EM_GETLINECOUNT, 0, 0)) : 0;
  if (s.kind == KIND_LISTBOX) return UIP_win32_LBoxNumRows(s.info);
  return 0;
}

// Line k of the source. The edit's buffer is sized from the line's length
// and holds at least the size word EM_GETLINE reads.
std::string Line(const TextSource &s, int32_t k) {
  if (s.kind == KIND_TEXTEDIT) {
    const LRESULT start = SendMessageA(s.control, EM_LINEINDEX, static_cast<WPARAM>(k), 0);
    if (start < 0) return {};
    const LRESULT length = SendMessageA(s.control, EM_LINELENGTH, static_cast<WPARAM>(start), 0);
    if (length <= 0 || length > 0xFFFF) return {};
    std::vector<char> buffer(static_cast<size_t>(length) + 2, '\0');
    const WORD size = static_cast<WORD>(length);
    std::memcpy(buffer.data(), &size, sizeof size);
    const LRESULT got = SendMessageA(s.control, EM_GETLINE, static_cast<WPARAM>(k),
                                     reinterpret_cast<LPARAM>(buffer.data()));
    if (got <= 0) return {};
    return std::string(buffer.data(), static_cast<size_t>(got < length ? got : length));
  }
  if (s.kind == KIND_LISTBOX) {
    // The cell's own text, read in place: no copy into a buffer sized
    // from a separate length call.
    char *text = nullptr;
    if (UIP_win32_LBoxGetText(s.info, k, 0, &text) == 0 || text == nullptr) return {};
    return std::string(text);
  }
  return {};
}

std::string DocumentName() {
  char path[1024] = "";
  const DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
  return n > 0 && n < sizeof path ? std::string(path, n) : std::string("pontal");
}

// The printer's device context: the last set-up's, or the default printer
// taken without a dialog when no set-up was done.
HDC PrinterDC() {
  PrintDialogState &s = PrintDialog();
  if (s.setupDone == 0 || s.dialog.lStructSize == 0) {
    ResetPrintDialog(0);
    s.dialog.lStructSize = sizeof s.dialog;
    s.dialog.hwndOwner = GetDesktopWindow();
    s.dialog.nCopies = 1;
    s.dialog.Flags = PD_RETURNDEFAULT | PD_RETURNDC | PD_NOPAGENUMS | PD_NOSELECTION;
    PrintDlgA(&s.dialog);
    if (s.dialog.hDevMode != nullptr) {
      const auto *mode = static_cast<const DEVMODEA *>(GlobalLock(s.dialog.hDevMode));
      if (mode != nullptr) {
        if (mode->dmCopies > 0) s.dialog.nCopies = static_cast<WORD>(mode->dmCopies);
        GlobalUnlock(s.dialog.hDevMode);
      }
    }
  }
  return s.dialog.hDC;
}

// One document on the printer, ended (or aborted) when it goes.
class Document {
 public:
  explicit Document(HDC dc) : dc_(dc) {
    const std::string name = DocumentName();
    DOCINFOA info{};
    info.cbSize = sizeof info;
    info.lpszDocName = name.c_str();
    started_ = StartDocA(dc, &info) > 0;
  }
  ~Document() {
    if (started_) EndDoc(dc_);
  }
  Document(const Document &) = delete;
  Document &operator=(const Document &) = delete;
  bool started() const { return started_; }

 private:
  HDC dc_;
  bool started_ = false;
};

int32_t PrintText(int32_t object) {
  TextSource source;
  if (!SourceOf(object, &source)) return -1;
  const int32_t lines = LineCount(source);
  if (lines <= 0) return 0;
  HDC dc = PrinterDC();
  if (dc == nullptr) return -1;

  // The control's face and attributes at the printer font's size.
  TEXTMETRICA base{};
  GetTextMetricsA(dc, &base);
  HFONT printerFont = nullptr;
  HGDIOBJ oldFont = nullptr;
  const auto controlFont = reinterpret_cast<HFONT>(
      source.control != nullptr ? SendMessageA(source.control, WM_GETFONT, 0, 0) : 0);
  LOGFONTA lf{};
  if (controlFont != nullptr && GetObjectA(controlFont, sizeof lf, &lf) == static_cast<int>(sizeof lf)) {
    lf.lfHeight = base.tmHeight;
    lf.lfWidth = base.tmAveCharWidth;
    printerFont = CreateFontIndirectA(&lf);
    if (printerFont != nullptr) oldFont = SelectObject(dc, printerFont);
  }
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  const int lineHeight = tm.tmHeight + tm.tmExternalLeading;
  const int width = GetDeviceCaps(dc, HORZRES), height = GetDeviceCaps(dc, VERTRES);
  int32_t result = -1;
  if (lineHeight > 0 && tm.tmAveCharWidth > 0 && width > 0 && height >= lineHeight) {
    const int perLine = width / tm.tmAveCharWidth;
    const int perPage = height / lineHeight;
    const int pages = (lines + perPage - 1) / perPage;
    Document doc(dc);
    if (doc.started()) {
      for (int page = 0; page < pages; ++page) {
        StartPage(dc);
        for (int k = 0; k < perPage; ++k) {
          const int32_t index = page * perPage + k;
          if (index >= lines) break;
          std::string text = Line(source, index);
          if (text.size() > static_cast<size_t>(perLine)) text.resize(static_cast<size_t>(perLine));
          if (!text.empty() && static_cast<unsigned char>(text.back()) < 32) text.pop_back();
          TextOutA(dc, 0, k * lineHeight, text.c_str(), static_cast<int>(text.size()));
        }
        EndPage(dc);
      }
      result = 0;
    }
  }
  if (oldFont != nullptr) SelectObject(dc, oldFont);
  if (printerFont != nullptr) DeleteObject(printerFont);
  return result;
}

// ---- Window images

// A packed device-independent bitmap: a 40-byte header, the colour table,
// then the rows bottom-up, each padded to four bytes.
struct PackedDib {
  std::vector<uint8_t> bytes;
  BITMAPINFO *info() { return reinterpret_cast<BITMAPINFO *>(bytes.data()); }
  const BITMAPINFOHEADER &header() const { return *reinterpret_cast<const BITMAPINFOHEADER *>(bytes.data()); }
  size_t tableEntries() const {
    const BITMAPINFOHEADER &h = header();
    if (h.biClrUsed != 0) return h.biClrUsed;
    return h.biBitCount <= 8 ? (size_t{1} << h.biBitCount) : 0;
  }
  size_t bitsOffset() const { return sizeof(BITMAPINFOHEADER) + tableEntries() * sizeof(RGBQUAD); }
  uint8_t *bits() { return bytes.data() + bitsOffset(); }
};

// The screen rectangle the capture takes: the screen, the part of the
// window's client area that shows, or the window rectangle.
RECT CaptureRect(HWND window, int32_t capture) {
  const int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
  RECT r{0, 0, screenW, screenH};
  if (window != nullptr) {
    if (capture == 0) {
      GetClientRect(window, &r);
      MapWindowPoints(window, nullptr, reinterpret_cast<POINT *>(&r), 2);
      for (HWND up = GetParent(window); up != nullptr; up = GetParent(up)) {
        RECT c{};
        GetClientRect(up, &c);
        MapWindowPoints(up, nullptr, reinterpret_cast<POINT *>(&c), 2);
        IntersectRect(&r, &r, &c);
      }
    } else {
      GetWindowRect(window, &r);
    }
  }
  if (r.left < 0) r.left = 0;
  if (r.top < 0) r.top = 0;
  if (r.right > screenW) r.right = screenW;
  if (r.bottom > screenH) r.bottom = screenH;
  return r;
}

HPALETTE CapturePalette(HDC screen, bool *owned) {
  *owned = false;
  HPALETTE palette = nullptr;
  if (W32Draw().GetMSWPalette(0, &palette) == 0 && palette != nullptr) return palette;
  int size = GetDeviceCaps(screen, SIZEPALETTE);
  if (size < 1) size = GetDeviceCaps(screen, NUMCOLORS);
  if (size < 1 || size > 256) return static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));
  std::vector<uint8_t> block(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * static_cast<size_t>(size), 0);
  auto *lp = reinterpret_cast<LOGPALETTE *>(block.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = static_cast<WORD>(size);
  GetSystemPaletteEntries(screen, 0, static_cast<UINT>(size), lp->palPalEntry);
  palette = CreatePalette(lp);
  if (palette == nullptr) return static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));
  *owned = true;
  return palette;
}

bool Near(uint8_t a, uint8_t b) { return (a > b ? a - b : b - a) <= 2; }

void ApplyMask(PackedDib &dib, const uint8_t colour[3]) {
  const BITMAPINFOHEADER &h = dib.header();
  if (h.biBitCount <= 8) {
    auto *table = reinterpret_cast<RGBQUAD *>(dib.bytes.data() + sizeof(BITMAPINFOHEADER));
    for (size_t i = 0; i < dib.tableEntries(); ++i) {
      const bool hit = Near(table[i].rgbRed, colour[0]) && Near(table[i].rgbGreen, colour[1]) &&
                       Near(table[i].rgbBlue, colour[2]);
      const uint8_t v = hit ? 255 : 0;
      table[i].rgbRed = table[i].rgbGreen = table[i].rgbBlue = v;
    }
    return;
  }
  const size_t stride = ((static_cast<size_t>(h.biWidth) * 24 + 31) / 32) * 4;
  uint8_t *rows = dib.bits();
  for (LONG y = 0; y < (h.biHeight < 0 ? -h.biHeight : h.biHeight); ++y) {
    uint8_t *p = rows + static_cast<size_t>(y) * stride;
    for (LONG x = 0; x < h.biWidth; ++x, p += 3) {
      const bool hit = Near(p[2], colour[0]) && Near(p[1], colour[1]) && Near(p[0], colour[2]);
      p[0] = p[1] = p[2] = hit ? 255 : 0;
    }
  }
}

// The screen image of window (null: the screen) as a packed bitmap; false
// when there is nothing to capture or no memory.
bool Capture(HWND window, const PrintSetupData &data, PackedDib *out) {
  const RECT r = CaptureRect(window, data.capture);
  const int w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return false;
  HDC screen = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  if (screen == nullptr) return false;
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, w, h);
  bool ok = memory != nullptr && bitmap != nullptr;
  if (ok) {
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
    SelectObject(memory, old);
  }
  bool ownedPalette = false;
  HPALETTE palette = CapturePalette(screen, &ownedPalette);
  HPALETTE oldPalette = SelectPalette(screen, palette, FALSE);
  RealizePalette(screen);
  const int depthAll = GetDeviceCaps(screen, PLANES) * GetDeviceCaps(screen, BITSPIXEL);
  const WORD depth = depthAll == 1 ? 1 : depthAll <= 4 ? 4 : depthAll > 8 ? 24 : 8;
  if (ok) {
    const size_t stride = ((static_cast<size_t>(w) * depth + 31) / 32) * 4;
    const size_t table = depth <= 8 ? (size_t{1} << depth) : 0;
    try {
      out->bytes.assign(sizeof(BITMAPINFOHEADER) + table * sizeof(RGBQUAD) + stride * static_cast<size_t>(h), 0);
    } catch (...) {
      ok = false;
    }
    if (ok) {
      BITMAPINFOHEADER &hd = out->info()->bmiHeader;
      hd.biSize = sizeof hd;
      hd.biWidth = w;
      hd.biHeight = h;
      hd.biPlanes = 1;
      hd.biBitCount = depth;
      hd.biCompression = BI_RGB;
      hd.biSizeImage = static_cast<DWORD>(stride * static_cast<size_t>(h));
      hd.biClrUsed = static_cast<DWORD>(table);
      ok = GetDIBits(screen, bitmap, 0, static_cast<UINT>(h), out->bits(), out->info(), DIB_RGB_COLORS) > 0;
      if (out->header().biSizeImage == 0) out->info()->bmiHeader.biSizeImage = static_cast<DWORD>(stride * h);
    }
  }
  if (oldPalette != nullptr) SelectPalette(screen, oldPalette, FALSE);
  if (ownedPalette) DeleteObject(palette);
  if (bitmap != nullptr) DeleteObject(bitmap);
  if (memory != nullptr) DeleteDC(memory);
  DeleteDC(screen);
  if (ok && data.maskFlag != 0) ApplyMask(*out, data.maskColour);
  return ok;
}

// The window an image is taken of; false for an object other than 0
// without a window or record.
bool ImageWindow(int32_t object, HWND *window) {
  *window = nullptr;
  if (object == 0) return true;
  *window = ObjWindow(kEnv, object);
  return *window != nullptr && UIP_win32_win_info(*window) != nullptr;
}

int32_t PrintImage(int32_t object, const PrintSetupData &data) {
  HWND window = nullptr;
  if (!ImageWindow(object, &window)) return -1;
  HDC dc = PrinterDC();
  if (dc == nullptr || GetDeviceCaps(dc, TECHNOLOGY) != DT_RASPRINTER) return -1;
  PackedDib dib;
  if (!Capture(window, data, &dib)) return -1;
  const int64_t imageW = dib.header().biWidth, imageH = dib.header().biHeight;
  const int64_t pageW = GetDeviceCaps(dc, HORZRES), pageH = GetDeviceCaps(dc, VERTRES);
  const int64_t dpiX = GetDeviceCaps(dc, LOGPIXELSX), dpiY = GetDeviceCaps(dc, LOGPIXELSY);
  if (imageW <= 0 || dpiX <= 0 || pageW <= 0) return -1;
  const int64_t printedH = imageH * pageW * dpiY / (imageW * dpiX);
  const int64_t top = (pageH - printedH) / 2;
  SetStretchBltMode(dc, COLORONCOLOR);
  Document doc(dc);
  if (!doc.started()) return -1;
  const int32_t copies = data.copies < 1 ? 1 : data.copies;
  for (int32_t c = 0; c < copies; ++c) {
    StartPage(dc);
    StretchDIBits(dc, 0, static_cast<int>(top), static_cast<int>(pageW), static_cast<int>(printedH), 0, 0,
                  static_cast<int>(imageW), static_cast<int>(imageH), dib.bits(), dib.info(), DIB_RGB_COLORS,
                  SRCCOPY);
    EndPage(dc);
  }
  return 0;
}

struct FileCloser {
  void operator()(FILE *f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

void Put16(std::vector<uint8_t> &out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t> &out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

int32_t WriteImageFile(int32_t object, const PrintSetupData &data, const char *path) {
  HWND window = nullptr;
  if (!ImageWindow(object, &window)) return -1;
  PackedDib dib;
  if (!Capture(window, data, &dib)) return -1;
  File file(std::fopen(path, "wb"));
  if (!file) return -1;
  BITMAPINFOHEADER &h = dib.info()->bmiHeader;
  if (h.biSize != sizeof(BITMAPINFOHEADER)) return -1;
  const size_t stride = ((static_cast<size_t>(h.biWidth) * h.biBitCount + 31) / 32) * 4;
  const size_t image = stride * static_cast<size_t>(h.biHeight < 0 ? -h.biHeight : h.biHeight);
  if (h.biCompression != BI_RLE8 && h.biCompression != BI_RLE4) h.biSizeImage = static_cast<DWORD>(image);
  const size_t table = dib.tableEntries() * 4;
  const size_t pixels = 14 + h.biSize + table;
  const size_t body = std::min(static_cast<size_t>(h.biSizeImage), dib.bytes.size() - dib.bitsOffset());
  std::vector<uint8_t> head;
  head.push_back('B');
  head.push_back('M');
  Put32(head, static_cast<uint32_t>(pixels + body));
  Put16(head, 0);
  Put16(head, 0);
  Put32(head, static_cast<uint32_t>(pixels));
  const size_t total = dib.bitsOffset() + body;
  if (std::fwrite(head.data(), 1, head.size(), file.get()) != head.size() ||
      std::fwrite(dib.bytes.data(), 1, total, file.get()) != total)
    return -1;
  return 0;
}

int32_t WriteText(int32_t object, FILE *file) {
  TextSource source;
  if (!SourceOf(object, &source)) return -1;
  const int32_t lines = LineCount(source);
  for (int32_t k = 0; k < lines; ++k) {
    std::string text = Line(source, k);
    if (text.empty() || text.back() != '\n') text.push_back('\n');
    if (std::fwrite(text.data(), 1, text.size(), file) != text.size()) return -1;
  }
  return 0;
}

}  // namespace

int32_t UI_uiapi_WriteObjectTextToFile(int32_t object, const char *path, const char *mode) {
  if (path == nullptr || mode == nullptr) return -1;
  TextSource source;
  if (!SourceOf(object, &source)) return -1;
  File file(std::fopen(path, mode));
  if (!file) return -1;
  if (WriteText(object, file.get()) != 0) return -1;
  return std::fflush(file.get()) == 0 ? 0 : -1;
}

int32_t UI_uiapi_PrintObject(int32_t object, PrintSetupData *data) {
  if (data == nullptr) return -1;
  if (data->destination != 0 && data->destination != 1) return -1;
  const bool toFile = data->destination == 1;
  char path[sizeof data->fileName + 1];
  std::memcpy(path, data->fileName, sizeof data->fileName);
  path[sizeof data->fileName] = '\0';
  if (toFile && path[0] == '\0') return -1;
  switch (data->content) {
    case 0:
      if (object == 0) return -1;
      return toFile ? UI_uiapi_WriteObjectTextToFile(object, path, "w") : PrintText(object);
    case 2:
      return toFile ? WriteImageFile(object, *data, path) : PrintImage(object, *data);
    default:
      return 0;
  }
}
