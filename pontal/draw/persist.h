// Internals of the persistence store that tests, fuzzing and benchmarks
// reach: the image reader on bytes in memory, the image the store would
// write, and a reset to the state before the first open.
#ifndef PONTAL_DRAW_PERSIST_H
#define PONTAL_DRAW_PERSIST_H

#include <cstddef>
#include <cstdint>
#include <vector>

// Opens the store as UI_uiapi_PersistOpen does, on image bytes already read
// for name: 0 or -1 (the store then stays free).
int32_t UIP_PersistOpenImage(int32_t kind, const char *name, const uint8_t *image, size_t size);
// The image UI_uiapi_PersistClose (1) would write for the open store; false
// when no store table exists or memory runs out.
bool UIP_PersistBuildImage(std::vector<uint8_t> &image);
// Frees the store table and everything it holds.
void UIP_PersistReset();

#endif
