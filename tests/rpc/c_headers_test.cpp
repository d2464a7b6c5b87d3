// The C translation unit of the runtime's headers works when called.
#include "rpc_test.h"

extern "C" unsigned32 rpc_c_headers_try(unsigned32 status);
extern "C" unsigned32 rpc_c_headers_pfm(unsigned32 status);

TEST(CHeaders, TryFramesWrittenInCCatchAndReportTheStatus) {
  dce_pthread_init();
  EXPECT_EQ(rpc_c_headers_try(0x16c9a01au), 0x16c9a01au);
  EXPECT_EQ(rpc_c_headers_try(0x177db030u), 2u);
}

TEST(CHeaders, CleanupHandlersWrittenInCSeeTheSignalledStatus) {
  EXPECT_EQ(rpc_c_headers_pfm(0x1c010003u), 0x1c010003u);
  EXPECT_EQ(rpc_c_headers_pfm(0), 0u);
}
