// Metafiles: the exact bytes of Windows metafiles and enhanced metafiles
// for the calls a recording DC receives, objects entering and leaving the
// metafile's object table, files on disk, and refusal of data whose sizes
// disagree.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/platform/gdi/canvas.h"

using namespace test_gdi;

namespace {

std::vector<uint8_t> bits_of(HMETAFILE mf) {
  std::vector<uint8_t> out(GetMetaFileBitsEx(mf, 0, nullptr));
  GetMetaFileBitsEx(mf, static_cast<UINT>(out.size()), out.data());
  return out;
}

std::vector<uint8_t> bits_of(HENHMETAFILE emf) {
  std::vector<uint8_t> out(GetEnhMetaFileBits(emf, 0, nullptr));
  GetEnhMetaFileBits(emf, static_cast<UINT>(out.size()), out.data());
  return out;
}

uint32_t u32(const std::vector<uint8_t> &b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

std::string temp_path(const char *name) {
  const char *dir = std::getenv("PONTAL_TEST_TMP");
  std::string d = dir != nullptr ? dir : "/tmp";
  std::string cmd = "mkdir -p '" + d + "'";
  if (std::system(cmd.c_str()) != 0) return "/tmp/" + std::string(name);
  return d + "/" + name;
}

}  // namespace

TEST(Metafile, WindowsMetafileHoldsTheStandardRecordsOfTheCalls) {
  HDC mf = CreateMetaFileA(nullptr);
  ASSERT_NE(mf, nullptr);
  EXPECT_EQ(GetObjectType(mf), static_cast<DWORD>(OBJ_METADC));
  EXPECT_TRUE(Rectangle(mf, 1, 2, 3, 4));
  MoveToEx(mf, 5, 6, nullptr);
  LineTo(mf, 7, 8);
  HMETAFILE h = CloseMetaFile(mf);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GetObjectType(mf), 0u);  // the recording DC is gone
  const std::vector<uint8_t> expected = {
      0x01, 0x00, 0x09, 0x00, 0x00, 0x03, 0x1D, 0x00, 0x00, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x07, 0x00, 0x00, 0x00, 0x1B, 0x04, 0x04, 0x00, 0x03, 0x00, 0x02, 0x00, 0x01, 0x00,  // rectangle
      0x05, 0x00, 0x00, 0x00, 0x14, 0x02, 0x06, 0x00, 0x05, 0x00,                          // move to
      0x05, 0x00, 0x00, 0x00, 0x13, 0x02, 0x08, 0x00, 0x07, 0x00,                          // line to
      0x03, 0x00, 0x00, 0x00, 0x00, 0x00,                                                  // end
  };
  EXPECT_EQ(bits_of(h), expected);
  EXPECT_TRUE(DeleteMetaFile(h));
  EXPECT_FALSE(DeleteMetaFile(h));
}

TEST(Metafile, SelectedObjectsAreCreatedOnceAndDeletedWithTheProgramsObject) {
  HDC mf = CreateMetaFileA(nullptr);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  HGDIOBJ old = SelectObject(mf, pen);
  SelectObject(mf, old);
  SelectObject(mf, pen);  // already in the table: selected by its index
  SelectObject(mf, old);
  ASSERT_TRUE(DeleteObject(pen));
  HMETAFILE h = CloseMetaFile(mf);
  std::vector<uint8_t> b = bits_of(h);
  const std::vector<uint8_t> records = {
      0x08, 0x00, 0x00, 0x00, 0xFA, 0x02, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00,  // pen, index 0
      0x04, 0x00, 0x00, 0x00, 0x2D, 0x01, 0x00, 0x00,                                                  // select 0
      0x08, 0x00, 0x00, 0x00, 0xFA, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // black pen, 1
      0x04, 0x00, 0x00, 0x00, 0x2D, 0x01, 0x01, 0x00,                                                  // select 1
      0x04, 0x00, 0x00, 0x00, 0x2D, 0x01, 0x00, 0x00,                                                  // select 0
      0x04, 0x00, 0x00, 0x00, 0x2D, 0x01, 0x01, 0x00,                                                  // select 1
      0x04, 0x00, 0x00, 0x00, 0xF0, 0x01, 0x00, 0x00,                                                  // delete 0
      0x03, 0x00, 0x00, 0x00, 0x00, 0x00,
  };
  ASSERT_EQ(b.size(), 18 + records.size());
  EXPECT_EQ(std::vector<uint8_t>(b.begin() + 18, b.end()), records);
  EXPECT_EQ(b[12], 8);  // the longest record, in words
  EXPECT_EQ(b[10], 2);  // two object slots
  DeleteMetaFile(h);
}

TEST(Metafile, DiskMetafileIsWrittenAndReadBack) {
  std::string path = temp_path("gdi_test.wmf");
  HDC mf = CreateMetaFileA(path.c_str());
  POINT pts[] = {{0, 0}, {10, 0}, {5, 8}};
  Polygon(mf, pts, 3);
  HMETAFILE h = CloseMetaFile(mf);
  ASSERT_NE(h, nullptr);
  HMETAFILE read = GetMetaFileA(path.c_str());
  ASSERT_NE(read, nullptr);
  std::vector<uint8_t> a = bits_of(h), b = bits_of(read);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a[0], 2);  // a disk metafile
  const uint8_t polygon[] = {0x0A, 0, 0, 0, 0x24, 0x03, 3, 0, 0, 0, 0, 0, 10, 0, 0, 0, 5, 0, 8, 0};
  EXPECT_EQ(std::memcmp(a.data() + 18, polygon, sizeof polygon), 0);
  DeleteMetaFile(h);
  DeleteMetaFile(read);
  std::remove(path.c_str());
}

TEST(Metafile, MetafileDataWhoseSizesDisagreeIsRefused) {
  HDC mf = CreateMetaFileA(nullptr);
  LineTo(mf, 3, 3);
  HMETAFILE h = CloseMetaFile(mf);
  std::vector<uint8_t> b = bits_of(h);
  HMETAFILE copy = SetMetaFileBitsEx(static_cast<UINT>(b.size()), b.data());
  EXPECT_NE(copy, nullptr);
  DeleteMetaFile(copy);
  EXPECT_EQ(SetMetaFileBitsEx(static_cast<UINT>(b.size() - 2), b.data()), nullptr);  // truncated
  std::vector<uint8_t> bad = b;
  bad[18] = 0x40;  // a record longer than the file
  EXPECT_EQ(SetMetaFileBitsEx(static_cast<UINT>(bad.size()), bad.data()), nullptr);
  bad = b;
  bad[2] = 8;  // wrong header size
  EXPECT_EQ(SetMetaFileBitsEx(static_cast<UINT>(bad.size()), bad.data()), nullptr);
  EXPECT_EQ(SetMetaFileBitsEx(4, nullptr), nullptr);
  DeleteMetaFile(h);
}

TEST(Metafile, EnhancedMetafileHasItsHeaderRecordsAndEnd) {
  RECT frame{0, 0, 1000, 500};
  HDC emf = CreateEnhMetaFileA(nullptr, nullptr, &frame, "Picture");
  ASSERT_NE(emf, nullptr);
  EXPECT_EQ(GetObjectType(emf), static_cast<DWORD>(OBJ_ENHMETADC));
  Rectangle(emf, 1, 2, 3, 4);
  HENHMETAFILE h = CloseEnhMetaFile(emf);
  ASSERT_NE(h, nullptr);
  std::vector<uint8_t> b = bits_of(h);
  ASSERT_GE(b.size(), 108u);
  EXPECT_EQ(u32(b, 0), static_cast<uint32_t>(EMR_HEADER));
  EXPECT_EQ(u32(b, 40), static_cast<uint32_t>(ENHMETA_SIGNATURE));
  EXPECT_EQ(u32(b, 44), 0x10000u);
  EXPECT_EQ(u32(b, 48), b.size());  // nBytes
  EXPECT_EQ(u32(b, 52), 3u);        // header, rectangle, end
  // Bounds: the rectangle's pixels, inclusive; frame as given.
  EXPECT_EQ(u32(b, 8), 1u);
  EXPECT_EQ(u32(b, 12), 2u);
  EXPECT_EQ(u32(b, 16), 2u);
  EXPECT_EQ(u32(b, 20), 3u);
  EXPECT_EQ(u32(b, 32), 1000u);
  // Description: "Picture\0\0" in UTF-16 right behind the 108-byte header.
  EXPECT_EQ(u32(b, 60), 9u);
  EXPECT_EQ(u32(b, 64), 108u);
  EXPECT_EQ(b[108], 'P');
  EXPECT_EQ(b[110], 'i');
  EXPECT_EQ(b[122], 0);
  EXPECT_EQ(b[124], 0);
  size_t header = u32(b, 4);
  const std::vector<uint8_t> rest = {
      43, 0, 0, 0, 24, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0,  // EMR_RECTANGLE
      14, 0, 0, 0, 20, 0, 0, 0, 0, 0, 0, 0, 16, 0, 0, 0, 20, 0, 0, 0,            // EMR_EOF
  };
  EXPECT_EQ(std::vector<uint8_t>(b.begin() + static_cast<ptrdiff_t>(header), b.end()), rest);
  ENHMETAHEADER eh{};
  ASSERT_EQ(GetEnhMetaFileHeader(h, sizeof eh, &eh), sizeof eh);
  EXPECT_EQ(eh.nRecords, 3u);
  HENHMETAFILE copy = SetEnhMetaFileBits(static_cast<UINT>(b.size()), b.data());
  EXPECT_NE(copy, nullptr);
  EXPECT_EQ(SetEnhMetaFileBits(static_cast<UINT>(b.size() - 4), b.data()), nullptr);
  DeleteEnhMetaFile(copy);
  DeleteEnhMetaFile(h);
}

TEST(Metafile, EnhancedMetafileUsesStockIndexesAndShortPointRecords) {
  HDC emf = CreateEnhMetaFileA(nullptr, nullptr, nullptr, nullptr);
  SelectObject(emf, GetStockObject(NULL_BRUSH));
  POINT pts[] = {{1, 1}, {4, 1}};
  Polyline(emf, pts, 2);
  // Text in an enhanced metafile can still be measured: the screen stands in.
  SIZE sz{};
  EXPECT_TRUE(GetTextExtentPoint32A(emf, "abc", 3, &sz));
  EXPECT_GT(sz.cx, 0);
  HENHMETAFILE h = CloseEnhMetaFile(emf);
  std::vector<uint8_t> b = bits_of(h);
  size_t at = u32(b, 4);
  EXPECT_EQ(u32(b, at), static_cast<uint32_t>(EMR_SELECTOBJECT));
  EXPECT_EQ(u32(b, at + 8), 0x80000000u | NULL_BRUSH);
  at += u32(b, at + 4);
  EXPECT_EQ(u32(b, at), static_cast<uint32_t>(EMR_POLYLINE16));
  EXPECT_EQ(u32(b, at + 4), 8u + 16 + 4 + 2 * 4);
  EXPECT_EQ(u32(b, at + 24), 2u);  // points
  EXPECT_EQ(b[at + 28], 1);
  EXPECT_EQ(b[at + 32], 4);
  DeleteEnhMetaFile(h);
}

TEST(Metafile, PartialScansAreRecordedAsAPictureOfJustThoseRows) {
  struct {
    BITMAPINFOHEADER h;
  } info{{sizeof(BITMAPINFOHEADER), 2, 100, 1, 24, BI_RGB, 0, 0, 0, 0, 0}};
  uint8_t two_rows[16] = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
  HDC mf = CreateMetaFileA(nullptr);
  EXPECT_EQ(SetDIBitsToDevice(mf, 0, 0, 2, 100, 0, 0, 50, 2, two_rows, reinterpret_cast<BITMAPINFO *>(&info),
                              DIB_RGB_COLORS), 2);
  HMETAFILE h = CloseMetaFile(mf);
  std::vector<uint8_t> b = bits_of(h);
  // The one record: 3 + 2 + 1 + 8 words of arguments, the 40-byte header
  // with a height of 2, and the 16 bytes of the two rows.
  ASSERT_EQ(u32(b, 18), 3u + 2 + 1 + 8 + 20 + 8);
  EXPECT_EQ(b[22], 0x43);  // META_STRETCHDIB
  EXPECT_EQ(u32(b, 18 + 6 + 4 + 2 + 16 + 8), 2u);  // biHeight
  EXPECT_EQ(std::memcmp(b.data() + 18 + 6 + 22 + 40, two_rows, 16), 0);
  DeleteMetaFile(h);
}
