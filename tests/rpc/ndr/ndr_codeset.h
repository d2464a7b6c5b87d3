// A test code set for the code-set walkers' tests and fuzz target: one
// local byte per character, whose network form is two bytes (a 16-bit
// unit holding the byte). What its four routines answer is set per test;
// what they were handed is recorded.
#ifndef TESTS_RPC_NDR_NDR_CODESET_H
#define TESTS_RPC_NDR_NDR_CODESET_H

#include <string.h>

#include <string>
#include <vector>

#include "rpc/ndr/ndrcs.h"

namespace ndrtest {

struct CodeSet {
  // Sending: the network-size routine's conversion flag, and how many
  // network characters each local one becomes.
  unsigned32 convert = 1;
  unsigned32 expand = 1;
  // Receiving: the local-size routine's conversion type, and the local
  // count it answers (-1: the network count).
  unsigned32 conversion = 2;
  long long local_count = -1;
  // The routine (0 to 3) that answers a failure status, or -1.
  int fail = -1;
  // What the routines saw.
  std::vector<std::string> calls;
  const void *network = nullptr;  // the last from-network source
  unsigned32 capacity = 0, net_length = 0;
  unsigned32 tags[2] = {0x10001, 0x10002};
  rpc_ndr_cs_tags_t tag_record = {nullptr, nullptr};

  static CodeSet &get() {
    static CodeSet c;
    return c;
  }
  static void reset() { get() = CodeSet(); }

  static void net_size(rpc_binding_handle_t, unsigned32 tag, unsigned32 local_count, unsigned32 *convert,
                       unsigned32 *network_count, unsigned32 *status) {
    CodeSet &c = get();
    c.calls.push_back("net-size " + std::to_string(local_count));
    *convert = c.convert;
    if (network_count) *network_count = local_count * (c.convert ? c.expand : 1);
    *status = c.fail == 0 || tag != c.tags[0] ? 0x1234 : 0;
  }
  static void to_net(rpc_binding_handle_t, unsigned32, const void *local, unsigned32 local_count, void *network,
                     unsigned32 *network_length, unsigned32 *status) {
    CodeSet &c = get();
    c.calls.push_back("to-net " + std::to_string(local_count));
    const unsigned8 *from = static_cast<const unsigned8 *>(local);
    unsigned8 *to = static_cast<unsigned8 *>(network);
    for (unsigned32 i = 0; i < local_count; i++)
      for (unsigned32 j = 0; j < c.expand; j++) {
        unsigned16 unit = static_cast<unsigned16>(from[i] + 0x100 * j);
        memcpy(to + 2 * (i * c.expand + j), &unit, 2);
      }
    if (network_length) *network_length = local_count * c.expand;
    *status = c.fail == 1 ? 0x1234 : 0;
  }
  static void local_size(rpc_binding_handle_t, unsigned32 tag, unsigned32 network_count, unsigned32 *conversion,
                         unsigned32 *local_count, unsigned32 *status) {
    CodeSet &c = get();
    c.calls.push_back("local-size " + std::to_string(network_count));
    *conversion = c.conversion;
    if (local_count) *local_count = c.local_count < 0 ? network_count : static_cast<unsigned32>(c.local_count);
    *status = c.fail == 2 || tag != c.tags[1] ? 0x1234 : 0;
  }
  static void from_net(rpc_binding_handle_t, unsigned32, const void *network, unsigned32 network_length,
                       unsigned32 capacity, void *local, unsigned32 *local_length, unsigned32 *status) {
    CodeSet &c = get();
    c.calls.push_back("from-net " + std::to_string(network_length) + " into " + std::to_string(capacity));
    c.network = network;
    c.capacity = capacity;
    c.net_length = network_length;
    // In place, each unit's low byte moves down: reading forward never
    // overwrites a unit still to be read.
    const unsigned8 *from = static_cast<const unsigned8 *>(network);
    unsigned8 *to = static_cast<unsigned8 *>(local);
    unsigned32 n = network_length < capacity ? network_length : capacity;
    for (unsigned32 i = 0; i < n; i++) to[i] = from[2 * i];
    if (local_length) *local_length = n;
    *status = c.fail == 3 ? 0x1234 : 0;
  }

  static const rpc_ss_routine_t *routines() {
    static const rpc_ss_routine_t r[] = {
        reinterpret_cast<rpc_ss_routine_t>(net_size), reinterpret_cast<rpc_ss_routine_t>(to_net),
        reinterpret_cast<rpc_ss_routine_t>(local_size), reinterpret_cast<rpc_ss_routine_t>(from_net)};
    return r;
  }
  // Gives a state the routines (group 0) and the tags.
  static void use(rpc_ss_marsh_state_t *state) {
    CodeSet &c = get();
    c.tag_record = {&c.tags[0], &c.tags[1]};
    state->routine_vector = routines();
    state->cs_tags = &c.tag_record;
  }
};

}  // namespace ndrtest

#endif
