/* Network services: the protocol versions of the protocol sequences. */
#include "rpc/comnet.h"

#include "rpc/comnaf.h"
#include "rpc/comprot.h"
#include "rpc/rpcsts.h"

void rpc__network_inq_prot_version(unsigned32 protseq_id, unsigned8 *prot_id, unsigned32 *version_major,
                                   unsigned32 *version_minor, unsigned32 *status) {
  if (!RPC_PROTSEQ_INQ_SUPPORTED(protseq_id)) {
    *status = rpc_s_protseq_not_supported;
    return;
  }
  unsigned32 protocol = rpc_g_protseq_id[protseq_id].rpc_protocol_id;
  if (!RPC_PROTOCOL_INQ_SUPPORTED(protocol) || !rpc_g_protocol_id[protocol].network_epv) {
    *status = rpc_s_protseq_not_supported;
    return;
  }
  rpc_g_protocol_id[protocol].network_epv->network_inq_prot_vers(prot_id, version_major, version_minor,
                                                                 status);
}
