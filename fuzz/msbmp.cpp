// The BMP reader on arbitrary files: a file it accepts gives an image whose
// pixel buffer holds every row; the image is then written back and read
// again, which must give the same pixels.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz_input.h"
#include "pontal/uidsp.h"
#include "pontal/uiheap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const std::string path = fuzzinput::scratch_path(".bmp");
  static const std::string copy = fuzzinput::scratch_path("-copy.bmp");
  if (!fuzzinput::write_input(path, data, size)) return 0;
  MSBMPImage image;
  std::memset(&image, 0, sizeof image);
  if (UI_uidsp_Read_MSBMP_File(path.c_str(), &image) != 0) return 0;
  const size_t bytes = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
  volatile uint8_t sum = 0;
  for (size_t i = 0; i < bytes; ++i) sum = static_cast<uint8_t>(sum + image.pixels[i]);
  if (image.height > 0 && UI_uidsp_Write_MSBMP_File(copy.c_str(), &image) == 0) {
    MSBMPImage back;
    std::memset(&back, 0, sizeof back);
    if (UI_uidsp_Read_MSBMP_File(copy.c_str(), &back) != 0) std::abort();
    const uint8_t mask = static_cast<uint8_t>((1u << image.depth) - 1);
    for (size_t i = 0; i < bytes; ++i) {
      if ((image.pixels[i] & mask) != back.pixels[i]) std::abort();
    }
    UI_HeapFree(back.pixels);
  }
  UI_HeapFree(image.pixels);
  return 0;
}
