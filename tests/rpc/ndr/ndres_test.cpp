// The encoding services: the header byte for byte, each encoding and
// decoding style over a small test interface, the refusals, and streams
// from a big-endian encoder.
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "rpc/exc_handling.h"
#include "rpc/ndr/ndres.h"
#include "rpc/ndr/ndrunmar.h"
#include "rpc/ndr/stubexc.h"
#include "rpc/ndr/stubmem.h"
#include "rpc/rpcsts.h"
#include "tests/rpc/ndr/ndr_fixture.h"
#include "tests/rpc/rpc_test.h"

namespace {

using ndrtest::Ndr;
using ndrtest::TypeVector;

constexpr unsigned32 kBig = 1000;
const uuid_t kIfUuid = {0x01234567, 0x89ab, 0xcdef, 0x80, 0x11, {0x22, 0x33, 0x44, 0x55, 0x66, 0x77}};
rpc_syntax_id_t ndr = {{0x8a885d04, 0x1ceb, 0x11c9, 0x9f, 0xe8, {0x08, 0x00, 0x2b, 0x10, 0x48, 0x60}}, 2};
rpc_syntax_id_t other = {{0x11111111, 0x2222, 0x3333, 0x44, 0x55, {0x66, 0x77, 0x88, 0x99, 0xaa, 0xbb}}, 1};

// The interface's operations: 0 none, 1 {long, short}, 2 {long[1000]},
// 3 {small}.
struct Interface {
  TypeVector tv;
  size_t pair = 0, array = 0, one_byte = 0;
  rpc_if_rep_t ifspec{};
  rpc_syntax_id_t syntaxes[2] = {ndr, other};
  Interface() {
    size_t def = tv.array_def(1);
    tv.bounds(0, kBig - 1).byte(9);
    pair = tv.here();
    tv.word(1).byte(9).byte(254).word(2).byte(8).byte(254);
    array = tv.here();
    tv.word(1).entry(20, 0, {0, static_cast<unsigned32>(def)}).byte(254);
    one_byte = tv.here();
    tv.word(1).byte(7).byte(254);
    tv.finish();
    ifspec.ifspec_vers = 1;
    ifspec.opcnt = 4;
    ifspec.vers = 0x00020001;  // 1.2
    ifspec.id = kIfUuid;
    ifspec.syntax_vector = {1, syntaxes};
  }
  const unsigned8 *data() const { return tv.data(); }
};

// Runs one operation on the handle: start, the interpreter, end (cleanup
// when something raised). Returns the raised status (the state's status
// for the interpreters' status exception), or 0.
unsigned32 run_op(idl_es_handle_t h, Interface &i, unsigned32 opnum, size_t list, unsigned32 count,
                  pointer_t *params, bool decode, rpc_if_rep_t *ifspec = nullptr,
                  unsigned32 allowed = RPC_ES_ENCODE_OR_DECODE) {
  rpc_ss_marsh_state_t *state = nullptr;
  rpc_if_rep_t *s = ifspec ? ifspec : &i.ifspec;
  unsigned32 raised = ndrtest::raised_by([&] {
    unsigned32 index = 99;
    rpc__es_start_operation(h, s, i.data(), opnum, allowed, &index, &state);
    EXPECT_EQ(index, 0u);
    state->param_vector = params;
    if (decode)
      rpc__ndr_unmarshall_interp(count, static_cast<unsigned32>(list), params, state);
    else
      rpc__ndr_marshall_interp(count, static_cast<unsigned32>(list), params, state);
    rpc__es_end_operation(state);
  });
  if (raised && state) rpc__es_cleanup(state);
  if (raised == rpc_s_fault_pipe_comm_error) return h->state->status;
  return raised;
}

unsigned32 encode_pair(idl_es_handle_t h, Interface &i, signed32 l, signed16 s) {
  pointer_t params[] = {nullptr, &l, &s};
  return run_op(h, i, 1, i.pair, 2, params, false);
}
unsigned32 decode_pair(idl_es_handle_t h, Interface &i, signed32 *l, signed16 *s) {
  pointer_t params[] = {nullptr, l, s};
  return run_op(h, i, 1, i.pair, 2, params, true);
}

// The header of an operation of the test interface, in either order.
Ndr header(bool big, unsigned32 opnum, unsigned8 version = 1) {
  Ndr n(big);
  n.u8(version).u8(big ? 0 : 1).u16(0);
  n.u32(ndr.id.time_low).u16(ndr.id.time_mid).u16(ndr.id.time_hi_and_version);
  n.u8(0x9f).u8(0xe8).raw(ndr.id.node, 6).u32(2);
  n.u32(kIfUuid.time_low).u16(kIfUuid.time_mid).u16(kIfUuid.time_hi_and_version);
  n.u8(0x80).u8(0x11).raw(kIfUuid.node, 6);
  n.u16(2).u16(1).u32(opnum);
  n.u8(big ? 0 : 1).u8(0).u8(0).u8(0).u32(0);
  return n;
}

// Client allocations counted, and filled with a pattern so that bytes the
// encoder leaves unwritten show.
int allocations = 0;
pointer_t counting_alloc(size_t n) {
  allocations++;
  void *p = malloc(n);
  if (p) memset(p, 0xAA, n);
  return p;
}
void counting_free(pointer_t p) {
  allocations--;
  free(p);
}

class EncodingServices : public RpcTest {
 protected:
  void SetUp() override {
    RpcTest::SetUp();
    rpc__stub_init_once();
    allocations = 0;
    rpc__stub_set_client_alloc_free(counting_alloc, counting_free);
  }
  Interface iface;
};

TEST_F(EncodingServices, TheHeaderAndTheDataPaddedWithZerosComeInOneUncopiedPiece) {
  unsigned8 *out = nullptr;
  unsigned32 size = 0, st;
  idl_es_handle_t h;
  idl_es_encode_dynamic(&out, &size, &h, &st);
  ASSERT_EQ(st, rpc_s_ok);
  EXPECT_EQ(out, nullptr);
  ASSERT_EQ(encode_pair(h, iface, 0x11223344, 0x5566), 0u);
  Ndr want = header(false, 1);
  want.u32(0x11223344).u16(0x5566).u16(0);
  ASSERT_EQ(size, 64u);
  EXPECT_EQ(std::vector<unsigned8>(out, out + size), want.bytes());
  EXPECT_EQ(allocations, 1);  // the piece itself is the result

  rpc_if_id_t id;
  unsigned32 opnum;
  idl_es_inq_encoding_id(h, &id, &opnum, &st);
  ASSERT_EQ(st, rpc_s_ok);
  EXPECT_EQ(opnum, 1u);
  EXPECT_EQ(id.vers_major, 1);
  EXPECT_EQ(id.vers_minor, 2);
  idl_es_handle_free(&h, &st);
  EXPECT_EQ(h, nullptr);
  counting_free(out);
  EXPECT_EQ(allocations, 0);
}

TEST_F(EncodingServices, AnOperationWithoutParametersIsTheHeaderAlone) {
  unsigned8 *out = nullptr;
  unsigned32 size = 0, st;
  idl_es_handle_t h;
  idl_es_encode_dynamic(&out, &size, &h, &st);
  ASSERT_EQ(run_op(h, iface, 0, 0, 0, nullptr, false), 0u);
  EXPECT_EQ(std::vector<unsigned8>(out, out + size), header(false, 0).bytes());
  EXPECT_EQ(allocations, 1);
  idl_es_handle_free(&h, &st);
  counting_free(out);
}

TEST_F(EncodingServices, PiecesAreJoinedAndASecondEncodingAppendsToTheFirst) {
  std::vector<signed32> a(kBig), b(kBig);
  for (unsigned32 k = 0; k < kBig; k++) a[k] = static_cast<signed32>(k * 7919u);
  unsigned8 *out = nullptr;
  unsigned32 size = 0, st;
  idl_es_handle_t h;
  idl_es_encode_dynamic(&out, &size, &h, &st);
  pointer_t params[] = {nullptr, a.data()};
  ASSERT_EQ(run_op(h, iface, 2, iface.array, 1, params, false), 0u);
  ASSERT_EQ(size, 56u + 4 * kBig);
  EXPECT_EQ(allocations, 1);  // two pieces joined into one buffer, the pieces freed
  ASSERT_EQ(encode_pair(h, iface, -5, 6), 0u);
  ASSERT_EQ(size, 56u + 4 * kBig + 64);
  EXPECT_EQ(allocations, 1);
  idl_es_handle_free(&h, &st);

  idl_es_handle_t d;
  idl_es_decode_buffer(out, size, &d, &st);
  ASSERT_EQ(st, rpc_s_ok);
  pointer_t into[] = {nullptr, b.data()};
  ASSERT_EQ(run_op(d, iface, 2, iface.array, 1, into, true), 0u);
  EXPECT_EQ(a, b);
  signed32 l = 0;
  signed16 s = 0;
  ASSERT_EQ(decode_pair(d, iface, &l, &s), 0u);
  EXPECT_EQ(l, -5);
  EXPECT_EQ(s, 6);
  // Nothing is left to read.
  EXPECT_EQ(decode_pair(d, iface, &l, &s), rpc_s_ss_bad_buffer);
  idl_es_handle_free(&d, &st);
  counting_free(out);
  EXPECT_EQ(allocations, 0);
}

TEST_F(EncodingServices, AFixedBufferHoldsExactlyWhatFits) {
  alignas(8) unsigned8 buffer[64];
  unsigned32 size = 0, st;
  idl_es_handle_t h = reinterpret_cast<idl_es_handle_t>(0x1);
  // Address or size not a multiple of 8: refused, the handle untouched.
  idl_es_encode_fixed_buffer(buffer + 4, 56, &size, &h, &st);
  EXPECT_EQ(st, rpc_s_ss_bad_buffer);
  idl_es_encode_fixed_buffer(buffer, 60, &size, &h, &st);
  EXPECT_EQ(st, rpc_s_ss_bad_buffer);
  EXPECT_EQ(h, reinterpret_cast<idl_es_handle_t>(0x1));

  idl_es_encode_fixed_buffer(buffer, 56, &size, &h, &st);
  ASSERT_EQ(st, rpc_s_ok);
  ASSERT_EQ(run_op(h, iface, 0, 0, 0, nullptr, false), 0u);
  EXPECT_EQ(size, 56u);
  EXPECT_EQ(std::vector<unsigned8>(buffer, buffer + 56), header(false, 0).bytes());
  idl_es_handle_free(&h, &st);

  // One byte of parameters more does not fit.
  idl_es_encode_fixed_buffer(buffer, 56, &size, &h, &st);
  unsigned8 small = 9;
  pointer_t params[] = {nullptr, &small};
  EXPECT_EQ(run_op(h, iface, 3, iface.one_byte, 1, params, false), rpc_s_no_memory);
  idl_es_handle_free(&h, &st);

  // With room, the byte and zero padding to 64.
  memset(buffer, 0xAA, sizeof buffer);
  idl_es_encode_fixed_buffer(buffer, 64, &size, &h, &st);
  ASSERT_EQ(run_op(h, iface, 3, iface.one_byte, 1, params, false), 0u);
  Ndr want = header(false, 3);
  want.u8(9).align(8);
  EXPECT_EQ(size, 64u);
  EXPECT_EQ(std::vector<unsigned8>(buffer, buffer + 64), want.bytes());
  idl_es_handle_free(&h, &st);
}

// The incremental styles: the caller's routines hand out and take in
// 8-aligned buffers of a chosen size.
struct Pieces {
  unsigned32 size = 64;
  bool misalign = false;
  std::vector<unsigned8 *> buffers;
  std::vector<unsigned8> written;
  size_t read_at = 0;
  ~Pieces() {
    for (unsigned8 *b : buffers) free(b);
  }
  static void allocate(pointer_t self, unsigned8 **buffer, unsigned32 *size) {
    auto *p = static_cast<Pieces *>(self);
    EXPECT_EQ(*size, 2048u);
    auto *b = static_cast<unsigned8 *>(aligned_alloc(8, 2048 + 8));
    memset(b, 0xAA, 2048 + 8);
    p->buffers.push_back(b);
    *buffer = p->misalign ? b + 4 : b;
    *size = p->size;
  }
  static void write(pointer_t self, unsigned8 *buffer, unsigned32 length) {
    auto *p = static_cast<Pieces *>(self);
    p->written.insert(p->written.end(), buffer, buffer + length);
  }
  // Reads written back in pieces of size bytes, each in a buffer of its own.
  static void read(pointer_t self, unsigned8 **buffer, unsigned32 *size) {
    auto *p = static_cast<Pieces *>(self);
    size_t n = p->written.size() - p->read_at;
    if (n > p->size) n = p->size;
    auto *b = static_cast<unsigned8 *>(aligned_alloc(8, (n + 7) / 8 * 8 + 8));
    memcpy(b, p->written.data() + p->read_at, n);
    p->read_at += n;
    p->buffers.push_back(b);
    *buffer = b;
    *size = static_cast<unsigned32>(n);
  }
};

TEST_F(EncodingServices, IncrementalEncodingAndDecodingThroughTheCallersRoutines) {
  std::vector<signed32> a(kBig), b(kBig);
  for (unsigned32 k = 0; k < kBig; k++) a[k] = static_cast<signed32>(k * 104729u);
  Pieces p;
  unsigned32 st;
  idl_es_handle_t h;
  idl_es_encode_incremental(&p, Pieces::allocate, Pieces::write, &h, &st);
  ASSERT_EQ(st, rpc_s_ok);
  rpc_if_id_t id;
  unsigned32 opnum;
  idl_es_inq_encoding_id(h, &id, &opnum, &st);
  EXPECT_EQ(st, rpc_s_ss_bad_es_action);  // nothing encoded yet
  pointer_t params[] = {nullptr, a.data()};
  ASSERT_EQ(run_op(h, iface, 2, iface.array, 1, params, false), 0u);
  ASSERT_EQ(encode_pair(h, iface, 77, -1), 0u);
  idl_es_handle_free(&h, &st);
  ASSERT_EQ(p.written.size(), 56u + 4 * kBig + 64);

  // The same bytes as a dynamic encoding of the two operations.
  unsigned8 *out = nullptr;
  unsigned32 size = 0;
  idl_es_encode_dynamic(&out, &size, &h, &st);
  ASSERT_EQ(run_op(h, iface, 2, iface.array, 1, params, false), 0u);
  ASSERT_EQ(encode_pair(h, iface, 77, -1), 0u);
  EXPECT_EQ(std::vector<unsigned8>(out, out + size), p.written);
  idl_es_handle_free(&h, &st);
  counting_free(out);

  p.size = 24;
  idl_es_handle_t d;
  idl_es_decode_incremental(&p, Pieces::read, &d, &st);
  ASSERT_EQ(st, rpc_s_ok);
  // The header is read on the inquiry, and not again by the operation.
  idl_es_inq_encoding_id(d, &id, &opnum, &st);
  ASSERT_EQ(st, rpc_s_ok);
  EXPECT_EQ(opnum, 2u);
  EXPECT_EQ(memcmp(&id.uuid, &kIfUuid, sizeof kIfUuid), 0);
  pointer_t into[] = {nullptr, b.data()};
  ASSERT_EQ(run_op(d, iface, 2, iface.array, 1, into, true), 0u);
  EXPECT_EQ(a, b);
  signed32 l = 0;
  signed16 s = 0;
  ASSERT_EQ(decode_pair(d, iface, &l, &s), 0u);
  EXPECT_EQ(l, 77);
  EXPECT_EQ(s, -1);
  idl_es_handle_free(&d, &st);
}

TEST_F(EncodingServices, UnusableCallerBuffersAreRefused) {
  struct Case {
    unsigned32 size;
    bool misalign;
  } cases[] = {{4, false}, {60, false}, {64, true}};
  for (const Case &c : cases) {
    Pieces p;
    p.size = c.size;
    p.misalign = c.misalign;
    unsigned32 st;
    idl_es_handle_t h;
    idl_es_encode_incremental(&p, Pieces::allocate, Pieces::write, &h, &st);
    EXPECT_EQ(encode_pair(h, iface, 1, 2), rpc_s_ss_bad_buffer) << c.size;
    idl_es_handle_free(&h, &st);
  }
}

TEST_F(EncodingServices, ADecodingBufferAtAnOddAddressIsReadFromAnAlignedCopy) {
  Ndr stream = header(false, 1);
  stream.u32(0xCAFEF00D).u16(0x1234).align(8);
  std::vector<unsigned8> raw(stream.bytes().size() + 1);
  memcpy(raw.data() + 1, stream.bytes().data(), stream.bytes().size());
  unsigned32 st;
  idl_es_handle_t d;
  idl_es_decode_buffer(raw.data() + 1, static_cast<unsigned32>(stream.bytes().size()), &d, &st);
  ASSERT_EQ(st, rpc_s_ok);
  EXPECT_NE(d->aligned_copy, nullptr);
  signed32 l = 0;
  signed16 s = 0;
  ASSERT_EQ(decode_pair(d, iface, &l, &s), 0u);
  EXPECT_EQ(static_cast<unsigned32>(l), 0xCAFEF00Du);
  EXPECT_EQ(s, 0x1234);
  idl_es_handle_free(&d, &st);  // the copy goes with it (the leak check sees it)
}

TEST_F(EncodingServices, ABigEndianEncodingIsReadWithEveryIntegerReversed) {
  Ndr stream = header(true, 1);
  stream.u32(0x01020304).u16(0x0506).align(8);
  std::vector<unsigned8> bytes = stream.bytes();
  unsigned32 st, opnum;
  idl_es_handle_t d;
  idl_es_decode_buffer(bytes.data(), static_cast<unsigned32>(bytes.size()), &d, &st);
  rpc_if_id_t id;
  idl_es_inq_encoding_id(d, &id, &opnum, &st);
  ASSERT_EQ(st, rpc_s_ok);
  EXPECT_EQ(opnum, 1u);
  EXPECT_EQ(memcmp(&id.uuid, &kIfUuid, sizeof kIfUuid), 0);
  EXPECT_EQ(id.vers_major, 1);
  EXPECT_EQ(id.vers_minor, 2);
  signed32 l = 0;
  signed16 s = 0;
  ASSERT_EQ(decode_pair(d, iface, &l, &s), 0u);
  EXPECT_EQ(l, 0x01020304);
  EXPECT_EQ(s, 0x0506);
  idl_es_handle_free(&d, &st);
}

TEST_F(EncodingServices, RefusalsOfHeadersInterfacesSyntaxesAndActions) {
  signed32 l;
  signed16 s;
  unsigned32 st, opnum;
  rpc_if_id_t id;
  idl_es_handle_t d;
  {  // an unknown header version, through the inquiry and through an operation
    std::vector<unsigned8> bytes = header(false, 1, 2).u32(1).u16(1).align(8).bytes();
    idl_es_decode_buffer(bytes.data(), static_cast<unsigned32>(bytes.size()), &d, &st);
    idl_es_inq_encoding_id(d, &id, &opnum, &st);
    EXPECT_EQ(st, rpc_s_ss_wrong_es_version);
    idl_es_handle_free(&d, &st);
    idl_es_decode_buffer(bytes.data(), static_cast<unsigned32>(bytes.size()), &d, &st);
    EXPECT_EQ(decode_pair(d, iface, &l, &s), rpc_s_ss_wrong_es_version);
    idl_es_handle_free(&d, &st);
  }
  std::vector<unsigned8> good = header(false, 1).u32(1).u16(1).align(8).bytes();
  {  // another interface version, another interface
    rpc_if_rep_t ifspec = iface.ifspec;
    ifspec.vers = 0x00010001;
    idl_es_decode_buffer(good.data(), static_cast<unsigned32>(good.size()), &d, &st);
    pointer_t params[] = {nullptr, &l, &s};
    EXPECT_EQ(run_op(d, iface, 1, iface.pair, 2, params, true, &ifspec), rpc_s_unknown_if);
    idl_es_handle_free(&d, &st);
    ifspec = iface.ifspec;
    ifspec.id.node[5] ^= 1;
    idl_es_decode_buffer(good.data(), static_cast<unsigned32>(good.size()), &d, &st);
    EXPECT_EQ(run_op(d, iface, 1, iface.pair, 2, params, true, &ifspec), rpc_s_unknown_if);
    idl_es_handle_free(&d, &st);
  }
  {  // a decoding handle for an encode-only operation
    idl_es_decode_buffer(good.data(), static_cast<unsigned32>(good.size()), &d, &st);
    pointer_t params[] = {nullptr, &l, &s};
    EXPECT_EQ(run_op(d, iface, 1, iface.pair, 2, params, true, nullptr, RPC_ES_ENCODE), rpc_s_ss_bad_es_action);
    idl_es_handle_free(&d, &st);
  }
  {  // a stream ending inside its data is never read past
    std::vector<unsigned8> cut(good.begin(), good.begin() + 58);
    idl_es_decode_buffer(cut.data(), static_cast<unsigned32>(cut.size()), &d, &st);
    EXPECT_EQ(decode_pair(d, iface, &l, &s), rpc_s_ss_bad_buffer);
    idl_es_handle_free(&d, &st);
    cut.resize(30);
    idl_es_decode_buffer(cut.data(), static_cast<unsigned32>(cut.size()), &d, &st);
    idl_es_inq_encoding_id(d, &id, &opnum, &st);
    EXPECT_EQ(st, rpc_s_ss_bad_buffer);
    idl_es_handle_free(&d, &st);
  }
  {  // transfer syntaxes: only selector 0; a nil one needs an interface of one syntax
    unsigned8 *out = nullptr;
    unsigned32 size = 0;
    idl_es_handle_t h;
    idl_es_encode_dynamic(&out, &size, &h, &st);
    idl_es_set_transfer_syntax(h, 1, &st);
    EXPECT_EQ(st, rpc_s_tsyntaxes_unsupported);
    rpc_if_rep_t two = iface.ifspec;
    two.syntax_vector.count = 2;
    signed32 v = 1;
    signed16 w = 2;
    pointer_t params[] = {nullptr, &v, &w};
    EXPECT_EQ(run_op(h, iface, 1, iface.pair, 2, params, false, &two), rpc_s_tsyntaxes_unsupported);
    idl_es_set_transfer_syntax(h, 0, &st);
    EXPECT_EQ(st, rpc_s_ok);
    EXPECT_EQ(run_op(h, iface, 1, iface.pair, 2, params, false, &two), 0u);
    rpc_if_rep_t not_ndr = iface.ifspec;
    not_ndr.syntax_vector = {1, &other};
    EXPECT_EQ(run_op(h, iface, 1, iface.pair, 2, params, false, &not_ndr), rpc_s_tsyntaxes_unsupported);
    // The failed start freed the first encoding and left no pointer to it.
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(allocations, 0);
    idl_es_handle_free(&h, &st);
  }
}

}  // namespace
