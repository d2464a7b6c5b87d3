// One call as a client stub makes it, through the call interface: eight
// bytes of stub data out, the reply read to its end and every buffer given
// back (a fault's body too): for the connection tests and for programs
// that play a server without the test framework.
#ifndef TESTS_RPC_CN_CN_CALL_H
#define TESTS_RPC_CN_CN_CALL_H

#include <vector>

#include "rpc/comcall.h"
#include "rpc/rpcsts.h"

namespace cntest {

// The stub data every such call sends.
inline const std::vector<unsigned8> kCallData = {1, 2, 3, 4, 5, 6, 7, 8};

// Operation 0 of if_r on the binding; the reply's bytes go to *reply. The
// call's first failing status, or 0.
inline unsigned32 CallOnce(rpc_binding_handle_t binding, rpc_if_rep_t *if_r, std::vector<unsigned8> *reply) {
  rpc_call_handle_t call = nullptr;
  rpc_transfer_syntax_p_t syntax = nullptr;
  unsigned32 st = 1;
  rpc_comm_start_call(binding, 0, if_r, 0, &call, &syntax, &st);
  if (st != rpc_s_ok) return st;
  rpc_iovector_t in = {};
  in.num_elt = 1;
  in.elt[0].flags = 1;  // the protocol copies it
  in.elt[0].buff_addr = in.elt[0].data_addr = const_cast<unsigned8 *>(kCallData.data());
  in.elt[0].buff_len = in.elt[0].data_len = static_cast<unsigned32>(kCallData.size());
  rpc_iovector_elt_t out = {};
  unsigned8 drep[4] = {};
  rpc_comm_transceive(call, &in, &out, reinterpret_cast<rpc_drep_p_t>(drep), &st);
  while (st == rpc_s_ok) {
    if (out.data_len) reply->insert(reply->end(), out.data_addr, out.data_addr + out.data_len);
    bool empty = out.data_len == 0 && !out.buff_addr;
    if (out.buff_dealloc && out.buff_addr) rpc__iovector_elt_release(&out);
    if (empty) break;
    rpc_comm_receive(call, &out, &st);
  }
  if (st == rpc_s_call_faulted) {
    rpc_iovector_elt_t fault = {};
    unsigned32 fst;
    rpc_comm_receive_fault(call, &fault, reinterpret_cast<rpc_drep_p_t>(drep), &fst);
    if (fst == rpc_s_ok && fault.buff_dealloc && fault.buff_addr) rpc__iovector_elt_release(&fault);
  }
  unsigned32 end_st;
  rpc_comm_end_call(&call, &end_st);
  return st;
}

}  // namespace cntest

#endif
