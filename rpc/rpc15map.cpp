// The version-1.5 status map: one table from the runtime's statuses to the
// version-1.5 ones. See rpc15.h.
#include "rpc/rpc15.h"

#include <iterator>

namespace {

constexpr rpc_$status_map_row_t kMap[] = {
    {0, 0},
    {0x16c9a001u, rpc_$op_rng_error},
    {0x16c9a002u, rpc_$cant_create_sock},
    {0x16c9a003u, rpc_$cant_bind_sock},
    {0x16c9a004u, rpc_$not_in_call},
    {0x16c9a005u, rpc_$you_crashed},
    {0x16c9a006u, rpc_$wrong_boot_time},
    {0x16c9a007u, rpc_$out_of_packets},
    {0x16c9a008u, rpc_$unk_rpc_op},
    {0x16c9a009u, rpc_$reply_too_large},
    {0x16c9a00au, rpc_$incomplete_io},
    {0x16c9a00bu, rpc_$not_bound},
    {0x16c9a00cu, rpc_$cant_recv},
    {0x16c9a00du, rpc_$cant_nmconvert},
    {0x16c9a00eu, rpc_$cant_send},
    {0x16c9a00fu, rpc_$bad_pkt},
    {0x16c9a010u, rpc_$cant_nb_bind},
    {0x16c9a011u, rpc_$invalid_handle},
    {0x16c9a012u, rpc_$no_memory},
    {0x16c9a013u, rpc_$cant_listen},
    {0x16c9a016u, rpc_$comm_failure},
    {0x16c9a019u, rpc_$not_idempotent},
    {0x16c9a02cu, rpc_$unk_if},
    {0x16c9a03eu, rpc_$proto_error},
    {0x16c9a050u, rpc_$unk_mgr},
};

}  // namespace

extern "C" {

unsigned8 rpc_$debug = 0;

unsigned32 rpc_$map_status(unsigned32 runtime_status) {
  for (const auto &row : kMap)
    if (row.runtime_status == runtime_status) return row.v15_status;
  return rpc_$unknown_status;
}

const rpc_$status_map_row_t *rpc__v15_status_map(unsigned32 *rows) {
  *rows = static_cast<unsigned32>(std::size(kMap));
  return kMap;
}

}  // extern "C"
