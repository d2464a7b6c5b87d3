/* Constant data of the endpoint-map interface's client side. */
#include "rpc/epif.h"

namespace {

unsigned char udp[] = "ncadg_ip_udp", dds[] = "ncadg_dds", tcp[] = "ncacn_ip_tcp", dnet[] = "ncacn_dnet_nsp",
              ipx[] = "ncadg_ipx", spx[] = "ncacn_spx";
unsigned char port135[] = "135", dds12[] = "12", dnet69[] = "#69";

/* In this order: the first that names the binding's protocol sequence
 * serves. */
rpc_endpoint_vector_elt_t ept_endpoints[] = {
    {udp, port135}, {dds, dds12}, {tcp, port135}, {dnet, dnet69}, {ipx, port135}, {spx, port135},
};

rpc_syntax_id_t ept_syntaxes[] = {
    {{0x8a885d04, 0x1ceb, 0x11c9, 0x9f, 0xe8, {0x08, 0x00, 0x2b, 0x10, 0x48, 0x60}}, 2},
};

}  // namespace

rpc_if_rep_t ept_v3_0_c_ifspec_rep = {
    1,
    EPT_V3_0_OPCNT,
    3,
    {0xe1af8308, 0x5d1f, 0x11c9, 0x91, 0xa4, {0x08, 0x00, 0x2b, 0x14, 0xa0, 0xfa}},
    2,
    {sizeof ept_endpoints / sizeof ept_endpoints[0], ept_endpoints},
    {sizeof ept_syntaxes / sizeof ept_syntaxes[0], ept_syntaxes},
    nullptr,
    nullptr};

rpc_if_rep_p_t const ept_v3_0_c_ifspec = &ept_v3_0_c_ifspec_rep;
