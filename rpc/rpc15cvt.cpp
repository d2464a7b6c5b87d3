// The version-1.5 text conversion and block copy. Its EBCDIC-to-ASCII table
// is the marshalling runtime's except that EBCDIC 0x6A becomes 0x1A, as
// version-1.5 peers expect.
#include <string.h>

#include "rpc/ndr/stubchar.h"
#include "rpc/rpc15.h"

namespace {

unsigned32 CharRep(rpc_$drep_t drep) { return (drep >> 4) & 0xFu; }

unsigned8 EbcdicToAscii(unsigned8 c) { return c == 0x6A ? 0x1A : ndr_g_ebcdic_to_ascii[c]; }

}  // namespace

extern "C" {

void rpc_$cvt_string(rpc_$drep_t source_drep, rpc_$drep_t target_drep, const unsigned char *source,
                     unsigned char *target) {
  if (CharRep(source_drep) == CharRep(target_drep)) {
    memmove(target, source, strlen(reinterpret_cast<const char *>(source)) + 1);
    return;
  }
  const bool to_ascii = CharRep(target_drep) == 0;
  for (size_t i = 0;; i++) {
    const unsigned8 c = source[i];
    target[i] = to_ascii ? EbcdicToAscii(c) : ndr_g_ascii_to_ebcdic[c];
    if (c == 0) break;
  }
}

void rpc_$block_copy(const void *source, void *target, unsigned32 length) { memmove(target, source, length); }

}  // extern "C"
