// Exceptions: matching, re-raising to outer frames, FINALLY on both paths,
// processor faults mapped to statuses, the report of an uncaught exception.
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

#include "rpc/dce_pthread_int.h"
#include "rpc/exc_handling.h"
#include "rpc_test.h"

namespace {

// The fault mapping and the catalogue path a test changes are put back for
// the tests after it.
class Exceptions : public RpcTest {
 protected:
  void SetUp() override {
    RpcTest::SetUp();
    mapping_ = exc_get_seh_mapping();
  }
  void TearDown() override { exc_set_seh_mapping(mapping_); }

 private:
  unsigned32 mapping_ = 1;
  SavedEnvironment environment_{"NLSPATH"};
};

// Reads a page that may not be read; the sanitizers see ordinary memory
// there, so the fault reaches the runtime's handler.
int read_protected_page() {
  void *page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return *static_cast<volatile int *>(page);
}

// An integer division by zero done by the processor itself, so the
// undefined-behaviour sanitizer does not catch it first.
int divide_by_zero() {
  int quotient = 1, divisor = 0;
  asm volatile("cltd\n\tidivl %1" : "+a"(quotient) : "r"(divisor) : "edx", "cc");
  return quotient;
}

unsigned32 caught_status(void (*body)()) {
  volatile unsigned32 status = 0;
  TRY
    body();
  CATCH_ALL
    status = THIS_CATCH->value.status;
  ENDTRY
  return status;
}

TEST_F(Exceptions, CatchMatchesByKindAndValue) {
  exc_t mine, other;
  EXC_INIT(mine);
  EXC_INIT(other);
  volatile int path = 0;
  TRY
    RAISE(mine);
  CATCH(other)
    path = 1;
  CATCH(mine)
    path = 2;
  ENDTRY
  EXPECT_EQ(path, 2);
  TRY
    exc_raise_status(exc_s_cancel);
  CATCH(exc_e_cancel)
    path = 3;
  ENDTRY
  EXPECT_EQ(path, 3);
  exc_t same_status;
  exc_set_status(&same_status, exc_s_cancel);
  EXPECT_TRUE(exc_matches(&same_status, &exc_e_cancel));
  EXPECT_FALSE(exc_matches(&same_status, &exc_e_illaddr));
}

TEST_F(Exceptions, MismatchGoesOnToTheOuterCatchAll) {
  volatile int inner = 0, outer = 0;
  volatile unsigned32 status = 0;
  TRY
    TRY
      exc_raise_status(exc_s_illaddr);
    CATCH(exc_e_cancel)
      inner = 1;
    ENDTRY
    outer = -1;  // not reached
  CATCH_ALL
    outer = 1;
    status = THIS_CATCH->value.status;
  ENDTRY
  EXPECT_EQ(inner, 0);
  EXPECT_EQ(outer, 1);
  EXPECT_EQ(status, exc_s_illaddr);
  EXPECT_EQ(dce_thd_value_peek(kKeyExcTop), nullptr);
}

TEST_F(Exceptions, UninitialisedObjectIsRaisedAsUninitexc) {
  exc_t blank = {};
  volatile bool caught = false;
  TRY
    exc_raise(&blank);
  CATCH(exc_e_uninitexc)
    caught = true;
  ENDTRY
  EXPECT_TRUE(caught);
  EXPECT_EQ(exc_e_uninitexc.value.status, 0x177db003u);
}

TEST_F(Exceptions, FinallyRunsOnceOnEachPathAndTheExceptionGoesOn) {
  volatile int finally_runs = 0;
  TRY
    finally_runs = finally_runs + 0;
  FINALLY
    finally_runs = finally_runs + 1;
  ENDTRY
  EXPECT_EQ(finally_runs, 1);
  volatile bool outer = false;
  TRY
    TRY
      exc_raise_status(exc_s_intdiv);
    FINALLY
      finally_runs = finally_runs + 1;
    ENDTRY
  CATCH(exc_e_intdiv)
    outer = true;
  ENDTRY
  EXPECT_EQ(finally_runs, 2);
  EXPECT_TRUE(outer);
}

TEST_F(Exceptions, ReraiseInACatchReachesTheEnclosingFrame) {
  volatile int seen = 0;
  TRY
    TRY
      exc_raise_status(exc_s_cancel);
    CATCH_ALL
      seen = 1;
      RERAISE;
    ENDTRY
  CATCH(exc_e_cancel)
    seen = seen * 10 + 2;
  ENDTRY
  EXPECT_EQ(seen, 12);
}

TEST_F(Exceptions, FaultsInsideATryBecomeStatusExceptions) {
  EXPECT_EQ(caught_status([] { read_protected_page(); }), exc_s_illaddr);
  EXPECT_EQ(caught_status([] { divide_by_zero(); }), exc_s_intdiv);
  // The thread can take a fault again after a mapped one.
  EXPECT_EQ(caught_status([] { read_protected_page(); }), exc_s_illaddr);
}

TEST_F(Exceptions, AFaultRaisedOutOfItsHandlerLeavesTheMaskOfTheCodeItInterrupted) {
  // The handler runs with its signal blocked and TRY saves no mask: the
  // raise puts back the faulting code's own, so the fault's signal is open
  // again and a signal that code blocked stays blocked.
  sigset_t blocked, before, after;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGUSR2);
  ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &blocked, &before), 0);
  EXPECT_EQ(caught_status([] { divide_by_zero(); }), exc_s_intdiv);
  ASSERT_EQ(pthread_sigmask(SIG_SETMASK, nullptr, &after), 0);
  EXPECT_EQ(sigismember(&after, SIGFPE), 0);
  EXPECT_EQ(sigismember(&after, SIGUSR2), 1);
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

dce_pthread_addr_t fault_on_thread(dce_pthread_addr_t) {
  return reinterpret_cast<dce_pthread_addr_t>(static_cast<uintptr_t>(caught_status([] { divide_by_zero(); })));
}

TEST_F(Exceptions, FaultsAreMappedOnThreadsOfTheLayer) {
  dce_pthread_t t;
  ASSERT_EQ(dce_pthread_create(&t, nullptr, fault_on_thread, nullptr), 0);
  unsigned32 status = 0;
  ASSERT_EQ(dce_pthread_join(t, &status), 0);
  EXPECT_EQ(status, exc_s_intdiv);
}

TEST_F(Exceptions, WithTheMappingOffAFaultIsNotCaught) {
  EXPECT_EQ(exc_get_seh_mapping(), 1u);
  EXPECT_EQ(exc_set_seh_mapping(0), 0u);
  EXPECT_DEATH(caught_status([] { read_protected_page(); }), "");
  EXPECT_DEATH(caught_status([] { divide_by_zero(); }), "");
}

TEST_F(Exceptions, FaultOutsideATryGoesToTheHandlerInstalledBefore) {
  EXPECT_DEATH(read_protected_page(), "");
}

void previous_segv_handler(int) {
  static const char text[] = "previous handler\n";
  (void)!write(2, text, sizeof text - 1);
  _exit(3);
}

TEST(ExceptionsChain, FaultOutsideATryReachesTheHandlerInstalledBeforeTheLayer) {
  EXPECT_EXIT(
      {
        signal(SIGSEGV, previous_segv_handler);
        dce_pthread_init();
        EXPECT_EQ(caught_status([] { read_protected_page(); }), exc_s_illaddr);  // a TRY still takes it
        read_protected_page();
      },
      testing::ExitedWithCode(3), "previous handler");
}

TEST_F(Exceptions, RaiseWithoutATryReportsAndAborts) {
  EXPECT_DEATH(exc_raise_status(exc_s_cancel), "^Exception: Address exception raised \\(dce / thd\\)\n");
}

TEST_F(Exceptions, ReportUsesACatalogueTextAsAFormatOnlyForOneInteger) {
  std::string dir = test_directory();
  ASSERT_FALSE(dir.empty());
  ASSERT_TRUE(make_catalogue(dir + "/dcethd.cat", {{1, "Exception at 0x%08x"}}));
  std::string nlspath = dir + "/@N";
  setenv("NLSPATH", nlspath.c_str(), 1);
  exc_t e;
  exc_set_status(&e, 0x177db030u);
  testing::internal::CaptureStderr();
  exc_report(&e);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Exception: Exception at 0x177db030 (dce / thd)\n");

  ASSERT_TRUE(make_catalogue(dir + "/dcethd.cat", {{1, "Exception %s at %n"}}));
  testing::internal::CaptureStderr();
  exc_report(&e);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Exception: Exception %s at %n (dce / thd)\n");
}

TEST_F(Exceptions, WinCodesMapToStatusesByTheTable) {
  const std::pair<unsigned32, unsigned32> table[] = {
      {0xC0000005u, 0x177db005u}, {0x80000001u, 0x177db005u}, {0x80000002u, 0x177db005u},
      {0xC0000006u, 0x177db007u}, {0xC000001Du, 0x177db00au}, {0xC0000096u, 0x177db00cu},
      {0xC000008Cu, 0x177db01cu}, {0xC000008Du, 0x177db01au}, {0xC000008Eu, 0x177db019u},
      {0xC000008Fu, 0x177db02du}, {0xC0000090u, 0x177db027u}, {0xC0000091u, 0x177db018u},
      {0xC0000092u, 0x177db039u}, {0xC0000093u, 0x177db01au}, {0xC0000094u, 0x177db017u},
      {0xC0000095u, 0x177db016u}, {0xC00000FDu, 0x177db039u}, {0x12345678u, 0x177db080u}};
  for (const auto &row : table) {
    unsigned32 status = 0;
    exc_map_seh_code(row.first, &status);
    EXPECT_EQ(status, row.second) << std::hex << row.first;
  }
  volatile unsigned32 raised = 0;
  TRY
    exc_map_seh_code(0xC0000005u, nullptr);
  CATCH(exc_e_badparam)
    raised = 1;
  ENDTRY
  EXPECT_EQ(raised, 1u);
}

TEST_F(Exceptions, SignalsStandForWinCodesBySiCode) {
  struct Row {
    int signo, code;
    unsigned32 win;
  };
  const Row rows[] = {{SIGSEGV, SEGV_MAPERR, 0xC0000005u}, {SIGSEGV, SEGV_ACCERR, 0xC0000005u},
                      {SIGBUS, BUS_ADRALN, 0x80000002u},   {SIGBUS, BUS_ADRERR, 0xC0000006u},
                      {SIGILL, ILL_ILLOPC, 0xC000001Du},   {SIGILL, ILL_PRVOPC, 0xC0000096u},
                      {SIGFPE, FPE_INTDIV, 0xC0000094u},   {SIGFPE, FPE_INTOVF, 0xC0000095u},
                      {SIGFPE, FPE_FLTDIV, 0xC000008Eu},   {SIGFPE, FPE_FLTOVF, 0xC0000091u},
                      {SIGFPE, FPE_FLTUND, 0xC0000093u},   {SIGFPE, FPE_FLTRES, 0xC000008Fu},
                      {SIGFPE, FPE_FLTINV, 0xC0000090u},   {SIGFPE, FPE_FLTSUB, 0xC000008Cu},
                      {SIGTRAP, TRAP_BRKPT, 0u},           {SIGPIPE, 0, 0u}};
  for (const Row &r : rows) EXPECT_EQ(exc_seh_code_of_signal(r.signo, r.code), r.win) << r.signo << "/" << r.code;
}

TEST_F(Exceptions, PredefinedObjectsAreFortyOneStatusExceptions) {
  unsigned32 previous = 0;
  for (const exc_t *e : exc_g_predefined) {
    EXPECT_EQ(e->kind, EXC_KIND_STATUS);
    EXPECT_EQ(e->marker, 0x45586732u);
    EXPECT_EQ(e->version, 2u);
    EXPECT_GT(e->value.status, previous);
    EXPECT_EQ(e->value.status >> 12, 0x177dbu);
    previous = e->value.status;
  }
  EXPECT_EQ(exc_g_predefined[0]->value.status, 0x177db003u);
  EXPECT_EQ(exc_g_predefined[EXC_PREDEFINED_COUNT - 1]->value.status, 0x177db041u);
  EXPECT_EQ(exc_e_cancel.value.status, 0x177db030u);
}

}  // namespace
