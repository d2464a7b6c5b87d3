// Caller-side context handles over the test protocol rows: the wire form
// of open and null handles, opening, keeping and closing a context, the
// keep-alive started and stopped, and the two refusals.
#include <string.h>

#include "rpc/combind.h"
#include "rpc/cominit.h"
#include "rpc/ndr/stubctx.h"
#include "rpc/ndr/stubexc.h"
#include "tests/rpc/fake_protocols.h"
#include "tests/rpc/rpc_test.h"

namespace {

class StubCtx : public RpcTest {
 protected:
  void SetUp() override {
    RpcTest::SetUp();
    fakeprot::install();
    rpc__init();
    unsigned32 status;
    rpc_binding_from_string_binding(reinterpret_cast<const unsigned char *>("ncacn_ip_tcp:127.0.0.1[4000]"),
                                    &binding, &status);
    ASSERT_EQ(status, rpc_s_ok);
  }
  void TearDown() override {
    unsigned32 status;
    rpc_binding_free(&binding, &status);
  }
  int maints() const { return fakeprot::seen[0].maints; }
  int frees() const { return fakeprot::seen[0].binding_frees; }

  rpc_binding_handle_t binding = nullptr;
};

ndr_context_handle wire_of(unsigned32 attributes, unsigned8 fill) {
  ndr_context_handle w;
  w.context_handle_attributes = attributes;
  memset(&w.context_handle_uuid, fill, sizeof w.context_handle_uuid);
  return w;
}

unsigned32 raised(const std::function<void()> &body) {
  volatile unsigned32 status = 0;
  TRY
    body();
  CATCH_ALL
    status = THIS_CATCH->value.status;
  ENDTRY
  return status;
}

TEST_F(StubCtx, NullHandlesGoAsZerosOrAreRefused) {
  ndr_context_handle w = wire_of(9, 0x55);
  unsigned32 status = 1;
  rpc__stub_ctx_to_wire(nullptr, &w, binding, 1, &status);
  EXPECT_EQ(status, 0u);
  const unsigned8 zeros[20] = {};
  EXPECT_EQ(memcmp(&w, zeros, 20), 0);
  EXPECT_EQ(raised([&] { rpc__stub_ctx_to_wire(nullptr, &w, binding, 0, &status); }), 0x16c9a0deu);
}

// Each conversion has two names, both in use by stubs; a row per pair.
struct CtxNames {
  const char *name;
  decltype(&rpc__ctx_caller_to_wire) to_wire;
  decltype(&rpc__ctx_caller_from_wire) from_wire;
};

class StubCtxNames : public StubCtx, public ::testing::WithParamInterface<CtxNames> {};

TEST_P(StubCtxNames, AnOpenContextLivesUntilTheServerSendsTheNilUuid) {
  const auto to_wire = GetParam().to_wire;
  const auto from_wire = GetParam().from_wire;
  rpc_stub_context_handle_t handle = nullptr;
  ndr_context_handle opened = wire_of(0x01020304, 0x3c);
  unsigned32 status = 1;
  from_wire(&opened, &handle, binding, 1, &status);
  EXPECT_EQ(status, 0u);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(maints(), 1);
  EXPECT_NE(handle->binding, binding);  // a copy of its own

  ndr_context_handle sent;
  to_wire(handle, &sent, binding, 0, &status);
  EXPECT_EQ(memcmp(&sent, &opened, 20), 0);
  const unsigned8 expected[4] = {0x04, 0x03, 0x02, 0x01};
  EXPECT_EQ(memcmp(&sent, expected, 4), 0);

  rpc_stub_context_handle_t before = handle;
  from_wire(&opened, &handle, binding, 1, &status);
  EXPECT_EQ(handle, before);
  EXPECT_EQ(maints(), 1);

  ndr_context_handle other = wire_of(0, 0x3d);
  EXPECT_EQ(raised([&] { from_wire(&other, &handle, binding, 1, &status); }), 0x16c9a0ddu);
  EXPECT_EQ(handle, before);

  int freed = frees();
  ndr_context_handle closed = wire_of(0, 0);
  from_wire(&closed, &handle, binding, 1, &status);
  EXPECT_EQ(handle, nullptr);
  EXPECT_EQ(maints(), 0);
  EXPECT_EQ(frees(), freed + 1);
  from_wire(&closed, &handle, binding, 1, &status);
  EXPECT_EQ(handle, nullptr);
}

INSTANTIATE_TEST_SUITE_P(BothNames, StubCtxNames,
                         ::testing::Values(CtxNames{"ctx_caller", rpc__ctx_caller_to_wire, rpc__ctx_caller_from_wire},
                                           CtxNames{"stub_ctx", rpc__stub_ctx_to_wire, rpc__stub_ctx_from_wire}),
                         [](const ::testing::TestParamInfo<CtxNames> &info) { return info.param.name; });

TEST_F(StubCtx, AnOutputOnlyNilHandleBecomesNullAndLeavesTheOldRecordAlone) {
  rpc_stub_context_handle_t handle = nullptr;
  ndr_context_handle opened = wire_of(0, 0x11);
  unsigned32 status;
  rpc__ctx_caller_from_wire(&opened, &handle, binding, 0, &status);
  ASSERT_NE(handle, nullptr);
  rpc_stub_context_handle_t kept = handle;
  ndr_context_handle nil = wire_of(0, 0);
  rpc__ctx_caller_from_wire(&nil, &handle, binding, 0, &status);
  EXPECT_EQ(handle, nullptr);
  EXPECT_EQ(maints(), 1);
  rpc__stub_destroy_client_context(&kept);
}

TEST_F(StubCtx, LocalDestructionAlsoStopsTheKeepAliveAndFreesTheBindingCopy) {
  rpc_stub_context_handle_t handle = nullptr;
  ndr_context_handle opened = wire_of(0, 0x22);
  unsigned32 status;
  rpc__stub_ctx_create(&opened, binding, &handle, &status);
  ASSERT_EQ(status, 0u);
  int freed = frees();
  rpc__stub_destroy_client_context_status(&handle, &status);
  EXPECT_EQ(status, 0u);
  EXPECT_EQ(handle, nullptr);
  EXPECT_EQ(maints(), 0);
  EXPECT_EQ(frees(), freed + 1);
  rpc__stub_destroy_client_context(&handle);  // nothing to do
}

TEST_F(StubCtx, AFailingBindingCopyLeavesTheHandleAsItWas) {
  rpc_stub_context_handle_t handle = nullptr;
  ndr_context_handle opened = wire_of(0, 0x33);
  unsigned32 status;
  rpc__stub_ctx_create(&opened, nullptr, &handle, &status);
  EXPECT_NE(status, 0u);
  EXPECT_EQ(handle, nullptr);
  EXPECT_EQ(maints(), 0);
}

}  // namespace
