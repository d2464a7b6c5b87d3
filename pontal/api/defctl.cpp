// The notify procedures of the controls that report more than the common
// events (text buttons and QV menu items, text edits and the list box's cell
// editor, list boxes, choice boxes, sliders, scroll bars) and the relays
// through which the toolkit-drawn controls and quick help fire handlers with
// payloads of their own, copying the handler's answers back.
//
// Toolkit-owned buffers (the choice box's selected index and item text, the
// cell editor's text and cell) are overwritten by the next event of their
// kind; handlers copy what they keep. Texts are bounded by their buffers.
#include <cmath>
#include <cstring>

#include "platform/winuser.h"
#include "pontal/api/attrutil.h"
#include "pontal/api/defprocs.h"
#include "pontal/api/defutil.h"
#include "pontal/db/wgtrecs.h"
#include "pontal/db/wgtutil.h"
#include "pontal/uiattr.h"
#include "pontal/win32/w32attr.h"
#include "pontal/win32/w32hash.h"
#include "pontal/win32/w32input.h"
#include "pontal/win32/w32lbox.h"
#include "pontal/win32/w32msgs.h"
#include "pontal/win32/w32proc.h"
#include "pontal/win32/w32slider.h"
#include "pontal/win32/w32tbut.h"
#include "pontal/win32/w32tedit.h"
#include "pontal/win32/wininfo.h"

namespace {

// Texts of a choice item or of the cell editor: at most 1023 bytes and the
// terminator.
constexpr size_t kTextBuffer = 1024;

struct ControlBuffers {
  int32_t selectedIndex = 0;
  char choiceText[kTextBuffer] = {};
  char editorText[kTextBuffer] = {};
  int32_t editorCell[2] = {0, 0};  // {row, column} of the list's current cell
};

ControlBuffers &Buffers() {
  static ControlBuffers buffers;
  return buffers;
}

void StoreState(EventRecord *r) { r->word[UI_EVW_STATE] = UIP_win32_GetModifierState(); }

uintptr_t Address(const void *p) { return reinterpret_cast<uintptr_t>(p); }

// A float of a slider's scale truncated toward zero, held within 32 bits.
uintptr_t Truncated(float value) {
  if (std::isnan(value)) return 0;
  const double t = std::trunc(static_cast<double>(value));
  if (t >= 2147483647.0) return NfySigned(2147483647);
  if (t <= -2147483648.0) return NfySigned(-2147483647 - 1);
  return NfySigned(static_cast<int32_t>(t));
}

// Stores the Return answer (the first byte of word 267) where the control
// keeps it, so that the common handler does not pass the Return on.
void StoreReturnAnswer(HWND window, uint8_t answer) {
  if (uint8_t *flag = UIP_win32_EnterFlagOf(UIP_win32_win_info(window))) *flag = answer;
}

// ---- Text buttons and QV menu items

const QVMenuRec *MenuOf(int32_t env, const QVMenuItemRec *item) {
  return DbRecOfKind<QVMenuRec>(env, item->hd.parent, KIND_QVMENU);
}

// The item a style-2 pair is shown by: the item at the menu's display index
// (dit), else its first item.
Entno CurrentItem(int32_t env, const QVMenuRec *menu) {
  Entno at = menu->firstItem;
  const auto index = static_cast<int32_t>(menu->dit);
  for (int32_t i = 0; at != 0 && index > 0 && i < index; ++i) {
    const Entno next = DbNextSibling(env, at);
    if (next == 0) return menu->firstItem;
    at = next;
  }
  return at;
}

uint32_t ObjectIdOf(int32_t env, Entno slot) {
  const WgtRecord *rec = DbRecord(env, slot);
  return rec != nullptr ? rec->objectId : 0;
}

Entno ParentOf(int32_t env, Entno slot) {
  const WgtRecord *rec = DbRecord(env, slot);
  return rec != nullptr ? rec->parent : 0;
}

HWND NativeOf(int32_t env, Entno slot) {
  const WgtRecord *rec = DbRecord(env, slot);
  return rec != nullptr ? static_cast<HWND>(rec->handle) : nullptr;
}

uint32_t QVItemActivated(int32_t env, Entno slot) {
  const auto *item = DbRecOfKind<QVMenuItemRec>(env, slot, KIND_QVMENUITEM);
  if (item == nullptr) return 0;
  const auto linked = static_cast<Entno>(item->areaLink & 0xFFFFu);
  const CallbackStructure *node = NfyHandler(env, linked, UI_CB_ACTIVATE);
  if (node == nullptr) return 0;
  const EventHandlerProc handler = node->handler;
  const uintptr_t clientData = node->clientData;
  const Entno menuSlot = item->hd.parent;
  return NfyCall(
      env, slot, slot, handler, clientData, UI_EV_ACTIVATE,
      [&](EventRecord *r) {
        StoreState(r);
        // Always queued, so that loops waiting with mask 32 see it.
        r->word[UI_EVW_RETURN_MASK] = 32;
        Entno reported = slot;
        const QVMenuRec *menu = DbRecOfKind<QVMenuRec>(env, menuSlot, KIND_QVMENU);
        if (menu != nullptr && menu->type == 2) {
          const Entno current = CurrentItem(env, menu);
          reported = current != 0 && current != slot ? current : DbNextSibling(env, slot);
        }
        const auto *shown = DbRecOfKind<QVMenuItemRec>(env, reported, KIND_QVMENUITEM);
        const Entno grandparent = ParentOf(env, menuSlot);
        r->word[UI_EVW_QV_ITEM] = shown != nullptr ? shown->areaLink : 0;
        r->word[UI_EVW_QV_ITEM + 1] = ObjectIdOf(env, ParentOf(env, grandparent));
        r->word[UI_EVW_QV_ITEM + 2] = ObjectIdOf(env, grandparent);
        r->word[UI_EVW_QV_ITEM + 3] = ObjectIdOf(env, menuSlot);
        r->word[UI_EVW_QV_ITEM + 4] = shown != nullptr ? shown->hd.objectId : 0;
        r->word[UI_EVW_QV_ITEM + 5] = menu != nullptr ? menu->value : 0;
        r->word[UI_EVW_QV_ITEM + 6] = shown != nullptr ? shown->value : 0;
        UIP_QVItemToggle(env, slot);
      },
      NfyNoWords);
}

uint32_t TButOwn(HWND window, uint32_t message, WPARAM, LPARAM, uint32_t *) {
  NfyObject o;
  if (message != UIP_WM_BUTTON_COMMAND || !NfyObjectOf(window, &o) || !NfyInRange(o.env, o.slot)) return 0;
  if (const auto *button = DbRecOfKind<TextButtonRec>(o.env, o.slot, KIND_TEXTBUTTON)) {
    if (AttrButtonMode(button) == 2) ResetSelectionState(o.env, o.slot);
    return NfyFire(o.env, o.slot, UI_CB_ACTIVATE, UI_EV_ACTIVATE, StoreState) != 0 ? 1 : 0;
  }
  if (DbKind(o.env, o.slot) == KIND_QVMENUITEM) return QVItemActivated(o.env, o.slot);
  return 0;
}

// ---- Text edits and choice boxes

// Return in a text edit (type 16, reason word 558) or a choice box (type 19,
// reason word 555): the activation with the control's text; the handler's
// Return answer goes back to the control.
uint32_t ReturnActivation(HWND window, const NfyObject &o, uint32_t type, uint32_t reasonWord, uint32_t reason,
                          uint32_t textWord) {
  bool answered = false;
  uint8_t answer = 0;
  const int32_t ran = NfyFire(
      o.env, o.slot, UI_CB_ACTIVATE, type,
      [&](EventRecord *r) {
        StoreState(r);
        r->word[reasonWord] = reason;
        char *text = nullptr;
        GetTextValue(o.env, o.slot, &text);
        r->word[textWord] = Address(text);
      },
      [&](EventRecord *r) {
        answered = true;
        answer = static_cast<uint8_t>(r->word[UI_EVW_RETURN_ANSWER] & 0xFF);
      });
  if (answered) StoreReturnAnswer(window, answer);
  return ran != 0 ? 1 : 0;
}

uint32_t TEdOwn(HWND window, uint32_t message, WPARAM wParam, LPARAM, uint32_t *) {
  NfyObject o;
  if (message != WM_KEYDOWN || wParam != VK_RETURN || !NfyObjectOf(window, &o) || !NfyInRange(o.env, o.slot))
    return 0;
  return ReturnActivation(window, o, UI_EV_TEXT_ACTIVATE, UI_EVW_TEXT_REASON, 1, UI_EVW_TEXT);
}

uint32_t ChoiceFire(int32_t env, Entno slot, uint32_t reason) {
  return NfyFire(env, slot, UI_CB_ACTIVATE, UI_EV_CHOICE, [&](EventRecord *r) {
    StoreState(r);
    r->word[UI_EVW_CHOICE_REASON] = reason;
    char *text = nullptr;
    GetTextValue(env, slot, &text);
    r->word[UI_EVW_CHOICE_TEXT] = Address(text);
  });
}

uint32_t CBoxOwn(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam, uint32_t *) {
  NfyObject o;
  if (!NfyObjectOf(window, &o) || !NfyInRange(o.env, o.slot)) return 0;
  const WinInfo *info = UIP_win32_win_info(window);
  if (info == nullptr) return 0;
  if (message == WM_KEYDOWN && wParam == VK_RETURN)
    return ReturnActivation(window, o, UI_EV_CHOICE, UI_EVW_CHOICE_REASON, 11, UI_EVW_CHOICE_TEXT);
  if (message == WM_COMMAND && HIWORD(wParam) == CBN_SELCHANGE && info->kind == UIP_WI_CBOX) {
    if (NfyHandler(o.env, o.slot, UI_CB_ACTIVATE) == nullptr) return 0;
    HWND combo = reinterpret_cast<HWND>(lParam);
    if (combo == nullptr) combo = info->inner != nullptr ? info->inner : window;
    ControlBuffers &b = Buffers();
    b.selectedIndex = static_cast<int32_t>(SendMessageA(combo, CB_GETCURSEL, 0, 0));
    b.choiceText[0] = 0;
    if (b.selectedIndex >= 0) {
      // The item is copied only when it fits the toolkit's buffer.
      const LRESULT length = SendMessageA(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(b.selectedIndex), 0);
      if (length >= 0 && static_cast<size_t>(length) < kTextBuffer)
        SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(b.selectedIndex), reinterpret_cast<LPARAM>(b.choiceText));
      b.choiceText[kTextBuffer - 1] = 0;
    }
    return NfyFire(o.env, o.slot, UI_CB_ACTIVATE, UI_EV_LIST, [&](EventRecord *r) {
             StoreState(r);
             r->word[UI_EVW_LIST_REASON] = 2;
             r->word[UI_EVW_LIST_CELL] = Address(&b.selectedIndex);
             r->word[UI_EVW_LIST_TEXT] = Address(b.choiceText);
             r->word[UI_EVW_LIST_TEXT_LENGTH] = std::strlen(b.choiceText);
           }) != 0
               ? 1
               : 0;
  }
  if (message == UIP_WM_SPIN_STEP && info->kind == UIP_WI_SBUT)
    return ChoiceFire(o.env, o.slot, lParam != 0 ? 15 : wParam != 0 ? 14 : 13);
  return 0;
}

// ---- The list box's cell editor

HWND ListBoxOfEditor(HWND editor) {
  HWND up = editor;
  for (int i = 0; i < 3 && up != nullptr; ++i) up = GetParent(up);
  return up;
}

uint32_t InPlaceEditEnded(HWND editor, uint32_t reason) {
  HWND list = ListBoxOfEditor(editor);
  WinInfo *listInfo = UIP_win32_win_info(list);
  UIP_LBoxEditCallback callback = nullptr;
  uintptr_t clientData = 0;
  if (listInfo == nullptr || UIP_win32_GetInPlaceCallback(listInfo, &callback, &clientData) != 0 ||
      callback == nullptr)
    return 0;
  const auto env = static_cast<int32_t>(listInfo->env);
  const auto slot = static_cast<Entno>(listInfo->slot & 0xFFFFu);
  ControlBuffers &b = Buffers();
  b.editorText[0] = 0;
  UIP_win32_TEditGetText(UIP_win32_win_info(editor), static_cast<int32_t>(kTextBuffer), b.editorText);
  b.editorText[kTextBuffer - 1] = 0;
  b.editorCell[0] = UIP_win32_LBoxCurRow(listInfo);
  b.editorCell[1] = UIP_win32_LBoxCurCol(listInfo);
  const size_t length = std::strlen(b.editorText);
  NfyCall(
      env, slot, slot, reinterpret_cast<EventHandlerProc>(callback), clientData, UI_EV_LIST,
      [&](EventRecord *r) {
        StoreState(r);
        r->word[UI_EVW_TEXT_REASON] = reason;
        if (length > 0) {
          r->word[UI_EVW_LIST_TEXT] = Address(b.editorText);
          r->word[UI_EVW_LIST_TEXT_LENGTH] = length;
        }
        r->word[UI_EVW_LIST_CELL] = Address(b.editorCell);
      },
      NfyNoWords);
  return 1;
}

// ---- List boxes

struct LBoxRow {
  uint32_t message;
  uint32_t kind;
  uint32_t reason;
};

constexpr LBoxRow kLBoxNotifications[] = {
    {4029, UI_CB_ACTIVATE, 2}, {4030, UI_CB_ACTIVATE, 4}, {4047, UI_CB_ACTIVATE, 1}, {4031, UI_CB_LIST, 8},
    {4038, 28, 24},            {4032, 26, 18},            {4033, 27, 20},            {4034, UI_CB_LIST_DRAW, 16},
    {4035, UI_CB_LIST_DRAW, 17}, {4039, 30, 32}};

uint32_t LBoxOwn(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam, uint32_t *) {
  const LBoxRow *row = nullptr;
  for (const LBoxRow &r : kLBoxNotifications)
    if (r.message == message) row = &r;
  NfyObject o;
  if (row == nullptr || lParam == 0 || !NfyObjectOf(window, &o) || !NfyInRange(o.env, o.slot)) return 0;
  if (NfyHandler(o.env, o.slot, row->kind) == nullptr) return 0;
  WinInfo *info = UIP_win32_win_info(window);
  const auto *block = reinterpret_cast<const uintptr_t *>(lParam);
  const auto *cell = reinterpret_cast<const uint32_t *>(block[1]);
  const int32_t cellRow = cell != nullptr ? static_cast<int32_t>(cell[0]) : 0;
  const int32_t cellColumn = cell != nullptr ? static_cast<int32_t>(cell[1]) : 0;
  if (cell != nullptr) UIP_win32_LBoxGoTo(info, cellRow, cellColumn);
  char *text = nullptr;
  uintptr_t data = 0;
  if (cell != nullptr) {
    UIP_win32_LBoxGetText(info, cellRow, cellColumn, &text);
    UIP_win32_LBoxClientData(info, cellRow, cellColumn, &data);
  }
  return NfyFire(o.env, o.slot, row->kind, UI_EV_LIST, [&](EventRecord *r) {
           StoreState(r);
           for (int i = 0; i < 3; ++i) r->word[UI_EVW_LIST_BLOCK + i] = block[i];
           if (text != nullptr && text[0] != 0) {
             r->word[UI_EVW_LIST_TEXT] = Address(text);
             r->word[UI_EVW_LIST_TEXT_LENGTH] = std::strlen(text);
           }
           r->word[UI_EVW_LIST_CLIENT_DATA] = data;
           r->word[UI_EVW_LIST_CELL] = block[1];
           r->word[UI_EVW_LIST_REASON] = row->reason;
           r->word[UI_EVW_KEY_CODE] = UIP_win32_MessageToButtonIndex(message, wParam);
           r->word[UI_EVW_BUTTON] = UIP_win32_MessageToButton(message, wParam);
         }) != 0
             ? 1
             : 0;
}

// ---- Sliders and scroll bars

uint32_t SliderOwn(HWND window, uint32_t message, WPARAM, LPARAM, uint32_t *) {
  NfyObject o;
  if ((message != WM_HSCROLL && message != WM_VSCROLL) || !NfyObjectOf(window, &o) || !NfyInRange(o.env, o.slot))
    return 0;
  ScaleInfo scale{};
  if (UIP_win32_GetSliderScaleInfo(window, &scale) != 0) return 0;
  return NfyFire(o.env, o.slot, UI_CB_ACTIVATE, UI_EV_SLIDER, [&](EventRecord *r) {
           StoreState(r);
           r->word[UI_EVW_SLIDER] = 2;
           r->word[UI_EVW_SLIDER + 1] = Truncated(scale.previous);
           r->word[UI_EVW_SLIDER + 2] = Truncated(scale.value);
           r->word[UI_EVW_SLIDER + 3] = Truncated(scale.minimum);
           r->word[UI_EVW_SLIDER + 4] = Truncated(scale.maximum);
         }) != 0
             ? 1
             : 0;
}

uint32_t ScrollBarOwn(HWND window, uint32_t message, WPARAM wParam, LPARAM, uint32_t *) {
  NfyObject o;
  if ((message != WM_HSCROLL && message != WM_VSCROLL) || !NfyObjectOf(window, &o) || !NfyInRange(o.env, o.slot))
    return 0;
  const auto *bar = DbRecOfKind<ScrollBarRec>(o.env, o.slot, KIND_SCROLLBAR);
  if (bar == nullptr) return 0;
  const uint32_t code = LOWORD(wParam);
  // A bar with user-flag bit 0 reports only where a drag ended.
  if (((bar->userFlags & 1) != 0) != (code == SB_ENDSCROLL)) return 0;
  int32_t minimum = 0, maximum = 0, position = 0, step = 0;
  if (UIP_win32_SBarGetInfo(window, &minimum, &maximum, &position, &step) != 0) return 0;
  return NfyFire(o.env, o.slot, UI_CB_SCROLL, UI_EV_SCROLL, [&](EventRecord *r) {
           StoreState(r);
           r->word[UI_EVW_SCROLL] = 5;
           r->word[UI_EVW_SCROLL + 2] = NfySigned(position);
           r->word[UI_EVW_SCROLL + 5] = NfySigned(minimum);
           r->word[UI_EVW_SCROLL + 6] = NfySigned(maximum);
           r->word[UI_EVW_SCROLL + 8] = code == SB_PAGEUP ? 1 : code == SB_PAGEDOWN ? 2 : 0;
         }) != 0
             ? 1
             : 0;
}

// ---- Relays

// Fires the handler of kind of window's object with the payload's count
// words from word first, then hands the record to back (may be null).
template <class Back>
int32_t Relay(HWND window, const uintptr_t *payload, uint32_t kind, uint32_t type, uint32_t first, int count,
              Back &&back) {
  NfyObject o;
  if (!NfyObjectOf(window, &o) || (count > 0 && payload == nullptr)) return -1;
  if (NfyHandler(o.env, o.slot, kind) == nullptr) return -1;
  NfyFire(
      o.env, o.slot, kind, type,
      [&](EventRecord *r) {
        StoreState(r);
        for (int i = 0; i < count; ++i) r->word[first + i] = payload[i];
      },
      back);
  return 0;
}

}  // namespace

// ---------------------------------------------------------------------------

void UIP_QVItemToggle(int32_t env, Entno item) {
  const auto *rec = DbRecOfKind<QVMenuItemRec>(env, item, KIND_QVMENUITEM);
  const QVMenuRec *menu = rec != nullptr ? MenuOf(env, rec) : nullptr;
  if (menu == nullptr) return;
  const auto style = static_cast<int32_t>(menu->type);
  if (style == 0 || style == 1) {
    SetTButSelectionState(env, item, 1);
    return;
  }
  if (style != 2) return;
  const Entno current = CurrentItem(env, menu);
  if (current != 0 && current != item) {
    SetVisibility(env, current, 0);
    SetVisibility(env, item, 1);
    UIP_win32_TButSetState(NativeOf(env, current), 1);
    return;
  }
  const Entno sibling = DbNextSibling(env, item);
  if (sibling == 0) return;
  SetVisibility(env, sibling, 0);
  SetVisibility(env, item, 1);
  UIP_win32_TButSetState(NativeOf(env, sibling), 0);
}

int32_t UIP_CallInPlaceEditHandler(UIP_InPlaceCallback callback, uintptr_t clientData, WinInfo *listBox,
                                   char **text, int32_t *rectangle) {
  if (callback == nullptr || listBox == nullptr || text == nullptr || rectangle == nullptr) return -1;
  const auto env = static_cast<int32_t>(listBox->env);
  const auto slot = static_cast<Entno>(listBox->slot & 0xFFFFu);
  NfyCall(
      env, slot, slot, reinterpret_cast<EventHandlerProc>(callback), clientData, UI_EV_LIST,
      [](EventRecord *r) {
        StoreState(r);
        r->word[UI_EVW_TEXT_REASON] = 128;
      },
      [&](EventRecord *r) {
        for (int i = 0; i < 4; ++i) rectangle[i] = static_cast<int32_t>(r->word[UI_EVW_RECT + i]);
        *text = reinterpret_cast<char *>(r->word[UI_EVW_LIST_TEXT]);
      });
  return 0;
}

int32_t UIP_CallTreeViewHandler(HWND window, uintptr_t *payload) {
  return Relay(window, payload, UI_CB_TREE, UI_EV_TREE, UI_EVW_TREE, 8,
               [&](EventRecord *r) { payload[1] = r->word[UI_EVW_TREE + 1]; });
}

int32_t UIP_CallToolbarHandler(HWND window, uintptr_t *payload) {
  return Relay(window, payload, UI_CB_TOOLBAR, UI_EV_TOOLBAR, UI_EVW_TOOLBAR, 5,
               [&](EventRecord *r) { payload[1] = r->word[UI_EVW_TOOLBAR + 1]; });
}

int32_t UIP_CallSplitterHandler(HWND window, uintptr_t *payload) {
  return Relay(window, payload, UI_CB_SPLITTER, UI_EV_SPLITTER, UI_EVW_SPLITTER, 8, [&](EventRecord *r) {
    payload[1] = r->word[UI_EVW_SPLITTER + 1];
    payload[5] = r->word[UI_EVW_SPLITTER + 5];
    payload[6] = r->word[UI_EVW_SPLITTER + 6];
  });
}

int32_t UIP_CallHelpHandler(HWND window, uintptr_t *request) {
  return Relay(window, request, UI_CB_HELP, UI_EV_HELP, UI_EVW_HELP, 4, NfyNoWords);
}

int32_t UIP_CallEnterLeaveHandler(HWND window, int32_t leave) {
  if (leave != 0) return Relay(window, nullptr, UI_CB_LEAVE, UI_EV_LEAVE, 0, 0, NfyNoWords);
  return Relay(window, nullptr, UI_CB_ENTER, UI_EV_ENTER, 0, 0, NfyNoWords);
}

// ---------------------------------------------------------------------------
// The procedures

uint32_t ExecTButNfy(uint32_t phase, HWND window, uint32_t message, WPARAM wParam, LPARAM lParam,
                     uint32_t *handled) {
  return NfyCommonShape(phase, window, message, wParam, lParam, handled, TButOwn);
}

uint32_t ExecTEdNfy(uint32_t phase, HWND window, uint32_t message, WPARAM wParam, LPARAM lParam,
                    uint32_t *handled) {
  return NfyCommonShape(phase, window, message, wParam, lParam, handled, TEdOwn);
}

uint32_t ExecInPlaceTEdNfy(uint32_t phase, HWND window, uint32_t message, WPARAM wParam, LPARAM lParam,
                           uint32_t *handled) {
  // The editor reports as its list box: the pre and post handlers run for
  // the list box's window.
  HWND list = ListBoxOfEditor(window);
  if (phase == 0) return UIP_PreNotify(list, message, wParam, lParam, handled);
  if (!NfyIsPostPhase(phase, message) || UIP_uiapi_is_ignore_events_on() != 0) return 0;
  uint32_t ran = UIP_PostNotify(list, message, wParam, lParam, handled);
  if (message == WM_KILLFOCUS || (message == WM_KEYDOWN && wParam == VK_RETURN))
    ran |= InPlaceEditEnded(window, message == WM_KILLFOCUS ? 24 : 64);
  return ran != 0 ? 1 : 0;
}

uint32_t ExecLBoxNfy(uint32_t phase, HWND window, uint32_t message, WPARAM wParam, LPARAM lParam,
                     uint32_t *handled) {
  return NfyCommonShape(phase, window, message, wParam, lParam, handled, LBoxOwn);
}

uint32_t ExecCBoxNfy(uint32_t phase, HWND window, uint32_t message, WPARAM wParam, LPARAM lParam,
                     uint32_t *handled) {
  return NfyCommonShape(phase, window, message, wParam, lParam, handled, CBoxOwn);
}

uint32_t ExecSliderNfy(uint32_t phase, HWND window, uint32_t message, WPARAM wParam, LPARAM lParam,
                       uint32_t *handled) {
  return NfyCommonShape(phase, window, message, wParam, lParam, handled, SliderOwn);
}

uint32_t ExecScrollBarNfy(uint32_t phase, HWND window, uint32_t message, WPARAM wParam, LPARAM lParam,
                          uint32_t *handled) {
  return NfyCommonShape(phase, window, message, wParam, lParam, handled, ScrollBarOwn);
}
