/* The protocol table's two rows and start-up's pass over them: the
 * connection row starts its protocol through rpc__cn_init, the datagram
 * row through rpc__dg_init. */
#include "rpc/comprot.h"

#include "rpc/cn/cninit.h"
#include "rpc/cominit.h"
#include "rpc/dg/dgccall.h"
#include "rpc/rpcdbg.h"

extern "C" {
rpc_protocol_table_entry_t rpc_g_protocol_id[RPC_C_PROTOCOL_ID_MAX] = {
    {rpc__cn_init, nullptr, RPC_C_PROTOCOL_ID_NCACN, nullptr, nullptr, nullptr, nullptr},
    {rpc__dg_init, nullptr, RPC_C_PROTOCOL_ID_NCADG, nullptr, nullptr, nullptr, nullptr},
};
}

namespace {

bool wanted(unsigned32 protocol_id) {
  for (const rpc_protseq_id_elt_t &row : rpc_g_protseq_id)
    if (row.rpc_protocol_id == protocol_id && row.naf_id < RPC_C_NAF_ID_MAX &&
        rpc_g_naf_id[row.naf_id].naf_init != nullptr)
      return true;
  return false;
}

}  // namespace

void rpc__prot_table_init(void) {
  for (rpc_protocol_table_entry_t &row : rpc_g_protocol_id) {
    if (!wanted(row.rpc_protocol_id)) {
      row.prot_init = nullptr;
      continue;
    }
    unsigned32 status = 0;
    if (!row.prot_init) row.prot_init = reinterpret_cast<rpc_prot_init_fn_t>(rpc__load_module(&row, &status));
    if (!row.prot_init) continue;
    row.prot_init(&row.call_epv, &row.mgmt_epv, &row.binding_epv, &row.network_epv, &row.prot_fork_handler,
                  &status);
    if (status != 0) {
      rpc__printf("(rpc__init) prot_init failed; status = 0x%x\n", status);
      rpc__fatal_error("(rpc__init)", "cominit", __LINE__);
    }
  }
}
