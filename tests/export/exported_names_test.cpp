// The toolkit library seen as a program sees it: its interface functions are
// found by name, its internals are not.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <memory>

namespace {

struct LibraryCloser {
  void operator()(void *handle) const { dlclose(handle); }
};

std::unique_ptr<void, LibraryCloser> open_toolkit() {
  return std::unique_ptr<void, LibraryCloser>(dlopen(PONTAL_LIBRARY, RTLD_NOW | RTLD_LOCAL));
}

}  // namespace

TEST(ExportedNames, InterfaceFunctionsAreFoundByName) {
  auto lib = open_toolkit();
  ASSERT_NE(lib, nullptr) << dlerror();
  for (const char *name : {
           "UI_uiapi_CheckVersion",
           // heap, arrays, hash table
           "UI_HeapAlloc", "UI_HeapReAlloc", "UI_HeapFree", "HeapStrdup", "Array_New", "Array_Dispose",
           "Array_Add", "Array_Remove", "Array_ReAddAt", "Array_Clone", "Array_GetElemAt", "Array_GetFirst",
           "Array_GetLast", "Array_GetNext", "Array_GetPrev", "Array_GetLen", "UI_hash_add_value",
           "UI_hash_get_value", "UI_hash_delete_value", "UI_hash_print_stats",
           // errors
           "UIT_error_StartRecordingErrors", "UIT_error_EndRecordingErrors", "UIT_error_ClearErrors",
           "UIT_error_QueryErrors", "UIT_error_GetErrors",
           // entity database
           "UIP_DbInitialize", "UIP_GetEntdb", "DbLogEntity", "DbLinkEnt", "DbUnlinkEnt", "DbReLogEntity",
           "DbDelAny", "DbFreeAny", "DbGenAny", "DbCopyAny", "DbPrtAny", "UIP_DbOptimizeFreeList",
           "UIP_DbDelete",
           // strings
           "DbLogString", "DbUnlinkString", "DbReLogString", "DbUnlinkAllStrings", "DbUnlinkAllUserStrings",
           "DbPrtStringDB", "UIP_FindStringById", "UI_uiapi_FindStringById", "UI_uiapi_Isalpha",
           "UI_uiapi_Isalnum", "UI_uiapi_Isdigit", "UI_uiapi_Isxdigit", "UI_uiapi_Isspace", "UI_uiapi_Iscntrl",
           "UI_uiapi_Toupper", "UI_uiapi_Tolower", "UI_uiapi_Strupr", "UI_uiapi_Strlwr", "UI_uiapi_Strlen",
           "UI_uiapi_Strcpy", "UI_uiapi_Strncpy", "UI_uiapi_Strcat", "UI_uiapi_Strncat", "UI_uiapi_Strcmp",
           "UI_uiapi_Strncmp", "UI_uiapi_Stricmp", "UI_uiapi_Strnicmp", "UI_uiapi_Atoi", "UI_uiapi_Itoa",
           "UI_uiapi_Strstr", "UI_uiapi_Strtok",
           // key elements and resource files
           "DbLogKyElt", "DbUnlinkKyElt", "DbUnlinkAllKyElts", "DbLogResFile", "DbUnlinkResFile",
           "DbUnlinkAllResFiles", "DbSetResFileDate", "UI_uiapi_GetResFileLanguage",
           // tab order
           "DbDeleteTabTraversal", "UIP_GetTabPos", "UI_uiapi_ChangeTabPosition",
           // start-up, loading and unloading
           "UI_uiapi_InitEnv", "UIP_InitEnv", "UI_uiapi_ExitEnv", "UI_uiapi_SetAutoScale", "UI_uiapi_GetAutoScale",
           "UI_uiapi_SetDefaultsFileName", "UI_uiapi_GetDefaultsFileName", "UI_uiapi_LoadResourceFile",
           "UIP_LoadResourceFile", "UI_uiapi_UnloadResourceFile", "UIP_UnloadResourceFile",
           "UI_uiapi_ReadResourceFileType", "UIP_ReadResourceFileType", "UI_uiapi_OIT_Work_Around",
           "UI_uiapi_FileBackup", "UI_uiapi_GetIconSize",
           // search path and language
           "UI_uiapi_SetResourceSearchPath", "UI_uiapi_GetResourceSearchPath", "UIP_GetLanguage",
           "UIP_FindFileOnPath", "UIP_ExpandSearchPath", "UI_uiapi_GetLanguageList", "UI_uiapi_FreeLanguageList",
           "UI_uiapi_GetLanguagePath", "UIP_GetLangInfo", "UIP_GetLanguageCode", "UIP_GetCodePageClass",
           "UIP_IsDBCSLeadByte", "UIP_IsDBCSCodePage", "UIP_StrRemoveChar", "UIP_StrUpperDBCS",
           // tokenizer and byte order
           "UIP_Parse", "UIP_GetParseBuffer", "UIP_InitByteOrder", "UIP_GetBigEndianShort",
           "UIP_GetLittleEndianShort", "UIP_GetBigEndianLong", "UIP_GetLittleEndianLong",
           // resource vocabulary, text resource and string files
           "GetDefaultWgtRes", "LookupEntityTypeByName", "EntityTypeKeyword", "EntityKeyword",
           "LookupKeywordByName", "LookupKeywordByCode", "TokenToEntityType", "ReadResourceFile",
           "ReadResourceFileBinary", "ReadStringFile", "ReadResedResourceFile", "WriteStringFile",
           "RemoveSuffix", "UIP_BaseName", "WriteResourceFile",
           // deep copies, lists from sets, tab geometry, focus and window utilities
           "TravWindow", "TravPanel", "TravSPanl", "TravPropertySheet", "TravPropertyPage", "TravMenuItem",
           "FillCBoxFromSet", "FillLBoxFromSet", "UIP_get_ptab_extents", "CalcPropertyPageTabResbox",
           "EnlargeActivePropertyPageTab", "MoveSeamWgt", "GetPropertyPageBgColor", "GetPropertySheetBgColor",
           "UIP_FindFirstFocusable", "UIP_SetFocus", "UIP_ConvertRelativePt", "UIP_RectToClient",
           "UIP_GetPopupMenuPos",
           // event loop, handlers, input utilities, help contexts
           "UI_uiapi_EventHandler", "UI_uiapi_EventUpdate", "Event_Main_Loop",
           "UI_uiapi_SetEventFilterProc", "UI_uiapi_SetIgnoreEventsFlag", "UI_uiapi_SetMDITrackingFlag",
           "UIP_uiapi_push_global_event", "UIP_uiapi_pop_global_event", "UIP_queue_event", "UIP_dequeue_event",
           "UIP_FillEventRecord", "UIP_dispatch_message", "UIP_win32_modal_event_loop",
           "UIP_uiapi_SetKeyRedirectWindow", "UIP_uiapi_push_modality", "UIP_uiapi_pop_modality",
           "UIP_uiapi_is_ignore_events_on", "UIP_uiapi_is_mdi_tracking_on", "UI_uiapi_RegisterEventHandler",
           "UIP_RegisterEventHandler", "UI_uiapi_UnregisterEventHandler", "UIP_UnregisterEventHandler",
           "UI_uiutl_GetCallbackStructure", "UIP_GetCallbackStructure", "UI_uiutl_DeleteAllEventHandlers",
           "UIP_DeleteAllEventHandlers", "UI_uiapi_RegisterEvAlarm", "UIP_RegisterEvAlarm",
           "UI_uiapi_RegisterSysAlarm", "UI_uiapi_RegisterIdleHandler", "UI_uiapi_UnregisterIdleHandler",
           "UIP_run_idle_handlers", "UI_uiapi_RegisterX11InputHandler", "UI_uiapi_UnregisterX11InputHandler",
           "UI_uiapi_SendUserEvent", "UI_uiapi_PostUserEvent", "UI_uiapi_EventPeek", "UIP_win32_ReturnCurKey",
           "UI_uiapi_SetHelpContext", "UI_uiapi_GetHelpContext", "UIP_uiapi_PushHelpContext",
           "UIP_uiapi_PopHelpContext", "UIP_win32_AccelTranslateMessage", "UIP_win32_MDITranslateAccel",
           "UIP_win32_GetModifierState", "UIP_xcompat_Flush",
           // native back end: records, protocol, attributes, utilities, painting, portability
           "UIP_win32_HashInit", "UIP_win32_HashFree", "UIP_win32_HashAdd", "UIP_win32_HashFind",
           "UIP_win32_HashRemove", "UIP_win32_HashDump", "UIP_win32_create_win_info", "UIP_win32_win_info",
           "UIP_win32_free_win_info", "UIP_win32_GetClientData", "UIP_win32_GetOwnerWindow",
           "UIP_win32_GetOwnerMenu", "UIP_win32_CommonHandler",
           "UIP_win32_GetLastPaintRect", "UIP_win32_SetControlFgColor", "UIP_win32_SetControlBgColor",
           "UIP_win32_GetControlColors", "UIP_win32_SetFrameStyle", "UIP_win32_SetPattern",
           "UIP_win32_SetJustification", "UIP_win32_SetIcon", "UIP_win32_SetCursor", "UIP_win32_SetControlFont",
           "UIP_win32_UpdateCursor", "UIP_win32_GetOrigProc", "UIP_win32_SBarSetInfo",
           "UIP_win32_SetScrolledPanelRange", "UIP_release_backing_store", "UIP_generate_backing_store",
           "UIP_set_backing_store", "UIP_get_backing_store", "UIP_paint_backing_store", "UIP_win32_GetOS",
           "UIP_win32_CreateFont", "UIP_win32_GetFont", "UIP_win32_GetDefaultFont", "UIP_win32_StartTimer",
           "UIP_win32_StripMnemonic", "UIP_win32_GetMnemonicChar", "UIP_win32_BackupFile",
           "UIP_win32_MessageToButton", "UIP_win32_IsAltCodeEntry", "UIP_win32_MakeColor",
           "UIP_win32_Make3DColors", "UIP_win32_DrawFrame", "UIP_win32_DrawLabel", "UIP_win32_CreateBackBrush",
           "UIP_win32_DrawItem", "UIP_win32_DrawButtonFace", "UIP_win32_MenuItemOwnerDraw",
           "UIP_win32_IsLookRevision", "UIP_win32_load_resource", "UIP_win32_SetIconSize",
           "UIP_xcompat_CreateMonoBitmap", "UIP_xcompat_HiliteMenuItem", "UIP_xcompat_SkipChild",
           "UI_SetErrorHandler", "GetLookPreferences",
           // attributes and objects
           "UI_uiapi_SetValues", "UI_uiapi_GetValues", "UI_uiapi_VaSetValues", "UI_uiapi_VaGetValues",
           "UI_uiapi_SetArg", "UIP_AttributeSwitch", "UI_uiapi_GetTextWidth", "SetVisibility", "GetVisibility",
           "SetColor", "GetResbox", "SetResbox", "SetLabel", "GetLabel", "GetTextValue", "UIP_SetBColorRGB",
           "GetQVMenuMessageData", "SetLBoxColWidth", "UI_uiapi_InitWindow", "UIP_InitWindow", "UI_uiapi_MapObject",
           "UI_uiapi_UnmapObject", "UI_uiapi_UninitWindow", "UI_uiapi_WinSetParent", "UI_uiapi_DupObject",
           "UI_uiapi_DeleteObject", "UI_uiapi_UpdateObject", "UI_uiapi_CenterWindow", "UIP_CenterWindow",
           "UI_uiapi_ObjectBringToFront", "UI_uiapi_FindWinById", "UI_uiapi_FindObjectByWin", "UI_uiapi_GetNextObject",
           "UI_uiapi_GetNextCtrl", "UI_uiapi_GetObjectType", "UI_uiapi_EnumWindowObjects", "UIP_EnumMenu",
           "UI_uiapi_FindSelectedRadioObject", "UI_uiapi_ObjectGainFocus", "UI_uiapi_SetPropertyPage",
           "UI_uiapi_TranslatePosition", "UI_uiapi_WindowConfigure", "UI_uiapi_RectInval", "UI_uiapi_ObjectInval",
           "UI_uiapi_TextSelect", "UI_uiapi_GetScreenResolution", "UI_uiapi_Beep",
           // native back end: windows, MDI, geometry, modality, accelerators, buttons, panels, focus
           "UIP_win32_CreateWindow", "UIP_win32_WindowProc", "UIP_win32_GetTabletButtonMap",
           "UIP_win32_CreateMDIClient",
           "UIP_win32_MDIClientProc", "UIP_win32_MDIRegister", "UIP_win32_MDIUnregister", "UIP_win32_MDIFindClient",
           "UIP_win32_MDIGetState", "UIP_win32_MDISetState", "UIP_win32_MDITile", "UIP_win32_MDICascade",
           "UIP_win32_MDIArrangeIcons", "UIP_win32_MDIArrangeWithFrames", "UIP_win32_GetRestoreRectangle",
           "UIP_win32_SetRestoreRectangle", "UIP_win32_SetZoomedResBox", "UIP_win32_SetResizeFlags",
           "UIP_win32_GetResizeFlags", "UIP_win32_RelayoutChild", "UIP_win32_ApplyPending", "UIP_win32_ShowChildren",
           "UIP_win32_NotifyRelayout", "UIP_win32_ApplyResizeFlags", "UIP_win32_GetResBox", "UIP_win32_SetResBox",
           "UIP_win32_SetClientSize", "UIP_win32_GetClientArea", "UIP_win32_GetScreenRect",
           "UIP_win32_GetClientOffset", "UIP_win32_InvalidateRect", "UIP_win32_UpdateObject",
           "UIP_win32_BringChildToTop", "UIP_win32_ForceResize", "UIP_win32_PushModal", "UIP_win32_PopModal",
           "UIP_win32_GetModalWindow", "UIP_win32_IsModalWindow", "UIP_win32_IsModalDisabled", "UIP_win32_AccelAdd",
           "UIP_win32_MnemonicAccelAdd", "UIP_win32_AccelSetParent", "UIP_win32_AccelDeleteClient",
           "UIP_win32_AccelGetMnemonicChar", "UIP_win32_CreateTButton", "UIP_win32_TButProc",
           "UIP_win32_TButSetState", "UIP_win32_TButGetState", "UIP_win32_SetRadio", "UIP_win32_FindSelectedRadio",
           "UIP_win32_SetDefaultButton", "UIP_win32_SetCancelButton", "UIP_win32_ReleaseButtonCapture",
           "UIP_win32_CreatePanel", "UIP_win32_PanelProc", "UIP_win32_CreateTArea", "UIP_win32_TAreaProc",
           "UIP_win32_SetEnabled", "UIP_win32_EnableChildren", "UIP_win32_HasFocusWithin", "UIP_win32_CanTakeFocus",
           "UIP_win32_FindNextFocusable", "UIP_win32_FocusNext", "UIP_win32_NextRadio", "UIP_win32_IsRadio",
           "UIP_win32_IsRadioChecked", "UIP_win32_IsActiveRadio", "UIP_win32_GiveFocus",
           "UIP_win32_ClearSavedFocus", "UIP_win32_ActivateWindow", "UIP_win32_FocusWindow", "SetEnabledResource",
           "UIP_win32_LBoxUsedRows", "UIP_win32_LBoxUpdate", "UIP_win32_SButUpdate", "UIP_PTabRePosition",
           "UIP_win32_AdjustDockNeighbours", "UIP_uiapi_ActivateQuickHelpMap",
           // image sources, look-and-feel preferences, text edits
           "UIP_win32_load_resource_file", "UIP_win32_free_resource_file",
           "UIP_load_cursor_by_name", "UIP_win32_GetRsrcList", "UIP_win32_FreeRsrcList",
           "UIP_w32_manage_win_resources", "UIP_win32_ReadIconArchive",
           "ReadLookPreferences", "UIP_win32_CreateTextEdit", "UIP_win32_TEditClassProc",
           "UIP_win32_TEditSubclassProc", "UIP_win32_TEditTextLength", "UIP_win32_TEditGetText",
           "UIP_win32_TEditSetText", "UIP_win32_TEditGetCursorPos", "UIP_win32_TEditSetCursorPos",
           "UIP_win32_TEditSetMaxLength", "UIP_win32_TEditTextSelect", "UIP_win32_TEditGetStyle",
           "UIP_win32_TEditSetStyle", "UIP_win32_TEditExtendedOpt", "UIP_win32_TEditSetInsertMode",
           "UIP_win32_TEditGetInsertMode", "UIP_win32_TextEnableMenu", "UIP_win32_TEditLayout",
           "UIP_win32_EnterKeyEvent", "UIP_win32_LeaveKeyEvent", "UIP_win32_EditKeyFilter", "UIP_win32_EnableIme",
           // notify procedures, window close, menus, property pages, relays, input utilities, help keys
           "ExecWinNfy", "ExecPanelNfy", "ExecSPanlNfy", "ExecDrawAreaNfy", "ExecPUMenuNfy", "ExecTreeViewNfy",
           "ExecSplitterNfy", "ExecDockServerNfy", "ExecToolbarNfy", "ExecTButNfy", "ExecPropertyPageNfy",
           "ExecPropertyPageTabNfy", "ExecPropertyPageShiftNfy", "ExecTAreaNfy", "ExecTEdNfy", "ExecInPlaceTEdNfy",
           "ExecLBoxNfy", "ExecCBoxNfy", "ExecSliderNfy", "ExecIAreaNfy", "ExecScrollBarNfy", "UIP_PreNotify",
           "UIP_PostNotify", "UIP_CheckHelpKey", "UIP_CallWindowHandler", "UIP_CallKeyHandler",
           "UIP_SetPointerFields", "UIP_CallExposeHandler", "UIP_CloseOwnedWindows", "UIP_CallNonClientHandler",
           "UIP_CallMenuFocusHandler", "UIP_MenuCommand", "UIP_ActivateMenuItem", "UIP_MarkHMenuPath",
           "MenuOpenProcess", "UIP_ReplayButtonRelease", "PropertyPageToggle", "UIP_QVItemToggle",
           "UIP_CallInPlaceEditHandler", "UIP_CallTreeViewHandler", "UIP_CallToolbarHandler",
           "UIP_CallSplitterHandler", "UIP_CallHelpHandler", "UIP_CallEnterLeaveHandler",
           "UI_uiapi_GetCursorPosition", "UI_uiapi_SetCapture", "UIP_SetCapture", "UI_uiapi_ReleaseCapture",
           "UIP_GetCapture", "UI_uiapi_SendObjectActivate", "UI_uiapi_Drag_Process", "UIP_fs_cursor_utility",
           "UI_uiapi_SetHelpValidateCallback", "UI_uiapi_GetHelpValidateCallbacks",
           "UI_uiapi_SetHelpValidateCallbacks", "UIP_uiapi_ValidateHelp", "UIP_uiapi_HideQuickHelp",
           "UIP_uiapi_QuickHelpActive",
           // tree views
           "UI_uiapi_CreateTreeview", "UI_uiapi_AddTreeItem", "UI_uiapi_CopyTreeItem", "UI_uiapi_DeleteTreeItem",
           "UI_uiapi_GetTreeItem", "UI_uiapi_GetTreeItemFromPos", "UI_uiapi_GetTreeItemData",
           "UI_uiapi_SetTreeItemData", "UI_uiapi_EditTreeItemLabel", "UI_uiapi_GetTreeItemCheckState",
           "UI_uiapi_SetTreeItemCheckState", "UI_uiapi_AddTreeviewImage", "UIP_win32_CreateTreeView",
           "UIP_win32_TreeViewProc", "UIP_win32_TreeSubclassProc", "UIP_win32_AddTreeItem",
           // toolbar dialogs and the store
           "UI_uiapi_ToolbarManager", "UI_uiapi_CustomizationManager", "UIP_AddManagedToolbar",
           "UIP_GetToolbarManagerOptions", "UI_uiapi_PersistOpen", "UI_uiapi_PersistGet", "UI_uiapi_PersistPut",
           "UI_uiapi_PersistClose"}) {
    EXPECT_NE(dlsym(lib.get(), name), nullptr) << name;
  }
}

TEST(ExportedNames, InternalHelpersAreHidden) {
  auto lib = open_toolkit();
  ASSERT_NE(lib, nullptr) << dlerror();
  for (const char *name : {"AddErrors", "NextFreeEnt", "AllocEntDB", "LookupStringById",
                           "BuildLinearTabList", "DbKindOps", "_Z9DbKindOpss",
                           "_Z14UIP_ShowStatusPKc", "_Z17ParseResourceTexti", "UIP_FireEventHandler",
                           "UIP_CurrentEventFrame", "UIP_SetEventAllocator", "UIP_win32_StrLen",
                           "UIP_win32_CopyString", "UIP_win32_RunWindowProc", "DbSetInternalCopy",
                           "UIP_win32_ToolbarProc", "UIP_xcompat_WindowGenerated"}) {
    EXPECT_EQ(dlsym(lib.get(), name), nullptr) << name;
  }
}

TEST(ExportedNames, VersionTextThroughTheLoadedLibrary) {
  auto lib = open_toolkit();
  ASSERT_NE(lib, nullptr) << dlerror();
  using CheckVersion = int32_t (*)(const char **);
  auto check = reinterpret_cast<CheckVersion>(dlsym(lib.get(), "UI_uiapi_CheckVersion"));
  ASSERT_NE(check, nullptr);
  const char *text = nullptr;
  EXPECT_EQ(check(&text), 0);
  EXPECT_STREQ(text, "PONTAL Version 3.1");
  EXPECT_EQ(check(nullptr), -1);
}
