// A call record whose protocol row is a test double of the call interface:
// it records the faults a server stub sends and the calls ended, and hands a
// client the fault body and data representation a test sets.
#ifndef TESTS_RPC_NDR_FAULT_CALL_H
#define TESTS_RPC_NDR_FAULT_CALL_H

#include <stdlib.h>
#include <string.h>

#include <vector>

#include "rpc/comcall.h"
#include "rpc/comprot.h"
#include "rpc/rpcmutex.h"
#include "rpc/rpcsts.h"

namespace faultcall {

inline std::vector<std::vector<unsigned8>> sent;   // every fault body transmitted
inline std::vector<unsigned8> fault_flags;          // the element flags of each
inline std::vector<unsigned8> body;                 // what receive_fault hands over
inline unsigned8 drep[4] = {0x10, 0, 0, 0};
inline unsigned32 receive_status = rpc_s_ok;
inline unsigned32 end_status = rpc_s_ok;
inline int ended = 0;
inline int released = 0;
// Statuses rpc_comm_receive gives, one per call, then 0.
inline std::vector<unsigned32> receive_statuses;

// Empties the records and sets the answers back to success: each test
// starts from a fresh double, as in a process of its own.
inline void reset() {
  sent.clear();
  fault_flags.clear();
  body.clear();
  drep[0] = 0x10;
  receive_status = rpc_s_ok;
  end_status = rpc_s_ok;
  ended = 0;
  released = 0;
  receive_statuses.clear();
}

inline void release(unsigned8 *buffer) {
  released++;
  free(buffer);
}

inline void transmit_fault(rpc_call_rep_p_t, rpc_iovector_p_t fault, unsigned32 *status) {
  for (unsigned16 i = 0; i < fault->num_elt; i++) {
    const rpc_iovector_elt_t &e = fault->elt[i];
    sent.emplace_back(e.data_addr, e.data_addr + e.data_len);
    fault_flags.push_back(e.flags);
  }
  *status = rpc_s_ok;
}

inline void receive_fault(rpc_call_rep_p_t, rpc_iovector_elt_t *data, rpc_drep_p_t d, unsigned32 *status) {
  *data = rpc_iovector_elt_t{};
  *status = receive_status;
  if (receive_status != rpc_s_ok) return;
  // Exactly the body's bytes: a read past them is an error the sanitizer sees.
  data->buff_addr = static_cast<unsigned8 *>(malloc(body.size() ? body.size() : 1));
  if (!body.empty()) memcpy(data->buff_addr, body.data(), body.size());
  data->buff_dealloc = release;
  data->buff_len = static_cast<unsigned32>(body.size());
  data->data_addr = body.empty() ? nullptr : data->buff_addr;
  data->data_len = static_cast<unsigned32>(body.size());
  memcpy(d, drep, 4);
}

inline void receive(rpc_call_rep_p_t, rpc_iovector_elt_t *data, unsigned32 *status) {
  *status = rpc_s_ok;
  if (!receive_statuses.empty()) {
    *status = receive_statuses.front();
    receive_statuses.erase(receive_statuses.begin());
  }
  static unsigned8 next[4] = {1, 2, 3, 4};
  *data = rpc_iovector_elt_t{};
  if (*status == rpc_s_ok) {
    data->buff_dealloc = release;
    data->buff_addr = static_cast<unsigned8 *>(malloc(4));
    memcpy(data->buff_addr, next, 4);
    data->data_addr = data->buff_addr;
    data->buff_len = data->data_len = 4;
  }
}

inline void end_call(rpc_call_rep_p_t *call, unsigned32 *status) {
  ended++;
  *call = nullptr;
  *status = end_status;
}

inline rpc_protocol_call_vector_t vector = {nullptr,  nullptr,        nullptr, receive,       end_call,
                                            nullptr,  transmit_fault, nullptr, receive_fault, nullptr};

// A call record of protocol row 0 with the double as its call vector for
// as long as the record lives; the row's vector is put back after.
struct Call {
  Call() : row(rpc_g_protocol_id[0].call_epv) {
    rpc_g_protocol_id[0].call_epv = &vector;
    memset(&rep, 0, sizeof rep);
    rep.protocol_id = 0;
    handle = &rep;
  }
  ~Call() { rpc_g_protocol_id[0].call_epv = row; }
  Call(const Call &) = delete;
  Call &operator=(const Call &) = delete;
  rpc_protocol_call_vector_p_t row;
  rpc_call_rep_t rep;
  rpc_call_handle_t handle;
};

}  // namespace faultcall

#endif
