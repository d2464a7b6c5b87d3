/* HTML Help under the system's names. This system has no HTML Help control:
 * HtmlHelpA stands for the loader that finds it. It looks for the control
 * "hhctrl.ocx" where LoadLibraryA looks for plug-ins (the plug-in folder
 * only) and hands each call to that module's entry "HtmlHelpA"; without the
 * module every call answers null and nothing is shown.
 *
 * DllGetVersion is the entry through which a module reports its version
 * (the shell's browser control "shdocvw.dll" among them); its record is
 * DLLVERSIONINFO, 20 bytes. */
#ifndef PLATFORM_HTMLHELP_H
#define PLATFORM_HTMLHELP_H

#include "platform/winbase.h"
#include "platform/winuser.h"

/* Commands. */
#define HH_DISPLAY_TOPIC 0x0000
#define HH_DISPLAY_INDEX 0x0002
#define HH_SET_WIN_TYPE 0x0004
#define HH_GET_WIN_TYPE 0x0005
#define HH_HELP_CONTEXT 0x000F
#define HH_TP_HELP_CONTEXTMENU 0x0010
#define HH_CLOSE_ALL 0x0012

/* Window properties of a window type. */
#define HHWIN_PROP_USER_POS 0x00040000

#define HH_MAX_TABS 19

/* A window type: how the viewer's window for a help file looks. */
typedef struct tagHH_WINTYPE {
  int cbStruct;
  BOOL fUniCodeStrings;
  LPCSTR pszType;
  DWORD fsValidMembers;
  DWORD fsWinProperties;
  LPCSTR pszCaption;
  DWORD dwStyles;
  DWORD dwExStyles;
  RECT rcWindowPos;
  int nShowState;
  HWND hwndHelp;
  HWND hwndCaller;
  void *paInfoTypes;
  HWND hwndToolBar;
  HWND hwndNavigation;
  HWND hwndHTML;
  int iNavWidth;
  RECT rcHTML;
  LPCSTR pszToc;
  LPCSTR pszIndex;
  LPCSTR pszFile;
  LPCSTR pszHome;
  DWORD fsToolBarFlags;
  BOOL fNotExpanded;
  int curNavType;
  int tabpos;
  int idNotify;
  BYTE tabOrder[HH_MAX_TABS + 1];
  int cHistory;
  LPCSTR pszJump1;
  LPCSTR pszJump2;
  LPCSTR pszUrlJump1;
  LPCSTR pszUrlJump2;
  RECT rcMinSize;
  int cbInfoTypes;
  LPCSTR pszCustomTabs;
} HH_WINTYPE;

typedef struct _DllVersionInfo {
  DWORD cbSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformID;
} DLLVERSIONINFO;

/* The entry a module reports its version through: 0 (S_OK) when it filled
 * the record. */
typedef LONG(CALLBACK *DLLGETVERSIONPROC)(DLLVERSIONINFO *info);

/* The entry of HtmlHelpA's module, called with HtmlHelpA's arguments. */
typedef HWND(WINAPI *HTMLHELPPROC)(HWND caller, LPCSTR file, UINT command, DWORD_PTR data);

/* The control's answer, or null when no control is present. */
PLATFORM_API HWND HtmlHelpA(HWND caller, LPCSTR file, UINT command, DWORD_PTR data);

#endif
