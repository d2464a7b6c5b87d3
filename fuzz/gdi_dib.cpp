// Device-independent bitmaps from arbitrary bytes: the first bytes choose a
// small header (size, depth, compression, colours), the rest are the colour
// table and pixels; the picture is drawn, made into a bitmap and a DIB
// section and read back. Uncompressed pictures get as many bytes as their
// rows need (the calls take no length); coded ones say their length in the
// header, and the layer must never read past it.
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/plat.h"
#include "platform/windows.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 8) return 0;
  static const uint16_t kDepths[] = {1, 4, 8, 16, 24, 32};
  static const DWORD kCompressions[] = {BI_RGB, BI_RLE8, BI_RLE4, BI_BITFIELDS};
  BITMAPINFOHEADER h{};
  h.biSize = sizeof h;
  h.biWidth = 1 + data[0] % 64;
  h.biHeight = (static_cast<int8_t>(data[1]) % 64) + (data[1] & 0x80 ? -1 : 1);
  h.biPlanes = 1;
  h.biBitCount = kDepths[data[2] % 6];
  h.biCompression = kCompressions[data[3] % 4];
  h.biClrUsed = data[4];
  const uint8_t *rest = data + 8;
  size_t rest_size = size - 8;
  std::vector<uint8_t> info(sizeof h + 256 * 4 + 12, 0);
  size_t table = std::min<size_t>(rest_size, 256 * 4 + 12);
  std::memcpy(info.data() + sizeof h, rest, table);
  rest += table;
  rest_size -= table;
  size_t stride = ((static_cast<size_t>(h.biWidth) * h.biBitCount + 31) / 32) * 4;
  size_t rows = static_cast<size_t>(h.biHeight < 0 ? -h.biHeight : h.biHeight);
  std::vector<uint8_t> bits(std::max(rest_size, stride * rows), 0);
  if (rest_size > 0) std::memcpy(bits.data(), rest, rest_size);
  if (h.biCompression == BI_RLE8 || h.biCompression == BI_RLE4) h.biSizeImage = static_cast<DWORD>(rest_size);
  std::memcpy(info.data(), &h, sizeof h);
  const auto *bmi = reinterpret_cast<const BITMAPINFO *>(info.data());
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP target = CreateBitmap(40, 40, 1, 32, nullptr);
  HGDIOBJ old = SelectObject(dc, target);
  StretchDIBits(dc, 0, 0, 40, 40, 0, 0, h.biWidth, static_cast<int>(rows), bits.data(), bmi, data[5] & 1, SRCCOPY);
  SetDIBitsToDevice(dc, 1, 1, 20, 20, 0, 0, 0, static_cast<UINT>(rows), bits.data(), bmi, DIB_RGB_COLORS);
  HBITMAP made = CreateDIBitmap(dc, &h, CBM_INIT, bits.data(), bmi, DIB_RGB_COLORS);
  void *section_bits = nullptr;
  HBITMAP section = CreateDIBSection(dc, bmi, DIB_RGB_COLORS, &section_bits, nullptr, 0);
  if (made != nullptr) {
    std::vector<uint8_t> back(stride * rows + 64);
    std::vector<uint8_t> back_info(sizeof(BITMAPINFOHEADER) + 256 * 4 + 12, 0);
    std::memcpy(back_info.data(), &h, sizeof h);
    reinterpret_cast<BITMAPINFOHEADER *>(back_info.data())->biCompression = BI_RGB;
    GetDIBits(dc, made, 0, static_cast<UINT>(rows), back.data(), reinterpret_cast<BITMAPINFO *>(back_info.data()),
              DIB_RGB_COLORS);
    DeleteObject(made);
  }
  if (section != nullptr) {
    HDC mem = CreateCompatibleDC(nullptr);
    HGDIOBJ o = SelectObject(mem, section);
    BitBlt(dc, 0, 0, 40, 40, mem, 0, 0, SRCCOPY);
    SelectObject(mem, o);
    DeleteDC(mem);
    DeleteObject(section);
  }
  std::vector<uint8_t> packed(info.begin(), info.end());
  packed.insert(packed.end(), bits.begin(), bits.end());
  HBRUSH brush = CreateDIBPatternBrushPt(packed.data(), DIB_RGB_COLORS);
  if (brush != nullptr) {
    RECT r{0, 0, 40, 40};
    FillRect(dc, &r, brush);
    DeleteObject(brush);
  }
  SelectObject(dc, old);
  DeleteObject(target);
  DeleteDC(dc);
  return 0;
}
