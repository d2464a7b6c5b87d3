// Floating-point conversion into IEEE. Every source value is unpacked into
// one internal form (sign, class, binary exponent of a fraction in [0.5, 1)
// with its leading bit explicit at the top of 128 bits), rounded once at the
// precision its result has (a subnormal result at its own), and packed.
#include "rpc/ndr/ndrcvt.h"

#include <string.h>

#include <cstdint>

#include "rpc/exc_handling.h"

namespace {

using u128 = unsigned __int128;

enum Class { kNormal, kZero, kInvalid };

struct Unpacked {
  bool sign;
  Class cls;
  int32_t exponent;  // value = fraction * 2^exponent
  u128 fraction;     // leading bit at bit 127
};

// IEEE layout of one precision.
struct Ieee {
  int bytes;
  int precision;  // with the leading bit
  int bias;
  uint64_t max_finite, infinity, invalid;
};
constexpr Ieee kSingle = {4, 24, 127, 0x7F7FFFFFull, 0x7F800000ull, 0x7FBFFFFFull};
constexpr Ieee kDouble = {8, 53, 1023, 0x7FEFFFFFFFFFFFFFull, 0x7FF0000000000000ull, 0x7FF7FFFFFFFFFFFFull};

uint64_t sign_bit(const Ieee &f) { return 1ull << (8 * f.bytes - 1); }

// Checks the options word and gives its rounding value (0 taken as 1).
unsigned32 rounding_of(unsigned32 options) {
  unsigned32 r = options & ~(NDR_CVT_BIG_ENDIAN | NDR_CVT_RAISE_UNDERFLOW);
  switch (r) {
    case 0: return NDR_CVT_ROUND_NEAREST;
    case NDR_CVT_ROUND_NEAREST: case NDR_CVT_TRUNCATE: case NDR_CVT_ROUND_UP: case NDR_CVT_ROUND_DOWN:
    case NDR_CVT_ROUND_HALF_AWAY: return r;
    default: exc_raise(&exc_e_aritherr);
  }
}

void store(uint64_t bits, const Ieee &f, unsigned32 options, void *to) {
  unsigned8 *out = static_cast<unsigned8 *>(to);
  bool big = (options & NDR_CVT_BIG_ENDIAN) != 0;
  for (int i = 0; i < f.bytes; i++) {
    int shift = big ? 8 * (f.bytes - 1 - i) : 8 * i;
    out[i] = static_cast<unsigned8>(bits >> shift);
  }
}

// Rounds and packs; raises after writing when the result overflows,
// underflows under option 64, or the source was invalid.
void pack(const Unpacked &v, const Ieee &f, unsigned32 options, void *to) {
  unsigned32 rounding = rounding_of(options);
  uint64_t sign = v.sign ? sign_bit(f) : 0;
  if (v.cls == kZero) return store(sign, f, options, to);
  if (v.cls == kInvalid) {
    store(f.invalid, f, options, to);
    exc_raise(&exc_e_aritherr);
  }
  const int32_t e_min = 2 - f.bias;                    // exponent of the smallest normal
  const int32_t q_min = e_min - f.precision;           // exponent of the subnormal unit
  // Bits kept: the precision, fewer below the normal range.
  int32_t keep = v.exponent >= e_min ? f.precision : v.exponent - q_min;
  uint64_t kept;
  bool first, sticky;
  if (keep < 0) {  // less than half the smallest subnormal
    kept = 0;
    first = false;
    sticky = true;
    keep = 0;
  } else {
    kept = keep == 0 ? 0 : static_cast<uint64_t>(v.fraction >> (128 - keep));
    u128 rest = keep == 0 ? v.fraction : v.fraction << keep;
    first = (rest >> 127) != 0;
    sticky = (rest << 1) != 0;
  }
  int32_t q = v.exponent >= e_min ? v.exponent - keep : q_min;  // exponent of the kept unit
  bool up = false;
  switch (rounding) {
    case NDR_CVT_ROUND_NEAREST: up = first && (sticky || (kept & 1)); break;
    case NDR_CVT_ROUND_UP: up = !v.sign && (first || sticky); break;
    case NDR_CVT_ROUND_DOWN: up = v.sign && (first || sticky); break;
    case NDR_CVT_ROUND_HALF_AWAY: up = first; break;
    default: break;
  }
  if (up) kept++;
  const uint64_t hidden = 1ull << (f.precision - 1);
  if (kept == hidden << 1) {  // the carry made the fraction one half again
    kept = hidden;
    q++;
  }
  if (kept == 0) {
    store(sign, f, options, to);
    if (options & NDR_CVT_RAISE_UNDERFLOW) exc_raise(&exc_e_fltund);
    return;
  }
  if (kept < hidden) return store(sign | kept, f, options, to);  // subnormal
  int64_t biased = static_cast<int64_t>(q) + f.precision - 1 + f.bias;
  if (biased > 2 * f.bias) {
    uint64_t bits = f.infinity;
    if (rounding == NDR_CVT_TRUNCATE || (rounding == NDR_CVT_ROUND_UP && v.sign) ||
        (rounding == NDR_CVT_ROUND_DOWN && !v.sign))
      bits = f.max_finite;
    store(sign | bits, f, options, to);
    exc_raise(&exc_e_fltovf);
  }
  store(sign | (static_cast<uint64_t>(biased) << (f.precision - 1)) | (kept & (hidden - 1)), f, options, to);
}

uint64_t be_bytes(const void *from, int n) {
  const unsigned8 *p = static_cast<const unsigned8 *>(from);
  uint64_t v = 0;
  for (int i = 0; i < n; i++) v = v << 8 | p[i];
  return v;
}
unsigned32 le_word16(const unsigned8 *p) { return static_cast<unsigned32>(p[0] | p[1] << 8); }

Unpacked normal(bool sign, int32_t exponent, uint64_t fraction, int bits) {
  return {sign, kNormal, exponent, static_cast<u128>(fraction) << (128 - bits)};
}
Unpacked special(bool sign, Class cls) { return {sign, cls, 0, 0}; }

// VAX F and G: 16-bit words, each little-endian, the first holding sign and
// exponent; the leading fraction bit is hidden.
Unpacked unpack_vax(const void *from, int exponent_bits, int fraction_bits) {
  const unsigned8 *p = static_cast<const unsigned8 *>(from);
  unsigned32 w0 = le_word16(p);
  bool sign = (w0 & 0x8000) != 0;
  int low_bits = 15 - exponent_bits;  // fraction bits in the first word
  unsigned32 exponent = (w0 >> low_bits) & ((1u << exponent_bits) - 1);
  if (exponent == 0) return special(sign, sign ? kInvalid : kZero);
  uint64_t fraction = w0 & ((1u << low_bits) - 1);
  for (int i = 1; i < (fraction_bits - low_bits) / 16 + 1; i++) fraction = fraction << 16 | le_word16(p + 2 * i);
  int32_t excess = 1 << (exponent_bits - 1);
  return normal(sign, static_cast<int32_t>(exponent) - excess, fraction | 1ull << fraction_bits, fraction_bits + 1);
}

Unpacked unpack_cray(const void *from) {
  uint64_t v = be_bytes(from, 8);
  bool sign = (v >> 63) != 0;
  if ((v << 1) == 0) return special(sign, kZero);
  unsigned32 exponent = static_cast<unsigned32>(v >> 48) & 0x7FFF;
  uint64_t fraction = v & 0xFFFFFFFFFFFFull;
  if (exponent < 0x2000 || exponent > 0x5FFF || !(fraction >> 47)) return special(sign, kInvalid);
  return normal(sign, static_cast<int32_t>(exponent) - 0x4000, fraction, 48);
}

// Base 16: a 7-bit exponent of 16 (excess 64) and a fraction whose leading
// hexadecimal digit is not 0; up to three shifts bring a bit to the top.
Unpacked unpack_b16(const void *from, int bytes) {
  uint64_t v = be_bytes(from, bytes);
  int fraction_bits = 8 * bytes - 8;
  bool sign = (v >> (8 * bytes - 1)) != 0;
  uint64_t rest = v & ((1ull << (8 * bytes - 1)) - 1);
  if (rest == 0) return special(sign, kZero);
  uint64_t fraction = v & ((1ull << fraction_bits) - 1);
  int32_t exponent = static_cast<int32_t>(rest >> fraction_bits) - 64;
  if ((fraction >> (fraction_bits - 4)) == 0) return special(sign, kInvalid);
  int32_t binary = 4 * exponent;
  while (!(fraction >> (fraction_bits - 1))) {
    fraction <<= 1;
    binary--;
  }
  return normal(sign, binary, fraction, fraction_bits);
}

void copy_reversed(const void *from, void *to, int n) {
  const unsigned8 *s = static_cast<const unsigned8 *>(from);
  unsigned8 tmp[8];
  for (int i = 0; i < n; i++) tmp[i] = s[n - 1 - i];
  memcpy(to, tmp, static_cast<size_t>(n));
}

// The shared entry: byte preparation by the sender's format, then its
// converter. Every converter but VAX's reads big-endian order; VAX's reads
// the VAX word order, so a big-endian sender's 4-byte halves are reversed.
void convert(rpc_ndr_format_t source, rpc_ndr_format_t destination, const void *from, void *to, const Ieee &f) {
  const int n = f.bytes;
  if (destination.float_rep != NDR_C_FLOAT_IEEE) exc_raise(&exc_e_aritherr);
  bool dest_big = destination.int_rep != NDR_C_INT_LITTLE_ENDIAN;
  bool source_big = source.int_rep != NDR_C_INT_LITTLE_ENDIAN;
  unsigned32 options = dest_big ? NDR_CVT_BIG_ENDIAN : 0;
  unsigned8 in[8];
  switch (source.float_rep) {
    case NDR_C_FLOAT_IEEE:
      if (source_big == dest_big) memcpy(to, from, static_cast<size_t>(n));
      else copy_reversed(from, to, n);
      return;
    case NDR_C_FLOAT_VAX:
      memcpy(in, from, static_cast<size_t>(n));
      if (source_big)
        for (int h = 0; h < n; h += 4) copy_reversed(in + h, in + h, 4);
      return n == 4 ? rpc__cvt_vax_f_to_ieee_single(in, options, to) : rpc__cvt_vax_g_to_ieee_double(in, options, to);
    case NDR_C_FLOAT_CRAY:
      if (n == 4) {  // a 4-byte Cray value has no format of its own: it is copied
        if (source_big == dest_big) memcpy(to, from, 4);
        else copy_reversed(from, to, 4);
        return;
      }
      if (source_big) memcpy(in, from, 8);
      else copy_reversed(from, in, 8);
      return rpc__cvt_cray_to_ieee_double(in, options, to);
    case NDR_C_FLOAT_IBM:
      if (source_big) memcpy(in, from, static_cast<size_t>(n));
      else copy_reversed(from, in, n);
      return n == 4 ? rpc__cvt_b16_single_to_ieee(in, options, to) : rpc__cvt_b16_double_to_ieee(in, options, to);
    default:  // no such format: the value means nothing here
      store(f.invalid, f, options, to);
      exc_raise(&exc_e_aritherr);
  }
}

}  // namespace

void rpc__cvt_float_single(rpc_ndr_format_t source, rpc_ndr_format_t destination, const void *from, void *to) {
  convert(source, destination, from, to, kSingle);
}
void rpc__cvt_float_double(rpc_ndr_format_t source, rpc_ndr_format_t destination, const void *from, void *to) {
  convert(source, destination, from, to, kDouble);
}

void rpc__cvt_vax_f_to_ieee_single(const void *from, unsigned32 options, void *to) {
  rounding_of(options);
  pack(unpack_vax(from, 8, 23), kSingle, options, to);
}
void rpc__cvt_vax_g_to_ieee_double(const void *from, unsigned32 options, void *to) {
  rounding_of(options);
  pack(unpack_vax(from, 11, 52), kDouble, options, to);
}
void rpc__cvt_cray_to_ieee_double(const void *from, unsigned32 options, void *to) {
  rounding_of(options);
  pack(unpack_cray(from), kDouble, options, to);
}
void rpc__cvt_cray_to_ieee_single(const void *from, unsigned32 options, void *to) {
  rounding_of(options);
  pack(unpack_cray(from), kSingle, options, to);
}
void rpc__cvt_cray_to_ieee_single_be(const void *from, void *to) {
  rpc__cvt_cray_to_ieee_single(from, NDR_CVT_BIG_ENDIAN, static_cast<unsigned8 *>(to) + 4);
}
void rpc__cvt_b16_single_to_ieee(const void *from, unsigned32 options, void *to) {
  rounding_of(options);
  pack(unpack_b16(from, 4), kSingle, options, to);
}
void rpc__cvt_b16_double_to_ieee(const void *from, unsigned32 options, void *to) {
  rounding_of(options);
  pack(unpack_b16(from, 8), kDouble, options, to);
}
