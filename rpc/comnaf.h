/* Protocol sequences and network address families: the 8-row protocol
 * sequence table (which RPC protocol runs over which family, socket type and
 * network protocol), the 20-row address-family table with each family's
 * 23-slot entry vector, the RPC address every binding and socket carries,
 * the per-protocol-sequence port restriction, and the dispatch routines
 * through which all other code reaches a family.
 *
 * Family ids and socket addresses are Winsock's: an address's socket address
 * starts with its u16 family id, which selects the family's vector. The
 * tables are filled by start-up (rpc__naf_init_families,
 * rpc__protseq_init_support) and read without a lock afterwards. A family
 * or protocol sequence that start-up did not find usable is refused with
 * rpc_s_protseq_not_supported by every routine that would need it. */
#ifndef RPC_COMNAF_H
#define RPC_COMNAF_H

#include "rpc/comtwr.h"
#include "rpc/rpcbase.h"

RPC_BEGIN_DECLS

/* A socket of the system; all ones is none. */
typedef int rpc_socket_t;
#define RPC_SOCKET_INVALID (-1)

/* Address family ids. */
#define RPC_C_NAF_ID_IP 2
#define RPC_C_NAF_ID_IPX 6
#define RPC_C_NAF_ID_DNET 12
#define RPC_C_NAF_ID_DDS 13
#define RPC_C_NAF_ID_NB 17
#define RPC_C_NAF_ID_OSI 19
#define RPC_C_NAF_ID_MAX 20

/* Socket types ("network interface ids"). */
#define RPC_C_NETWORK_IF_ID_STREAM 1
#define RPC_C_NETWORK_IF_ID_DGRAM 2
#define RPC_C_NETWORK_IF_ID_SEQPACKET 5

/* Network protocols. */
#define RPC_C_NETWORK_PROTOCOL_ID_TCP 6
#define RPC_C_NETWORK_PROTOCOL_ID_UDP 17
#define RPC_C_NETWORK_PROTOCOL_ID_OSI 9
#define RPC_C_NETWORK_PROTOCOL_ID_IPX 1000
#define RPC_C_NETWORK_PROTOCOL_ID_SPX 1256

/* Protocol sequence ids: rows of the protocol sequence table. */
#define RPC_C_PROTSEQ_ID_NCACN_IP_TCP 0
#define RPC_C_PROTSEQ_ID_NCACN_DNET_NSP 1
#define RPC_C_PROTSEQ_ID_NCACN_OSI_DNA 2
#define RPC_C_PROTSEQ_ID_NCADG_IP_UDP 3
#define RPC_C_PROTSEQ_ID_NCADG_DDS 4
#define RPC_C_PROTSEQ_ID_NCADG_IPX 5
#define RPC_C_PROTSEQ_ID_NCACN_SPX 6
#define RPC_C_PROTSEQ_ID_NCADG_NETBIOS 7
#define RPC_C_PROTSEQ_ID_MAX 8
#define RPC_C_PROTSEQ_MAX 32 /* a name, terminator included */

/* Memory types of addresses and restrictions. */
#define RPC_C_MEM_RPC_ADDR 21
#define RPC_C_MEM_RPC_ADDR_VEC 48
#define RPC_C_MEM_SOCKADDR 68
#define RPC_C_MEM_PORT_RESTRICT_LIST 83
#define RPC_C_MEM_PORT_RANGE_ELEMENTS 84

/* The head of every family's socket address. */
typedef struct rpc_sockaddr_t {
  unsigned16 family;
  unsigned8 data[14];
} rpc_sockaddr_t;

/* An RPC address: allocated by its family (memory type 21) and owned by
 * whoever holds the pointer. sa holds len bytes; a family's record may be
 * longer than this head (NetBIOS: 20 bytes of socket address). */
typedef struct rpc_addr_t {
  unsigned32 rpc_protseq_id;
  unsigned32 len;
  rpc_sockaddr_t sa;
} rpc_addr_t, *rpc_addr_p_t;

/* Addresses in a vector (memory type 48); a slot may be null. */
typedef struct rpc_addr_vector_t {
  unsigned32 len;
  rpc_addr_p_t addrs[1];
} rpc_addr_vector_t, *rpc_addr_vector_p_t;

/* A protocol sequence's port restriction (memory type 83), owned by its row
 * and never freed: the ports of all ranges, walked round-robin from a random
 * starting point. n_tries is the number of ports (for NetBIOS the number of
 * random endpoints to try). */
typedef struct rpc_port_range_element_t {
  unsigned32 low;
  unsigned32 high;
} rpc_port_range_element_t;
typedef struct rpc_port_restriction_list_t {
  unsigned32 n_tries;
  unsigned32 n_elements;
  rpc_port_range_element_t *range_elements; /* memory type 84 */
  unsigned32 current_range_element;
  unsigned32 current_port_id;
} rpc_port_restriction_list_t, *rpc_port_restriction_list_p_t;

typedef struct rpc_protseq_id_elt_t {
  unsigned8 supported; /* set by start-up */
  unsigned32 rpc_protseq_id;
  unsigned32 rpc_protocol_id;
  unsigned32 naf_id;
  unsigned32 network_protocol_id;
  unsigned32 network_if_id;
  char rpc_protseq[RPC_C_PROTSEQ_MAX];
  rpc_port_restriction_list_p_t port_restriction;
} rpc_protseq_id_elt_t;

extern rpc_protseq_id_elt_t rpc_g_protseq_id[RPC_C_PROTSEQ_ID_MAX];

#define RPC_PROTSEQ_INQ_SUPPORTED(id) \
  ((unsigned32)(id) < RPC_C_PROTSEQ_ID_MAX && rpc_g_protseq_id[(id)].supported)

/* A family's entry vector: 23 slots, each reporting through its last
 * parameter. Texts handed out are runtime strings the caller frees. */
typedef struct rpc_naf_epv_t {
  void (*naf_addr_alloc)(unsigned32 protseq_id, unsigned32 naf_id, const unsigned char *endpoint,
                         const unsigned char *netaddr, const unsigned char *network_options,
                         rpc_addr_p_t *addr, unsigned32 *status);
  void (*naf_addr_copy)(rpc_addr_p_t src, rpc_addr_p_t *dst, unsigned32 *status);
  void (*naf_addr_free)(rpc_addr_p_t *addr, unsigned32 *status);
  void (*naf_addr_set_endpoint)(const unsigned char *endpoint, rpc_addr_p_t *addr, unsigned32 *status);
  void (*naf_addr_inq_endpoint)(rpc_addr_p_t addr, unsigned_char_p_t *endpoint, unsigned32 *status);
  void (*naf_addr_set_netaddr)(const unsigned char *netaddr, rpc_addr_p_t *addr, unsigned32 *status);
  void (*naf_addr_inq_netaddr)(rpc_addr_p_t addr, unsigned_char_p_t *netaddr, unsigned32 *status);
  void (*naf_addr_set_options)(const unsigned char *options, rpc_addr_p_t *addr, unsigned32 *status);
  void (*naf_addr_inq_options)(rpc_addr_p_t addr, unsigned_char_p_t *options, unsigned32 *status);
  void (*naf_desc_inq_addr)(unsigned32 protseq_id, rpc_socket_t desc, rpc_addr_vector_p_t *addrs,
                            unsigned32 *status);
  void (*naf_desc_inq_network)(rpc_socket_t desc, unsigned32 *socket_type, unsigned32 *protocol_id,
                               unsigned32 *status);
  void (*naf_inq_max_tsdu)(unsigned32 naf_id, unsigned32 socket_type, unsigned32 protocol_id,
                           unsigned32 *size, unsigned32 *status);
  void (*naf_get_broadcast)(unsigned32 naf_id, unsigned32 protseq_id, rpc_addr_vector_p_t *addrs,
                            unsigned32 *status);
  boolean32 (*naf_addr_compare)(rpc_addr_p_t addr1, rpc_addr_p_t addr2, unsigned32 *status);
  void (*naf_inq_max_pth_unfrg_tpdu)(rpc_addr_p_t addr, unsigned32 socket_type, unsigned32 protocol_id,
                                     unsigned32 *size, unsigned32 *status);
  void (*naf_inq_max_loc_unfrg_tpdu)(unsigned32 naf_id, unsigned32 socket_type, unsigned32 protocol_id,
                                     unsigned32 *size, unsigned32 *status);
  void (*naf_set_pkt_nodelay)(rpc_socket_t desc, unsigned32 *status);
  boolean32 (*naf_is_connect_closed)(rpc_socket_t desc, unsigned32 *status);
  void (*naf_tower_flrs_from_addr)(rpc_addr_p_t addr, twr_p_t *lower_flrs, unsigned32 *status);
  /* octets: a tower from its floor count on, length bytes of it. */
  void (*naf_tower_flrs_to_addr)(const unsigned8 *octets, unsigned32 length, rpc_addr_p_t *addr,
                                 unsigned32 *status);
  void (*naf_desc_inq_peer_addr)(unsigned32 protseq_id, rpc_socket_t desc, rpc_addr_p_t *addr,
                                 unsigned32 *status);
  void (*naf_set_port_restriction)(unsigned32 protseq_id, unsigned32 n_elements,
                                   const unsigned char **first_ports, const unsigned char **last_ports,
                                   unsigned32 *status);
  void (*naf_get_next_restricted_port)(unsigned32 protseq_id, unsigned_char_p_t *port, unsigned32 *status);
} rpc_naf_epv_t, *rpc_naf_epv_p_t;

typedef void (*rpc_naf_init_fn_t)(rpc_naf_epv_p_t *epv, unsigned32 *status);

typedef struct rpc_naf_id_elt_t {
  rpc_naf_init_fn_t naf_init; /* null: the family is absent */
  unsigned32 naf_id;
  unsigned32 network_if_id; /* the socket type a family is probed with */
  rpc_naf_epv_p_t epv;      /* filled by naf_init */
} rpc_naf_id_elt_t;

extern rpc_naf_id_elt_t rpc_g_naf_id[RPC_C_NAF_ID_MAX];

/* Start-up: probe each family that has an init routine with a datagram
 * socket and call the routine; a failed probe or init makes the family
 * absent. */
void rpc__naf_init_families(void);
/* Start-up, after the protocols: a protocol sequence is supported when its
 * protocol and family are present and a socket of its kind can be opened;
 * ncadg_ipx and ncadg_netbios besides only when the configuration's
 * "IPXSupport" and "NetBIOSSupport" are "True". */
void rpc__protseq_init_support(void);

/* Dispatch. Each finds the family from the argument its comment names and
 * calls the slot with the other arguments. */
void rpc__naf_addr_alloc(unsigned32 protseq_id, unsigned32 naf_id, const unsigned char *endpoint,
                         const unsigned char *netaddr, const unsigned char *network_options,
                         rpc_addr_p_t *addr, unsigned32 *status);
void rpc__naf_addr_free(rpc_addr_p_t *addr, unsigned32 *status);
/* Frees every address of the vector and the vector; status 0. */
void rpc__naf_addr_vector_free(rpc_addr_vector_p_t *addrs, unsigned32 *status);
void rpc__naf_addr_copy(rpc_addr_p_t src, rpc_addr_p_t *dst, unsigned32 *status);
/* Copies src into *dst when that record has room (its len at least src's),
 * else frees it and makes a new copy. */
void rpc__naf_addr_overcopy(rpc_addr_p_t src, rpc_addr_p_t *dst, unsigned32 *status);
void rpc__naf_addr_set_endpoint(const unsigned char *endpoint, rpc_addr_p_t *addr, unsigned32 *status);
void rpc__naf_addr_inq_endpoint(rpc_addr_p_t addr, unsigned_char_p_t *endpoint, unsigned32 *status);
void rpc__naf_addr_set_netaddr(const unsigned char *netaddr, rpc_addr_p_t *addr, unsigned32 *status);
void rpc__naf_addr_inq_netaddr(rpc_addr_p_t addr, unsigned_char_p_t *netaddr, unsigned32 *status);
void rpc__naf_addr_set_options(const unsigned char *options, rpc_addr_p_t *addr, unsigned32 *status);
void rpc__naf_addr_inq_options(rpc_addr_p_t addr, unsigned_char_p_t *options, unsigned32 *status);
void rpc__naf_desc_inq_addr(unsigned32 protseq_id, rpc_socket_t desc, rpc_addr_vector_p_t *addrs,
                            unsigned32 *status);
/* The family of a socket, read from its local name. */
void rpc__naf_desc_inq_naf_id(rpc_socket_t desc, unsigned32 *naf_id, unsigned32 *status);
void rpc__naf_desc_inq_network(rpc_socket_t desc, unsigned32 *naf_id, unsigned32 *socket_type,
                               unsigned32 *protocol_id, unsigned32 *status);
/* The first protocol sequence whose family, network protocol and socket type
 * are the socket's; -1 with rpc_s_invalid_rpc_protseq when none is. The
 * network protocol argument is replaced by the socket's. */
void rpc__naf_desc_inq_protseq_id(rpc_socket_t desc, unsigned32 protocol_id, unsigned32 *protseq_id,
                                  unsigned32 *status);
void rpc__naf_desc_inq_peer_addr(rpc_socket_t desc, unsigned32 protseq_id, rpc_addr_p_t *addr,
                                 unsigned32 *status);
void rpc__naf_inq_max_tsdu(unsigned32 protseq_id, unsigned32 *size, unsigned32 *status);
void rpc__naf_inq_max_path_tpdu(rpc_addr_p_t addr, unsigned32 *size, unsigned32 *status);
void rpc__naf_inq_max_local_tpdu(unsigned32 protseq_id, unsigned32 *size, unsigned32 *status);
void rpc__naf_get_broadcast(unsigned32 naf_id, unsigned32 protseq_id, rpc_addr_vector_p_t *addrs,
                            unsigned32 *status);
/* True when both name the same transport address; two null addresses are
 * equal, a null and another are not. */
boolean32 rpc__naf_addr_compare(rpc_addr_p_t addr1, rpc_addr_p_t addr2, unsigned32 *status);
void rpc__naf_set_pkt_nodelay(rpc_socket_t desc, rpc_addr_p_t addr, unsigned32 *status);
/* True also when the socket's family cannot be found. */
boolean32 rpc__naf_is_connect_closed(rpc_socket_t desc, unsigned32 *status);
/* A new address (protseq id 0: the caller sets it) holding len bytes of sa. */
void rpc__naf_addr_from_sa(const rpc_sockaddr_t *sa, unsigned32 len, rpc_addr_p_t *addr, unsigned32 *status);
void rpc__naf_tower_flrs_from_addr(rpc_addr_p_t addr, twr_p_t *lower_flrs, unsigned32 *status);
/* The address a tower names: the tower's protocol sequence must be
 * supported here; its family reads the lower floors. octets is the tower
 * from its floor count on, length bytes of it. */
void rpc__naf_tower_flrs_to_addr(const unsigned8 *octets, unsigned32 length, rpc_addr_p_t *addr,
                                 unsigned32 *status);
void rpc__naf_set_port_restriction(unsigned32 protseq_id, unsigned32 n_elements,
                                   const unsigned char **first_ports, const unsigned char **last_ports,
                                   unsigned32 *status);
void rpc__naf_get_next_restricted_port(unsigned32 protseq_id, unsigned_char_p_t *port, unsigned32 *status);

/* The port-range restriction the IP and IPX families install: read_port
 * turns one bound's text into a port (false: not a port). */
typedef boolean32 (*rpc_naf_port_reader_fn_t)(const unsigned char *text, unsigned32 *port);
void rpc__naf_std_set_port_restriction(unsigned32 protseq_id, unsigned32 n_elements,
                                       const unsigned char **first_ports, const unsigned char **last_ports,
                                       rpc_naf_port_reader_fn_t read_port, unsigned32 *status);
/* The next port of the restriction as a new runtime string ("%u"), then
 * advances round-robin over all ranges. */
void rpc__naf_std_get_next_restricted_port(unsigned32 protseq_id, unsigned_char_p_t *port,
                                           unsigned32 *status);

RPC_END_DECLS

#endif
