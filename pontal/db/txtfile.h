// The text string file (".txt") of a resource file: the reader that fills an
// environment's string table from it and the writer that writes the table
// back in the same form, with the sort tables the writers share.
#ifndef PONTAL_DB_TXTFILE_H
#define PONTAL_DB_TXTFILE_H

#include <cstdint>
#include <cstdio>
#include <string>

#include "pontal/export.h"
#include "pontal/uientdb.h"

struct StringRecord;

// One entry of a writer's sort table: the id, and the StringRecord (strings)
// or the key-element slot (key elements).
struct SortEntry {
  uint32_t key;
  uintptr_t value;
};

inline constexpr int32_t kSortStrings = 1;
inline constexpr int32_t kSortNamedStrings = 2;
inline constexpr int32_t kSortKeyElements = 3;

// text between double quotes, a double quote or backslash in it written with
// a backslash before it (not inside a double-byte character), so that the
// tokenizer's escapes give the text back. What a text file cannot hold is
// left out: a lone last lead byte, a Ctrl-Z (which would end the file) and
// a CR before a LF (which reads as the LF alone).
std::string QuoteResourceText(const char *text);

// Whether a name keeps anything once quoted: a name that is written empty
// reads back as no name, so it is written as none.
bool WritableName(const char *name);

// ReadStringFile over size bytes in memory: 0, or -1 when they cannot be
// held.
int16_t ReadStringBuffer(int32_t env, int32_t mode, const char *data, size_t size);
// WriteStringFile, letting an allocation failure through to the caller (the
// resource writer, which then fails the write).
void WriteStringTable(int32_t env, FILE *stream);
// The reader's steps, for the binary reader and the tests.
void ParseStringFile(int32_t env, int32_t mode);
StringRecord *LogParsedString(int32_t env, int32_t id, int32_t mode, const char *text, const char *key,
                              const char *name);

// Sort tables of the writers (one for strings, one for key elements).
int32_t AllocSortTable(int32_t env, int32_t which);
int32_t FillSortTable(int32_t env, int32_t mode, int32_t *count);
int32_t FreeSortTable(int32_t which);
const SortEntry *SortTableEntries(int32_t which);
int32_t CompareSortEntries(const void *a, const void *b);

#endif
