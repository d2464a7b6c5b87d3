// Floating-point conversion into IEEE: the listed byte patterns, and every
// converter and rounding option against a reference that forms the exact
// value (an integer fraction and an exponent) and rounds it itself with the
// processor's own IEEE rounding.
#include <fenv.h>
#include <math.h>
#include <string.h>

#include <cstdint>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "rpc/exc_handling.h"
#include "rpc/ndr/ndrcvt.h"
#include "tests/rpc/ndr/ndr_fixture.h"

namespace {

constexpr unsigned32 kArith = 0x177db011, kOverflow = 0x177db018, kUnderflow = 0x177db01a;

using ndrtest::raised_by;

uint64_t le_value(const unsigned8 *p, int n) {
  uint64_t v = 0;
  for (int i = n - 1; i >= 0; i--) v = v << 8 | p[i];
  return v;
}
std::vector<unsigned8> be_bytes(uint64_t v, int n) {
  std::vector<unsigned8> b(static_cast<size_t>(n));
  for (int i = 0; i < n; i++) b[static_cast<size_t>(i)] = static_cast<unsigned8>(v >> (8 * (n - 1 - i)));
  return b;
}
// VAX order: 16-bit words, each little-endian, most significant word first.
std::vector<unsigned8> vax_bytes(uint64_t v, int n) {
  std::vector<unsigned8> b(static_cast<size_t>(n));
  for (int w = 0; w < n / 2; w++) {
    unsigned32 word = static_cast<unsigned32>(v >> (8 * (n - 2 - 2 * w))) & 0xFFFF;
    b[static_cast<size_t>(2 * w)] = static_cast<unsigned8>(word);
    b[static_cast<size_t>(2 * w + 1)] = static_cast<unsigned8>(word >> 8);
  }
  return b;
}

using Converter = void (*)(const void *, unsigned32, void *);

struct Result {
  uint64_t bits;
  unsigned32 status;
};
Result run(Converter cvt, const std::vector<unsigned8> &src, unsigned32 options, int out_bytes) {
  unsigned8 out[8] = {};
  const unsigned8 *s = src.data();
  unsigned8 *o = out;
  unsigned32 st = raised_by([&] { cvt(s, options, o); });
  uint64_t bits = 0;
  if (options & NDR_CVT_BIG_ENDIAN)
    for (int i = 0; i < out_bytes; i++) bits = bits << 8 | out[i];
  else
    bits = le_value(out, out_bytes);
  return {bits, st};
}

TEST(FloatConvert, ListedValues) {
  struct Case {
    const char *what;
    Converter cvt;
    std::vector<unsigned8> src;
    unsigned32 options;
    uint64_t bits;
    unsigned32 status;
  };
  const Case cases[] = {
      {"VAX F 1.0", rpc__cvt_vax_f_to_ieee_single, {0x80, 0x40, 0, 0}, 0, 0x3F800000, 0},
      {"VAX F exponent 0, sign clear: zero", rpc__cvt_vax_f_to_ieee_single, {0x12, 0x00, 0x34, 0x56}, 0, 0, 0},
      {"VAX F exponent 0, sign set: reserved", rpc__cvt_vax_f_to_ieee_single, {0x00, 0x80, 0, 0}, 0, 0x7FBFFFFF, kArith},
      {"VAX G 1.0", rpc__cvt_vax_g_to_ieee_double, {0x10, 0x40, 0, 0, 0, 0, 0, 0}, 0, 0x3FF0000000000000, 0},
      {"VAX G reserved", rpc__cvt_vax_g_to_ieee_double, {0x00, 0x80, 0, 0, 0, 0, 0, 0}, 0, 0x7FF7FFFFFFFFFFFF, kArith},
      {"base 16 1.0", rpc__cvt_b16_single_to_ieee, {0x41, 0x10, 0, 0}, 0, 0x3F800000, 0},
      {"base 16 leading digit 0", rpc__cvt_b16_single_to_ieee, {0x40, 0x08, 0, 0}, 0, 0x7FBFFFFF, kArith},
      {"base 16 zero fraction, exponent set", rpc__cvt_b16_single_to_ieee, {0x41, 0, 0, 0}, 0, 0x7FBFFFFF, kArith},
      {"base 16 largest overflows", rpc__cvt_b16_single_to_ieee, {0x7F, 0xFF, 0xFF, 0xFF}, 0, 0x7F800000, kOverflow},
      {"base 16 negative zero", rpc__cvt_b16_single_to_ieee, {0x80, 0, 0, 0}, 0, 0x80000000, 0},
      {"base 16 exponent field 0: zero, quietly", rpc__cvt_b16_single_to_ieee, {0x00, 0x10, 0, 0}, 0, 0, 0},
      {"... and with option 64 the underflow", rpc__cvt_b16_single_to_ieee, {0x80, 0x10, 0, 0}, 64, 0x80000000,
       kUnderflow},
      {"base 16 double 1.0", rpc__cvt_b16_double_to_ieee, {0x41, 0x10, 0, 0, 0, 0, 0, 0}, 0, 0x3FF0000000000000, 0},
      {"Cray 1.0", rpc__cvt_cray_to_ieee_double, {0x40, 0x01, 0x80, 0, 0, 0, 0, 0}, 0, 0x3FF0000000000000, 0},
      {"Cray -0.5 single", rpc__cvt_cray_to_ieee_single, {0xC0, 0x00, 0x80, 0, 0, 0, 0, 0}, 0, 0xBF000000, 0},
      {"Cray negative zero", rpc__cvt_cray_to_ieee_double, {0x80, 0, 0, 0, 0, 0, 0, 0}, 0, 0x8000000000000000, 0},
      {"Cray leading bit clear", rpc__cvt_cray_to_ieee_double, {0x40, 0x01, 0x40, 0, 0, 0, 0, 0}, 0,
       0x7FF7FFFFFFFFFFFF, kArith},
      {"Cray exponent below range", rpc__cvt_cray_to_ieee_double, {0x1F, 0xFF, 0x80, 0, 0, 0, 0, 0}, 0,
       0x7FF7FFFFFFFFFFFF, kArith},
      {"Cray exponent above range", rpc__cvt_cray_to_ieee_double, {0x60, 0x00, 0x80, 0, 0, 0, 0, 0}, 0,
       0x7FF7FFFFFFFFFFFF, kArith},
      {"Cray overflow under truncation", rpc__cvt_cray_to_ieee_double, {0x44, 0x01, 0x80, 0, 0, 0, 0, 0}, 2,
       0x7FEFFFFFFFFFFFFF, kOverflow},
      {"option 32 writes big-endian", rpc__cvt_vax_f_to_ieee_single, {0x80, 0x40, 0, 0}, 32, 0x3F800000, 0},
      {"options 1 + 2 refused", rpc__cvt_vax_f_to_ieee_single, {0x80, 0x40, 0, 0}, 3, 0, kArith},
      {"option 128 refused", rpc__cvt_b16_single_to_ieee, {0x41, 0x10, 0, 0}, 128, 0, kArith},
      {"options 4 + 8 + 32 refused", rpc__cvt_cray_to_ieee_double, {0x40, 0x01, 0x80, 0, 0, 0, 0, 0}, 44, 0, kArith},
  };
  for (const Case &c : cases) {
    bool dbl = c.cvt == rpc__cvt_vax_g_to_ieee_double || c.cvt == rpc__cvt_b16_double_to_ieee ||
               c.cvt == rpc__cvt_cray_to_ieee_double;
    Result r = run(c.cvt, c.src, c.options, dbl ? 8 : 4);
    EXPECT_EQ(r.bits, c.bits) << c.what;
    EXPECT_EQ(r.status, c.status) << c.what;
  }
  // The 8-byte form writes the big-endian single into its second half.
  unsigned8 out[8] = {0xEE, 0xEE, 0xEE, 0xEE, 0, 0, 0, 0};
  const unsigned8 cray_one[8] = {0x40, 0x01, 0x80, 0, 0, 0, 0, 0};
  rpc__cvt_cray_to_ieee_single_be(cray_one, out);
  const unsigned8 want[8] = {0xEE, 0xEE, 0xEE, 0xEE, 0x3F, 0x80, 0, 0};
  EXPECT_EQ(memcmp(out, want, 8), 0);
}

// ---- The reference ----

// value = (sign ? -1 : 1) * m * 2^x, rounded by the processor in the mode
// the option names; half away from zero between the truncated result and
// its neighbour away from zero.
struct Expect {
  uint64_t bits;
  unsigned32 status;
};
template <typename F, typename U>
Expect reference(bool sign, uint64_t m, int x, unsigned32 rounding, bool raise_underflow) {
  long double exact = ldexpl(static_cast<long double>(m), x);
  if (sign) exact = -exact;
  const int modes[] = {FE_TONEAREST, FE_TONEAREST, FE_TOWARDZERO, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO};
  int index = rounding == 0 ? 0 : rounding == 1 ? 1 : rounding == 2 ? 2 : rounding == 4 ? 3 : rounding == 8 ? 4 : 5;
  int saved = fegetround();
  fesetround(modes[index]);
  feclearexcept(FE_ALL_EXCEPT);
  volatile long double in = exact;
  volatile F out = static_cast<F>(in);
  bool overflow = fetestexcept(FE_OVERFLOW) != 0;
  fesetround(saved);
  F result = out;
  if (rounding == NDR_CVT_ROUND_HALF_AWAY && static_cast<long double>(result) != exact) {
    long double away = nextafterl(static_cast<long double>(result), sign ? -INFINITY : INFINITY);
    F away_f = static_cast<F>(away);
    long double next = static_cast<long double>(nextafter(result, sign ? -INFINITY : INFINITY));
    (void)away_f;
    if (isinf(next)) next = copysignl(ldexpl(1.0L, std::numeric_limits<F>::max_exponent), exact);
    long double mid = (static_cast<long double>(result) + next) / 2;
    if (fabsl(exact) >= fabsl(mid)) {
      result = nextafter(result, sign ? -INFINITY : INFINITY);
      overflow = isinf(result);
    }
  }
  U bits;
  memcpy(&bits, &result, sizeof bits);
  unsigned32 status = 0;
  if (overflow) status = kOverflow;
  else if (result == 0 && m != 0 && raise_underflow) status = kUnderflow;
  return {bits, status};
}

// A deterministic generator, so a failure repeats.
struct Lcg {
  uint64_t s;
  uint64_t next() {
    s = s * 6364136223846793005ull + 1442695040888963407ull;
    return s ^ (s >> 29);
  }
  uint64_t below(uint64_t n) { return next() % n; }
};

// A fraction of `bits` bits whose low part is a tie, just below one, just
// above one or arbitrary, at a random position: with every position tried,
// each converter's discarded part meets each pattern.
uint64_t fraction_pattern(Lcg &g, int bits) {
  uint64_t mask = bits == 64 ? ~0ull : (1ull << bits) - 1;
  uint64_t f = g.next() & mask;
  unsigned z = static_cast<unsigned>(g.below(static_cast<uint64_t>(bits - 1)));
  uint64_t low = (1ull << (z + 1)) - 1;
  switch (g.below(4)) {
    case 0: return (f & ~low) | (1ull << z);           // tie
    case 1: return (f & ~low) | ((1ull << z) - 1);     // just below
    case 2: return (f & ~low) | (1ull << z) | (z ? 1 : 0);
    default: return f;
  }
}

const unsigned32 kOptions[] = {0, 1, 2, 4, 8, 16, 64, 1 | 32, 2 | 64 | 32, 16 | 64};

struct Family {
  const char *name;
  Converter cvt;
  bool to_double;
  // Makes a source from random parts; gives the exact value's parts.
  std::vector<unsigned8> (*make)(Lcg &, bool *sign, uint64_t *m, int *x);
};

int near_edges(Lcg &g, int lo, int hi, const int *edges, int n_edges) {
  if (g.below(3) == 0) return lo + static_cast<int>(g.below(static_cast<uint64_t>(hi - lo + 1)));
  int e = edges[g.below(static_cast<uint64_t>(n_edges))] + static_cast<int>(g.below(9)) - 4;
  return e < lo ? lo : e > hi ? hi : e;
}

// Binary exponents (fraction in [0.5, 1)) around the IEEE range edges.
const int kSingleEdges[] = {-148, -125, 128, 0};
const int kDoubleEdges[] = {-1073, -1021, 1024, 0};

std::vector<unsigned8> make_vax_f(Lcg &g, bool *sign, uint64_t *m, int *x) {
  *sign = g.below(2);
  int e = near_edges(g, 1 - 128, 255 - 128, kSingleEdges, 4);
  uint64_t f = fraction_pattern(g, 23);
  *m = f | 1ull << 23;
  *x = e - 24;
  uint64_t v = (*sign ? 1ull << 31 : 0) | static_cast<uint64_t>(e + 128) << 23 | f;
  return vax_bytes(v, 4);
}
std::vector<unsigned8> make_vax_g(Lcg &g, bool *sign, uint64_t *m, int *x) {
  *sign = g.below(2);
  int e = near_edges(g, 1 - 1024, 2047 - 1024, kDoubleEdges, 4);
  uint64_t f = fraction_pattern(g, 52);
  *m = f | 1ull << 52;
  *x = e - 53;
  uint64_t v = (*sign ? 1ull << 63 : 0) | static_cast<uint64_t>(e + 1024) << 52 | f;
  return vax_bytes(v, 8);
}
std::vector<unsigned8> make_cray(Lcg &g, bool *sign, uint64_t *m, int *x, const int *edges) {
  *sign = g.below(2);
  int e = near_edges(g, 0x2000 - 0x4000, 0x5FFF - 0x4000, edges, 4);
  uint64_t f = fraction_pattern(g, 47) | 1ull << 47;
  *m = f;
  *x = e - 48;
  return be_bytes((*sign ? 1ull << 63 : 0) | static_cast<uint64_t>(e + 0x4000) << 48 | f, 8);
}
std::vector<unsigned8> make_cray_d(Lcg &g, bool *s, uint64_t *m, int *x) { return make_cray(g, s, m, x, kDoubleEdges); }
std::vector<unsigned8> make_cray_s(Lcg &g, bool *s, uint64_t *m, int *x) { return make_cray(g, s, m, x, kSingleEdges); }
std::vector<unsigned8> make_b16(Lcg &g, bool *sign, uint64_t *m, int *x, int bytes, const int *edges) {
  *sign = g.below(2);
  int bits = 8 * bytes - 8;
  int e16 = near_edges(g, -64, 63, edges, 4);
  uint64_t f = fraction_pattern(g, bits);
  if ((f >> (bits - 4)) == 0) f |= 1ull << (bits - 1 - static_cast<int>(g.below(4)));
  *m = f;
  *x = 4 * e16 - bits;
  return be_bytes((*sign ? 1ull << (8 * bytes - 1) : 0) | static_cast<uint64_t>(e16 + 64) << bits | f, bytes);
}
const int kB16Edges[] = {-37, -32, 32, -64};
std::vector<unsigned8> make_b16_s(Lcg &g, bool *s, uint64_t *m, int *x) { return make_b16(g, s, m, x, 4, kB16Edges); }
const int kB16DoubleEdges[] = {-64, -60, 63, 0};
std::vector<unsigned8> make_b16_d(Lcg &g, bool *s, uint64_t *m, int *x) {
  return make_b16(g, s, m, x, 8, kB16DoubleEdges);
}

TEST(FloatConvert, EveryConverterAndRoundingAgainstTheReference) {
  const Family families[] = {
      {"VAX F", rpc__cvt_vax_f_to_ieee_single, false, make_vax_f},
      {"VAX G", rpc__cvt_vax_g_to_ieee_double, true, make_vax_g},
      {"Cray double", rpc__cvt_cray_to_ieee_double, true, make_cray_d},
      {"Cray single", rpc__cvt_cray_to_ieee_single, false, make_cray_s},
      {"base 16 single", rpc__cvt_b16_single_to_ieee, false, make_b16_s},
      {"base 16 double", rpc__cvt_b16_double_to_ieee, true, make_b16_d},
  };
  Lcg g{0x5eed};
  for (const Family &fam : families) {
    int failures = 0;
    for (int i = 0; i < 3000 && failures < 5; i++) {
      bool sign;
      uint64_t m;
      int x;
      std::vector<unsigned8> src = fam.make(g, &sign, &m, &x);
      for (unsigned32 options : kOptions) {
        unsigned32 rounding = options & 31;
        bool under = (options & 64) != 0;
        Expect want = fam.to_double ? reference<double, uint64_t>(sign, m, x, rounding, under)
                                    : reference<float, uint32_t>(sign, m, x, rounding, under);
        Result got = run(fam.cvt, src, options, fam.to_double ? 8 : 4);
        if (got.bits != want.bits || got.status != want.status) {
          failures++;
          ADD_FAILURE() << fam.name << " m=" << std::hex << m << " x=" << std::dec << x << " sign=" << sign
                        << " options=" << options << ": got " << std::hex << got.bits << "/" << got.status
                        << " want " << want.bits << "/" << want.status;
        }
      }
    }
  }
}

// Exact ties and overflow edges for each rounding option, on the converter
// whose discarded part is widest (Cray into single: 24 bits dropped).
TEST(FloatConvert, TiesJustBelowAndOverflowPerOption) {
  struct Case {
    uint64_t fraction;  // 48 bits, leading bit set
    int exponent;       // binary, fraction in [0.5, 1)
  };
  const Case cases[] = {
      {0x800000800000ull, 1},    // tie, last kept bit 0
      {0x800001800000ull, 1},    // tie, last kept bit 1
      {0x8000007FFFFFull, 1},    // just below a tie
      {0x800000800001ull, 1},    // just above a tie
      {0xFFFFFF800000ull, 128},  // tie at the largest single: overflows upward
      {0xFFFFFF7FFFFFull, 128},  // just below it
      {0x800000000000ull, 129},  // plainly too large
      {0x800000000000ull, -149}, // half the smallest subnormal: a tie with 0
      {0xC00000000000ull, -149},
  };
  for (const Case &c : cases)
    for (bool sign : {false, true})
      for (unsigned32 options : kOptions) {
        uint64_t v = (sign ? 1ull << 63 : 0) | static_cast<uint64_t>(c.exponent + 0x4000) << 48 | c.fraction;
        Result got = run(rpc__cvt_cray_to_ieee_single, be_bytes(v, 8), options, 4);
        Expect want = reference<float, uint32_t>(sign, c.fraction, c.exponent - 48, options & 31, options & 64);
        EXPECT_EQ(got.bits, want.bits) << std::hex << c.fraction << " " << std::dec << c.exponent << " " << options;
        EXPECT_EQ(got.status, want.status) << std::hex << c.fraction << " " << std::dec << c.exponent << " " << options;
      }
}

// The entries: byte preparation by the sender's label into the local one.
TEST(FloatConvert, EntriesPrepareEverySendersBytes) {
  const rpc_ndr_format_t local = {1, 0, 0, 0};
  struct Case {
    const char *what;
    rpc_ndr_format_t sender;
    std::vector<unsigned8> src;
    uint64_t bits;
    unsigned32 status;
  };
  const Case doubles[] = {
      {"IEEE little-endian copied", {1, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}, 0x3FF0000000000000, 0},
      {"IEEE big-endian reversed", {0, 0, 0, 0}, {0x3F, 0xF0, 0, 0, 0, 0, 0, 1}, 0x3FF0000000000001, 0},
      {"VAX G little-endian", {1, 0, 1, 0}, {0x10, 0x40, 0, 0, 0, 0, 0, 0}, 0x3FF0000000000000, 0},
      {"VAX G big-endian halves", {0, 0, 1, 0}, {0, 0, 0x40, 0x10, 0, 0, 0, 0}, 0x3FF0000000000000, 0},
      {"Cray big-endian", {0, 0, 2, 0}, {0x40, 0x01, 0x80, 0, 0, 0, 0, 0}, 0x3FF0000000000000, 0},
      {"Cray little-endian", {1, 0, 2, 0}, {0, 0, 0, 0, 0, 0x80, 0x01, 0x40}, 0x3FF0000000000000, 0},
      {"base 16 double big-endian", {0, 0, 3, 0}, {0x41, 0x10, 0, 0, 0, 0, 0, 0}, 0x3FF0000000000000, 0},
      {"base 16 double little-endian", {1, 0, 3, 0}, {0, 0, 0, 0, 0, 0, 0x10, 0x41}, 0x3FF0000000000000, 0},
      {"unknown format 4", {1, 0, 4, 0}, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}, 0x7FF7FFFFFFFFFFFF, kArith},
  };
  for (const Case &c : doubles) {
    unsigned8 out[8] = {};
    const Case *cp = &c;
    unsigned32 st = raised_by([&] { rpc__cvt_float_double(cp->sender, local, cp->src.data(), out); });
    EXPECT_EQ(le_value(out, 8), c.bits) << c.what;
    EXPECT_EQ(st, c.status) << c.what;
  }
  const Case singles[] = {
      {"IEEE big-endian", {0, 0, 0, 0}, {0x3F, 0x80, 0, 0}, 0x3F800000, 0},
      {"VAX F big-endian", {0, 0, 1, 0}, {0, 0, 0x40, 0x80}, 0x3F800000, 0},
      {"Cray 4 bytes copied", {1, 0, 2, 0}, {1, 2, 3, 4}, 0x04030201, 0},
      {"Cray 4 bytes reversed", {0, 0, 2, 0}, {1, 2, 3, 4}, 0x01020304, 0},
      {"base 16 single big-endian", {0, 0, 3, 0}, {0x41, 0x10, 0, 0}, 0x3F800000, 0},
      {"base 16 single little-endian", {1, 0, 3, 0}, {0, 0, 0x10, 0x41}, 0x3F800000, 0},
  };
  for (const Case &c : singles) {
    unsigned8 out[4] = {};
    const Case *cp = &c;
    unsigned32 st = raised_by([&] { rpc__cvt_float_single(cp->sender, local, cp->src.data(), out); });
    EXPECT_EQ(le_value(out, 4), c.bits) << c.what;
    EXPECT_EQ(st, c.status) << c.what;
  }
  unsigned8 out[4];
  const unsigned8 one[4] = {0x80, 0x40, 0, 0};
  EXPECT_EQ(raised_by([&] { rpc__cvt_float_single({1, 0, 1, 0}, {1, 0, 1, 0}, one, out); }), kArith)
      << "only IEEE is a destination";
}

}  // namespace
