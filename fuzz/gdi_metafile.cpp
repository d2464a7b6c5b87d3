// Metafile data from arbitrary bytes: both metafile kinds are checked on
// the way in (sizes that disagree with the data are refused) and, when
// accepted, read back byte for byte.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/windows.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > (1u << 20)) return 0;
  UINT n = static_cast<UINT>(size);
  if (HMETAFILE wmf = SetMetaFileBitsEx(n, data)) {
    std::vector<uint8_t> back(GetMetaFileBitsEx(wmf, 0, nullptr));
    if (back.size() != size || GetMetaFileBitsEx(wmf, n, back.data()) != n || std::memcmp(back.data(), data, size) != 0)
      std::abort();
    DeleteMetaFile(wmf);
  }
  if (HENHMETAFILE emf = SetEnhMetaFileBits(n, data)) {
    std::vector<uint8_t> back(GetEnhMetaFileBits(emf, 0, nullptr));
    if (back.size() != size || GetEnhMetaFileBits(emf, n, back.data()) != n || std::memcmp(back.data(), data, size) != 0)
      std::abort();
    ENHMETAHEADER h{};
    GetEnhMetaFileHeader(emf, sizeof h, &h);
    DeleteEnhMetaFile(emf);
  }
  return 0;
}
