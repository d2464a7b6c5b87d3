// What the connection protocol's association benchmarks share: the runtime
// started once in the process, with the connection protocol's lists, and
// `count` test interfaces registered (UUIDs 10000000-1111-2222-0102-
// 030405060708 upward, version 1.0, NDR only), which a server association
// of this process negotiates.
#ifndef BENCH_RPC_CN_BENCH_H
#define BENCH_RPC_CN_BENCH_H

#include "rpc/cn/cnassoc.h"
#include "rpc/comif.h"
#include "rpc/cominit.h"
#include "rpc/dce_pthread.h"

namespace cnbench {

inline rpc_syntax_id_t ndr = {{0x8a885d04, 0x1ceb, 0x11c9, 0x9f, 0xe8, {0x08, 0x00, 0x2b, 0x10, 0x48, 0x60}}, 2};

inline void StartWithInterfaces(rpc_if_rep_t *interfaces, int count) {
  static bool started = false;
  if (started) return;
  started = true;
  static pointer_t mgr[1] = {&ndr};
  dce_pthread_init();
  rpc__init();
  rpc__cn_lists_init();
  for (int i = 0; i < count; i++) {
    rpc_if_rep_t &r = interfaces[i];
    r.ifspec_vers = 1;
    r.opcnt = 1;
    r.vers = 1;
    r.id = {0x10000000u + static_cast<unsigned32>(i), 0x1111, 0x2222, 1, 2, {3, 4, 5, 6, 7, 8}};
    r.stub_rtl_if_vers = 2;
    r.syntax_vector = {1, &ndr};
    unsigned32 st;
    rpc_server_register_if(&r, nullptr, mgr, &st);
  }
}

}  // namespace cnbench

#endif
