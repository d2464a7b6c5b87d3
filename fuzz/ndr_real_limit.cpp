// The unmarshalling target of ndr_unmarshall.cpp at the receiver's real
// allocation limit: every received count may ask for up to 1 GiB, and the
// process may hold no more than the cap below, so storage committed ahead
// of the data that fills it is a finding. Conformant varying arrays keep
// their whole conformance (the callee may use all of it) but leave the part
// nothing was received for untouched, so the cap is on resident memory and
// single allocations may reach the limit.
// Seeds: fuzz/corpus/ndr_unmarshall fuzz/corpus/ndr_real_limit
// Options: -rss_limit_mb=512 -malloc_limit_mb=1100
#define NDR_FUZZ_REAL_LIMIT
#include "fuzz/ndr_unmarshall.cpp"
