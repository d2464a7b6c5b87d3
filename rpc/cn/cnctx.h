// Presentation contexts: what the server's answer to a proposed context,
// and a refused bind, mean as statuses on either side.
#ifndef RPC_CN_CNCTX_H
#define RPC_CN_CNCTX_H

#include "rpc/cn/cnassoc.h"
#include "rpc/cnlimits.h"
#include "rpc/comif.h"
#include "rpc/rpcbase.h"

RPC_BEGIN_DECLS

#define RPC_C_MEM_CN_SYNTAX 47
#define RPC_C_MEM_CN_SEC_CONTEXT 73
#define RPC_C_CN_SYNTAX_KEPT 16

// flags
#define RPC_C_CN_ASSOC_SYNTAX_NEGOTIATED 0x1

#define rpc_s_context_id_not_found 0x16c9a058u
#define rpc_s_call_id_not_found 0x16c9a0e4u
#define rpc_s_key_id_not_found 0x16c9a0e5u

// A presentation context: an interface with the transfer syntax agreed for
// it, named on the wire by its context id. Kept on its association's list.
typedef struct rpc_cn_syntax_t {
  rpc_list_t link;
  uuid_t abstract_uuid;
  unsigned32 abstract_version;  // major in the low 16 bits
  unsigned16 context_id;
  unsigned16 syntax_index;  // into the interface's syntax vector
  rpc_syntax_vector_t *syntax_vector;
  pointer_t conversion_epv;  // always null here
  unsigned16 if_hint;        // server: the registry's hint for dispatch
  unsigned32 flags;
  unsigned32 status;   // client: the server's rejection
  unsigned32 call_id;  // client: the packet that proposed it
} rpc_cn_syntax_t, *rpc_cn_syntax_p_t;

extern rpc_list_desc_t rpc_g_cn_syntax_lookaside_list;

extern rpc_list_desc_t rpc_g_cn_sec_lookaside_list;

// Prepares the lists (the protocol's start-up, after its condition exists).
void rpc__cn_syntax_list_init(void);

// ---- Security contexts ----
// The security context flag: the module has verified the peer.
#define RPC_C_SEC_STATE_COMPLETE 0x1
// A context for the auth info, with the module's own context made by its
// module (the first word of which is the module's vector); it holds a
// reference to the auth info. Null with the module's status on failure.
rpc_cn_sec_context_t *rpc__cn_assoc_sec_alloc(rpc_auth_info_p_t info, unsigned32 *status);
// Lets the module free its context, drops the auth info reference and
// returns the element; *sec becomes null.
void rpc__cn_assoc_sec_free(rpc_cn_sec_context_t **sec);
// Unlinks and frees every security context of the association.
void rpc__cn_assoc_sec_free_all(rpc_cn_assoc_p_t assoc);
// The association's first context with the key id, or null and
// rpc_s_key_id_not_found.
void rpc__cn_assoc_sec_lkup_by_id(rpc_cn_assoc_p_t assoc, unsigned32 key_id, rpc_cn_sec_context_t **sec,
                                  unsigned32 *status);
// A context for the interface, not yet negotiated; fields negotiation sets
// keep what the element held.
rpc_cn_syntax_p_t rpc__cn_assoc_syntax_alloc(rpc_if_rep_p_t if_r, unsigned32 *status);
void rpc__cn_assoc_syntax_free(rpc_cn_syntax_p_t *syntax);
// Unlinks and frees every context of the association.
void rpc__cn_assoc_syntax_free_all(rpc_cn_assoc_p_t assoc);
// The context with the id: on a server association found through the
// contexts it defined, in a time that does not grow with their number; on a
// client's (whose list holds one context per interface it called) by a walk
// of the list. Null and rpc_s_context_id_not_found when there is none.
void rpc__cn_assoc_syntax_lkup_by_id(rpc_cn_assoc_p_t assoc, unsigned32 context_id, rpc_cn_syntax_p_t *syntax,
                                     unsigned32 *status);
void rpc__cn_assoc_syntax_lkup_by_cl(rpc_cn_assoc_p_t assoc, unsigned32 call_id, rpc_cn_syntax_p_t *syntax,
                                     unsigned32 *status);

// The server's result list would not fit its answer.
#define RPC_C_CN_RESULT_LIST_TOO_BIG 0x1beefu

// The provider's reason for refusing a bind, from the status that refused it.
unsigned16 rpc__cn_assoc_status_to_nak_reason(unsigned32 status);
// The client's status for a refused bind's reason.
unsigned32 rpc__cn_assoc_nak_reason_to_status(unsigned16 reason);
// The client's status for a rejected presentation context's reason.
unsigned32 rpc__cn_assoc_pres_reason_to_status(unsigned16 reason);

// Server: answers each proposal of a bind's or alter context's
// presentation context list (native order, list .. list_end) in the result
// list, accepting the first proposed transfer syntax the registered
// interface has and adding its context to the association. *size: in, the
// bytes the answer has room for; out, the bytes written, or 0 with
// RPC_C_CN_RESULT_LIST_TOO_BIG. A list running past list_end gives
// rpc_s_protocol_error. Rejections are results, not statuses.
//
// A context id keeps its first definition for the association's life.
// An element naming an id already defined (by an earlier packet or an
// earlier element of the same list) is accepted, with the transfer syntax
// agreed then, only when it proposes that definition again: the same
// interface with that syntax among its transfer syntaxes. Otherwise it is
// refused with the provider reason "not specified", and nothing changes.
// A new id beyond rpc_g_cn_max_pres_contexts is refused with "local limit
// exceeded".
void rpc__cn_assoc_syntax_negotiate(rpc_cn_assoc_p_t assoc, const unsigned8 *list, const unsigned8 *list_end,
                                    unsigned32 *size, unsigned8 *results, unsigned32 *status);

RPC_END_DECLS

#endif
