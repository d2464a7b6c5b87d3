// Translation between the runtime's statuses and the NCA statuses fault
// packets carry.
#include "rpc/cn/cncall.h"
#include "rpc/rpcdbg.h"

namespace {

struct Pair {
  unsigned32 from, to;
};

constexpr Pair kFromNca[] = {
    {0x1c010002, 0x16c9a001}, {0x1c010003, 0x16c9a02c}, {0x1c01000b, 0x16c9a03e}, {0x1c010013, 0x16c9a0e3},
    {0x1c010014, 0x16c9a070}, {0x1c010017, 0x16c9a02d}, {0x1c00000c, 0x16c9a06e}, {0x1c00001c, 0x16c9a058},
    {0x1c00001d, 0x16c9a0e0}, {0x1c00001f, 0x16c9a0e1}, {0x1c000020, 0x16c9a0fa},
};

constexpr Pair kToNca[] = {
    {0x16c9a001, 0x1c010002}, {0x16c9a01c, 0x1c010014}, {0x16c9a02c, 0x1c010003}, {0x16c9a02d, 0x1c010017},
    {0x16c9a03e, 0x1c01000b}, {0x16c9a050, 0x1c010017}, {0x16c9a058, 0x1c00001c}, {0x16c9a05e, 0x1c000009},
    {0x16c9a060, 0x1c000009}, {0x16c9a06e, 0x1c00000c}, {0x16c9a070, 0x1c010014}, {0x16c9a0e0, 0x1c00001d},
    {0x16c9a0e1, 0x1c00001f}, {0x16c9a0e3, 0x1c010013}, {0x16c9a0fa, 0x1c000020},
};

}  // namespace

unsigned32 rpc__cn_call_cvt_from_nca_st(unsigned32 a_st) {
  RPC_DBG_PRINTF(rpc_es_dbg_general, 20, ("(rpc__cn_call_cvt_from_nca_st)\n"));
  for (const Pair &p : kFromNca)
    if (p.from == a_st) return p.to;
  return 0x16c9a060;
}

unsigned32 rpc__cn_call_cvt_to_nca_st(unsigned32 l_st) {
  RPC_DBG_PRINTF(rpc_es_dbg_general, 20, ("(rpc__cn_call_cvt_to_nca_st)\n"));
  for (const Pair &p : kToNca)
    if (p.from == l_st) return p.to;
  RPC_DBG_PRINTF(rpc_es_dbg_general, 1, ("(rpc__cn_call_cvt_to_nca_st) unknown status; st=%08lx\n",
                                         static_cast<unsigned long>(l_st)));
  return 0x1c000009;
}

void rpc__cn_call_no_conn_ind(rpc_cn_call_rep_p_t call_rep) {
  RPC_DBG_PRINTF(rpc_es_dbg_general, 20, ("(rpc__cn_call_no_conn_ind)\n"));
  RPC_DBG_PRINTF(rpc_es_dbg_general, 1, ("CN: call_rep->%x call no connection indication\n",
                                         static_cast<unsigned>(reinterpret_cast<uintptr_t>(call_rep))));
}
