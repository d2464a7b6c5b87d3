// The refusals' mappings. A bind refused for a reason this side does not
// know, or gives none for, reads as unspecified.
#include "rpc/cn/cnctx.h"

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "rpc/cn/cnpkt.h"
#include "rpc/cn/cnsts.h"
#include "rpc/comauth.h"
#include "rpc/comlist.h"
#include "rpc/cominit.h"
#include "rpc/rpcdbg.h"
#include "rpc/rpcmutex.h"

rpc_list_desc_t rpc_g_cn_syntax_lookaside_list;
rpc_list_desc_t rpc_g_cn_sec_lookaside_list;
unsigned32 rpc_g_cn_max_pres_contexts = 256;

// The contexts a server defined on an association, in context id order
// (each id once).
struct rpc_cn_syntax_map_t {
  std::vector<rpc_cn_syntax_p_t> by_id;
};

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

// ---- Presentation contexts ----

void rpc__cn_syntax_list_init(void) {
  rpc__list_desc_init(&rpc_g_cn_syntax_lookaside_list, RPC_C_CN_SYNTAX_KEPT, sizeof(rpc_cn_syntax_t),
                      RPC_C_MEM_CN_SYNTAX, nullptr, nullptr, &rpc_g_global_mutex, &rpc_g_cn_lookaside_cond);
  rpc__list_desc_init(&rpc_g_cn_sec_lookaside_list, RPC_C_CN_SYNTAX_KEPT, sizeof(rpc_cn_sec_context_t),
                      RPC_C_MEM_CN_SEC_CONTEXT, nullptr, nullptr, &rpc_g_global_mutex, &rpc_g_cn_lookaside_cond);
}

// ---- Security contexts ----

rpc_cn_sec_context_t *rpc__cn_assoc_sec_alloc(rpc_auth_info_p_t info, unsigned32 *status) {
  if (rpc__dbg_level(25) == 8) {
    *status = 0xdeadbeefu;
    return nullptr;
  }
  auto *epv = static_cast<rpc_cn_auth_epv_t *>(rpc__auth_rpc_prot_epv(info->authn_protocol, 0));
  if (!epv || !epv->get_prot_info) {
    *status = rpc_s_unknown_authn_service;
    return nullptr;
  }
  pointer_t cn_info = nullptr;
  epv->get_prot_info(info, &cn_info, status);
  if (*status != rpc_s_ok || !cn_info) {
    if (*status == rpc_s_ok) *status = rpc_s_no_memory;
    if (info->is_server & 1) fprintf(stderr, "(RPC_CN_AUTH_GET_PROT_INFO) on server failed status = %x\n", *status);
    return nullptr;
  }
  static_cast<pointer_t *>(cn_info)[0] = epv;
  auto *sec = static_cast<rpc_cn_sec_context_t *>(rpc__list_element_alloc(&rpc_g_cn_sec_lookaside_list, TRUE));
  if (!sec) {
    epv->free_context(info, &cn_info);
    *status = rpc_s_no_memory;
    return nullptr;
  }
  sec->link[0] = sec->link[1] = nullptr;
  sec->sec_state &= ~static_cast<unsigned32>(RPC_C_SEC_STATE_COMPLETE);
  sec->sec_status = rpc_s_ok;
  sec->sec_key_id = 0;
  sec->sec_info = info;
  sec->sec_cn_info = static_cast<pointer_t *>(cn_info);
  rpc__auth_info_reference(info);
  *status = rpc_s_ok;
  return sec;
}

void rpc__cn_assoc_sec_free(rpc_cn_sec_context_t **sec) {
  rpc_cn_sec_context_t *s = *sec;
  auto *epv = static_cast<rpc_cn_auth_epv_t *>(s->sec_cn_info[0]);
  pointer_t cn_info = s->sec_cn_info;
  epv->free_context(s->sec_info, &cn_info);
  rpc__auth_info_release(&s->sec_info);
  rpc__list_element_free(&rpc_g_cn_sec_lookaside_list, s);
  *sec = nullptr;
}

void rpc__cn_assoc_sec_free_all(rpc_cn_assoc_p_t assoc) {
  auto *head = reinterpret_cast<rpc_list_t *>(&assoc->security.sec_contexts);
  while (head->next) {
    auto *sec = static_cast<rpc_cn_sec_context_t *>(head->next);
    rpc__list_remove(head, sec);
    rpc__cn_assoc_sec_free(&sec);
  }
  assoc->security.cur_sec_context = nullptr;
}

rpc_cn_syntax_p_t rpc__cn_assoc_syntax_alloc(rpc_if_rep_p_t if_r, unsigned32 *status) {
  auto *syntax = static_cast<rpc_cn_syntax_p_t>(rpc__list_element_alloc(&rpc_g_cn_syntax_lookaside_list, TRUE));
  if (!syntax) {
    *status = rpc_s_no_memory;
    return nullptr;
  }
  syntax->flags &= ~static_cast<unsigned32>(RPC_C_CN_ASSOC_SYNTAX_NEGOTIATED);
  syntax->status = rpc_s_ok;
  syntax->abstract_uuid = if_r->id;
  syntax->abstract_version = if_r->vers;
  syntax->syntax_vector = &if_r->syntax_vector;
  syntax->conversion_epv = nullptr;
  *status = rpc_s_ok;
  return syntax;
}

void rpc__cn_assoc_syntax_free(rpc_cn_syntax_p_t *syntax) {
  rpc__list_element_free(&rpc_g_cn_syntax_lookaside_list, *syntax);
  *syntax = nullptr;
}

void rpc__cn_assoc_syntax_free_all(rpc_cn_assoc_p_t assoc) {
  auto *head = reinterpret_cast<rpc_list_t *>(&assoc->syntaxes);
  while (head->next) {
    auto *syntax = static_cast<rpc_cn_syntax_p_t>(head->next);
    rpc__list_remove(head, syntax);
    rpc__cn_assoc_syntax_free(&syntax);
  }
  delete assoc->syntax_map;
  assoc->syntax_map = nullptr;
}

namespace {

// Where a context with the id is, or would go, in the server's map.
std::vector<rpc_cn_syntax_p_t>::iterator MapPosition(rpc_cn_syntax_map_t *map, unsigned32 context_id) {
  return std::lower_bound(map->by_id.begin(), map->by_id.end(), context_id,
                          [](rpc_cn_syntax_p_t s, unsigned32 id) { return s->context_id < id; });
}

// The context the server defined with the id, or null.
rpc_cn_syntax_p_t Defined(rpc_cn_assoc_p_t assoc, unsigned32 context_id) {
  rpc_cn_syntax_map_t *map = assoc->syntax_map;
  if (!map) return nullptr;
  auto at = MapPosition(map, context_id);
  return at != map->by_id.end() && (*at)->context_id == context_id ? *at : nullptr;
}

unsigned32 DefinedCount(rpc_cn_assoc_p_t assoc) {
  return assoc->syntax_map ? static_cast<unsigned32>(assoc->syntax_map->by_id.size()) : 0;
}

// Puts a context the server has just agreed (its id not yet defined) on
// the association's list and in its map.
void Define(rpc_cn_assoc_p_t assoc, rpc_cn_syntax_p_t syntax) {
  if (!assoc->syntax_map) assoc->syntax_map = new rpc_cn_syntax_map_t;
  rpc_cn_syntax_map_t *map = assoc->syntax_map;
  map->by_id.insert(MapPosition(map, syntax->context_id), syntax);
  rpc__list_add_tail(reinterpret_cast<rpc_list_t *>(&assoc->syntaxes), syntax);
}

template <typename Match>
rpc_cn_syntax_p_t FindSyntax(rpc_cn_assoc_p_t assoc, Match match) {
  for (auto *s = static_cast<rpc_cn_syntax_p_t>(assoc->syntaxes.first); s;
       s = static_cast<rpc_cn_syntax_p_t>(s->link.next))
    if (match(s)) return s;
  return nullptr;
}

unsigned CallAddr(rpc_cn_assoc_p_t assoc) {
  return static_cast<unsigned>(reinterpret_cast<uintptr_t>(assoc->call));
}

}  // namespace

void rpc__cn_assoc_syntax_lkup_by_id(rpc_cn_assoc_p_t assoc, unsigned32 context_id, rpc_cn_syntax_p_t *syntax,
                                     unsigned32 *status) {
  if (assoc->syntax_map)
    *syntax = Defined(assoc, context_id);
  else
    *syntax = FindSyntax(assoc, [&](rpc_cn_syntax_p_t s) { return s->context_id == context_id; });
  *status = *syntax ? rpc_s_ok : rpc_s_context_id_not_found;
  if (!*syntax)
    RPC_DBG_PRINTF(rpc_es_dbg_general, 1,
                   ("CN: call_rep->%x assoc->%x desc->%x presentation context for context id given not found "
                    "context_id->%x\n",
                    CallAddr(assoc), rpc__cn_trace_addr(assoc), static_cast<unsigned>(assoc->socket), context_id));
}

void rpc__cn_assoc_sec_lkup_by_id(rpc_cn_assoc_p_t assoc, unsigned32 key_id, rpc_cn_sec_context_t **sec,
                                  unsigned32 *status) {
  *sec = nullptr;
  for (auto *s = static_cast<rpc_cn_sec_context_t *>(assoc->security.sec_contexts.first); s && !*sec;
       s = static_cast<rpc_cn_sec_context_t *>(s->link[0]))
    if (s->sec_key_id == key_id) *sec = s;
  *status = *sec ? rpc_s_ok : rpc_s_key_id_not_found;
  if (!*sec)
    RPC_DBG_PRINTF(rpc_es_dbg_general, 1,
                   ("CN: call_rep->%x assoc->%x desc->%x no matching security context element for key id "
                    "key_id->%x\n",
                    CallAddr(assoc), rpc__cn_trace_addr(assoc), static_cast<unsigned>(assoc->socket), key_id));
}

void rpc__cn_assoc_syntax_lkup_by_cl(rpc_cn_assoc_p_t assoc, unsigned32 call_id, rpc_cn_syntax_p_t *syntax,
                                     unsigned32 *status) {
  *syntax = FindSyntax(assoc, [&](rpc_cn_syntax_p_t s) { return s->call_id == call_id; });
  *status = *syntax ? rpc_s_ok : rpc_s_call_id_not_found;
  if (!*syntax)
    RPC_DBG_PRINTF(rpc_es_dbg_general, 1,
                   ("CN: call_rep->%x assoc->%x desc->%x presentation context for call id given not found "
                    "call_id->%x\n",
                    CallAddr(assoc), rpc__cn_trace_addr(assoc), static_cast<unsigned>(assoc->socket), call_id));
}

// ---- Server negotiation ----

namespace {

static_assert(sizeof(uuid_t) == 16, "a syntax id on the wire is the UUID's 16 bytes, then its version");

constexpr unsigned32 kElemHead = 4 + RPC_C_CN_SYNTAX_ID_SIZE;
constexpr unsigned32 kResult = 4 + RPC_C_CN_SYNTAX_ID_SIZE;

void Reject(unsigned8 *r, unsigned16 reason) {
  const unsigned16 provider_rejection = 2;
  memcpy(r, &provider_rejection, 2);
  memcpy(r + 2, &reason, 2);
}

// Provider reasons of a refused element.
constexpr unsigned16 kReasonNotSpecified = 0;
constexpr unsigned16 kReasonAbstractSyntax = 1;
constexpr unsigned16 kReasonTransferSyntaxes = 2;
constexpr unsigned16 kReasonLocalLimit = 3;

// The first proposed transfer syntax (lowest j) that is one of `ids`
// (lowest k): its place in the proposal and in `ids`, or false. Under
// debug switch 25 at level 7 a match is ignored.
bool FirstMatch(const unsigned8 *proposed, unsigned32 n_syntaxes, const rpc_syntax_id_t *ids, unsigned32 n_ids,
                unsigned32 *j_out, unsigned32 *k_out) {
  if (rpc__dbg_level(25) == 7) return false;
  for (unsigned32 j = 0; j < n_syntaxes; j++) {
    const unsigned8 *ts = proposed + j * RPC_C_CN_SYNTAX_ID_SIZE;
    for (unsigned32 k = 0; k < n_ids; k++)
      if (memcmp(ts, &ids[k].id, 16) == 0 && rpc__cn_get32(ts + 16) == ids[k].version) {
        *j_out = j;
        *k_out = k;
        return true;
      }
  }
  return false;
}

// Where, among the proposed transfer syntaxes, the one a defined context
// agreed on is, when the element names that context's interface again.
bool ProposesAgain(rpc_cn_syntax_p_t defined, const rpc_if_rep_t *if_r, const unsigned8 *proposed,
                   unsigned32 n_syntaxes, unsigned32 *j_out) {
  if (memcmp(&defined->abstract_uuid, &if_r->id, sizeof(uuid_t)) != 0 || defined->abstract_version != if_r->vers)
    return false;
  const rpc_syntax_vector_t *vec = defined->syntax_vector;
  unsigned32 k;
  return vec && defined->syntax_index < vec->count &&
         FirstMatch(proposed, n_syntaxes, &vec->syntax_id[defined->syntax_index], 1, j_out, &k);
}

}  // namespace

void rpc__cn_assoc_syntax_negotiate(rpc_cn_assoc_p_t assoc, const unsigned8 *list, const unsigned8 *list_end,
                                    unsigned32 *size, unsigned8 *results, unsigned32 *status) {
  if (list_end - list < 4) {
    *size = 0;
    *status = rpc_s_protocol_error;
    return;
  }
  unsigned32 n = list[0];
  unsigned32 required = 4 + kResult * n;
  if (*size < required) {
    *size = 0;
    *status = RPC_C_CN_RESULT_LIST_TOO_BIG;
    return;
  }
  // The answer's reserved bytes and an accepted result's reason are 0, not
  // what the buffer held before.
  memset(results, 0, required);
  results[0] = static_cast<unsigned8>(n);
  const unsigned8 *p = list + 4;
  for (unsigned32 i = 0; i < n; i++) {
    unsigned8 *r = results + 4 + i * kResult;
    if (list_end - p < static_cast<ptrdiff_t>(kElemHead) ||
        static_cast<size_t>(list_end - p - kElemHead) < p[2] * size_t{RPC_C_CN_SYNTAX_ID_SIZE}) {
      *size = 0;
      *status = rpc_s_protocol_error;
      return;
    }
    unsigned16 context_id;
    memcpy(&context_id, p, 2);
    unsigned32 n_syntaxes = p[2];
    uuid_t if_uuid;
    unsigned32 if_version;
    memcpy(&if_uuid, p + 4, 16);
    memcpy(&if_version, p + 20, 4);
    const unsigned8 *proposed = p + kElemHead;
    p = proposed + n_syntaxes * RPC_C_CN_SYNTAX_ID_SIZE;

    unsigned16 ihint = RPC_C_INVALID_IHINT;
    rpc_if_rep_p_t if_r = nullptr;
    pointer_t sepv = nullptr, mepv = nullptr;
    unsigned32 st;
    rpc__if_lookup(&if_uuid, if_version, nullptr, &ihint, &if_r, &sepv, &mepv, &st);
    if (rpc__dbg_level(25) == 6) st = rpc_s_unknown_if;
    if (st != rpc_s_ok) {
      RPC_DBG_PRINTF(rpc_es_dbg_general, 1,
                     ("CN: call_rep->%x assoc->%x desc->%x presentation negotiation failed - abstract syntax not "
                      "registered - st = %x\n",
                      CallAddr(assoc), rpc__cn_trace_addr(assoc), static_cast<unsigned>(assoc->socket), st));
      Reject(r, kReasonAbstractSyntax);
      continue;
    }
    unsigned32 j = 0, k = 0;
    // An id already defined keeps its definition: proposed again it is
    // confirmed; anything else under that id is refused, never taken in
    // silence.
    if (rpc_cn_syntax_p_t defined = Defined(assoc, context_id)) {
      if (ProposesAgain(defined, if_r, proposed, n_syntaxes, &j)) {
        memcpy(r + 4, proposed + j * RPC_C_CN_SYNTAX_ID_SIZE, RPC_C_CN_SYNTAX_ID_SIZE);
      } else {
        RPC_DBG_PRINTF(rpc_es_dbg_general, 1,
                       ("CN: call_rep->%x assoc->%x desc->%x presentation negotiation failed - context id %x "
                        "already defined otherwise\n",
                        CallAddr(assoc), rpc__cn_trace_addr(assoc), static_cast<unsigned>(assoc->socket),
                        context_id));
        Reject(r, kReasonNotSpecified);
      }
      continue;
    }
    if (!FirstMatch(proposed, n_syntaxes, if_r->syntax_vector.syntax_id, if_r->syntax_vector.count, &j, &k)) {
      RPC_DBG_PRINTF(rpc_es_dbg_general, 1,
                     ("CN: call_rep->%x assoc->%x desc->%x presentation negotiation failed - no matching transfer "
                      "syntax\n",
                      CallAddr(assoc), rpc__cn_trace_addr(assoc), static_cast<unsigned>(assoc->socket)));
      Reject(r, kReasonTransferSyntaxes);
      continue;
    }
    rpc_cn_syntax_p_t syntax = nullptr;
    if (DefinedCount(assoc) < rpc_g_cn_max_pres_contexts) syntax = rpc__cn_assoc_syntax_alloc(if_r, &st);
    if (!syntax) {
      RPC_DBG_PRINTF(rpc_es_dbg_general, 1,
                     ("CN: call_rep->%x assoc->%x desc->%x presentation negotiation failed - %u contexts defined "
                      "already\n",
                      CallAddr(assoc), rpc__cn_trace_addr(assoc), static_cast<unsigned>(assoc->socket),
                      DefinedCount(assoc)));
      Reject(r, kReasonLocalLimit);
      continue;
    }
    RPC_DBG_PRINTF(rpc_es_dbg_general, 1,
                   ("CN: call_rep->%x assoc->%x desc->%x presentation syntax negotiated\n", CallAddr(assoc),
                    rpc__cn_trace_addr(assoc), static_cast<unsigned>(assoc->socket)));
    syntax->if_hint = ihint;
    syntax->context_id = context_id;
    syntax->flags |= RPC_C_CN_ASSOC_SYNTAX_NEGOTIATED;
    syntax->syntax_index = static_cast<unsigned16>(k);
    Define(assoc, syntax);
    memcpy(r + 4, proposed + j * RPC_C_CN_SYNTAX_ID_SIZE, RPC_C_CN_SYNTAX_ID_SIZE);
  }
  *size = required;
  *status = rpc_s_ok;
}
