/* The version-1.5 cleanup handlers: a stack of jump records through which
 * version-1.5 code signals its failures.
 *
 *     pfm_$cleanup_rec_t rec;
 *     unsigned32 st = pfm_$cleanup(setjmp(rec.buf), &rec);
 *     if (st != pfm_$cleanup_set) { handle st; pfm_$enable(); ... }
 *     else { work that may pfm_$signal; pfm_$rls_cleanup(&rec, &st); }
 *
 * The stack and the inhibit count belong to the calling thread: a signal
 * reaches the innermost record its own thread pushed. A record remembers how
 * many TRY contexts the thread had open; a signal closes the ones opened
 * since, and an exception that lands in a TRY drops the records pushed
 * inside it, so neither kind of jump resumes a dead frame. As with TRY, no
 * frame a signal crosses may hold a C++ object with a destructor. */
#ifndef RPC_PFM15_H
#define RPC_PFM15_H

#include <setjmp.h>

#include "rpc/rpcbase.h"

/* The version-1.5 names carry a '$' (see rpc/rpcbase.h). */
RPC_DOLLAR_NAMES_BEGIN
RPC_BEGIN_DECLS

typedef struct pfm_$cleanup_rec_t {
  struct pfm_$cleanup_rec_t *next;
  unsigned32 saved_inhibit;
  jmp_buf buf;
  unsigned32 try_depth; /* TRY contexts open when it was pushed */
} pfm_$cleanup_rec_t;

#define pfm_$cleanup_set 0x03040003u
#define pfm_$cleanup_not_found 0x03040001u
/* What travels through the jump when status 0 is signalled. */
#define pfm_$cleanup_set_signalled 0x0304FFFFu

/* First pass (setjmp gave 0): pushes rec and returns pfm_$cleanup_set.
 * After a signal: the signalled status (0 for 0). */
unsigned32 pfm_$cleanup(int setjmp_result, pfm_$cleanup_rec_t *rec);
/* Pops rec when it is the top record, else pfm_$cleanup_not_found. */
void pfm_$rls_cleanup(pfm_$cleanup_rec_t *rec, unsigned32 *st);
/* Pushes rec again, keeping its saved inhibit count. */
void pfm_$reset_cleanup(pfm_$cleanup_rec_t *rec, unsigned32 *st);
void pfm_$inhibit(void);
void pfm_$enable(void);
/* Jumps to the thread's top record with status; without a record, status 0
 * ends the process with exit code 0, any other prints two lines on
 * standard error and ends it with exit code 255. */
void pfm_$signal(unsigned32 status) __attribute__((noreturn));
void pfm_$signal_ok(void) __attribute__((noreturn));
void pfm_$init(unsigned32 flags);

/* The calling thread's inhibit count, for tests. */
unsigned32 pfm__inhibit_count(void);

RPC_END_DECLS

RPC_DOLLAR_NAMES_END

#endif
