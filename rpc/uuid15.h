/* Old-form (version-1.5) UUIDs: a 48-bit time in 4-microsecond units since
 * 1 January 1980, the address family and up to 7 bytes of this host's
 * network address.
 *
 * Time comes from the runtime's time source (so the fake clock drives it).
 * A per-user state file, "last_uuid" in the runtime's folder under
 * XDG_STATE_HOME (or ~/.local/state), keeps the last UUID so that UUIDs stay
 * ordered across this user's processes even when the clock goes back; the
 * process also keeps its own last value, so two UUIDs in one tick differ
 * without the file. A file that cannot be used only removes the guard
 * between processes. */
#ifndef RPC_UUID15_H
#define RPC_UUID15_H

#include "rpc/rpcbase.h"

/* The version-1.5 names carry a '$' (see rpc/rpcbase.h). */
RPC_DOLLAR_NAMES_BEGIN
RPC_BEGIN_DECLS

typedef struct uuid_$t {
  unsigned32 time_high;
  unsigned16 time_low;
  unsigned16 reserved;
  unsigned8 family;
  unsigned8 host[7];
} uuid_$t;

/* Room for either text form and its terminator. */
typedef char uuid_$string_t[37];

extern const uuid_$t uuid_$nil;

void uuid_$gen(uuid_$t *uuid);
/* The nil UUID in the old text form, any other as uuid_to_string gives it. */
void uuid_$encode(const uuid_$t *uuid, uuid_$string_t text);
/* Either text form; status 0xFFFFFFFF when it is not one. */
void uuid_$decode(const char *text, uuid_$t *uuid, unsigned32 *st);
boolean32 uuid_$equal(const uuid_$t *u1, const uuid_$t *u2);
/* 0 when equal, 1 when different. */
unsigned32 uuid_$cmp(const uuid_$t *u1, const uuid_$t *u2);

RPC_END_DECLS

RPC_DOLLAR_NAMES_END

#endif
