/* Spelling a stored type vector out as bytes: its words little-endian (the
 * byte-order flag 1 of every vector here), the header, bound and limit
 * descriptors. Only the constant data of the runtime's own interfaces uses
 * these. */
#ifndef RPC_NDR_TVBYTES_H
#define RPC_NDR_TVBYTES_H

#define TV_B(x, n) (unsigned8)(((unsigned32)(x) >> (8 * (n))) & 0xFFu)
#define TV_W(x) TV_B(x, 0), TV_B(x, 1), TV_B(x, 2), TV_B(x, 3)
#define TV_H(x) TV_B(x, 0), TV_B(x, 1)
/* A bound or limit descriptor: kind, attribute type, word. */
#define TV_DESC(kind, type, value) kind, type, 0, 0, TV_W(value)
/* A UUID as it lies in memory here. */
#define TV_UUID(tl, tm, th, c1, c2, n0, n1, n2, n3, n4, n5) TV_W(tl), TV_H(tm), TV_H(th), c1, c2, n0, n1, n2, n3, n4, n5
/* The 64-byte header: marker, byte order 1, format 3.1, interface major
 * version, UUID, the interface flags' offset, the operation count. */
#define TV_HEADER(major, uuid, flags_offset, opcount)                                                        \
  TV_W(0xFFFFFFFFu), 1, 0, 0xFF, 0xFF, 3, 0, 1, 0, TV_W(major), uuid, TV_W(0), TV_W(4), TV_W(flags_offset), \
      0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, TV_W(opcount)

#endif
