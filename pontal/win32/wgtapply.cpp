// The resource appliers (see wgtapply.h).
#include "pontal/win32/wgtapply.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "platform/wingdi.h"
#include "pontal/db/aeutils.h"
#include "pontal/db/errordb.h"
#include "pontal/db/kyeltdb.h"
#include "pontal/db/resvals.h"
#include "pontal/db/tabgeom.h"
#include "pontal/db/wgtrecs.h"
#include "pontal/db/wgtutil.h"
#include "pontal/uiobject.h"
#include "pontal/win32/lookpref.h"
#include "pontal/win32/w32accel.h"
#include "pontal/win32/w32apiops.h"
#include "pontal/win32/w32attr.h"
#include "pontal/win32/w32cbox.h"
#include "pontal/win32/w32dock.h"
#include "pontal/win32/w32focus.h"
#include "pontal/win32/w32font.h"
#include "pontal/win32/w32geom.h"
#include "pontal/win32/w32hash.h"
#include "pontal/win32/w32lbox.h"
#include "pontal/win32/w32menu.h"
#include "pontal/win32/w32ptab.h"
#include "pontal/win32/w32rsrc.h"
#include "pontal/win32/w32sbut.h"
#include "pontal/win32/w32slider.h"
#include "pontal/win32/w32tbar.h"
#include "pontal/win32/w32tbut.h"
#include "pontal/win32/w32tedit.h"
#include "pontal/win32/w32util.h"
#include "pontal/win32/wgtgen.h"
#include "pontal/win32/wgtlookup.h"
#include "pontal/win32/wininfo.h"
#include "pontal/win32/xcompat.h"

namespace {

constexpr char kUnit[] = "wgtres";
constexpr int32_t kNamedFonts = 12;

// Menu entries hold menu handles, never windows.
bool IsMenuKind(EntType kind) {
  return kind == KIND_SET || kind == KIND_MENUROOT || kind == KIND_MENUITEM || kind == KIND_MSEP;
}

// The record and native window of an entity whose native window is a window;
// a null window for slot 0, no record, no window or a menu entry.
struct Target {
  WgtRecord *rec = nullptr;
  HWND window = nullptr;
  EntType kind = 0;
};

Target TargetOf(int32_t env, Entno slot) {
  Target t;
  if (slot == 0) return t;
  t.rec = DbRecord(env, slot);
  if (t.rec == nullptr) return t;
  t.kind = DbKind(env, slot);
  if (!IsMenuKind(t.kind)) t.window = static_cast<HWND>(t.rec->handle);
  return t;
}

template <typename Rec>
Rec &As(const Target &t) {
  return *KindRecord<Rec>(t.rec);
}

const ResVal *ColourRow(int32_t env, int32_t index) { return UIP_wgtgen_Row(env, RESVALS_COLOURS, index); }

int32_t SetRgb(HWND window, int32_t which, uint8_t r, uint8_t g, uint8_t b, int32_t flag) {
  return which == UIP_APPLY_FG ? UIP_win32_SetControlFgColor(window, r, g, b, flag)
                               : UIP_win32_SetControlBgColor(window, r, g, b, flag);
}

// The system colour a kind takes when neither it nor its look-and-feel row
// gives one.
int SystemColourIndex(int32_t env, Entno slot, EntType kind, int32_t which) {
  if (which == UIP_APPLY_FG) {
    switch (kind) {
      case KIND_WINDOW:
      case KIND_MENUROOT:
      case KIND_MENUITEM:
      case KIND_PROPERTYPAGESHIFT:
        return COLOR_WINDOWTEXT;
      default:
        return (kind >= KIND_PANEL && kind <= KIND_TOOLBAR) ? COLOR_BTNTEXT : COLOR_WINDOWTEXT;
    }
  }
  switch (kind) {
    case KIND_WINDOW:
    case KIND_PANEL:
    case KIND_QVMENUAREA:
    case KIND_QVMENUITEM:
    case KIND_PROPERTYSHEET:
    case KIND_PROPERTYPAGE:
    case KIND_PROPERTYPAGETAB:
    case KIND_TEXTBUTTON:
    case KIND_TEXTAREA:
    case KIND_ICONAREA:
    case KIND_DRAWAREA:
    case KIND_PUMENU:
    case KIND_TREEVIEW:
    case KIND_SPLITTER:
    case KIND_DOCKSERVER:
    case KIND_TOOLBAR:
      return COLOR_BTNFACE;
    case KIND_SPANL:
      return IsSPanlMDIContainer(env, slot) != 0 ? COLOR_APPWORKSPACE : COLOR_BTNFACE;
    case KIND_SCROLLBAR:
    case KIND_SLIDER:
      return COLOR_SCROLLBAR;
    default:
      return COLOR_WINDOW;  // text edits, list boxes, choice boxes and the rest
  }
}

// Kinds whose look-and-feel row gives a font (tabs and scroll bars take
// only its colours).
bool HasLookFont(EntType kind) {
  return kind != KIND_PROPERTYPAGETAB && kind != KIND_SCROLLBAR && UIP_wgtgen_LookRow(kind) >= 0;
}

const LookPreferenceRow *LookRowOf(EntType kind) {
  const int32_t row = UIP_wgtgen_LookRow(kind);
  const LookPreferences *prefs = row >= 0 ? GetLookPreferences() : nullptr;
  return prefs != nullptr ? &prefs->row[row] : nullptr;
}

HFONT NamedFont(int32_t env, int32_t index) {
  const ResVal *row = UIP_wgtgen_Row(env, RESVALS_FONTS, index);
  return row != nullptr ? reinterpret_cast<HFONT>(row->object) : nullptr;
}

HCURSOR ArrowCursor() {
  if (HCURSOR arrow = UIP_wgtgen_Get_Cursor_Ptr(-1)) return arrow;
  // The built-in cursors are loaded with the first resource file; before it
  // the arrow is the system's.
  return LoadCursorA(nullptr, IDC_ARROW);
}

// Copies text without its leading blanks into out (size bytes).
const char *SkipBlanks(const char *text) {
  while (*text == ' ' || *text == '\t') ++text;
  return text;
}

struct CharsetName {
  const char *name;
  uint32_t value;
};

constexpr CharsetName kCharsets[] = {
    {"ANSI_CHARSET", 0},        {"SYMBOL_CHARSET", 2},       {"SHIFTJIS_CHARSET", 128},
    {"HANGEUL_CHARSET", 129},   {"GB2312_CHARSET", 134},     {"CHINESEBIG5_CHARSET", 136},
    {"OEM_CHARSET", 255},       {"JOHAB_CHARSET", 130},      {"HEBREW_CHARSET", 177},
    {"ARABIC_CHARSET", 178},    {"GREEK_CHARSET", 161},      {"TURKISH_CHARSET", 162},
    {"THAI_CHARSET", 222},      {"EASTEUROPE_CHARSET", 238}, {"RUSSIAN_CHARSET", 204},
    {"MAC_CHARSET", 77},        {"BALTIC_CHARSET", 186},
};

void UpperCase(char *text) {
  for (; *text != '\0'; ++text) *text = static_cast<char>(std::toupper(static_cast<unsigned char>(*text)));
}

int32_t SetWindowFont(HWND window, HFONT font) { return UIP_win32_SetControlFont(window, font); }

// The pen a kind draws its frame with when the entity gives none.
uint16_t DefaultPen(EntType kind) {
  StdEnv std{};
  GetDefaultStdEnv(kind, &std);
  return std.pen;
}

bool IsChildWindowType(uint16_t type) { return type == 2 || type == 3; }

}  // namespace

int32_t UIP_wgtgen_LookRow(EntType kind) {
  switch (kind) {
    case KIND_WINDOW: return 0;
    case KIND_PANEL: return 1;
    case KIND_SPANL: return 2;
    case KIND_PUMENU: return 3;
    case KIND_TREEVIEW: return 4;
    case KIND_SPLITTER: return 5;
    case KIND_DOCKSERVER: return 6;
    case KIND_TOOLBAR: return 7;
    case KIND_DRAWAREA: return 9;
    case KIND_ICONAREA: return 10;
    case KIND_LISTBOX: return 11;
    case KIND_TEXTAREA: return 12;
    case KIND_SCROLLBAR: return 13;
    case KIND_TEXTEDIT: return 14;
    case KIND_CHOICEBOX: return 15;
    case KIND_SLIDER: return 16;
    case KIND_PROPERTYSHEET: return 17;
    case KIND_PROPERTYPAGE:
    case KIND_PROPERTYPAGETAB: return 18;
    case KIND_MENUITEM: return 19;
    case KIND_MENUROOT: return 20;
    case KIND_QVMENUITEM: return 21;
    case KIND_QVMENUAREA: return 22;
    case KIND_TEXTBUTTON: return 23;
    default: return -1;
  }
}

// ---- Colours ----

int32_t SetColorResource(int32_t env, Entno slot, int32_t which) {
  const Target t = TargetOf(env, slot);
  if (t.window == nullptr) return 0;
  uint16_t index;
  if (which == UIP_APPLY_FG) {
    index = t.rec->std.fg;
  } else if (which == UIP_APPLY_BG) {
    index = t.kind == KIND_SET ? 0 : t.rec->std.bg;
  } else {
    return 0;
  }
  if (index == 0) return SetDefaultColor(env, slot, which);
  const ResVal *row = ColourRow(env, index);
  if (row == nullptr) return 0;
  SetRgb(t.window, which, static_cast<uint8_t>(row->red), static_cast<uint8_t>(row->green),
         static_cast<uint8_t>(row->blue), 0);
  return 0;
}

int32_t SetDefaultColor(int32_t env, Entno slot, int32_t which) {
  const Target t = TargetOf(env, slot);
  if (t.window == nullptr || (which != UIP_APPLY_FG && which != UIP_APPLY_BG)) return 0;
  const int32_t flag = DbIsResed(env) != 0 ? 0 : UIP_xcompat_DefaultColorOk();
  COLORREF colour = 0;
  if (const LookPreferenceRow *look = LookRowOf(t.kind)) colour = which == UIP_APPLY_FG ? look->fgc : look->bgc;
  if (colour == 0) colour = GetSysColor(SystemColourIndex(env, slot, t.kind, which));
  const auto r = GetRValue(colour), g = GetGValue(colour), b = GetBValue(colour);
  SetRgb(t.window, which, r, g, b, flag);
  if (which == UIP_APPLY_BG && t.kind == KIND_PROPERTYSHEET) {
    const auto &sheet = As<PropertySheetRec>(t);
    if (sheet.tabMode != 1 && sheet.seamWindow != nullptr) UIP_win32_SetControlBgColor(sheet.seamWindow, r, g, b, 0);
  }
  return 0;
}

// ---- Fonts ----

int32_t UIP_wgtgen_ParseFontDesc(const char *desc, FontRequest *out) {
  if (desc == nullptr || out == nullptr) return 0;
  // Fields are split at commas; empty fields count for nothing, and only
  // leading blanks go, so a blank before a comma stays in its field.
  char buffer[1024];
  std::snprintf(buffer, sizeof buffer, "%s", desc);
  const char *fields[4] = {};
  int count = 0;
  char *save = nullptr;
  for (char *field = strtok_r(buffer, ",", &save); field != nullptr && count < 4;
       field = strtok_r(nullptr, ",", &save))
    fields[count++] = SkipBlanks(field);
  if (count < 4) return 0;
  std::snprintf(out->face, sizeof out->face, "%s", fields[0]);
  char style[1024];
  std::snprintf(style, sizeof style, "%s", fields[1]);
  UpperCase(style);
  switch (style[0]) {
    case 'I': out->style = 4; break;
    case 'F': out->style = 8; break;
    case 'B': out->style = 2; break;
    default: out->style = 1; break;
  }
  int32_t height = std::atoi(fields[2]);
  if (height == 0) {
    // A fraction of the screen height.
    float fraction = 0.0f;
    std::sscanf(fields[2], "%f", &fraction);
    int32_t screenW = 0, screenH = 0;
    UIP_win32_GetScreenSize(&screenW, &screenH);
    height = static_cast<int32_t>(fraction * static_cast<float>(screenH));
    if (height < 2) height = 2;
  }
  out->height = height;
  char charset[1024];
  std::snprintf(charset, sizeof charset, "%s", fields[3]);
  UpperCase(charset);
  out->charset = 1;  // DEFAULT_CHARSET
  for (const CharsetName &c : kCharsets)
    if (std::strcmp(charset, c.name) == 0) out->charset = c.value;
  return 1;
}

HFONT SetFontResource(int32_t env, Entno slot, int32_t force) {
  const Target t = TargetOf(env, slot);
  if (t.rec == nullptr || (t.window == nullptr && force == 0)) return nullptr;
  if (t.rec->std.fontDesc != nullptr) {
    FontRequest request;
    if (UIP_wgtgen_ParseFontDesc(t.rec->std.fontDesc, &request) != 0) {
      HFONT font = UIP_win32_GetFont(request.face, request.style, request.height, request.charset, 0);
      if (font != nullptr) {
        SetWindowFont(t.window, font);
        return font;
      }
    }
  }
  if (t.rec->std.font >= kNamedFonts) t.rec->std.font = 0;
  if (t.rec->std.font == 0) return SetDefaultFont(env, slot, force);
  HFONT font = NamedFont(env, t.rec->std.font);
  if (font != nullptr) SetWindowFont(t.window, font);
  return font;
}

HFONT SetDefaultFont(int32_t env, Entno slot, int32_t force) {
  const Target t = TargetOf(env, slot);
  if (t.rec == nullptr || (t.window == nullptr && force == 0)) return nullptr;
  HFONT font = nullptr;
  if (HasLookFont(t.kind))
    if (const LookPreferenceRow *look = LookRowOf(t.kind)) font = look->font;
  if (font == nullptr) font = NamedFont(env, 0);
  // Without a window the font goes to the portability layer as its default.
  SetWindowFont(t.window, font);
  return font;
}

// ---- Cursor, pattern and pen ----

int32_t SetCursorResource(int32_t env, Entno slot) {
  const Target t = TargetOf(env, slot);
  if (t.window == nullptr) return 0;
  HCURSOR cursor = UIP_load_cursor_by_name(t.rec->std.cursor);
  if (cursor == nullptr) cursor = ArrowCursor();
  UIP_win32_SetCursor(t.window, cursor);
  return 0;
}

int32_t SetPatternResource(int32_t env, Entno slot) {
  const Target t = TargetOf(env, slot);
  if (t.window == nullptr) return 0;
  UIP_win32_SetPattern(t.window, static_cast<int32_t>(UIP_wgtgen_Value(env, RESVALS_PATTERNS, t.rec->std.pattern)));
  InvalidateRect(t.window, nullptr, TRUE);
  return 0;
}

int32_t MapPenResource(int32_t pen) {
  static constexpr int32_t kFrameOfPen[22] = {0, 1, 0, 8, 9, 10, 11, 4, 4, 4, 4, 2, 4, 4, 4, 4, 4, 3, 12, 14, 13, 15};
  return pen >= 1 && pen <= 21 ? kFrameOfPen[pen] : pen;
}

int32_t SetPenResource(int32_t env, Entno slot) {
  const Target t = TargetOf(env, slot);
  if (t.window == nullptr) return 0;
  const uint16_t pen = t.rec->std.pen != 0 ? t.rec->std.pen : DefaultPen(t.kind);
  UIP_win32_SetFrameStyle(t.window, static_cast<uint8_t>(MapPenResource(pen) & 0xFF));
  return 0;
}

int32_t SetCellPenResource(int32_t env, Entno slot) {
  const Target t = TargetOf(env, slot);
  if (t.window == nullptr || t.kind != KIND_LISTBOX) return 0;
  // A list box's default cell pen is 0.
  const auto pen = static_cast<int32_t>(As<ListBoxRec>(t).cpn);
  UIP_win32_LBoxSetCellPen(t.window, MapPenResource(pen));
  return 0;
}

// ---- Geometry and decorations ----

int32_t SetRzflagsResource(int32_t env, Entno slot) {
  const Target t = TargetOf(env, slot);
  if (t.window == nullptr) return 0;
  if (UIP_win32_GetResizeFlags(t.window) != static_cast<int32_t>(t.rec->std.rzFlags))
    UIP_win32_SetResizeFlags(t.window, t.rec->std.rzFlags);
  return 0;
}

int32_t SetCenterWindowResource(int32_t env, Entno slot) {
  const Target t = TargetOf(env, slot);
  if (t.window == nullptr || t.kind != KIND_WINDOW) return 0;
  const uint16_t over = As<WindowRec>(t).cwn;
  if (over == 0) return 0;
  const int32_t found = UIP_FindWinById(env, t.rec->resFileId, over);
  if (found != -1) W32Api().CenterWindow(env, slot, found);
  return 0;
}

int32_t UIP_win32_SetWinMinExtResource(int32_t env, Entno slot, MINMAXINFO *info) {
  const Target t = TargetOf(env, slot);
  if (t.rec == nullptr || t.kind != KIND_WINDOW || info == nullptr) return -1;
  const auto &w = As<WindowRec>(t);
  int32_t width = w.minWidth, height = w.minHeight;
  int32_t box[4];
  if (t.window != nullptr && UIP_win32_GetResBox(t.window, box) == 0) {
    if (box[2] < width) width = box[2];
    if (box[3] < height) height = box[3];
  }
  info->ptMinTrackSize.x = width;
  info->ptMinTrackSize.y = height;
  return 0;
}

void EnableSysMenuCommand(HWND window, UINT command, int32_t on) {
  HMENU menu = GetSystemMenu(window, FALSE);
  if (menu != nullptr) EnableMenuItem(menu, command, MF_BYCOMMAND | (on != 0 ? MF_ENABLED : MF_GRAYED | MF_DISABLED));
}

int32_t SetWinPartsResource(int32_t env, Entno slot) {
  const Target t = TargetOf(env, slot);
  if (t.window == nullptr || t.kind != KIND_WINDOW) return 0;
  const auto &w = As<WindowRec>(t);
  const uint32_t parts = w.winParts;
  const bool child = IsChildWindowType(w.options);
  HWND window = t.window;
  const auto oldStyle = static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE));
  const auto oldEx = static_cast<DWORD>(GetWindowLongA(window, GWL_EXSTYLE));
  RECT rect;
  GetWindowRect(window, &rect);
  if (child) {
    // A child window moves in its parent's client coordinates.
    if (HWND parent = GetParent(window)) {
      POINT corner{rect.left, rect.top};
      ScreenToClient(parent, &corner);
      OffsetRect(&rect, corner.x - rect.left, corner.y - rect.top);
    }
  }
  DWORD ex = oldEx & ~static_cast<DWORD>(WS_EX_DLGMODALFRAME | WS_EX_CLIENTEDGE);
  DWORD style = oldStyle & ~static_cast<DWORD>(WS_DLGFRAME | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX |
                                               WS_MAXIMIZEBOX);
  for (UINT command : {SC_CLOSE, SC_MINIMIZE, SC_MAXIMIZE, SC_SIZE, SC_RESTORE})
    EnableSysMenuCommand(window, command, 0);
  bool frameChanged = false;
  if ((parts & 32) != 0) {
    style |= WS_THICKFRAME;
    EnableSysMenuCommand(window, SC_SIZE, 1);
    frameChanged = frameChanged || (oldStyle & WS_THICKFRAME) == 0;
  } else {
    frameChanged = frameChanged || (oldStyle & WS_THICKFRAME) != 0;
  }
  const int32_t os = UIP_win32_GetOS();
  const bool newShell = os == UIP_OS_WIN95 || os == UIP_OS_NT4;
  if ((parts & 1) != 0) {
    if (newShell) {
      ex |= WS_EX_CLIENTEDGE;
      frameChanged = frameChanged || (oldEx & WS_EX_CLIENTEDGE) == 0;
    } else if ((style & WS_THICKFRAME) == 0) {
      ex |= WS_EX_DLGMODALFRAME;
      frameChanged = frameChanged || (oldEx & WS_EX_DLGMODALFRAME) == 0;
    }
  } else if (newShell) {
    frameChanged = frameChanged || (oldEx & WS_EX_CLIENTEDGE) != 0;
  } else {
    frameChanged = frameChanged || ((oldEx & WS_EX_DLGMODALFRAME) != 0 && (style & WS_THICKFRAME) == 0);
  }
  if ((parts & 2) != 0) {
    style |= WS_DLGFRAME;
    frameChanged = frameChanged || (oldStyle & WS_DLGFRAME) != WS_DLGFRAME;
  } else {
    frameChanged = frameChanged || (oldStyle & WS_DLGFRAME) == WS_DLGFRAME;
  }
  if ((parts & 4) != 0) {
    EnableSysMenuCommand(window, SC_CLOSE, 1);
    style |= WS_DLGFRAME | WS_SYSMENU;
  }
  if ((parts & 8) != 0) {
    EnableSysMenuCommand(window, SC_MINIMIZE, 1);
    EnableSysMenuCommand(window, SC_RESTORE, 1);
    style |= WS_DLGFRAME | WS_SYSMENU | WS_MINIMIZEBOX;
  }
  if ((parts & 16) != 0) {
    EnableSysMenuCommand(window, SC_MAXIMIZE, 1);
    EnableSysMenuCommand(window, SC_RESTORE, 1);
    style |= WS_DLGFRAME | WS_SYSMENU | WS_MAXIMIZEBOX;
  }
  const bool differs = style != oldStyle || ex != oldEx;
  if (differs) {
    SetWindowLongA(window, GWL_STYLE, static_cast<LONG>(style));
    SetWindowLongA(window, GWL_EXSTYLE, static_cast<LONG>(ex));
    // A maximised or minimised child keeps its place: its frame is made
    // again when it is restored.
    if (child && frameChanged && (IsZoomed(window) || IsIconic(window))) return 0;
  }
  UIP_xcompat_ApplyWindowParts(window, 0, 0, 0, frameChanged ? 1 : 0, &rect, differs ? 1 : 0);
  return 0;
}

int32_t SetHVFlagsResource(int32_t env, Entno slot) {
  const Target t = TargetOf(env, slot);
  if (t.window == nullptr) return 0;
  switch (t.kind) {
    case KIND_SPANL: {
      const uint16_t flags = As<SPanlRec>(t).scrollFlags;
      ShowScrollBar(t.window, SB_HORZ, (flags & 1) != 0);
      ShowScrollBar(t.window, SB_VERT, (flags & 4) != 0);
      break;
    }
    case KIND_TEXTEDIT:
    case KIND_LISTBOX:
      ReGenWidget(env, slot);
      break;
    default:
      break;
  }
  return 0;
}

int32_t SetWorkAreaResource(int32_t env, Entno slot) {
  const Target t = TargetOf(env, slot);
  if (t.window == nullptr || t.kind != KIND_SPANL) return 0;
  const auto &panel = As<SPanlRec>(t);
  UIP_win32_SetScrolledPanelRange(t.window, 0, panel.workWidth, 0, 0, panel.workHeight, 0);
  return 0;
}

// ---- Justification, options, texts ----

int32_t SetJustifResource(int32_t env, Entno slot) {
  const Target t = TargetOf(env, slot);
  if (t.window == nullptr) return 0;
  uint16_t bits;
  switch (t.kind) {
    case KIND_PANEL: bits = As<PanelRec>(t).justification; break;
    case KIND_PROPERTYPAGETAB: bits = As<PropertyPageTabRec>(t).justification; break;
    case KIND_TEXTAREA: bits = As<TextAreaRec>(t).justification; break;
    case KIND_TEXTEDIT: bits = As<TextEditRec>(t).justification; break;
    default: return 0;
  }
  uint8_t justify = 0;
  if ((bits & 2) != 0) justify = 2;
  if ((bits & 32) != 0) justify = (bits & 2) != 0 ? 10 : 8;
  if ((bits & 4) != 0) justify += 1;
  if ((bits & 64) != 0) justify += 4;
  UIP_win32_SetJustification(t.window, justify);
  if (t.kind == KIND_TEXTEDIT && (bits & (2 | 4)) != 0) {
    uint32_t style = 0;
    if (UIP_win32_TEditGetStyle(t.window, &style) == 0) {
      style &= ~static_cast<uint32_t>(ES_CENTER | ES_RIGHT);
      if ((bits & 2) != 0) style |= ES_RIGHT;
      if ((bits & 4) != 0) style |= ES_CENTER;
      UIP_win32_TEditSetStyle(t.window, style);
    }
  }
  return 0;
}

int32_t SetOptFlagsResource(int32_t env, Entno slot) {
  const Target t = TargetOf(env, slot);
  if (t.window == nullptr) return 0;
  if (t.kind == KIND_TEXTEDIT) {
    const WinInfo *info = UIP_win32_win_info(t.window);
    uint32_t style = 0;
    if (info == nullptr || info->inner == nullptr || UIP_win32_TEditGetStyle(t.window, &style) != 0) return 0;
    const auto &edit = As<TextEditRec>(t);
    style |= 0xC4;
    if ((edit.options & 1) != 0) style &= ~static_cast<uint32_t>(ES_MULTILINE);
    if ((edit.options & 2) != 0) style |= ES_READONLY;
    if ((edit.options & 8) != 0) style |= ES_PASSWORD;
    if ((edit.options & 128) != 0) style &= ~0xC0u;
    if ((edit.userFlags & 1) != 0)
      style |= ES_UPPERCASE;
    else
      style &= ~static_cast<uint32_t>(ES_UPPERCASE);
    UIP_win32_TEditSetStyle(t.window, style);
    if ((edit.options & 1) == 0) {
      if ((edit.scrollFlags & 1) != 0) ShowScrollBar(info->inner, SB_HORZ, TRUE);
      if ((edit.scrollFlags & 4) != 0) ShowScrollBar(info->inner, SB_VERT, TRUE);
    } else if ((edit.scrollFlags & (1 | 4)) != 0) {
      ShowScrollBar(info->inner, SB_BOTH, FALSE);
    }
  } else if (t.kind == KIND_CHOICEBOX) {
    const WinInfo *info = UIP_win32_win_info(t.window);
    uint32_t style = 0;
    if (info == nullptr || info->kind != UIP_WI_CBOX || UIP_win32_CBoxGetStyle(t.window, &style) != 1) return 0;
    if ((As<ChoiceBoxRec>(t).userFlags & 1) != 0)
      style |= 8;
    else
      style &= ~8u;
    UIP_win32_CBoxSetStyle(t.window, style);
  }
  return 0;
}

int32_t SetMaxlenResource(int32_t env, Entno slot) {
  const Target t = TargetOf(env, slot);
  if (t.window == nullptr) return 0;
  WinInfo *info = UIP_win32_win_info(t.window);
  if (info == nullptr) return 0;
  if (t.kind == KIND_TEXTEDIT) {
    UIP_win32_TEditSetMaxLength(info, static_cast<int32_t>(As<TextEditRec>(t).maxLength));
  } else if (t.kind == KIND_CHOICEBOX) {
    const auto length = static_cast<int32_t>(As<ChoiceBoxRec>(t).maxLength);
    if (info->kind == UIP_WI_CBOX) UIP_win32_CBoxSetMaxLen(info, length);
    else if (info->kind == UIP_WI_SBUT) UIP_win32_SButSetMaxLength(t.window, length);
  }
  return 0;
}

int32_t SetInitialTextResource(int32_t env, Entno slot) {
  const Target t = TargetOf(env, slot);
  if (t.window == nullptr) return 0;
  WinInfo *info = UIP_win32_win_info(t.window);
  if (info == nullptr) return 0;
  if (t.kind == KIND_TEXTEDIT) {
    UIP_win32_TEditSetText(info, As<TextEditRec>(t).text);
  } else if (t.kind == KIND_CHOICEBOX) {
    const char *text = As<ChoiceBoxRec>(t).text;
    if (info->kind == UIP_WI_CBOX) {
      UIP_win32_CBoxSetText(info, text);
    } else if (info->kind == UIP_WI_SBUT) {
      int32_t numeric = 0;
      UIP_win32_SButGetRange(t.window, &numeric, nullptr, nullptr, nullptr, nullptr, nullptr);
      if (numeric != 1) UIP_win32_SButSetText(info, text);
    }
  }
  return 0;
}

// ---- Scroll bars, sliders, list boxes ----

int32_t SetSBarInfoResource(int32_t env, Entno slot) {
  const Target t = TargetOf(env, slot);
  if (t.window == nullptr || t.kind != KIND_SCROLLBAR) return 0;
  const auto &bar = As<ScrollBarRec>(t);
  const auto minimum = static_cast<int32_t>(bar.minimum), maximum = static_cast<int32_t>(bar.maximum);
  const auto position = static_cast<int32_t>(bar.position);
  if (minimum <= position && position <= maximum)
    UIP_win32_SBarSetInfo(t.window, minimum, maximum, position, static_cast<int32_t>(bar.step));
  return 0;
}

int32_t SetScaleInfoResource(int32_t env, Entno slot) {
  const Target t = TargetOf(env, slot);
  if (t.window == nullptr || t.kind != KIND_SLIDER) return 0;
  const auto &slider = As<SliderRec>(t);
  ScaleInfo scale{};
  scale.minimum = static_cast<float>(static_cast<int32_t>(slider.minimum));
  scale.maximum = static_cast<float>(static_cast<int32_t>(slider.maximum));
  scale.step = static_cast<float>(static_cast<int32_t>(slider.step));
  scale.hint2 = 5.0f;
  std::snprintf(scale.format, sizeof scale.format, "%s", "%3d");
  scale.hint3 = 1;
  scale.hint4 = 1;
  UIP_win32_SetSliderScaleInfo(t.window, &scale);
  return 0;
}

int32_t SetSelectionFlagsResource(int32_t env, Entno slot) {
  const Target t = TargetOf(env, slot);
  if (t.window == nullptr || t.kind != KIND_LISTBOX) return 0;
  UIP_win32_LBoxSetSelection(t.window, As<ListBoxRec>(t).selectionMode);
  return 0;
}

// ---- Buttons ----

int32_t SetSelectionStateResource(int32_t env, Entno slot) {
  const Target t = TargetOf(env, slot);
  if (t.window == nullptr || (t.kind != KIND_TEXTBUTTON && t.kind != KIND_QVMENUITEM)) return 0;
  UIP_win32_TButSetState(t.window, t.rec->flags & 1);
  return 0;
}

int32_t SetDefaultCancelResource(int32_t env, Entno slot) {
  const Target t = TargetOf(env, slot);
  if (t.window == nullptr || t.kind != KIND_TEXTBUTTON) return 0;
  const auto &button = As<TextButtonRec>(t);
  if (button.mode != 0) return 0;
  UIP_win32_SetDefaultButton(t.window, (button.defCancel & 1) != 0 ? 1 : 0);
  UIP_win32_SetCancelButton(t.window, (button.defCancel & 2) != 0 ? 1 : 0);
  return 0;
}

int32_t SetKeyEltResource(int32_t env, Entno slot) {
  const Target t = TargetOf(env, slot);
  if (t.kind == KIND_MENUITEM) return UIP_wgtgen_MenuKeyElt(env, slot);
  if (t.window == nullptr || t.kind != KIND_TEXTBUTTON) return 0;
  const auto &button = As<TextButtonRec>(t);
  const int32_t mnemonic = UIP_win32_AccelGetMnemonicChar(button.label != nullptr ? button.label->text : nullptr);
  if (mnemonic != 0) UIP_win32_MnemonicAccelAdd(t.window, slot, mnemonic);
  const EntDB *db = DbEnv(env);
  const KyEltDB *keys = db != nullptr ? db->kyelts : nullptr;
  const int32_t count = Array_GetLen(button.keyElements);
  // The sequence ends ("done") with the last element that adds a key, so
  // that a list ending in empty elements still closes it.
  int32_t last = 0;
  for (int32_t i = 1; i <= count; ++i)
    if (Array_GetElemAt(button.keyElements, i) != 0) last = i;
  HWND owner = GetParent(t.window);
  for (int32_t i = 1; i <= last; ++i) {
    const auto key = static_cast<uint32_t>(Array_GetElemAt(button.keyElements, i));
    if (key == 0) continue;
    if (keys == nullptr || key > keys->highest || keys->used == nullptr || keys->used[key] == 0) continue;
    const uint32_t code = UIP_wgtgen_Value(env, RESVALS_ACCEL_KEYS, keys->kcd[key]);
    UIP_win32_AccelAdd(KIND_TEXTBUTTON, i == last ? 1 : 0, owner, t.window, slot, code,
                       static_cast<uint32_t>(keys->mmn[key]), keys->kch[key]);
  }
  return 0;
}

int32_t SetIconResource(int32_t env, Entno slot) {
  const Target t = TargetOf(env, slot);
  if (t.window == nullptr) return 0;
  const char *name = nullptr;
  switch (t.kind) {
    case KIND_WINDOW: name = As<WindowRec>(t).icon; break;
    case KIND_PROPERTYPAGETAB: name = As<PropertyPageTabRec>(t).icon; break;
    case KIND_TEXTBUTTON: name = As<TextButtonRec>(t).icon; break;
    case KIND_ICONAREA: name = As<IconAreaRec>(t).icon; break;
    default: break;
  }
  HANDLE image = nullptr;
  if (name != nullptr) {
    image = UIP_win32_load_resource(name, 1, 0);
    if (image == nullptr) image = UIP_win32_load_resource(name, 0, 0);
  }
  UIP_win32_SetIcon(t.window, static_cast<HICON>(image));
  return 0;
}

// ---- Visibility, enabled state, labels ----

int32_t SetVisibilityResource(int32_t env, Entno slot) {
  const Target t = TargetOf(env, slot);
  if (IsMenuKind(t.kind)) return UIP_wgtgen_MenuVisibility(env, slot);
  if (t.window == nullptr) return 0;
  const uint16_t visibility = t.rec->std.visibility;
  switch (t.kind) {
    case KIND_WINDOW:
      if (env != 1) return 0;
      if (visibility == 0) DbShowWindow(env, slot);
      else if (visibility == 1) ShowWindow(t.window, SW_HIDE);
      return 0;
    case KIND_PROPERTYSHEET:
    case KIND_PROPERTYPAGE:
    case KIND_PROPERTYPAGESHIFT:
      break;
    case KIND_PROPERTYPAGETAB:
      ShowWindow(t.window, visibility != 0 ? SW_HIDE : SW_SHOW);
      return 0;
    case KIND_TOOLBAR:
      if (env == 1 && visibility <= 1) UIP_win32_ShowToolbar(t.window, visibility == 0 ? 1 : 0);
      return 0;
    case KIND_PANEL:
    case KIND_SPANL:
    case KIND_QVMENUAREA:
    case KIND_QVMENUITEM:
    case KIND_TEXTBUTTON:
    case KIND_TEXTAREA:
    case KIND_TEXTEDIT:
    case KIND_LISTBOX:
    case KIND_SCROLLBAR:
    case KIND_CHOICEBOX:
    case KIND_SLIDER:
    case KIND_ICONAREA:
    case KIND_DRAWAREA:
    case KIND_PUMENU:
    case KIND_TREEVIEW:
    case KIND_SPLITTER:
    case KIND_DOCKSERVER:
      if (env != 1) return 0;
      break;
    default:
      return 0;
  }
  if (visibility == 0) ShowWindow(t.window, SW_SHOW);
  else if (visibility == 1) ShowWindow(t.window, SW_HIDE);
  return 0;
}

namespace {

// Kinds whose native window follows the enabled word.
bool FollowsEnabled(EntType kind) {
  return (kind >= KIND_WINDOW && kind <= KIND_QVMENUAREA) || kind == KIND_QVMENUITEM ||
         kind == KIND_PROPERTYSHEET || kind == KIND_PROPERTYPAGE ||
         (kind >= KIND_PROPERTYPAGESHIFT && kind <= KIND_SCROLLBAR) ||
         (kind >= KIND_CHOICEBOX && kind <= KIND_DRAWAREA) || (kind >= KIND_PUMENU && kind <= KIND_TOOLBAR);
}

// Buttons that may hold the mouse capture from press to release.
bool Captures(EntType kind) {
  return kind == KIND_TEXTBUTTON || kind == KIND_QVMENUITEM || kind == KIND_PROPERTYPAGESHIFT;
}

}  // namespace

int32_t SetEnabledResource(int32_t env, Entno slot) {
  const Target t = TargetOf(env, slot);
  if (IsMenuKind(t.kind)) {
    // Toolbars showing the item repaint later.
    if (env == 1 && t.kind == KIND_MENUITEM) UIP_win32_UpdateToolbarItems(slot);
    return UIP_wgtgen_MenuEnabled(env, slot);
  }
  if (t.window == nullptr) return 0;
  const uint16_t enabled = t.rec->std.enabled;
  if (Captures(t.kind) && enabled == 0) {
    WinInfo *info = UIP_win32_win_info(t.window);
    if (info != nullptr && (info->flags & UIP_WIF_CAPTURED) != 0) {
      // Disabling a held button would swallow its release: wait for it.
      info->flags |= UIP_WIF_DISABLEPENDING;
      return 0;
    }
  }
  if (!FollowsEnabled(t.kind) || enabled > 1) return 0;
  UIP_win32_SetEnabled(t.window, enabled);
  return 0;
}

int32_t SetLabelResource(int32_t env, Entno slot, int32_t selector) {
  if (slot == 0) {
    RecordError(env, 2, kUnit, __LINE__, slot);
    return -1;
  }
  const Target t = TargetOf(env, slot);
  if (selector == 6402 && t.kind == KIND_MENUITEM) return UIP_wgtgen_MenuLabel(env, slot);
  if (t.window == nullptr) {
    RecordError(env, 2, kUnit, __LINE__, slot);
    return -1;
  }
  const StringRecord *label = nullptr;
  switch (selector) {
    case 5100:
      if (t.kind == KIND_WINDOW) label = As<WindowRec>(t).label;
      break;
    case 5200:
      if (t.kind == KIND_PANEL) label = As<PanelRec>(t).label;
      break;
    case 5500:
    case 5600:
    case 5800:
      if (t.kind == KIND_TEXTBUTTON) label = As<TextButtonRec>(t).label;
      else if (t.kind == KIND_TEXTAREA) label = As<TextAreaRec>(t).label;
      break;
    case 6500:
      if (t.kind == KIND_QVMENUITEM) label = As<QVMenuItemRec>(t).label;
      break;
    case 6800:
      if (t.kind == KIND_PROPERTYPAGETAB) label = As<PropertyPageTabRec>(t).label;
      break;
    default:
      RecordError(env, 4, kUnit, __LINE__, t.kind);
      return -1;
  }
  SetWindowTextA(t.window, label != nullptr ? label->text : nullptr);
  if (selector == 6800 && t.kind == KIND_PROPERTYPAGETAB) {
    ResBox box{};
    if (CalcPropertyPageTabResbox(env, slot, 1, &box) == 0) {
      auto &tab = As<PropertyPageTabRec>(t);
      tab.measuredWidth = static_cast<uint32_t>(box.w);
      t.rec->box = box;
      const int32_t shown[4] = {box.x, box.y - 2, box.w + 4, box.h + 2};
      UIP_win32_SetResBox(t.window, shown);
      UIP_PTabRePosition(env, t.rec->parent);
      MoveSeamWgt(env, t.rec->parent);
    }
  }
  return 0;
}

// ---- Appliers that regenerate, and those without native counterpart ----

int32_t SetLBoxNumRowsResource(int32_t env, Entno slot) {
  ReGenWidget(env, slot);
  return 0;
}
int32_t SetLBoxNumColsResource(int32_t env, Entno slot) {
  ReGenWidget(env, slot);
  return 0;
}
int32_t SetLBoxColWidthResource(int32_t env, Entno slot) {
  ReGenWidget(env, slot);
  return 0;
}
int32_t SetSubClassResource(int32_t env, Entno slot) {
  ReGenWidget(env, slot);
  return 0;
}
int32_t SetMaxEltsResource(int32_t env, Entno slot) {
  ReGenWidget(env, slot);
  return 0;
}

int32_t SetHeadExtResource(int32_t, Entno) { return 0; }
int32_t SetHeaderSlackResource(int32_t, Entno) { return 0; }
int32_t SetActivityResource(int32_t, Entno) { return 0; }
int32_t SetStyleResource(int32_t, Entno) { return 0; }
int32_t UnsetAcceleratorResource(int32_t, Entno) { return 0; }
