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

WinInfo *InfoOf(int32_t env, HWND window) {
  const auto lookup = DB_NATIVE(env, UIP_win32_win_info);
  return lookup != nullptr ? lookup(window) : nullptr;
}

}  // namespace

void FillCBoxFromSet(int32_t env, Entno set, HWND comboBox) {
  if (set == 0) return;
  WinInfo *info = InfoOf(env, comboBox);
  const auto kindOf = DB_NATIVE(env, WinInfoKind);
  if (info == nullptr || kindOf == nullptr || kindOf(info) != kWinInfoComboBox) return;
  const auto clear = DB_NATIVE(env, UIP_win32_CBoxClear);
  const auto insert = DB_NATIVE(env, UIP_win32_CBoxInsertItem);
  if (clear == nullptr || insert == nullptr) return;
  clear(info);
  const SetRec *rec = SetOf(env, set);
  if (rec == nullptr) return;
  int32_t count = 0;
  for (uint16_t i = 0; i < rec->memberCount; ++i) {
    bool checked = false;
    const char *text = RowText(env, rec->members[i], &checked);
    if (text != nullptr) insert(info, text, ++count);
  }
}

void FillLBoxFromSet(int32_t env, Entno set, HWND listBox) {
  if (set == 0) return;
  WinInfo *info = InfoOf(env, listBox);
  if (info == nullptr) return;
  const auto clear = DB_NATIVE(env, UIP_win32_LBoxClear);
  const auto goTo = DB_NATIVE(env, UIP_win32_LBoxGoTo);
  const auto replace = DB_NATIVE(env, UIP_win32_LBoxCurReplace);
  const auto select = DB_NATIVE(env, UIP_win32_LBoxCurSelect);
  const auto updateScroll = DB_NATIVE(env, UIP_win32_LBoxUpdateVertScroll);
  if (clear == nullptr || goTo == nullptr || replace == nullptr || select == nullptr ||
      updateScroll == nullptr)
    return;
  clear(info);
  if (const SetRec *rec = SetOf(env, set)) {
    int32_t row = 0;
    for (uint16_t i = 0; i < rec->memberCount; ++i) {
      bool checked = false;
      const Entno member = rec->members[i];
      const char *text = RowText(env, member, &checked);
      if (text == nullptr) continue;
      ++row;
      goTo(info, row, 1);
      replace(info, text, 0, 0);
      if (DbKind(env, member) == KIND_MENUITEM) select(info, checked ? 1 : 0);
    }
  }
  updateScroll(info, 0);
}
