// Loading a resource file pair held in memory, the way UIP_LoadResourceFile
// loads one found along the search path (for fuzzing and for tests that
// build their files in memory): the same ResFile slot, the same readers over
// the buffers, the same undo of a failed load, and an unload through
// UIP_UnloadResourceFile.
#ifndef PONTAL_START_UIINIT_H
#define PONTAL_START_UIINIT_H

#include <cstddef>
#include <cstdint>

// The two files of a pair: the resource file and its string file, text
// (".res", ".txt") or binary (".rsb", ".txb").
struct ResMemoryPair {
  const char *res;
  size_t resSize;
  const char *txt;
  size_t txtSize;
  bool binary;
};

// Loads pair as resource file name (its errors name name.res and name.txt,
// or name.rsb and name.txb): the file's id, or -1 when it could not be read
// (nothing of it is left).
int32_t UIP_LoadResourceMemory(int32_t env, const char *name, const ResMemoryPair *pair);

#endif
