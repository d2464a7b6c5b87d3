/* UUIDs: the runtime's 16-byte identifiers (object, interface, type and
 * activity UUIDs, tower floors). Created from the runtime's time source, a
 * 14-bit clock sequence and a 48-bit node address; printed, parsed, compared
 * and hashed.
 *
 * The UUID time is the runtime library's clock as two words: seconds since
 * 1970 (high) and milliseconds x 10000 (low). Where a UUID travels or is
 * hashed as 16 bytes, its integer fields are least significant byte first.
 *
 * Every routine stores uuid_s_coding_error in *status first, starts the
 * module on first use and checks the variant of every UUID it is given
 * (uuid_create_nil excepted): 111xxxxx is refused with uuid_s_bad_version.
 * A failing routine produces no UUID and no text. */
#ifndef RPC_UUID_H
#define RPC_UUID_H

#include "rpc/rpcbase.h"

RPC_BEGIN_DECLS

typedef struct uuid_t {
  unsigned32 time_low;
  unsigned16 time_mid;
  unsigned16 time_hi_and_version;      /* version in bits 12-15 (1 here) */
  unsigned8 clock_seq_hi_and_reserved; /* variant in bits 6-7 (10 here) */
  unsigned8 clock_seq_low;
  unsigned8 node[6];
} uuid_t, *uuid_p_t;

/* The 36-character text forms, terminator excluded. */
#define UUID_C_UUID_STRING_MAX 37

void uuid_create(uuid_t *uuid, unsigned32 *status);
void uuid_create_nil(uuid_t *uuid, unsigned32 *status);
/* A new runtime string (free it with rpc_string_free): the dashed form for
 * the nil UUID and for variant 10, else the old dotted form, which leaves
 * out bytes 6 and 7. A null text pointer: status 0 and nothing else. */
void uuid_to_string(const uuid_t *uuid, unsigned_char_p_t *text, unsigned32 *status);
/* Parses either form; a null or empty text gives the nil UUID. Any other
 * text must be 36 characters of the form, else uuid_s_invalid_string_uuid;
 * *uuid is written only on success. */
void uuid_from_string(const unsigned char *text, uuid_t *uuid, unsigned32 *status);
boolean32 uuid_equal(const uuid_t *uuid1, const uuid_t *uuid2, unsigned32 *status);
boolean32 uuid_is_nil(const uuid_t *uuid, unsigned32 *status);
/* -1, 0 or 1, field by field as unsigned numbers; a null UUID counts as nil.
 * -1 on failure. */
signed32 uuid_compare(const uuid_t *uuid1, const uuid_t *uuid2, unsigned32 *status);
/* A Fletcher-style checksum over the 16 bytes; 0 on failure. */
unsigned16 uuid_hash(const uuid_t *uuid, unsigned32 *status);

/* The 16 bytes of a UUID in the order it travels and is hashed (integer
 * fields least significant byte first), and back. */
void uuid__to_bytes(const uuid_t *uuid, unsigned8 bytes[16]);
void uuid__from_bytes(const unsigned8 bytes[16], uuid_t *uuid);
/* A version-4 UUID from the system's random source, for identifiers a
 * peer must not guess (context handles, the activities of a server's
 * questions); FALSE, and nothing made, when the source fails. */
boolean32 uuid__create_random(uuid_t *uuid);

/* The helpers the module is built from, for its tests. */
typedef struct uuid_time_t {
  unsigned32 lo;
  unsigned32 hi;
} uuid_time_t;
typedef enum { uuid_e_less_than = 0, uuid_e_equal_to = 1, uuid_e_greater_than = 2 } uuid_compval_t;
uuid_compval_t uuid__time_cmp(const uuid_time_t *time1, const uuid_time_t *time2);
void uuid__get_os_time(uuid_time_t *time);
/* This process's id, which seeds the generator beside the time. */
unsigned32 uuid__get_os_pid(void);
/* Decodes pairs of hex digits (either case, high digit first) into node
 * until the first character that is not a hex digit; undecoded bytes stay
 * 0. The text holds 12 characters. */
void uuid__hex_to_node(const char *text, unsigned8 node[6]);
/* count node bytes as lowercase hex pairs into text (13 bytes); bytes past
 * count print as 00. count is at most 6. */
void uuid__node_to_hex(const unsigned8 *node, unsigned32 count, char text[13]);
/* The unsigned 64-bit product of two 32-bit numbers, built from 16-bit
 * halves. */
void uuid__mul32x32(unsigned32 u, unsigned32 v, unsigned32 *lo, unsigned32 *hi);

/* The node address: the hardware address of the first network interface in
 * interface-index order that is not a loopback and not all zero. TRUE with
 * the address in node. */
boolean32 rpc__netbios_adapter_address(unsigned8 node[6]);
/* The query uuid_create asks first (rpc__netbios_adapter_address); a test
 * may put another in its place before the first UUID is created. */
extern boolean32 (*rpc_g_uuid_adapter_query)(unsigned8 node[6]);

RPC_END_DECLS

#endif
