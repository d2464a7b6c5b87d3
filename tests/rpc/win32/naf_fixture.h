// A fixture for one address family's slots: the family's vector, addresses
// made through it and freed when the test ends, and a slot's text.
#ifndef TESTS_RPC_WIN32_NAF_FIXTURE_H
#define TESTS_RPC_WIN32_NAF_FIXTURE_H

#include <string>
#include <vector>

#include "rpc/comnaf.h"
#include "rpc/rpcstr.h"
#include "rpc/rpcsts.h"
#include "tests/rpc/rpc_test.h"

inline const unsigned char *uc(const char *text) {
  return reinterpret_cast<const unsigned char *>(text);
}

template <rpc_naf_init_fn_t Init, unsigned32 Protseq, unsigned32 Naf>
class NafFixture : public RpcTest {
 protected:
  void SetUp() override {
    RpcTest::SetUp();
    unsigned32 st;
    Init(&epv_, &st);
    EXPECT_EQ(st, rpc_s_ok);
  }
  void TearDown() override {
    unsigned32 st;
    for (rpc_addr_p_t &a : addrs_)
      if (a) epv_->naf_addr_free(&a, &st);
  }
  // An address of the family, freed when the test ends.
  rpc_addr_p_t alloc(const char *endpoint, const char *netaddr, unsigned32 protseq = Protseq) {
    rpc_addr_p_t a = nullptr;
    unsigned32 st;
    epv_->naf_addr_alloc(protseq, Naf, uc(endpoint), uc(netaddr), nullptr, &a, &st);
    EXPECT_EQ(st, rpc_s_ok) << (endpoint ? endpoint : "") << " " << (netaddr ? netaddr : "");
    keep(a);
    return a;
  }
  void keep(rpc_addr_p_t a) { addrs_.push_back(a); }
  // The text an inquiry slot gives for the address.
  std::string text(void (*rpc_naf_epv_t::*slot)(rpc_addr_p_t, unsigned_char_p_t *, unsigned32 *),
                   rpc_addr_p_t a) {
    unsigned_char_p_t t = nullptr;
    unsigned32 st;
    (epv_->*slot)(a, &t, &st);
    EXPECT_EQ(st, rpc_s_ok);
    std::string s = t ? reinterpret_cast<char *>(t) : "";
    rpc_string_free(&t, &st);
    return s;
  }
  rpc_naf_epv_p_t epv_ = nullptr;
  std::vector<rpc_addr_p_t> addrs_;
};

#endif
