// The unmarshalling target of ndr_unmarshall.cpp at the receiver's real
// allocation limit: every received count may ask for up to 1 GiB, so sizes
// near the ceiling and their arithmetic are reached, and no single
// allocation may pass the ceiling. Conformant varying arrays keep their
// whole conformance (the callee may use all of it) and may reserve up to
// the ceiling from a few bytes; under the address sanitizer, whose
// allocator and quarantine make part of such reservations resident, the
// process cap is left at the runner's.
// Seeds: fuzz/corpus/ndr_unmarshall fuzz/corpus/ndr_real_limit
// Options: -malloc_limit_mb=1100
#define NDR_FUZZ_REAL_LIMIT
#include "fuzz/ndr_unmarshall.cpp"
