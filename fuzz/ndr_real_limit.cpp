// The unmarshalling target of ndr_unmarshall.cpp at the receiver's real
// allocation limit: every received count may ask for up to 1 GiB, so sizes
// near the ceiling and their arithmetic are reached, and no single
// allocation may pass the ceiling. Storage for the whole conformance of a
// conformant varying array (the callee may fill it) and a transmitted
// type's temporary are reserved but never written where nothing was
// received; everything else grows as the stream arrives. Under the address
// sanitizer a reservation of the ceiling still costs an eighth of it in
// shadow memory when it is freed (about 128 MB), so the process cap leaves
// room for one such reservation above the fuzzer's own and catches any
// block of a few hundred megabytes that is written.
// Seeds: fuzz/corpus/ndr_unmarshall fuzz/corpus/ndr_real_limit
// Options: -rss_limit_mb=256 -malloc_limit_mb=1100
#define NDR_FUZZ_REAL_LIMIT
#include "fuzz/ndr_unmarshall.cpp"
