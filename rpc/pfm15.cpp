// The version-1.5 cleanup-handler stack, one per thread. See pfm15.h.
#include "rpc/pfm15.h"

#include <stdio.h>
#include <stdlib.h>

#include "rpc/exc_handling.h"

namespace {

struct PfmThread {
  pfm_$cleanup_rec_t *top = nullptr;
  unsigned32 inhibit = 0;
};
thread_local PfmThread t_pfm;

unsigned32 Depth(exc_context_t *ctx) {
  unsigned32 n = 0;
  for (; ctx; ctx = ctx->link) n++;
  return n;
}

// An exception about to land in a TRY: records pushed inside that TRY's
// body belong to frames the jump leaves.
void DropRecordsInside(exc_context_t *landing) {
  const unsigned32 depth = Depth(landing);
  while (t_pfm.top && t_pfm.top->try_depth >= depth) t_pfm.top = t_pfm.top->next;
}

void Push(pfm_$cleanup_rec_t *rec) {
  static const bool hooked = [] {
    exc__set_landing_hook(DropRecordsInside);
    return true;
  }();
  (void)hooked;
  rec->next = t_pfm.top;
  rec->try_depth = Depth(exc__top_ctx());
  t_pfm.top = rec;
}

void FaultBlockingHook() {}
void ExitHook() {}
void InitHook() {}

}  // namespace

extern "C" {

unsigned32 pfm_$cleanup(int setjmp_result, pfm_$cleanup_rec_t *rec) {
  const unsigned32 result = static_cast<unsigned32>(setjmp_result);
  if (result == 0) {
    rec->saved_inhibit = t_pfm.inhibit;
    Push(rec);
    return pfm_$cleanup_set;
  }
  return result == pfm_$cleanup_set_signalled ? 0 : result;
}

void pfm_$rls_cleanup(pfm_$cleanup_rec_t *rec, unsigned32 *st) {
  if (t_pfm.top != rec) {
    *st = pfm_$cleanup_not_found;
    return;
  }
  t_pfm.top = rec->next;
  *st = 0;
}

void pfm_$reset_cleanup(pfm_$cleanup_rec_t *rec, unsigned32 *st) {
  Push(rec);
  *st = 0;
}

void pfm_$inhibit(void) {
  if (t_pfm.inhibit++ == 0) FaultBlockingHook();
}

void pfm_$enable(void) {
  if (t_pfm.inhibit > 0) t_pfm.inhibit--;
}

void pfm_$signal(unsigned32 status) {
  pfm_$cleanup_rec_t *rec = t_pfm.top;
  if (!rec) {
    if (status == 0) exit(0);
    ExitHook();
    fprintf(stderr, "*** Exiting: exception caught by PFM system cleanup handler\n*** status %08lx\n",
            static_cast<unsigned long>(status));
    exit(-1);
  }
  t_pfm.top = rec->next;
  if (t_pfm.inhibit == 0) FaultBlockingHook();
  t_pfm.inhibit = rec->saved_inhibit + 1;
  // TRY contexts opened since the record was pushed end with the frames
  // the jump leaves.
  exc_context_t *const open = exc__top_ctx();
  exc_context_t *ctx = open;
  for (unsigned32 depth = Depth(ctx); depth > rec->try_depth; depth--) ctx = ctx->link;
  if (ctx != open) exc__set_top_ctx(ctx);
  longjmp(rec->buf, static_cast<int>(status == 0 ? pfm_$cleanup_set_signalled : status));
}

void pfm_$signal_ok(void) { pfm_$signal(0); }

void pfm_$init(unsigned32 flags) {
  if (flags & 1u) InitHook();
}

unsigned32 pfm__inhibit_count(void) { return t_pfm.inhibit; }

}  // extern "C"
