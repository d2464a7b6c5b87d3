// Filling native list boxes and combo boxes from sets (see fillit.h). Rows
// appear in member order; a menu item without a label and members of other
// kinds give no row.
#include "pontal/db/fillit.h"

#include <cstdint>

#include "pontal/db/dbnative.h"
#include "pontal/db/wgtutil.h"

namespace {

// UIP_WI_CBOX: the back end's kind tag of a choice box shown as a combo box.
constexpr uint32_t kWinInfoComboBox = 0x11223304;

// The text a member shows as a row, null when it shows none; checked
// receives the item's checked flag.
const char *RowText(int32_t env, Entno member, bool *checked) {
  *checked = false;
  if (DbKind(env, member) == KIND_MSEP) return DB_SEPARATOR_ROW;
  const auto *item = DbRecOfKind<MenuItemRec>(env, member, KIND_MENUITEM);
  if (item == nullptr || item->label == nullptr || item->label->text == nullptr) return nullptr;
  *checked = (item->checkState & 2) != 0;
  return item->label->text;
}

const SetRec *SetOf(int32_t env, Entno set) { return set != 0 ? DbRecOfKind<SetRec>(env, set, KIND_SET) : nullptr; }

WinInfo *InfoOf(HWND window) {
  const auto lookup = DbNative().UIP_win32_win_info;
  return lookup != nullptr ? lookup(window) : nullptr;
}

}  // namespace

void FillCBoxFromSet(int32_t env, Entno set, HWND comboBox) {
  const DbNativeOps &native = DbNative();
  WinInfo *info = InfoOf(comboBox);
  if (set == 0 || info == nullptr || native.WinInfoKind == nullptr || native.WinInfoKind(info) != kWinInfoComboBox)
    return;
  if (native.UIP_win32_CBoxClear != nullptr) native.UIP_win32_CBoxClear(info);
  const SetRec *rec = SetOf(env, set);
  if (rec == nullptr || native.UIP_win32_CBoxInsertItem == nullptr) return;
  int32_t count = 0;
  for (uint16_t i = 0; i < rec->memberCount; ++i) {
    bool checked = false;
    const char *text = RowText(env, rec->members[i], &checked);
    if (text != nullptr) native.UIP_win32_CBoxInsertItem(info, text, ++count);
  }
}

void FillLBoxFromSet(int32_t env, Entno set, HWND listBox) {
  const DbNativeOps &native = DbNative();
  WinInfo *info = InfoOf(listBox);
  if (set == 0 || info == nullptr) return;
  if (native.UIP_win32_LBoxClear != nullptr) native.UIP_win32_LBoxClear(info);
  if (const SetRec *rec = SetOf(env, set)) {
    int32_t row = 0;
    for (uint16_t i = 0; i < rec->memberCount; ++i) {
      bool checked = false;
      const Entno member = rec->members[i];
      const char *text = RowText(env, member, &checked);
      if (text == nullptr) continue;
      ++row;
      if (native.UIP_win32_LBoxGoTo != nullptr) native.UIP_win32_LBoxGoTo(info, row, 1);
      if (native.UIP_win32_LBoxCurReplace != nullptr) native.UIP_win32_LBoxCurReplace(info, text, 0, 0);
      if (DbKind(env, member) == KIND_MENUITEM && native.UIP_win32_LBoxCurSelect != nullptr)
        native.UIP_win32_LBoxCurSelect(info, checked ? 1 : 0);
    }
  }
  if (native.UIP_win32_LBoxUpdateVertScroll != nullptr) native.UIP_win32_LBoxUpdateVertScroll(info, 0);
}
