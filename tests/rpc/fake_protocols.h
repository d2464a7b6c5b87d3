// Stand-ins for the two protocols' rows of the protocol table, for tests
// only: each init routine fills its row with a network vector whose version
// slot answers as that protocol does (connection-oriented: id 11, version
// 5.0; datagram: id 10, version 4.0). A test may raise a minor version.
#ifndef TESTS_RPC_FAKE_PROTOCOLS_H
#define TESTS_RPC_FAKE_PROTOCOLS_H

#include "rpc/comprot.h"

namespace fakeprot {

inline unsigned32 cn_minor = 0;
inline unsigned32 dg_minor = 0;
inline int init_calls = 0;

inline void cn_versions(unsigned8 *id, unsigned32 *major, unsigned32 *minor, unsigned32 *status) {
  *id = 11;
  *major = 5;
  *minor = cn_minor;
  *status = 0;
}
inline void dg_versions(unsigned8 *id, unsigned32 *major, unsigned32 *minor, unsigned32 *status) {
  *id = 10;
  *major = 4;
  *minor = dg_minor;
  *status = 0;
}

inline rpc_protocol_network_vector_t cn_network = {nullptr, nullptr, nullptr,    nullptr,
                                                   nullptr, nullptr, cn_versions};
inline rpc_protocol_network_vector_t dg_network = {nullptr, nullptr, nullptr,    nullptr,
                                                   nullptr, nullptr, dg_versions};

inline void fill(rpc_protocol_network_vector_p_t vector, rpc_protocol_call_vector_p_t *call,
                 rpc_protocol_mgmt_vector_p_t *mgmt, rpc_protocol_binding_vector_p_t *binding,
                 rpc_protocol_network_vector_p_t *network, rpc_prot_fork_handler_fn_t *fork,
                 unsigned32 *status) {
  init_calls++;
  *call = nullptr;
  *mgmt = nullptr;
  *binding = nullptr;
  *network = vector;
  *fork = nullptr;
  *status = 0;
}
inline void cn_init(rpc_protocol_call_vector_p_t *call, rpc_protocol_mgmt_vector_p_t *mgmt,
                    rpc_protocol_binding_vector_p_t *binding, rpc_protocol_network_vector_p_t *network,
                    rpc_prot_fork_handler_fn_t *fork, unsigned32 *status) {
  fill(&cn_network, call, mgmt, binding, network, fork, status);
}
inline void dg_init(rpc_protocol_call_vector_p_t *call, rpc_protocol_mgmt_vector_p_t *mgmt,
                    rpc_protocol_binding_vector_p_t *binding, rpc_protocol_network_vector_p_t *network,
                    rpc_prot_fork_handler_fn_t *fork, unsigned32 *status) {
  fill(&dg_network, call, mgmt, binding, network, fork, status);
}

// Puts both stand-ins into the table; start-up then calls them.
inline void install() {
  rpc_g_protocol_id[RPC_C_PROTOCOL_ID_NCACN].prot_init = cn_init;
  rpc_g_protocol_id[RPC_C_PROTOCOL_ID_NCADG].prot_init = dg_init;
}

}  // namespace fakeprot

#endif
