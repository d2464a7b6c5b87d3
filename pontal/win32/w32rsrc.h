/* Image resource files: the stack of resource sources (icon archives, the
 * toolkit's own image files, and library modules) in which icons, cursors
 * and bitmaps are found by name, newest source first, and the reader of the
 * icon-archive file format.
 *
 * An icon archive file is big-endian: the magic 0F 0E 0D 0C, a 32-bit entry
 * count, then per entry a type byte ('I' icon, 'C' cursor, 'B' bitmap), a
 * NUL-terminated name, a 32-bit data length and the data: an icon or cursor
 * file for 'I' and 'C', a BMP file for 'B' (both little-endian inside).
 *
 * Images handed out belong to their source until it is unregistered:
 * callers never destroy them. */
#ifndef PONTAL_WIN32_W32RSRC_H
#define PONTAL_WIN32_W32RSRC_H

#include <stdint.h>

#include "platform/windef.h"
#include "pontal/export.h"
#include "pontal/uiwin32.h"

/* One slot of an archive's entry table; a null name marks an empty slot. */
typedef struct IconArchiveEntry {
  char type;        /* 'I', 'C', 'B'; 0 in an empty slot */
  uint8_t ownsData; /* 1: data is a heap block of its own; 0: it points into the body */
  uint32_t length;  /* bytes of data */
  char *name;
  unsigned char *data;
  /* Made on first use, owned by the entry: the bitmap of a 'B' entry or the
   * 16-pixel image in slot 0, the 24-pixel image in 1, the 32-pixel in 2. */
  HANDLE handles[3];
} IconArchiveEntry;

/* One resource source, or an archive read through the archive interface. */
typedef struct IconArchive {
  HMODULE module;      /* library module; null for an archive and the system source */
  char *name;          /* base name of the registered path; "GDI"; the executable's file name */
  char *path;          /* the path as registered; null for the built-in sources and for archives
                          read through the archive interface */
  unsigned char *body; /* the archive file behind its header; null for a library */
  int32_t count;       /* slots in entries */
  IconArchiveEntry *entries;
} IconArchive;

/* A listing of every archive entry with its image, built and freed by
 * UIP_w32_manage_win_resources; owned by the caller. */
typedef struct WinResourceList {
  int32_t unused;
  int32_t count;
  char **names;
  HANDLE *handles;
} WinResourceList;

enum { UIP_RSRC_BITMAP = 0, UIP_RSRC_ICON = 1, UIP_RSRC_CURSOR = 2 };

PONTAL_BEGIN_DECLS
/* Unregisters the source at a list position (1 the oldest) as by name; 0. */
int32_t UIP_win32_free_resource_at(int32_t position);
/* The image a listing holds for a name (letter case ignored); 0 for none. */
HANDLE UIP_w32_get_win_resource(const WinResourceList *listing, const char *name);
PONTAL_END_DECLS

#ifdef __cplusplus
/* Unregisters the newest source registered under exactly path (the path as
 * given to UIP_win32_load_resource_file, not its base name), destroying
 * every image made from it; 0 whether or not one was found. Two files of
 * one base name in different folders are two sources: each is taken back
 * by its own path. */
int32_t UIP_win32_free_registered_file(const char *path);
/* Unregisters every source and forgets the list and the size mode, as the
 * process starts (for tests and fuzzing). */
void UIP_win32_ResourceSourcesReset(void);
/* Empties one archive slot: frees its name, destroys every image made from
 * it, frees its data when the slot owns them, and zero-fills it. */
void UIP_win32_ClearIconArchiveEntry(IconArchiveEntry *entry);
#endif

#endif
