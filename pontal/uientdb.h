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
PONTAL_API void DbDeleteTabTraversal(int32_t env, uint16_t slot);
PONTAL_API void DbFreeAny(int32_t env, uint16_t slot, uint16_t mode, void *record);
PONTAL_API int32_t DbLinkEnt(int32_t env, uint16_t *head, uint16_t slot, uint32_t *counter, int32_t position);
PONTAL_API void DbPrtAny(int32_t env, uint16_t slot);
PONTAL_API int32_t DbReLogEntity(int32_t env, uint16_t slot, uint16_t new_parent, int32_t position);
PONTAL_API int32_t DbUnlinkAllKyElts(int32_t env, uint32_t rfid);
PONTAL_API void DbUnlinkEnt(int32_t env, uint16_t slot);
PONTAL_API int32_t UIP_DbDelete(int32_t env, uint32_t rfid);
PONTAL_API int32_t UIP_DbInitialize(int32_t env);
PONTAL_API void UIP_DbOptimizeFreeList(int32_t env);
PONTAL_API EntDB **UIP_GetEntdb(void);
PONTAL_API int32_t UnlinkCtrlWgt(int32_t env, uint16_t slot);

/* String table and string functions */
PONTAL_API StringRecord *DbLogString(int32_t env, const char *text, uint8_t type, int32_t id,
                                     const char *name, uint32_t rfid);
PONTAL_API void DbPrtStringDB(int32_t env);
PONTAL_API void DbReLogString(int32_t env, StringRecord *record);
PONTAL_API void DbUnlinkAllUserStrings(int32_t env, uint32_t rfid);
PONTAL_API void DbUnlinkString(int32_t env, StringRecord *record);
PONTAL_API const char *UIP_FindStringById(int32_t env, uint32_t rfid, int32_t id);

/* Key-element and resource-file tables */
PONTAL_API uint16_t DbLogKyElt(int32_t env, int32_t id, const char *name, uint32_t rfid, int32_t mmn,
                               int32_t mmx, int32_t kcd, int32_t kch);
PONTAL_API uint16_t DbLogResFile(int32_t env, uint32_t idnum, const char *name, uint32_t type,
                                 uint32_t reserved, uint32_t hlk, int32_t scw, int32_t sch, uint32_t lfm,
                                 const ResLanguage *language, const char *date);
PONTAL_API void DbSetResFileDate(int32_t env, uint16_t slot);
PONTAL_API int32_t DbUnlinkAllResFiles(int32_t env);
PONTAL_API int32_t DbUnlinkKyElt(int32_t env, uint16_t slot);
PONTAL_API int32_t DbUnlinkResFile(int32_t env, uint16_t slot);

/* Environment start-up, resource-file load and unload */
PONTAL_API void DbUnlinkAllStrings(int32_t env, uint32_t rfid);
PONTAL_API char *UIP_FindFileOnPath(const char *name, char *buffer);
PONTAL_API char *UIP_GetLanguage(char *buffer);
PONTAL_API int32_t UIP_uiapi_push_global_event(void);
PONTAL_API int32_t UIP_win32_BackupFile(const char *path);
PONTAL_API void UIP_win32_HashInit(void);
PONTAL_API int32_t UIP_win32_load_resource_file(const char *path);
PONTAL_API void UIP_xcompat_CloseDisplay(void);
PONTAL_API void UIP_xcompat_InitDisplay(void);
PONTAL_API void UIP_xcompat_InitLook(void);

/* Resource search path and language */
PONTAL_API char *UIP_ExpandSearchPath(const char *path, const char *language, const char *name, int32_t mode,
                                      char *buffer);
PONTAL_API uint32_t UIP_GetCodePageClass(void);
PONTAL_API const UILangInfo *UIP_GetLangInfo(void);
PONTAL_API int32_t UIP_GetLanguageCode(const char *name);
PONTAL_API int32_t UIP_IsDBCSCodePage(void);
PONTAL_API int32_t UIP_IsDBCSLeadByte(unsigned char byte, int32_t *flag);
PONTAL_API int32_t UIP_StrRemoveChar(char *text, char c);
PONTAL_API int32_t UIP_StrUpperDBCS(char *text);
PONTAL_API int32_t UIP_win32_IsDirectory(const char *path);
PONTAL_API int32_t UIP_win32_IsFileReadable(const char *path);

/* Named value tables */
PONTAL_API LookPreferences *ReadLookPreferences(void);
PONTAL_API void UIP_CreateNamedFonts(void);
PONTAL_API void UIP_InitLook(void);
PONTAL_API void UIP_InitResVals(void);
PONTAL_API void UIP_LoadStdCursors(void);

/* Tab traversal */
PONTAL_API int32_t UIP_GetTabPos(int32_t env, uint16_t slot);

/* Resource tokenizer */
PONTAL_API uint32_t UIP_GetBigEndianLong(const unsigned char *buffer, int32_t offset);
PONTAL_API uint16_t UIP_GetBigEndianShort(const unsigned char *buffer, int32_t offset);
PONTAL_API uint32_t UIP_GetLittleEndianLong(const unsigned char *buffer, int32_t offset);
PONTAL_API uint16_t UIP_GetLittleEndianShort(const unsigned char *buffer, int32_t offset);
PONTAL_API char *UIP_GetParseBuffer(void);
PONTAL_API void UIP_InitByteOrder(void);
PONTAL_API int32_t UIP_Parse(const char *path, char *upper, char *token, char **start, int32_t *length,
                             int32_t *kind, int32_t *number);

/* Entity resource values and keyword tables */
PONTAL_API const char *EntityKeyword(int32_t env, uint16_t slot);
PONTAL_API const char *EntityTypeKeyword(int32_t kind);
PONTAL_API void GetDefaultWgtRes(uint16_t kind, WgtRes *res);
PONTAL_API int16_t LookupEntityTypeByName(const char *keyword);
PONTAL_API const char *LookupKeywordByCode(int32_t code, int32_t *value_kind);
PONTAL_API int32_t LookupKeywordByName(const char *name, int32_t *value_kind);
PONTAL_API int16_t TokenToEntityType(int32_t token);

/* Text resource file reader */
PONTAL_API int32_t ReadResourceFile(int32_t env, uint32_t rfid, const char *res_path, const char *txt_path);

/* Text string file */
PONTAL_API int16_t ReadResedResourceFile(int32_t env, uint32_t rfid, const char *path);
PONTAL_API int16_t ReadStringFile(int32_t env, int32_t mode, const char *path);
PONTAL_API void WriteStringFile(int32_t env, FILE *stream);

/* Binary resource and string files */
PONTAL_API int32_t ReadResourceFileBinary(int32_t env, uint32_t rfid, const char *res_path,
                                          const char *txt_path);

/* Resource file writer and definition header */
PONTAL_API int32_t UIP_win32_IsFileWritable(const char *path);
PONTAL_API int32_t WriteResourceFile(int32_t env, uint32_t rfid, const char *res_path, const char *txt_path);

/* Entity building from resource records */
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
PONTAL_API int32_t UIP_FindWinById(int32_t env, uint32_t resFileId, uint32_t objectId);
PONTAL_API int32_t UIP_IsDescendant(int32_t env, uint16_t ancestor, uint16_t window);
PONTAL_API uint16_t UIP_SearchPanel(int32_t env, uint16_t container, uint32_t objectId);
PONTAL_API uint16_t UIP_SearchPropertyPage(int32_t env, uint16_t sheet, uint32_t objectId);
PONTAL_API uint16_t UIP_SearchPropertySheet(int32_t env, uint16_t container, uint32_t objectId);
PONTAL_API uint16_t UIP_SearchQVMenuArea(int32_t env, uint16_t window, uint32_t objectId);
PONTAL_API uint16_t UIP_SearchSPanl(int32_t env, uint16_t window, uint32_t objectId);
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
PONTAL_API void ReleaseWidget(int32_t env, uint16_t entity, int32_t destroy);
PONTAL_API void UIP_DrawEnd(void);
PONTAL_API uint16_t UIP_DrawInit(uint16_t entity);
PONTAL_API int32_t UIP_DrawRect(int32_t x, int32_t y, int32_t width, int32_t height);
PONTAL_API int32_t UIP_GetResValsInfo(int32_t selector, ResVal **table, int32_t *count);

/* List contents from sets */
PONTAL_API int32_t UIP_win32_CBoxClear(WinInfo *info);

/* Property-sheet tab geometry */
PONTAL_API int32_t CalcPropertyPageTabResbox(int32_t env, uint16_t tab, int32_t write, ResBox *box);
PONTAL_API int32_t EnlargeActivePropertyPageTab(int32_t env, uint16_t newPage, uint16_t oldPage);

/* Focus and window utilities */
PONTAL_API char *RemoveSuffix(char *path);
PONTAL_API const char *UIP_BaseName(const char *path);
PONTAL_API uint16_t UIP_FindFirstFocusable(int32_t env, uint16_t container);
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
PONTAL_API uint16_t DbAddMenuItem(int32_t env, uint16_t window, uint16_t parent, const char *name,
                                  uint8_t flags, StringRecord *label, uint16_t checkState,
                                  uint16_t checkMarkKind, uint16_t fourthWord, uint16_t keyElement,
                                  uint16_t accelKey, uint16_t accelMods, StringRecord *accelLabel,
                                  StringRecord *achLabel, const char *icon, const StdEnv *std);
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
PONTAL_API void DbReAddSet(int32_t env, uint16_t set, uint16_t position, int32_t mode, uint16_t member);
PONTAL_API void DelSetRef(int32_t env, uint16_t member, uint16_t set);
PONTAL_API int32_t EntInSet(int32_t env, uint16_t set, uint16_t entity);

/* Deep copies of entity trees */
PONTAL_API uint16_t DbCopyAny(int32_t env, uint16_t slot, uint16_t new_parent);
PONTAL_API void TravMenuItem(int32_t env, uint16_t root, uint16_t copy);
PONTAL_API void TravPanel(int32_t env, uint16_t panel, uint16_t copy);
PONTAL_API void TravPropertyPage(int32_t env, uint16_t page, uint16_t copy);
PONTAL_API void TravPropertySheet(int32_t env, uint16_t sheet, uint16_t copy);
PONTAL_API void TravSPanl(int32_t env, uint16_t spanl, uint16_t copy);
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
PONTAL_API void UIP_FillEventRecord(int32_t env, uint16_t object, EventRecord *record);
PONTAL_API int32_t UIP_dequeue_event(EventRecord *destination);
PONTAL_API int32_t UIP_dispatch_message(struct tagMSG *message);
PONTAL_API int32_t UIP_queue_event(const EventRecord *record);
PONTAL_API int32_t UIP_uiapi_is_ignore_events_on(void);
PONTAL_API int32_t UIP_uiapi_is_mdi_tracking_on(void);
PONTAL_API int32_t UIP_uiapi_pop_global_event(void);
PONTAL_API int32_t UIP_uiapi_pop_modality(int32_t window);
PONTAL_API int32_t UIP_uiapi_push_modality(int32_t window);
PONTAL_API int32_t UIP_win32_MDITranslateAccel(struct tagMSG *message);
PONTAL_API void UIP_win32_modal_event_loop(int32_t env, uint16_t object);
PONTAL_API void UIP_xcompat_Flush(void);

/* Handler registry and alarms */
PONTAL_API int32_t UIP_DeleteAllEventHandlers(int32_t env, int32_t object);
PONTAL_API int32_t UIP_GetCallbackStructure(int32_t env, int32_t object, uint32_t kind,
                                            CallbackStructure **out);
PONTAL_API int32_t UIP_RegisterEvAlarm(int32_t env, int32_t object, EventHandlerProc handler,
                                       uint32_t interval, uintptr_t clientData);
PONTAL_API int32_t UIP_RegisterEventHandler(int32_t env, int32_t object, uint32_t kind,
                                            EventHandlerProc handler, uintptr_t clientData);
PONTAL_API int32_t UIP_UnregisterEventHandler(int32_t env, int32_t object, uint32_t kind,
                                              EventHandlerProc handler);

/* Default notify procedures */
PONTAL_API void UIP_win32_EnterKeyEvent(void);
PONTAL_API uint32_t UIP_win32_GetModifierState(void);
PONTAL_API void UIP_win32_LeaveKeyEvent(void);

/* Window, menu and property-page notifications */
PONTAL_API uint32_t GetReCreateWin(void);
PONTAL_API int32_t MenuOpenProcess(int32_t env, uint16_t root);
PONTAL_API int32_t UIP_ActivateMenuItem(int32_t env, uint16_t item);
PONTAL_API void UIP_CloseOwnedWindows(int32_t env, uint16_t window);
PONTAL_API void UIP_MarkHMenuPath(int32_t env, uint16_t window, uint16_t item);
PONTAL_API int32_t UIP_MenuCommand(int32_t env, uint16_t window, uint32_t id, uint32_t *handled);
PONTAL_API uint32_t UIP_win32_ToMouseKeyFlags(uint32_t mask);

/* Input utilities */
PONTAL_API void UIP_CallInputHandler(InputHandlerRecord *record);
PONTAL_API intptr_t UIP_SetCapture(int32_t env, int32_t object);
PONTAL_API void UIP_run_idle_handlers(void);
PONTAL_API int32_t UIP_win32_IsNamedKey(uint32_t code);
PONTAL_API int32_t UIP_win32_NumpadToDigit(int32_t vkey);
PONTAL_API uint32_t UIP_win32_ReturnCurKey(int32_t vkey, uint32_t lParam, uint8_t *character);
PONTAL_API void UIP_xcompat_SelectEvents(uint32_t source, InputHandlerRecord *record, int32_t added);

/* Dock-server and splitter interfaces */
PONTAL_API void UIP_win32_DockStripRect(uint32_t sideFlags, int32_t thickness, const int32_t *ownerBox,
                                        int32_t *out);

/* Control notifications and notification relays */
PONTAL_API int32_t UIP_CallInPlaceEditHandler(UIP_InPlaceCallback callback, uintptr_t clientData,
                                              WinInfo *listBox, char **text, int32_t *rectangle);
PONTAL_API void UIP_QVItemToggle(int32_t env, uint16_t item);
PONTAL_API int32_t UIP_win32_LBoxCurCol(WinInfo *info);
PONTAL_API int32_t UIP_win32_LBoxCurRow(WinInfo *info);

/* Attribute interface */
PONTAL_API int32_t UIP_GetClientArea(int32_t env, uint16_t slot, int16_t area[4]);

/* Attribute accessors: object state, windows, buttons, menus and QV data */
PONTAL_API int32_t SetDefaultCancelResource(int32_t env, uint16_t slot);
PONTAL_API int32_t SetOptFlagsResource(int32_t env, uint16_t slot);
PONTAL_API int32_t SetSelectionStateResource(int32_t env, uint16_t slot);
PONTAL_API int32_t UIP_PTabRePositionPage(int32_t env, uint16_t page);

/* Attribute accessors: geometry, colour values, labels, texts and list boxes */
PONTAL_API int32_t UIP_win32_TEditGetCursorPos(WinInfo *info);

/* Object geometry, focus, cursors and property pages */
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
PONTAL_API int32_t UIP_win32_LBoxSetHighlightNotify(WinInfo *info, uint8_t on);
PONTAL_API int32_t UIP_win32_LBoxSetTopLeft(WinInfo *info, int32_t row, int32_t column);
PONTAL_API int32_t UIP_win32_LBoxText(WinInfo *info, int32_t row, int32_t column, char *buffer);
PONTAL_API int32_t UIP_win32_LBoxTextLength(WinInfo *info, int32_t row, int32_t column);
PONTAL_API int32_t UIP_win32_LBoxUpdate(WinInfo *info);
PONTAL_API int32_t UIP_win32_LBoxUsedRows(WinInfo *info);

/* Toolbar interface */
PONTAL_API int32_t UIP_win32_GetToolbarEditMode(void);

/* Help */
PONTAL_API int32_t UIP_uiapi_HtmlHelpActivate(int32_t object, const char *path, uint32_t command,
                                              uint32_t context);
PONTAL_API int32_t UIP_uiapi_PopHelpContext(void);
PONTAL_API int32_t UIP_uiapi_PushHelpContext(void);
PONTAL_API int32_t UIP_uiapi_ValidateHelp(uint32_t object, EventRecord *record, uint32_t *command);
PONTAL_API int32_t UIP_uiapi_WinHelpActivate(int32_t object, const char *path, uint32_t command,
                                             uint32_t context);

/* Quick help */
PONTAL_API int32_t UIP_uiapi_ActivateQuickHelpMap(void);
PONTAL_API int32_t UIP_uiapi_HideQuickHelp(int32_t keep);
PONTAL_API int32_t UIP_uiapi_QuickHelpActive(void);

/* Keyboard maps and voice commands */
PONTAL_API void UIP_ParseKeySpec(const char *keys, uint32_t *modifiers, uint32_t *namedKey,
                                 uint32_t *characterKey);
PONTAL_API void UIP_ReadKeyMapFile(uint16_t window);
PONTAL_API int32_t UIP_VoiceDriverCall(uint32_t operation, VoiceActivateProc function, uint32_t object,
                                       int32_t data);
PONTAL_API void UIP_uiapi_AddVoiceCommands(uint16_t window);

/* WinInfo record and window-handle hash */
PONTAL_API void UIP_win32_HashDump(int32_t verbose);
PONTAL_API void UIP_win32_HashFree(void);

/* Top-level windows and MDI */
PONTAL_API void UIP_win32_FreeWindowExt(void *ext);
PONTAL_API char UIP_win32_GetMnemonicChar(const char *label);
PONTAL_API const uint32_t *UIP_win32_GetTabletButtonMap(void);
PONTAL_API void UIP_xcompat_SetModalHint(int32_t one, int32_t modal);

/* Accelerators and mnemonics */
PONTAL_API int32_t UIP_win32_AccelGetMnemonicChar(const char *label);
PONTAL_API int32_t UIP_win32_AccelTranslateMessage(struct tagMSG *message);

/* Control attributes and backing store */
PONTAL_API void UIP_win32_UpdateCursor(void);

/* Text buttons, text areas and panels */
PONTAL_API void UIP_win32_ReleaseButtonCapture(void);

/* Platform utilities and fonts */
PONTAL_API int32_t UIP_win32_GetOS(void);
PONTAL_API int32_t UIP_win32_IsAltCodeEntry(void);
PONTAL_API int32_t UIP_win32_StartTimer(void (*callback)(uint32_t id), uint32_t id, uint32_t milliseconds);
PONTAL_API int32_t UIP_win32_StopTimer(uint32_t id);
PONTAL_API void UIP_win32_StripMnemonic(char *label);

/* Portability layer */
PONTAL_API void UIP_xcompat_ColorChanged(void);
PONTAL_API int32_t UIP_xcompat_DefaultColorOk(void);
PONTAL_API void UIP_xcompat_SetLookPreferences(LookPreferences *preferences);
PONTAL_API void UIP_xcompat_Sleep(uint32_t milliseconds);
PONTAL_API int32_t UI_SetErrorHandler(void *handler);

/* Widget generation */
PONTAL_API void DbGenAny(int32_t env, uint16_t slot);
PONTAL_API void DbGenWindow(int32_t env, uint16_t window);
PONTAL_API void DbShowWindow(int32_t env, uint16_t window);
PONTAL_API int32_t IsSPanlMDIContainer(int32_t env, uint16_t slot);
PONTAL_API void ReGenWidget(int32_t env, uint16_t slot);
PONTAL_API int32_t SetColorResource(int32_t env, uint16_t slot, int32_t which);
PONTAL_API UIP_DesignModeFunc SetDesignModeFunc(UIP_DesignModeFunc callback);
PONTAL_API uint32_t SetReCreateWin(uint32_t value);
PONTAL_API void UIP_xcompat_SetSizeHints(int32_t env, uint16_t slot);
PONTAL_API void UIP_xcompat_Sync(void);
PONTAL_API int32_t WinHasMaximizedChildren(int32_t env, uint16_t container, int32_t restore);

/* Resource appliers */
PONTAL_API LookPreferences *GetLookPreferences(void);
PONTAL_API int32_t MapPenResource(int32_t pen);
PONTAL_API int32_t SetActivityResource(int32_t env, uint16_t slot);
PONTAL_API int32_t SetCellPenResource(int32_t env, uint16_t slot);
PONTAL_API int32_t SetCenterWindowResource(int32_t env, uint16_t slot);
PONTAL_API int32_t SetCursorResource(int32_t env, uint16_t slot);
PONTAL_API int32_t SetDefaultColor(int32_t env, uint16_t slot, int32_t which);
PONTAL_API int32_t SetHVFlagsResource(int32_t env, uint16_t slot);
PONTAL_API int32_t SetHeadExtResource(int32_t env, uint16_t slot);
PONTAL_API int32_t SetHeaderSlackResource(int32_t env, uint16_t slot);
PONTAL_API int32_t SetInitialTextResource(int32_t env, uint16_t slot);
PONTAL_API int32_t SetJustifResource(int32_t env, uint16_t slot);
PONTAL_API int32_t SetLBoxColWidthResource(int32_t env, uint16_t slot);
PONTAL_API int32_t SetLBoxNumColsResource(int32_t env, uint16_t slot);
PONTAL_API int32_t SetLBoxNumRowsResource(int32_t env, uint16_t slot);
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
PONTAL_API int32_t SetWinPartsResource(int32_t env, uint16_t slot);
PONTAL_API int32_t SetWorkAreaResource(int32_t env, uint16_t slot);
PONTAL_API int32_t UIP_win32_CBoxSetMaxLen(WinInfo *info, int32_t length);
PONTAL_API int32_t UIP_win32_TEditSetMaxLength(WinInfo *info, int32_t length);
PONTAL_API int32_t UnsetAcceleratorResource(int32_t env, uint16_t slot);

/* Native menus of menu roots */
PONTAL_API void DbGenMBar(int32_t env, uint16_t root);
PONTAL_API void DbGenMSep(int32_t env, uint16_t separator, uint16_t set, int32_t position, int32_t place);
PONTAL_API void DbGenMenu(int32_t env, uint16_t set, uint16_t owner, int32_t position, int32_t place);
PONTAL_API void DbGenMenuItem(int32_t env, uint16_t item, uint16_t parent, int32_t position, int32_t place);
PONTAL_API void DbGenMenuRoot(int32_t env, uint16_t slot);
PONTAL_API int32_t GetMenuItemPosition(int32_t env, uint16_t slot);
PONTAL_API int32_t SetAcceleratorResource(int32_t env, uint16_t slot);
PONTAL_API int32_t SetCheckedResource(int32_t env, uint16_t slot);
PONTAL_API int32_t SetEnabledResource(int32_t env, uint16_t slot);
PONTAL_API int32_t SetRightAlignedResource(int32_t env, uint16_t slot);
PONTAL_API int32_t SetVisibilityResource(int32_t env, uint16_t slot);
PONTAL_API int32_t UIP_win32_IsLookRevision(int32_t value);
PONTAL_API int32_t UIP_win32_UpdateToolbarItems(int32_t object);

/* Generation of containers and controls */
PONTAL_API void DbGenChoiceBox(int32_t env, uint16_t slot);
PONTAL_API void DbGenDockServer(int32_t env, uint16_t slot);
PONTAL_API void DbGenDrawArea(int32_t env, uint16_t slot);
PONTAL_API void DbGenIconArea(int32_t env, uint16_t slot);
PONTAL_API void DbGenListBox(int32_t env, uint16_t slot);
PONTAL_API void DbGenPUMenu(int32_t env, uint16_t slot);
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
PONTAL_API int32_t PropertyPageToggle(int32_t env, uint16_t tab);
PONTAL_API int32_t SetIconResource(int32_t env, uint16_t slot);
PONTAL_API int32_t UIP_win32_CBoxSetText(WinInfo *info, const char *text);
PONTAL_API int32_t UIP_win32_SButSetText(WinInfo *info, const char *text);

/* List box model and interface */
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
PONTAL_API int32_t UIP_win32_LBoxValidPos(WinInfo *info, int32_t row, int32_t column);

/* List box layout, scrolling and painting */
PONTAL_API int32_t UIP_win32_LBoxSetRedraw(WinInfo *info, int32_t on);
PONTAL_API int32_t UIP_win32_LBoxUpdateHorzScroll(WinInfo *info, int32_t reset);
PONTAL_API int32_t UIP_win32_LBoxUpdateVertScroll(WinInfo *info, int32_t reset);

/* In-place cell editing */
PONTAL_API void UIP_LBoxHideInPlaceEdit(WinInfo *info);
PONTAL_API int32_t UIP_win32_GetInPlaceCallback(WinInfo *info, UIP_LBoxEditCallback *callback,
                                                uintptr_t *clientData);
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
PONTAL_API int32_t UIP_win32_CBoxSetCurPos(WinInfo *info, int32_t index);
PONTAL_API int32_t UIP_win32_CBoxSetCurSel(WinInfo *info, int32_t index);
PONTAL_API int32_t UIP_win32_CBoxSetCursorPos(WinInfo *info, int32_t position);
PONTAL_API int32_t UIP_win32_CBoxTextLength(WinInfo *info);

/* List box selection and input */
PONTAL_API int32_t UIP_win32_LBoxCurSelect(WinInfo *info, int32_t on);
PONTAL_API int32_t UIP_win32_LBoxCurSetFocus(WinInfo *info, int32_t on);
PONTAL_API int32_t UIP_win32_LBoxGetSelCount(WinInfo *info);
PONTAL_API int32_t UIP_win32_LBoxGoSelNext(WinInfo *info);
PONTAL_API int32_t UIP_win32_LBoxIsSelected(WinInfo *info, int32_t row, int32_t column);
PONTAL_API int32_t UIP_win32_LBoxSelect(WinInfo *info, int32_t row, int32_t column, int32_t action);
PONTAL_API int32_t UIP_win32_LBoxSelectAll(WinInfo *info, int32_t on);

/* Toolbar customisation: edit mode, button drag and button edits */
PONTAL_API int32_t UIP_win32_SetToolbarEditMode(int32_t mode);

/* Property sheets: tab row and shift buttons */
PONTAL_API void MoveSeamWgt(int32_t env, uint16_t sheet);
PONTAL_API int32_t UIP_PTabEditLabel(int32_t env, uint16_t page, int32_t maxLength, const char *text);
PONTAL_API void UIP_PTabEndEditLabel(void);
PONTAL_API uint16_t UIP_PTabFirstShownPage(int32_t env, uint16_t sheet);
PONTAL_API uint16_t UIP_PTabFirstVisible(int32_t env, uint16_t tab);
PONTAL_API uint16_t UIP_PTabLastShownPage(int32_t env, uint16_t sheet);
PONTAL_API int32_t UIP_PTabPagePlacement(int32_t env, uint16_t tab);
PONTAL_API int32_t UIP_PTabRePosition(int32_t env, uint16_t sheet);
PONTAL_API int32_t UIP_PTabShift(int32_t env, uint16_t button);
PONTAL_API int32_t UIP_PTabUpdateShiftButtons(int32_t env, uint16_t sheet);

/* Splitter */
PONTAL_API void UIP_win32_SplitterExtFree(void *ext);

/* Spin box */
PONTAL_API int32_t UIP_win32_SButGetCursorPos(WinInfo *info);
PONTAL_API int32_t UIP_win32_SButGetText(WinInfo *info, int32_t size, char *buffer);
PONTAL_API int32_t UIP_win32_SButSetCursorPos(WinInfo *info, int32_t position);
PONTAL_API int32_t UIP_win32_SButTextLength(WinInfo *info);

/* Owner-drawn buttons, tabs and menu items */
PONTAL_API char *UIP_win32_MenuItemText(const MenuItemRec *item, char *buffer, uint32_t size);

/* Image resource files and resource sources */
PONTAL_API int32_t UIP_w32_manage_win_resources(int32_t operation, void *unused, WinResourceList *listing);
PONTAL_API void UIP_win32_FreeRsrcList(char **list, int32_t count);
PONTAL_API int32_t UIP_win32_GetRsrcList(const char *const *names, int32_t nameCount, int32_t kind,
                                         char ***list);
PONTAL_API int32_t UIP_win32_ReadIconArchive(const char *path, IconArchive *archive);
PONTAL_API int32_t UIP_win32_SetIconSize(int32_t size);
PONTAL_API int32_t UIP_win32_free_resource_file(const char *name);

/* Text edit */
PONTAL_API int32_t UIP_win32_TEditGetText(WinInfo *info, int32_t size, char *buffer);
PONTAL_API int32_t UIP_win32_TEditSetCursorPos(WinInfo *info, int32_t position);
PONTAL_API int32_t UIP_win32_TEditSetText(WinInfo *info, const char *text);
PONTAL_API int32_t UIP_win32_TEditTextLength(WinInfo *info);

/* Customization and toolbar-manager dialogs */
PONTAL_API void UIP_GetToolbarManagerOptions(int32_t *tips, int32_t *buttonSize);
PONTAL_END_DECLS

#endif
