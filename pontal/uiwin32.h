/* The toolkit's native layer: the exported calls that take or give Win32
 * handles and records (HWND, HDC, RECT, window messages): the per-kind
 * notification hooks (Exec<Kind>Nfy) and window procedures, the window
 * record hash, top-level and MDI windows, geometry, modality, accelerators,
 * widget generation and resource appliers by window, native menus, and the
 * native parts of the list box, combo box, toolbars, dock servers, pull-up
 * menus, property sheets, splitters, scroll bars, spin boxes, sliders,
 * owner-drawn buttons, text edits and tree views.
 *
 * It brings in the platform layer's Win32 names (platform/windows.h), which
 * clash with X11's: a program keeps its use of this header in files that do
 * not include X11's headers. Everything else it needs is in
 * pontal/uientdb.h. The groups follow the toolkit's reference. */
#ifndef PONTAL_UIWIN32_H
#define PONTAL_UIWIN32_H

#include <stdint.h>

#include "platform/windows.h"
#include "pontal/export.h"
#include "pontal/uientdb.h"

/* The form of a kind's notification hook (Exec<Kind>Nfy), as the entity
 * records hold it. */
typedef uint32_t (*NfyProc)(uint32_t phase, HWND window, uint32_t message, WPARAM wparam, LPARAM lparam,
                            uint32_t *handled);

PONTAL_BEGIN_DECLS

/* Widget release and entity defaults */
PONTAL_API void UIP_xcompat_PrepareDC(HDC dc);

/* List contents from sets */
PONTAL_API void FillCBoxFromSet(int32_t env, uint16_t set, HWND comboBox);
PONTAL_API void FillLBoxFromSet(int32_t env, uint16_t set, HWND listBox);

/* Property-sheet tab geometry */
PONTAL_API COLORREF GetPropertyPageBgColor(int32_t env, uint16_t page);
PONTAL_API COLORREF GetPropertySheetBgColor(int32_t env, uint16_t sheet);
PONTAL_API int32_t UIP_get_ptab_extents(int32_t env, uint16_t tab, SIZE *size);

/* Focus and window utilities */
PONTAL_API int32_t UIP_ConvertRelativePt(HWND from, HWND to, POINT *point);
PONTAL_API int32_t UIP_GetPopupMenuPos(int32_t env, uint16_t root, POINT *point);
PONTAL_API int32_t UIP_RectToClient(HWND window, const RECT *screen, int32_t box[4]);
PONTAL_API int32_t UIP_win32_GetMenuItemHeight(HMENU menu);
PONTAL_API void UIP_xcompat_HiliteMenuItem(HMENU menu, int32_t position);

/* Event loop, event frames and event queue */
PONTAL_API void UIP_uiapi_SetKeyRedirectWindow(HWND window);

/* Default notify procedures */
PONTAL_API uint32_t ExecDockServerNfy(uint32_t phase, HWND window, uint32_t message, WPARAM wParam,
                                      LPARAM lParam, uint32_t *handled);
PONTAL_API uint32_t ExecDrawAreaNfy(uint32_t phase, HWND window, uint32_t message, WPARAM wParam,
                                    LPARAM lParam, uint32_t *handled);
PONTAL_API uint32_t ExecIAreaNfy(uint32_t phase, HWND window, uint32_t message, WPARAM wParam, LPARAM lParam,
                                 uint32_t *handled);
PONTAL_API uint32_t ExecPUMenuNfy(uint32_t phase, HWND window, uint32_t message, WPARAM wParam, LPARAM lParam,
                                  uint32_t *handled);
PONTAL_API uint32_t ExecPropertyPageNfy(uint32_t phase, HWND window, uint32_t message, WPARAM wParam,
                                        LPARAM lParam, uint32_t *handled);
PONTAL_API uint32_t ExecPropertyPageShiftNfy(uint32_t phase, HWND window, uint32_t message, WPARAM wParam,
                                             LPARAM lParam, uint32_t *handled);
PONTAL_API uint32_t ExecPropertyPageTabNfy(uint32_t phase, HWND window, uint32_t message, WPARAM wParam,
                                           LPARAM lParam, uint32_t *handled);
PONTAL_API uint32_t ExecSPanlNfy(uint32_t phase, HWND window, uint32_t message, WPARAM wParam, LPARAM lParam,
                                 uint32_t *handled);
PONTAL_API uint32_t ExecSplitterNfy(uint32_t phase, HWND window, uint32_t message, WPARAM wParam,
                                    LPARAM lParam, uint32_t *handled);
PONTAL_API uint32_t ExecTAreaNfy(uint32_t phase, HWND window, uint32_t message, WPARAM wParam, LPARAM lParam,
                                 uint32_t *handled);
PONTAL_API uint32_t ExecToolbarNfy(uint32_t phase, HWND window, uint32_t message, WPARAM wParam,
                                   LPARAM lParam, uint32_t *handled);
PONTAL_API uint32_t ExecTreeViewNfy(uint32_t phase, HWND window, uint32_t message, WPARAM wParam,
                                    LPARAM lParam, uint32_t *handled);
PONTAL_API int32_t UIP_CallExposeHandler(int32_t env, HWND window);
PONTAL_API int32_t UIP_CallKeyHandler(int32_t env, uint16_t object, uint16_t source, uint32_t kind,
                                      uint32_t message, WPARAM wParam, LPARAM lParam, uint32_t *handled);
PONTAL_API int32_t UIP_CallWindowHandler(int32_t env, uint16_t object, uint32_t kind, uint32_t message,
                                         WPARAM wParam, LPARAM lParam, uint32_t *handled);
PONTAL_API int32_t UIP_CheckHelpKey(int32_t env, HWND window, uint32_t message, WPARAM wParam, LPARAM lParam);
PONTAL_API uint32_t UIP_PostNotify(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam,
                                   uint32_t *handled);
PONTAL_API uint32_t UIP_PreNotify(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam,
                                  uint32_t *handled);
PONTAL_API void UIP_SetPointerFields(EventRecord *record, uint32_t message, WPARAM wParam, LPARAM lParam);
PONTAL_API uint32_t UIP_win32_MessageToButtonIndex(uint32_t message, WPARAM wParam);

/* Window, menu and property-page notifications */
PONTAL_API int32_t UIP_CallMenuFocusHandler(int32_t env, HWND window, WPARAM wParam, LPARAM lParam,
                                            int32_t in);
PONTAL_API int32_t UIP_CallNonClientHandler(int32_t env, uint16_t object, const RECT *rect);
PONTAL_API void UIP_ReplayButtonRelease(HWND window, uint32_t before, uint32_t after, uint32_t trackButton);
PONTAL_API int32_t UIP_win32_IsModalWindow(HWND window);
PONTAL_API void UIP_xcompat_PageToggled(HWND window);

/* Input utilities */
PONTAL_API HWND UIP_GetCapture(void);
PONTAL_API void UIP_xcompat_UserEventSent(HWND window);

/* Dock-server and splitter interfaces */
PONTAL_API int32_t UIP_win32_SplitterRemove(HWND splitter, HWND pane);

/* Control notifications and notification relays */
PONTAL_API uint32_t ExecCBoxNfy(uint32_t phase, HWND window, uint32_t message, WPARAM wParam, LPARAM lParam,
                                uint32_t *handled);
PONTAL_API uint32_t ExecLBoxNfy(uint32_t phase, HWND window, uint32_t message, WPARAM wParam, LPARAM lParam,
                                uint32_t *handled);
PONTAL_API uint32_t ExecScrollBarNfy(uint32_t phase, HWND window, uint32_t message, WPARAM wParam,
                                     LPARAM lParam, uint32_t *handled);
PONTAL_API uint32_t ExecSliderNfy(uint32_t phase, HWND window, uint32_t message, WPARAM wParam, LPARAM lParam,
                                  uint32_t *handled);
PONTAL_API uint32_t ExecTButNfy(uint32_t phase, HWND window, uint32_t message, WPARAM wParam, LPARAM lParam,
                                uint32_t *handled);
PONTAL_API uint32_t ExecTEdNfy(uint32_t phase, HWND window, uint32_t message, WPARAM wParam, LPARAM lParam,
                               uint32_t *handled);
PONTAL_API int32_t UIP_CallEnterLeaveHandler(HWND window, int32_t leave);
PONTAL_API int32_t UIP_CallHelpHandler(HWND window, uintptr_t *request);
PONTAL_API int32_t UIP_CallSplitterHandler(HWND window, uintptr_t *payload);
PONTAL_API int32_t UIP_CallToolbarHandler(HWND window, uintptr_t *payload);
PONTAL_API int32_t UIP_CallTreeViewHandler(HWND window, uintptr_t *payload);
PONTAL_API int32_t UIP_win32_GetSliderScaleInfo(HWND window, ScaleInfo *scale);
PONTAL_API int32_t UIP_win32_SBarGetInfo(HWND window, int32_t *minimum, int32_t *maximum, int32_t *position,
                                         int32_t *step);

/* Attribute interface */
PONTAL_API int32_t UIP_get_backing_store(HWND window, uint32_t *on);
PONTAL_API int32_t UIP_set_backing_store(HWND window, uint8_t on);
PONTAL_API HFONT UIP_win32_GetDefaultFont(char *name, uint32_t *style, int32_t *height, uint32_t *charset);
PONTAL_API int32_t UIP_win32_SButGetRange(HWND window, int32_t *numeric, int32_t *minimum, int32_t *maximum,
                                          int32_t *step, int32_t *value, int32_t *valid);
PONTAL_API int32_t UIP_win32_TEditGetInsertMode(HWND window, int32_t *insert);
PONTAL_API HWND UIP_xcompat_WindowOf(HWND handle);

/* Attribute accessors: object state, windows, buttons, menus and QV data */
PONTAL_API int32_t UIP_win32_GetResizeFlags(HWND window);
PONTAL_API int32_t UIP_win32_TButGetState(HWND window);
PONTAL_API void UIP_xcompat_SetExpertMode(HWND window, int32_t mode);

/* Attribute accessors: geometry, colour values, labels, texts and list boxes */
PONTAL_API void UIP_xcompat_GetWindowOffset(HWND window, int32_t *dx, int32_t *dy);

/* Window and object life cycle */
PONTAL_API int32_t UIP_win32_UpdateObject(HWND window);

/* Object look-ups and iterators */
PONTAL_API HWND UIP_win32_FindSelectedRadio(HWND container);

/* Object geometry, focus, cursors and property pages */
PONTAL_API int32_t UIP_win32_CBoxExtendedOpt(HWND window, int32_t operation);
PONTAL_API int32_t UIP_win32_GetScrolledPanelPos(HWND window, int32_t *hmin, int32_t *hmax, int32_t *hpos,
                                                 int32_t *vmin, int32_t *vmax, int32_t *vpos);
PONTAL_API int32_t UIP_win32_InvalidateRect(HWND window, const RECT *rect);
PONTAL_API int32_t UIP_win32_IsModalDisabled(HWND window);
PONTAL_API int32_t UIP_win32_MDIArrangeIcons(HWND window);
PONTAL_API int32_t UIP_win32_MDICascade(HWND window);
PONTAL_API int32_t UIP_win32_MDITile(HWND window);
PONTAL_API int32_t UIP_win32_SButExtendedOpt(HWND window, int32_t operation);
PONTAL_API int32_t UIP_win32_SButTextSelect(HWND window, int32_t mode, int32_t start, int32_t end);
PONTAL_API int32_t UIP_win32_TEditExtendedOpt(HWND window, int32_t operation);
PONTAL_API HCURSOR UIP_xcompat_SetCursor(HCURSOR cursor);

/* List-item interface */
PONTAL_API int32_t UIP_win32_LBoxSetCellPen(HWND window, int32_t frameStyle);

/* Pull-up menu interface */
PONTAL_API int32_t UIP_win32_PullupGetCurrentChild(HWND bar, int32_t item);
PONTAL_API int32_t UIP_win32_PullupSetMenu(HWND bar, int32_t index, int32_t menu, int32_t current,
                                           const char *label);
PONTAL_API void UIP_win32_SetPullupDimension(HWND bar, int32_t count1, const uint32_t (*cells1)[4],
                                             int32_t count2, const uint32_t (*cells2)[4]);
PONTAL_API void UIP_win32_SetPullupPullDownView(HWND bar, HMenuItem *tree);

/* Toolbar interface */
PONTAL_API int32_t UIP_win32_GetToolbarItemRect(HWND toolbar, HMenuItem *item, int32_t *rect);
PONTAL_API int32_t UIP_win32_GetToolbarRect(HWND toolbar, int32_t *rect);

/* Tree-view interface */
PONTAL_API int32_t UIP_win32_DeleteTreeItem(HWND container, intptr_t item);
PONTAL_API int32_t UIP_win32_EditTreeItemLabel(HWND container, intptr_t item);
PONTAL_API int32_t UIP_win32_GetTreeItemCheckState(HWND container, intptr_t item);
PONTAL_API int32_t UIP_win32_GetTreeItemData(HWND container, intptr_t item, TreeItemDesc *out);
PONTAL_API intptr_t UIP_win32_GetTreeItemFromPos(HWND container, int32_t x, int32_t y, uint32_t *flags);

/* Quick help */
PONTAL_API HWND UIP_uiapi_ObjectUnderCursor(WgtRecord **record, char **text);

/* WinInfo record and window-handle hash */
PONTAL_API void UIP_win32_ForceResize(HWND window);
PONTAL_API uint32_t *UIP_win32_GetClientData(HWND window);
PONTAL_API HMENU UIP_win32_GetOwnerMenu(HWND window);
PONTAL_API HWND UIP_win32_GetOwnerWindow(HWND window);
PONTAL_API int32_t UIP_win32_HashAdd(HWND window, WinInfo *info);
PONTAL_API WinInfo *UIP_win32_HashFind(HWND window);
PONTAL_API void UIP_win32_HashRemove(HWND window);
PONTAL_API WinInfo *UIP_win32_create_win_info(HWND window);
PONTAL_API void UIP_win32_free_win_info(HWND window);
PONTAL_API WinInfo *UIP_win32_win_info(HWND window);

/* Window procedures and the common message handler */
PONTAL_API int32_t UIP_paint_backing_store(HWND window, const RECT *update);
PONTAL_API int32_t UIP_win32_AccelDeleteClient(HWND window);
PONTAL_API LRESULT UIP_win32_CommonHandler(uint32_t phase, HWND window, WinInfo *info, UINT message,
                                           WPARAM wParam, LPARAM lParam, uint32_t *handled);
PONTAL_API void UIP_win32_GetLastPaintRect(HWND *window, RECT *rect);
PONTAL_API uint32_t UIP_win32_MessageToButton(uint32_t message, WPARAM wParam);
PONTAL_API void UIP_win32_SplitterPaneChanged(HWND window);

/* Top-level windows and MDI */
PONTAL_API HWND UIP_win32_CreateMDIClient(HWND parent, const uint32_t *clientData, int32_t x, int32_t y,
                                          int32_t width, int32_t height, NfyProc hook, const char *title,
                                          uint32_t options, int32_t ignored);
PONTAL_API int32_t UIP_win32_GetRestoreRectangle(HWND window, int32_t *rect);
PONTAL_API void UIP_win32_MDIArrangeWithFrames(HWND client, int32_t tile);
PONTAL_API LRESULT CALLBACK UIP_win32_MDIClientProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
PONTAL_API WinInfo *UIP_win32_MDIFindClient(HWND client);
PONTAL_API int32_t UIP_win32_MDIGetState(HWND client, uint32_t *state);
PONTAL_API int32_t UIP_win32_MDIRegister(HWND client, WinInfo *info);
PONTAL_API int32_t UIP_win32_MDISetState(HWND client, uint32_t state);
PONTAL_API int32_t UIP_win32_MDIUnregister(HWND client);
PONTAL_API int32_t UIP_win32_SetRestoreRectangle(HWND window, const int32_t *rect);
PONTAL_API int32_t UIP_win32_SetZoomedResBox(HWND window, const int32_t *rect);
PONTAL_API LRESULT CALLBACK UIP_win32_WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
PONTAL_API void UIP_xcompat_DrawWindowCreated(HWND window);
PONTAL_API void UIP_xcompat_WindowCreated(HWND window, WinInfo *info, int32_t type);

/* Geometry, resize boxes and relayout */
PONTAL_API int32_t UIP_win32_ApplyPending(HWND window, WinInfo *info, uint32_t show, uint32_t status,
                                          uint32_t notify);
PONTAL_API int32_t UIP_win32_ApplyResizeFlags(HWND child, HWND parent, const int32_t *oldBox);
PONTAL_API int32_t UIP_win32_GetClientArea(HWND window, int32_t *rect);
PONTAL_API void UIP_win32_GetClientOffset(HWND window, int32_t *dx, int32_t *dy);
PONTAL_API int32_t UIP_win32_GetResBox(HWND window, int32_t *box);
PONTAL_API int32_t UIP_win32_GetScreenRect(HWND window, int32_t *rect);
PONTAL_API int32_t UIP_win32_NotifyRelayout(HWND window);
PONTAL_API void UIP_win32_RelayoutChild(HWND child, WinInfo *info, const int32_t *sizes, float *x, float *y,
                                        float *width, float *height);
PONTAL_API int32_t UIP_win32_SetClientSize(HWND window, int32_t width, int32_t height);
PONTAL_API int32_t UIP_win32_SetResBox(HWND window, const int32_t *box);
PONTAL_API void UIP_win32_ShowChildren(HWND container, uint32_t show, uint32_t status);
PONTAL_API void UIP_xcompat_AdjustPlacement(HWND window, WinInfo *info, int32_t *box);

/* Modality stack */
PONTAL_API HWND UIP_win32_GetModalWindow(void);
PONTAL_API int32_t UIP_win32_PopModal(HWND modal);
PONTAL_API int32_t UIP_win32_PushModal(HWND modal, HWND reactivate);

/* Accelerators and mnemonics */
PONTAL_API int32_t UIP_win32_AccelAdd(uint32_t type, int32_t done, HWND owner, HANDLE target, uint32_t object,
                                      uint32_t virtualKey, uint32_t modifiers, int32_t character);
PONTAL_API int32_t UIP_win32_MnemonicAccelAdd(HWND button, uint32_t object, int32_t character);

/* Control attributes and backing store */
PONTAL_API int32_t UIP_generate_backing_store(HWND window, int32_t width, int32_t height);
PONTAL_API int32_t UIP_release_backing_store(HWND window);
PONTAL_API int32_t UIP_win32_GetControlColors(HWND window, uint32_t *fgRed, uint32_t *fgGreen,
                                              uint32_t *fgBlue, uint32_t *bgRed, uint32_t *bgGreen,
                                              uint32_t *bgBlue);
PONTAL_API HFONT UIP_win32_GetControlFont(HWND window);
PONTAL_API HCURSOR UIP_win32_GetCursor(HWND window);
PONTAL_API int32_t UIP_win32_GetFrameStyle(HWND window);
PONTAL_API HICON UIP_win32_GetIcon(HWND window);
PONTAL_API int32_t UIP_win32_GetJustification(HWND window);
PONTAL_API WNDPROC UIP_win32_GetOrigProc(HWND window);
PONTAL_API int32_t UIP_win32_GetPattern(HWND window);
PONTAL_API int32_t UIP_win32_SetCursor(HWND window, HCURSOR cursor);
PONTAL_API int32_t UIP_win32_SetJustification(HWND window, uint8_t flags);
PONTAL_API void UIP_xcompat_ResetDefaultFont(HWND window, int32_t value);
PONTAL_API void UIP_xcompat_SetBackingStore(HWND window, uint8_t on);
PONTAL_API void UIP_xcompat_SetDefaultFont(HFONT font);

/* Text buttons, text areas and panels */
PONTAL_API LRESULT CALLBACK UIP_win32_PanelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
PONTAL_API int32_t UIP_win32_SetCancelButton(HWND window, uint32_t on);
PONTAL_API int32_t UIP_win32_SetDefaultButton(HWND window, uint32_t on);
PONTAL_API int32_t UIP_win32_SetRadio(HWND window, uint32_t on);
PONTAL_API LRESULT CALLBACK UIP_win32_TAreaProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
PONTAL_API LRESULT CALLBACK UIP_win32_TButProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
PONTAL_API int32_t UIP_win32_TButSetState(HWND window, uint32_t on);
PONTAL_API void UIP_xcompat_DefaultLook(HWND window, int32_t flag);
PONTAL_API void UIP_xcompat_DesignWidget(HWND window);
PONTAL_API void UIP_xcompat_ExpertButton(HWND window);
PONTAL_API void UIP_xcompat_FocusButton(HWND window, int32_t value);
PONTAL_API void UIP_xcompat_PushButtonCreated(HWND window, int32_t value);

/* Platform utilities and fonts */
PONTAL_API HFONT UIP_win32_CreateFont(const char *face, uint32_t style, int32_t height, uint32_t charset);
PONTAL_API HWND UIP_win32_GetParentOrSelf(HWND window);

/* Portability layer */
PONTAL_API void UIP_xcompat_AdjustPosition(HWND window, WinInfo *info, int32_t *x, int32_t *y);
PONTAL_API void UIP_xcompat_AdjustSize(HWND window, WinInfo *info, int32_t *width, int32_t *height);
PONTAL_API BOOL UIP_xcompat_AdjustWindowRect(int32_t type, RECT *rect, DWORD style, DWORD exStyle);
PONTAL_API void UIP_xcompat_ApplyWindowParts(HWND window, int32_t ignored, int32_t ignored2, int32_t ignored3,
                                             int32_t move, const RECT *rect, int32_t redraw);
PONTAL_API void UIP_xcompat_BeginPageLayout(HWND window);
PONTAL_API HBITMAP UIP_xcompat_CreateMonoBitmap(int32_t ignored, int32_t ignored2, const uint8_t *bits,
                                                uint8_t *buffer, int32_t width, int32_t height);
PONTAL_API BOOL UIP_xcompat_DeleteObject(HGDIOBJ object);
PONTAL_API void UIP_xcompat_DrawFocusRect(HWND ignored, HDC dc, const RECT *rect, int32_t ignored2);
PONTAL_API void UIP_xcompat_DrawSpinFrames(HWND window, WinInfo *info, SpinExt *ext);
PONTAL_API void UIP_xcompat_EnableScrollBar(HWND window, int32_t bar, int32_t enable);
PONTAL_API void UIP_xcompat_EndPageLayout(HWND window);
PONTAL_API void UIP_xcompat_ForceUpdate(HWND window);
PONTAL_API BOOL UIP_xcompat_GetWindowRect(HWND window, RECT *rect);
PONTAL_API void UIP_xcompat_LabelChanged(HWND window, int32_t value, char *buffer);
PONTAL_API void UIP_xcompat_MakeCaret(HWND window, int32_t overwrite);
PONTAL_API BOOL UIP_xcompat_MoveWindow(HWND window, int32_t x, int32_t y, int32_t width, int32_t height,
                                       int32_t repaint);
PONTAL_API void UIP_xcompat_OverwriteNextChar(HWND edit);
PONTAL_API void UIP_xcompat_QueryPointer(HWND window, uint32_t *state);
PONTAL_API void UIP_xcompat_ScrollWindowX(HWND window, int32_t dx, int32_t ignored);
PONTAL_API void UIP_xcompat_SetScrollRange(HWND window, int32_t bar, int32_t ignored, int32_t maximum);
PONTAL_API int32_t UIP_xcompat_SkipChild(WinInfo *info, HWND *child);

/* Enabling and focus traversal */
PONTAL_API int32_t UIP_win32_ActivateWindow(HWND window);
PONTAL_API int32_t UIP_win32_CanTakeFocus(HWND window);
PONTAL_API int32_t UIP_win32_ClearSavedFocus(HWND window);
PONTAL_API void UIP_win32_EnableChildren(HWND window, uint32_t enable);
PONTAL_API HWND UIP_win32_FindNextFocusable(WinInfo *info, uint32_t forward);
PONTAL_API int32_t UIP_win32_FocusNext(WinInfo *info, uint32_t forward, HWND excluded);
PONTAL_API int32_t UIP_win32_FocusWindow(HWND window, HWND control);
PONTAL_API int32_t UIP_win32_GiveFocus(HWND window);
PONTAL_API int32_t UIP_win32_HasFocusWithin(HWND window);
PONTAL_API int32_t UIP_win32_IsActiveRadio(HWND window);
PONTAL_API int32_t UIP_win32_IsRadio(HWND window);
PONTAL_API int32_t UIP_win32_IsRadioChecked(HWND window);
PONTAL_API HWND UIP_win32_NextRadio(WinInfo *info, uint32_t forward);
PONTAL_API int32_t UIP_win32_SetEnabled(HWND window, uint32_t enable);

/* Widget generation */
PONTAL_API uint32_t ExecPanelNfy(uint32_t phase, HWND window, uint32_t message, WPARAM wParam, LPARAM lParam,
                                 uint32_t *handled);
PONTAL_API uint32_t ExecWinNfy(uint32_t phase, HWND window, uint32_t message, WPARAM wParam, LPARAM lParam,
                               uint32_t *handled);
PONTAL_API HWND UIP_win32_CreateCBox(HWND parent, const uint32_t *clientData, int32_t x, int32_t y,
                                     int32_t width, int32_t height, NfyProc hook, const char *label,
                                     int32_t style);
PONTAL_API HWND UIP_win32_CreatePanel(HWND parent, const uint32_t *clientData, int32_t x, int32_t y,
                                      int32_t width, int32_t height, NfyProc hook, const char *label);
PONTAL_API HWND UIP_win32_CreateSBar(HWND parent, const uint32_t *clientData, int32_t x, int32_t y,
                                     int32_t width, int32_t height, NfyProc hook, const char *label,
                                     int32_t orientation);
PONTAL_API HWND UIP_win32_CreateSBut(HWND parent, const uint32_t *clientData, int32_t x, int32_t y,
                                     int32_t width, int32_t height, NfyProc hook, const char *text);
PONTAL_API HWND UIP_win32_CreateSPanel(HWND parent, const uint32_t *clientData, int32_t x, int32_t y,
                                       int32_t width, int32_t height, NfyProc hook, const char *label,
                                       uint32_t bars);
PONTAL_API HWND UIP_win32_CreateSlider(HWND parent, const uint32_t *clientData, int32_t x, int32_t y,
                                       int32_t width, int32_t height, NfyProc hook, const char *label,
                                       int32_t orientation);
PONTAL_API HWND UIP_win32_CreateSplitter(HWND parent, const uint32_t *clientData, int32_t x, int32_t y,
                                         int32_t width, int32_t height, HWND pane1, HWND pane2,
                                         int32_t thickness, int32_t step, uint32_t flags, NfyProc hook);
PONTAL_API HWND UIP_win32_CreateTArea(HWND parent, const uint32_t *clientData, int32_t x, int32_t y,
                                      int32_t width, int32_t height, NfyProc hook, const char *label);
PONTAL_API HWND UIP_win32_CreateTButton(HWND parent, const uint32_t *clientData, int32_t x, int32_t y,
                                        int32_t width, int32_t height, NfyProc hook, const char *label,
                                        int32_t style);
PONTAL_API HWND UIP_win32_CreateWindow(HWND parent, const uint32_t *clientData, int32_t x, int32_t y,
                                       int32_t width, int32_t height, NfyProc hook, const char *title,
                                       int32_t type, int32_t topmost, uint32_t extraStyle, int32_t mode,
                                       HMENU menu);
PONTAL_API int32_t UIP_win32_SetIcon(HWND window, HICON icon);
PONTAL_API HANDLE UIP_win32_load_resource(const char *name, int32_t kind, int32_t librariesOnly);

/* Resource appliers */
PONTAL_API HFONT SetFontResource(int32_t env, uint16_t slot, int32_t force);
PONTAL_API int32_t UIP_win32_CBoxGetStyle(HWND window, uint32_t *style);
PONTAL_API int32_t UIP_win32_CBoxSetStyle(HWND window, uint32_t style);
PONTAL_API HFONT UIP_win32_GetFont(const char *face, uint32_t style, int32_t height, uint32_t charset,
                                   int32_t ignored);
PONTAL_API int32_t UIP_win32_SButSetMaxLength(HWND window, int32_t length);
PONTAL_API int32_t UIP_win32_SetControlFgColor(HWND window, uint8_t red, uint8_t green, uint8_t blue,
                                               int32_t flag);
PONTAL_API int32_t UIP_win32_SetControlFont(HWND window, HFONT font);
PONTAL_API int32_t UIP_win32_SetWinMinExtResource(int32_t env, uint16_t slot, MINMAXINFO *info);
PONTAL_API int32_t UIP_win32_TEditGetStyle(HWND window, uint32_t *style);
PONTAL_API int32_t UIP_win32_TEditSetStyle(HWND window, uint32_t style);

/* Named value look-ups */
PONTAL_API COLORREF UIP_wgtgen_Get_Color_Ptr(int32_t index);
PONTAL_API HCURSOR UIP_wgtgen_Get_Cursor_Ptr(int32_t id);

/* Native menus of menu roots */
PONTAL_API uint16_t UIP_wgtgen_get_wgt_from_popup(HMENU menu);
PONTAL_API int32_t UIP_win32_AccelSetParent(HANDLE target, HWND owner);
PONTAL_API void UIP_win32_EndFontChange(HWND window, int32_t value);
PONTAL_API int32_t UIP_xcompat_GetMenuBarHeight(HWND window, int32_t ignored);

/* Generation of containers and controls */
PONTAL_API int32_t UIP_win32_BringChildToTop(HWND window);
PONTAL_API int32_t UIP_win32_LBoxSetUserFlags(HWND window, uint32_t flags);
PONTAL_API int32_t UIP_win32_PullupSetActive(HWND bar, int32_t index, int32_t item, const char *label);
PONTAL_API int32_t UIP_win32_SButSetRange(HWND window, int32_t numeric, int32_t minimum, int32_t maximum,
                                          int32_t step, int32_t value);
PONTAL_API int32_t UIP_win32_SetControlBgColor(HWND window, uint8_t red, uint8_t green, uint8_t blue,
                                               int32_t flag);
PONTAL_API int32_t UIP_win32_SetFrameStyle(HWND window, uint8_t style);
PONTAL_API int32_t UIP_win32_SetPattern(HWND window, int32_t pattern);
PONTAL_API int32_t UIP_win32_SetResizeFlags(HWND window, uint32_t flags);
PONTAL_API int32_t UIP_xcompat_EditOption(HWND window);

/* List box model and interface */
PONTAL_API HWND UIP_win32_CreateLBox(HWND parent, const uint32_t *clientData, int32_t x, int32_t y,
                                     int32_t width, int32_t height, NfyProc hook, const char *label,
                                     int32_t customDraw, int32_t maxRows, int32_t numCols,
                                     const uint32_t *startCols, const uint32_t *widths,
                                     const uint32_t *justifications, int32_t rowHeight, int32_t rowLabelWidth,
                                     int32_t headerHeight, uint32_t selFlags, uint32_t sbFlags);
PONTAL_API HWND UIP_win32_LBoxFind(HWND window, WinInfo **info, void **ext);
PONTAL_API uint32_t UIP_win32_LBoxGetUserFlags(HWND window);
PONTAL_API LRESULT CALLBACK UIP_win32_LBoxInnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
PONTAL_API LRESULT CALLBACK UIP_win32_LBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
PONTAL_API int32_t UIP_win32_LBoxResize(HWND window, int32_t mode, int32_t x, int32_t y, int32_t width,
                                        int32_t height);

/* List box layout, scrolling and painting */
PONTAL_API int32_t UIP_win32_LBoxGetElementFromPos(HWND window, int32_t x, int32_t y, int32_t *row,
                                                   int32_t *column);
PONTAL_API int32_t UIP_win32_LBoxGetTotalViewRange(HWND window, int32_t *range);
PONTAL_API int32_t UIP_win32_LBoxGetViewRange(HWND window, int32_t *range);

/* In-place cell editing */
PONTAL_API uint32_t ExecInPlaceTEdNfy(uint32_t phase, HWND window, uint32_t message, WPARAM wParam,
                                      LPARAM lParam, uint32_t *handled);

/* Combo box */
PONTAL_API LRESULT CALLBACK UIP_win32_CBoxComboProc(HWND combo, UINT message, WPARAM wParam, LPARAM lParam);
PONTAL_API LRESULT CALLBACK UIP_win32_CBoxEditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam);
PONTAL_API int32_t UIP_win32_CBoxFitHeight(HWND window, WinInfo *info);
PONTAL_API int32_t UIP_win32_CBoxLayout(HWND window, WinInfo *info);
PONTAL_API LRESULT CALLBACK UIP_win32_CBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
PONTAL_API int32_t UIP_win32_EditKeyFilter(HWND child, UINT message, WPARAM wParam, LPARAM lParam,
                                           WNDPROC classProc, uint32_t *handled, TEditExt *ext);

/* List box selection and input */
PONTAL_API int32_t UIP_win32_LBoxSetSelection(HWND window, uint32_t flags);

/* Toolbar model, layout and button painting */
PONTAL_API void UIP_win32_DrawFrame(HWND window, const char *label, uint32_t flags, RECT *rect,
                                    COLORREF backColour, COLORREF foreColour, uint32_t style);
PONTAL_API int32_t UIP_win32_DrawToolbarButton(HWND window, WinInfo *info, HDC dc, HMenuItem *item,
                                               const RECT *rect, int32_t pressed, int32_t enabledDefault,
                                               int32_t hot);
PONTAL_API int32_t UIP_win32_LayoutToolbar(HWND parent, uint32_t style, uint32_t exStyle, uint32_t flags,
                                           int32_t buttonWidth, int32_t buttonHeight, HMenuItem *first,
                                           int32_t orientation, int32_t *x, int32_t *y, int32_t *width,
                                           int32_t *height, RECT *rects, int32_t adjust);
PONTAL_API void UIP_win32_ToolbarHotTrack(HWND toolbar, int32_t x, int32_t y);
PONTAL_API int32_t UIP_win32_ToolbarItemFromPoint(HWND toolbar, HWND preferred, POINT point, HMenuItem **item,
                                                  HMenuItem **shown);

/* Toolbar window and fly-outs */
PONTAL_API HWND UIP_win32_CreateFlyout(HWND toolbar, const RECT *button, HMenuItem *first);
PONTAL_API HWND UIP_win32_CreateToolbar(HWND parent, const uint32_t *clientData, int32_t x, int32_t y,
                                        int32_t width, int32_t height, const char *name, uint32_t flags,
                                        int32_t buttonWidth, int32_t buttonHeight, HMenuItem *first,
                                        uint32_t dockServer, NfyProc hook);
PONTAL_API HWND UIP_win32_GetOpenFlyout(HWND *owner);

/* Dock servers */
PONTAL_API void UIP_win32_AdjustDockNeighbours(HWND server, const int32_t *newBox, const int32_t *oldBox);
PONTAL_API int32_t UIP_win32_ArrangeDock(HWND server, HWND leaveOut, int32_t x, int32_t y, RECT *rect);
PONTAL_API HWND UIP_win32_CreateDockServer(HWND parent, const uint32_t *clientData, int32_t x, int32_t y,
                                           int32_t width, int32_t height, NfyProc hook);
PONTAL_API HWND UIP_win32_FirstVisibleWindow(HWND window);
PONTAL_API int32_t UIP_win32_GetDockSide(HWND window);
PONTAL_API int32_t UIP_win32_ShowToolbar(HWND toolbar, int32_t show);

/* Pull-up menu bar and pop-ups */
PONTAL_API HWND UIP_win32_CreatePUMenu(HWND parent, const uint32_t *clientData, int32_t x, int32_t y,
                                       int32_t width, int32_t height, NfyProc hook, uint16_t menu,
                                       int32_t count1, int32_t count2, const uint32_t (*cells1)[4],
                                       const uint32_t (*cells2)[4]);
PONTAL_API void UIP_win32_DrawPullupCell(HWND window, WinInfo *info, HDC dc, const RECT *rect, char *label,
                                         int32_t mode, int32_t highlighted, int32_t enabled);
PONTAL_API HMenuItem *UIP_win32_GetPullupPullDownView(HWND bar);
PONTAL_API int32_t UIP_win32_PullupUpdateActive(HWND bar, HMenuItem *item);
PONTAL_API void UIP_win32_UpdatePullup(HWND bar, HDC dc);

/* Toolbar moving, docking and floating */
PONTAL_API void UIP_win32_BeginToolbarMove(HWND toolbar, ToolbarRec *rec);
PONTAL_API void UIP_win32_DrawXorOutline(HDC dc, const RECT *rect, int32_t thickness);
PONTAL_API int32_t UIP_win32_EndToolbarMove(HWND toolbar, UINT message, WPARAM wParam, LPARAM lParam,
                                            WinInfo *info, ToolbarRec *rec);
PONTAL_API HWND UIP_win32_FindDockTarget(POINT point, const RECT *rect, int32_t buttonWidth,
                                         int32_t buttonHeight, uint32_t flags, int32_t *vertical);
PONTAL_API HWND UIP_win32_FindWindowAt(const RECT *rect, POINT point, int32_t buttonWidth,
                                       int32_t buttonHeight, int32_t orientation, uint32_t flags);
PONTAL_API HWND UIP_win32_RegenerateToolbar(HWND toolbar, HWND newParent, ToolbarRec *rec, WinInfo *info,
                                            const RECT *rect);
PONTAL_API int32_t UIP_win32_TrackToolbarMove(HWND toolbar, UINT message, WPARAM wParam, LPARAM lParam,
                                              WinInfo *info, ToolbarRec *rec);

/* Toolbar customisation: edit mode, button drag and button edits */
PONTAL_API int32_t UIP_win32_DeleteToolbarItem(HWND toolbar, HMenuItem *item);
PONTAL_API int32_t UIP_win32_DragToolbarButton(int32_t step, HWND toolbar, ToolbarRec *rec, UINT message,
                                               WPARAM wParam, LPARAM lParam, const RECT *button,
                                               HMenuItem *item);
PONTAL_API int32_t UIP_win32_DropTargetObject(HWND *window);
PONTAL_API int32_t UIP_win32_InsertToolbarItem(HWND toolbar, int32_t x, int32_t y, const HMenuItem *item);
PONTAL_API void UIP_win32_MarkDropTarget(HWND window, const RECT *rect);
PONTAL_API int32_t UIP_win32_ReorderToolbarItem(HWND toolbar, int32_t x, int32_t y, HMenuItem *item);

/* Owner-draw painting primitives */
PONTAL_API void UIP_win32_CalcLabelRect(HWND window, HDC dc, const char *text, uint32_t flags,
                                        const RECT *box, RECT *out);
PONTAL_API void UIP_win32_DrawLabel(HWND window, HDC dc, const char *text, HANDLE image, RECT *rect,
                                    COLORREF textColour, COLORREF backColour, uint32_t flags,
                                    int32_t backMode, int32_t enableMode);
PONTAL_API BOOL CALLBACK UIP_win32_DrawStateIconProc(HDC dc, LPARAM data, WPARAM wData, int width,
                                                     int height);
PONTAL_API int32_t UIP_win32_GetFrameWidth(HWND window);
PONTAL_API int32_t UIP_win32_GetIconWidth(HICON icon);
PONTAL_API int32_t UIP_win32_GetPanelTitleOffset(HWND window);
PONTAL_API BOOL CALLBACK UIP_win32_GrayStringIconProc(HDC dc, LPARAM data, int count);
PONTAL_API void UIP_win32_Make3DColors(COLORREF colour, COLORREF *out);
PONTAL_API COLORREF UIP_win32_MakeColor(uint8_t red, uint8_t green, uint8_t blue);
PONTAL_API void UIP_win32_PlaceIconAndLabel(HWND window, int32_t textHeight, int32_t imageHeight,
                                            const RECT *box, int32_t *imageTop, RECT *textRect);

/* Property sheets: tab row and shift buttons */
PONTAL_API HWND UIP_win32_CreatePShift(HWND parent, const uint32_t *clientData, int32_t x, int32_t y,
                                       int32_t width, int32_t height, uint32_t unused, NfyProc hook);
PONTAL_API HWND UIP_win32_CreatePTab(HWND parent, const uint32_t *clientData, int32_t x, int32_t y,
                                     int32_t width, int32_t height, NfyProc hook, const char *label);
PONTAL_API void UIP_win32_DrawButtonPressed(HWND button, int32_t pressed);
PONTAL_API LRESULT CALLBACK UIP_win32_PShiftProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
PONTAL_API LRESULT CALLBACK UIP_win32_PTabProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

/* Splitter */
PONTAL_API SplitterExt *UIP_win32_GetSplitterExt(HWND window);
PONTAL_API int32_t UIP_win32_SplitterAdd(HWND splitter, HWND pane, uint32_t side);
PONTAL_API void UIP_win32_SplitterAdjust(HWND splitter);
PONTAL_API void UIP_win32_SplitterMarkPane(HWND window, int32_t on);
PONTAL_API LRESULT CALLBACK UIP_win32_SplitterProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

/* Scroll bar */
PONTAL_API LRESULT CALLBACK UIP_win32_SBarChildProc(HWND child, UINT message, WPARAM wParam, LPARAM lParam);
PONTAL_API LRESULT CALLBACK UIP_win32_SBarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
PONTAL_API int32_t UIP_win32_SBarSetInfo(HWND window, int32_t minimum, int32_t maximum, int32_t position,
                                         int32_t step);

/* Spin box */
PONTAL_API void UIP_win32_SButDrawArrow(HWND arrow, WinInfo *info, int32_t up, int32_t pressed);
PONTAL_API LRESULT CALLBACK UIP_win32_SButEditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam);
PONTAL_API COLORREF UIP_win32_SButFaceColor(void);
PONTAL_API int32_t UIP_win32_SButGetValue(HWND window, int32_t *value, int32_t *valid);
PONTAL_API int32_t UIP_win32_SButLayout(HWND window, WinInfo *info);
PONTAL_API LRESULT CALLBACK UIP_win32_SButProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
PONTAL_API int32_t UIP_win32_SButSetValue(HWND window, int32_t value, int32_t select);
PONTAL_API LRESULT CALLBACK UIP_win32_SButSpinProc(HWND arrow, UINT message, WPARAM wParam, LPARAM lParam);
PONTAL_API int32_t UIP_win32_SButStep(HWND arrow, SpinExt *ext, int32_t up);
PONTAL_API int32_t UIP_win32_SButUpdate(HWND window);

/* Slider */
PONTAL_API int32_t UIP_win32_SetSliderScaleInfo(HWND window, const ScaleInfo *scale);
PONTAL_API LRESULT CALLBACK UIP_win32_SliderProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
PONTAL_API LRESULT CALLBACK UIP_win32_SliderTrackProc(HWND track, UINT message, WPARAM wParam, LPARAM lParam);

/* Scrolled panel */
PONTAL_API LRESULT CALLBACK UIP_win32_SPanelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
PONTAL_API int32_t UIP_win32_SetScrolledPanelRange(HWND window, int32_t hmin, int32_t workWidth, int32_t hpos,
                                                   int32_t vmin, int32_t workHeight, int32_t vpos);

/* Owner-drawn buttons, tabs and menu items */
PONTAL_API HBRUSH UIP_win32_CreateBackBrush(HDC dc, const WinInfo *info);
PONTAL_API int32_t UIP_win32_DrawButtonFace(HWND window, HDC dc, const char *text, HANDLE image,
                                            uint32_t flags, const RECT *rect, COLORREF back, COLORREF fore,
                                            uint32_t unused, uint32_t frameStyle, int32_t enabled,
                                            int32_t pressed);
PONTAL_API int32_t UIP_win32_DrawItem(DRAWITEMSTRUCT *item);
PONTAL_API void UIP_win32_DrawPShift(DRAWITEMSTRUCT *item);
PONTAL_API void UIP_win32_DrawPTab(DRAWITEMSTRUCT *item);
PONTAL_API int32_t UIP_win32_MenuItemOwnerDraw(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

/* Image resource files and resource sources */
PONTAL_API HCURSOR UIP_load_cursor_by_name(const char *name);

/* Text edit */
PONTAL_API HWND UIP_win32_CreateTextEdit(HWND parent, const uint32_t *clientData, int32_t x, int32_t y,
                                         int32_t width, int32_t height, NfyProc hook, const char *text,
                                         uint32_t style);
PONTAL_API int32_t UIP_win32_EnableIme(HWND child, int32_t on);
PONTAL_API LRESULT CALLBACK UIP_win32_TEditClassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
PONTAL_API int32_t UIP_win32_TEditLayout(HWND window);
PONTAL_API int32_t UIP_win32_TEditSetInsertMode(HWND window, int32_t insert);
PONTAL_API LRESULT CALLBACK UIP_win32_TEditSubclassProc(HWND child, UINT message, WPARAM wParam,
                                                        LPARAM lParam);
PONTAL_API int32_t UIP_win32_TEditTextSelect(HWND window, int32_t mode, int32_t start, int32_t end);
PONTAL_API int32_t UIP_win32_TextEnableMenu(HWND window, int32_t enable);

/* Tree view */
PONTAL_API intptr_t UIP_win32_AddTreeItem(HWND container, intptr_t parent, const TreeItemDesc *item,
                                          intptr_t position);
PONTAL_API int32_t UIP_win32_AddTreeviewImage(HWND container, const char *name);
PONTAL_API intptr_t UIP_win32_CopyTreeItem(HWND container, intptr_t item, intptr_t target,
                                           int32_t deleteSource);
PONTAL_API HWND UIP_win32_CreateTreeView(HWND parent, const uint32_t *clientData, int32_t x, int32_t y,
                                         int32_t width, int32_t height, NfyProc hook, int32_t iconSize,
                                         uint32_t options);
PONTAL_API intptr_t UIP_win32_GetTreeItem(HWND container, intptr_t item, int32_t relation);
PONTAL_API int32_t UIP_win32_SetTreeItemCheckState(HWND container, intptr_t item, int32_t state);
PONTAL_API int32_t UIP_win32_SetTreeItemData(HWND container, intptr_t item, const TreeItemDesc *desc);
PONTAL_API LRESULT CALLBACK UIP_win32_TreeSubclassProc(HWND tree, UINT message, WPARAM wParam, LPARAM lParam);
PONTAL_API LRESULT CALLBACK UIP_win32_TreeViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

/* Drawing canvases */
PONTAL_API void UIP_fs_cursor_utility(HWND window, int32_t x, int32_t y, int32_t operation);
PONTAL_END_DECLS

#endif
