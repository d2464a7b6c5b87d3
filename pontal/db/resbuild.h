// The steps the text and binary resource readers share: storing one value
// into a WgtRes, scaling coordinates from the file's design resolution,
// building a record's entity (or key element, tab order, resource-file
// values), and the block rules with their nesting stack, kept in the
// readers' state (resio.h).
#ifndef PONTAL_DB_RESBUILD_H
#define PONTAL_DB_RESBUILD_H

#include <cstdint>

#include "pontal/db/database.h"
#include "pontal/db/wgtres.h"
#include "pontal/uiheap.h"

inline constexpr int kMaxNesting = 20;
inline constexpr int kReadListSize = 10000;  // numbers of one list as a reader collects it

// A reader's position among the blocks of one read.
struct ResBlockState {
  Entno parent = 0;
  Entno window = 0;
  Entno last = 0;       // last entity built
  Entno menu_root = 0;  // menu root whose block was opened last
};

uint32_t UIP_GetCurrentResFileId(void);
void UIP_SetCurrentResFileId(uint32_t rfid);
// Sets the nesting depth to 0 (start of every read and write).
void ResResetNesting(void);
int32_t ResNestingDepth(void);

// '{' / token 400 and '}' / token 401.
void ResOpenBlock(int32_t env, ResBlockState &state);
void ResCloseBlock(int32_t env, ResBlockState &state);

// Stores one value (key code, its text as written, its number, and a list of
// count numbers) into res for an entity of kind.
void ApplyParsedAttributes(int32_t env, int16_t kind, int32_t code, const char *text, int32_t number,
                           const int32_t *list, int32_t count, WgtRes *res);
// Makes the entity of a record; its Entno, 0 when none was made.
Entno BuildParsedEntity(int32_t env, int16_t kind, WgtRes *res, Entno parent, Entno window);
// value scaled from the design resolution (horizontal 1, vertical 0).
int32_t ScaleDesignCoordinate(int32_t env, int32_t value, int32_t horizontal);
// Forgets the scaling factors (tests only: the toolkit computes them once).
void ResResetScaling(void);
// An Array of the numbers of list up to its first 0, null when it is empty.
Array *ListToArray(const uint32_t *list);

#endif
