/* Character translation between ASCII and EBCDIC: the two tables the
 * receiving side translates characters through (built in, or read from the
 * file named by DCERPCCHARTRANS), a string copy between two data
 * representations, and the length of a string of multi-byte elements. */
#ifndef RPC_NDR_STUBCHAR_H
#define RPC_NDR_STUBCHAR_H

#include "rpc/ndr/ndrbase.h"
#include "rpc/rpcbase.h"

RPC_BEGIN_DECLS

/* 256 bytes each; set once by rpc__stub_char_tables_init. (The connection
 * protocol's own conversion tables are rpcstr.h's rpc_g_* arrays.) */
extern const unsigned8 *ndr_g_ascii_to_ebcdic;
extern const unsigned8 *ndr_g_ebcdic_to_ascii;

/* Installs the built-in tables, or the file's when DCERPCCHARTRANS names
 * one: 0x16c9a012 (no memory), 0x16c9a0db (cannot open), 0x16c9a0dc
 * (fewer than 512 bytes) are raised, and then the built-in tables stay. */
void rpc__stub_char_tables_init(void);

/* Copies the NUL-terminated source into target, translating through the
 * built-in tables when the character representations differ. */
void rpc__stub_cvt_string(rpc_ndr_format_t source_drep, rpc_ndr_format_t target_drep, const unsigned8 *source,
                          unsigned8 *target);

/* Elements up to and including the first all-zero one; 0 for a null
 * string. element_size must be at least 1. */
unsigned32 rpc__stub_strlen(const void *string, unsigned32 element_size);

RPC_END_DECLS

#endif
