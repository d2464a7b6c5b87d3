// The run-length coding of persistence image bodies. Coded data is a
// sequence of pieces, each a header byte h and then: for h 0 to 127, h + 1
// bytes copied as they are; for h 128 to 255, one byte repeated 257 - h
// times. The coder works on chunks of 8192 bytes, no piece spanning two.
#ifndef PONTAL_DRAW_PERSISTRLE_H
#define PONTAL_DRAW_PERSISTRLE_H

#include <cstddef>
#include <cstdint>

// Codes size bytes of in into out (capacity bytes): the coded length, or -1
// when out is too small. A capacity of twice size always suffices.
int64_t UIP_PersistEncode(const uint8_t *in, size_t size, uint8_t *out, size_t capacity);
// Decodes size bytes of in into out (capacity bytes): the decoded length,
// or -1 when a piece would reach past out or past the end of in.
int64_t UIP_PersistDecode(const uint8_t *in, size_t size, uint8_t *out, size_t capacity);

#endif
