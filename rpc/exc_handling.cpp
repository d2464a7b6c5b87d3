/* Exceptions: the predefined objects, the per-thread stack of TRY contexts
 * (the value of the threads layer's key 1), raising by long jump, the report
 * of an uncaught exception, and processor faults turned into status
 * exceptions.
 *
 * Faults are signals here. A handler for SIGSEGV, SIGBUS, SIGILL and SIGFPE
 * runs on the thread's alternate stack; when the mapping switch is on and the
 * thread is inside a TRY it maps the fault to a Win32 exception code, that
 * code to a status, puts back the signal mask of the code it interrupted
 * (TRY saves none) and jumps to the innermost context. It allocates nothing.
 * Any other fault goes on to the handler that was installed before. */
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <ucontext.h>

#include <atomic>

#include "rpc/dce_error.h"
#include "rpc/dce_pthread_int.h"
#include "rpc/exc_handling.h"

#define EXC_STATUS_OBJECT(name, code) \
  const exc_t name = {EXC_KIND_STATUS, {.status = code}, EXC_MARKER, EXC_VERSION, nullptr, nullptr};

extern "C" {
EXC_STATUS_OBJECT(exc_e_uninitexc, exc_s_uninitexc)
EXC_STATUS_OBJECT(exc_e_illaddr, exc_s_illaddr)
EXC_STATUS_OBJECT(exc_e_exquota, exc_s_exquota)
EXC_STATUS_OBJECT(exc_e_insfmem, exc_s_insfmem)
EXC_STATUS_OBJECT(exc_e_nopriv, exc_s_nopriv)
EXC_STATUS_OBJECT(exc_e_illinstr, exc_s_illinstr)
EXC_STATUS_OBJECT(exc_e_resaddr, exc_s_resaddr)
EXC_STATUS_OBJECT(exc_e_privinst, exc_s_privinst)
EXC_STATUS_OBJECT(exc_e_resoper, exc_s_resoper)
EXC_STATUS_OBJECT(exc_e_SIGTRAP, exc_s_SIGTRAP)
EXC_STATUS_OBJECT(exc_e_SIGIOT, exc_s_SIGIOT)
EXC_STATUS_OBJECT(exc_e_SIGEMT, exc_s_SIGEMT)
EXC_STATUS_OBJECT(exc_e_aritherr, exc_s_aritherr)
EXC_STATUS_OBJECT(exc_e_SIGSYS, exc_s_SIGSYS)
EXC_STATUS_OBJECT(exc_e_SIGPIPE, exc_s_SIGPIPE)
EXC_STATUS_OBJECT(exc_e_excpu, exc_s_excpu)
EXC_STATUS_OBJECT(exc_e_exfilsiz, exc_s_exfilsiz)
EXC_STATUS_OBJECT(exc_e_intovf, exc_s_intovf)
EXC_STATUS_OBJECT(exc_e_intdiv, exc_s_intdiv)
EXC_STATUS_OBJECT(exc_e_fltovf, exc_s_fltovf)
EXC_STATUS_OBJECT(exc_e_fltdiv, exc_s_fltdiv)
EXC_STATUS_OBJECT(exc_e_fltund, exc_s_fltund)
EXC_STATUS_OBJECT(exc_e_decovf, exc_s_decovf)
EXC_STATUS_OBJECT(exc_e_subrng, exc_s_subrng)
EXC_STATUS_OBJECT(exc_e_cancel, exc_s_cancel)
EXC_STATUS_OBJECT(exc_e_assertion, exc_s_assertion)
EXC_STATUS_OBJECT(exc_e_badparam, exc_s_badparam)
EXC_STATUS_OBJECT(exc_e_bugcheck, exc_s_bugcheck)
EXC_STATUS_OBJECT(exc_e_exit, exc_s_exit)
EXC_STATUS_OBJECT(exc_e_existence, exc_s_existence)
EXC_STATUS_OBJECT(exc_e_in_use, exc_s_in_use)
EXC_STATUS_OBJECT(exc_e_use_error, exc_s_use_error)
EXC_STATUS_OBJECT(exc_e_wrongmutex, exc_s_wrongmutex)
EXC_STATUS_OBJECT(exc_e_stackovf, exc_s_stackovf)
EXC_STATUS_OBJECT(exc_e_nostackmem, exc_s_nostackmem)
EXC_STATUS_OBJECT(exc_e_notcmastack, exc_s_notcmastack)
EXC_STATUS_OBJECT(exc_e_unimp, exc_s_unimp)
EXC_STATUS_OBJECT(exc_e_inialrpro, exc_s_inialrpro)
EXC_STATUS_OBJECT(exc_e_defer_q_full, exc_s_defer_q_full)
EXC_STATUS_OBJECT(exc_e_signal_q_full, exc_s_signal_q_full)
EXC_STATUS_OBJECT(exc_e_alert_nesting, exc_s_alert_nesting)

const exc_t *const exc_g_predefined[EXC_PREDEFINED_COUNT] = {
    &exc_e_uninitexc,  &exc_e_illaddr,      &exc_e_exquota,     &exc_e_insfmem,       &exc_e_nopriv,
    &exc_e_illinstr,   &exc_e_resaddr,      &exc_e_privinst,    &exc_e_resoper,       &exc_e_SIGTRAP,
    &exc_e_SIGIOT,     &exc_e_SIGEMT,       &exc_e_aritherr,    &exc_e_SIGSYS,        &exc_e_SIGPIPE,
    &exc_e_excpu,      &exc_e_exfilsiz,     &exc_e_intovf,      &exc_e_intdiv,        &exc_e_fltovf,
    &exc_e_fltdiv,     &exc_e_fltund,       &exc_e_decovf,      &exc_e_subrng,        &exc_e_cancel,
    &exc_e_assertion,  &exc_e_badparam,     &exc_e_bugcheck,    &exc_e_exit,          &exc_e_existence,
    &exc_e_in_use,     &exc_e_use_error,    &exc_e_wrongmutex,  &exc_e_stackovf,      &exc_e_nostackmem,
    &exc_e_notcmastack, &exc_e_unimp,       &exc_e_inialrpro,   &exc_e_defer_q_full,  &exc_e_signal_q_full,
    &exc_e_alert_nesting};
}

namespace {

/* Read by every fault without a lock. */
std::atomic<unsigned32> seh_mapping{1};

constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE};
struct sigaction previous_action[NSIG];

exc_context_t *top_context() { return static_cast<exc_context_t *>(dce_thd_value_peek(kKeyExcTop)); }

std::atomic<exc__landing_hook_t> landing_hook{nullptr};

struct SehRow {
  unsigned32 code;
  unsigned32 status;
};
constexpr SehRow kSehMap[] = {
    {0xC0000005u, exc_s_illaddr},  /* access violation */
    {0x80000001u, exc_s_illaddr},  /* guard page */
    {0x80000002u, exc_s_illaddr},  /* datatype misalignment */
    {0xC0000006u, exc_s_insfmem},  /* in-page error */
    {0xC000001Du, exc_s_illinstr}, /* illegal instruction */
    {0xC0000096u, exc_s_privinst}, /* privileged instruction */
    {0xC000008Cu, exc_s_subrng},   /* array bounds exceeded */
    {0xC000008Du, exc_s_fltund},   /* floating-point denormal operand */
    {0xC000008Eu, exc_s_fltdiv},   /* floating-point divide by zero */
    {0xC000008Fu, exc_s_fltres},   /* floating-point inexact result */
    {0xC0000090u, exc_s_fltinv},   /* floating-point invalid operation */
    {0xC0000091u, exc_s_fltovf},   /* floating-point overflow */
    {0xC0000092u, exc_s_stackovf}, /* floating-point stack check */
    {0xC0000093u, exc_s_fltund},   /* floating-point underflow */
    {0xC0000094u, exc_s_intdiv},   /* integer divide by zero */
    {0xC0000095u, exc_s_intovf},   /* integer overflow */
    {0xC00000FDu, exc_s_stackovf}, /* stack overflow */
};

/* Passes a fault the runtime does not take to the handler installed before;
 * with none, the default action (the faulting instruction runs again and
 * the process ends as it would have without us). */
void chain_fault(int signo, siginfo_t *info, void *context) {
  const struct sigaction &old = previous_action[signo];
  if ((old.sa_flags & SA_SIGINFO) && old.sa_sigaction) {
    old.sa_sigaction(signo, info, context);
    return;
  }
  if (!(old.sa_flags & SA_SIGINFO) && old.sa_handler != SIG_DFL && old.sa_handler != SIG_IGN) {
    old.sa_handler(signo);
    return;
  }
  struct sigaction dfl;
  memset(&dfl, 0, sizeof dfl);
  dfl.sa_handler = SIG_DFL;
  sigaction(signo, &dfl, nullptr);
  if (info->si_code <= 0) raise(signo);
}

void fault_handler(int signo, siginfo_t *info, void *context) {
  if (seh_mapping.load(std::memory_order_relaxed) && info->si_code > 0) {
    exc_context_t *top = top_context();
    unsigned32 code = exc_seh_code_of_signal(signo, info->si_code);
    if (top && code) {
      unsigned32 status;
      exc_map_seh_code(code, &status);
      exc_set_status(&top->cur_exc, status);
      /* The raise leaves the handler by a long jump that restores no mask
       * (TRY does not save one): put back the mask of the code the fault
       * interrupted, which unblocks this signal for the thread's next
       * fault. */
      pthread_sigmask(SIG_SETMASK, &static_cast<const ucontext_t *>(context)->uc_sigmask, nullptr);
      exc_raise_mapped();
    }
  }
  chain_fault(signo, info, context);
}

/* Length modifier of the one integer conversion of a report text. */
enum class IntArg { None, Int, Long, LongLong };

/* Whether text, used as a format, has exactly one conversion and that one
 * takes an integer (d i o u x X c, no '*', no 'n'); anything else is printed
 * as it stands. */
IntArg one_integer_conversion(const char *text) {
  IntArg found = IntArg::None;
  for (const char *p = text; *p; p++) {
    if (*p != '%') continue;
    p++;
    if (*p == '%') continue;
    if (found != IntArg::None) return IntArg::None;
    while (*p && strchr("-+ #0", *p)) p++;
    while (*p >= '0' && *p <= '9') p++;
    if (*p == '.') {
      p++;
      while (*p >= '0' && *p <= '9') p++;
    }
    IntArg kind = IntArg::Int;
    if (*p == 'h') {
      p++;
      if (*p == 'h') p++;
    } else if (*p == 'l') {
      p++;
      kind = IntArg::Long;
      if (*p == 'l') {
        p++;
        kind = IntArg::LongLong;
      }
    }
    if (!*p || !strchr("diouxXc", *p)) return IntArg::None;
    found = kind;
  }
  return found;
}

}  // namespace

void exc_install_fault_handlers() {
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_sigaction = fault_handler;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (int signo : kFaultSignals) sigaction(signo, &action, &previous_action[signo]);
}

void exc_thread_altstack_on(dce_pthread_block *b) {
  stack_t current;
  if (sigaltstack(nullptr, &current) != 0 || !(current.ss_flags & SS_DISABLE)) return;
  stack_t ours;
  ours.ss_sp = b->altstack;
  ours.ss_size = kDceAltStackSize;
  ours.ss_flags = 0;
  b->altstack_installed = sigaltstack(&ours, nullptr) == 0;
}

void exc_thread_altstack_off(dce_pthread_block *b) {
  if (!b->altstack_installed) return;
  stack_t off;
  memset(&off, 0, sizeof off);
  off.ss_flags = SS_DISABLE;
  sigaltstack(&off, nullptr);
  b->altstack_installed = false;
}

void exc_raise(const exc_t *e) {
  if (!e || (e->kind != EXC_KIND_ADDRESS && e->kind != EXC_KIND_STATUS)) e = &exc_e_uninitexc;
  exc_context_t *top = top_context();
  if (!top) {
    exc_report(e);
    abort();
  }
  top->cur_exc = *e;
  top->state = EXC_STATE_RAISED;
  if (exc__landing_hook_t hook = landing_hook.load(std::memory_order_acquire)) hook(top);
  dce_thd_value_store(kKeyExcTop, top->link);
  siglongjmp(top->jmp, 1);
}

exc_context_t *exc__top_ctx(void) { return top_context(); }

void exc__set_top_ctx(exc_context_t *ctx) { dce_thd_value_store(kKeyExcTop, ctx); }

void exc__set_landing_hook(exc__landing_hook_t hook) { landing_hook.store(hook, std::memory_order_release); }

void exc_raise_status(unsigned32 status) {
  exc_t e = {EXC_KIND_STATUS, {.status = status}, EXC_MARKER, EXC_VERSION, nullptr, nullptr};
  exc_raise(&e);
}

void exc_push_ctx(exc_context_t *ctx) {
  ctx->link = top_context();
  ctx->state = EXC_STATE_ACTIVE;
  dce_thd_value_store(kKeyExcTop, ctx);
}

void exc_pop_ctx(exc_context_t *ctx) {
  dce_thd_value_store(kKeyExcTop, ctx->link);
  if (ctx->state == EXC_STATE_RAISED) exc_raise(&ctx->cur_exc);
  ctx->state = EXC_STATE_POPPED;
}

void exc_report(const exc_t *e) {
  dce_error_string_t text;
  int st;
  dce_error_inq_text(exc_s_exception, text, &st);
  char line[dce_c_error_string_len + 16];
  snprintf(line, sizeof line, "Exception: %s\n", reinterpret_cast<char *>(text));
  uintptr_t value = e->kind == EXC_KIND_ADDRESS ? reinterpret_cast<uintptr_t>(e->value.address) : e->value.status;
  /* The text may come from a catalogue: it is used as a format only when it
   * asks for exactly the one integer it is given. */
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  switch (one_integer_conversion(line)) {
    case IntArg::Int:
      fprintf(stderr, line, static_cast<unsigned>(value));
      break;
    case IntArg::Long:
      fprintf(stderr, line, static_cast<unsigned long>(value));
      break;
    case IntArg::LongLong:
      fprintf(stderr, line, static_cast<unsigned long long>(value));
      break;
    case IntArg::None:
      fputs(line, stderr);
      break;
  }
#pragma GCC diagnostic pop
}

int exc_matches(const exc_t *a, const exc_t *b) {
  if (a->kind != b->kind) return 0;
  if (a->kind == EXC_KIND_STATUS) return a->value.status == b->value.status;
  return a->value.address == b->value.address;
}

void exc_init_address(exc_t *e) {
  *e = exc_t{EXC_KIND_ADDRESS, {.address = e}, EXC_MARKER, EXC_VERSION, nullptr, nullptr};
}

void exc_set_status(exc_t *e, unsigned32 status) {
  *e = exc_t{EXC_KIND_STATUS, {.status = status}, EXC_MARKER, EXC_VERSION, nullptr, nullptr};
}

void exc_map_seh_code(unsigned32 code, unsigned32 *status) {
  if (!status) exc_raise(&exc_e_badparam);
  for (const SehRow &row : kSehMap) {
    if (row.code == code) {
      *status = row.status;
      return;
    }
  }
  *status = exc_s_unkstatus;
}

unsigned32 exc_seh_code_of_signal(int signo, int si_code) {
  switch (signo) {
    case SIGSEGV:
      return 0xC0000005u;
    case SIGBUS:
      if (si_code == BUS_ADRALN) return 0x80000002u;
      if (si_code == BUS_ADRERR || si_code == BUS_OBJERR) return 0xC0000006u;
      return 0xC0000005u;
    case SIGILL:
      return si_code == ILL_PRVOPC || si_code == ILL_PRVREG ? 0xC0000096u : 0xC000001Du;
    case SIGFPE:
      switch (si_code) {
        case FPE_INTDIV:
          return 0xC0000094u;
        case FPE_INTOVF:
          return 0xC0000095u;
        case FPE_FLTDIV:
          return 0xC000008Eu;
        case FPE_FLTOVF:
          return 0xC0000091u;
        case FPE_FLTUND:
          return 0xC0000093u;
        case FPE_FLTRES:
          return 0xC000008Fu;
        case FPE_FLTSUB:
          return 0xC000008Cu;
        default:
          return 0xC0000090u;
      }
    default:
      return 0;
  }
}

void exc_raise_mapped(void) {
  exc_context_t *top = top_context();
  if (top && top->cur_exc.kind == EXC_KIND_STATUS) exc_raise_status(top->cur_exc.value.status);
  exc_raise_status(0xFFFFFFFFu);
}

unsigned32 exc_set_seh_mapping(unsigned32 value) {
  seh_mapping.store(value, std::memory_order_relaxed);
  return value;
}

unsigned32 exc_get_seh_mapping(void) { return seh_mapping.load(std::memory_order_relaxed); }
