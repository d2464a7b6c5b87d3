/* The RPC runtime's basic types: fixed-width integers under the names the
 * runtime and its stubs are written with, the status type every routine
 * reports through its last parameter, and the C linkage markers of the
 * runtime's headers. Every header of the runtime compiles as C. */
#ifndef RPC_RPCBASE_H
#define RPC_RPCBASE_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define RPC_BEGIN_DECLS extern "C" {
#define RPC_END_DECLS }
#else
#define RPC_BEGIN_DECLS
#define RPC_END_DECLS
#endif

/* The version-1.5 interface's names carry a '$' (rpc_$bind, socket_$t),
 * which GCC and clang take in identifiers and clang reports under
 * -pedantic: its headers declare them between these two marks, so that
 * including them stays quiet. */
#ifdef __clang__
#define RPC_DOLLAR_NAMES_BEGIN \
  _Pragma("clang diagnostic push") _Pragma("clang diagnostic ignored \"-Wdollar-in-identifier-extension\"")
#define RPC_DOLLAR_NAMES_END _Pragma("clang diagnostic pop")
#else
#define RPC_DOLLAR_NAMES_BEGIN
#define RPC_DOLLAR_NAMES_END
#endif

typedef uint8_t unsigned8;
typedef uint16_t unsigned16;
typedef uint32_t unsigned32;
typedef int8_t signed8;
typedef int16_t signed16;
typedef int32_t signed32;
typedef uint32_t boolean32;
typedef unsigned char *unsigned_char_p_t;
/* An untyped address: argument words of routines, thread-specific values. */
typedef void *pointer_t;

/* 0 for success; bits 31-28 facility, 27-12 component, 11-0 message. */
typedef unsigned32 rpc_status_t;
typedef unsigned32 error_status_t;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

#endif
