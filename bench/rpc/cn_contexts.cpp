// Presentation contexts of a server association (in memory, no socket):
// the lookup by context id a request makes, of an id defined among N
// contexts and of an id never defined (a request the server refuses), and
// the negotiation of an alter context of 90 elements all naming one id,
// a flooding peer's packet. The flood's counter says how many contexts the
// association holds after it: what each further packet would add.
#include <benchmark/benchmark.h>
#include <string.h>

#include <vector>

#include "bench/rpc/cn_bench.h"
#include "rpc/cn/cnassoc.h"
#include "rpc/cn/cnctx.h"
#include "rpc/cn/cnpkt.h"
#include "rpc/rpcmutex.h"

namespace {

using cnbench::ndr;
rpc_if_rep_t test_if = {};

void Start() { cnbench::StartWithInterfaces(&test_if, 1); }

// A presentation context list proposing the test interface in NDR under
// each id.
std::vector<unsigned8> ContextList(const std::vector<unsigned16> &ids) {
  std::vector<unsigned8> list = {static_cast<unsigned8>(ids.size()), 0, 0, 0};
  for (unsigned16 id : ids) {
    list.insert(list.end(), {static_cast<unsigned8>(id), static_cast<unsigned8>(id >> 8), 1, 0});
    const auto *if_bytes = reinterpret_cast<const unsigned8 *>(&test_if.id);
    list.insert(list.end(), if_bytes, if_bytes + 16);
    list.insert(list.end(), {1, 0, 0, 0});
    const auto *ndr_bytes = reinterpret_cast<const unsigned8 *>(&ndr);
    list.insert(list.end(), ndr_bytes, ndr_bytes + RPC_C_CN_SYNTAX_ID_SIZE);
  }
  return list;
}

// Negotiates the list on the association (global mutex held).
void Negotiate(rpc_cn_assoc_t *assoc, const std::vector<unsigned8> &list) {
  std::vector<unsigned8> results(4 + 24 * list[0]);
  unsigned32 size = static_cast<unsigned32>(results.size()), st;
  rpc__cn_assoc_syntax_negotiate(assoc, list.data(), list.data() + list.size(), &size, results.data(), &st);
}

unsigned Held(rpc_cn_assoc_t *assoc) {
  unsigned n = 0;
  for (auto *s = static_cast<rpc_cn_syntax_p_t>(assoc->syntaxes.first); s;
       s = static_cast<rpc_cn_syntax_p_t>(s->link.next))
    n++;
  return n;
}

// Lookups by id on an association with range(0) contexts (ids spread over
// the 16-bit range), of a defined id when range(1) is 1, else of one never
// defined.
void BM_CnContextLookup(benchmark::State &state) {
  Start();
  rpc_cn_assoc_t assoc;
  memset(&assoc, 0, sizeof assoc);
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  std::vector<unsigned16> ids;
  for (int64_t i = 0; i < state.range(0); i++) ids.push_back(static_cast<unsigned16>(i * 257 + 1));
  for (size_t at = 0; at < ids.size(); at += 90)
    Negotiate(&assoc, ContextList(std::vector<unsigned16>(ids.begin() + at, ids.begin() + std::min(at + 90, ids.size()))));
  const unsigned32 wanted = state.range(1) ? ids[ids.size() / 2] : 0;
  for (auto _ : state) {
    rpc_cn_syntax_p_t found;
    unsigned32 st;
    rpc__cn_assoc_syntax_lkup_by_id(&assoc, wanted, &found, &st);
    benchmark::DoNotOptimize(found);
  }
  state.counters["held"] = Held(&assoc);
  rpc__cn_assoc_syntax_free_all(&assoc);
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CnContextLookup)->ArgsProduct({{1, 64, 256}, {1, 0}});

// One alter context of 90 elements all naming context 1 per iteration, on
// one association.
void BM_CnContextRepeatedIdFlood(benchmark::State &state) {
  Start();
  rpc_cn_assoc_t assoc;
  memset(&assoc, 0, sizeof assoc);
  const std::vector<unsigned8> list = ContextList(std::vector<unsigned16>(90, 1));
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  for (auto _ : state) Negotiate(&assoc, list);
  state.counters["held"] = Held(&assoc);
  rpc__cn_assoc_syntax_free_all(&assoc);
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  state.SetItemsProcessed(state.iterations() * 90);
}
BENCHMARK(BM_CnContextRepeatedIdFlood);

}  // namespace
