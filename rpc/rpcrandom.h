/* The runtime's random numbers: one private generator with results 0 to
 * 32767, shared by everything in the runtime that draws (the starting points
 * of port restrictions, NetBIOS endpoints) and seeded once at start-up. It
 * never touches the runtime library's rand, whose range and state belong to
 * the host program. */
#ifndef RPC_RPCRANDOM_H
#define RPC_RPCRANDOM_H

#include "rpc/rpcbase.h"

RPC_BEGIN_DECLS

#define RPC_C_RANDOM_MAX 32767u

void rpc__random_init(unsigned32 seed);
/* The next value, 0 to RPC_C_RANDOM_MAX. The bounds are not applied: callers
 * reduce the value themselves. Safe on any thread. */
unsigned32 rpc__random_get(unsigned32 low, unsigned32 high);

RPC_END_DECLS

#endif
