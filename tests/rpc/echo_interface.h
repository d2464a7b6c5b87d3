// A small interface for the server tests, with a server stub in the style
// of the generated ones: operation 0 hands the request's bytes to the
// manager and transmits the manager's answer. Two managers tell the
// default manager vector and a per-type one apart.
#ifndef TESTS_RPC_ECHO_INTERFACE_H
#define TESTS_RPC_ECHO_INTERFACE_H

#include <string.h>

#include <string>

#include "rpc/comcall.h"
#include "rpc/comif.h"
#include "rpc/rpcsts.h"

namespace echo {

// A manager: the answer to a request.
typedef void (*manager_fn)(rpc_binding_handle_t binding, const std::string &request, std::string *answer);

inline void plain(rpc_binding_handle_t, const std::string &request, std::string *answer) {
  *answer = "plain:" + request;
}
inline void typed(rpc_binding_handle_t, const std::string &request, std::string *answer) {
  *answer = "typed:" + request;
}
inline pointer_t plain_epv[] = {reinterpret_cast<pointer_t>(plain)};
inline pointer_t typed_epv[] = {reinterpret_cast<pointer_t>(typed)};

inline void release_answer(unsigned8 *buffer) { delete[] buffer; }

inline void echo_stub(rpc_binding_handle_t binding, rpc_call_handle_t call, rpc_iovector_elt_t *elt, pointer_t,
                      rpc_transfer_syntax_p_t, rpc_mgr_epv_t mgr_epv, unsigned32 *status) {
  std::string request(reinterpret_cast<const char *>(elt->data_addr), elt->data_len);
  rpc__iovector_elt_release(elt);
  std::string answer;
  reinterpret_cast<manager_fn *>(mgr_epv)[0](binding, request, &answer);
  auto *buffer = new unsigned8[answer.size() + 1];
  memcpy(buffer, answer.data(), answer.size());
  rpc_iovector_t iov = {};
  iov.num_elt = 1;
  iov.elt[0].buff_dealloc = release_answer;
  iov.elt[0].buff_addr = buffer;
  iov.elt[0].buff_len = static_cast<unsigned32>(answer.size());
  iov.elt[0].data_addr = buffer;
  iov.elt[0].data_len = static_cast<unsigned32>(answer.size());
  rpc_comm_transmit(call, &iov, status);
  *status = rpc_s_ok;
}

inline rpc_v2_server_stub_proc_t server_epv[] = {echo_stub};
inline rpc_syntax_id_t ndr = {{0x8a885d04, 0x1ceb, 0x11c9, 0x9f, 0xe8, {0x08, 0x00, 0x2b, 0x10, 0x48, 0x60}}, 2};

// Version 2.1; no well-known endpoint.
inline rpc_if_rep_t ifspec = {
    1, 1, 0x00010002, {0x4f1c2a10, 0x77aa, 0x11d0, 0x8b, 0x01, {0x00, 0xa0, 0xc9, 0x05, 0x2c, 0xd1}},
    2, {0, nullptr}, {1, &ndr}, reinterpret_cast<pointer_t>(server_epv), nullptr};

// A string's bytes as one element an iovector sends (the sender keeps the
// buffer).
struct Request {
  explicit Request(const std::string &text) : data(text) {
    iov.num_elt = 1;
    iov.elt[0].flags = 1;
    iov.elt[0].buff_addr = reinterpret_cast<unsigned8 *>(data.data());
    iov.elt[0].buff_len = static_cast<unsigned32>(data.size());
    iov.elt[0].data_addr = iov.elt[0].buff_addr;
    iov.elt[0].data_len = iov.elt[0].buff_len;
  }
  std::string data;
  rpc_iovector_t iov = {};
};

// One call through the call interface: the answer, or the status of the
// step that failed.
inline std::string call(rpc_binding_handle_t binding, const std::string &text, unsigned32 *status) {
  rpc_call_handle_t call = nullptr;
  rpc_transfer_syntax_p_t syntax = nullptr;
  rpc_comm_start_call(binding, rpc_c_call_idempotent, &ifspec, 0, &call, &syntax, status);
  if (*status != rpc_s_ok) return "";
  Request request(text);
  rpc_comm_transmit(call, &request.iov, status);
  rpc_iovector_elt_t reply = {};
  unsigned8 drep[4];
  Request none("");
  none.iov.num_elt = 0;
  rpc_comm_transceive(call, &none.iov, &reply, reinterpret_cast<rpc_drep_p_t>(drep), status);
  std::string answer;
  if (*status == rpc_s_ok) {
    answer.assign(reinterpret_cast<const char *>(reply.data_addr), reply.data_len);
    rpc__iovector_elt_release(&reply);
  }
  unsigned32 end_status;
  rpc_comm_end_call(&call, &end_status);
  return answer;
}

}  // namespace echo

#endif
