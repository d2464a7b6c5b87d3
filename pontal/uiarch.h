/* Icon archives as an application edits them: read an archive file into a
 * record of its own (never a resource source), find, add and delete
 * entries, write it back, and register or unregister archive files as
 * resource sources. Usable from C and C++.
 *
 * The records are those of the image sources (IconArchive, IconArchiveEntry
 * in pontal/win32/w32rsrc.h). A deleted entry leaves an empty slot (null
 * name) that later additions reuse; the table never shrinks. Entry pointers
 * handed out stay valid until the archive's table grows or it is freed. */
#ifndef PONTAL_UIARCH_H
#define PONTAL_UIARCH_H

#include <stddef.h>
#include <stdint.h>

#include "pontal/export.h"

PONTAL_BEGIN_DECLS

typedef struct IconArchive IconArchive;
typedef struct IconArchiveEntry IconArchiveEntry;

/* Flags of UI_uiapi_IconArchiveAdd: the type is the first of ICON, CURSOR,
 * BITMAP set (none: type 0); MEMORY takes size bytes at data, FILE the whole
 * content of the file whose path data is (MEMORY is tested first). */
enum {
  UI_ARCH_ICON = 0x1,
  UI_ARCH_CURSOR = 0x2,
  UI_ARCH_BITMAP = 0x4,
  UI_ARCH_MEMORY = 0x100,
  UI_ARCH_FILE = 0x200
};

/* A new archive holding the file at path, named by its base name; null for
 * a file that is no archive or exhausted memory. A file of the header alone
 * (no entries) gives an empty archive. */
PONTAL_API IconArchive *UI_uiapi_IconArchiveRead(const char *path);
/* Writes every slot that has a name and data, in slot order, replacing the
 * file at path only once the whole file is written: 0; -1 for a null
 * archive or a file that cannot be written whole (no file is left behind,
 * an older one stays). */
PONTAL_API int32_t UI_uiapi_IconArchiveWrite(const char *path, const IconArchive *archive);
/* Stores name and data in the first slot that is entry or empty (an empty
 * slot before entry is taken instead, leaving entry as it was), else in a
 * new slot at the end; the slot owns copies of both. A FILE that cannot be
 * read whole leaves the slot without data (it is then not written). The
 * slot, or null for a null archive, name or data, or exhausted memory (the
 * archive unchanged). */
PONTAL_API IconArchiveEntry *UI_uiapi_IconArchiveAdd(IconArchive *archive, IconArchiveEntry *entry,
                                                     uint32_t flags, const char *name, const void *data,
                                                     size_t size);
/* Empties entry's slot: 0; -1 for null arguments or an entry that is not a
 * slot of archive. */
PONTAL_API int32_t UI_uiapi_IconArchiveDelete(IconArchive *archive, IconArchiveEntry *entry);
/* The first entry named name, letter case ignored; null for none. */
PONTAL_API IconArchiveEntry *UI_uiapi_IconArchiveGet(const IconArchive *archive, const char *name);
/* Frees the archive with every entry and image made from it: 0; -1 for null. */
PONTAL_API int32_t UI_uiapi_IconArchiveFree(IconArchive *archive);
/* Registers the archive file as the newest resource source: the number of
 * sources, -1 on failure. */
PONTAL_API int32_t UI_uiapi_IconArchiveLoadRef(const char *path);
/* Unregisters the newest source of that name; 0. */
PONTAL_API int32_t UI_uiapi_IconArchiveUnloadRef(const char *name);

PONTAL_END_DECLS

#endif
