/* The toolkit's lower interface: the calls below the object interface that
 * the library exports for programs and the resource editor which work on
 * the entity database directly. The entity database and its record
 * functions (DbAdd<Kind>, DbFree<Kind>, DbCopy<Kind> ...), the string, key
 * and resource-file tables, the tokenizer and resource readers and
 * writers, entity queries and names, the event queue and frames, the
 * default notify procedures, attribute accessors, look-ups of the native
 * layer by its record (WinInfo), and the list box, toolbar and drawing
 * calls that take no Win32 handle. The calls that do take Win32 handles are
 * in pontal/uiwin32.h. Usable from C and C++, beside X11's headers.
 *
 * Entities are named by their slot (a uint16_t, 0 none) within an
 * environment (env, 1 for the program's first); records the toolkit
 * keeps (StdEnv, ResBox, WinInfo ...) are handed around by pointer only
 * and their fields are not part of the interface. Results follow the
 * toolkit's rule: 0 success, -1 failure, -2 refused; look-ups give 0 or
 * null when nothing is found. The groups follow the toolkit's reference. */
#ifndef PONTAL_UIENTDB_H
#define PONTAL_UIENTDB_H

#include <stdint.h>
#include <stdio.h>

#include "pontal/export.h"
#include "pontal/uiapi.h"
#include "pontal/uiarch.h"
#include "pontal/uievent.h"
#include "pontal/uiheap.h"
#include "pontal/uihmenu.h"
#include "pontal/uitree.h"

/* Records of the toolkit, known to callers by pointer only. */
typedef struct EntDB EntDB;
typedef struct StdEnv StdEnv;
typedef struct ResBox ResBox;
typedef struct StringRecord StringRecord;
typedef struct WgtRes WgtRes;
typedef struct WgtRecord WgtRecord;
typedef struct WinInfo WinInfo;
typedef struct LookPreferences LookPreferences;
typedef struct InputHandlerRecord InputHandlerRecord;
typedef struct UILangInfo UILangInfo;
typedef struct ResVal ResVal;
typedef struct WinResourceList WinResourceList;
typedef struct ToolbarRec ToolbarRec;
typedef struct ScaleInfo ScaleInfo;
typedef struct MenuItemRec MenuItemRec;
typedef struct TEditExt TEditExt;
typedef struct SplitterExt SplitterExt;
typedef struct SpinExt SpinExt;

/* Called with an entity's slot when the resource editor's design mode
 * takes a user action (SetDesignModeFunc). */
typedef void (*UIP_DesignModeFunc)(uint16_t slot);
/* The callbacks of a list box's in-place cell editor. */
typedef int32_t (*UIP_InPlaceCallback)(uint32_t object, EventRecord *record, uintptr_t clientData);
typedef int32_t (*UIP_LBoxEditCallback)(uint32_t object, EventRecord *record, uintptr_t clientData);
/* Called with a menu item's object id when its voice command is heard. */
typedef int32_t (*VoiceActivateProc)(uint32_t item);

PONTAL_BEGIN_DECLS

/* Entity database */
PONTAL_API void DbDelAny(int32_t env, uint16_t slot);
/* Removes slot from its parent's order; a container or QV menu area also
 * disposes of its own order. */
PONTAL_API void DbDeleteTabTraversal(int32_t env, uint16_t slot);
/* Per-kind dispatchers. */
PONTAL_API void DbFreeAny(int32_t env, uint16_t slot, uint16_t mode, void *record);
/* Links slot into the chain whose head *head is: an empty chain takes it
 * whatever the position; otherwise position 0 appends, 1 prepends, n puts it
 * after the (n-1)th element. 0, also when n is past the end (nothing is
 * linked then); -1 for a negative position on a chain that is not empty
 * (reported on standard output), a bad argument or a slot already in the
 * chain (or, having a successor, in another one). */
PONTAL_API int32_t DbLinkEnt(int32_t env, uint16_t *head, uint16_t slot, uint32_t *counter, int32_t position);
PONTAL_API void DbPrtAny(int32_t env, uint16_t slot);
/* Moves a panel or control to position in its parent's chain, or under
 * new_parent when that is not 0. 0, or -1 with error 2. */
PONTAL_API int32_t DbReLogEntity(int32_t env, uint16_t slot, uint16_t new_parent, int32_t position);
/* Unlinks every key element of rfid; 0. */
PONTAL_API int32_t DbUnlinkAllKyElts(int32_t env, uint32_t rfid);
/* Takes the entity out of its chains and tab order, frees the slot (it is
 * the next one handed out) and the record block. */
PONTAL_API void DbUnlinkEnt(int32_t env, uint16_t slot);
/* Empties the entity store and the strings and key elements of one resource
 * file; 0. */
PONTAL_API int32_t UIP_DbDelete(int32_t env, uint32_t rfid);
PONTAL_API int32_t UIP_DbInitialize(int32_t env);
/* Rebuilds the free list in ascending slot order. */
PONTAL_API void UIP_DbOptimizeFreeList(int32_t env);
/* The table of the 32 environments (entry 0 unused), null before the first
 * AllocEntDB. */
PONTAL_API EntDB **UIP_GetEntdb(void);
PONTAL_API int32_t UnlinkCtrlWgt(int32_t env, uint16_t slot);

/* String table and string functions */
/* Logs a string: id 0 takes the smallest id from 1 upwards that no record of
 * that resource file holds; an empty name counts as none. The new record, or
 * null when env has no table or memory runs out (the table is then unchanged). */
PONTAL_API StringRecord *DbLogString(int32_t env, const char *text, uint8_t type, int32_t id,
                                     const char *name, uint32_t rfid);
/* Debug dump of the table on standard output. */
PONTAL_API void DbPrtStringDB(int32_t env);
/* Gives a record of the table the smallest free id of its resource file. */
PONTAL_API void DbReLogString(int32_t env, StringRecord *record);
/* Unlinks every record of rfid that has a name and whose type is not 5. */
PONTAL_API void DbUnlinkAllUserStrings(int32_t env, uint32_t rfid);
/* Takes a record out of the table and frees it; error 2 for a null record or
 * one the table does not hold (nothing is freed then). */
PONTAL_API void DbUnlinkString(int32_t env, StringRecord *record);
/* The text of (rfid, id) in env, null when either is 0 or nothing is found
 * (error 1 then). */
PONTAL_API const char *UIP_FindStringById(int32_t env, uint32_t rfid, int32_t id);

/* Key-element and resource-file tables */
/* Logs a key element; id 0 takes the smallest id from 1 upwards that no key
 * element of rfid holds. The slot, or 0 when none can be had. */
PONTAL_API uint16_t DbLogKyElt(int32_t env, int32_t id, const char *name, uint32_t rfid, int32_t mmn,
                               int32_t mmx, int32_t kcd, int32_t kch);
/* Logs a resource file; id number 0 takes the smallest number from 1 upwards
 * that no logged file holds. Name, language name and date are copied when
 * non-empty. The slot, or 0 when none can be had. */
PONTAL_API uint16_t DbLogResFile(int32_t env, uint32_t idnum, const char *name, uint32_t type,
                                 uint32_t reserved, uint32_t hlk, int32_t scw, int32_t sch, uint32_t lfm,
                                 const ResLanguage *language, const char *date);
/* Sets the slot's date to today's, as the runtime's _strdate writes it;
 * error 2 for a slot that is not in use. */
PONTAL_API void DbSetResFileDate(int32_t env, uint16_t slot);
PONTAL_API int32_t DbUnlinkAllResFiles(int32_t env);
/* Frees the name and puts the slot at the head of the free list; 0, or -1
 * with error 2 for slot 0 or a slot that is not in use. */
PONTAL_API int32_t DbUnlinkKyElt(int32_t env, uint16_t slot);
/* Frees name, date and language and puts the slot at the head of the free
 * list; 0, or -1 with error 2 for a slot below 1 or one not in use. */
PONTAL_API int32_t DbUnlinkResFile(int32_t env, uint16_t slot);

/* Environment start-up, resource-file load and unload */
/* Unlinks every record of rfid. */
PONTAL_API void DbUnlinkAllStrings(int32_t env, uint32_t rfid);
/* The first readable candidate of name along the effective path, else name;
 * name unchanged for a null buffer. */
PONTAL_API char *UIP_FindFileOnPath(const char *name, char *buffer);
/* The effective language (stored, else QVLANG, else "american"). */
PONTAL_API char *UIP_GetLanguage(char *buffer);
/* Pushes a zeroed frame, which becomes the current one: 0, or -1 when 256
 * frames are in use or no frame can be allocated. */
PONTAL_API int32_t UIP_uiapi_push_global_event(void);
/* Copies the file at path to path + "~": 0, or -1 when either file cannot
 * be opened or the copy cannot be written whole (no partial backup is left
 * then). */
PONTAL_API int32_t UIP_win32_BackupFile(const char *path);
/* Sets every bucket empty without freeing nodes (environment start-up). */
PONTAL_API void UIP_win32_HashInit(void);
/* Registers the file at path as the newest source (an archive, else a
 * source without module or body that yields only the system's predefined
 * images: a file is never loaded as a library), after unregistering the newest source stored under exactly path.
 * The first registration of the process adds the system source "GDI" and
 * the executable first. The number of sources, or -1 for a null path or
 * exhausted memory (nothing changed). */
PONTAL_API int32_t UIP_win32_load_resource_file(const char *path);
PONTAL_API void UIP_xcompat_CloseDisplay(void);
/* ---- Hooks without effect here ---- */
PONTAL_API void UIP_xcompat_InitDisplay(void);
PONTAL_API void UIP_xcompat_InitLook(void);

/* Resource search path and language */
/* Mode 0: the first readable file name along path (buffer holds name when
 * none is); mode 1: the first language directory "L_" + name along path,
 * null when none exists. */
PONTAL_API char *UIP_ExpandSearchPath(const char *path, const char *language, const char *name, int32_t mode,
                                      char *buffer);
PONTAL_API uint32_t UIP_GetCodePageClass(void);
PONTAL_API const UILangInfo *UIP_GetLangInfo(void);
/* Code of an exact (case-sensitive) match, -1 for null, empty or unknown. */
PONTAL_API int32_t UIP_GetLanguageCode(const char *name);
PONTAL_API int32_t UIP_IsDBCSCodePage(void);
PONTAL_API int32_t UIP_IsDBCSLeadByte(unsigned char byte, int32_t *flag);
/* Removes every single-byte occurrence of c in place; returns the scan
 * position reached. */
PONTAL_API int32_t UIP_StrRemoveChar(char *text, char c);
/* Upper-cases the single-byte characters in place; returns the scan position. */
PONTAL_API int32_t UIP_StrUpperDBCS(char *text);
PONTAL_API int32_t UIP_win32_IsDirectory(const char *path);
/* 1 when the file's status can be read and this process may read it
 * (write it; it is a directory), else 0. */
PONTAL_API int32_t UIP_win32_IsFileReadable(const char *path);

/* Named value tables */
/* The cached record, or null when the file cannot be read. */
PONTAL_API LookPreferences *ReadLookPreferences(void);
PONTAL_API void UIP_CreateNamedFonts(void);
PONTAL_API void UIP_InitLook(void);
/* One-time set-up at the first resource-file load: the look-and-feel
 * preferences, the standard cursors, then the named fonts. */
PONTAL_API void UIP_InitResVals(void);
PONTAL_API void UIP_LoadStdCursors(void);

/* Tab traversal */
/* The 1-based position of slot in its parent's order, 0 when it is not there. */
PONTAL_API int32_t UIP_GetTabPos(int32_t env, uint16_t slot);

/* Resource tokenizer */
PONTAL_API uint32_t UIP_GetBigEndianLong(const unsigned char *buffer, int32_t offset);
PONTAL_API uint16_t UIP_GetBigEndianShort(const unsigned char *buffer, int32_t offset);
PONTAL_API uint32_t UIP_GetLittleEndianLong(const unsigned char *buffer, int32_t offset);
PONTAL_API uint16_t UIP_GetLittleEndianShort(const unsigned char *buffer, int32_t offset);
/* The held buffer, or null while no file is held. */
PONTAL_API char *UIP_GetParseBuffer(void);
/* Sets the host byte-order flag; run before the four readers below. */
PONTAL_API void UIP_InitByteOrder(void);
/* One request of the tokenizer; the result is always 0.
 * path    file to open (read by the open request only)
 * upper   out: the token with a..z turned into A..Z
 * token   out: the token as written
 * start   out: for a comment, its first character inside the held buffer
 * length  out: characters of the token + 1 (a comment: its bytes)
 * kind    in: -1 open, -2 release, -3 rewind, else next token;
 * out: 5 opened / 4 not opened, or the token's kind
 * number  out: a normal-mode word's leading decimal number, else 0
 * Null out pointers are allowed for outputs a caller does not want. */
PONTAL_API int32_t UIP_Parse(const char *path, char *upper, char *token, char **start, int32_t *length,
                             int32_t *kind, int32_t *number);

/* Entity resource values and keyword tables */
/* The keyword of an entity's kind; null for slot 0 or a slot above the highest. */
PONTAL_API const char *EntityKeyword(int32_t env, uint16_t slot);
/* The text-file keyword of kind, null when none. */
PONTAL_API const char *EntityTypeKeyword(int32_t kind);
/* Fills res with the defaults of kind (StdEnv from GetDefaultStdEnv, trv at
 * the cleared process-wide table). */
PONTAL_API void GetDefaultWgtRes(uint16_t kind, WgtRes *res);
/* The kind of a record keyword (exact match), 0 when none. */
PONTAL_API int16_t LookupEntityTypeByName(const char *keyword);
/* The key text of a code ("nam=") with its value kind; null for a code
 * without a row. */
PONTAL_API const char *LookupKeywordByCode(int32_t code, int32_t *value_kind);
/* The code 1..115 of a key name (exact match) with its value kind; -1 with
 * value kind 2 when not found. */
PONTAL_API int32_t LookupKeywordByName(const char *name, int32_t *value_kind);
/* The kind of a binary record token, 0 when none (and for the RESFILE token). */
PONTAL_API int16_t TokenToEntityType(int32_t token);

/* Text resource file reader */
/* Reads the string file, then the resource file, as resource file rfid. 0, or
 * -1 when either could not be read (or the resource file ends inside a record). */
PONTAL_API int32_t ReadResourceFile(int32_t env, uint32_t rfid, const char *res_path, const char *txt_path);

/* Text string file */
/* The resource editor's read: the strings of resource file rfid, type 5. */
PONTAL_API int16_t ReadResedResourceFile(int32_t env, uint32_t rfid, const char *path);
/* Reads the string file at path into env's string table; every string gets
 * type mode and the current resource-file id. 0, or -1 when the file cannot
 * be read (a "Status" box names it). */
PONTAL_API int16_t ReadStringFile(int32_t env, int32_t mode, const char *path);
/* Writes every string of env (all resource files) but the editor's own. */
PONTAL_API void WriteStringFile(int32_t env, FILE *stream);

/* Binary resource and string files */
/* Reads the string file, then the resource file, as resource file rfid: 0,
 * or -1 when either cannot be opened (a "Status" box names it) or is not in
 * the format (a "Status" box says "format error reading file `<path>'"). */
PONTAL_API int32_t ReadResourceFileBinary(int32_t env, uint32_t rfid, const char *res_path,
                                          const char *txt_path);

/* Resource file writer and definition header */
PONTAL_API int32_t UIP_win32_IsFileWritable(const char *path);
/* Writes resource file rfid of env to res_path and txt_path, and the header
 * next to res_path with the extension ".dfn". 0, or -1 when a file could not
 * be opened or created (error 16, 13 or 17 and a "Status" box naming it) or
 * rfid is no resource file of env (error 2). */
PONTAL_API int32_t WriteResourceFile(int32_t env, uint32_t rfid, const char *res_path, const char *txt_path);

/* Entity building from resource records */
/* The screen's width and height in pixels; 0, or -1 for a null pointer
 * (nothing is stored then). */
PONTAL_API int32_t UIP_win32_GetScreenSize(int32_t *width, int32_t *height);

/* Entity queries */
PONTAL_API uint16_t DbGetPrevPage(int32_t env, uint16_t entity);
PONTAL_API uint16_t DbGetWgtWinId(int32_t env, uint16_t entity);
PONTAL_API int32_t DbIsResed(int32_t env);
PONTAL_API int32_t DbIsVisible(int32_t env, uint16_t entity, int32_t countWindow);
PONTAL_API uint16_t FindMItemByNameByWin(int32_t env, const char *shortName, uint16_t window);
PONTAL_API int32_t FindQVSiblingById(int32_t env, uint16_t entity, uint32_t objectId);
PONTAL_API uint16_t FindSetByItem(int32_t env, uint16_t member);
PONTAL_API uint16_t FindSetByName(int32_t env, const char *name);
PONTAL_API uint16_t FindSetByNameByWin(int32_t env, const char *shortName, uint16_t window);
PONTAL_API uint16_t FindWgtById(int32_t env, uint32_t objectId);
PONTAL_API int32_t IsVirtualHeightCBox(int32_t env, uint16_t entity);
PONTAL_API uint16_t UIP_FindControl(int32_t env, uint16_t container, uint32_t objectId);
PONTAL_API int32_t UIP_FindObjectByWin(int32_t env, uint16_t window, uint32_t objectId);
PONTAL_API uint16_t UIP_FindWgtBySet(int32_t env, uint16_t set, uint32_t objectId);
/* Queries. Entnos are returned zero-extended; -1 is all bits set. */
PONTAL_API int32_t UIP_FindWinById(int32_t env, uint32_t resFileId, uint32_t objectId);
PONTAL_API int32_t UIP_IsDescendant(int32_t env, uint16_t ancestor, uint16_t window);
PONTAL_API uint16_t UIP_SearchPanel(int32_t env, uint16_t container, uint32_t objectId);
PONTAL_API uint16_t UIP_SearchPropertyPage(int32_t env, uint16_t sheet, uint32_t objectId);
PONTAL_API uint16_t UIP_SearchPropertySheet(int32_t env, uint16_t container, uint32_t objectId);
PONTAL_API uint16_t UIP_SearchQVMenuArea(int32_t env, uint16_t window, uint32_t objectId);
PONTAL_API uint16_t UIP_SearchSPanl(int32_t env, uint16_t window, uint32_t objectId);
/* The short part of a compound name: after the last "_", or the whole. */
PONTAL_API const char *WgtName(const char *name);

/* Entity names and ids */
PONTAL_API int32_t DbAssignNewValue(int32_t env, uint16_t item);
PONTAL_API uint32_t DbAssignNewWgtId(int32_t env, uint32_t resFileId, uint16_t source, uint16_t entity);
PONTAL_API int32_t DbFindByValue(int32_t env, uint16_t item, uint32_t value);
PONTAL_API uint32_t DbGetNewValue(int32_t env, uint16_t item);
PONTAL_API char *GetNewKyEltName(int32_t env, uint32_t resFileId, char *buffer);
PONTAL_API char *GetNewSetName(int32_t env, char *buffer);
PONTAL_API char *GetNewStringName(int32_t env, uint32_t resFileId, char *buffer);
PONTAL_API uint32_t GetNewWgtId(int32_t env, uint32_t resFileId, uint16_t entity);
PONTAL_API void GetNewWgtName(int32_t env, int16_t kind, uint16_t parent, char *buffer);

/* Widget release and entity defaults */
PONTAL_API int32_t GetDefaultStdEnv(int32_t kind, StdEnv *std);
/* Widget release and defaults. */
PONTAL_API void ReleaseWidget(int32_t env, uint16_t entity, int32_t destroy);
PONTAL_API void UIP_DrawEnd(void);
PONTAL_API uint16_t UIP_DrawInit(uint16_t entity);
PONTAL_API int32_t UIP_DrawRect(int32_t x, int32_t y, int32_t width, int32_t height);
/* Hands out a value table: stores 0 through count (when given) first; for a
 * selector 1..40 that names a table stores the table through table and its
 * row count through count. Selector 7 and selectors outside 1..40 leave the
 * table pointer unwritten and the count 0. Always 0. */
PONTAL_API int32_t UIP_GetResValsInfo(int32_t selector, ResVal **table, int32_t *count);

/* List contents from sets */
PONTAL_API int32_t UIP_win32_CBoxClear(WinInfo *info);

/* Property-sheet tab geometry */
/* The tab's box in its sheet's row: after the tabs of the pages before it,
 * 10 below the sheet's top, as high as the highest tab. With write 0 only
 * the result is given. 0, or -1 for a tab or sheet without record. */
PONTAL_API int32_t CalcPropertyPageTabResbox(int32_t env, uint16_t tab, int32_t write, ResBox *box);
/* Raises the tab of the newly active page 2 pixels out of the row and lowers
 * the previous one back into it; either page may be 0. 0. */
PONTAL_API int32_t EnlargeActivePropertyPageTab(int32_t env, uint16_t newPage, uint16_t oldPage);

/* Focus and window utilities */
/* Cuts the extension of the last path component in place: the last "." after
 * the last "\" or "/" becomes the end of the text. Returns the extension
 * (without the dot), or null when there is none (the path is unchanged). */
PONTAL_API char *RemoveSuffix(char *path);
/* The file-name part of a path: what follows its last "\", "/" or ":" (the
 * end of the text when the path ends with one; the whole path when it holds
 * none). The path is not changed. */
PONTAL_API const char *UIP_BaseName(const char *path);
/* The first entity, depth first in the container's tab order, that can take
 * the focus; 0 when none, for a kind that is not a container and outside
 * environment 1. */
PONTAL_API uint16_t UIP_FindFirstFocusable(int32_t env, uint16_t container);
/* Asks for the focus for the entity, or for the first focusable entity of a
 * container (a window without one takes it itself). 0 when asked, -1 when
 * nothing could take it. */
PONTAL_API int32_t UIP_SetFocus(int32_t env, uint16_t entity);

/* Per-kind entity records */
PONTAL_API uint16_t DbAddPanel(int32_t env, uint16_t window, uint16_t parent, const ResBox *box,
                               const char *name, StringRecord *label, uint8_t mode, uint16_t justification,
                               uint8_t flags, const StdEnv *std);
PONTAL_API uint16_t DbCopyDrawArea(int32_t env, uint16_t source, uint16_t newParent);
PONTAL_API uint16_t DbCopyPropertyPageShift(int32_t env, uint16_t source, uint16_t newParent);
PONTAL_API uint16_t DbCopySPanl(int32_t env, uint16_t source, uint16_t newParent);
PONTAL_API uint16_t DbCopyScrollBar(int32_t env, uint16_t source, uint16_t newParent);
PONTAL_API uint16_t DbCopySlider(int32_t env, uint16_t source, uint16_t newParent);
PONTAL_API uint16_t DbCopyTextArea(int32_t env, uint16_t source, uint16_t newParent);
PONTAL_API uint16_t DbCopyWindow(int32_t env, uint16_t source, uint16_t newParent);
PONTAL_API void DbFreeChoiceBox(int32_t env, uint16_t slot, uint16_t mode, void *record);
PONTAL_API void DbFreeDrawArea(int32_t env, uint16_t slot, uint16_t mode, void *record);
PONTAL_API void DbFreeIconArea(int32_t env, uint16_t slot, uint16_t mode, void *record);
PONTAL_API void DbFreePanel(int32_t env, uint16_t slot, uint16_t mode, void *record);
PONTAL_API void DbFreePropertyPage(int32_t env, uint16_t slot, uint16_t mode, void *record);
PONTAL_API void DbFreePropertyPageShift(int32_t env, uint16_t slot, uint16_t mode, void *record);
PONTAL_API void DbFreePropertySheet(int32_t env, uint16_t slot, uint16_t mode, void *record);
PONTAL_API void DbFreeQVBlock(int32_t env, uint16_t slot, uint16_t mode, void *record);
PONTAL_API void DbFreeQVFunc(int32_t env, uint16_t slot, uint16_t mode, void *record);
PONTAL_API void DbFreeQVLevel(int32_t env, uint16_t slot, uint16_t mode, void *record);
PONTAL_API void DbFreeQVMenu(int32_t env, uint16_t slot, uint16_t mode, void *record);
PONTAL_API void DbFreeQVMenuArea(int32_t env, uint16_t slot, uint16_t mode, void *record);
PONTAL_API void DbFreeQVMenuGroup(int32_t env, uint16_t slot, uint16_t mode, void *record);
PONTAL_API void DbFreeQVMenuItem(int32_t env, uint16_t slot, uint16_t mode, void *record);
PONTAL_API void DbFreeQVMessage(int32_t env, uint16_t slot, uint16_t mode, void *record);
PONTAL_API void DbFreeQVSysBlock(int32_t env, uint16_t slot, uint16_t mode, void *record);
PONTAL_API void DbFreeSPanl(int32_t env, uint16_t slot, uint16_t mode, void *record);
PONTAL_API void DbFreeScrollBar(int32_t env, uint16_t slot, uint16_t mode, void *record);
PONTAL_API void DbFreeSlider(int32_t env, uint16_t slot, uint16_t mode, void *record);
PONTAL_API void DbFreeTextArea(int32_t env, uint16_t slot, uint16_t mode, void *record);
PONTAL_API void DbFreeTextButton(int32_t env, uint16_t slot, uint16_t mode, void *record);
PONTAL_API void DbFreeTextEdit(int32_t env, uint16_t slot, uint16_t mode, void *record);
/* Stores record under kind in slot (0: the next free slot), links it into its
 * parent's chain at position, counts it in its window and adds it to its
 * container's tab order. The slot, or 0 when nothing was logged (bad env,
 * kind, record or slot, or no slot left; error 2 is recorded). */
PONTAL_API uint16_t DbLogEntity(int32_t env, int16_t kind, uint16_t aux, uint16_t slot, int32_t position,
                                void *record);
PONTAL_API void DbMoveDrawArea(int32_t env, uint16_t slot);
PONTAL_API void DbMoveIconArea(int32_t env, uint16_t slot);
PONTAL_API void DbMoveListBox(int32_t env, uint16_t slot);
PONTAL_API void DbMovePanel(int32_t env, uint16_t slot);
PONTAL_API void DbMovePropertySheet(int32_t env, uint16_t slot);
PONTAL_API void DbMoveSPanl(int32_t env, uint16_t slot);
PONTAL_API void DbMoveScrollBar(int32_t env, uint16_t slot);
PONTAL_API void DbMoveSlider(int32_t env, uint16_t slot);
PONTAL_API void DbMoveTextArea(int32_t env, uint16_t slot);
PONTAL_API void DbMoveTextButton(int32_t env, uint16_t slot);
PONTAL_API void DbMoveTextEdit(int32_t env, uint16_t slot);
PONTAL_API void DbMoveWindow(int32_t env, uint16_t slot);
PONTAL_API void DbPrtChoiceBox(int32_t env, uint16_t slot);
PONTAL_API void DbPrtDockServer(int32_t env, uint16_t slot);
PONTAL_API void DbPrtDrawArea(int32_t env, uint16_t slot);
PONTAL_API void DbPrtIconArea(int32_t env, uint16_t slot);
PONTAL_API void DbPrtListBox(int32_t env, uint16_t slot);
PONTAL_API void DbPrtMenuRoot(int32_t env, uint16_t slot);
PONTAL_API void DbPrtPUMenu(int32_t env, uint16_t slot);
PONTAL_API void DbPrtPanel(int32_t env, uint16_t slot);
PONTAL_API void DbPrtPropertyPage(int32_t env, uint16_t slot);
PONTAL_API void DbPrtPropertyPageShift(int32_t env, uint16_t slot);
PONTAL_API void DbPrtPropertyPageTab(int32_t env, uint16_t slot);
PONTAL_API void DbPrtPropertySheet(int32_t env, uint16_t slot);
PONTAL_API void DbPrtQVBlock(int32_t env, uint16_t slot);
PONTAL_API void DbPrtQVFunc(int32_t env, uint16_t slot);
PONTAL_API void DbPrtQVLevel(int32_t env, uint16_t slot);
PONTAL_API void DbPrtQVMenu(int32_t env, uint16_t slot);
PONTAL_API void DbPrtQVMenuArea(int32_t env, uint16_t slot);
PONTAL_API void DbPrtQVMenuGroup(int32_t env, uint16_t slot);
PONTAL_API void DbPrtQVMenuItem(int32_t env, uint16_t slot);
PONTAL_API void DbPrtQVMessage(int32_t env, uint16_t slot);
PONTAL_API void DbPrtQVSysBlock(int32_t env, uint16_t slot);
PONTAL_API void DbPrtSPanl(int32_t env, uint16_t slot);
PONTAL_API void DbPrtScrollBar(int32_t env, uint16_t slot);
PONTAL_API void DbPrtSlider(int32_t env, uint16_t slot);
PONTAL_API void DbPrtSplitter(int32_t env, uint16_t slot);
PONTAL_API void DbPrtTextArea(int32_t env, uint16_t slot);
PONTAL_API void DbPrtTextButton(int32_t env, uint16_t slot);
PONTAL_API void DbPrtTextEdit(int32_t env, uint16_t slot);
PONTAL_API void DbPrtToolbar(int32_t env, uint16_t slot);
PONTAL_API void DbPrtTreeView(int32_t env, uint16_t slot);
PONTAL_API void DbPrtWindow(int32_t env, uint16_t slot);

/* Window, container, splitter, dock-server and toolbar records */
PONTAL_API uint16_t DbAddDockServer(int32_t env, uint16_t window, uint16_t parent, const ResBox *box,
                                    const char *name, const StdEnv *std);
PONTAL_API uint16_t DbAddPropertyPage(int32_t env, uint16_t window, uint16_t parent, const ResBox *box,
                                      const char *name, uint8_t flags, int32_t position, const StdEnv *std);
PONTAL_API uint16_t DbAddPropertyPageShift(int32_t env, uint16_t window, uint16_t parent, const ResBox *box,
                                           const char *name, uint32_t direction, const StdEnv *std);
PONTAL_API uint16_t DbAddPropertyPageTab(int32_t env, uint16_t window, uint16_t parent, const ResBox *box,
                                         const char *name, const char *icon, uint16_t page,
                                         StringRecord *label, uint16_t justification, uint8_t flags,
                                         int32_t position, const StdEnv *std);
PONTAL_API uint16_t DbAddPropertySheet(int32_t env, uint16_t window, uint16_t parent, const ResBox *box,
                                       const char *name, uint8_t flags, const StdEnv *std);
PONTAL_API uint16_t DbAddSPanl(int32_t env, uint16_t window, uint16_t parent, const ResBox *box,
                               const char *name, uint16_t scrollFlags, const int16_t *workExtent,
                               uint8_t flags, const StdEnv *std);
PONTAL_API uint16_t DbAddSplitter(int32_t env, uint16_t window, uint16_t parent, const ResBox *box,
                                  const char *name, const StdEnv *std);
PONTAL_API uint16_t DbAddToolbar(int32_t env, uint16_t window, uint16_t parent, const ResBox *box,
                                 const char *name, const StdEnv *std);
/* Windows and containers. */
PONTAL_API uint16_t DbAddWindow(int32_t env, uint16_t parent, const ResBox *box, const char *name,
                                StringRecord *label, uint32_t winParts, uint16_t mode,
                                const int16_t *minExtent, const uint32_t *gdaGdxGdy, uint16_t options,
                                uint16_t cwn, const char *icon, uint16_t userFlags, const StdEnv *std);
PONTAL_API uint16_t DbCopyDockServer(int32_t env, uint16_t source, uint16_t newParent);
PONTAL_API uint16_t DbCopyPanel(int32_t env, uint16_t source, uint16_t newParent);
PONTAL_API uint16_t DbCopyPropertyPage(int32_t env, uint16_t source, uint16_t newParent);
PONTAL_API uint16_t DbCopyPropertyPageTab(int32_t env, uint16_t source, uint16_t newParent, uint16_t newPage);
PONTAL_API uint16_t DbCopyPropertySheet(int32_t env, uint16_t source, uint16_t newParent);
PONTAL_API uint16_t DbCopySplitter(int32_t env, uint16_t source, uint16_t newParent);
PONTAL_API uint16_t DbCopyToolbar(int32_t env, uint16_t source, uint16_t newParent);
PONTAL_API void DbFreeDockServer(int32_t env, uint16_t slot, uint16_t mode, void *record);
PONTAL_API void DbFreePropertyPageTab(int32_t env, uint16_t slot, uint16_t mode, void *record);
PONTAL_API void DbFreeSplitter(int32_t env, uint16_t slot, uint16_t mode, void *record);
PONTAL_API void DbFreeToolbar(int32_t env, uint16_t slot, uint16_t mode, void *record);
PONTAL_API void DbFreeWindow(int32_t env, uint16_t slot, uint16_t mode, void *record);
PONTAL_API void DbReAddPanel(int32_t env, uint16_t slot, const ResBox *box, const char *name,
                             StringRecord *label, uint8_t mode, uint16_t justification, uint8_t flags);
PONTAL_API void DbReAddPropertyPage(int32_t env, uint16_t slot, const ResBox *box, const char *name,
                                    uint8_t flags);
PONTAL_API void DbReAddPropertyPageTab(int32_t env, uint16_t slot, const ResBox *box, const char *name,
                                       const char *icon, uint16_t page, StringRecord *label,
                                       uint16_t justification, uint8_t flags);
PONTAL_API void DbReAddPropertySheet(int32_t env, uint16_t slot, const ResBox *box, const char *name,
                                     uint8_t flags);
PONTAL_API void DbReAddSPanl(int32_t env, uint16_t slot, const ResBox *box, const char *name,
                             uint16_t scrollFlags, const int16_t *workExtent, uint8_t flags);
PONTAL_API void DbReAddWindow(int32_t env, uint16_t slot, const ResBox *box, const char *name,
                              StringRecord *label, uint32_t winParts, uint16_t mode, const int16_t *minExtent,
                              const uint32_t *gdaGdxGdy, uint16_t options, uint16_t cwn, const char *icon,
                              uint16_t userFlags);

/* Control records */
PONTAL_API uint16_t DbAddChoiceBox(int32_t env, uint16_t window, uint16_t parent, const ResBox *box,
                                   const char *name, const char *text, uint16_t style, uint16_t set,
                                   uint16_t maxEntries, uint32_t maxLength, uint32_t userFlags, uint32_t type,
                                   uint32_t minimum, uint32_t maximum, uint32_t value, uint32_t step,
                                   const StdEnv *std);
PONTAL_API uint16_t DbAddDrawArea(int32_t env, uint16_t window, uint16_t parent, const ResBox *box,
                                  const char *name, const StdEnv *std);
PONTAL_API uint16_t DbAddIconArea(int32_t env, uint16_t window, uint16_t parent, const ResBox *box,
                                  const char *name, const char *icon, uint8_t flags, const StdEnv *std);
PONTAL_API uint16_t DbAddListBox(int32_t env, uint16_t window, uint16_t parent, const ResBox *box,
                                 const char *name, uint16_t set, uint32_t type, uint16_t rows,
                                 uint16_t columns, uint16_t scrollFlags, uint16_t selectionMode, uint32_t cpn,
                                 uint32_t hsl, uint32_t keyboardFocusBox, const int16_t *hexHey, Array *scl,
                                 Array *columnWidths, Array *columnJustifications, uint32_t rht,
                                 uint32_t userFlags, const StdEnv *std);
PONTAL_API uint16_t DbAddMenuRoot(int32_t env, uint16_t window, uint16_t parent, const char *name,
                                  uint16_t type, uint16_t set, const StdEnv *std);
PONTAL_API uint16_t DbAddPUMenu(int32_t env, uint16_t window, uint16_t parent, const ResBox *box,
                                const char *name, const StdEnv *std);
PONTAL_API uint16_t DbAddScrollBar(int32_t env, uint16_t window, uint16_t parent, const ResBox *box,
                                   const char *name, uint32_t minimum, uint32_t maximum, uint32_t thumbSize,
                                   uint32_t step, uint32_t thc, uint32_t bdc, const StdEnv *std);
PONTAL_API uint16_t DbAddSlider(int32_t env, uint16_t window, uint16_t parent, const ResBox *box,
                                const char *name, uint16_t orientation, uint16_t options, uint32_t thc,
                                const uint32_t *range, const StdEnv *std);
PONTAL_API uint16_t DbAddTextArea(int32_t env, uint16_t window, uint16_t parent, const ResBox *box,
                                  const char *name, StringRecord *label, uint16_t justification,
                                  const StdEnv *std);
/* Controls. */
PONTAL_API uint16_t DbAddTextButton(int32_t env, uint16_t window, uint16_t parent, const ResBox *box,
                                    const char *name, StringRecord *label, const char *icon, uint16_t mode,
                                    Array *keyElements, uint32_t defCancel, uint32_t helpFlag,
                                    const StdEnv *std);
PONTAL_API uint16_t DbAddTextEdit(int32_t env, uint16_t window, uint16_t parent, const ResBox *box,
                                  const char *name, const char *text, uint16_t scrollFlags, uint16_t options,
                                  uint32_t maxLength, uint16_t justification, uint32_t userFlags,
                                  const StdEnv *std);
PONTAL_API uint16_t DbAddTreeView(int32_t env, uint16_t window, uint16_t parent, const ResBox *box,
                                  const char *name, const StdEnv *std);
PONTAL_API uint16_t DbCopyChoiceBox(int32_t env, uint16_t source, uint16_t newParent);
PONTAL_API uint16_t DbCopyIconArea(int32_t env, uint16_t source, uint16_t newParent);
PONTAL_API uint16_t DbCopyListBox(int32_t env, uint16_t source, uint16_t newParent);
PONTAL_API uint16_t DbCopyMenuRoot(int32_t env, uint16_t source, uint16_t newParent);
PONTAL_API uint16_t DbCopyPUMenu(int32_t env, uint16_t source, uint16_t newParent);
PONTAL_API uint16_t DbCopyTextButton(int32_t env, uint16_t source, uint16_t newParent);
PONTAL_API uint16_t DbCopyTextEdit(int32_t env, uint16_t source, uint16_t newParent);
PONTAL_API uint16_t DbCopyTreeView(int32_t env, uint16_t source, uint16_t newParent);
PONTAL_API void DbFreeListBox(int32_t env, uint16_t slot, uint16_t mode, void *record);
PONTAL_API void DbFreeMenuRoot(int32_t env, uint16_t slot, uint16_t mode, void *record);
PONTAL_API void DbFreePUMenu(int32_t env, uint16_t slot, uint16_t mode, void *record);
PONTAL_API void DbFreeTreeView(int32_t env, uint16_t slot, uint16_t mode, void *record);
PONTAL_API void DbMoveChoiceBox(int32_t env, uint16_t slot);
PONTAL_API void DbReAddChoiceBox(int32_t env, uint16_t slot, const ResBox *box, const char *name,
                                 const char *text, uint16_t style, uint16_t set, uint16_t maxEntries,
                                 uint32_t maxLength, uint32_t userFlags, uint32_t type, uint32_t minimum,
                                 uint32_t maximum, uint32_t value, uint32_t step);
PONTAL_API void DbReAddDrawArea(int32_t env, uint16_t slot, const ResBox *box, const char *name);
PONTAL_API void DbReAddIconArea(int32_t env, uint16_t slot, const ResBox *box, const char *name,
                                const char *icon);
PONTAL_API void DbReAddListBox(int32_t env, uint16_t slot, const ResBox *box, const char *name, uint16_t set,
                               uint32_t type, uint16_t rows, uint16_t columns, uint16_t scrollFlags,
                               uint16_t selectionMode, uint32_t cpn, uint32_t hsl, uint32_t keyboardFocusBox,
                               const int16_t *hexHey, Array *scl, Array *columnWidths,
                               Array *columnJustifications, uint32_t rht, uint32_t userFlags);
PONTAL_API void DbReAddScrollBar(int32_t env, uint16_t slot, const ResBox *box, const char *name,
                                 uint32_t minimum, uint32_t maximum, uint32_t thumbSize, uint32_t step,
                                 uint32_t thc, uint32_t bdc);
PONTAL_API void DbReAddSlider(int32_t env, uint16_t slot, const ResBox *box, const char *name,
                              uint16_t orientation, uint16_t options, uint32_t thc, const uint32_t *range);
PONTAL_API void DbReAddTextArea(int32_t env, uint16_t slot, const ResBox *box, const char *name,
                                StringRecord *label, uint16_t justification);
PONTAL_API void DbReAddTextButton(int32_t env, uint16_t slot, const ResBox *box, const char *name,
                                  StringRecord *label, const char *icon, uint16_t mode, Array *keyElements,
                                  uint32_t defCancel, uint32_t helpFlag);
PONTAL_API void DbReAddTextEdit(int32_t env, uint16_t slot, const ResBox *box, const char *name,
                                const char *text, uint16_t scrollFlags, uint16_t options, uint32_t maxLength,
                                uint16_t justification, uint32_t userFlags);

/* QV menu entity records */
PONTAL_API uint16_t DbAddQVBlock(int32_t env, uint16_t window, uint16_t parent, const char *name,
                                 const char *comment, const char *definition, int32_t position,
                                 const StdEnv *std);
PONTAL_API uint16_t DbAddQVFunc(int32_t env, uint16_t window, uint16_t parent, const char *name,
                                StringRecord *label, StringRecord *label2, const char *icon,
                                const char *icon2, int32_t position, const StdEnv *std);
PONTAL_API uint16_t DbAddQVLevel(int32_t env, uint16_t window, uint16_t parent, const char *name,
                                 uint32_t gid, uint32_t mid, uint32_t iid, uint32_t mnv, uint32_t itv,
                                 int32_t position, const StdEnv *std);
PONTAL_API uint16_t DbAddQVMenu(int32_t env, uint16_t window, uint16_t parent, const char *name,
                                const char *comment, uint32_t ard, uint32_t value, uint32_t type,
                                uint32_t lpr, uint32_t dit, int32_t position, const StdEnv *std);
/* QV menu entities. */
PONTAL_API uint16_t DbAddQVMenuArea(int32_t env, uint16_t window, uint16_t parent, const ResBox *box,
                                    const char *name, uint8_t layout, uint8_t mode, uint32_t itemWidth,
                                    uint32_t separation, int32_t position, const StdEnv *std);
PONTAL_API uint16_t DbAddQVMenuGroup(int32_t env, uint16_t window, uint16_t parent, const char *name,
                                     const char *comment, uint32_t dpu, int32_t position, const StdEnv *std);
PONTAL_API uint16_t DbAddQVMenuItem(int32_t env, uint16_t window, uint16_t parent, const char *name,
                                    StringRecord *label, uint32_t value, int32_t position, const StdEnv *std);
PONTAL_API uint16_t DbAddQVMessage(int32_t env, uint16_t window, uint16_t parent, const char *name,
                                   StringRecord *label, uint32_t pos, uint32_t format, uint32_t field,
                                   uint32_t type, int32_t position, const StdEnv *std);
PONTAL_API uint16_t DbAddQVSysBlock(int32_t env, uint16_t window, uint16_t parent, const char *name,
                                    int32_t position, const StdEnv *std);
PONTAL_API int32_t DbQVMenuSetPosition(int32_t env, uint16_t group);
PONTAL_API void DbReAddQVBlock(int32_t env, uint16_t window, uint16_t slot, const char *name,
                               const char *comment, const char *definition);
PONTAL_API void DbReAddQVFunc(int32_t env, uint16_t slot, const char *name, StringRecord *label,
                              StringRecord *label2, const char *icon, const char *icon2);
PONTAL_API void DbReAddQVLevel(int32_t env, uint16_t slot, const char *name, uint32_t gid, uint32_t mid,
                               uint32_t iid, uint32_t mnv, uint32_t itv);
PONTAL_API void DbReAddQVMenu(int32_t env, uint16_t slot, const char *name, const char *comment, uint32_t ard,
                              uint32_t value, uint32_t type, uint32_t lpr, uint32_t dit);
PONTAL_API void DbReAddQVMenuArea(int32_t env, uint16_t slot, const ResBox *box, const char *name,
                                  uint8_t layout, uint8_t mode, uint32_t itemWidth, uint32_t separation);
PONTAL_API void DbReAddQVMenuGroup(int32_t env, uint16_t slot, const char *name, const char *comment,
                                   uint32_t dpu);
PONTAL_API void DbReAddQVMenuItem(int32_t env, uint16_t slot, const char *name, StringRecord *label,
                                  uint32_t value);
PONTAL_API void DbReAddQVSysBlock(int32_t env, uint16_t slot, const char *name);

/* Sets, menu items and separators */
PONTAL_API int32_t CheckSetType(int32_t env, uint16_t set);
PONTAL_API uint16_t DbAddMSep(int32_t env, uint16_t window, uint16_t parent, const char *name, uint8_t flags,
                              uint16_t style, const StdEnv *std);
/* Menu items and separators (sets are in sets.h). */
PONTAL_API uint16_t DbAddMenuItem(int32_t env, uint16_t window, uint16_t parent, const char *name,
                                  uint8_t flags, StringRecord *label, uint16_t checkState,
                                  uint16_t checkMarkKind, uint16_t fourthWord, uint16_t keyElement,
                                  uint16_t accelKey, uint16_t accelMods, StringRecord *accelLabel,
                                  StringRecord *achLabel, const char *icon, const StdEnv *std);
/* Makes a set (unlike the other adds, the standard environment is third). */
PONTAL_API uint16_t DbAddSet(int32_t env, uint16_t window, const StdEnv *std, const char *name,
                             uint16_t owner, uint16_t parent, uint16_t cascadingItem, uint16_t setKind);
PONTAL_API uint16_t DbCopyMSep(int32_t env, uint16_t source, uint16_t newParent);
PONTAL_API uint16_t DbCopyMenuItem(int32_t env, uint16_t source, uint16_t newParent);
PONTAL_API uint16_t DbCopySet(int32_t env, uint16_t set, uint16_t newOwner);
PONTAL_API void DbFreeMSep(int32_t env, uint16_t slot, uint16_t mode, void *record);
PONTAL_API void DbFreeMenuItem(int32_t env, uint16_t slot, uint16_t mode, void *record);
PONTAL_API void DbFreeSet(int32_t env, uint16_t slot, uint16_t mode, void *record);
PONTAL_API void DbPrtMSep(int32_t env, uint16_t slot);
PONTAL_API void DbPrtMenuItem(int32_t env, uint16_t slot);
PONTAL_API void DbPrtSet(int32_t env, uint16_t slot);
/* Inserts member at the 1-based position: past the end (or 0) appends; mode
 * 1 inserts, any other mode replaces the entry there. A member already in
 * the set changes nothing. */
PONTAL_API void DbReAddSet(int32_t env, uint16_t set, uint16_t position, int32_t mode, uint16_t member);
/* Takes member out of set (the first entry equal to it). */
PONTAL_API void DelSetRef(int32_t env, uint16_t member, uint16_t set);
PONTAL_API int32_t EntInSet(int32_t env, uint16_t set, uint16_t entity);

/* Deep copies of entity trees */
PONTAL_API uint16_t DbCopyAny(int32_t env, uint16_t slot, uint16_t new_parent);
/* The members of the root's set and every submenu below them, into the
 * copy's (empty, top-level) set. */
PONTAL_API void TravMenuItem(int32_t env, uint16_t root, uint16_t copy);
/* Controls, then nested panels (depth first), then property sheets. */
PONTAL_API void TravPanel(int32_t env, uint16_t panel, uint16_t copy);
/* Controls, then the page's own panels (with everything nested in them). */
PONTAL_API void TravPropertyPage(int32_t env, uint16_t page, uint16_t copy);
/* Every page with its tab and children; the copy has its own shift buttons. */
PONTAL_API void TravPropertySheet(int32_t env, uint16_t sheet, uint16_t copy);
/* Controls, then nested scrolled panels (depth first), then its panels. */
PONTAL_API void TravSPanl(int32_t env, uint16_t spanl, uint16_t copy);
/* Controls, then the window's own panels, scrolled panels and property
 * sheets. QV menu areas and MDI child windows are not copied. */
PONTAL_API void TravWindow(int32_t env, uint16_t window, uint16_t copy);

/* Entity building and unlinking */
PONTAL_API void AGBuildWgt(int32_t env, uint16_t window);
PONTAL_API uint16_t FindMenu(int32_t env, uint16_t menuRoot, uint16_t set);
PONTAL_API uint16_t FindMenuArea(int32_t env, uint16_t window);
PONTAL_API uint16_t FindSetidInMenu(int32_t env, uint16_t set, uint16_t sought);
PONTAL_API uint16_t FindWgtByName(int32_t env, const char *name);
PONTAL_API uint16_t FindWinByName(int32_t env, const char *name);
PONTAL_API uint16_t SearchForSetid(int32_t env, uint16_t set, uint16_t sought);
PONTAL_API int32_t UnLogCtrlWgt(int32_t env, uint16_t slot);
PONTAL_API int32_t UnLogPanelWgt(int32_t env, uint16_t slot);
PONTAL_API int32_t UnlinkMenu(int32_t env, uint16_t set);
PONTAL_API int32_t UnlinkMenuItem(int32_t env, uint16_t item);
PONTAL_API int32_t UnlinkPanelWgt(int32_t env, uint16_t slot);
PONTAL_API void UnlinkPropertyPageWgt(int32_t env, uint16_t slot);
PONTAL_API void UnlinkPropertySheetWgt(int32_t env, uint16_t slot);
PONTAL_API int32_t UnlinkQVBlockWgt(int32_t env, uint16_t slot);
PONTAL_API int32_t UnlinkQVFuncWgt(int32_t env, uint16_t slot);
PONTAL_API int32_t UnlinkQVLevelWgt(int32_t env, uint16_t slot);
PONTAL_API int32_t UnlinkQVMenuAreaWgt(int32_t env, uint16_t slot);
PONTAL_API int32_t UnlinkQVMenuGroupWgt(int32_t env, uint16_t slot);
PONTAL_API int32_t UnlinkQVMenuItemWgt(int32_t env, uint16_t slot);
PONTAL_API int32_t UnlinkQVMenuWgt(int32_t env, uint16_t slot);
PONTAL_API int32_t UnlinkQVMessageWgt(int32_t env, uint16_t slot);
PONTAL_API int32_t UnlinkQVSysBlockWgt(int32_t env, uint16_t slot);
PONTAL_API int32_t UnlinkSPanlWgt(int32_t env, uint16_t slot);
PONTAL_API int32_t UnlinkWinWgt(int32_t env, uint16_t slot);
PONTAL_API int32_t WinHasMdi(int32_t env, uint16_t window);

/* Event loop, event frames and event queue */
/* Zeroes record, stores the calendar time and, for objects with a native
 * window of a kind that has a pointer position, the pointer's client and
 * screen positions. */
PONTAL_API void UIP_FillEventRecord(int32_t env, uint16_t object, EventRecord *record);
/* Moves the oldest event into destination: 1, or 0 when the queue is empty. */
PONTAL_API int32_t UIP_dequeue_event(EventRecord *destination);
/* Filter, key redirection, MDI and toolkit accelerators, TranslateMessage,
 * DispatchMessageA; 0. A null message is ignored. */
PONTAL_API int32_t UIP_dispatch_message(struct tagMSG *message);
/* Appends a copy of record: 1, or 0 when no memory (the queue unchanged). */
PONTAL_API int32_t UIP_queue_event(const EventRecord *record);
PONTAL_API int32_t UIP_uiapi_is_ignore_events_on(void);
PONTAL_API int32_t UIP_uiapi_is_mdi_tracking_on(void);
/* Pops the current frame: 0, or -1 at the base frame (depth 0 is never
 * popped). */
PONTAL_API int32_t UIP_uiapi_pop_global_event(void);
/* 0, or -1 when window is not the current modal window or only the base
 * level is left. */
PONTAL_API int32_t UIP_uiapi_pop_modality(int32_t window);
/* 0, or -1 when 256 levels are in use. */
PONTAL_API int32_t UIP_uiapi_push_modality(int32_t window);
/* The MDI system keys (TranslateMDISysAccel) of the first registered client
 * whose owner window is the message's window or an ancestor of it: nonzero
 * when taken, 0 when no client qualifies. */
PONTAL_API int32_t UIP_win32_MDITranslateAccel(struct tagMSG *message);
/* The loop that blocks while a modal window is shown: until WM_QUIT, or until
 * the object's native window is gone or hidden. */
PONTAL_API void UIP_win32_modal_event_loop(int32_t env, uint16_t object);
/* The event loops call it before they wait for messages. */
PONTAL_API void UIP_xcompat_Flush(void);

/* Handler registry and alarms */
PONTAL_API int32_t UIP_DeleteAllEventHandlers(int32_t env, int32_t object);
PONTAL_API int32_t UIP_GetCallbackStructure(int32_t env, int32_t object, uint32_t kind,
                                            CallbackStructure **out);
PONTAL_API int32_t UIP_RegisterEvAlarm(int32_t env, int32_t object, EventHandlerProc handler,
                                       uint32_t interval, uintptr_t clientData);
/* The environment twins of the UI_uiapi_ / UI_uiutl_ registry functions. */
PONTAL_API int32_t UIP_RegisterEventHandler(int32_t env, int32_t object, uint32_t kind,
                                            EventHandlerProc handler, uintptr_t clientData);
PONTAL_API int32_t UIP_UnregisterEventHandler(int32_t env, int32_t object, uint32_t kind,
                                              EventHandlerProc handler);

/* Default notify procedures */
/* Around the filling of a key event record: while set and a character code
 * is being typed with Alt on the numeric pad, UIP_win32_IsAltCodeEntry
 * answers 1, so the modifier query reports Alt as held. */
PONTAL_API void UIP_win32_EnterKeyEvent(void);
/* UI_STATE_* bits: the buttons, Shift and Ctrl as they are now, Alt when
 * held or while an Alt code is typed in a text edit, and the three lock
 * keys when toggled or held. */
PONTAL_API uint32_t UIP_win32_GetModifierState(void);
PONTAL_API void UIP_win32_LeaveKeyEvent(void);

/* Window, menu and property-page notifications */
/* The re-create-window flag, which the window hook reads and only the
 * application sets. */
PONTAL_API uint32_t GetReCreateWin(void);
/* Tracks the pop-up menu of a menu root: 0 when a command was chosen, -1
 * otherwise or on error (error 2). */
PONTAL_API int32_t MenuOpenProcess(int32_t env, uint16_t root);
/* Fires a menu item's activation (kind 1, type 12): 1 when the item is
 * disabled or its handler ran, else 0. */
PONTAL_API int32_t UIP_ActivateMenuItem(int32_t env, uint16_t item);
/* Tells the windows owned by window, depth first, that their owner closes
 * (kind 19, reason 2) and unregisters their close handlers; destroys
 * nothing. */
PONTAL_API void UIP_CloseOwnedWindows(int32_t env, uint16_t window);
/* Marks the path to item in the run-time menu tree of the pull-up bar that
 * shows window's menu. */
PONTAL_API void UIP_MarkHMenuPath(int32_t env, uint16_t window, uint16_t item);
/* A menu command of window: *handled becomes UIP_ActivateMenuItem's answer. */
PONTAL_API int32_t UIP_MenuCommand(int32_t env, uint16_t window, uint32_t id, uint32_t *handled);
/* MK_* flags of the mask's buttons, Shift and Ctrl. */
PONTAL_API uint32_t UIP_win32_ToMouseKeyFlags(uint32_t mask);

/* Input utilities */
/* Calls an input handler's procedure with its source and client data. */
PONTAL_API void UIP_CallInputHandler(InputHandlerRecord *record);
/* UI_uiapi_SetCapture for any environment. */
PONTAL_API intptr_t UIP_SetCapture(int32_t env, int32_t object);
/* While idle handlers are registered and no message waits for the thread,
 * calls each of them in registration order with (0, the current frame, its
 * client data), over and over. Returns at once when none is registered. */
PONTAL_API void UIP_run_idle_handlers(void);
/* 1 when code is one of the named key codes, else 0. */
PONTAL_API int32_t UIP_win32_IsNamedKey(uint32_t code);
/* The digit character of a numeric-pad key, else vkey. */
PONTAL_API int32_t UIP_win32_NumpadToDigit(int32_t vkey);
/* Toolkit key code of vkey (a key message's wParam) with lParam's scan code
 * and the thread's keyboard state: 1 a character, 2 a control character
 * (Ctrl held), a named code (Return 8, Escape 3, F1 51 ...), else the virtual
 * key itself; 0 for a key outside 0 to 255. The character (or 0) goes to
 * *character when it is not null. */
PONTAL_API uint32_t UIP_win32_ReturnCurKey(int32_t vkey, uint32_t lParam, uint8_t *character);
/* An input handler was registered (added 1) or removed (0). */
PONTAL_API void UIP_xcompat_SelectEvents(uint32_t source, InputHandlerRecord *record, int32_t added);

/* Dock-server and splitter interfaces */
/* The strip {x, y, width, height} of a side (1 vertical; 16 left, 64 top)
 * and thickness beside the owner's box {x, y, width, height}. */
PONTAL_API void UIP_win32_DockStripRect(uint32_t sideFlags, int32_t thickness, const int32_t *ownerBox,
                                        int32_t *out);

/* Control notifications and notification relays */
/* The in-place edit request of a list box (reason 128): the callback answers
 * the editor's rectangle {x, y, width, height} and initial text. 0, or -1
 * when an argument is null. */
PONTAL_API int32_t UIP_CallInPlaceEditHandler(UIP_InPlaceCallback callback, uintptr_t clientData,
                                              WinInfo *listBox, char **text, int32_t *rectangle);
/* Selects a QV menu item, or exchanges the two items of a toggle pair. */
PONTAL_API void UIP_QVItemToggle(int32_t env, uint16_t item);
PONTAL_API int32_t UIP_win32_LBoxCurCol(WinInfo *info);
PONTAL_API int32_t UIP_win32_LBoxCurRow(WinInfo *info);

/* Attribute interface */
PONTAL_API int32_t UIP_GetClientArea(int32_t env, uint16_t slot, int16_t area[4]);

/* Attribute accessors: object state, windows, buttons, menus and QV data */
PONTAL_API int32_t SetDefaultCancelResource(int32_t env, uint16_t slot);
PONTAL_API int32_t SetOptFlagsResource(int32_t env, uint16_t slot);
PONTAL_API int32_t SetSelectionStateResource(int32_t env, uint16_t slot);
/* Lays the tab row of a page's sheet out again; nothing for other kinds.
 * 0, or -1 for a slot outside the database. */
PONTAL_API int32_t UIP_PTabRePositionPage(int32_t env, uint16_t page);

/* Attribute accessors: geometry, colour values, labels, texts and list boxes */
PONTAL_API int32_t UIP_win32_TEditGetCursorPos(WinInfo *info);

/* Object geometry, focus, cursors and property pages */
/* ---- Working members ---- */
PONTAL_API void UIP_xcompat_Beep(void);

/* List-item interface */
PONTAL_API int32_t UIP_win32_LBoxAllocAtPos(WinInfo *info, int32_t row, int32_t column);
PONTAL_API int32_t UIP_win32_LBoxClientData(WinInfo *info, int32_t row, int32_t column, uintptr_t *data);
PONTAL_API int32_t UIP_win32_LBoxCurInsertRow(WinInfo *info);
PONTAL_API int32_t UIP_win32_LBoxGetText(WinInfo *info, int32_t row, int32_t column, char **text);
PONTAL_API int32_t UIP_win32_LBoxGoSelFirst(WinInfo *info);
PONTAL_API int32_t UIP_win32_LBoxGoToItem(WinInfo *info, const char *text);
PONTAL_API int32_t UIP_win32_LBoxNumCols(WinInfo *info);
PONTAL_API int32_t UIP_win32_LBoxNumRows(WinInfo *info);
/* Settings. */
PONTAL_API int32_t UIP_win32_LBoxSetHighlightNotify(WinInfo *info, uint8_t on);
PONTAL_API int32_t UIP_win32_LBoxSetTopLeft(WinInfo *info, int32_t row, int32_t column);
PONTAL_API int32_t UIP_win32_LBoxText(WinInfo *info, int32_t row, int32_t column, char *buffer);
/* Cell contents (W). */
PONTAL_API int32_t UIP_win32_LBoxTextLength(WinInfo *info, int32_t row, int32_t column);
PONTAL_API int32_t UIP_win32_LBoxUpdate(WinInfo *info);
PONTAL_API int32_t UIP_win32_LBoxUsedRows(WinInfo *info);

/* Toolbar interface */
/* Customisation. */
PONTAL_API int32_t UIP_win32_GetToolbarEditMode(void);

/* Help */
/* The same request to HTML Help: 0, or -1 without a path and for commands
 * 2 to 9 when the shell's browser control is missing or older than
 * 4.70.1300 (asked once per process). */
PONTAL_API int32_t UIP_uiapi_HtmlHelpActivate(int32_t object, const char *path, uint32_t command,
                                              uint32_t context);
/* Returns to the previous level's contexts: 0, or -1 at level 0 or below. */
PONTAL_API int32_t UIP_uiapi_PopHelpContext(void);
/* Enters a new level with all four contexts 0: 0, or -1 when 512 levels are
 * in use or no record can be allocated. */
PONTAL_API int32_t UIP_uiapi_PushHelpContext(void);
/* Asks the validate callbacks in slot order whether the key of record asks
 * for help on object: 0 and the accepting slot's command through command
 * (when not null), or -1 when none accepts. */
PONTAL_API int32_t UIP_uiapi_ValidateHelp(uint32_t object, EventRecord *record, uint32_t *command);
/* The default help-activate callback: WinHelp with the command's request
 * for path (under the folder HHDATA names, when it is set), owned by the
 * object's window (the desktop for -1). 0, or -1 without a path. */
PONTAL_API int32_t UIP_uiapi_WinHelpActivate(int32_t object, const char *path, uint32_t command,
                                             uint32_t context);

/* Quick help */
/* In the map mode shows the map window for the object under the cursor; 0. */
PONTAL_API int32_t UIP_uiapi_ActivateQuickHelpMap(void);
/* Restarts the rest time and, unless keep is set, hides the tip; 0. */
PONTAL_API int32_t UIP_uiapi_HideQuickHelp(int32_t keep);
/* 1 while a tip window exists, else 0. */
PONTAL_API int32_t UIP_uiapi_QuickHelpActive(void);

/* Keyboard maps and voice commands */
/* Reads a key text: the modifiers (1 Alt, 2 Ctrl, 4 Shift), the
 * virtual key of a named key, or the virtual key of a "<K." character key;
 * all three 0 for "<NONE>", an empty or a null text. Null outputs are
 * skipped. */
PONTAL_API void UIP_ParseKeySpec(const char *keys, uint32_t *modifiers, uint32_t *namedKey,
                                 uint32_t *characterKey);
/* Adds the accelerators of the keyboard map "<resource file>.kmf", found
 * along the resource search path, to the items of the window's menu. Once a
 * map has been opened in the process, later calls do nothing. */
PONTAL_API void UIP_ReadKeyMapFile(uint16_t window);
/* One call of the voice driver "mervolt.drv" (loaded from the plug-in
 * folder at the first call of the process, never tried again): without a
 * function and with data below 1 it hands the driver the vocabulary of
 * object's resource file ("<name>.vmf", else "command.vmf", along the
 * resource search path; nothing when neither is found); otherwise it passes
 * (operation, 0, function, object, data). 0 while the driver is loaded, -1
 * when it cannot be. */
PONTAL_API int32_t UIP_VoiceDriverCall(uint32_t operation, VoiceActivateProc function, uint32_t object,
                                       int32_t data);
/* Registers the window's menu items with the voice driver when it is
 * present, then reads the keyboard map of the window's resource file. */
PONTAL_API void UIP_uiapi_AddVoiceCommands(uint16_t window);

/* WinInfo record and window-handle hash */
/* Prints every non-empty bucket to standard output: its header, with
 * verbose its nodes (handle, record address), and its chain length. */
PONTAL_API void UIP_win32_HashDump(int32_t verbose);
/* Frees every node and empties the buckets; the records are not freed. */
PONTAL_API void UIP_win32_HashFree(void);

/* Top-level windows and MDI */
/* Destructor of a WindowExt: deletes its backing bitmap, then frees it. */
PONTAL_API void UIP_win32_FreeWindowExt(void *ext);
/* The character a label's mnemonic mark names, 0 without one. */
PONTAL_API char UIP_win32_GetMnemonicChar(const char *label);
/* The tablet driver's button map (logical button of the left, middle and
 * right button), null without driver. */
PONTAL_API const uint32_t *UIP_win32_GetTabletButtonMap(void);
PONTAL_API void UIP_xcompat_SetModalHint(int32_t one, int32_t modal);

/* Accelerators and mnemonics */
/* The character marked by a single "&" in a label ("&&" stands for a
 * literal ampersand), 0 without one. */
PONTAL_API int32_t UIP_win32_AccelGetMnemonicChar(const char *label);
/* Offers a fetched message to the bindings: 1 when it activated one (the
 * message is consumed), else 0. */
PONTAL_API int32_t UIP_win32_AccelTranslateMessage(struct tagMSG *message);

/* Control attributes and backing store */
/* Sets the cursor of the toolkit window under the mouse when it has one. */
PONTAL_API void UIP_win32_UpdateCursor(void);

/* Text buttons, text areas and panels */
/* Releases an expert button that holds the mouse capture, as a release of
 * the mouse button at the cursor would. */
PONTAL_API void UIP_win32_ReleaseButtonCapture(void);

/* Platform utilities and fonts */
/* The OS family, from the system version read once per process. */
PONTAL_API int32_t UIP_win32_GetOS(void);
PONTAL_API int32_t UIP_win32_IsAltCodeEntry(void);
/* Quick help's timer on one hidden window: the callback gets the timer id
 * (one callback serves all timers; a later start replaces it). 0, or -1
 * when the timer window cannot be made (stop: when there is none). */
PONTAL_API int32_t UIP_win32_StartTimer(void (*callback)(uint32_t id), uint32_t id, uint32_t milliseconds);
PONTAL_API int32_t UIP_win32_StopTimer(uint32_t id);
/* Removes a mnemonic mark in place: "(&x)" whole, else the first "&". */
PONTAL_API void UIP_win32_StripMnemonic(char *label);

/* Portability layer */
PONTAL_API void UIP_xcompat_ColorChanged(void);
/* 1: default colours apply. */
PONTAL_API int32_t UIP_xcompat_DefaultColorOk(void);
PONTAL_API void UIP_xcompat_SetLookPreferences(LookPreferences *preferences);
PONTAL_API void UIP_xcompat_Sleep(uint32_t milliseconds);
/* Accepts nothing; 0. */
PONTAL_API int32_t UI_SetErrorHandler(void *handler);

/* Widget generation */
PONTAL_API void DbGenAny(int32_t env, uint16_t slot);
/* Makes a window entity's native window (hidden until shown, its client
 * area exactly the resource box's size), applies its decorations, colours,
 * cursor, pen, pattern and centring, and generates its children. Generating
 * it again re-applies all but the client size. */
PONTAL_API void DbGenWindow(int32_t env, uint16_t window);
/* Shows a generated window: maximised or minimised once when its record
 * says so, else normally; an MDI child is activated in its MDI client.
 * Nothing for a slot without record or native window. */
PONTAL_API void DbShowWindow(int32_t env, uint16_t window);
/* 1 when any window of the environment has the entity as its parent (a
 * scrolled panel that is one is an MDI client), else 0. */
PONTAL_API int32_t IsSPanlMDIContainer(int32_t env, uint16_t slot);
/* Releases and generates one entity again; its native window keeps the place
 * and size it had, its stored resource box does not change. */
PONTAL_API void ReGenWidget(int32_t env, uint16_t slot);
/* Colours: which 5006 the foreground, 5007 the background; index 0 takes
 * SetDefaultColor, which takes the kind's look-and-feel colour, else the
 * kind's system colour. 0. */
PONTAL_API int32_t SetColorResource(int32_t env, uint16_t slot, int32_t which);
/* Sets the callback told of every native window made in the resource
 * editor's environment (null: none); returns it. */
PONTAL_API UIP_DesignModeFunc SetDesignModeFunc(UIP_DesignModeFunc callback);
PONTAL_API uint32_t SetReCreateWin(uint32_t value);
PONTAL_API void UIP_xcompat_SetSizeHints(int32_t env, uint16_t slot);
PONTAL_API void UIP_xcompat_Sync(void);
/* 1 when a window whose parent is container is maximised (restored first
 * when restore is set), else 0. */
PONTAL_API int32_t WinHasMaximizedChildren(int32_t env, uint16_t container, int32_t restore);

/* Resource appliers */
/* The cached record, or null. */
PONTAL_API LookPreferences *GetLookPreferences(void);
/* Pens 1 to 21 to frame styles; any other value unchanged. */
PONTAL_API int32_t MapPenResource(int32_t pen);
PONTAL_API int32_t SetActivityResource(int32_t env, uint16_t slot);
PONTAL_API int32_t SetCellPenResource(int32_t env, uint16_t slot);
/* Centres a window over the window of its resource file whose object id is
 * the window's centre-on id. */
PONTAL_API int32_t SetCenterWindowResource(int32_t env, uint16_t slot);
PONTAL_API int32_t SetCursorResource(int32_t env, uint16_t slot);
PONTAL_API int32_t SetDefaultColor(int32_t env, uint16_t slot, int32_t which);
PONTAL_API int32_t SetHVFlagsResource(int32_t env, uint16_t slot);
/* Appliers of values without native counterpart: nothing. */
PONTAL_API int32_t SetHeadExtResource(int32_t env, uint16_t slot);
PONTAL_API int32_t SetHeaderSlackResource(int32_t env, uint16_t slot);
PONTAL_API int32_t SetInitialTextResource(int32_t env, uint16_t slot);
PONTAL_API int32_t SetJustifResource(int32_t env, uint16_t slot);
PONTAL_API int32_t SetLBoxColWidthResource(int32_t env, uint16_t slot);
PONTAL_API int32_t SetLBoxNumColsResource(int32_t env, uint16_t slot);
/* Appliers whose change needs a new native window: ReGenWidget. */
PONTAL_API int32_t SetLBoxNumRowsResource(int32_t env, uint16_t slot);
/* The label of the field that selector names (5100 window, 5200 panel,
 * 5500, 5600 and 5800 text buttons and areas, 6500 QV menu item, 6800
 * property-page tab, which is laid out again): 0, or -1 with error 2 for
 * slot 0 or an entity without native window, error 4 for an unknown
 * selector. 6402 (menu items) goes to the native menus. */
PONTAL_API int32_t SetLabelResource(int32_t env, uint16_t slot, int32_t selector);
PONTAL_API int32_t SetMaxEltsResource(int32_t env, uint16_t slot);
PONTAL_API int32_t SetMaxlenResource(int32_t env, uint16_t slot);
PONTAL_API int32_t SetPatternResource(int32_t env, uint16_t slot);
PONTAL_API int32_t SetPenResource(int32_t env, uint16_t slot);
PONTAL_API int32_t SetRzflagsResource(int32_t env, uint16_t slot);
PONTAL_API int32_t SetSBarInfoResource(int32_t env, uint16_t slot);
PONTAL_API int32_t SetScaleInfoResource(int32_t env, uint16_t slot);
PONTAL_API int32_t SetSelectionFlagsResource(int32_t env, uint16_t slot);
PONTAL_API int32_t SetStyleResource(int32_t env, uint16_t slot);
PONTAL_API int32_t SetSubClassResource(int32_t env, uint16_t slot);
/* Decorations to window styles and the system menu's commands. */
PONTAL_API int32_t SetWinPartsResource(int32_t env, uint16_t slot);
PONTAL_API int32_t SetWorkAreaResource(int32_t env, uint16_t slot);
PONTAL_API int32_t UIP_win32_CBoxSetMaxLen(WinInfo *info, int32_t length);
PONTAL_API int32_t UIP_win32_TEditSetMaxLength(WinInfo *info, int32_t length);
PONTAL_API int32_t UnsetAcceleratorResource(int32_t env, uint16_t slot);

/* Native menus of menu roots */
/* Creates the native bar of a menu root. */
PONTAL_API void DbGenMBar(int32_t env, uint16_t root);
/* Inserts the native separator of a visible separator. */
PONTAL_API void DbGenMSep(int32_t env, uint16_t separator, uint16_t set, int32_t position, int32_t place);
/* Creates the native pop-up of a set and hooks it in: place 4 under the
 * bar item at native position, 8 under the pop-up item at member index
 * position of the parent set owner, 64 as a pop-up root's menu. */
PONTAL_API void DbGenMenu(int32_t env, uint16_t set, uint16_t owner, int32_t position, int32_t place);
/* Inserts the native entry of a visible menu item at position of the
 * parent's native menu (the bar for place 4, the parent set's pop-up for
 * place 8) and applies its values. */
PONTAL_API void DbGenMenuItem(int32_t env, uint16_t item, uint16_t parent, int32_t position, int32_t place);
PONTAL_API void DbGenMenuRoot(int32_t env, uint16_t slot);
/* The native position of a menu item or separator: the visible members
 * before it in its set (one more in a bar that holds a leading extra
 * item); 0 for slot 0, -1 for an entity that is no member of a set. */
PONTAL_API int32_t GetMenuItemPosition(int32_t env, uint16_t slot);
PONTAL_API int32_t SetAcceleratorResource(int32_t env, uint16_t slot);
/* Menu appliers: check marks of pop-up items, right alignment of bar
 * items, accelerators of pop-up items. 0. */
PONTAL_API int32_t SetCheckedResource(int32_t env, uint16_t slot);
/* Enables (enabled word 1) or disables (0) the native window; a button
 * that holds the mouse capture is disabled only at its release. 0. */
PONTAL_API int32_t SetEnabledResource(int32_t env, uint16_t slot);
PONTAL_API int32_t SetRightAlignedResource(int32_t env, uint16_t slot);
/* Shows (visibility word 0) or hides (1) the native window; a window of
 * environment 1 is shown through DbShowWindow. The resource editor's
 * environment keeps windows and controls as they are. */
PONTAL_API int32_t SetVisibilityResource(int32_t env, uint16_t slot);
/* 1 when the look-and-feel preferences exist and class MFCLOOK has rev
 * value, else 0. */
PONTAL_API int32_t UIP_win32_IsLookRevision(int32_t value);
/* A menu item changed: every toolbar of environment 1 showing it gets one
 * deferred repaint. -1 for id -1, else 0. */
PONTAL_API int32_t UIP_win32_UpdateToolbarItems(int32_t object);

/* Generation of containers and controls */
PONTAL_API void DbGenChoiceBox(int32_t env, uint16_t slot);
PONTAL_API void DbGenDockServer(int32_t env, uint16_t slot);
PONTAL_API void DbGenDrawArea(int32_t env, uint16_t slot);
PONTAL_API void DbGenIconArea(int32_t env, uint16_t slot);
PONTAL_API void DbGenListBox(int32_t env, uint16_t slot);
PONTAL_API void DbGenPUMenu(int32_t env, uint16_t slot);
/* The generation operations of the other kinds (wgtkinds.cpp). */
PONTAL_API void DbGenPanel(int32_t env, uint16_t slot);
PONTAL_API void DbGenPropertyPage(int32_t env, uint16_t slot);
PONTAL_API void DbGenPropertyPageTab(int32_t env, uint16_t slot);
PONTAL_API void DbGenPropertySheet(int32_t env, uint16_t slot);
PONTAL_API void DbGenQVMenuArea(int32_t env, uint16_t slot);
PONTAL_API void DbGenQVMenuItem(int32_t env, uint16_t slot);
PONTAL_API void DbGenSPanl(int32_t env, uint16_t slot);
PONTAL_API void DbGenScrollBar(int32_t env, uint16_t slot);
PONTAL_API void DbGenSlider(int32_t env, uint16_t slot);
PONTAL_API void DbGenSplitter(int32_t env, uint16_t slot);
PONTAL_API void DbGenTextArea(int32_t env, uint16_t slot);
PONTAL_API void DbGenTextButton(int32_t env, uint16_t slot);
PONTAL_API void DbGenTextEdit(int32_t env, uint16_t slot);
PONTAL_API void DbGenToolbar(int32_t env, uint16_t slot);
PONTAL_API void DbGenTreeView(int32_t env, uint16_t slot);
/* Brings the page of a property-page tab to the front: 1 when the active
 * page changed, 0 otherwise. */
PONTAL_API int32_t PropertyPageToggle(int32_t env, uint16_t tab);
PONTAL_API int32_t SetIconResource(int32_t env, uint16_t slot);
/* Without an edit field it selects the item that starts with the text. */
PONTAL_API int32_t UIP_win32_CBoxSetText(WinInfo *info, const char *text);
PONTAL_API int32_t UIP_win32_SButSetText(WinInfo *info, const char *text);

/* List box model and interface */
/* Rows (W). */
PONTAL_API int32_t UIP_win32_LBoxAppendRows(WinInfo *info, int32_t count);
PONTAL_API int32_t UIP_win32_LBoxClear(WinInfo *info);
PONTAL_API int32_t UIP_win32_LBoxCurDeleteRow(WinInfo *info);
PONTAL_API int32_t UIP_win32_LBoxCurReplace(WinInfo *info, const char *text, uintptr_t data, int32_t notify);
PONTAL_API int32_t UIP_win32_LBoxGetMaxExtent(WinInfo *info, int32_t *extent);
PONTAL_API int32_t UIP_win32_LBoxGoTo(WinInfo *info, int32_t row, int32_t column);
PONTAL_API int32_t UIP_win32_LBoxInsertRow(WinInfo *info, int32_t row);
PONTAL_API int32_t UIP_win32_LBoxRepaint(WinInfo *info);
PONTAL_API int32_t UIP_win32_LBoxUsedCols(WinInfo *info);
PONTAL_API int32_t UIP_win32_LBoxValidDataPos(WinInfo *info, int32_t row, int32_t column);
/* Positions and counts (W). */
PONTAL_API int32_t UIP_win32_LBoxValidPos(WinInfo *info, int32_t row, int32_t column);

/* List box layout, scrolling and painting */
PONTAL_API int32_t UIP_win32_LBoxSetRedraw(WinInfo *info, int32_t on);
PONTAL_API int32_t UIP_win32_LBoxUpdateHorzScroll(WinInfo *info, int32_t reset);
PONTAL_API int32_t UIP_win32_LBoxUpdateVertScroll(WinInfo *info, int32_t reset);

/* In-place cell editing */
PONTAL_API void UIP_LBoxHideInPlaceEdit(WinInfo *info);
/* 0 with the callback and its data; -1 for a null record or callback
 * address; 0 with nothing written without a list-box extension. */
PONTAL_API int32_t UIP_win32_GetInPlaceCallback(WinInfo *info, UIP_LBoxEditCallback *callback,
                                                uintptr_t *clientData);
/* In-place editing. */
PONTAL_API int32_t UIP_win32_LBoxInPlaceEditText(WinInfo *info, int32_t row, int32_t column,
                                                 UIP_LBoxEditCallback callback, uintptr_t clientData);

/* Combo box */
PONTAL_API int32_t UIP_win32_CBoxDeleteItem(WinInfo *info, int32_t index);
PONTAL_API int32_t UIP_win32_CBoxGetCount(WinInfo *info);
PONTAL_API int32_t UIP_win32_CBoxGetCurPos(WinInfo *info);
PONTAL_API int32_t UIP_win32_CBoxGetCursorPos(WinInfo *info);
PONTAL_API int32_t UIP_win32_CBoxGetItemText(WinInfo *info, int32_t index, char *buffer);
PONTAL_API int32_t UIP_win32_CBoxGetText(WinInfo *info, int32_t size, char *buffer);
PONTAL_API int32_t UIP_win32_CBoxInsertItem(WinInfo *info, const char *text, int32_t index);
PONTAL_API int32_t UIP_win32_CBoxItemTextLength(WinInfo *info, int32_t index);
/* Items (W): set returns 1; count, lengths and texts 0 on error. */
PONTAL_API int32_t UIP_win32_CBoxSetCurPos(WinInfo *info, int32_t index);
PONTAL_API int32_t UIP_win32_CBoxSetCurSel(WinInfo *info, int32_t index);
PONTAL_API int32_t UIP_win32_CBoxSetCursorPos(WinInfo *info, int32_t position);
/* Text (W). */
PONTAL_API int32_t UIP_win32_CBoxTextLength(WinInfo *info);

/* List box selection and input */
PONTAL_API int32_t UIP_win32_LBoxCurSelect(WinInfo *info, int32_t on);
PONTAL_API int32_t UIP_win32_LBoxCurSetFocus(WinInfo *info, int32_t on);
PONTAL_API int32_t UIP_win32_LBoxGetSelCount(WinInfo *info);
PONTAL_API int32_t UIP_win32_LBoxGoSelNext(WinInfo *info);
PONTAL_API int32_t UIP_win32_LBoxIsSelected(WinInfo *info, int32_t row, int32_t column);
/* Selection (W unless said). */
PONTAL_API int32_t UIP_win32_LBoxSelect(WinInfo *info, int32_t row, int32_t column, int32_t action);
PONTAL_API int32_t UIP_win32_LBoxSelectAll(WinInfo *info, int32_t on);

/* Toolbar customisation: edit mode, button drag and button edits */
PONTAL_API int32_t UIP_win32_SetToolbarEditMode(int32_t mode);

/* Property sheets: tab row and shift buttons */
/* Places and shows the seam window of a sheet under its active page's tab. */
PONTAL_API void MoveSeamWgt(int32_t env, uint16_t sheet);
/* Opens (text) or ends (null) the edit field over a page's tab: 0, or -1
 * when the field cannot be made. An open edit ends before another starts. */
PONTAL_API int32_t UIP_PTabEditLabel(int32_t env, uint16_t page, int32_t maxLength, const char *text);
/* Ends the label edit, if any. */
PONTAL_API void UIP_PTabEndEditLabel(void);
/* The first page whose tab is not hidden (0 when none); the last such page
 * (the first page when every tab is hidden). */
PONTAL_API uint16_t UIP_PTabFirstShownPage(int32_t env, uint16_t sheet);
/* The page that must come first in the row for the tab's page to end it. */
PONTAL_API uint16_t UIP_PTabFirstVisible(int32_t env, uint16_t tab);
PONTAL_API uint16_t UIP_PTabLastShownPage(int32_t env, uint16_t sheet);
/* Where the tab's page lies against the sheet's visible tab row: 1 before
 * it (also when not in the chain), 2 within it, 3 after it; 0 for a bad
 * tab. */
PONTAL_API int32_t UIP_PTabPagePlacement(int32_t env, uint16_t tab);
/* Lays the sheet's tab row out: 1 when the row was full and its last tab
 * was cut off, else 0 (also for a bad slot or a sheet without record). */
PONTAL_API int32_t UIP_PTabRePosition(int32_t env, uint16_t sheet);
/* Shifts the sheet's tab row one shown page towards the shift button's
 * side; 0. */
PONTAL_API int32_t UIP_PTabShift(int32_t env, uint16_t button);
/* Enables, and shows or hides, the shift buttons for the row as it lies:
 * 0, or -1 when the sheet's first or last visible page is unset or bad. */
PONTAL_API int32_t UIP_PTabUpdateShiftButtons(int32_t env, uint16_t sheet);

/* Splitter */
PONTAL_API void UIP_win32_SplitterExtFree(void *ext);

/* Spin box */
PONTAL_API int32_t UIP_win32_SButGetCursorPos(WinInfo *info);
PONTAL_API int32_t UIP_win32_SButGetText(WinInfo *info, int32_t size, char *buffer);
PONTAL_API int32_t UIP_win32_SButSetCursorPos(WinInfo *info, int32_t position);
/* Text, caret, range, selection and clipboard of a spin box's field; each
 * answers as for a null record when the window is no spin box. */
PONTAL_API int32_t UIP_win32_SButTextLength(WinInfo *info);

/* Owner-drawn buttons, tabs and menu items */
/* The text a menu item shows, into buffer of size bytes (always
 * terminated); null when the item has no label. */
PONTAL_API char *UIP_win32_MenuItemText(const MenuItemRec *item, char *buffer, uint32_t size);

/* Image resource files and resource sources */
/* Operation 0 on an empty listing fills it with every archive entry of
 * every source (newest first) and its image at the current size: the number
 * of rows. Operation 2, or any on a filled listing, empties it: 0. */
PONTAL_API int32_t UIP_w32_manage_win_resources(int32_t operation, void *unused, WinResourceList *listing);
/* Frees a list of UIP_win32_GetRsrcList; a null list is ignored. */
PONTAL_API void UIP_win32_FreeRsrcList(char **list, int32_t count);
/* Copies into *list the names of the entries of one kind in the sources
 * named in names (the newest source of each name only): the number of
 * names, 0 (nothing to free) for bad arguments or exhausted memory. */
PONTAL_API int32_t UIP_win32_GetRsrcList(const char *const *names, int32_t nameCount, int32_t kind,
                                         char ***list);
/* Reads an archive file into archive, whose name the caller has set: 0, or
 * -1 (archive left without table and body) for a file that is no archive. */
PONTAL_API int32_t UIP_win32_ReadIconArchive(const char *path, IconArchive *archive);
/* Sets the icon size mode (below 24: 16; below 32: 24; else 32) and returns
 * the previous mode. */
PONTAL_API int32_t UIP_win32_SetIconSize(int32_t size);
/* Unregisters the newest source whose stored name equals name exactly,
 * destroying every image made from it; 0 whether or not one was found. */
PONTAL_API int32_t UIP_win32_free_resource_file(const char *name);

/* Text edit */
PONTAL_API int32_t UIP_win32_TEditGetText(WinInfo *info, int32_t size, char *buffer);
PONTAL_API int32_t UIP_win32_TEditSetCursorPos(WinInfo *info, int32_t position);
PONTAL_API int32_t UIP_win32_TEditSetText(WinInfo *info, const char *text);
/* On the container's record (null gives the value in brackets): the child's
 * text length (0); characters copied into buffer of size bytes (0; also
 * for a null buffer); 1 when the text was set, line feeds without a
 * carriage return before them getting one (0); the end of the selection
 * (0); 0 after putting the caret at position, -1 selecting all (-1); 1
 * after setting the text limit (0). */
PONTAL_API int32_t UIP_win32_TEditTextLength(WinInfo *info);

/* Customization and toolbar-manager dialogs */
/* Copies the tips switch and the button size out; null pointers are skipped. */
PONTAL_API void UIP_GetToolbarManagerOptions(int32_t *tips, int32_t *buttonSize);
PONTAL_END_DECLS

#endif
