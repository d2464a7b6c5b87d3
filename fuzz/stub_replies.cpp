// Replies from outside through the runtime's own client stubs: the input
// is the answer a server (management), a client (conversation) or an
// endpoint mapper sends, handed back by the loopback protocol row to the
// stub the first byte picks, in the byte order the second byte picks. A
// stub may report a status or raise; either way every received buffer,
// stub block and caller-side block must go back, and nothing outside the
// caller's arrays may be written. Received sizes are held to 64 KiB.
// Seeds: fuzz/corpus/stub_replies
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <vector>

#include "rpc/combind.h"
#include "rpc/comcthd.h"
#include "rpc/cominit.h"
#include "rpc/exc_handling.h"
#include "rpc/ndr/convstub.h"
#include "rpc/ndr/eptstub.h"
#include "rpc/ndr/mgmtstub.h"
#include "rpc/ndr/ndrunmar.h"
#include "rpc/ndr/stubctx.h"
#include "rpc/ndr/stubexc.h"
#include "rpc/ndr/stubmem.h"
#include "tests/rpc/fake_protocols.h"

namespace {

namespace loop = fakeprot::loopback;

std::vector<pointer_t> *blocks;
pointer_t tracked_alloc(size_t n) {
  pointer_t p = malloc(n ? n : 1);
  blocks->push_back(p);
  return p;
}
void tracked_free(pointer_t p) {
  for (pointer_t &b : *blocks)
    if (b == p) b = nullptr;
  free(p);
}

rpc_binding_handle_t start() {
  static rpc_binding_handle_t binding = nullptr;
  if (binding) return binding;
  /* Large received sizes are refused, not allocated and filled. */
  rpc_g_ndr_wire_alloc_limit = 1 << 16;
  fakeprot::install();
  rpc__init();
  rpc__stub_init_once();
  unsigned32 status;
  rpc__cthread_start_all(1, &status);
  loop::install(RPC_C_PROTOCOL_ID_NCADG);
  rpc_binding_from_string_binding(reinterpret_cast<const unsigned char *>("ncadg_ip_udp:127.0.0.1[4000]"), &binding,
                                  &status);
  if (status != 0) abort();
  return binding;
}

struct Outputs {
  unsigned32 status = 0, count = 4, seq = 0, stats[4] = {};
  rpc_if_id_vector_p_t ids = nullptr;
  unsigned char name[64] = {};
  uuid_t uuid = {};
  unsigned8 response[8] = {};
  signed32 out_len = 0;
  ept_lookup_handle_t handle = nullptr;
  ept_entry_t entries[4] = {};
  twr_p_t towers[4] = {};
};

void call(unsigned which, rpc_binding_handle_t b, Outputs *o) {
  uuid_t act = {};
  unsigned8 challenge[4] = {1, 2, 3, 4};
  switch (which % 9) {
    case 0: rpc__mgmt_inq_if_ids(b, &o->ids, &o->status); break;
    case 1: rpc__mgmt_inq_stats(b, &o->count, o->stats, &o->status); break;
    case 2: rpc__mgmt_is_server_listening(b, &o->status); break;
    case 3: rpc__mgmt_inq_princ_name(b, 1, sizeof o->name, o->name, &o->status); break;
    case 4: conv_who_are_you2(b, &act, 1, &o->seq, &o->uuid, &o->status); break;
    case 5:
      conv_who_are_you_auth(b, &act, 1, challenge, 4, sizeof o->response, &o->seq, &o->uuid, o->response, &o->out_len,
                            &o->status);
      break;
    case 6: ept_lookup(b, 0, nullptr, nullptr, 1, &o->handle, 4, &o->seq, o->entries, &o->status); break;
    case 7: ept_map(b, nullptr, nullptr, &o->handle, 4, &o->seq, o->towers, &o->status); break;
    default: ept_inq_object(b, &o->uuid, &o->status); break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 2) return 0;
  rpc_binding_handle_t binding = start();
  loop::options = loop::Options{};
  loop::options.drep[0] = (data[1] & 1) ? 0x00 : 0x10;
  loop::options.answer.assign(data + 2, data + size);
  if (loop::options.answer.empty()) loop::options.answer.push_back(0);
  std::vector<pointer_t> owned;
  blocks = &owned;
  unsigned32 st;
  rpc__stub_set_client_alloc_free_status(tracked_alloc, tracked_free, &st);
  Outputs out;
  Outputs *const o = &out;
  const unsigned which = data[0];
  TRY
    call(which, binding, o);
  CATCH_ALL
  ENDTRY
  /* The identifier vector and the towers came from the tracked allocator. */
  if (out.handle) rpc__stub_destroy_client_context(&out.handle);
  for (pointer_t p : owned) free(p);
  blocks = nullptr;
  return 0;
}
