// Generation (see wgtgen.h): the protocol every DbGen<Kind> follows, the
// generation of windows in full, showing a generated window, the MDI
// questions, regeneration, the resource editor's design-mode callback and
// the re-create-window flag. The kinds' own rows are in wgtkinds.cpp.
#include "pontal/win32/wgtgen.h"

#include <cstdio>

#include "platform/winuser.h"
#include "pontal/db/aeutils.h"
#include "pontal/db/appgendb.h"
#include "pontal/db/errordb.h"
#include "pontal/db/travers.h"
#include "pontal/db/wgtrecs.h"
#include "pontal/db/wgtutil.h"
#include "pontal/win32/w32apiops.h"
#include "pontal/win32/w32attr.h"
#include "pontal/win32/w32geom.h"
#include "pontal/win32/w32hash.h"
#include "pontal/win32/w32mdi.h"
#include "pontal/win32/w32rsrc.h"
#include "pontal/win32/w32window.h"
#include "pontal/win32/wgtapply.h"
#include "pontal/win32/wgtkinds.h"
#include "pontal/win32/wininfo.h"
#include "pontal/win32/xcompat.h"

namespace {

constexpr char kUnit[] = "wgtgen";
constexpr int32_t kTitleSize = 1024;
constexpr uintptr_t kSystemApplicationIcon = 32512;

// Process-wide state of generation.
struct GenState {
  UIP_DesignModeFunc designMode = nullptr;
  uint32_t reCreateWin = 0;
};

GenState &State() {
  static GenState state;
  return state;
}

// Menu entries hold menu handles, never windows.
bool IsMenuKind(EntType kind) {
  return kind == KIND_SET || kind == KIND_MENUROOT || kind == KIND_MENUITEM || kind == KIND_MSEP;
}

HWND WindowOf(const WgtRecord *rec) { return rec != nullptr ? static_cast<HWND>(rec->handle) : nullptr; }

HWND NativeOf(int32_t env, Entno slot) { return slot != 0 ? WindowOf(DbRecord(env, slot)) : nullptr; }

// The window type of a window entity: 0 top-level, 1 owned, 2 MDI child, 3
// embedded.
int32_t TypeOf(const WindowRec &w) { return w.options & 3; }

// The MDI client an MDI child of the native window parent goes into: the
// parent itself when it is one, else the client a window made inside
// itself (null before its first MDI child).
HWND MdiClientOf(HWND parent) {
  WinInfo *info = UIP_win32_win_info(parent);
  if (info == nullptr) return nullptr;
  if (info->kind == UIP_WI_MDICLIENT) return parent;
  return info->kind == UIP_WI_WINDOW ? info->mdiClient : nullptr;
}

void ApplyStep(GenCall &call, const GenStep &step) {
  const int32_t env = call.env;
  const Entno slot = call.slot;
  HWND window = WindowOf(call.rec);
  switch (step.op) {
    case Apply::kFg: SetColorResource(env, slot, UIP_APPLY_FG); break;
    case Apply::kBg: SetColorResource(env, slot, UIP_APPLY_BG); break;
    case Apply::kCursor: SetCursorResource(env, slot); break;
    case Apply::kFont: SetFontResource(env, slot, 0); break;
    case Apply::kPen: SetPenResource(env, slot); break;
    case Apply::kPattern: SetPatternResource(env, slot); break;
    case Apply::kRzFlags: SetRzflagsResource(env, slot); break;
    case Apply::kVisibility: SetVisibilityResource(env, slot); break;
    case Apply::kEnabled: SetEnabledResource(env, slot); break;
    case Apply::kDefaultCancel: SetDefaultCancelResource(env, slot); break;
    case Apply::kKeyElt: SetKeyEltResource(env, slot); break;
    case Apply::kIcon: SetIconResource(env, slot); break;
    case Apply::kSelectionState: SetSelectionStateResource(env, slot); break;
    case Apply::kJustif: SetJustifResource(env, slot); break;
    case Apply::kOptFlags: SetOptFlagsResource(env, slot); break;
    case Apply::kMaxlen: SetMaxlenResource(env, slot); break;
    case Apply::kHeadExt: SetHeadExtResource(env, slot); break;
    case Apply::kCellPen: SetCellPenResource(env, slot); break;
    case Apply::kSBarInfo: SetSBarInfoResource(env, slot); break;
    case Apply::kScaleInfo: SetScaleInfoResource(env, slot); break;
    case Apply::kAnchor: UIP_win32_SetResizeFlags(window, static_cast<uint32_t>(step.arg)); break;
    case Apply::kFrameStyle: UIP_win32_SetFrameStyle(window, static_cast<uint8_t>(step.arg)); break;
    case Apply::kPatternValue: UIP_win32_SetPattern(window, step.arg); break;
    case Apply::kOwn:
      if (call.row->own != nullptr) call.row->own(call, step.arg);
      break;
  }
}

}  // namespace

// ---- The protocol ----

void UIP_wgtgen_Generate(int32_t env, Entno slot, const GenKind &row) {
  WgtRecord *rec = DbRecord(env, slot);
  if (rec == nullptr) {
    RecordError(env, 2, kUnit, __LINE__, slot);
    return;
  }
  GenCall call{env, slot, rec, &row, nullptr, {slot, static_cast<uint32_t>(env)}, rec->box, false};
  if (row.stateFirst) rec->genState = GEN_GENERATED;
  if (rec->handle == nullptr) {
    call.parent = NativeOf(env, rec->parent);
    if (row.prepare != nullptr && !row.prepare(call)) return;
    rec->notify = W32Api().*row.hook;
    HWND window = row.make != nullptr ? row.make(call) : nullptr;
    // Creation sends messages to hooks that may have deleted the entity.
    rec = call.rec = DbRecord(env, slot);
    if (rec == nullptr) return;
    rec->handle = window;
    if (window != nullptr) {
      call.created = true;
      if (row.endFontChange) UIP_win32_EndFontChange(window, 0);
      if (row.created != nullptr) row.created(call);
      UIP_wgtgen_ReportDesign(env, slot);
    }
  }
  rec->genState = GEN_GENERATED;
  if (rec->handle == nullptr) return;
  for (const GenStep &step : row.steps) {
    ApplyStep(call, step);
    // An applier may regenerate or release the entity's window.
    call.rec = DbRecord(env, slot);
    if (call.rec == nullptr || call.rec->handle == nullptr) return;
  }
  if (row.after != nullptr) row.after(call);
}

void UIP_wgtgen_ReportDesign(int32_t env, Entno slot) {
  if (env == 2 && State().designMode != nullptr) State().designMode(slot);
}

// ---- Windows ----

namespace {

// Makes the native window of a window entity; 0 on failure.
HWND CreateWindowWgt(int32_t env, Entno slot) {
  auto *w = DbRecOfKind<WindowRec>(env, slot, KIND_WINDOW);
  if (w == nullptr) return nullptr;
  HWND parent = NativeOf(env, w->hd.parent);
  char title[kTitleSize];
  std::snprintf(title, sizeof title, "%s", w->label != nullptr && w->label->text != nullptr ? w->label->text : "");
  w->hd.notify = W32Api().winNfy;
  const int32_t type = TypeOf(*w);
  uint32_t extraStyle = 0;
  // The MDI state lives in the MDI client's flags byte; other windows'
  // flags bytes hold their own flags, which it must not overwrite.
  HWND client = type == UIP_WINTYPE_MDICHILD ? MdiClientOf(parent) : nullptr;
  if (client != nullptr) {
    WinInfo *clientInfo = UIP_win32_win_info(client);
    if (WinHasMaximizedChildren(env, w->hd.parent, 0) != 0 || clientInfo->flags == UIP_MDI_MAXIMIZED) {
      extraStyle = WS_MAXIMIZE;
      clientInfo->flags = UIP_MDI_MAXIMIZED;
    } else {
      clientInfo->flags = UIP_MDI_NORMAL;
    }
  }
  const uint32_t clientData[2] = {slot, static_cast<uint32_t>(env)};
  const ResBox box = w->hd.box;
  HWND window = UIP_win32_CreateWindow(parent, clientData, box.x, box.y, box.w, box.h, W32Api().winNfy, title, type,
                                       (w->userFlags & 2) != 0 ? 1 : 0, extraStyle, w->mode, nullptr);
  if (window == nullptr) return nullptr;
  if (type == UIP_WINTYPE_MDICHILD && client == nullptr) {
    // The first MDI child of a window made the window's MDI client.
    if (HWND made = MdiClientOf(parent))
      if (WinInfo *clientInfo = UIP_win32_win_info(made)) clientInfo->flags = UIP_MDI_NORMAL;
  }
  w = DbRecOfKind<WindowRec>(env, slot, KIND_WINDOW);
  const char *iconName = w != nullptr ? w->icon : nullptr;
  HANDLE icon = iconName != nullptr ? UIP_win32_load_resource(iconName, 1, 0) : nullptr;
  if (icon == nullptr) icon = UIP_win32_load_resource("Icon.Application", 1, 0);
  if (icon == nullptr) icon = UIP_win32_load_resource(MAKEINTRESOURCEA(kSystemApplicationIcon), 1, 1);
  UIP_xcompat_WindowIcon(window, static_cast<HICON>(icon));
  UIP_win32_SetIcon(window, static_cast<HICON>(icon));
  UIP_wgtgen_ReportDesign(env, slot);
  return window;
}

}  // namespace

void DbGenWindow(int32_t env, Entno slot) {
  auto *w = DbRecOfKind<WindowRec>(env, slot, KIND_WINDOW);
  if (w == nullptr) {
    RecordError(env, 2, kUnit, __LINE__, slot);
    return;
  }
  bool created = false;
  if (w->hd.handle == nullptr) {
    HWND window = CreateWindowWgt(env, slot);
    w = DbRecOfKind<WindowRec>(env, slot, KIND_WINDOW);
    if (w == nullptr) return;
    w->hd.handle = window;
    if (window != nullptr) {
      created = true;
      w->hd.std.visibility = 1;  // hidden until shown
    }
  }
  w->hd.genState = GEN_GENERATED;
  HWND window = WindowOf(&w->hd);
  if (window == nullptr) return;
  SetWinPartsResource(env, slot);
  if (created) {
    // The children come next and are laid out in the client area they are
    // made in: it takes its size now rather than when the window is shown.
    w->hd.std.visibility = 0;
    UIP_win32_SetClientSize(window, w->hd.box.w, w->hd.box.h);
    w = DbRecOfKind<WindowRec>(env, slot, KIND_WINDOW);
    if (w == nullptr) return;
    w->hd.std.visibility = 1;
  }
  SetColorResource(env, slot, UIP_APPLY_FG);
  SetColorResource(env, slot, UIP_APPLY_BG);
  SetCursorResource(env, slot);
  SetPenResource(env, slot);
  SetPatternResource(env, slot);
  SetCenterWindowResource(env, slot);
  UIP_xcompat_SetSizeHints(env, slot);
  UIP_xcompat_WindowGenerated(env, slot);
  if (NativeOf(env, slot) == nullptr) return;
  AGBuildWgt(env, slot);
  if (env != 2 && DbRecOfKind<WindowRec>(env, slot, KIND_WINDOW) != nullptr) BuildLinearTabList(env, slot);
}

void DbShowWindow(int32_t env, Entno slot) {
  auto *w = slot != 0 ? DbRecOfKind<WindowRec>(env, slot, KIND_WINDOW) : nullptr;
  HWND window = w != nullptr ? WindowOf(&w->hd) : nullptr;
  if (window == nullptr) return;
  w->hd.std.visibility = 0;
  WinInfo *info = UIP_win32_win_info(window);
  int show = SW_SHOW;
  if (info != nullptr && (info->state & UIP_WIS_MAXIMIZE) != 0) {
    info->state &= ~static_cast<uint32_t>(UIP_WIS_MAXIMIZE);
    show = SW_SHOWMAXIMIZED;
  } else if (info != nullptr && (info->state & UIP_WIS_MINIMIZE) != 0) {
    info->state &= ~static_cast<uint32_t>(UIP_WIS_MINIMIZE);
    show = SW_SHOWMINIMIZED;
  }
  const bool mdiChild = TypeOf(*w) == UIP_WINTYPE_MDICHILD;
  ShowWindow(window, show);
  // Showing sends messages whose hooks may have destroyed the window.
  if (mdiChild && IsWindow(window)) {
    HWND client = GetParent(window);
    const WinInfo *clientInfo = UIP_win32_win_info(client);
    if (clientInfo != nullptr && clientInfo->kind == UIP_WI_MDICLIENT)
      SendMessageA(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(window), 0);
  }
  UIP_xcompat_Sync();
}

int32_t WinHasMaximizedChildren(int32_t env, Entno container, int32_t restore) {
  const EntDB *db = DbEnv(env);
  if (container == 0 || db == nullptr) return 0;
  for (Entno w = db->firstWindow; w != 0; w = DbNextSibling(env, w)) {
    const WgtRecord *rec = DbRecord(env, w);
    if (rec == nullptr) break;
    HWND window = WindowOf(rec);
    if (rec->parent != container || window == nullptr || !IsZoomed(window)) continue;
    if (restore != 0) {
      HWND native = NativeOf(env, container);
      HWND client = native != nullptr ? MdiClientOf(native) : nullptr;
      if (client == nullptr) client = native;
      if (client != nullptr) {
        SendMessageA(client, WM_MDIRESTORE, reinterpret_cast<WPARAM>(window), 0);
        SendMessageA(client, WM_MDIREFRESHMENU, 0, 0);
      }
    }
    return 1;
  }
  return 0;
}

int32_t IsSPanlMDIContainer(int32_t env, Entno slot) {
  const EntDB *db = DbEnv(env);
  if (slot == 0 || db == nullptr) return 0;
  for (Entno w = db->firstWindow; w != 0; w = DbNextSibling(env, w)) {
    const WgtRecord *rec = DbRecord(env, w);
    if (rec == nullptr) break;
    if (rec->parent == slot) return 1;
  }
  return 0;
}

// ---- Regeneration, design mode, re-create flag ----

void ReGenWidget(int32_t env, Entno slot) {
  WgtRecord *rec = DbRecord(env, slot);
  if (rec == nullptr) return;
  int32_t live[4];
  const bool hadBox = rec->handle != nullptr && !IsMenuKind(DbKind(env, slot)) &&
                      UIP_win32_GetResBox(static_cast<HWND>(rec->handle), live) == 0;
  const bool shown = rec->handle != nullptr && UIP_wgtgen_ReleaseForRegen(env, slot);
  rec = DbRecord(env, slot);
  if (rec == nullptr) return;
  const bool listBox = DbKind(env, slot) == KIND_LISTBOX;
  const ResBox stored = rec->box;
  // A list box is laid out for the size it is shown at.
  if (hadBox && listBox)
    rec->box = ResBox{static_cast<int16_t>(live[0]), static_cast<int16_t>(live[1]), static_cast<int16_t>(live[2]),
                      static_cast<int16_t>(live[3])};
  DbGenAny(env, slot);
  rec = DbRecord(env, slot);
  if (rec == nullptr) return;
  if (hadBox) {
    if (listBox) rec->box = stored;
    if (HWND window = WindowOf(rec)) UIP_win32_SetResBox(window, live);
  }
  if (shown) DbShowWindow(env, slot);
}

bool UIP_wgtgen_ReleaseForRegen(int32_t env, Entno slot) {
  if (DbKind(env, slot) != KIND_WINDOW) {
    ReleaseWidget(env, slot, 0);
    return false;
  }
  const bool shown = IsWindowVisible(NativeOf(env, slot)) != FALSE;
  const uint32_t previous = GetReCreateWin();
  SetReCreateWin(1);
  ReleaseWidget(env, slot, 1);
  SetReCreateWin(previous);
  return shown;
}

UIP_DesignModeFunc SetDesignModeFunc(UIP_DesignModeFunc callback) {
  State().designMode = callback;
  return callback;
}

uint32_t GetReCreateWin(void) { return State().reCreateWin; }

uint32_t SetReCreateWin(uint32_t value) {
  State().reCreateWin = value;
  return value;
}

void UIP_wgtgen_Reset(void) { State() = GenState{}; }
