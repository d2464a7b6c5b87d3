// The endpoint-map interface's description: where a client finds the
// endpoint mapper on each protocol sequence.
#include <string.h>

#include "fake_protocols.h"
#include "rpc/comif.h"
#include "rpc/cominit.h"
#include "rpc/comnaf.h"
#include "rpc/epif.h"
#include "rpc/rpcstr.h"
#include "rpc/rpcsts.h"
#include "rpc_test.h"

namespace {

TEST(EptInterface, DescribesVersionThreeWithSixWellKnownEndpointsInOrder) {
  const rpc_if_rep_t &ept = *ept_v3_0_c_ifspec;
  EXPECT_EQ(ept.ifspec_vers, 1);
  EXPECT_EQ(ept.opcnt, 7);
  EXPECT_EQ(ept.vers, 3u);  // 3.0
  EXPECT_EQ(ept.id.time_low, 0xe1af8308u);
  EXPECT_EQ(ept.id.time_mid, 0x5d1f);
  EXPECT_EQ(ept.id.time_hi_and_version, 0x11c9);
  EXPECT_EQ(ept.id.node[5], 0xfa);
  EXPECT_EQ(ept.stub_rtl_if_vers, 2);
  EXPECT_EQ(ept.server_epv, nullptr);
  EXPECT_EQ(ept.manager_epv, nullptr);
  ASSERT_EQ(ept.syntax_vector.count, 1u);
  EXPECT_EQ(ept.syntax_vector.syntax_id[0].id.time_low, 0x8a885d04u);
  EXPECT_EQ(ept.syntax_vector.syntax_id[0].version, 2u);
  const char *want[6][2] = {{"ncadg_ip_udp", "135"},   {"ncadg_dds", "12"},  {"ncacn_ip_tcp", "135"},
                            {"ncacn_dnet_nsp", "#69"}, {"ncadg_ipx", "135"}, {"ncacn_spx", "135"}};
  ASSERT_EQ(ept.endpoint_vector.count, 6u);
  for (int i = 0; i < 6; i++) {
    EXPECT_STREQ(reinterpret_cast<const char *>(ept.endpoint_vector.endpoint_vector_elt[i].rpc_protseq), want[i][0]);
    EXPECT_STREQ(reinterpret_cast<const char *>(ept.endpoint_vector.endpoint_vector_elt[i].endpoint), want[i][1]);
  }
}

TEST(EptInterface, TheRuntimesProtocolSequencesFindTheMappersPort) {
  dce_pthread_init();
  fakeprot::install();
  rpc__init();
  for (unsigned32 protseq : {RPC_C_PROTSEQ_ID_NCACN_IP_TCP, RPC_C_PROTSEQ_ID_NCADG_IP_UDP}) {
    unsigned_char_p_t endpoint = nullptr;
    unsigned32 st;
    rpc__if_inq_endpoint(ept_v3_0_c_ifspec, protseq, &endpoint, &st);
    ASSERT_EQ(st, rpc_s_ok) << protseq;
    EXPECT_STREQ(reinterpret_cast<char *>(endpoint), "135");
    rpc_string_free(&endpoint, &st);
  }
}

}  // namespace
