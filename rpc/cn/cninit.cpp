// What the connection protocol's start-up makes before anything of it
// runs: its condition variable, the lookaside lists of fragment buffers
// and association control blocks, and the association group table with its
// reclaim timers. The protocol's init routine calls it;
// until that routine exists, tests and the fuzz target call it after the
// runtime has started. It runs once.
#include "rpc/cn/cnassoc.h"
#include "rpc/cn/cnctx.h"
#include "rpc/cn/cnfbuf.h"
#include "rpc/cn/cngrp.h"
#include "rpc/cominit.h"
#include "rpc/rpcmutex.h"

namespace {

dce_pthread_once_t lists_once = dce_pthread_once_init;

void MakeLists() {
  RPC_COND_INIT(rpc_g_cn_lookaside_cond);
  rpc__cn_fragbuf_init();
  rpc__cn_assoc_lists_init();
  rpc__cn_syntax_list_init();
  rpc__cn_local_id_seed();
  rpc__cn_assoc_grp_tbl_init();
}

}  // namespace

void rpc__cn_lists_init(void) { dce_pthread_once(&lists_once, MakeLists); }
