// The connection codec's view of one received fragment, on arbitrary
// bytes: whatever the view accepts must lie inside the fragment (the body
// behind the type's header, the trailer behind the body and its value up
// to frag_len, the padding inside the body), and the unpacker, putting an
// accepted fragment into local byte order, must leave in its header the
// values the view read in the sender's order. The fragment reader and the
// machines that use the view run in fuzz_cnrecv and fuzz_cnserver.
// Seeds: fuzz/corpus/cnview
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "rpc/cn/cnpkt.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > 0xffff) return 0;
  std::vector<unsigned8> pkt(data, data + size);
  auto length = static_cast<unsigned32>(size);
  rpc_cn_pkt_view_t v;
  unsigned32 st = rpc__cn_pkt_view(pkt.data(), length, &v);
  if (st != rpc__cn_pkt_check(pkt.data(), length)) abort();
  if (st != rpc_s_ok) return 0;
  const unsigned8 *begin = pkt.data();
  const unsigned8 *end = begin + length;
  if (v.pkt != begin || v.frag_len != length || v.body < begin + RPC_C_CN_COMMON_HDR_SIZE || v.body > end ||
      v.body_len > static_cast<size_t>(end - v.body) || v.pad > v.body_len)
    abort();
  if (v.trailer) {
    if (v.trailer != v.body + v.body_len || v.auth_len == 0 ||
        v.trailer + RPC_C_CN_AUTH_TRL_SIZE + v.auth_len != end || (v.trailer - begin) % 4 != 0)
      abort();
  } else if (v.auth_len != 0 || v.pad != 0 || v.body + v.body_len != end) {
    abort();
  }
  if (rpc__cn_unpack_hdr(pkt.data(), length) != rpc_s_ok) return 0;
  if (rpc__cn_get16(begin + RPC_C_CN_OFF_FRAG_LEN) != v.frag_len ||
      rpc__cn_get16(begin + RPC_C_CN_OFF_AUTH_LEN) != v.auth_len ||
      rpc__cn_get32(begin + RPC_C_CN_OFF_CALL_ID) != v.call_id || begin[RPC_C_CN_OFF_PTYPE] != v.ptype ||
      begin[RPC_C_CN_OFF_FLAGS] != v.flags)
    abort();
  return 0;
}
