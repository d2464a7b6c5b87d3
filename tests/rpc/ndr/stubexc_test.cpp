// Stub exceptions and faults: the predefined objects, the fault table read
// both ways, fault bodies sent and received in either byte order (short ones
// included), the report matrix with the cancel state restored before a
// raise, and the next received buffer.
#include <vector>

#include "tests/rpc/ndr/fault_call.h"
#include "rpc/dce_pthread.h"
#include "rpc/ndr/stubexc.h"
#include "tests/rpc/rpc_test.h"

namespace {

class StubExc : public RpcTest {
 protected:
  void SetUp() override {
    RpcTest::SetUp();
    rpc__stub_init_once();
    faultcall::reset();
  }
};

unsigned32 caught(void (*body)(void *), void *arg) {
  volatile unsigned32 status = 0;
  TRY
    body(arg);
  CATCH_ALL
    status = THIS_CATCH->kind == EXC_KIND_STATUS ? THIS_CATCH->value.status : 0xffffffffu;
  ENDTRY
  return status;
}

TEST_F(StubExc, ThePredefinedObjectsAreStatusExceptionsOfTheirStatuses) {
  EXPECT_EQ(rpc_g_stub_client_inited, 1);
  for (size_t i = 0; i < RPC_STUB_EXCEPTION_COUNT; i++) {
    const exc_t &e = rpc_g_stub_exceptions[i];
    EXPECT_EQ(e.kind, EXC_KIND_STATUS);
    EXPECT_EQ(e.value.status, rpc_g_stub_exception_status[i]);
    EXPECT_EQ(e.marker, EXC_MARKER);
    EXPECT_EQ(e.version, static_cast<unsigned32>(EXC_VERSION));
    if (i > 0) {
      EXPECT_LT(rpc_g_stub_exception_status[i - 1], rpc_g_stub_exception_status[i]);
    }
    EXPECT_EQ(rpc__stub_exception(e.value.status), &e);
  }
  // Ends and holes of the ranges.
  EXPECT_NE(rpc__stub_exception(0x16c9a0e1), nullptr);
  EXPECT_NE(rpc__stub_exception(0x16c9a0fa), nullptr);
  EXPECT_EQ(rpc__stub_exception(0x16c9a0fb), nullptr);
  EXPECT_EQ(rpc__stub_exception(0x16c9a113), nullptr);
  EXPECT_EQ(rpc__stub_exception(exc_s_intdiv), &exc_e_intdiv);
  rpc__stub_server_init();
  EXPECT_EQ(rpc_g_stub_server_inited, 1);
}

struct FaultRowCase {
  unsigned32 fault, server_from, client_raises, client_status;
};
const FaultRowCase kRows[] = {
    {0x1c000006, 0x16c9a07e, 0x16c9a07e, 0x16c9a07e}, {0x1c000007, 0x16c9a07d, 0x16c9a07d, 0x16c9a07d},
    {0x1c00000d, 0x177db030, 0x177db030, 0x16c9a031}, {0x1c000003, 0x177db019, 0x177db019, 0x16c9a076},
    {0x1c000005, 0x177db018, 0x177db018, 0x16c9a078}, {0x1c00000f, 0x177db011, 0x177db011, 0x16c9a077},
    {0x1c000004, 0x177db01a, 0x177db01a, 0x16c9a079}, {0x1c000002, 0x177db005, 0x177db005, 0x16c9a074},
    {0x1c00000e, 0x177db00a, 0x177db00a, 0x16c9a07a}, {0x1c000001, 0x177db017, 0x177db017, 0x16c9a07b},
    {0x1c000010, 0x177db016, 0x177db016, 0x16c9a07c}, {0x1c00001b, 0x16c9a012, 0x16c9a086, 0x16c9a086},
    {0x1c00001a, 0x16c9a075, 0x16c9a075, 0x16c9a075}, {0x1c000014, 0x16c9a082, 0x16c9a082, 0x16c9a082},
    {0x1c000015, 0x16c9a07f, 0x16c9a07f, 0x16c9a07f}, {0x1c000016, 0x16c9a084, 0x16c9a084, 0x16c9a084},
    {0x1c000017, 0x16c9a081, 0x16c9a081, 0x16c9a081}, {0x1c000018, 0x16c9a080, 0x16c9a080, 0x16c9a080},
    {0x1c000019, 0x16c9a083, 0x16c9a083, 0x16c9a083}, {0x1c000013, 0x16c9a085, 0x16c9a085, 0x16c9a085},
    {0x1c000012, 0x16c9a001, 0x16c9a087, 0x16c9a087}, {0x1c000008, 0, 0x16c9a087, 0x16c9a087},
};

TEST_F(StubExc, TheFaultTableMapsBothWays) {
  for (const FaultRowCase &row : kRows) {
    SCOPED_TRACE(row.fault);
    if (row.server_from) {
      exc_t e;
      exc_set_status(&e, row.server_from);
      EXPECT_EQ(rpc__stub_exception_to_fault(&e), row.fault);
    }
    EXPECT_EQ(rpc__stub_fault_to_status(row.fault), row.client_status);
    unsigned32 fault = row.fault;
    EXPECT_EQ(caught([](void *f) { rpc__stub_raise_fault(*static_cast<unsigned32 *>(f), 0); }, &fault),
              row.client_raises);
  }
  EXPECT_EQ(rpc__stub_fault_to_status(0x1c000021), 0x16c9a113u);
  exc_t address;
  exc_init_address(&address);
  EXPECT_EQ(rpc__stub_exception_to_fault(&address), 0x1c000012u);
}

// An integer division by zero done by the processor, past the sanitizers.
int divide_by_zero() {
  int quotient = 1, divisor = 0;
  asm volatile("cltd\n\tidivl %1" : "+a"(quotient) : "r"(divisor) : "edx", "cc");
  return quotient;
}

TEST_F(StubExc, ADivisionByZeroOnTheServerIsRaisedOrReportedInTheClient) {
  faultcall::Call server;
  TRY
    divide_by_zero();
  CATCH_ALL
    rpc__stub_server_send_fault(server.handle, THIS_CATCH);
  ENDTRY
  ASSERT_EQ(faultcall::sent.size(), 1u);
  EXPECT_EQ(faultcall::sent[0], (std::vector<unsigned8>{0x01, 0x00, 0x00, 0x1c}));
  EXPECT_EQ(faultcall::fault_flags[0], 1);

  faultcall::Call client;
  faultcall::body = faultcall::sent[0];
  unsigned32 fault = 0, status = rpc_s_call_faulted;
  rpc_call_handle_t call = client.handle;
  rpc__stub_client_call_end_basic(&call, &fault, &status);
  EXPECT_EQ(fault, 0x1c000001u);
  EXPECT_EQ(status, rpc_s_call_faulted);
  EXPECT_EQ(call, nullptr);
  EXPECT_EQ(faultcall::ended, 1);
  EXPECT_EQ(faultcall::released, 1);

  volatile bool raised = false;
  TRY
    rpc__stub_client_report_basic(fault, status, 0, nullptr, nullptr);
  CATCH(exc_e_intdiv)
    raised = true;
  ENDTRY
  EXPECT_TRUE(raised);
  unsigned32 fault_param = 1, comm_param = 1;
  rpc__stub_client_report_basic(fault, status, 0, &comm_param, &fault_param);
  EXPECT_EQ(fault_param, 0x16c9a07bu);
  EXPECT_EQ(comm_param, 0u);
}

struct BodyCase {
  const char *what;
  std::vector<unsigned8> body;
  unsigned8 drep0;
  unsigned32 fault, index, status;
};

TEST_F(StubExc, FaultBodiesAreReadInTheSendersOrderAndNeverPastTheirEnd) {
  const BodyCase cases[] = {
      {"little-endian", {0x08, 0x00, 0x00, 0x1c}, 0x10, 0x1c000008, 77, rpc_s_call_faulted},
      {"big-endian", {0x1c, 0x00, 0x00, 0x08}, 0x00, 0x1c000008, 77, rpc_s_call_faulted},
      {"big-endian, EBCDIC", {0x1c, 0x00, 0x00, 0x06}, 0x01, 0x1c000006, 77, rpc_s_call_faulted},
      {"user exception", {0x21, 0x00, 0x00, 0x1c, 0x02, 0, 0, 0}, 0x10, 0x1c000021, 2, rpc_s_call_faulted},
      {"user exception, big-endian", {0x1c, 0, 0, 0x21, 0, 0, 0, 0x03}, 0x00, 0x1c000021, 3, rpc_s_call_faulted},
      {"remote communications failure", {0x13, 0, 0, 0x1c}, 0x10, 0, 77, 0x16c9a085},
      {"three bytes", {0x01, 0x00, 0x00}, 0x10, 0x1c000012, 77, rpc_s_call_faulted},
      {"no data", {}, 0x10, 0x1c000012, 77, rpc_s_call_faulted},
      {"user exception without its index", {0x21, 0, 0, 0x1c, 1, 0, 0}, 0x10, 0x1c000012, 77, rpc_s_call_faulted},
  };
  for (const BodyCase &c : cases) {
    SCOPED_TRACE(c.what);
    faultcall::Call client;
    faultcall::body = c.body;
    faultcall::drep[0] = c.drep0;
    unsigned32 fault = 0, index = 77, status = rpc_s_call_faulted;
    rpc_call_handle_t call = client.handle;
    rpc__stub_client_call_end(&call, &fault, &index, &status);
    EXPECT_EQ(fault, c.fault);
    EXPECT_EQ(index, c.index);
    EXPECT_EQ(status, c.status);
  }
}

TEST_F(StubExc, CallEndKeepsTheFirstFailure) {
  faultcall::Call client;
  rpc_call_handle_t call = client.handle;
  unsigned32 fault = 0, status = rpc_s_call_faulted;
  faultcall::receive_status = rpc_s_no_fault;
  faultcall::end_status = 0x16c9a016;
  rpc__stub_client_call_end_basic(&call, &fault, &status);
  EXPECT_EQ(status, rpc_s_no_fault);
  EXPECT_EQ(fault, 0u);
  call = client.handle;
  status = rpc_s_ok;
  rpc__stub_client_call_end_basic(&call, &fault, &status);
  EXPECT_EQ(status, 0x16c9a016u);
  // Without a call handle nothing is ended.
  call = nullptr;
  status = rpc_s_ok;
  int ended = faultcall::ended;
  rpc__stub_client_call_end_basic(&call, &fault, &status);
  EXPECT_EQ(faultcall::ended, ended);
}

struct ReportCase {
  const char *what;
  unsigned32 fault, comm;
  bool comm_param, fault_param;
  unsigned32 raises, comm_out, fault_out;
};

TEST_F(StubExc, ReportRaisesExactlyWhenNoParameterTakesTheFailure) {
  const ReportCase cases[] = {
      {"nothing failed", 0, 0, false, false, 0, 0, 0},
      {"nothing failed, both parameters cleared", 0, 0, true, true, 0, 0, 0},
      {"fault, no parameter", 0x1c00000d, 0, false, false, 0x177db030, 0, 0},
      {"fault, comm parameter only", 0x1c00000d, 0, true, false, 0x177db030, 0, 0},
      {"fault, fault parameter", 0x1c00000d, 0, false, true, 0, 0, 0x16c9a031},
      {"fault beside a comm status: the fault wins", 0x1c000007, 0x16c9a014, true, true, 0, 0, 0x16c9a07d},
      {"comm status, no parameter", 0, 0x16c9a016, false, false, 0x16c9a016, 0, 0},
      {"comm status, fault parameter only", 0, 0x16c9a016, false, true, 0x16c9a016, 0, 0},
      {"comm status, comm parameter", 0, 0x16c9a085, true, false, 0, 0x16c9a085, 0},
      {"comm status without a predefined object", 0, 0x16c9a0ff, false, false, 0x16c9a0ff, 0, 0},
      {"unknown fault", 0x1c000008, 0, false, false, 0x16c9a087, 0, 0},
  };
  for (const ReportCase &c : cases) {
    SCOPED_TRACE(c.what);
    unsigned32 comm_out = 99, fault_out = 99;
    dce_pthread_setasynccancel(0);
    int saved = 1;
    volatile unsigned32 raised = 0;
    volatile int state_at_raise = -1;
    TRY
      rpc__stub_client_report(c.fault, 0, c.comm, &saved, c.comm_param ? &comm_out : nullptr,
                              c.fault_param ? &fault_out : nullptr, nullptr, nullptr);
    CATCH_ALL
      raised = THIS_CATCH->value.status;
      state_at_raise = dce_pthread_setasynccancel(0);
    ENDTRY
    dce_pthread_setasynccancel(0);
    EXPECT_EQ(raised, c.raises);
    if (c.raises) {
      EXPECT_EQ(state_at_raise, 1);
    }
    if (c.comm_param) {
      EXPECT_EQ(comm_out, c.comm_out);
    }
    if (c.fault_param) {
      EXPECT_EQ(fault_out, c.fault_out);
    }
  }
}

TEST_F(StubExc, UserExceptionsTravelAsTheirIndexInTheDeclaredList) {
  exc_t first, second, other;
  exc_init_address(&first);
  exc_init_address(&second);
  exc_init_address(&other);
  exc_t *declared[] = {&first, &second, nullptr};
  faultcall::Call server;
  rpc__stub_server_user_exception(server.handle, &second, 2, declared, nullptr);
  rpc__stub_server_user_exception(server.handle, &other, 2, declared, nullptr);
  rpc__stub_server_user_exception(server.handle, &second, 0, nullptr, nullptr);
  ASSERT_EQ(faultcall::sent.size(), 3u);
  EXPECT_EQ(faultcall::sent[0], (std::vector<unsigned8>{0x21, 0, 0, 0x1c, 1, 0, 0, 0}));
  EXPECT_EQ(faultcall::sent[1], (std::vector<unsigned8>{0x12, 0, 0, 0x1c}));
  EXPECT_EQ(faultcall::sent[2], (std::vector<unsigned8>{0x12, 0, 0, 0x1c}));

  struct Case {
    unsigned32 index;
    exc_t **table;
    const exc_t *expected;
  };
  const Case cases[] = {{1, declared, &second}, {0, declared, &first}, {2, declared, nullptr},
                        {7, declared, nullptr}, {0, nullptr, nullptr}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.index);
    volatile bool matched = false;
    volatile unsigned32 status = 0;
    int saved = 0;
    TRY
      rpc__stub_client_report(0x1c000021, c.index, 0, &saved, nullptr, nullptr, c.table, nullptr);
    CATCH_ALL
      matched = c.expected && exc_matches(THIS_CATCH, c.expected);
      status = THIS_CATCH->kind == EXC_KIND_STATUS ? THIS_CATCH->value.status : 0;
    ENDTRY
    if (c.expected) {
      EXPECT_TRUE(matched);
    } else {
      EXPECT_EQ(status, 0x16c9a087u);  // an index the stub cannot name
    }
  }
}

TEST_F(StubExc, ReceiveNextReleasesTheOldBufferAndRaisesOnFailure) {
  faultcall::Call call;
  rpc_iovector_elt_t elt = {};
  unsigned8 *data = nullptr;
  unsigned32 status;
  rpc__stub_receive_next(&elt, call.handle, &data, &status);
  ASSERT_EQ(status, rpc_s_ok);
  EXPECT_EQ(data[0], 1);
  rpc__stub_receive_next(&elt, call.handle, &data, &status);
  EXPECT_EQ(faultcall::released, 1);
  faultcall::receive_statuses = {rpc_s_call_cancelled, 0x16c9a016};
  struct Arg {
    rpc_iovector_elt_t *elt;
    rpc_call_handle_t call;
  } arg = {&elt, call.handle};
  auto next = [](void *a) {
    auto *p = static_cast<Arg *>(a);
    unsigned8 *d;
    unsigned32 s;
    rpc__stub_receive_next(p->elt, p->call, &d, &s);
  };
  EXPECT_EQ(caught(next, &arg), exc_s_cancel);
  EXPECT_EQ(faultcall::released, 2);
  EXPECT_EQ(caught(next, &arg), 0x16c9a080u);
}

}  // namespace
