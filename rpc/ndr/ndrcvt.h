/* Floating-point values from a sender whose format or byte order differs
 * from this machine's: IEEE in either byte order, VAX F and G, Cray, and the
 * base-16 exponent format, each rounded to IEEE single or double.
 *
 * The two entries take the sender's and the destination's labels; the
 * destination must name IEEE. The converters take one source value, the
 * options word below and a destination, and write IEEE in little-endian
 * order (big-endian with NDR_CVT_BIG_ENDIAN). A value that cannot be
 * represented writes its special result first and then raises the
 * exception layer's arithmetic-error (invalid operand, bad options),
 * overflow or underflow exception. */
#ifndef RPC_NDR_NDRCVT_H
#define RPC_NDR_NDRCVT_H

#include "rpc/ndr/ndrbase.h"
#include "rpc/rpcbase.h"

RPC_BEGIN_DECLS

/* Options: at most one rounding value, plus the two flags. */
#define NDR_CVT_ROUND_DEFAULT 0u /* as NDR_CVT_ROUND_NEAREST */
#define NDR_CVT_ROUND_NEAREST 1u /* ties to even */
#define NDR_CVT_TRUNCATE 2u      /* an overflow gives the largest finite value */
#define NDR_CVT_ROUND_UP 4u      /* toward plus infinity */
#define NDR_CVT_ROUND_DOWN 8u    /* toward minus infinity */
#define NDR_CVT_ROUND_HALF_AWAY 16u
#define NDR_CVT_BIG_ENDIAN 32u
#define NDR_CVT_RAISE_UNDERFLOW 64u

void rpc__cvt_float_single(rpc_ndr_format_t source, rpc_ndr_format_t destination, const void *from, void *to);
void rpc__cvt_float_double(rpc_ndr_format_t source, rpc_ndr_format_t destination, const void *from, void *to);

void rpc__cvt_vax_f_to_ieee_single(const void *from, unsigned32 options, void *to);
void rpc__cvt_vax_g_to_ieee_double(const void *from, unsigned32 options, void *to);
void rpc__cvt_cray_to_ieee_double(const void *from, unsigned32 options, void *to);
void rpc__cvt_cray_to_ieee_single(const void *from, unsigned32 options, void *to);
/* Big-endian IEEE single in the second half of an 8-byte destination. */
void rpc__cvt_cray_to_ieee_single_be(const void *from, void *to);
void rpc__cvt_b16_single_to_ieee(const void *from, unsigned32 options, void *to);
void rpc__cvt_b16_double_to_ieee(const void *from, unsigned32 options, void *to);

RPC_END_DECLS

#endif
