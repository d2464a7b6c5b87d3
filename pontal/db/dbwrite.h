// The resource file writer: an environment's resource file written back as
// the text pair (".res" and ".txt") in the grammar the text reader reads,
// with a definitions header (".dfn") that gives every named entity and named
// string a constant, as C "#define" lines or as Fortran declarations. Values
// equal to the defaults of their kind are left out.
//
// The three files are opened and checked before any of them is emptied, so a
// write that cannot open one of them leaves all three as they were. Each
// file set is backed up ("%s~") before its first write in a process.
#ifndef PONTAL_DB_DBWRITE_H
#define PONTAL_DB_DBWRITE_H

#include <cstdint>
#include <cstdio>

#include "pontal/db/database.h"
#include "pontal/export.h"
#include "pontal/uientdb.h"
#include "pontal/uiheap.h"

struct WgtRes;

// Opens path for writing (write 1) or reading: an existing file must be
// writable and is opened without being emptied (the caller empties it with
// ResedEmptyFile once every file of the write is open), a missing one is
// created; backup 1 first copies an existing file to path + "~". 0 with
// *stream, or -1 after the error and box of WriteResourceFile. *created
// tells whether the file was made here (may be null).
int32_t ResedOpenFile(int32_t env, const char *path, FILE **stream, int32_t backup, int32_t write,
                      bool *created = nullptr);
// Reopens an opened file of path empty; false when it cannot be.
bool ResedEmptyFile(const char *path, FILE **stream);

// The steps of a write; the definitions lines go to the header stream of
// the write in progress (none outside one).
void WriteResourceText(int32_t env, uint32_t rfid, FILE *stream);
void WriteResFileHeader(int32_t env, uint32_t rfid, FILE *stream);
void WriteKeyElements(int32_t env, FILE *stream);
void WriteEntityTree(int32_t env, FILE *stream, Entno window);
void WriteEntityAttributes(int32_t env, FILE *stream, Entno slot);
void WriteCommonAttributes(int32_t env, FILE *stream, Entno slot, WgtRes *res);
void WriteEntityDefinition(int32_t env, Entno slot);
void WriteDefinitionHeader(int32_t env, FILE *stream);
void WriteBlockBrace(int32_t env, FILE *stream, Entno slot, int32_t close);
bool IsBlockOpen(Entno slot);
void WriteTabTraversal(int32_t env, FILE *stream, Entno slot);
void WriteStringIdAttr(FILE *stream, int32_t id, const char *key);
void WriteStringAttr(FILE *stream, const char *value, const char *def, const char *key);
int32_t WriteKeyElementList(int32_t env, FILE *stream, Array *slots);
int32_t WriteColumnLists(int32_t env, FILE *stream, Array *scl, Array *cwd, Array *cjs);

// The paths backed up in this process.
void AddBackupName(const char *path);
int32_t IsBackedUp(const char *path);
void FreeBackupList(void);

#endif
