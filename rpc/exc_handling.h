/* Exceptions of the runtime: exception objects, TRY contexts kept as a
 * per-thread stack, the TRY / CATCH / CATCH_ALL / FINALLY / ENDTRY frames,
 * raising of address and status exceptions, the report of an exception that
 * nobody catches, and the mapping of processor faults into status
 * exceptions.
 *
 *     TRY
 *       body;
 *     CATCH(exc_e_cancel)
 *       handler;            (THIS_CATCH is the exception being handled)
 *     CATCH_ALL
 *       handler;            (RERAISE passes it on)
 *     ENDTRY
 *
 * or TRY body FINALLY cleanup ENDTRY, where cleanup runs on both paths and an
 * exception then goes on outward.
 *
 * Rules for code that uses these frames:
 * - A raise is a long jump (siglongjmp) to the innermost TRY. Local variables
 *   changed inside the body and read in a handler or after ENDTRY must be
 *   volatile.
 * - Never leave a TRY body or handler with return, break, goto or continue:
 *   the context would stay on the thread's stack.
 * - In C++, no frame that a raise may cross (from the raising call up to the
 *   TRY) may hold an object with a non-trivial destructor across the raising
 *   call: it would not be destroyed.
 * - With the mapping switch on (the default), a SIGSEGV, SIGBUS, SIGILL or
 *   SIGFPE of the thread inside a TRY body becomes a status exception
 *   (0x177db005 for a bad address, 0x177db017 for an integer division by
 *   zero ...); outside a TRY, or with the switch off, the signal goes on to
 *   the handler installed before. SIGTRAP is never taken. */
#ifndef RPC_EXC_HANDLING_H
#define RPC_EXC_HANDLING_H

#include <setjmp.h>

#include "rpc/rpcbase.h"

RPC_BEGIN_DECLS

/* A TRY does not save the signal mask: saving it is a system call on every
 * TRY, and only a raise out of a fault handler needs a mask put back (the
 * handler's signal is blocked while it runs); the fault handler restores
 * the interrupted code's mask itself before it raises. A raise leaves the
 * mask as the raising code had it. sigsetjmp is POSIX: a program compiled
 * as strict ISO C (-std=c99) does not see it, but the C library still
 * offers it under its own name, over a sigjmp_buf that is its jmp_buf. */
#ifdef sigsetjmp
typedef sigjmp_buf exc_jmp_buf_t;
#define EXC_SIGSETJMP(buf) sigsetjmp(buf, 0)
#else
typedef jmp_buf exc_jmp_buf_t;
#define EXC_SIGSETJMP(buf) __sigsetjmp(buf, 0)
#endif

#define EXC_KIND_ADDRESS 0x02130455u
#define EXC_KIND_STATUS 0x02130456u
#define EXC_MARKER 0x45586732u
#define EXC_VERSION 2

/* States of a TRY context. */
#define EXC_STATE_RAISED 0  /* raised into it, not handled */
#define EXC_STATE_ACTIVE 1  /* body running */
#define EXC_STATE_HANDLED 2 /* a CATCH took it */
#define EXC_STATE_POPPED 3  /* ended normally */

typedef void *exc_address_t;

/* An exception object. An address exception is identified by an address
 * (usually its own), a status exception by its status; two exceptions
 * match when their kind and that value are equal. Any other kind makes the
 * object uninitialised. */
typedef struct exc_t {
  unsigned32 kind;
  union {
    exc_address_t address;
    unsigned32 status;
  } value;
  unsigned32 marker;
  unsigned32 version;
  void *extension;
  void *arguments;
} exc_t;

/* A TRY context, on the stack of the function that opens the TRY. */
typedef struct exc_context_t {
  exc_jmp_buf_t jmp;
  struct exc_context_t *link; /* the enclosing context */
  exc_t cur_exc;              /* the exception raised into it */
  volatile unsigned32 state;
  unsigned32 marker;
  unsigned32 version;
  unsigned32 reserved;
} exc_context_t;

/* Status codes of the threads and exception layers (component "thd"). */
#define exc_s_exception 0x177db001u
#define exc_s_exccop 0x177db002u
#define exc_s_uninitexc 0x177db003u
#define exc_s_illaddr 0x177db005u
#define exc_s_exquota 0x177db006u
#define exc_s_insfmem 0x177db007u
#define exc_s_nopriv 0x177db008u
#define exc_s_normal 0x177db009u
#define exc_s_illinstr 0x177db00au
#define exc_s_resaddr 0x177db00bu
#define exc_s_privinst 0x177db00cu
#define exc_s_resoper 0x177db00du
#define exc_s_SIGTRAP 0x177db00eu
#define exc_s_SIGIOT 0x177db00fu
#define exc_s_SIGEMT 0x177db010u
#define exc_s_aritherr 0x177db011u
#define exc_s_SIGSYS 0x177db012u
#define exc_s_SIGPIPE 0x177db013u
#define exc_s_excpu 0x177db014u
#define exc_s_exfilsiz 0x177db015u
#define exc_s_intovf 0x177db016u
#define exc_s_intdiv 0x177db017u
#define exc_s_fltovf 0x177db018u
#define exc_s_fltdiv 0x177db019u
#define exc_s_fltund 0x177db01au
#define exc_s_decovf 0x177db01bu
#define exc_s_subrng 0x177db01cu
#define exc_s_fltinv 0x177db027u
#define exc_s_fltres 0x177db02du
#define exc_s_cancel 0x177db030u
#define exc_s_assertion 0x177db031u
#define exc_s_badparam 0x177db032u
#define exc_s_bugcheck 0x177db033u
#define exc_s_exit 0x177db034u
#define exc_s_existence 0x177db035u
#define exc_s_in_use 0x177db036u
#define exc_s_use_error 0x177db037u
#define exc_s_wrongmutex 0x177db038u
#define exc_s_stackovf 0x177db039u
#define exc_s_nostackmem 0x177db03au
#define exc_s_notcmastack 0x177db03bu
#define exc_s_timed_out 0x177db03cu
#define exc_s_unimp 0x177db03du
#define exc_s_inialrpro 0x177db03eu
#define exc_s_defer_q_full 0x177db03fu
#define exc_s_signal_q_full 0x177db040u
#define exc_s_alert_nesting 0x177db041u
#define exc_s_unkstatus 0x177db080u

/* The 41 predefined status exceptions. */
extern const exc_t exc_e_uninitexc, exc_e_illaddr, exc_e_exquota, exc_e_insfmem, exc_e_nopriv, exc_e_illinstr,
    exc_e_resaddr, exc_e_privinst, exc_e_resoper, exc_e_SIGTRAP, exc_e_SIGIOT, exc_e_SIGEMT, exc_e_aritherr,
    exc_e_SIGSYS, exc_e_SIGPIPE, exc_e_excpu, exc_e_exfilsiz, exc_e_intovf, exc_e_intdiv, exc_e_fltovf,
    exc_e_fltdiv, exc_e_fltund, exc_e_decovf, exc_e_subrng, exc_e_cancel, exc_e_assertion, exc_e_badparam,
    exc_e_bugcheck, exc_e_exit, exc_e_existence, exc_e_in_use, exc_e_use_error, exc_e_wrongmutex,
    exc_e_stackovf, exc_e_nostackmem, exc_e_notcmastack, exc_e_unimp, exc_e_inialrpro, exc_e_defer_q_full,
    exc_e_signal_q_full, exc_e_alert_nesting;
/* All of them, in status order, for code that walks the set. */
#define EXC_PREDEFINED_COUNT 41
extern const exc_t *const exc_g_predefined[EXC_PREDEFINED_COUNT];

/* Raises e (the predefined exc_e_uninitexc for an object of unknown kind)
 * into the calling thread's innermost TRY; with none, reports it and aborts
 * the process. */
void exc_raise(const exc_t *e) __attribute__((noreturn));
/* Raises a status exception carrying status. */
void exc_raise_status(unsigned32 status) __attribute__((noreturn));
void exc_push_ctx(exc_context_t *ctx);
/* Ends a TRY: an exception raised into it and not handled goes on to the
 * enclosing context. */
void exc_pop_ctx(exc_context_t *ctx);
/* The calling thread's innermost TRY context, and replacing it: for the
 * version-1.5 cleanup handlers, whose long jumps cross TRY frames. */
exc_context_t *exc__top_ctx(void);
void exc__set_top_ctx(exc_context_t *ctx);
/* A routine told of the context every raise is about to land in, before the
 * jump (one for the process; null for none). */
typedef void (*exc__landing_hook_t)(exc_context_t *landing);
void exc__set_landing_hook(exc__landing_hook_t hook);
/* Prints the report of an uncaught exception to standard error. */
void exc_report(const exc_t *e);
/* Non-zero when a and b have the same kind and value. */
int exc_matches(const exc_t *a, const exc_t *b);
/* Makes e an address exception identified by its own address. */
void exc_init_address(exc_t *e);
/* Makes e a status exception carrying status. */
void exc_set_status(exc_t *e, unsigned32 status);

/* Win32 exception codes of processor faults, and the status each maps to.
 * A null status raises exc_e_badparam. */
void exc_map_seh_code(unsigned32 code, unsigned32 *status);
/* The Win32 exception code that a fault signal stands for (by its si_code),
 * or 0 for a signal that is never taken (SIGTRAP, others). */
unsigned32 exc_seh_code_of_signal(int signo, int si_code);
/* Raises the status stored in the innermost context by the fault handler. */
void exc_raise_mapped(void) __attribute__((noreturn));
/* The mapping switch: 1 (on, the default) or 0. */
unsigned32 exc_set_seh_mapping(unsigned32 value);
unsigned32 exc_get_seh_mapping(void);

#define EXC_INIT(e) exc_init_address(&(e))
#define RAISE(e) exc_raise(&(e))

#define TRY                                              \
  {                                                      \
    exc_context_t exc_ctx__;                             \
    exc_ctx__.marker = EXC_MARKER;                       \
    exc_ctx__.version = EXC_VERSION;                     \
    exc_ctx__.reserved = 0;                              \
    exc_push_ctx(&exc_ctx__);                            \
    if (EXC_SIGSETJMP(exc_ctx__.jmp) == 0) {
#define CATCH(e)                                         \
  }                                                      \
  else if (exc_matches(&exc_ctx__.cur_exc, &(e))) {      \
    exc_ctx__.state = EXC_STATE_HANDLED;
#define CATCH_ALL                                        \
  }                                                      \
  else {                                                 \
    exc_ctx__.state = EXC_STATE_HANDLED;
#define FINALLY \
  }             \
  {
#define ENDTRY                                                                               \
  }                                                                                          \
  if (exc_ctx__.state == EXC_STATE_ACTIVE || exc_ctx__.state == EXC_STATE_RAISED) exc_pop_ctx(&exc_ctx__); \
  }
#define THIS_CATCH (&exc_ctx__.cur_exc)
#define RERAISE exc_raise(&exc_ctx__.cur_exc)

RPC_END_DECLS

#endif
