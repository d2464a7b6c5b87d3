/* The version-1.5 socket interface: 16-byte socket addresses (a u16 family
 * in host order, then 14 bytes of the family's address), compared, read,
 * changed and turned to and from text ("ip:host", "ip:#10.0.0.1", either
 * optionally followed by "[port]").
 *
 * Each family with a vector of 16 operations is valid: IP (2), IPX (6) and
 * NetBIOS (17); DDS (13) only has a name. IPX and NetBIOS have no address
 * family of their own in this runtime, so their operations that would need
 * one report socket_$family_not_supported; the others work. The IP
 * operations reach host names only through the resolver table below, which
 * tests put their own in place of.
 *
 * Every routine reports through its last parameter. No address is read or
 * written past its 16 bytes, whatever length a caller gives; text copies are
 * bounded by the caller's length. */
#ifndef RPC_SOCKET15_H
#define RPC_SOCKET15_H

#include "rpc/rpcbase.h"

/* The version-1.5 names carry a '$' (see rpc/rpcbase.h). */
RPC_DOLLAR_NAMES_BEGIN
RPC_BEGIN_DECLS

/* The socket address; its length is always given as 16. */
typedef struct socket_$addr_t {
  unsigned16 family;
  unsigned8 data[14]; /* IP: port and address in network order, 8 bytes zero */
} socket_$addr_t;

/* A network address or host id: the family word, then the family's bytes
 * (IP: the 4-byte address, length 6). */
typedef struct socket_$net_addr_t {
  unsigned16 family;
  unsigned8 data[12];
} socket_$net_addr_t;
typedef socket_$net_addr_t socket_$host_id_t;

/* The system's local form of an address (the layout of struct sockaddr_in
 * for IP). */
typedef struct socket_$local_sockaddr_t {
  unsigned16 family;
  unsigned8 data[14];
} socket_$local_sockaddr_t;

#define socket_$unspec 0
#define socket_$internet 2
#define socket_$ipx 6
#define socket_$dds 13
#define socket_$netbios 17
#define socket_$num_families 18

#define socket_$name_too_long 0x10020001u
#define socket_$buff_too_small 0x10020002u
#define socket_$bad_numeric_name 0x10020003u
#define socket_$name_not_found 0x10020004u
#define socket_$addr_not_found 0x10020005u
#define socket_$no_hostname 0x10020006u
#define socket_$family_not_supported 0x1002000au
#define socket_$bad_name_syntax 0x1002000bu
/* The operation does not exist for the family, or the address is short. */
#define socket_$op_unavailable 0xFFFFFFFFu

/* Which well-known port socket_$set_wk_port sets: 0 is the endpoint
 * mapper's (135). */
#define socket_$wk_llbd 0

/* One family's operations, in this order; each ends with the status. */
typedef struct socket_$family_vector_t {
  unsigned32 (*inq_port)(const socket_$addr_t *addr, unsigned32 len, unsigned32 *st);
  void (*set_port)(socket_$addr_t *addr, unsigned32 *len, unsigned32 port, unsigned32 *st);
  void (*set_wk_port)(socket_$addr_t *addr, unsigned32 *len, unsigned32 which, unsigned32 *st);
  void (*from_name)(const char *name, unsigned32 name_len, boolean32 numeric, unsigned32 port,
                    socket_$addr_t *addr, unsigned32 *len, unsigned32 *st);
  void (*to_numeric_name)(const socket_$addr_t *addr, unsigned32 len, char *text, unsigned32 *text_len,
                          unsigned32 *st);
  void (*to_name)(const socket_$addr_t *addr, unsigned32 len, char *text, unsigned32 *text_len,
                  unsigned32 *st);
  unsigned32 (*max_pkt_size)(unsigned32 family, unsigned32 *st);
  void (*inq_my_netaddr)(unsigned32 family, socket_$net_addr_t *net, unsigned32 *net_len, unsigned32 *st);
  void (*inq_netaddr)(const socket_$addr_t *addr, unsigned32 len, socket_$net_addr_t *net,
                      unsigned32 *net_len, unsigned32 *st);
  void (*set_netaddr)(socket_$addr_t *addr, unsigned32 *len, const socket_$net_addr_t *net,
                      unsigned32 net_len, unsigned32 *st);
  void (*inq_hostid)(const socket_$addr_t *addr, unsigned32 len, socket_$host_id_t *id, unsigned32 *id_len,
                     unsigned32 *st);
  void (*set_hostid)(socket_$addr_t *addr, unsigned32 *len, const socket_$host_id_t *id, unsigned32 id_len,
                     unsigned32 *st);
  boolean32 (*same_network)(const socket_$addr_t *a1, unsigned32 len1, const socket_$addr_t *a2,
                            unsigned32 len2, unsigned32 *st);
  void (*inq_broad_addrs)(unsigned32 family, unsigned32 port, socket_$addr_t *addrs, unsigned32 *lens,
                          unsigned32 *count, unsigned32 *st);
  void (*to_local_rep)(const socket_$addr_t *addr, socket_$local_sockaddr_t *local, unsigned32 *st);
  void (*from_local_rep)(socket_$addr_t *addr, const socket_$local_sockaddr_t *local, unsigned32 *st);
} socket_$family_vector_t;

/* socket_$equal flags. */
#define socket_$eq_hostid 0x01u
#define socket_$eq_netaddr 0x02u
#define socket_$eq_port 0x04u
#define socket_$eq_network 0x08u

boolean32 socket_$valid_family(unsigned32 family, unsigned32 *st);
void socket_$valid_families(unsigned32 *count, unsigned16 *families, unsigned32 *st);
boolean32 socket_$equal(const socket_$addr_t *a1, unsigned32 len1, const socket_$addr_t *a2, unsigned32 len2,
                        unsigned32 flags, unsigned32 *st);
unsigned32 socket_$inq_port(const socket_$addr_t *addr, unsigned32 len, unsigned32 *st);
void socket_$set_port(socket_$addr_t *addr, unsigned32 *len, unsigned32 port, unsigned32 *st);
void socket_$set_wk_port(socket_$addr_t *addr, unsigned32 *len, unsigned32 which, unsigned32 *st);
/* family 0 takes the family from the text ("name:..."). */
void socket_$from_name(unsigned32 family, const char *name, unsigned32 name_len, unsigned32 port,
                       socket_$addr_t *addr, unsigned32 *len, unsigned32 *st);
void socket_$to_numeric_name(const socket_$addr_t *addr, unsigned32 len, char *text, unsigned32 *text_len,
                             unsigned32 *port, unsigned32 *st);
void socket_$to_name(const socket_$addr_t *addr, unsigned32 len, char *text, unsigned32 *text_len,
                     unsigned32 *port, unsigned32 *st);
/* The family, or 0xFFFFFFFF with socket_$family_not_supported. */
unsigned32 socket_$family_from_name(const char *name, unsigned32 name_len, unsigned32 *st);
void socket_$family_to_name(unsigned32 family, char *text, unsigned32 *text_len, unsigned32 *st);
void socket_$set_broadcast(socket_$addr_t *addr, unsigned32 *len, unsigned32 *st);
unsigned32 socket_$max_pkt_size(unsigned32 family, unsigned32 *st);
void socket_$inq_my_netaddr(unsigned32 family, socket_$net_addr_t *net, unsigned32 *net_len, unsigned32 *st);
void socket_$inq_netaddr(const socket_$addr_t *addr, unsigned32 len, socket_$net_addr_t *net,
                         unsigned32 *net_len, unsigned32 *st);
void socket_$set_netaddr(socket_$addr_t *addr, unsigned32 *len, const socket_$net_addr_t *net, unsigned32 net_len,
                         unsigned32 *st);
void socket_$inq_hostid(const socket_$addr_t *addr, unsigned32 len, socket_$host_id_t *id, unsigned32 *id_len,
                        unsigned32 *st);
void socket_$set_hostid(socket_$addr_t *addr, unsigned32 *len, const socket_$host_id_t *id, unsigned32 id_len,
                        unsigned32 *st);
/* *count in: room of addrs and lens; out: entries written. */
void socket_$inq_broad_addrs(unsigned32 family, unsigned32 port, socket_$addr_t *addrs, unsigned32 *lens,
                             unsigned32 *count, unsigned32 *st);
void socket_$to_local_rep(const socket_$addr_t *addr, socket_$local_sockaddr_t *local, unsigned32 *st);
void socket_$from_local_rep(socket_$addr_t *addr, const socket_$local_sockaddr_t *local, unsigned32 *st);

/* How the IP operations learn host names and addresses. Each returns 0 on
 * success. host_name writes a terminated name of at most size - 1
 * characters; addr_by_name gives the first IPv4 address of a name (network
 * order); name_by_addr the name of an IPv4 address (network order). */
typedef struct socket_$resolver_t {
  int (*host_name)(char *buf, unsigned32 size);
  int (*addr_by_name)(const char *name, unsigned32 *addr);
  int (*name_by_addr)(unsigned32 addr, char *buf, unsigned32 size);
} socket_$resolver_t;

/* Puts a resolver in place (null: the system's) and returns the previous
 * one. Not for use while other threads use the interface. */
const socket_$resolver_t *socket__set_resolver(const socket_$resolver_t *resolver);

RPC_END_DECLS

RPC_DOLLAR_NAMES_END

#endif
