// The refusals' mappings. A bind refused for a reason this side does not
// know, or gives none for, reads as unspecified.
#include "rpc/cn/cnctx.h"

#include "rpc/cn/cnsts.h"

namespace {

constexpr unsigned32 kNoGroupSpace = 0x16c9a052u;       // the group allows no further association
constexpr unsigned32 kProviderRejection = 0x16c9a070u;  // the server refused: a limit or a reason of its own
constexpr unsigned32 kNoSyntax = 0x16c9a057u;           // no proposed transfer syntax supported
constexpr unsigned32 kUnspecified = 0x16c9a060u;        // refused with no reason this side knows

}  // namespace

unsigned16 rpc__cn_assoc_status_to_nak_reason(unsigned32 status) {
  switch (status) {
    case RPC_C_CN_RESULT_LIST_TOO_BIG:
    case kNoGroupSpace:
      return 2;
    case rpc_s_rpc_prot_version_mismatch:
      return 4;
    default:
      return 0;
  }
}

unsigned32 rpc__cn_assoc_nak_reason_to_status(unsigned16 reason) {
  switch (reason) {
    case 1:
    case 2:
      return kProviderRejection;
    case 4:
      return rpc_s_rpc_prot_version_mismatch;
    default:
      return kUnspecified;
  }
}

unsigned32 rpc__cn_assoc_pres_reason_to_status(unsigned16 reason) {
  switch (reason) {
    case 1:
      return rpc_s_unknown_if;
    case 2:
      return kNoSyntax;
    case 3:
      return kProviderRejection;
    default:
      return kUnspecified;
  }
}
