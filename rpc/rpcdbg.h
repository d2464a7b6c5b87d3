/* Diagnostics of the runtime: 40 numbered debug switches with levels, the
 * trace output with its optional prefixes and source trailer, the fatal
 * report that ends the process, and the lock-trace cell through which every
 * lock operation of the runtime leaves a numeric marker (printed when
 * RPC_LOG is set).
 *
 * Tracing never changes what the runtime does, except that a trace line is
 * written with general cancelability off. Switches, cell and print flag are
 * read without a lock. */
#ifndef RPC_RPCDBG_H
#define RPC_RPCDBG_H

#include "rpc/rpcbase.h"
#include "rpc/uuid.h"

RPC_BEGIN_DECLS

#define RPC_C_DBG_SWITCHES 40
/* A trace line (prefixes, text and terminator) is cut to this size. */
#define RPC_C_DBG_LINE_MAX 308

/* Switches the core reads; the other modules name their own. */
#define rpc_es_dbg_general 0
#define rpc_es_dbg_auth 16        /* authentication reference counts */
#define rpc_es_dbg_source 17      /* the source trailer of trace lines */
#define rpc_es_dbg_mem 20         /* memory tracing level */
#define rpc_es_dbg_mem_type 21    /* memory type traced */
#define rpc_es_dbg_thread_id 23   /* "[thread: ...]" prefix */
#define rpc_es_dbg_timestamp 24   /* "[time: ...]" prefix; timer thread traces */
#define rpc_es_dbg_pid 27         /* "[pid: ...]" prefix */

/* The level of a switch (0 for a number outside 0..39). */
unsigned8 rpc__dbg_level(unsigned32 sw);
#define RPC_DBG(sw, level) (rpc__dbg_level(sw) >= (level))
/* Traces args (a parenthesised rpc__printf argument list) followed by the
 * source trailer when switch sw is at level or above. */
#define RPC_DBG_PRINTF(sw, level, args)      \
  do {                                       \
    if (RPC_DBG(sw, level)) {                \
      rpc__printf args;                      \
      rpc__print_source(__FILE__, __LINE__); \
    }                                        \
  } while (0)

/* Applies a switch list such as "0.1,2-5.3,23": items of N, N-M, each
 * optionally ".L" (level, default 1), separated by any one character.
 * Numbers of 40 or more count as 39. *status becomes 0. */
void rpc__dbg_set_switches(const char *text, unsigned32 *status);
void rpc__dbg_clear_switches(void);

/* Writes one trace line to standard error in a single write, behind the
 * prefixes the switches ask for; a line longer than RPC_C_DBG_LINE_MAX is
 * cut. */
int rpc__printf(const char *format, ...) __attribute__((format(printf, 1, 2)));
/* "    [file: %s, line: %d]" when switch 17 is on. */
void rpc__print_source(const char *file, int line);
/* The fatal report "(rpc) *** FATAL ERROR ..." naming the base name of path,
 * then abort. */
void rpc__fatal_error(const char *text, const char *path, int line) __attribute__((noreturn));
#define RPC_FATAL(text) rpc__fatal_error((text), __FILE__, __LINE__)

/* The UUID's text for a trace line, in a buffer of the calling thread that
 * the thread's next call overwrites; null when the UUID has no text (the
 * reserved variant). */
const char *rpc__uuid_string(const uuid_t *uuid);

/* The lock trace: store a code in the cell and, when printing is on, print
 * it with "%d\n" on standard output (rpc/rpcmutex.cpp, beside the lock
 * operations that store the most). */
void rpc__lock_trace(unsigned16 code);
unsigned16 *rpc__dbg_lock_trace_cell(void);
void rpc__dbg_set_lock_trace_cell(unsigned16 *cell);
void rpc__dbg_set_lock_trace_print(boolean32 on);

RPC_END_DECLS

#endif
