/* Runtime strings (zero-terminated, in memory of type 52, freed with
 * rpc_string_free), the escape-aware character search and blank squeezing
 * of the string-binding parser, and the ASCII / EBCDIC conversion. */
#ifndef RPC_RPCSTR_H
#define RPC_RPCSTR_H

#include "rpc/rpcbase.h"

RPC_BEGIN_DECLS

/* Frees *string (when not null), clears it; *status becomes 0. */
void rpc_string_free(unsigned_char_p_t *string, unsigned32 *status);
/* A new runtime string holding a copy of text (null for null). */
unsigned_char_p_t rpc__strdup(const unsigned char *text);
unsigned_char_p_t rpc__stralloc(const unsigned char *text);
/* Copies at most count characters and terminates: dest[count] becomes 0.
 * dest holds count + 1 bytes. A null source or a count of 0 leaves it
 * empty. */
void rpc__strncpy(unsigned char *dest, const unsigned char *src, size_t count);
/* 1-based position of the first character of text that is in set and not
 * escaped by a backslash; 0 when there is none or text is null. */
size_t rpc__strcspn(const unsigned char *text, const char *set);
/* Removes blanks and tabs that no backslash escapes, in place; the new
 * length (0 for null). */
size_t rpc__str_remove_blanks(unsigned char *text);

#define RPC_C_ASCII_TO_EBCDIC 0
#define RPC_C_EBCDIC_TO_ASCII 1
extern const unsigned char rpc_g_ascii_to_ebcdic[256];
extern const unsigned char rpc_g_ebcdic_to_ascii[256];
/* Converts length bytes from src to dest (direction non-zero: EBCDIC to
 * ASCII, zero: ASCII to EBCDIC). Starts the runtime when needed. */
void rpc__ascii_ebcdic_convert(unsigned32 direction, unsigned32 length, const unsigned char *src,
                               unsigned char *dest);

RPC_END_DECLS

#endif
