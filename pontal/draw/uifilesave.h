// Writing a file whole: the bytes go to a new file beside the target, which
// is renamed over the target only when every byte is written and flushed,
// so a failed write leaves no half-written file and the older file stays.
#ifndef PONTAL_DRAW_UIFILESAVE_H
#define PONTAL_DRAW_UIFILESAVE_H

#include <cstddef>

// Replaces the file at path (a "\" path is mapped as the platform maps it)
// with size bytes of data: true, or false with nothing changed.
bool UIP_ReplaceFileWhole(const char *path, const void *data, size_t size);

#endif
