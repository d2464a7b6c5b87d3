// The tower readers on arbitrary octets, as towers arrive from the network:
// the address a tower names, a reference over its floors with every floor
// reader and the compatibility test, and the IP and IPX families' lower
// floor readers. A reference that reads must give back the octets it read.
// The same octets, as a text, go to the string-binding parser and to
// rpc_binding_from_string_binding (numeric network addresses only: a name
// would be looked up on the network). Both protocols are stand-ins that
// answer their versions and make plain binding records, so that protocol
// floors are recognised and bindings made. The text also goes to the
// version-1.5 socket-address parser (its names answered by a resolver of
// this program, never the network) and the old-form UUID decoder. The
// octets are also a location broker's lookup and status replies (the
// first eight giving the representation word and the maximum asked, for
// both kinds of broker) and a site file cut into lines as the
// location-broker client reads it.
// Seeds: fuzz/corpus/tower fuzz/corpus/string_binding
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <string>
#include <vector>

#include "rpc/combind.h"
#include "rpc/cominit.h"
#include "rpc/comnaf.h"
#include "rpc/comprot.h"
#include "rpc/comtwr.h"
#include "rpc/dce_pthread.h"
#include "rpc/lbint.h"
#include "rpc/rpcmem.h"
#include "rpc/rpcstr.h"
#include "rpc/socket15.h"
#include "rpc/uuid15.h"
#include "rpc/win32/ipnaf.h"
#include "rpc/win32/ipxnaf.h"

namespace {

void cn_versions(unsigned8 *id, unsigned32 *major, unsigned32 *minor, unsigned32 *status) {
  *id = 11;
  *major = 5;
  *minor = 0;
  *status = 0;
}
void dg_versions(unsigned8 *id, unsigned32 *major, unsigned32 *minor, unsigned32 *status) {
  *id = 10;
  *major = 4;
  *minor = 0;
  *status = 0;
}
rpc_protocol_network_vector_t cn_network = {nullptr, nullptr, nullptr,    nullptr,
                                            nullptr, nullptr, cn_versions};
rpc_protocol_network_vector_t dg_network = {nullptr, nullptr, nullptr,    nullptr,
                                            nullptr, nullptr, dg_versions};

rpc_binding_rep_p_t binding_alloc(boolean32, unsigned32 *status) {
  *status = 0;
  return static_cast<rpc_binding_rep_p_t>(rpc__mem_alloc(sizeof(rpc_binding_rep_t), 1));
}
void binding_step(rpc_binding_rep_p_t, unsigned32 *status) { *status = 0; }
void binding_free(rpc_binding_rep_p_t *binding, unsigned32 *status) {
  rpc__mem_free(*binding, 1);
  *binding = nullptr;
  *status = 0;
}
rpc_protocol_binding_vector_t binding_vector = {binding_alloc, binding_step, binding_step, binding_step,
                                                binding_free,  nullptr,      nullptr,      nullptr,
                                                binding_step};

template <rpc_protocol_network_vector_t *Network>
void init(rpc_protocol_call_vector_p_t *call, rpc_protocol_mgmt_vector_p_t *mgmt,
          rpc_protocol_binding_vector_p_t *binding, rpc_protocol_network_vector_p_t *network,
          rpc_prot_fork_handler_fn_t *fork, unsigned32 *status) {
  *call = nullptr;
  *mgmt = nullptr;
  *binding = &binding_vector;
  *network = Network;
  *fork = nullptr;
  *status = 0;
}

rpc_naf_epv_p_t ipx_epv = nullptr;

// The NDR syntax and an interface, for the compatibility test.
rpc_syntax_id_t ndr = {{0x8a885d04, 0x1ceb, 0x11c9, 0x9f, 0xe8, {0x08, 0x00, 0x2b, 0x10, 0x48, 0x60}}, 2};
rpc_if_rep_t interface_spec = {
    1,           1,
    2 | 3 << 16, {0x4b324fc8, 0x1670, 0x01d3, 0x12, 0x78, {0x5a, 0x47, 0xbf, 0x6e, 0xe1, 0x88}},
    2,           {0, nullptr},
    {1, &ndr},   nullptr,
    nullptr};

void free_addr(rpc_addr_p_t *addr) {
  unsigned32 st;
  if (*addr) rpc__naf_addr_free(addr, &st);
}

void read_floors(rpc_tower_ref_p_t ref) {
  for (unsigned32 i = 0; i < ref->count; i++) {
    rpc_tower_floor_p_t floor = ref->floor[i];
    unsigned32 st, protocol, major, minor;
    rpc_if_id_t if_id;
    rpc_syntax_id_t syntax;
    rpc__tower_flr_to_if_id(floor, &if_id, &st);
    rpc__tower_flr_to_syntax_id(floor, &syntax, &st);
    rpc__tower_flr_to_rpc_prot_id(floor, &protocol, &major, &minor, &st);
    uuid_t uuid;
    unsigned32 version;
    rpc__tower_flr_lhs_to_uuid(rpc__tower_flr_lhs(floor), floor->prot_id_count, &uuid, &version, &st);
  }
}

void free_strings(unsigned_char_p_t *const *texts, int n) {
  unsigned32 st;
  for (int i = 0; i < n; i++) rpc_string_free(texts[i], &st);
}

// A network address the IP family reads without asking the network.
bool numeric(const unsigned char *netaddr) {
  const unsigned char *p = netaddr[0] == '#' ? netaddr + 1 : netaddr;
  if (!*p) return false;
  for (; *p; p++)
    if ((*p < '0' || *p > '9') && *p != '.') return false;
  return true;
}

void string_bindings(const std::string &text) {
  const auto *t = reinterpret_cast<const unsigned char *>(text.c_str());
  unsigned32 st;
  unsigned_char_p_t object = nullptr, protseq = nullptr, netaddr = nullptr, endpoint = nullptr, options = nullptr;
  unsigned_char_p_t *const all[] = {&object, &protseq, &netaddr, &endpoint, &options};
  rpc_string_binding_parse(t, &object, &protseq, &netaddr, &endpoint, &options, &st);
  if (st != 0) {
    for (unsigned_char_p_t *out : all)
      if (*out) std::abort();  // a failed parse hands nothing out
    return;
  }
  const bool usable = numeric(netaddr);
  free_strings(all, 5);
  rpc_string_binding_parse(t, nullptr, nullptr, nullptr, &endpoint, nullptr, &st);
  rpc_string_free(&endpoint, &st);
  if (!usable) return;
  rpc_binding_rep_p_t binding = nullptr;
  rpc_binding_from_string_binding(t, &binding, &st);
  if ((st == 0) != (binding != nullptr)) std::abort();
  if (!binding) return;
  unsigned_char_p_t back = nullptr;
  rpc_binding_to_string_binding(binding, &back, &st);
  rpc_string_free(&back, &st);
  rpc_binding_free(&binding, &st);
}

// Every short name is 10.0.0.1 and its name "fuzzhost".
int fuzz_host_name(char *buf, unsigned32 size) { return snprintf(buf, size, "fuzzhost") < int(size) ? 0 : -1; }
int fuzz_addr_by_name(const char *name, unsigned32 *addr) {
  if (strlen(name) > 40) return -1;
  *addr = 0x0100000a;
  return 0;
}
int fuzz_name_by_addr(unsigned32 addr, char *buf, unsigned32 size) {
  return addr == 0x0100000a ? fuzz_host_name(buf, size) : -1;
}
const socket_$resolver_t fuzz_resolver = {fuzz_host_name, fuzz_addr_by_name, fuzz_name_by_addr};

void v15_texts(const uint8_t *data, unsigned32 length) {
  socket_$addr_t sa;
  unsigned32 len, st;
  socket_$from_name(0, reinterpret_cast<const char *>(data), length, 135, &sa, &len, &st);
  if (st == 0) {
    char text[128];
    unsigned32 text_len = sizeof text, port;
    socket_$to_name(&sa, len, text, &text_len, &port, &st);
    if (st == 0 && text_len > sizeof text) std::abort();
  }
  const std::string text(reinterpret_cast<const char *>(data), length);
  uuid_$t u;
  uuid_$decode(text.c_str(), &u, &st);
}

void broker_replies(const uint8_t *data, unsigned32 length) {
  if (length < 8) return;
  unsigned32 drep, max;
  memcpy(&drep, data, 4);
  memcpy(&max, data + 4, 4);
  const uint8_t *body = data + 8;
  const unsigned32 body_len = length - 8;
  // Room for every entry the body could hold: a reader that stores more
  // writes past it.
  std::vector<lb_$entry_t> results(body_len / sizeof(lb_$entry_t) + 1);
  for (lb__broker_kind_t kind : {lb__glb, lb__llb}) {
    lb__lookup_reply_t out;
    if (lb__read_lookup_reply(body, body_len, drep, kind, max, &out, results.data()) != 0) continue;
    const unsigned32 allowed = kind == lb__glb ? (max & 0xFFFFu) : llb_$max_lookup_results;
    if (out.count > allowed || out.num_results > out.count || 16u + 136u * out.count > body_len) std::abort();
  }
  unsigned32 status;
  lb__read_status_reply(body, body_len, drep, &status);
}

void site_lines(const uint8_t *data, unsigned32 length) {
  for (unsigned32 offset = 0; offset < length;) {
    const unsigned32 got = length - offset < kLbSiteChunk ? length - offset : kLbSiteChunk;
    char line[kLbSiteChunk + 1];
    memcpy(line, data + offset, got);
    unsigned32 len;
    const unsigned32 taken = lb__site_line(line, got, &len);
    if (taken == 0 || taken > got || len > taken) std::abort();
    offset += taken;
    line[len] = 0;
    if (lb__site_line_skipped(line, len)) continue;
    socket_$addr_t sa;
    unsigned32 sa_len, st;
    socket_$from_name(0, line, len, 0, &sa, &sa_len, &st);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  dce_pthread_init();
  rpc_g_protocol_id[RPC_C_PROTOCOL_ID_NCACN].prot_init = init<&cn_network>;
  rpc_g_protocol_id[RPC_C_PROTOCOL_ID_NCADG].prot_init = init<&dg_network>;
  rpc__init();
  unsigned32 st;
  rpc__ipx_init(&ipx_epv, &st);
  socket__set_resolver(&fuzz_resolver);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > 0xffffffffu) return 0;
  const auto length = static_cast<unsigned32>(size);
  unsigned32 st;

  rpc_addr_p_t addr = nullptr;
  rpc__naf_tower_flrs_to_addr(data, length, &addr, &st);
  if ((st == 0) != (addr != nullptr)) std::abort();
  free_addr(&addr);

  unsigned32 count;
  if (rpc__tower_flr_count(data, length, &count)) {
    rpc_tower_ref_p_t ref = nullptr;
    rpc__tower_ref_alloc(data, length, count, 1, &ref, &st);
    if (st == 0) {
      unsigned32 protseq;
      rpc__tower_ref_inq_protseq_id(ref, &protseq, &st);
      rpc__tower_ref_is_compatible(nullptr, ref, &st);
      rpc__tower_ref_is_compatible(&interface_spec, ref, &st);
      read_floors(ref);
      // The tower made from the reference is the octets it was read from.
      twr_p_t tower = nullptr;
      rpc__tower_from_tower_ref(ref, &tower, &st);
      if (st != 0 || tower->tower_length > length ||
          memcmp(tower->tower_octet_string, data, tower->tower_length) != 0)
        std::abort();
      rpc__tower_free(&tower, &st);
      rpc__tower_ref_free(&ref, &st);
    }
  }

  rpc_sockaddr_t *sa = nullptr;
  unsigned32 sa_len;
  rpc__ip_lower_flrs_to_sa(data, length, &sa, &sa_len, &st);
  if (st == 0) rpc__mem_free(sa, RPC_C_MEM_SOCKADDR);
  ipx_epv->naf_tower_flrs_to_addr(data, length, &addr, &st);
  free_addr(&addr);

  string_bindings(std::string(reinterpret_cast<const char *>(data), size).c_str());
  v15_texts(data, length);
  broker_replies(data, length);
  site_lines(data, length);
  return 0;
}
