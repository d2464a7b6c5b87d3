/* The data representation a marshalling peer names: the packed 4-byte label
 * packets carry and its unpacked form. The marshalling side always writes
 * the local representation; only a receiver looks at the sender's. */
#ifndef RPC_NDR_NDRBASE_H
#define RPC_NDR_NDRBASE_H

#include "rpc/rpcbase.h"

RPC_BEGIN_DECLS

#define NDR_C_INT_BIG_ENDIAN 0
#define NDR_C_INT_LITTLE_ENDIAN 1
#define NDR_C_CHAR_ASCII 0
#define NDR_C_CHAR_EBCDIC 1
#define NDR_C_FLOAT_IEEE 0
#define NDR_C_FLOAT_VAX 1
#define NDR_C_FLOAT_CRAY 2
#define NDR_C_FLOAT_IBM 3

/* Unpacked: {integer, character, floating-point representation, reserved};
 * this machine's is {1, 0, 0, 0}. */
typedef struct rpc_ndr_format_t {
  unsigned8 int_rep;
  unsigned8 char_rep;
  unsigned8 float_rep;
  unsigned8 reserved;
} rpc_ndr_format_t;

/* Packed label: byte 0 integer representation (high four bits) and
 * character set (low four bits), byte 1 floating-point format. */
#define NDR_LOCAL_DREP_BYTE0 0x10

static inline rpc_ndr_format_t rpc__ndr_unpack_drep(const unsigned8 *drep) {
  rpc_ndr_format_t f;
  f.int_rep = (unsigned8)(drep[0] >> 4);
  f.char_rep = (unsigned8)(drep[0] & 0x0f);
  f.float_rep = drep[1];
  f.reserved = drep[2];
  return f;
}

RPC_END_DECLS

#endif
