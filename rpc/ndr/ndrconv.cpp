/* Values whose wire form is not their memory form, sending side: presented
 * types that travel as another type through the stub's conversion
 * routines, context handles as their 20-byte wire form, and version-1.5
 * strings with their 16-bit length. */
#include <string.h>

#include "rpc/ndr/ndrint.h"
#include "rpc/ndr/ndrmarsh.h"
#include "rpc/ndr/stubctx.h"
#include "rpc/ndr/stubexc.h"

using namespace ndr;

namespace {

typedef void (*to_transmitted_fn)(pointer_t presented, pointer_t *transmitted);
typedef void (*free_fn)(pointer_t value);

/* One transmitted value by its entry: the data pass only, its referents
 * never (a transmitted value carries none). */
void marshall_transmitted(const unsigned8 *p, pointer_t value, bool v1, rpc_ss_marsh_state_t *state) {
  unsigned32 code = *p++;
  if (is_scalar(code)) {
    rpc__ndr_marshall_scalar(code, value, state);
    return;
  }
  unsigned32 flags = v1 ? NDR_A_V1 : 0;
  switch (code) {
    case NDR_T_FIXED_STRUCT: case NDR_T_CONF_STRUCT: case NDR_T_V1_CONF_STRUCT:
      rpc__ndr_marshall_struct(code, entry_with_one(&p, state).first, value, state);
      break;
    case NDR_T_FIXED_ARRAY:
      rpc__ndr_marshall_fixed_array(entry_with_two(&p, state).second, value, 0, state);
      break;
    case NDR_T_VARYING_ARRAY:
      rpc__ndr_marshall_varying_array(entry_with_two(&p, state).second, value, nullptr, nullptr, flags, state);
      break;
    case NDR_T_OPEN_ARRAY:
      rpc__ndr_marshall_open_array(entry_with_two(&p, state).second, value, flags, state);
      break;
    case NDR_T_ENC_UNION:
      rpc__ndr_marshall_enc_union(value, entry_with_one(&p, state).first, 0, state);
      break;
    case NDR_T_XMIT_AS: case NDR_T_REPRESENT_AS:
      rpc__ndr_marshall_xmit_as(entry_with_one(&p, state).first, value, state);
      break;
    case NDR_T_V1_STRING:
      rpc__ndr_marshall_v1_string(value, 0, state);
      break;
    default:
      raise_coding();
  }
}

}  // namespace

void rpc__ndr_marshall_xmit_as(unsigned32 definition, pointer_t address, rpc_ss_marsh_state_t *state) {
  const unsigned8 *p = tv_at(state, definition);
  rpc__ndr_tv_word(&p, state);
  unsigned32 group = rpc__ndr_tv_word(&p, state);
  bool v1 = false;
  if (*p == NDR_T_STRING) {
    p++;
  } else if (*p == NDR_T_V1_ARRAY) {
    p++;
    v1 = true;
  }
  const rpc_ss_routine_t *routines = state->routine_vector + group;
  pointer_t transmitted = nullptr;
  reinterpret_cast<to_transmitted_fn>(routines[0])(address, &transmitted);
  // While a converted value is being written, blocks pointed into the
  // iovector go at once: the transmitted value is freed right after.
  state->deferred++;
  marshall_transmitted(p, transmitted, v1, state);
  state->deferred--;
  reinterpret_cast<free_fn>(routines[3])(transmitted);
  if (state->mode == 1 && state->deferred == 0) reinterpret_cast<free_fn>(routines[2])(address);
}

void rpc__ndr_marshall_context(unsigned32 type, pointer_t address, rpc_ss_marsh_state_t *state) {
  ndr_context_handle wire;
  if (state->mode == 0) {
    rpc_stub_context_handle_t handle;
    memcpy(&handle, address, sizeof handle);
    rpc__stub_ctx_to_wire(handle, &wire, state->binding, type == NDR_T_CONTEXT_INOUT, &state->status);
  } else {
    // The callee's record: the user context word, then the wire form.
    memcpy(&wire, static_cast<unsigned8 *>(address) + sizeof(pointer_t), sizeof wire);
  }
  rpc__ndr_marshall_scalar(NDR_T_ULONG, &wire.context_handle_attributes, state);
  const uuid_t &u = wire.context_handle_uuid;
  rpc__ndr_marshall_scalar(NDR_T_ULONG, &u.time_low, state);
  rpc__ndr_marshall_scalar(NDR_T_USHORT, &u.time_mid, state);
  rpc__ndr_marshall_scalar(NDR_T_USHORT, &u.time_hi_and_version, state);
  rpc__ndr_marshall_scalar(NDR_T_BYTE, &u.clock_seq_hi_and_reserved, state);
  rpc__ndr_marshall_scalar(NDR_T_BYTE, &u.clock_seq_low, state);
  for (unsigned8 b : u.node) rpc__ndr_marshall_scalar(NDR_T_BYTE, &b, state);
}

void rpc__ndr_marshall_v1_string(pointer_t address, unsigned32 flags, rpc_ss_marsh_state_t *state) {
  size_t length = strlen(static_cast<const char *>(address));
  // The 16-bit length field would wrap and the receiver would miss the
  // terminator.
  if (length > 0xFFFF) rpc__stub_raise(rpc_s_fault_invalid_bound);
  unsigned16 n = static_cast<unsigned16>(length);
  rpc__ndr_marshall_scalar(NDR_T_USHORT, &n, state);
  static const unsigned8 kChar[] = {NDR_T_CHAR};
  const signed32 bounds[2] = {0, static_cast<signed32>(length)};
  rpc__ndr_marshall_array_body(address, 1, bounds, kChar, flags, state);
}
