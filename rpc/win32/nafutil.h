/* What the address families share: their common slots (free, options,
 * connection test), the layout of a family's table, the texts and vectors they hand out, the decimal reader
 * of endpoint and port texts, and the search for a family's two lower floors
 * in tower octets. */
#ifndef RPC_WIN32_NAFUTIL_H
#define RPC_WIN32_NAFUTIL_H

#include "rpc/comnaf.h"
#include "rpc/comtwr.h"
#include "rpc/rpcbase.h"

RPC_BEGIN_DECLS

/* The address back to memory, the pointer cleared, status 0. */
void rpc__naf_std_addr_free(rpc_addr_p_t *addr, unsigned32 *status);
/* No family uses network options: status 0, and an empty text. */
void rpc__naf_std_addr_set_options(const unsigned char *options, rpc_addr_p_t *addr, unsigned32 *status);
void rpc__naf_std_addr_inq_options(rpc_addr_p_t addr, unsigned_char_p_t *options, unsigned32 *status);
/* The test is not made: TRUE, status 0. */
boolean32 rpc__naf_std_is_connect_closed(rpc_socket_t desc, unsigned32 *status);

/* A zeroed record of size bytes for an address of the family (memory type
 * 21): protseq id, len (its socket address's) and family set. */
rpc_addr_p_t rpc__naf_std_addr_new(size_t size, unsigned32 protseq_id, unsigned32 sa_len, unsigned32 naf_id);
/* The allocation slot of a family: fresh (from rpc__naf_std_addr_new)
 * handed out in *addr with the family naf_id, then the endpoint and, when
 * that was taken, the network address set through the family's own
 * setters. */
void rpc__naf_std_addr_alloc(rpc_addr_p_t fresh, unsigned32 naf_id, const unsigned char *endpoint,
                             const unsigned char *netaddr,
                             void (*set_endpoint)(const unsigned char *, rpc_addr_p_t *, unsigned32 *),
                             void (*set_netaddr)(const unsigned char *, rpc_addr_p_t *, unsigned32 *),
                             rpc_addr_p_t *addr, unsigned32 *status);
/* A copy of the size bytes of src's record (memory type 21) in *dst,
 * status 0. */
void rpc__naf_std_addr_copy(rpc_addr_p_t src, size_t size, rpc_addr_p_t *dst, unsigned32 *status);
/* The socket's local name in fresh, handed out in a vector of one; when it
 * cannot be read, fresh is freed and the status is rpc_s_cant_inq_socket. */
void rpc__naf_std_desc_inq_addr(rpc_addr_p_t fresh, rpc_socket_t desc, rpc_addr_vector_p_t *addrs,
                                unsigned32 *status);
/* The peer of a connected socket in fresh, handed out in *addr; when it
 * cannot be read, fresh is freed, *addr cleared and the status is
 * rpc_s_cant_inq_peer. */
void rpc__naf_std_desc_inq_peer_addr(rpc_addr_p_t fresh, rpc_socket_t desc, rpc_addr_p_t *addr,
                                     unsigned32 *status);
/* The socket's type, and as its network protocol stream_protocol for a
 * stream socket or dgram_protocol for a datagram socket; another type is
 * an internal error (fatal). */
void rpc__naf_std_desc_inq_network(rpc_socket_t desc, unsigned32 stream_protocol, unsigned32 dgram_protocol,
                                   unsigned32 *socket_type, unsigned32 *protocol_id, unsigned32 *status);

/* A new runtime string, formatted. */
unsigned_char_p_t rpc__naf_string_printf(const char *format, ...) __attribute__((format(printf, 1, 2)));
/* A zeroed address vector with room for count addresses, len 0. */
rpc_addr_vector_p_t rpc__naf_addr_vector_alloc(unsigned32 count);
/* A text of decimal digits only, not empty, whose value is at most max. */
boolean32 rpc__naf_read_decimal(const unsigned char *text, unsigned32 max, unsigned32 *value);
/* A text of decimal digits only, not empty, read as C reads a number of
 * base 0 (a leading 0 reads the rest as octal: "010" is 8), whose value
 * lies in min to max. */
boolean32 rpc__naf_read_base0(const unsigned char *text, unsigned32 min, unsigned32 max, unsigned32 *value);

/* In tower octets (length bytes from the floor count on), the first floor
 * whose left-hand side is one byte holding id_a or id_b, and the floor after
 * it. FALSE when there is none, when no floor follows it, or when a floor
 * on the way runs past the octets. */
boolean32 rpc__naf_find_lower_floors(const unsigned8 *octets, unsigned32 length, unsigned8 id_a,
                                     unsigned8 id_b, rpc_tower_flr_view_t *first, rpc_tower_flr_view_t *next);

/* A family's table of 23 slots, in the vector's order. The family's file
 * defines its own slots under these names (in its anonymous namespace)
 * and fills the table with this once; the slots every family fills alike
 * are the shared ones above. loc_unfrg_tpdu and next_restricted_port name
 * the two slots a family may fill with something other than its own
 * inq_max_loc_unfrg_tpdu or the shared port choice. */
#define RPC_NAF_FAMILY_EPV(loc_unfrg_tpdu, next_restricted_port) \
  {                                                               \
      addr_alloc,                                                 \
      addr_copy,                                                  \
      rpc__naf_std_addr_free,                                     \
      addr_set_endpoint,                                          \
      addr_inq_endpoint,                                          \
      addr_set_netaddr,                                           \
      addr_inq_netaddr,                                           \
      rpc__naf_std_addr_set_options,                              \
      rpc__naf_std_addr_inq_options,                              \
      desc_inq_addr,                                              \
      desc_inq_network,                                           \
      inq_max_tsdu,                                               \
      get_broadcast,                                              \
      addr_compare,                                               \
      inq_max_pth_unfrg_tpdu,                                     \
      loc_unfrg_tpdu,                                             \
      set_pkt_nodelay,                                            \
      rpc__naf_std_is_connect_closed,                             \
      tower_flrs_from_addr,                                       \
      tower_flrs_to_addr,                                         \
      desc_inq_peer_addr,                                         \
      set_port_restriction,                                       \
      next_restricted_port,                                       \
  }

RPC_END_DECLS

#endif
