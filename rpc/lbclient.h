/* The location-broker client of the version-1.5 model: registers where a
 * program's servers can be reached, with this host's local broker and
 * (unless the entry is local only) with a global broker, and looks entries
 * up at a global broker or at the local broker of a given host.
 *
 * A global broker is found through the site file "glb_site.txt", each of
 * whose sites' local brokers is asked where a global broker is registered,
 * or, without that file, by a broadcast. Its object UUID comes from
 * "glb_obj.txt" or a built-in default. Both files are only read, from
 * "/opt/dcelocal/var/adm/rpc/".
 *
 * The client keeps its state for the whole process and takes no lock: one
 * thread at a time calls it. Failures of the call layer are caught and
 * turned into statuses; any other status signalled under it goes on to the
 * caller's cleanup handler (pfm_$cleanup), so a caller keeps one. */
#ifndef RPC_LBCLIENT_H
#define RPC_LBCLIENT_H

#include "rpc/lbstub.h"

/* The version-1.5 names carry a '$' (see rpc/rpcbase.h). */
RPC_DOLLAR_NAMES_BEGIN
RPC_BEGIN_DECLS

/* No broker could be reached. */
#define lb_$server_unavailable 0x1c020006u
/* A broker found nothing (more) that matched. */
#define lb_$not_registered 0x1c020003u

/* Statuses and outputs given as null are replaced by scratch variables,
 * except in lb_$inq_glb_address and lb_$set_glb_address. */

/* Registers an entry: the local broker of this host first, then, when that
 * succeeded and flags lacks lb_$server_flag_local, a global broker. The
 * annotation is copied up to its terminator within 64 bytes; an address
 * length above 16 counts as 16. */
void lb_$register(const uuid_$t *object, const uuid_$t *obj_type, const uuid_$t *obj_interface, unsigned32 flags,
                  const unsigned8 *annotation, const socket_$addr_t *saddr, unsigned32 saddr_len,
                  lb_$entry_t *entry, unsigned32 *st);
/* Deletes the entry at a global broker (unless local only), then, when
 * that gave 0, at this host's local broker. */
void lb_$unregister(const lb_$entry_t *entry, unsigned32 *st);

/* A nil UUID matches any. A non-zero location length asks the local broker
 * at location (at its well-known port), else a global broker. *entry_handle
 * is 0 (or the handle null) to start and comes back 0 when nothing is left.
 * results holds max_num_results entries. */
void lb_$lookup_range(const uuid_$t *object, const uuid_$t *obj_type, const uuid_$t *obj_interface,
                      const socket_$addr_t *location, unsigned32 location_len, unsigned32 *entry_handle,
                      unsigned32 max_num_results, unsigned32 *num_results, lb_$entry_t *results, unsigned32 *st);
void lb_$lookup_object(const uuid_$t *object, unsigned32 *entry_handle, unsigned32 max_num_results,
                       unsigned32 *num_results, lb_$entry_t *results, unsigned32 *st);
void lb_$lookup_object_local(const uuid_$t *object, const socket_$addr_t *location, unsigned32 location_len,
                             unsigned32 *entry_handle, unsigned32 max_num_results, unsigned32 *num_results,
                             lb_$entry_t *results, unsigned32 *st);
void lb_$lookup_type(const uuid_$t *obj_type, unsigned32 *entry_handle, unsigned32 max_num_results,
                     unsigned32 *num_results, lb_$entry_t *results, unsigned32 *st);
void lb_$lookup_interface(const uuid_$t *obj_interface, unsigned32 *entry_handle, unsigned32 max_num_results,
                          unsigned32 *num_results, lb_$entry_t *results, unsigned32 *st);

/* Sets the short-timeout flag of later local and global handles; returns
 * the global one's previous value. */
unsigned32 lb_$set_short_timeout(unsigned32 flag);
/* The global broker's object UUID (read once from the object file). */
void lb_$inq_glb_object(uuid_$t *object);
/* The address of the global broker, finding one when none is bound. */
void lb_$inq_glb_address(socket_$addr_t *saddr, unsigned32 *saddr_len, unsigned32 *st);
/* Uses the global broker at saddr from now on. */
void lb_$set_glb_address(const socket_$addr_t *saddr, unsigned32 saddr_len, unsigned32 *st);

/* Command-line options: -1, -2, -3 pick one of three object UUIDs, -dl
 * (either case) turns on the traces, -v prints version and ends the
 * process with 0. object receives the chosen UUID (by default the global
 * broker's), second a fixed one; either may be null. */
void lb_$parse_args_v(int argc, char **argv, uuid_$t *object, uuid_$t *second, const char *version);
/* The same with the runtime's version text. */
void lb_$parse_args(int argc, char **argv, uuid_$t *object, uuid_$t *second);

RPC_END_DECLS

RPC_DOLLAR_NAMES_END

#endif
