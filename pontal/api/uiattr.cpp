// The id-list attribute interface: UI_uiapi_SetValues and its family, and
// UIP_AttributeSwitch, which carries out one {id, value} pair. What each id
// does is one table of rows (kAttrTable) in id order: the kinds it applies
// to and what another kind gets, the value form and action of a set, the
// form and reader of a get, and what the refused direction of a one-way id
// does. The dispatcher only looks an id up and follows its row; ids without
// a row are refused with error 20.
//
// Every pair works on environment 1. A get reads into a local first and
// writes the caller's variable only when the reader succeeded.
#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <iterator>

#include "platform/shellapi.h"
#include "platform/wingdi.h"
#include "platform/winuser.h"
#include "pontal/api/attrtable.h"
#include "pontal/api/attrutil.h"
#include "pontal/db/aeutils.h"
#include "pontal/db/errordb.h"
#include "pontal/db/statedb.h"
#include "pontal/db/wgtutil.h"
#include "pontal/uiattr.h"
#include "pontal/uilist.h"
#include "pontal/uiwin32.h"
#include "pontal/win32/w32attr.h"
#include "pontal/win32/w32font.h"
#include "pontal/win32/w32hash.h"
#include "pontal/win32/w32lbox.h"
#include "pontal/win32/w32sbut.h"
#include "pontal/win32/w32slider.h"
#include "pontal/win32/w32tedit.h"
#include "pontal/win32/wgtapply.h"
#include "pontal/win32/wgtgen.h"
#include "pontal/win32/wininfo.h"
#include "pontal/win32/xcompat.h"

namespace {

constexpr int32_t kEnv = 1;
constexpr const char *kSource = "uiattr";

// How a value travels between the caller and the accessor.
enum class Form : uint8_t {
  None,     // nothing is written
  Int,      // the low 32 bits of the value word; a get writes an int32
  TextIn,   // pointer to a NUL-terminated text
  TextOut,  // the caller's buffer of UI_ATTR_TEXT_MAX bytes
  PtrOut,   // a pointer-sized word receives a pointer
  Rect,     // four int32 {x, y, width, height}
  Pair,     // two int32
  Rgb3,     // three uint32 {red, green, blue}
  Rgb4,     // set: four bytes {red, green, blue, flag}; get: one packed uint32
  Record    // a caller record the accessor fills or reads itself
};

// What the direction an id does not offer does.
enum class Refuse : uint8_t {
  Error2Mode,  // error 2 with the mode as value, -1
  Silent,      // -1, nothing recorded
  Zero,        // nothing, 0
  Error20      // error 20 with value 0, -2
};

// What an object of a kind outside the row's kinds gets.
enum class WrongKind : uint8_t {
  Pass,          // the accessor decides (and reports)
  Silent,        // -1, nothing recorded, nothing written
  Zero,          // 0, nothing done, nothing written
  Error2Object   // error 2 with the object id, -1
};

// A get's value before it reaches the caller.
struct Got {
  int32_t v[4] = {0, 0, 0, 0};
  uintptr_t ptr = 0;
  char text[UI_ATTR_TEXT_MAX] = {};
  bool skip = false;  // the reader succeeded without a value to write
};

using SetFn = int32_t (*)(Entno object, int32_t arg, uintptr_t value);
using GetFn = int32_t (*)(Entno object, int32_t arg, uintptr_t dest, Got *out);

constexpr uint64_t Kind(EntType k) { return uint64_t{1} << (k - 200); }
constexpr uint64_t kAnyKind = 0;

struct AttrRow {
  uint32_t id;
  uint64_t kinds;        // kAnyKind or a mask of Kind(k)
  WrongKind wrongKind;
  Form setForm;
  SetFn set;             // null: the set is refused as setRefused says
  Refuse setRefused;
  Form getForm;
  GetFn get;             // null: the get is refused as getRefused says
  Refuse getRefused;
  int32_t arg;           // selector or field the shared actions need
};

// ---- Value conversions ----

int32_t Low32(uintptr_t value) { return static_cast<int32_t>(static_cast<uint32_t>(value)); }

template <class T>
T *Ptr(uintptr_t value) {
  return reinterpret_cast<T *>(value);
}

WgtRecord *Rec(Entno object) { return DbRecord(kEnv, object); }
HWND Native(Entno object) { return AttrWindow(Rec(object)); }

// ---- Actions of the rows ----
// Set actions take the row's arg and the value word; get readers fill Got.

int32_t SetOid(Entno o, int32_t, uintptr_t v) {
  Rec(o)->objectId = static_cast<uint32_t>(v);
  return 0;
}
int32_t GetOid(Entno o, int32_t, uintptr_t, Got *g) {
  g->v[0] = static_cast<int32_t>(Rec(o)->objectId);
  return 0;
}
int32_t GetHandle(Entno o, int32_t, uintptr_t, Got *g) {
  g->ptr = reinterpret_cast<uintptr_t>(UIP_xcompat_WindowOf(Native(o)));
  return 0;
}
int32_t NoEffect(Entno, int32_t, uintptr_t) { return 0; }
int32_t ReadNothing(Entno, int32_t, uintptr_t, Got *g) {
  g->skip = true;
  return 0;
}
int32_t GetWindowOf(Entno o, int32_t, uintptr_t, Got *g) {
  g->v[0] = DbGetWgtWinId(kEnv, o);
  if (g->v[0] != 0) return 0;
  RecordError(kEnv, 2, kSource, __LINE__, 0);
  return -1;
}
int32_t GetParent(Entno o, int32_t, uintptr_t, Got *g) {
  g->v[0] = Rec(o)->parent;
  return 0;
}
int32_t GetResFile(Entno o, int32_t, uintptr_t, Got *g) {
  g->v[0] = static_cast<int32_t>(Rec(o)->resFileId);
  return 0;
}
int32_t GetName(Entno o, int32_t, uintptr_t, Got *g) {
  g->ptr = reinterpret_cast<uintptr_t>(Rec(o)->name);
  return 0;
}
int32_t GetState(Entno o, int32_t, uintptr_t, Got *g) { return GetWindowState(kEnv, o, &g->v[0]); }

int32_t SetEnabledRow(Entno o, int32_t, uintptr_t v) { return SetEnabled(kEnv, o, Low32(v)); }
int32_t GetEnabledRow(Entno o, int32_t, uintptr_t, Got *g) { return GetEnabled(kEnv, o, &g->v[0]); }
int32_t SetVisibilityRow(Entno o, int32_t, uintptr_t v) { return SetVisibility(kEnv, o, Low32(v)); }
int32_t GetVisibilityRow(Entno o, int32_t, uintptr_t, Got *g) { return GetVisibility(kEnv, o, &g->v[0]); }
int32_t SetColorRow(Entno o, int32_t sel, uintptr_t v) { return SetColor(kEnv, o, sel, Low32(v)); }
int32_t GetColorRow(Entno o, int32_t sel, uintptr_t, Got *g) { return GetColor(kEnv, o, sel, &g->v[0]); }
int32_t SetRzRow(Entno o, int32_t, uintptr_t v) { return SetResizeFlags(kEnv, o, Low32(v) & 0xFFFF); }
int32_t GetRzRow(Entno o, int32_t, uintptr_t, Got *g) { return GetResizeFlags(kEnv, o, &g->v[0]); }
int32_t SetPenRow(Entno o, int32_t, uintptr_t v) { return SetPen(kEnv, o, Low32(v)); }
int32_t GetPenRow(Entno o, int32_t, uintptr_t, Got *g) { return GetPen(kEnv, o, &g->v[0]); }
int32_t SetFontRow(Entno o, int32_t, uintptr_t v) { return UIP_attr_SetFont(kEnv, o, Ptr<const char>(v)); }
int32_t GetFontRow(Entno o, int32_t, uintptr_t, Got *g) {
  g->ptr = reinterpret_cast<uintptr_t>(Rec(o)->std.fontDesc);
  return 0;
}

// Help block: help key and quick-help string of the object's resource file.
int32_t SetHelpKey(Entno o, int32_t, uintptr_t v) {
  WgtRecord *rec = Rec(o);
  const uint32_t text = rec->help != nullptr ? rec->help->qhStringId : 0;
  DbSetHelpBlock(kEnv, rec, static_cast<uint32_t>(v), text);
  return 0;
}
int32_t GetHelpKey(Entno o, int32_t, uintptr_t, Got *g) {
  const HelpBlock *help = Rec(o)->help;
  g->v[0] = help != nullptr ? static_cast<int32_t>(help->helpKey) : 0;
  return 0;
}
int32_t SetQuickHelp(Entno o, int32_t, uintptr_t v) {
  WgtRecord *rec = Rec(o);
  const uint32_t key = rec->help != nullptr ? rec->help->helpKey : 0;
  // The old string goes first, so that the new one may take its id.
  if (DbSetHelpBlock(kEnv, rec, key, 0) != 0) return 0;
  const char *text = Ptr<const char>(v);
  if (text == nullptr || text[0] == '\0') return 0;
  const StringRecord *string = DbLogString(kEnv, text, 1, 0, nullptr, rec->resFileId);
  if (string != nullptr) DbSetHelpBlock(kEnv, rec, key, static_cast<uint32_t>(string->id));
  return 0;
}
int32_t GetQuickHelp(Entno o, int32_t, uintptr_t, Got *g) {
  const WgtRecord *rec = Rec(o);
  g->skip = true;
  if (rec->help == nullptr || rec->help->qhStringId == 0) return 0;
  if (LookupStringById(kEnv, rec->resFileId, static_cast<int32_t>(rec->help->qhStringId), g->text,
                       sizeof g->text) != nullptr)
    g->skip = false;
  return 0;
}

// Geometry.
int32_t SetBoxRow(Entno o, int32_t, uintptr_t v) {
  const int32_t *in = Ptr<const int32_t>(v);
  const int32_t box[4] = {static_cast<int16_t>(in[0]), static_cast<int16_t>(in[1]), static_cast<int16_t>(in[2]),
                          static_cast<int16_t>(in[3])};
  return SetResbox(kEnv, o, box);
}
int32_t GetBoxRow(Entno o, int32_t id, uintptr_t, Got *g) { return GetResbox(kEnv, o, id, g->v); }
int32_t SetMinExtRow(Entno o, int32_t, uintptr_t v) { return SetWinMinExt(kEnv, o, Ptr<const int32_t>(v)); }
int32_t GetMinExtRow(Entno o, int32_t, uintptr_t, Got *g) {
  if (DbKind(kEnv, o) != KIND_WINDOW) {
    RecordError(kEnv, 2, kSource, __LINE__, o);
    return -1;
  }
  const auto *window = KindRecord<WindowRec>(Rec(o));
  g->v[0] = window->minWidth;
  g->v[1] = window->minHeight;
  return 0;
}
int32_t GetClientRow(Entno o, int32_t, uintptr_t, Got *g) {
  int16_t area[4];
  if (UIP_GetClientArea(kEnv, o, area) != 0) return -1;
  for (int i = 0; i < 4; ++i) g->v[i] = area[i];
  return 0;
}
int32_t SetRestoreRow(Entno o, int32_t, uintptr_t v) { return UIP_SetRestoreRectangle(kEnv, o, Ptr<const int32_t>(v)); }
int32_t GetRestoreRow(Entno o, int32_t, uintptr_t, Got *g) { return UIP_GetRestoreRectangle(kEnv, o, g->v); }
int32_t GetScreenRow(Entno o, int32_t, uintptr_t, Got *g) { return UIP_GetScreenRect(kEnv, o, g->v); }
int32_t SetMDIRow(Entno o, int32_t, uintptr_t v) { return UIP_SetMDIContState(kEnv, o, Low32(v)); }
int32_t GetMDIRow(Entno o, int32_t, uintptr_t, Got *g) { return UIP_GetMDIContState(kEnv, o, &g->v[0]); }

// The work area of a generated scrolled panel; nothing for anything else.
SPanlRec *WorkArea(Entno o) {
  const WinInfo *info = AttrWinInfo(Rec(o));
  if (info == nullptr || info->kind != UIP_WI_SPANEL || DbKind(kEnv, o) != KIND_SPANL) return nullptr;
  return KindRecord<SPanlRec>(Rec(o));
}
int32_t SetWorkRow(Entno o, int32_t height, uintptr_t v) {
  SPanlRec *panel = WorkArea(o);
  if (panel == nullptr) return 0;
  (height != 0 ? panel->workHeight : panel->workWidth) = static_cast<int16_t>(v);
  SetWorkAreaResource(kEnv, o);
  return 0;
}
int32_t GetWorkRow(Entno o, int32_t height, uintptr_t, Got *g) {
  const SPanlRec *panel = WorkArea(o);
  if (panel == nullptr) {
    g->skip = true;
    return 0;
  }
  g->v[0] = height != 0 ? panel->workHeight : panel->workWidth;
  return 0;
}

// Labels, icons and texts.
int32_t LabelSelector(Entno *o) {
  switch (DbKind(kEnv, *o)) {
    case KIND_WINDOW: return UI_LABEL_WINDOW;
    case KIND_PANEL: return UI_LABEL_PANEL;
    case KIND_PROPERTYPAGETAB: return UI_LABEL_PTAB;
    case KIND_TEXTBUTTON: return UI_LABEL_TBUT;
    case KIND_TEXTAREA: return UI_LABEL_TAREA;
    case KIND_MENUITEM: return UI_LABEL_MENU_ITEM;
    case KIND_PROPERTYPAGE:
      // A page's label is its tab's.
      *o = KindRecord<PropertyPageRec>(Rec(*o))->tab;
      return UI_LABEL_PTAB;
    default: return -1;
  }
}
int32_t SetLabelRow(Entno o, int32_t, uintptr_t v) {
  const int32_t selector = LabelSelector(&o);
  return SetLabel(kEnv, o, selector, Ptr<const char>(v));
}
int32_t GetLabelRow(Entno o, int32_t, uintptr_t, Got *g) {
  const int32_t selector = LabelSelector(&o);
  return GetLabel(kEnv, o, selector, g->text);
}
int32_t SetIconRow(Entno o, int32_t, uintptr_t v) { return SetIcon(kEnv, o, Ptr<const char>(v)); }
int32_t GetIconRow(Entno o, int32_t, uintptr_t, Got *g) { return GetIcon(kEnv, o, g->text); }
int32_t SetTextRow(Entno o, int32_t, uintptr_t v) { return SetTextValue(kEnv, o, Ptr<const char>(v)); }
int32_t GetTextRow(Entno o, int32_t, uintptr_t, Got *g) {
  const EntType kind = DbKind(kEnv, o);
  if (kind != KIND_TEXTEDIT && kind != KIND_CHOICEBOX) return 0;  // null written
  char *text = nullptr;
  const int32_t result = GetTextValue(kEnv, o, &text);
  g->ptr = reinterpret_cast<uintptr_t>(text);
  return result;
}
int32_t SetCaretRow(Entno o, int32_t, uintptr_t v) { return SetTextCursorPosition(kEnv, o, Low32(v)); }
int32_t GetCaretRow(Entno o, int32_t, uintptr_t, Got *g) {
  g->v[0] = 0;
  return GetTextCursorPosition(kEnv, o, &g->v[0]);
}
int32_t SetMaxlenRow(Entno o, int32_t, uintptr_t v) { return SetMaxlen(kEnv, o, Low32(v)); }
int32_t GetMaxlenRow(Entno o, int32_t, uintptr_t, Got *g) { return GetMaxlen(kEnv, o, &g->v[0]); }
int32_t SetInsertRow(Entno o, int32_t, uintptr_t v) {
  HWND window = Native(o);
  if (window == nullptr) return -1;
  return UIP_win32_TEditSetInsertMode(window, Low32(v)) == 1 ? 0 : -1;
}
int32_t GetInsertRow(Entno o, int32_t, uintptr_t, Got *g) {
  HWND window = Native(o);
  if (window == nullptr) return -1;
  return UIP_win32_TEditGetInsertMode(window, &g->v[0]) == 0 ? 0 : -1;
}
int32_t SetJustifRow(Entno o, int32_t, uintptr_t v) { return SetJustif(kEnv, o, Low32(v) & 0xFFFF); }
int32_t GetJustifRow(Entno o, int32_t, uintptr_t, Got *g) { return GetJustif(kEnv, o, &g->v[0]); }

// Colours by value.
int32_t SetRgb3Row(Entno o, int32_t sel, uintptr_t v) { return UIP_SetColorRGB(kEnv, o, sel, Ptr<const uint32_t>(v)); }
int32_t GetRgb3Row(Entno o, int32_t sel, uintptr_t, Got *g) {
  uint32_t rgb[3] = {0, 0, 0};
  const int32_t result = UIP_GetColorRGB(kEnv, o, sel, rgb);
  for (int i = 0; i < 3; ++i) g->v[i] = static_cast<int32_t>(rgb[i]);
  return result;
}
int32_t SetRgb4Row(Entno o, int32_t sel, uintptr_t v) { return UIP_SetBColorRGB(kEnv, o, sel, Ptr<const uint8_t>(v)); }
int32_t GetRgb4Row(Entno o, int32_t sel, uintptr_t, Got *g) {
  uint8_t rgb[4] = {0, 0, 0, 0};
  const int32_t result = UIP_GetBColorRGB(kEnv, o, sel, rgb);
  g->v[0] = static_cast<int32_t>(rgb[0] | (rgb[1] << 8) | (rgb[2] << 16) | (static_cast<uint32_t>(rgb[3]) << 24));
  return result;
}

// Windows.
int32_t SetBackingRow(Entno o, int32_t, uintptr_t v) {
  return UIP_set_backing_store(Native(o), static_cast<uint8_t>(Low32(v) != 0)) == 0 ? 0 : -1;
}
int32_t GetBackingRow(Entno o, int32_t, uintptr_t, Got *g) {
  uint32_t on = 0;
  if (UIP_get_backing_store(Native(o), &on) != 0) return -1;
  g->v[0] = static_cast<int32_t>(on);
  return 0;
}
int32_t SetRebuildRow(Entno o, int32_t, uintptr_t v) {
  KindRecord<WindowRec>(Rec(o))->winParts = static_cast<uint32_t>(v);
  // Only a window that has its native window is rebuilt: setting an
  // attribute does not generate one.
  if (Native(o) != nullptr) {
    const bool shown = UIP_wgtgen_ReleaseForRegen(kEnv, o);
    DbGenAny(kEnv, o);
    if (shown) DbShowWindow(kEnv, o);
  }
  return 0;
}
int32_t GetPartsRow(Entno o, int32_t, uintptr_t, Got *g) { return GetWinParts(kEnv, o, &g->v[0]); }
int32_t SetPartsRow(Entno o, int32_t, uintptr_t v) { return SetWinParts(kEnv, o, Low32(v)); }
int32_t SetModeRow(Entno o, int32_t, uintptr_t v) { return SetWinMode(kEnv, o, Low32(v) & 0xFFFF); }
int32_t GetModeRow(Entno o, int32_t, uintptr_t, Got *g) { return GetWinMode(kEnv, o, &g->v[0]); }
int32_t SetOptRow(Entno o, int32_t, uintptr_t v) { return SetOptFlags(kEnv, o, Low32(v)); }
int32_t GetOptRow(Entno o, int32_t, uintptr_t, Got *g) { return GetOptFlags(kEnv, o, &g->v[0]); }
int32_t SetAcceptRow(Entno o, int32_t, uintptr_t v) {
  HWND window = Native(o);
  if (window == nullptr) return -1;
  DragAcceptFiles(window, Low32(v) != 0 ? TRUE : FALSE);
  return 0;
}
int32_t SetUserRow(Entno o, int32_t, uintptr_t v) { return SetUserFlags(kEnv, o, Low32(v)); }
int32_t GetUserRow(Entno o, int32_t, uintptr_t, Got *g) { return GetUserFlags(kEnv, o, &g->v[0]); }

// Buttons and menus.
int32_t SetSelectedRow(Entno o, int32_t, uintptr_t v) { return SetTButSelectionState(kEnv, o, Low32(v)); }
int32_t GetSelectedRow(Entno o, int32_t, uintptr_t, Got *g) { return GetTButSelectionState(kEnv, o, &g->v[0]); }
int32_t SetDefaultRow(Entno o, int32_t cancel, uintptr_t v) {
  return cancel != 0 ? SetTButCancel(kEnv, o, Low32(v)) : SetTButDefault(kEnv, o, Low32(v));
}
int32_t GetDefaultRow(Entno o, int32_t cancel, uintptr_t, Got *g) {
  return cancel != 0 ? GetTButCancel(kEnv, o, &g->v[0]) : GetTButDefault(kEnv, o, &g->v[0]);
}
int32_t SetHelpButtonRow(Entno o, int32_t, uintptr_t v) { return SetTButHelp(kEnv, o, Low32(v)); }
int32_t GetHelpButtonRow(Entno o, int32_t, uintptr_t, Got *g) { return GetTButHelp(kEnv, o, &g->v[0]); }
uint32_t &MenuFlagWord(Entno o) {
  return DbKind(kEnv, o) == KIND_MENUITEM ? KindRecord<MenuItemRec>(Rec(o))->extraWord
                                          : KindRecord<MSepRec>(Rec(o))->extraWord;
}
int32_t SetMenuFlagRow(Entno o, int32_t, uintptr_t v) {
  uint32_t &word = MenuFlagWord(o);
  word = Low32(v) != 0 ? (word | 1u) : (word & ~1u);
  return 0;
}
int32_t GetMenuFlagRow(Entno o, int32_t, uintptr_t, Got *g) {
  g->v[0] = static_cast<int32_t>(MenuFlagWord(o) & 1u);
  return 0;
}
int32_t SetTabVisibleRow(Entno o, int32_t, uintptr_t v) { return SetPTabVisibility(kEnv, o, Low32(v)); }
int32_t GetTabVisibleRow(Entno o, int32_t, uintptr_t, Got *g) { return GetPTabVisibility(kEnv, o, &g->v[0]); }
int32_t SetCheckedRow(Entno o, int32_t, uintptr_t v) { return SetChecked(kEnv, o, Low32(v)); }
int32_t GetCheckedRow(Entno o, int32_t, uintptr_t, Got *g) { return GetChecked(kEnv, o, &g->v[0]); }
int32_t SetCrosshairRow(Entno o, int32_t, uintptr_t v) {
  auto *area = KindRecord<DrawAreaRec>(Rec(o));
  area->crosshair = static_cast<int8_t>(Low32(v) & 0xFF);
  UIP_fs_cursor_utility(Native(o), 0, 0, area->crosshair != 0 ? 4 : 3);
  return 0;
}
int32_t GetCrosshairRow(Entno o, int32_t, uintptr_t, Got *g) {
  g->v[0] = KindRecord<DrawAreaRec>(Rec(o))->crosshair;
  return 0;
}

// Scroll bars: the four values of a generated scroll bar's control; nothing
// (0) for anything else.
HWND ScrollBar(Entno o) {
  const WinInfo *info = AttrWinInfo(Rec(o));
  return info != nullptr && info->kind == UIP_WI_SBAR && info->inner != nullptr ? Native(o) : nullptr;
}
int32_t SetScrollRow(Entno o, int32_t field, uintptr_t v) {
  HWND window = ScrollBar(o);
  if (window == nullptr) return 0;
  int32_t values[4] = {0, 0, 0, 0};
  UIP_win32_SBarGetInfo(window, &values[0], &values[1], &values[2], &values[3]);
  if (field >= 0) values[field] = Low32(v);
  UIP_win32_SBarSetInfo(window, values[0], values[1], values[2], values[3]);
  return 0;
}
int32_t GetScrollRow(Entno o, int32_t field, uintptr_t, Got *g) {
  HWND window = ScrollBar(o);
  g->skip = true;
  if (window == nullptr || field < 0) return 0;
  int32_t values[4] = {0, 0, 0, 0};
  UIP_win32_SBarGetInfo(window, &values[0], &values[1], &values[2], &values[3]);
  g->v[0] = field == 2 ? GetScrollPos(AttrWinInfo(Rec(o))->inner, SB_CTL) : values[field];
  g->skip = false;
  return 0;
}

// Sliders: the scale record's floats.
float &ScaleField(ScaleInfo &scale, int32_t field) {
  switch (field) {
    case 0: return scale.maximum;
    case 1: return scale.minimum;
    case 2: return scale.step;
    default: return scale.value;
  }
}
int32_t SetSliderRow(Entno o, int32_t field, uintptr_t v) {
  HWND window = Native(o);
  if (window == nullptr) return 0;
  ScaleInfo scale{};
  UIP_win32_GetSliderScaleInfo(window, &scale);
  // The step stays 1.0 whatever is asked: the trackbar's range and position
  // are counted in steps, and only a step of 1 keeps them in one unit.
  ScaleField(scale, field) = field == 2 ? 1.0f : static_cast<float>(Low32(v));
  UIP_win32_SetSliderScaleInfo(window, &scale);
  return 0;
}
int32_t GetSliderRow(Entno o, int32_t field, uintptr_t, Got *g) {
  HWND window = Native(o);
  if (window == nullptr) {
    g->skip = true;
    return 0;
  }
  ScaleInfo scale{};
  UIP_win32_GetSliderScaleInfo(window, &scale);
  g->v[0] = static_cast<int32_t>(ScaleField(scale, field));
  return 0;
}

// Spin boxes: {numeric, minimum, maximum, step, value, valid}.
int32_t SetSpinRow(Entno o, int32_t field, uintptr_t v) {
  HWND window = Native(o);
  if (window == nullptr) return -1;
  int32_t s[6] = {0, 0, 0, 0, 0, 0};
  UIP_win32_SButGetRange(window, &s[0], &s[1], &s[2], &s[3], &s[4], &s[5]);
  if (field < 5) s[field] = Low32(v);
  UIP_win32_SButSetRange(window, s[0], s[1], s[2], s[3], s[4]);
  return 0;
}
int32_t GetSpinRow(Entno o, int32_t field, uintptr_t, Got *g) {
  HWND window = Native(o);
  if (window == nullptr) return -1;
  int32_t s[6] = {0, 0, 0, 0, 0, 0};
  UIP_win32_SButGetRange(window, &s[0], &s[1], &s[2], &s[3], &s[4], &s[5]);
  g->v[0] = s[field];
  return 0;
}
int32_t GetChoiceStyleRow(Entno o, int32_t, uintptr_t, Got *g) {
  g->v[0] = UIP_GetCBoxClass(kEnv, o);
  return g->v[0] < 0 ? -1 : 0;
}

// List boxes.
int32_t SetColumnsRow(Entno o, int32_t, uintptr_t v) { return SetLBoxNumCols(kEnv, o, Low32(v) & 0xFFFF); }
int32_t GetColumnsRow(Entno o, int32_t, uintptr_t, Got *g) { return GetLBoxNumCols(kEnv, o, &g->v[0]); }
int32_t SetWidthsRow(Entno o, int32_t, uintptr_t v) { return SetLBoxColWidth(kEnv, o, Ptr<const LBoxColWidths>(v)); }
int32_t GetWidthsRow(Entno o, int32_t, uintptr_t dest, Got *) {
  return GetLBoxColWidth(kEnv, o, Ptr<LBoxColWidths>(dest));
}
int32_t SetSelModeRow(Entno o, int32_t, uintptr_t v) { return SetLBoxExtSel(kEnv, o, Low32(v)); }
int32_t GetSelModeRow(Entno o, int32_t, uintptr_t, Got *g) { return GetLBoxExtSel(kEnv, o, &g->v[0]); }
int32_t SetViewRow(Entno o, int32_t, uintptr_t v) {
  // Errors of the two steps are recorded by them and do not change the
  // result.
  UI_uiapi_ListSetPosition(o, nullptr, Ptr<const int32_t>(v), 1);
  UI_uiapi_ListMoveCurrentToTop(o);
  return 0;
}
int32_t GetViewRow(Entno o, int32_t total, uintptr_t, Got *g) {
  HWND window = Native(o);
  if (window == nullptr) return -1;
  if (total != 0) return UIP_win32_LBoxGetTotalViewRange(window, g->v) != 0 ? 0 : -1;
  return UIP_win32_LBoxGetViewRange(window, g->v) > 0 ? 0 : -1;
}

// QV menus.
int32_t GetQVDataRow(Entno o, int32_t, uintptr_t dest, Got *) {
  return GetQVMenuMessageData(o, Ptr<uintptr_t>(dest));
}
int32_t SetLayoutRow(Entno o, int32_t, uintptr_t v) { return SetQVMenuAreaLayout(kEnv, o, Low32(v) & 0xFF); }
int32_t GetLayoutRow(Entno o, int32_t, uintptr_t, Got *g) { return GetQVMenuAreaLayout(kEnv, o, &g->v[0]); }
int32_t SetItemWidthRow(Entno o, int32_t, uintptr_t v) { return SetQVMenuAreaItemWidth(kEnv, o, Low32(v)); }
int32_t GetItemWidthRow(Entno o, int32_t, uintptr_t, Got *g) { return GetQVMenuAreaItemWidth(kEnv, o, &g->v[0]); }
int32_t SetExpertRow(Entno o, int32_t, uintptr_t v) { return SetExpertMode(kEnv, o, Low32(v) & 0xFF); }
int32_t GetExpertRow(Entno o, int32_t, uintptr_t, Got *g) { return GetExpertMode(kEnv, o, &g->v[0]); }

// ---- The table ----

using F = Form;
using R = Refuse;
using W = WrongKind;
constexpr R kNo = R::Zero;  // placeholder for the direction a row offers

constexpr uint64_t kWindow = Kind(KIND_WINDOW);
constexpr uint64_t kTextKinds = Kind(KIND_TEXTEDIT) | Kind(KIND_CHOICEBOX);
constexpr uint64_t kJustifKinds = Kind(KIND_PANEL) | Kind(KIND_TEXTAREA) | Kind(KIND_TEXTEDIT);
constexpr uint64_t kListBox = Kind(KIND_LISTBOX);
constexpr uint64_t kMenuEntries = Kind(KIND_MENUITEM) | Kind(KIND_MSEP);

// One row: id, kinds, wrong kind, set form, set, refused set, get form, get,
// refused get, arg.
#define ROW(id, kinds, wk, sf, s, sr, gf, g, gr, arg) \
  AttrRow { id, kinds, wk, sf, s, sr, gf, g, gr, arg }
#define GET_ONLY(id, gf, g, sr) ROW(id, kAnyKind, W::Pass, F::None, nullptr, sr, gf, g, kNo, 0)
#define BOTH(id, sf, s, gf, g, arg) ROW(id, kAnyKind, W::Pass, sf, s, kNo, gf, g, kNo, arg)
#define BOTH_OF(id, kinds, wk, sf, s, gf, g, arg) ROW(id, kinds, wk, sf, s, kNo, gf, g, kNo, arg)

constexpr AttrRow kAttrTable[] = {
    GET_ONLY(2, F::PtrOut, GetHandle, R::Error2Mode),
    BOTH(513, F::Int, SetOid, F::Int, GetOid, 0),
    BOTH(514, F::None, NoEffect, F::None, ReadNothing, 0),
    BOTH(515, F::None, NoEffect, F::None, ReadNothing, 0),
    BOTH(516, F::Int, SetEnabledRow, F::Int, GetEnabledRow, 0),
    BOTH(517, F::Int, SetSelectedRow, F::Int, GetSelectedRow, 0),
    BOTH(518, F::Int, SetVisibilityRow, F::Int, GetVisibilityRow, 0),
    BOTH(519, F::Rect, SetBoxRow, F::Rect, GetBoxRow, 519),
    BOTH(520, F::TextIn, SetLabelRow, F::TextOut, GetLabelRow, 0),
    GET_ONLY(521, F::Int, GetWindowOf, R::Error2Mode),
    BOTH(522, F::Int, SetColorRow, F::Int, GetColorRow, UI_COLOR_FG),
    BOTH(523, F::Int, SetColorRow, F::Int, GetColorRow, UI_COLOR_BG),
    BOTH(524, F::TextIn, SetIconRow, F::TextOut, GetIconRow, 0),
    BOTH(525, F::Int, SetRzRow, F::Int, GetRzRow, 0),
    BOTH(526, F::Rect, SetBoxRow, F::Rect, GetBoxRow, 526),
    BOTH_OF(527, kJustifKinds, W::Zero, F::Int, SetJustifRow, F::Int, GetJustifRow, 0),
    BOTH(528, F::Int, SetPenRow, F::Int, GetPenRow, 0),
    GET_ONLY(529, F::Int, GetParent, R::Error2Mode),
    GET_ONLY(530, F::Int, GetResFile, R::Error2Mode),
    BOTH(531, F::Pair, SetMinExtRow, F::Pair, GetMinExtRow, 0),
    BOTH(532, F::Int, SetBackingRow, F::Int, GetBackingRow, 0),
    GET_ONLY(533, F::Rect, GetClientRow, R::Silent),
    GET_ONLY(534, F::PtrOut, GetName, R::Error2Mode),
    BOTH(535, F::Rect, SetRestoreRow, F::Rect, GetRestoreRow, 0),
    BOTH(536, F::Int, SetDefaultRow, F::Int, GetDefaultRow, 0),
    BOTH(537, F::Int, SetDefaultRow, F::Int, GetDefaultRow, 1),
    BOTH_OF(544, Kind(KIND_DRAWAREA), W::Silent, F::Int, SetCrosshairRow, F::Int, GetCrosshairRow, 0),
    BOTH(545, F::Int, SetHelpButtonRow, F::Int, GetHelpButtonRow, 0),
    BOTH(546, F::Rgb3, SetRgb3Row, F::Rgb3, GetRgb3Row, UI_COLOR_FG),
    BOTH(547, F::Rgb3, SetRgb3Row, F::Rgb3, GetRgb3Row, UI_COLOR_BG),
    BOTH(548, F::TextIn, SetFontRow, F::PtrOut, GetFontRow, 0),
    BOTH_OF(549, kMenuEntries, W::Silent, F::Int, SetMenuFlagRow, F::Int, GetMenuFlagRow, 0),
    BOTH(550, F::Int, SetTabVisibleRow, F::Int, GetTabVisibleRow, 0),
    BOTH(551, F::Rgb4, SetRgb4Row, F::Rgb4, GetRgb4Row, UI_COLOR_FG),
    BOTH(552, F::Rgb4, SetRgb4Row, F::Rgb4, GetRgb4Row, UI_COLOR_BG),
    GET_ONLY(553, F::Rect, GetScreenRow, R::Silent),
    BOTH_OF(560, kWindow, W::Silent, F::Int, SetRebuildRow, F::Int, GetPartsRow, 0),
    BOTH_OF(769, kWindow, W::Silent, F::Int, SetPartsRow, F::Int, GetPartsRow, 0),
    BOTH(772, F::Int, SetUserRow, F::Int, GetUserRow, 0),
    GET_ONLY(773, F::Int, GetState, R::Error2Mode),
    BOTH(774, F::Int, SetModeRow, F::Int, GetModeRow, 0),
    BOTH(775, F::Int, SetOptRow, F::Int, GetOptRow, 0),
    BOTH(1025, F::Int, SetCheckedRow, F::Int, GetCheckedRow, 0),
    BOTH(1281, F::Int, SetHelpKey, F::Int, GetHelpKey, 0),
    BOTH(1282, F::TextIn, SetQuickHelp, F::TextOut, GetQuickHelp, 0),
    BOTH(1537, F::Int, SetScrollRow, F::Int, GetScrollRow, 0),
    BOTH(1538, F::Int, SetScrollRow, F::Int, GetScrollRow, 1),
    BOTH(1539, F::Int, SetScrollRow, F::None, GetScrollRow, -1),
    BOTH(1540, F::Int, SetScrollRow, F::Int, GetScrollRow, 2),
    BOTH(1541, F::Int, SetScrollRow, F::Int, GetScrollRow, 3),
    BOTH(1542, F::Int, SetUserRow, F::Int, GetUserRow, 0),
    BOTH(1793, F::TextIn, SetTextRow, F::PtrOut, GetTextRow, 0),
    BOTH(1794, F::Int, SetCaretRow, F::Int, GetCaretRow, 0),
    BOTH(1795, F::Int, SetUserRow, F::Int, GetUserRow, 0),
    BOTH(1796, F::Int, SetMaxlenRow, F::Int, GetMaxlenRow, 0),
    BOTH_OF(1799, kTextKinds, W::Silent, F::Int, SetInsertRow, F::Int, GetInsertRow, 0),
    BOTH_OF(2049, Kind(KIND_SLIDER), W::Silent, F::Int, SetSliderRow, F::Int, GetSliderRow, 0),
    BOTH_OF(2050, Kind(KIND_SLIDER), W::Silent, F::Int, SetSliderRow, F::Int, GetSliderRow, 1),
    BOTH_OF(2051, Kind(KIND_SLIDER), W::Silent, F::Int, SetSliderRow, F::Int, GetSliderRow, 2),
    BOTH_OF(2052, Kind(KIND_SLIDER), W::Silent, F::Int, SetSliderRow, F::Int, GetSliderRow, 3),
    BOTH(2306, F::Int, SetColumnsRow, F::Int, GetColumnsRow, 0),
    BOTH(2308, F::Record, SetWidthsRow, F::Record, GetWidthsRow, 0),
    BOTH(2309, F::Int, SetSelModeRow, F::Int, GetSelModeRow, 0),
    BOTH_OF(2310, kListBox, W::Silent, F::Pair, SetViewRow, F::Rect, GetViewRow, 0),
    BOTH_OF(2311, kListBox, W::Silent, F::Int, SetUserRow, F::Int, GetUserRow, 0),
    ROW(2312, kListBox, W::Silent, F::None, nullptr, R::Silent, F::Rect, GetViewRow, kNo, 1),
    ROW(2561, kAnyKind, W::Pass, F::None, nullptr, R::Zero, F::Record, GetQVDataRow, kNo, 0),
    ROW(2562, kAnyKind, W::Pass, F::None, nullptr, R::Zero, F::Record, GetQVDataRow, kNo, 0),
    ROW(2563, kAnyKind, W::Pass, F::None, nullptr, R::Zero, F::Record, GetQVDataRow, kNo, 0),
    ROW(2564, kAnyKind, W::Pass, F::None, nullptr, R::Zero, F::Record, GetQVDataRow, kNo, 0),
    ROW(2565, kAnyKind, W::Pass, F::None, nullptr, R::Zero, F::Record, GetQVDataRow, kNo, 0),
    BOTH(2817, F::Int, SetLayoutRow, F::Int, GetLayoutRow, 0),
    BOTH(2818, F::Int, SetItemWidthRow, F::Int, GetItemWidthRow, 0),
    BOTH(2819, F::Int, SetExpertRow, F::Int, GetExpertRow, 0),
    BOTH(2820, F::Int, SetMDIRow, F::Int, GetMDIRow, 0),
    ROW(3073, kAnyKind, W::Pass, F::Int, SetAcceptRow, kNo, F::None, nullptr, R::Error20, 0),
    ROW(3329, Kind(KIND_CHOICEBOX), W::Silent, F::None, nullptr, R::Silent, F::Int, GetChoiceStyleRow, kNo, 0),
    BOTH_OF(3330, Kind(KIND_CHOICEBOX), W::Silent, F::Int, SetSpinRow, F::Int, GetSpinRow, 0),
    BOTH_OF(3331, Kind(KIND_CHOICEBOX), W::Silent, F::Int, SetSpinRow, F::Int, GetSpinRow, 1),
    BOTH_OF(3332, Kind(KIND_CHOICEBOX), W::Silent, F::Int, SetSpinRow, F::Int, GetSpinRow, 2),
    BOTH_OF(3333, Kind(KIND_CHOICEBOX), W::Silent, F::Int, SetSpinRow, F::Int, GetSpinRow, 3),
    BOTH_OF(3334, Kind(KIND_CHOICEBOX), W::Silent, F::Int, SetSpinRow, F::Int, GetSpinRow, 4),
    BOTH_OF(3335, Kind(KIND_CHOICEBOX), W::Silent, F::Int, SetSpinRow, F::Int, GetSpinRow, 5),
    BOTH(3585, F::Int, SetWorkRow, F::Int, GetWorkRow, 0),
    BOTH(3586, F::Int, SetWorkRow, F::Int, GetWorkRow, 1),
};

#undef ROW
#undef GET_ONLY
#undef BOTH
#undef BOTH_OF

constexpr bool SortedById() {
  for (size_t i = 1; i < std::size(kAttrTable); ++i)
    if (kAttrTable[i - 1].id >= kAttrTable[i].id) return false;
  return true;
}
static_assert(SortedById(), "the attribute table is looked up by binary search");

const AttrRow *FindRow(uint32_t id) {
  const AttrRow *end = std::end(kAttrTable);
  const AttrRow *row = std::lower_bound(std::begin(kAttrTable), end, id,
                                        [](const AttrRow &r, uint32_t key) { return r.id < key; });
  return row != end && row->id == id ? row : nullptr;
}

int32_t Refused(Refuse how, int32_t mode, int line) {
  switch (how) {
    case Refuse::Error2Mode: RecordError(kEnv, 2, kSource, line, mode); return -1;
    case Refuse::Silent: return -1;
    case Refuse::Zero: return 0;
    case Refuse::Error20: RecordError(kEnv, 20, kSource, line, 0); return -2;
  }
  return -1;
}

// Whether the value word must be an address: a null one is a missing
// argument. A set reads rectangles and pairs itself; a get writes every form
// but records, whose accessors check their record.
bool NeedsAddress(Form form, bool set) {
  if (set) return form == Form::Rect || form == Form::Pair;
  return form != Form::None && form != Form::Record;
}

void WriteGot(Form form, const Got &g, uintptr_t dest) {
  switch (form) {
    case Form::Int: *Ptr<int32_t>(dest) = g.v[0]; break;
    case Form::Rgb4: *Ptr<uint32_t>(dest) = static_cast<uint32_t>(g.v[0]); break;
    case Form::Pair: std::memcpy(Ptr<int32_t>(dest), g.v, 2 * sizeof(int32_t)); break;
    case Form::Rect: std::memcpy(Ptr<int32_t>(dest), g.v, 4 * sizeof(int32_t)); break;
    case Form::Rgb3:
      for (int i = 0; i < 3; ++i) Ptr<uint32_t>(dest)[i] = static_cast<uint32_t>(g.v[i]);
      break;
    case Form::PtrOut: *Ptr<uintptr_t>(dest) = g.ptr; break;
    case Form::TextOut: AttrCopyText(Ptr<char>(dest), UI_ATTR_TEXT_MAX, g.text); break;
    case Form::TextIn:
    case Form::Record:
    case Form::None: break;
  }
}

int32_t ApplyPairs(uint32_t object, int32_t count, AttributeArg *args, int32_t mode, int line) {
  if (object == 0 || count == 0 || args == nullptr) {
    RecordError(kEnv, 2, kSource, line, 0);
    return -1;
  }
  if (count < 0) return -1;
  int32_t result = -1;
  for (int32_t i = 0; i < count; ++i) result = UIP_AttributeSwitch(object, mode, &args[i]);
  return result;
}

// Packs a variable argument list into at most 256 pairs: the count.
int32_t PackPairs(va_list ap, AttributeArg *args) {
  int32_t count = 0;
  while (count < UI_ATTR_VA_MAX) {
    const auto id = static_cast<uint32_t>(va_arg(ap, int));
    if (id == 0) break;
    // A plain int is read as a whole word: only its low 32 bits count for
    // the int forms.
    const uintptr_t value = va_arg(ap, uintptr_t);
    UI_uiapi_SetArg(&args[count++], id, value);
  }
  return count;
}

}  // namespace

int32_t UIP_AttributeSwitch(uint32_t object, int32_t mode, AttributeArg *arg) {
  const EntDB *db = DbEnv(kEnv);
  if (object == 0 || db == nullptr || object > db->highest || DbRecord(kEnv, static_cast<Entno>(object)) == nullptr) {
    RecordError(kEnv, 2, kSource, __LINE__, object);
    return -1;
  }
  if (arg == nullptr) {
    RecordError(kEnv, 40, kSource, __LINE__, object);
    return -1;
  }
  if (mode != 1 && mode != 2) {
    RecordError(kEnv, 2, kSource, __LINE__, mode);
    return -1;
  }
  const auto slot = static_cast<Entno>(object);
  const AttrRow *row = FindRow(arg->id);
  if (row == nullptr) {
    RecordError(kEnv, 20, kSource, __LINE__, 0);
    return -2;
  }
  const bool set = mode == 1;
  if (set && row->set == nullptr) return Refused(row->setRefused, mode, __LINE__);
  if (!set && row->get == nullptr) return Refused(row->getRefused, mode, __LINE__);
  if (row->kinds != kAnyKind && (row->kinds & Kind(DbKind(kEnv, slot))) == 0) {
    switch (row->wrongKind) {
      case WrongKind::Silent: return -1;
      case WrongKind::Zero: return 0;
      case WrongKind::Error2Object: RecordError(kEnv, 2, kSource, __LINE__, object); return -1;
      case WrongKind::Pass: break;
    }
  }
  const Form form = set ? row->setForm : row->getForm;
  if (NeedsAddress(form, set) && arg->value == 0) {
    RecordError(kEnv, 40, kSource, __LINE__, arg->id);
    return -1;
  }
  if (set) return row->set(slot, row->arg, arg->value);
  Got got;
  const int32_t result = row->get(slot, row->arg, arg->value, &got);
  // 521 writes its 0 even though it fails.
  if ((result == 0 || row->id == UI_ATTR_WINDOW) && !got.skip) WriteGot(row->getForm, got, arg->value);
  return result;
}

namespace {

const char *FormName(Form form) {
  switch (form) {
    case Form::None: return "none";
    case Form::Int: return "int";
    case Form::TextIn: return "text";
    case Form::TextOut: return "copy";
    case Form::PtrOut: return "pointer";
    case Form::Rect: return "rect";
    case Form::Pair: return "pair";
    case Form::Rgb3: return "rgb3";
    case Form::Rgb4: return "rgb4";
    case Form::Record: return "record";
  }
  return "none";
}

}  // namespace

std::vector<AttrTableEntry> AttrTableEntries() {
  std::vector<AttrTableEntry> rows;
  rows.reserve(std::size(kAttrTable));
  for (const AttrRow &row : kAttrTable)
    rows.push_back({row.id, row.kinds, row.set != nullptr ? FormName(row.setForm) : "refused",
                    row.get != nullptr ? FormName(row.getForm) : "refused"});
  return rows;
}

int32_t UI_uiapi_SetArg(AttributeArg *arg, uint32_t id, uintptr_t value) {
  if (arg != nullptr) {
    arg->id = id;
    arg->value = value;
  }
  return 0;
}

int32_t UI_uiapi_SetValues(uint32_t object, int32_t count, AttributeArg *args) {
  return ApplyPairs(object, count, args, 1, __LINE__);
}

int32_t UI_uiapi_GetValues(uint32_t object, int32_t count, AttributeArg *args) {
  return ApplyPairs(object, count, args, 2, __LINE__);
}

int32_t UI_uiapi_VaSetValues(int32_t object, ...) {
  AttributeArg args[UI_ATTR_VA_MAX];
  va_list ap;
  va_start(ap, object);
  const int32_t count = PackPairs(ap, args);
  va_end(ap);
  return UI_uiapi_SetValues(static_cast<uint32_t>(object), count, args);
}

int32_t UI_uiapi_VaGetValues(int32_t object, ...) {
  AttributeArg args[UI_ATTR_VA_MAX];
  va_list ap;
  va_start(ap, object);
  const int32_t count = PackPairs(ap, args);
  va_end(ap);
  return UI_uiapi_GetValues(static_cast<uint32_t>(object), count, args);
}

int32_t UI_uiapi_GetTextWidth(int32_t object) {
  if (object <= 0) return -1;
  HWND window = AttrWindow(DbRecord(kEnv, static_cast<Entno>(object)));
  const EntDB *db = DbEnv(kEnv);
  if (window == nullptr || db == nullptr || static_cast<uint32_t>(object) > db->highest) return -1;
  HDC dc = GetDC(window);
  if (dc == nullptr) return -1;
  char face[64];
  uint32_t style = 0, charset = 0;
  int32_t height = 0;
  HFONT font = UIP_win32_GetDefaultFont(face, &style, &height, &charset);
  HGDIOBJ old = font != nullptr ? SelectObject(dc, font) : nullptr;
  SIZE size{};
  const BOOL measured = GetTextExtentPoint32A(dc, "A", 1, &size);
  if (old != nullptr) SelectObject(dc, old);
  ReleaseDC(window, dc);
  return measured ? size.cx : -1;
}
