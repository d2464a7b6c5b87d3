// The toolkit's start-up wiring, the one file that sees every layer. The
// layers, from the bottom: the public headers (pontal/*.h), db (entities and
// resource files), win32 (the native back end), api (objects, attributes
// and events), draw (drawing, dialogs and services). A layer includes only
// its own headers and those of the layers below it; where a lower layer
// must call a higher one, it calls through a table that the higher layer's
// functions fill here, when the library is loaded:
//
//   1. db <- win32: the native table (DbNativeOps: window-system calls, the
//      back end's services, the event layer's handler clean-up and the
//      look-and-feel preferences) and each kind's generator (DbSetKindGen).
//   2. win32 <- api: event dispatch, objects' attributes and run-time menu
//      trees, the kinds' default procedures and quick help (W32ApiOps).
//   3. win32 and api <- draw: the list box's drawing canvas and the
//      printer's palette (W32DrawOps).
//   4. draw <- start: resource loading, for the customization services'
//      own resource file (DrawStartOps).
//
// Nothing else runs before the wiring: it is a load-time constructor of the
// first priority, so every static object and every caller of the library
// finds the tables filled, as if they were constants.
#include "pontal/start/uistart.h"

#include "platform/wingdi.h"
#include "platform/winuser.h"
#include "pontal/api/defprocs.h"
#include "pontal/api/uievent.h"
#include "pontal/api/uihandler.h"
#include "pontal/api/uiqhelp.h"
#include "pontal/db/database.h"
#include "pontal/db/dbnative.h"
#include "pontal/draw/drawstartops.h"
#include "pontal/uiapi.h"
#include "pontal/uiattr.h"
#include "pontal/uidsp.h"
#include "pontal/uievent.h"
#include "pontal/uihmenu.h"
#include "pontal/uiobject.h"
#include "pontal/win32/lookpref.h"
#include "pontal/win32/w32apiops.h"
#include "pontal/win32/w32attr.h"
#include "pontal/win32/w32cbox.h"
#include "pontal/win32/w32drawops.h"
#include "pontal/win32/w32focus.h"
#include "pontal/win32/w32font.h"
#include "pontal/win32/w32geom.h"
#include "pontal/win32/w32hash.h"
#include "pontal/win32/w32lbox.h"
#include "pontal/win32/w32menu.h"
#include "pontal/win32/w32paint.h"
#include "pontal/win32/w32util.h"
#include "pontal/win32/wgtgen.h"
#include "pontal/win32/wgtlookup.h"
#include "pontal/win32/wininfo.h"
#include "pontal/win32/xcompat.h"

namespace {

// ---- 1. What the entity layer calls in the back end and above it.

// A freed entity takes its handler registrations (and its alarm) with it.
void DeleteEntityHandlers(int32_t env, uint16_t entity) { UIP_DeleteAllEventHandlers(env, entity); }

// The cached look-and-feel preferences, as the value-table set-up reads them.
const void *LookPreferencesRecord() { return ReadLookPreferences(); }

// The font of a named font's row (0 "FONT.DEFAULT" ... 11 "FONT.USERDEF6")
// of such a record; null when not given.
HFONT NamedFontOf(const void *prefs, int32_t row) {
  if (prefs == nullptr || row < 0 || row >= LOOK_ROWS - LOOK_ROW_FONT_DEFAULT) return nullptr;
  return static_cast<const LookPreferences *>(prefs)->row[LOOK_ROW_FONT_DEFAULT + row].font;
}

// Adapters where the entity layer's words are wider or signed: colour
// channels arrive as int32 and are bytes to the back end.
uint32_t InfoKind(const WinInfo *info) { return info != nullptr ? info->kind : 0; }
HFONT InfoFont(const WinInfo *info) { return info != nullptr ? info->font : nullptr; }

HFONT Font(const char *face, int32_t style, int32_t height, int32_t charset, int32_t lastRow) {
  return UIP_win32_GetFont(face, static_cast<uint32_t>(style), height, static_cast<uint32_t>(charset), lastRow);
}

COLORREF Color(int32_t red, int32_t green, int32_t blue) {
  return UIP_win32_MakeColor(static_cast<uint8_t>(red), static_cast<uint8_t>(green), static_cast<uint8_t>(blue));
}

int32_t SetBgColor(HWND window, int32_t red, int32_t green, int32_t blue, int32_t flag) {
  return UIP_win32_SetControlBgColor(window, static_cast<uint8_t>(red), static_cast<uint8_t>(green),
                                     static_cast<uint8_t>(blue), flag);
}

// A toolbar's button tree, destroyed and copied whole.
void DestroyTree(HMenuItem *tree) { UI_uiapi_DestroyHMenuData(&tree); }
HMenuItem *CopyTree(const HMenuItem *tree) { return UI_uiapi_CopyHMenuData(tree, nullptr); }

// The entity layer gives the focus without asking how it went.
void GiveFocus(HWND window) { UIP_win32_GiveFocus(window); }

int32_t GetColors(HWND window, int32_t *fgRed, int32_t *fgGreen, int32_t *fgBlue, int32_t *bgRed, int32_t *bgGreen,
                  int32_t *bgBlue) {
  uint32_t c[6] = {0, 0, 0, 0, 0, 0};
  const int32_t result = UIP_win32_GetControlColors(window, &c[0], &c[1], &c[2], &c[3], &c[4], &c[5]);
  if (result != 0) return result;
  int32_t *out[6] = {fgRed, fgGreen, fgBlue, bgRed, bgGreen, bgBlue};
  for (int i = 0; i < 6; ++i)
    if (out[i] != nullptr) *out[i] = static_cast<int32_t>(c[i]);
  return 0;
}

// The window-system slots are the platform's calls; the look-and-feel,
// portability and native back-end slots are the library's own. The back
// end's slots of controls not built yet stay null; the caller of a null
// slot records it and fails.
constexpr DbNativeOps MakeLibraryOps() {
  DbNativeOps ops{};
  ops.DestroyWindow = DestroyWindow;
  ops.SendMessageA = SendMessageA;
  ops.GetParent = GetParent;
  ops.SetMenu = SetMenu;
  ops.DestroyMenu = DestroyMenu;
  ops.DeleteMenu = DeleteMenu;
  ops.DrawMenuBar = DrawMenuBar;
  ops.LoadCursorA = LoadCursorA;
  ops.GetStockObject = GetStockObject;
  ops.GetDC = GetDC;
  ops.PatBlt = PatBlt;
  ops.ReleaseDC = ReleaseDC;
  ops.UIP_DeleteAllEventHandlers = DeleteEntityHandlers;
  ops.ReadLookPreferences = LookPreferencesRecord;
  ops.LookPreferencesFont = NamedFontOf;
  ops.UIP_wgtgen_Get_Color_Ptr = UIP_wgtgen_Get_Color_Ptr;
  ops.UIP_xcompat_InitLook = UIP_xcompat_InitLook;
  ops.ShowWindow = ShowWindow;
  ops.InvalidateRect = InvalidateRect;
  ops.ClientToScreen = ClientToScreen;
  ops.ScreenToClient = ScreenToClient;
  ops.GetCursorPos = GetCursorPos;
  ops.SelectObject = SelectObject;
  ops.GetTextExtentPoint32A = GetTextExtentPoint32A;
  ops.GetSystemMetrics = GetSystemMetrics;
  ops.UIP_win32_win_info = UIP_win32_win_info;
  ops.WinInfoKind = InfoKind;
  ops.WinInfoFont = InfoFont;
  ops.UIP_win32_GetOS = UIP_win32_GetOS;
  ops.UIP_win32_GetFont = Font;
  ops.UIP_win32_MakeColor = Color;
  ops.UIP_win32_SetControlBgColor = SetBgColor;
  ops.UIP_win32_GetControlColors = GetColors;
  ops.UIP_win32_GetMenuItemHeight = UIP_win32_GetMenuItemHeight;
  ops.UIP_win32_IsFileReadable = UIP_win32_IsFileReadable;
  ops.UIP_win32_IsFileWritable = UIP_win32_IsFileWritable;
  ops.UIP_win32_IsDirectory = UIP_win32_IsDirectory;
  ops.UIP_win32_BackupFile = UIP_win32_BackupFile;
  ops.UIP_win32_GetScreenSize = UIP_win32_GetScreenSize;
  ops.GetMenuItemPosition = GetMenuItemPosition;
  ops.UI_uiapi_DestroyHMenuData = DestroyTree;
  ops.UI_uiapi_CopyHMenuData = CopyTree;
  ops.UIP_win32_GetResBox = UIP_win32_GetResBox;
  ops.UIP_win32_SetResBox = UIP_win32_SetResBox;
  ops.UIP_win32_BringChildToTop = UIP_win32_BringChildToTop;
  ops.UIP_win32_CanTakeFocus = UIP_win32_CanTakeFocus;
  ops.UIP_win32_GiveFocus = GiveFocus;
  ops.UIP_xcompat_PrepareDC = UIP_xcompat_PrepareDC;
  ops.UIP_xcompat_HiliteMenuItem = UIP_xcompat_HiliteMenuItem;
  ops.UIP_win32_LBoxClear = [](WinInfo *info) { UIP_win32_LBoxClear(info); };
  ops.UIP_win32_CBoxClear = [](WinInfo *info) { UIP_win32_CBoxClear(info); };
  ops.UIP_win32_CBoxInsertItem = UIP_win32_CBoxInsertItem;
  ops.UIP_win32_LBoxGoTo = [](WinInfo *info, int32_t row, int32_t column) {
    UIP_win32_LBoxGoTo(info, row, column);
  };
  ops.UIP_win32_LBoxCurReplace = [](WinInfo *info, const char *text, uintptr_t data, uintptr_t notify) {
    UIP_win32_LBoxCurReplace(info, text, data, notify != 0 ? 1 : 0);
  };
  ops.UIP_win32_LBoxCurSelect = [](WinInfo *info, int32_t on) { UIP_win32_LBoxCurSelect(info, on); };
  ops.UIP_win32_LBoxUpdateVertScroll = [](WinInfo *info, int32_t reset) {
    UIP_win32_LBoxUpdateVertScroll(info, reset);
  };
  return ops;
}

const DbNativeOps kLibraryOps = MakeLibraryOps();

// ---- 2. What the back end calls in the object interface.

constexpr W32ApiOps MakeApiOps() {
  W32ApiOps ops{};
  ops.SetKeyRedirectWindow = UIP_uiapi_SetKeyRedirectWindow;
  ops.ActivateMenuItem = UIP_ActivateMenuItem;
  ops.CallInPlaceEditHandler = UIP_CallInPlaceEditHandler;
  ops.CallSplitterHandler = UIP_CallSplitterHandler;
  ops.CallToolbarHandler = UIP_CallToolbarHandler;
  ops.CallTreeViewHandler = UIP_CallTreeViewHandler;
  ops.PropertyPageToggle = PropertyPageToggle;
  ops.EventUpdate = UI_uiapi_EventUpdate;
  ops.Beep = UI_uiapi_Beep;
  ops.VaSetValues = UI_uiapi_VaSetValues;
  ops.VaGetValues = UI_uiapi_VaGetValues;
  ops.SetEnabled = SetEnabled;
  ops.SetVisibility = SetVisibility;
  ops.SetBColorRGB = UIP_SetBColorRGB;
  ops.CenterWindow = UIP_CenterWindow;
  ops.GetHMenuData = UI_uiapi_GetHMenuData;
  ops.CopyHMenuData = UI_uiapi_CopyHMenuData;
  ops.DestroyHMenuData = UI_uiapi_DestroyHMenuData;
  ops.AddHMenuItem = UI_uiapi_AddHMenuItem;
  ops.DeleteHMenuItem = UI_uiapi_DeleteHMenuItem;
  ops.ActivateQuickHelpMap = UIP_uiapi_ActivateQuickHelpMap;
  ops.HideQuickHelp = UIP_uiapi_HideQuickHelp;
  ops.winNfy = ExecWinNfy;
  ops.panelNfy = ExecPanelNfy;
  ops.spanlNfy = ExecSPanlNfy;
  ops.drawAreaNfy = ExecDrawAreaNfy;
  ops.puMenuNfy = ExecPUMenuNfy;
  ops.treeViewNfy = ExecTreeViewNfy;
  ops.splitterNfy = ExecSplitterNfy;
  ops.dockServerNfy = ExecDockServerNfy;
  ops.toolbarNfy = ExecToolbarNfy;
  ops.tButNfy = ExecTButNfy;
  ops.propertyPageNfy = ExecPropertyPageNfy;
  ops.propertyPageTabNfy = ExecPropertyPageTabNfy;
  ops.propertyPageShiftNfy = ExecPropertyPageShiftNfy;
  ops.tAreaNfy = ExecTAreaNfy;
  ops.tEdNfy = ExecTEdNfy;
  ops.inPlaceTEdNfy = ExecInPlaceTEdNfy;
  ops.lBoxNfy = ExecLBoxNfy;
  ops.cBoxNfy = ExecCBoxNfy;
  ops.sliderNfy = ExecSliderNfy;
  ops.iAreaNfy = ExecIAreaNfy;
  ops.scrollBarNfy = ExecScrollBarNfy;
  return ops;
}

const W32ApiOps kApiOps = MakeApiOps();

// ---- 3. What the back end and the object interface call in the drawing
// layer.

constexpr W32DrawOps MakeDrawOps() {
  W32DrawOps ops{};
  ops.CreateAttributePacketEx = UI_uidsp_CreateAttributePacketEx;
  ops.DestroyAttributePacket = UI_uidsp_DestroyAttributePacket;
  ops.OpenDrawingCanvas = UI_uidsp_OpenDrawingCanvas;
  ops.CloseDrawingCanvas = UI_uidsp_CloseDrawingCanvas;
  ops.GetMSWPalette = UI_uidsp_GetMSWPalette;
  return ops;
}

const W32DrawOps kDrawOps = MakeDrawOps();

// ---- 4. What the drawing layer calls in start-up.

constexpr DrawStartOps MakeStartOps() {
  DrawStartOps ops{};
  ops.LoadResourceFile = UI_uiapi_LoadResourceFile;
  return ops;
}

const DrawStartOps kStartOps = MakeStartOps();

__attribute__((constructor(101))) void WireAtLoad() { UIP_StartWire(); }

}  // namespace

void UIP_StartWire(void) {
  DbRegisterNativeOps(&kLibraryOps);
  UIP_wgtgen_RegisterGenerators();
  W32RegisterApiOps(&kApiOps);
  W32RegisterDrawOps(&kDrawOps);
  DrawRegisterStartOps(&kStartOps);
}
