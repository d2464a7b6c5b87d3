// Data shared by the NDR benchmarks: the two parameters (1,000,000 32-bit
// integers; 100,000 structures {int32, int16, int16, double}, described
// also as {int32, int16[2], double}), a little
// type-vector writer with the header every vector starts with, and the XDR
// routine of the structure for libtirpc's side.
#ifndef BENCH_RPC_NDR_BENCH_H
#define BENCH_RPC_NDR_BENCH_H

#include <stddef.h>
#include <string.h>

#include <vector>

#include "rpc/ndr/ndrmarsh.h"

#ifdef PONTAL_BENCH_TIRPC
#include <rpc/xdr.h>
#endif

namespace ndrbench {

constexpr unsigned32 kInts = 1000000;
constexpr unsigned32 kStructs = 100000;

struct Record {
  signed32 a;
  signed16 b;
  signed16 c;
  double d;
};

// The record's offsets, then (from kPairOffsets) those of the same record
// read as {int32, int16[2], double}.
const unsigned32 kOffsets[] = {sizeof(Record),      offsetof(Record, a), offsetof(Record, b), offsetof(Record, c),
                               offsetof(Record, d), sizeof(Record),      offsetof(Record, a), offsetof(Record, b),
                               offsetof(Record, d)};
constexpr unsigned32 kPairOffsets = 5;

inline std::vector<signed32> ints() {
  std::vector<signed32> v(kInts);
  for (unsigned32 i = 0; i < kInts; i++) v[i] = static_cast<signed32>(i * 2654435761u);
  return v;
}
inline std::vector<Record> records() {
  std::vector<Record> v(kStructs);
  for (unsigned32 i = 0; i < kStructs; i++)
    v[i] = {static_cast<signed32>(i), static_cast<signed16>(i), static_cast<signed16>(-i), i * 0.5};
  return v;
}

// A little-endian type vector: its header on construction, the interface
// flags word on finish().
struct Vector {
  std::vector<unsigned8> b;
  Vector() {
    word(0xFFFFFFFFu);
    for (unsigned8 x : {1, 0, 0xFF, 0xFF, 3, 0, 1, 0}) byte(x);
    for (int i = 0; i < 7; i++) word(i == 5 ? 4 : 0);
    for (int i = 0; i < 16; i++) byte(0xFF);
    word(0);
  }
  void byte(unsigned8 v) { b.push_back(v); }
  void word(unsigned32 w) {
    while (b.size() % 4) b.push_back(0);
    for (int i = 0; i < 4; i++) b.push_back(static_cast<unsigned8>(w >> (8 * i)));
  }
  // The definition of {int32, int16, int16, double}: its offset.
  unsigned32 record() {
    word(0);
    unsigned32 at = static_cast<unsigned32>(b.size() - 4);
    for (unsigned8 x : {40, 9, 8, 8, 4, 254}) byte(x);
    return at;
  }
  // The same record with its two int16 as one fixed array member: the
  // same bytes on the wire, but a structure holding more than scalars goes
  // member by member through the interpreter's structure walk.
  unsigned32 record_with_pair() {
    while ((b.size() + 1) % 4) byte(0);
    unsigned32 pair = static_cast<unsigned32>(b.size());
    byte(1);
    word(0);
    word(1);
    byte(8);
    word(kPairOffsets);
    unsigned32 at = static_cast<unsigned32>(b.size() - 4);
    byte(40);
    byte(9);
    byte(20);
    byte(0);
    word(0);
    word(pair);
    byte(4);
    byte(254);
    return at;
  }
  std::vector<unsigned8> finish() {
    word(16);
    unsigned32 flags = static_cast<unsigned32>(b.size() - 4);
    memcpy(b.data() + 40, &flags, 4);
    return b;
  }
};

#ifdef PONTAL_BENCH_TIRPC
inline bool_t xdr_record(XDR *x, Record *r) {
  return xdr_int(x, &r->a) && xdr_short(x, &r->b) && xdr_short(x, &r->c) && xdr_double(x, &r->d);
}
#endif

}  // namespace ndrbench

#endif
