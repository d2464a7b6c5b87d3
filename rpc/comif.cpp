/* Interface identifiers and their version rules. */
#include "rpc/comif.h"

#include "rpc/cominit.h"
#include "rpc/rpcsts.h"

void rpc_if_inq_id(rpc_if_rep_p_t ifspec, rpc_if_id_t *if_id, unsigned32 *status) {
  *status = rpc_s_coding_error;
  RPC_VERIFY_INIT();
  if_id->uuid = ifspec->id;
  if_id->vers_major = static_cast<unsigned16>(ifspec->vers & 0xffff);
  if_id->vers_minor = static_cast<unsigned16>(ifspec->vers >> 16);
  *status = rpc_s_ok;
}

boolean32 rpc__if_id_compare(const rpc_if_id_t *reference, const rpc_if_id_t *candidate,
                             unsigned32 version_option, unsigned32 *status) {
  if (!uuid_equal(&reference->uuid, &candidate->uuid, status)) return FALSE;
  switch (version_option) {
    case rpc_c_vers_all:
      return TRUE;
    case rpc_c_vers_compatible:
      return reference->vers_major == candidate->vers_major && reference->vers_minor <= candidate->vers_minor;
    case rpc_c_vers_exact:
      return reference->vers_major == candidate->vers_major && reference->vers_minor == candidate->vers_minor;
    case rpc_c_vers_major_only:
      return reference->vers_major == candidate->vers_major;
    case rpc_c_vers_upto:
      return candidate->vers_major < reference->vers_major ||
             (candidate->vers_major == reference->vers_major &&
              candidate->vers_minor <= reference->vers_minor);
    default:
      return FALSE;
  }
}
