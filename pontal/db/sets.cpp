// Set records and their member arrays: add, member insertion, removal of a
// member, free, copy with copies of every member, print and the two tests.
// The member array is owned by the set; its members are entities of their own.
#include "pontal/db/sets.h"

#include <cstdio>
#include <cstring>

#include "pontal/db/aeutils.h"
#include "pontal/db/appgendb.h"
#include "pontal/db/wgtutil.h"

namespace {
constexpr const char *kSource = "sets";

bool Has(const SetRec *set, Entno member) {
  for (uint16_t i = 0; i < set->memberCount; ++i)
    if (set->members[i] == member) return true;
  return false;
}

// The record that names the set as its own (a list box's, choice box's or
// menu root's set, a menu item's submenu) stops naming it.
void ForgetSet(int32_t env, Entno slot, const SetRec *set) {
  if (auto *lb = DbRecOfKind<ListBoxRec>(env, set->owner, KIND_LISTBOX); lb != nullptr && lb->set == slot) lb->set = 0;
  if (auto *cb = DbRecOfKind<ChoiceBoxRec>(env, set->owner, KIND_CHOICEBOX); cb != nullptr && cb->set == slot)
    cb->set = 0;
  if (auto *mr = DbRecOfKind<MenuRootRec>(env, set->owner, KIND_MENUROOT); mr != nullptr && mr->set == slot)
    mr->set = 0;
  if (auto *mi = DbRecOfKind<MenuItemRec>(env, set->cascadingItem, KIND_MENUITEM);
      mi != nullptr && mi->submenuSet == slot)
    mi->submenuSet = 0;
}
}  // namespace

Entno DbAddSet(int32_t env, Entno window, const StdEnv *std, const char *name, Entno owner, Entno parent,
               Entno cascadingItem, uint16_t setKind) {
  auto *rec = static_cast<SetRec *>(DbNewRecord(env, sizeof(SetRec), window, parent, nullptr, name, std));
  if (rec == nullptr) return 0;
  rec->owner = owner;
  rec->cascadingItem = cascadingItem;
  rec->setKind = setKind;
  rec->extraWord = 3;
  return DbLogNew(env, KIND_SET, 0, rec);
}

void DbReAddSet(int32_t env, Entno set, uint16_t position, int32_t mode, Entno member) {
  auto *rec = DbRecOfKind<SetRec>(env, set, KIND_SET);
  if (rec == nullptr) {
    RecordError(env, 2, kSource, __LINE__, set);
    return;
  }
  if (Has(rec, member)) return;
  FixDlPtr(env, set, rec);
  const auto index = static_cast<uint16_t>(position - 1);
  if (index >= rec->memberCount || mode == 1) {
    if (rec->memberCount == 0xFFFF) return;  // the count is 16-bit
    const size_t bytes = sizeof(Entno) * (rec->memberCount + 1u);
    auto *grown = static_cast<Entno *>(rec->members == nullptr ? UI_HeapAlloc(bytes) : UI_HeapReAlloc(rec->members, bytes));
    if (grown == nullptr) return;
    rec->members = grown;
    if (index >= rec->memberCount) {
      rec->members[rec->memberCount] = member;
    } else {
      memmove(&rec->members[index + 1], &rec->members[index], sizeof(Entno) * (rec->memberCount - index));
      rec->members[index] = member;
    }
    ++rec->memberCount;
    return;
  }
  rec->members[index] = member;
}

void DelSetRef(int32_t env, Entno member, Entno set) {
  auto *rec = DbRecOfKind<SetRec>(env, set, KIND_SET);
  if (rec == nullptr) {
    RecordError(env, 2, kSource, __LINE__, member);
    return;
  }
  for (uint16_t i = 0; i < rec->memberCount; ++i) {
    if (rec->members[i] != member) continue;
    if (rec->currentEntry == member) rec->currentEntry = 0;
    --rec->memberCount;
    if (rec->memberCount == 0) {
      UI_HeapFree(rec->members);
      rec->members = nullptr;
    } else {
      memmove(&rec->members[i], &rec->members[i + 1], sizeof(Entno) * (rec->memberCount - i));
    }
    return;
  }
}

void DbFreeSet(int32_t env, Entno slot, uint16_t mode, void *record) {
  if (record == nullptr) {
    RecordError(env, 2, kSource, __LINE__, 0);
    return;
  }
  auto *rec = static_cast<SetRec *>(record);
  if (rec->setKind == 1 || rec->setKind == 2) {
    DbReleaseWidgetAndHandlers(env, slot);
    UnlinkMenu(env, slot);
  }
  rec->hd.genState = GEN_RECORDED;
  HeapFreeText(&rec->hd.name);
  if (mode != 1) return;
  UI_HeapFree(rec->members);
  rec->members = nullptr;
  rec->memberCount = 0;
  ForgetSet(env, slot, rec);
  DbUnlinkEnt(env, slot);
}

Entno DbCopySet(int32_t env, Entno set, Entno newOwner) {
  const auto *src = DbRecOfKind<SetRec>(env, set, KIND_SET);
  if (src == nullptr) {
    RecordError(env, 2, kSource, __LINE__, set);
    return DB_NO_SET_COPY;
  }
  char name[DB_NAME_MAX] = "";
  if (src->hd.name != nullptr) GetNewWgtName(env, KIND_SET, newOwner, name);
  Entno window = 0;
  if (const WgtRecord *owner = DbRecord(env, src->owner)) window = owner->window;
  else if (const WgtRecord *parent = DbRecord(env, src->hd.parent)) window = parent->window;
  const Entno copy = DbAddSet(env, window, &src->hd.std, name, src->owner, src->hd.parent, src->cascadingItem,
                              src->setKind);
  if (copy == 0) return copy;
  DbRecord(env, copy)->resFileId = src->hd.resFileId;
  // Copying a member moves neither the source record nor its member array.
  for (uint16_t i = 0; i < src->memberCount; ++i) {
    const Entno member = DbCopyAny(env, src->members[i], copy);
    if (member == 0) continue;
    DbReAddSet(env, copy, static_cast<uint16_t>(i + 1), 0, member);
    const EntType kind = DbKind(env, member);
    if (kind == KIND_MENUITEM || kind == KIND_MSEP) DbRecord(env, member)->parent = copy;
  }
  return copy;
}

void DbPrtSet(int32_t env, Entno slot) {
  const auto *rec = DbRecOfKind<SetRec>(env, slot, KIND_SET);
  if (rec == nullptr) {
    RecordError(env, 2, kSource, __LINE__, slot);
    return;
  }
  printf("%hu:Set(%hu", slot, rec->memberCount);
  for (uint16_t i = 0; i < rec->memberCount; ++i) printf(",\n\t%hu", rec->members[i]);
  printf(")\n");
}

int32_t CheckSetType(int32_t env, Entno set) {
  const auto *rec = DbRecOfKind<SetRec>(env, set, KIND_SET);
  if (rec == nullptr) {
    if (set != 0) RecordError(env, 2, kSource, __LINE__, set);
    return 0;
  }
  for (uint16_t i = 1; i < rec->memberCount; ++i)
    if (DbKind(env, rec->members[i]) != DbKind(env, rec->members[0])) return 0;
  return 1;
}

int32_t EntInSet(int32_t env, Entno set, Entno entity) {
  const auto *rec = DbRecOfKind<SetRec>(env, set, KIND_SET);
  if (rec == nullptr) {
    RecordError(env, 2, kSource, __LINE__, set);
    return 0;
  }
  return Has(rec, entity) ? 1 : 0;
}

// The kind's row of the entity database's dispatch table.
EntKindOps kSetOps = {.gen = nullptr,
                                .copy = DbCopySet,
                                .copyChildren = nullptr,
                                .free = DbFreeSet,
                                .print = DbPrtSet,
                                .unlink = nullptr,
                                .unlog = nullptr,
                                .copyTab = nullptr};
