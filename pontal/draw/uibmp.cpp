// BMP files of 1, 2, 4 and 8 bits per pixel: the reader (plain, RLE8 and
// RLE4 data into an MSBMPImage of one byte per pixel, rows top-down) and the
// writer (an MSBMPImage back into an uncompressed file).
//
// The reader takes the whole file into memory and reads every field through
// one bounds-checked cursor; it builds the new image aside and changes the
// caller's record only when the file was read completely, so a bad or cut
// file leaves the record as it was. OS/2 core headers, the 16-, 24- and
// 32-bit forms, top-down files and other header sizes are refused.
//
// The writer pads every row to four bytes and states the image size, as other
// programs expect; the reader reads those files and the unpadded ones with
// image size 0. A record of depth below 8 whose row length is at least its
// width holds a byte per pixel (the reader's form) and is packed when
// written; a shorter row length means the rows are packed already (the raster
// device's form).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/plat.h"
#include "pontal/uidsp.h"
#include "pontal/uiheap.h"

namespace {

constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kResolution = 2834;  // pixels per metre, 72 dpi
// Limits on what a file may ask the reader to allocate.
constexpr int64_t kMaxPixels = int64_t{1} << 24;
constexpr long kMaxFileSize = 256L << 20;

// Reads little-endian fields from the file's bytes; every read past the end
// sets failed and yields 0, so a cut file can never be read beyond its end.
struct Cursor {
  const std::vector<uint8_t> &bytes;
  size_t pos = 0;
  bool failed = false;

  bool has(size_t n) const { return !failed && bytes.size() - pos >= n; }
  uint32_t u8() {
    if (!has(1)) {
      failed = true;
      return 0;
    }
    return bytes[pos++];
  }
  uint32_t u16() {
    uint32_t lo = u8();
    return lo | (u8() << 8);
  }
  uint32_t u32() {
    uint32_t lo = u16();
    return lo | (u16() << 16);
  }
};

bool read_whole_file(const char *path, std::vector<uint8_t> &out) {
  FILE *f = plat_fopen(path, "rb");
  if (!f) {
    return false;
  }
  bool ok = std::fseek(f, 0, SEEK_END) == 0;
  long size = ok ? std::ftell(f) : -1;
  ok = ok && size >= 0 && size <= kMaxFileSize && std::fseek(f, 0, SEEK_SET) == 0;
  if (ok) {
    out.resize(static_cast<size_t>(size));
    ok = size == 0 || std::fread(out.data(), 1, out.size(), f) == out.size();
  }
  std::fclose(f);
  return ok;
}

// The pixel of position i (0 leftmost) of a byte of the given depth.
inline uint8_t unpack(uint32_t byte, int depth, int i) {
  const int perByte = 8 / depth;
  const int shift = (perByte - 1 - i) * depth;
  return static_cast<uint8_t>((byte >> shift) & ((1u << depth) - 1));
}

// The image as it is being decoded: rows are filled from the bottom one up.
struct Decoder {
  int32_t width;
  int32_t height;
  int depth;
  uint8_t *pixels;  // height rows of width bytes
  int32_t row;      // row being filled, -1 once the top row is stored
  int32_t x = 0;

  void put(uint8_t value) {
    if (row >= 0 && x < width) {
      pixels[static_cast<size_t>(row) * width + x] = value;
    }
    ++x;
  }
  void next_row() {
    --row;
    x = 0;
  }
  bool done() const { return row < 0; }
};

bool decode_plain(Cursor &in, Decoder &d, uint32_t rowBytes) {
  if (!in.has(static_cast<size_t>(rowBytes) * d.height)) {
    return false;
  }
  const int perByte = 8 / d.depth;
  while (!d.done()) {
    for (uint32_t b = 0; b < rowBytes; ++b) {
      const uint32_t byte = in.u8();
      for (int i = 0; i < perByte; ++i) {
        d.put(unpack(byte, d.depth, i));
      }
    }
    d.next_row();
  }
  return true;
}

// Run-length data as the published RLE8 and RLE4 codings have them (RLE4's
// nibble pairs extended to the other depths): a run repeats the pixels of
// one byte for exactly its count, an absolute run holds exactly its count of
// pixels in whole bytes padded to a 16-bit boundary, and the escapes end a
// row, end the bitmap or move by a delta. Pixels past the width are dropped
// until the row's end-of-line code. Data that end before the top row or an
// end-of-bitmap code make the file unreadable.
bool decode_rle(Cursor &in, Decoder &d) {
  const int perByte = 8 / d.depth;
  while (!d.done()) {
    if (!in.has(2)) {
      return false;
    }
    const uint32_t count = in.u8();
    const uint32_t value = in.u8();
    if (count > 0) {
      for (uint32_t i = 0; i < count && d.x < d.width; ++i) {
        d.put(unpack(value, d.depth, static_cast<int>(i % perByte)));
      }
      continue;
    }
    switch (value) {
      case 0:  // end of line
        d.next_row();
        break;
      case 1:  // end of bitmap
        return true;
      case 2: {  // delta
        if (!in.has(2)) {
          return false;
        }
        const uint32_t dx = in.u8();
        const uint32_t dy = in.u8();
        d.x = std::min(d.x + static_cast<int32_t>(dx), d.width);
        d.row -= static_cast<int32_t>(dy);
        break;
      }
      default: {  // absolute run
        const uint32_t bytes = (value + perByte - 1) / perByte;
        if (!in.has(bytes + (bytes & 1))) {
          return false;
        }
        uint32_t done = 0;
        for (uint32_t b = 0; b < bytes; ++b) {
          const uint32_t byte = in.u8();
          for (int i = 0; i < perByte && done < value; ++i, ++done) {
            if (d.x < d.width) {
              d.put(unpack(byte, d.depth, i));
            }
          }
        }
        if (bytes & 1) {
          in.u8();
        }
        break;
      }
    }
  }
  return true;
}

}  // namespace

PONTAL_API int32_t UI_uidsp_Read_MSBMP_File(const char *path, MSBMPImage *image) {
  if (!path || !image) {
    return -1;
  }
  std::vector<uint8_t> bytes;
  if (!read_whole_file(path, bytes)) {
    return -1;
  }
  Cursor in{bytes};
  if (in.u8() != 'B' || in.u8() != 'M') {
    return -1;
  }
  in.u32();  // file size
  in.u32();  // reserved words
  const uint32_t pixelOffset = in.u32();
  const uint32_t headerSize = in.u32();
  const int32_t width = static_cast<int32_t>(in.u32());
  const int32_t height = static_cast<int32_t>(in.u32());
  in.u16();  // planes
  const int depth = static_cast<int>(in.u16());
  const uint32_t compression = in.u32();
  const uint32_t imageSize = in.u32();
  in.u32();  // resolutions
  in.u32();
  uint32_t colours = in.u32();
  in.u32();  // colours important
  if (in.failed || headerSize != kInfoHeaderSize || width < 1 || height < 0 ||
      (depth != 1 && depth != 2 && depth != 4 && depth != 8) || compression > 2 ||
      static_cast<int64_t>(width) * height > kMaxPixels) {
    return -1;
  }
  const uint32_t maxColours = 1u << depth;
  if (colours == 0) {
    colours = maxColours;
  }
  if (colours > maxColours) {
    return -1;
  }
  uint32_t palette[256][3];
  std::memcpy(palette, image->palette, sizeof palette);
  for (uint32_t i = 0; i < colours; ++i) {
    const uint32_t blue = in.u8();
    const uint32_t green = in.u8();
    const uint32_t red = in.u8();
    in.u8();
    palette[i][0] = red;
    palette[i][1] = green;
    palette[i][2] = blue;
  }
  if (in.failed) {
    return -1;
  }
  // The pixels start where the header says when that lies past the palette
  // inside the file (writers may leave a gap), else right after the palette.
  if (pixelOffset > in.pos && pixelOffset < bytes.size()) {
    in.pos = pixelOffset;
  }

  // Bytes of one stored row of plain data: the image size says it with the
  // padding; without it the rows are unpadded.
  const int perByte = 8 / depth;
  const uint32_t packedRow = static_cast<uint32_t>((width + perByte - 1) / perByte);
  uint32_t rowBytes = packedRow;
  if (compression == 0 && imageSize != 0 && height != 0) {
    rowBytes = imageSize / static_cast<uint32_t>(height);
    if (rowBytes < packedRow) {
      return -1;
    }
  }
  // Only width pixels of each row are kept, whatever the stored row's
  // padding: a narrow picture with very wide padded rows stays small.
  const int64_t bufferSize = static_cast<int64_t>(height) * width + 32;
  if (compression == 0 && !in.has(static_cast<size_t>(rowBytes) * height)) {
    return -1;  // the file ends before its pixels
  }
  auto *pixels = static_cast<uint8_t *>(UI_HeapAlloc(static_cast<size_t>(bufferSize)));
  if (!pixels) {
    return -1;
  }
  Decoder d{width, height, depth, pixels, height - 1};
  const bool ok = compression == 0 ? decode_plain(in, d, rowBytes) : decode_rle(in, d);
  if (!ok) {
    UI_HeapFree(pixels);
    return -1;
  }
  UI_HeapFree(image->pixels);
  image->width = width;
  image->height = height;
  image->rowLength = width;
  image->depth = depth;
  image->pixels = pixels;
  std::memcpy(image->palette, palette, sizeof palette);
  return 0;
}

namespace {

void put16(std::vector<uint8_t> &out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

void put32(std::vector<uint8_t> &out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

}  // namespace

PONTAL_API int32_t UI_uidsp_Write_MSBMP_File(const char *path, const MSBMPImage *image) {
  if (!path || !image) {
    return -1;
  }
  const int depth = image->depth;
  if ((depth != 1 && depth != 2 && depth != 4 && depth != 8) || image->width < 1 || image->height < 0 ||
      image->rowLength < 1 || (image->height > 0 && !image->pixels) ||
      static_cast<int64_t>(image->width) * image->height > kMaxPixels) {
    return -1;
  }
  const int perByte = 8 / depth;
  const uint32_t colours = 1u << depth;
  const uint32_t packedRow = static_cast<uint32_t>((image->width + perByte - 1) / perByte);
  const bool bytePerPixel = depth == 8 || image->rowLength >= image->width;
  if (static_cast<uint32_t>(image->rowLength) < packedRow) {
    return -1;  // rows shorter than the picture
  }
  const uint32_t stride = (packedRow + 3) & ~3u;
  const uint32_t imageSize = stride * static_cast<uint32_t>(image->height);
  const uint32_t offset = kFileHeaderSize + kInfoHeaderSize + 4 * colours;

  std::vector<uint8_t> out;
  out.reserve(offset + imageSize);
  out.push_back('B');
  out.push_back('M');
  put32(out, offset + imageSize);
  put32(out, 0);
  put32(out, offset);
  put32(out, kInfoHeaderSize);
  put32(out, static_cast<uint32_t>(image->width));
  put32(out, static_cast<uint32_t>(image->height));
  put16(out, 1);
  put16(out, static_cast<uint32_t>(depth));
  put32(out, 0);
  put32(out, imageSize);
  put32(out, kResolution);
  put32(out, kResolution);
  put32(out, colours);
  put32(out, colours);
  for (uint32_t i = 0; i < colours; ++i) {
    out.push_back(static_cast<uint8_t>(image->palette[i][2]));
    out.push_back(static_cast<uint8_t>(image->palette[i][1]));
    out.push_back(static_cast<uint8_t>(image->palette[i][0]));
    out.push_back(0);
  }
  for (int32_t r = image->height - 1; r >= 0; --r) {
    const uint8_t *src = image->pixels + static_cast<size_t>(r) * image->rowLength;
    const size_t start = out.size();
    out.resize(start + stride, 0);
    uint8_t *dst = out.data() + start;
    if (!bytePerPixel || depth == 8) {
      std::memcpy(dst, src, packedRow);
      continue;
    }
    const uint8_t mask = static_cast<uint8_t>((1u << depth) - 1);
    for (int32_t x = 0; x < image->width; ++x) {
      const int shift = (perByte - 1 - x % perByte) * depth;
      dst[x / perByte] |= static_cast<uint8_t>((src[x] & mask) << shift);
    }
  }

  FILE *f = plat_fopen(path, "wb");
  if (!f) {
    return -1;
  }
  const bool written = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  const bool closed = std::fclose(f) == 0;
  if (!written || !closed) {
    char native[1024];
    if (plat_native_path(path, native, sizeof native)) {
      std::remove(native);
    }
    return -1;
  }
  return 0;
}
