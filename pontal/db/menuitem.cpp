// Menu item records: label, submenu set, check state and mark, the fourth
// word, key element, accelerator key, modifiers and labels, ach label and
// icon. Items stand in no chain: their set holds them.
#include <cstdio>

#include "pontal/db/aeutils.h"
#include "pontal/db/appgendb.h"
#include "pontal/db/wgtfuncs.h"
#include "pontal/db/wgtutil.h"

namespace {
constexpr const char *kSource = "menuitem";
}

Entno DbAddMenuItem(int32_t env, Entno window, Entno parent, const char *name, uint8_t flags, StringRecord *label,
                    uint16_t checkState, uint16_t checkMarkKind, uint16_t fourthWord, uint16_t keyElement,
                    uint16_t accelKey, uint16_t accelMods, StringRecord *accelLabel, StringRecord *achLabel,
                    const char *icon, const StdEnv *std) {
  auto *rec = static_cast<MenuItemRec *>(DbNewRecord(env, sizeof(MenuItemRec), window, parent, nullptr, nullptr, std));
  if (rec == nullptr) return 0;
  // An item's name is copied even when it is empty.
  rec->hd.name = name != nullptr ? HeapStrdup(name) : nullptr;
  rec->hd.flags = flags;
  DbTakeLabel(rec->label, label);
  rec->checkState = checkState;
  rec->checkMarkKind = checkMarkKind;
  rec->fourthWord = fourthWord;
  rec->keyElement = keyElement;
  rec->accelKey = accelKey;
  rec->accelMods = accelMods;
  DbTakeLabel(rec->accelLabel, accelLabel);
  DbTakeLabel(rec->achLabel, achLabel);
  rec->icon = HeapStrdupNonEmpty(icon);
  return DbLogNew(env, KIND_MENUITEM, 0, rec);
}

void DbFreeMenuItem(int32_t env, Entno slot, uint16_t mode, void *record) {
  WgtRecord *hd = DbFreeBegin(env, slot, record, kSource, __LINE__, true);
  if (hd == nullptr) return;
  auto *rec = reinterpret_cast<MenuItemRec *>(hd);
  DbReleaseLabel(env, rec->label);
  DbReleaseLabel(env, rec->accelLabel);
  DbReleaseLabel(env, rec->achLabel);
  HeapFreeText(&rec->icon);
  hd->genState = GEN_RECORDED;
  DbFreeEnd(env, slot, mode, hd);
}

Entno DbCopyMenuItem(int32_t env, Entno source, Entno newParent) {
  char name[DB_NAME_MAX];
  Entno window = 0;
  WgtRecord *hd = DbCopyBegin(env, source, KIND_MENUITEM, newParent, kSource, __LINE__, name, &window);
  if (hd == nullptr) return 0;
  const auto *src = reinterpret_cast<MenuItemRec *>(hd);
  // A copy has no accelerator and no submenu: the tree copies submenus.
  const Entno copy = DbAddMenuItem(env, window, newParent, name, hd->flags, DbCopyLabel(env, src->label, hd->resFileId),
                                   src->checkState, src->checkMarkKind, src->fourthWord, src->keyElement, 0, 0,
                                   nullptr, nullptr, src->icon, &hd->std);
  DbAssignNewWgtId(env, hd->resFileId, source, copy);
  return copy;
}

void DbPrtMenuItem(int32_t env, Entno slot) {
  const WgtRecord *hd = DbPrtBegin(env, slot, KIND_MENUITEM, kSource, __LINE__);
  if (hd == nullptr) return;
  const auto *rec = reinterpret_cast<const MenuItemRec *>(hd);
  printf("%hu:MenuItem(%hu, %s, %hu, %hu ", slot, static_cast<unsigned short>(hd->flags), DbLabelText(rec->label),
         rec->checkMarkKind, rec->fourthWord);
}

// The kind's row of the entity database's dispatch table.
EntKindOps kMenuItemOps = {.gen = nullptr,
                                .copy = DbCopyMenuItem,
                                .copyChildren = nullptr,
                                .free = DbFreeMenuItem,
                                .print = DbPrtMenuItem,
                                .unlink = UnlinkMenuItem,
                                .unlog = nullptr,
                                .copyTab = nullptr};
