// Run-length coder and decoder of persistence image bodies. Runs of three
// or more equal bytes become repeat pieces of at most 126 bytes; everything
// else becomes literal pieces of at most 126 bytes, a literal taking each
// byte that differs from the one before it. The piece sizes keep images
// byte-identical to those other writers of the format produce.
#include "pontal/draw/persistrle.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t kChunk = 8192;
constexpr size_t kMaxPiece = 126;

struct Output {
  uint8_t *at;
  size_t capacity;
  size_t used = 0;

  bool Repeat(size_t count, uint8_t value) {
    if (capacity - used < 2) return false;
    at[used++] = static_cast<uint8_t>(257 - count);
    at[used++] = value;
    return true;
  }
  bool Literal(const uint8_t *bytes, size_t count) {
    if (capacity - used < count + 1) return false;
    at[used++] = static_cast<uint8_t>(count - 1);
    std::memcpy(at + used, bytes, count);
    used += count;
    return true;
  }
};

bool EncodeChunk(const uint8_t *in, size_t size, Output &out) {
  size_t pos = 0;
  while (pos < size) {
    size_t run = 1;
    while (pos + run < size && in[pos + run] == in[pos]) ++run;
    if (run >= 3) {
      size_t left = run;
      for (; left >= 3; left -= std::min(left, kMaxPiece))
        if (!out.Repeat(std::min(left, kMaxPiece), in[pos])) return false;
      // A remainder of two is a repeat piece, of one a literal piece.
      if (left == 2 && !out.Repeat(2, in[pos])) return false;
      if (left == 1 && !out.Literal(in + pos, 1)) return false;
      pos += run;
      continue;
    }
    size_t end = pos + run;
    while (end < size && in[end] != in[end - 1]) ++end;
    for (size_t at = pos; at < end; at += kMaxPiece)
      if (!out.Literal(in + at, std::min(end - at, kMaxPiece))) return false;
    pos = end;
  }
  return true;
}

}  // namespace

int64_t UIP_PersistEncode(const uint8_t *in, size_t size, uint8_t *out, size_t capacity) {
  Output o{out, capacity};
  for (size_t at = 0; at < size; at += kChunk)
    if (!EncodeChunk(in + at, std::min(size - at, kChunk), o)) return -1;
  return static_cast<int64_t>(o.used);
}

int64_t UIP_PersistDecode(const uint8_t *in, size_t size, uint8_t *out, size_t capacity) {
  size_t pos = 0, used = 0;
  while (pos < size) {
    const uint8_t h = in[pos++];
    if (h < 128) {
      const size_t count = size_t{h} + 1;
      if (size - pos < count || capacity - used < count) return -1;
      std::memcpy(out + used, in + pos, count);
      pos += count;
      used += count;
    } else {
      const size_t count = 257 - size_t{h};
      if (pos == size || capacity - used < count) return -1;
      std::memset(out + used, in[pos++], count);
      used += count;
    }
  }
  return static_cast<int64_t>(used);
}
