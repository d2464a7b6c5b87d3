// What the version-1.5 layer's files share: the entry step of its calls,
// families and their protocol sequences, socket addresses from RPC
// addresses, the data representation word, and interface records turned
// into the runtime's interface descriptions.
#ifndef RPC_RPC15INT_H
#define RPC_RPC15INT_H

#include "rpc/comif.h"
#include "rpc/comprot.h"
#include "rpc/comnaf.h"
#include "rpc/rpc15.h"

// The default manager vector of a converted interface: it stands for "no
// manager vector" and is never called.
#define RPC_C_V15_NO_MGR_EPV (reinterpret_cast<pointer_t>(static_cast<uintptr_t>(0x0EFFACEDu)))
#define RPC_C_V15_NO_PROTSEQ 0xFFFFFFFFu
#define RPC_C_MEM_V15_IFSPEC 39

// Starts the runtime when needed and, the first time the layer's debug
// flag is seen set, the runtime's debug switches.
void rpc__v15_entry(void);
// The datagram protocol sequence of a version-1.5 family, or
// RPC_C_V15_NO_PROTSEQ.
unsigned32 rpc__v15_protseq_of_family(unsigned32 family);
// The socket address of an RPC address: family word and the address's
// bytes, at most 14, the rest zero.
void rpc_$sockaddr_from_addr(const rpc_addr_t *addr, socket_$addr_t *sockaddr);
// A new RPC address of a socket address, or null with rpc_s_cant_create_socket
// (a family without protocol sequence) or rpc_s_protseq_not_supported (one
// this runtime cannot bind).
rpc_addr_p_t rpc_$addr_from_sockaddr(const socket_$addr_t *sockaddr, unsigned32 *status);
// The data representation word and its 4-byte unpacked form {integer,
// character, floating point, fourth byte}.
rpc_$drep_t rpc__v15_pack_drep(const unsigned8 drep[4]);
pointer_t rpc__v15_unpack_drep(rpc_$drep_t drep, unsigned8 out[4]);

// Received elements kept in order until a whole request or reply is in
// (nodes of memory type 15). volatile: a list may live across a TRY.
struct rpc__v15_elt_node_t {
  rpc__v15_elt_node_t *next;
  rpc_iovector_elt_t elt;
};
struct rpc__v15_elt_list_t {
  rpc__v15_elt_node_t *head;
  rpc__v15_elt_node_t *tail;
  unsigned32 total; /* data bytes kept */
};
void rpc__v15_keep_elt(volatile rpc__v15_elt_list_t *list, const rpc_iovector_elt_t *elt);
// Releases every element (one with a buffer must have a release routine:
// else the fatal error names `assertion`) and frees the nodes.
void rpc__v15_release_elts(volatile rpc__v15_elt_list_t *list, const char *assertion);

// An interface record as the runtime's interface description, with room
// for one endpoint per family that has a protocol sequence.
struct rpc__v15_if_rep_t {
  rpc_if_rep_t rep;
  rpc_endpoint_vector_elt_t endpoints[4];
  char ports[4][8];
};
// Fills out from the record: stub version 0 (a plain routine vector) or 1
// (stubs and a manager vector), no endpoints, no transfer syntax, the
// marker as default manager vector.
void rpc__v15_convert_ifspec(const rpc_$if_spec_t *ifspec, unsigned16 stub_vers, pointer_t sepv,
                             rpc__v15_if_rep_t *out);
// Adds an endpoint for each non-zero well-known port of the record, in the
// order IP, DDS, IPX, NetBIOS; family 0 adds them all, another only its own.
void rpc__v15_add_endpoints(const rpc_$if_spec_t *ifspec, unsigned32 family, rpc__v15_if_rep_t *out);

// The status of a server call whose routine raised an exception.
struct exc_t;
void pre_v2_catch_status(const exc_t *exception, unsigned32 *st);

#endif
