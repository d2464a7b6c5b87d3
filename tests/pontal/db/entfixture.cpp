// Test helpers for the entity layer (see entfixture.h).
#include "entfixture.h"

#include <cstdio>
#include <map>
#include <set>

namespace enttest {

std::vector<std::pair<int32_t, std::string>> Errors(int32_t env) {
  uint32_t count = 0;
  QueryErrors(env, &count);
  ErrorList list{};
  GetErrors(env, &list);
  std::vector<std::pair<int32_t, std::string>> out;
  for (uint32_t i = 0; i < count; ++i) out.emplace_back(list.codes[i], list.texts[i]);
  return out;
}

void ClearErrorList(int32_t env) { ClearErrors(env); }

std::vector<int32_t> ErrorCodes(int32_t env) {
  std::vector<int32_t> codes;
  for (const auto &e : Errors(env)) codes.push_back(e.first);
  return codes;
}

std::string Printed(const std::function<void()> &fn) {
  fflush(stdout);
  ::testing::internal::CaptureStdout();
  fn();
  fflush(stdout);
  return ::testing::internal::GetCapturedStdout();
}

StdEnv Std(int32_t kind) {
  StdEnv std{};
  GetDefaultStdEnv(kind, &std);
  return std;
}

void Env::SetUp() {
  ASSERT_EQ(AllocEntDB(kEnv), 0);
  StartRecordingErrors(kEnv);
}

namespace {
const ResBox kBox{10, 20, 30, 40};
}

Entno Window(const char *name, Entno parent) {
  const StdEnv std = Std(KIND_WINDOW);
  return DbAddWindow(kEnv, parent, &kBox, name, nullptr, 0, 0, nullptr, nullptr, 0, 0, nullptr, 0, &std);
}
Entno Panel(Entno window, Entno parent, const char *name) {
  const StdEnv std = Std(KIND_PANEL);
  return DbAddPanel(kEnv, window, parent, &kBox, name, nullptr, 0, 0, 0, &std);
}
Entno SPanl(Entno window, Entno parent, const char *name) {
  const StdEnv std = Std(KIND_SPANL);
  return DbAddSPanl(kEnv, window, parent, &kBox, name, 0, nullptr, 0, &std);
}
Entno Sheet(Entno window, Entno parent, const char *name) {
  const StdEnv std = Std(KIND_PROPERTYSHEET);
  return DbAddPropertySheet(kEnv, window, parent, &kBox, name, 0, &std);
}
Entno Page(Entno window, Entno sheet, const char *name) {
  const StdEnv std = Std(KIND_PROPERTYPAGE);
  return DbAddPropertyPage(kEnv, window, sheet, &kBox, name, 0, 0, &std);
}
Entno Tab(Entno window, Entno sheet, Entno page, StringRecord *label) {
  const StdEnv std = Std(KIND_PROPERTYPAGETAB);
  return DbAddPropertyPageTab(kEnv, window, sheet, &kBox, nullptr, nullptr, page, label, 0, 0, 0, &std);
}
Entno Button(Entno window, Entno parent, const char *name, uint32_t defCancel, StringRecord *label) {
  const StdEnv std = Std(KIND_TEXTBUTTON);
  return DbAddTextButton(kEnv, window, parent, &kBox, name, label, nullptr, 0, nullptr, defCancel, 0, &std);
}
Entno Edit(Entno window, Entno parent, const char *name) {
  const StdEnv std = Std(KIND_TEXTEDIT);
  return DbAddTextEdit(kEnv, window, parent, &kBox, name, nullptr, 0, 0, 0, 0, 0, &std);
}
Entno ListBox(Entno window, Entno parent, const char *name) {
  const StdEnv std = Std(KIND_LISTBOX);
  return DbAddListBox(kEnv, window, parent, &kBox, name, 0, 0, 1, 1, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr,
                      nullptr, 0, 0, &std);
}
Entno ChoiceBox(Entno window, Entno parent, const char *name) {
  const StdEnv std = Std(KIND_CHOICEBOX);
  return DbAddChoiceBox(kEnv, window, parent, &kBox, name, nullptr, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, &std);
}
Entno MenuRoot(Entno window, Entno parent, const char *name, uint16_t type) {
  const StdEnv std = Std(KIND_MENUROOT);
  return DbAddMenuRoot(kEnv, window, parent, name, type, 0, &std);
}
Entno Set(Entno window, Entno owner, Entno parent, uint16_t setKind, const char *name) {
  const StdEnv std = Std(KIND_SET);
  const Entno set = DbAddSet(kEnv, window, &std, name, owner, parent, 0, setKind);
  if (auto *lb = DbRecOfKind<ListBoxRec>(kEnv, owner, KIND_LISTBOX)) lb->set = set;
  if (auto *cb = DbRecOfKind<ChoiceBoxRec>(kEnv, owner, KIND_CHOICEBOX)) cb->set = set;
  if (auto *mr = DbRecOfKind<MenuRootRec>(kEnv, owner, KIND_MENUROOT); mr != nullptr && parent == 0) mr->set = set;
  if (auto *mi = DbRecOfKind<MenuItemRec>(kEnv, parent, KIND_MENUITEM)) {
    mi->submenuSet = set;
    reinterpret_cast<SetRec *>(DbRecord(kEnv, set))->cascadingItem = parent;
  }
  return set;
}
Entno Item(Entno window, Entno set, const char *name, StringRecord *label) {
  const StdEnv std = Std(KIND_MENUITEM);
  const Entno item = DbAddMenuItem(kEnv, window, set, name, 0, label, 0, 2, 0, 0, 0, 0, nullptr, nullptr, nullptr, &std);
  const auto *rec = DbRecOfKind<SetRec>(kEnv, set, KIND_SET);
  DbReAddSet(kEnv, set, static_cast<uint16_t>(rec->memberCount + 1), 0, item);
  return item;
}
Entno Sep(Entno window, Entno set, const char *name) {
  const StdEnv std = Std(KIND_MSEP);
  const Entno sep = DbAddMSep(kEnv, window, set, name, 0, 0, &std);
  const auto *rec = DbRecOfKind<SetRec>(kEnv, set, KIND_SET);
  DbReAddSet(kEnv, set, static_cast<uint16_t>(rec->memberCount + 1), 0, sep);
  return sep;
}
StringRecord *Label(const char *text, uint32_t resFileId) { return DbLogString(kEnv, text, 1, 0, nullptr, resFileId); }

WgtRecord *Head(Entno slot) { return DbRecord(kEnv, slot); }
uint32_t IdOf(Entno slot) { return DbRecord(kEnv, slot)->objectId; }
void SetId(Entno slot, uint32_t id, uint32_t resFileId) {
  DbRecord(kEnv, slot)->objectId = id;
  DbRecord(kEnv, slot)->resFileId = resFileId;
}

std::vector<Entno> LiveSlots(int32_t env) {
  std::vector<Entno> out;
  const EntDB *db = DbEnv(env);
  for (uint32_t slot = 1; slot <= db->highest; ++slot)
    if (db->kinds[slot] != 0) out.push_back(static_cast<Entno>(slot));
  return out;
}

namespace {

struct Checker {
  int32_t env;
  std::vector<std::string> problems;
  std::map<Entno, int> chained;  // how many chains hold each slot
  std::map<const StringRecord *, uint32_t> held;  // label fields and help blocks naming each string

  void Problem(const std::string &where, const std::string &what) { problems.push_back(where + ": " + what); }

  bool Live(Entno slot) { return DbKind(env, slot) != 0; }

  void Ref(const std::string &where, Entno slot, std::initializer_list<EntType> kinds) {
    if (slot == 0) return;
    const EntType kind = DbKind(env, slot);
    if (kind == 0) {
      Problem(where, "names freed slot " + std::to_string(slot));
      return;
    }
    bool ok = kinds.size() == 0;
    for (EntType k : kinds) ok = ok || k == kind;
    if (!ok) Problem(where, "names slot " + std::to_string(slot) + " of kind " + std::to_string(kind));
  }

  // Walks a chain; every element must be live and of an accepted kind.
  void Chain(const std::string &where, Entno first, std::initializer_list<EntType> kinds, const uint32_t *count) {
    std::set<Entno> seen;
    uint32_t n = 0;
    for (Entno e = first; e != 0; e = DbRecord(env, e)->next) {
      if (!seen.insert(e).second) {
        Problem(where, "cycle");
        return;
      }
      Ref(where, e, kinds);
      if (!Live(e)) return;
      ++chained[e];
      ++n;
    }
    if (count != nullptr && *count != n)
      Problem(where, "count " + std::to_string(*count) + " but chain of " + std::to_string(n));
  }

  void Array(const std::string &where, ::Array *array) {
    for (int32_t pos = 1; array != nullptr && pos <= Array_GetLen(array); ++pos)
      Ref(where, static_cast<Entno>(Array_GetElemAt(array, pos)), {});
  }

  void TabOrder(const std::string &where, TabTraversal *order) {
    if (order == nullptr) return;
    ::Array *elements = order->order;
    for (int32_t pos = 1; elements != nullptr && pos <= Array_GetLen(elements); ++pos) {
      const auto *element = reinterpret_cast<const TabElem *>(Array_GetElemAt(elements, pos));
      Ref(where, static_cast<Entno>(element->slot), {});
    }
  }

  // Every label field and help block of a slot names a string of the table
  // and counts as one of its holders.
  void Holders(const std::string &where, EntType kind, WgtRecord *hd) {
    StringRecord **fields[kMaxLabelFields];
    for (int i = 0, n = DbLabelFields(kind, hd, fields); i < n; ++i)
      if (*fields[i] != nullptr) ++held[*fields[i]];
    if (hd->help != nullptr && hd->help->quickHelp != nullptr) {
      ++held[hd->help->quickHelp];
      if (hd->help->qhStringId == 0 ||
          LookupStringById(env, hd->resFileId, static_cast<int32_t>(hd->help->qhStringId), nullptr, 0) !=
              hd->help->quickHelp)
        Problem(where + " help", "holds a string other than its quick-help id names");
    }
  }

  void HolderCounts() {
    std::set<const StringRecord *> inTable;
    for (const StringRecord *head : DbEnv(env)->strings->buckets)
      for (const StringRecord *s = head; s != nullptr; s = s->next) {
        inTable.insert(s);
        const auto it = held.find(s);
        const uint32_t n = it == held.end() ? 0 : it->second;
        if (s->holders != n)
          Problem("string " + std::to_string(s->id), "counts " + std::to_string(s->holders) + " holders but " +
                                                         std::to_string(n) + " name it");
      }
    for (const auto &[string, n] : held)
      if (inTable.count(string) == 0) Problem("a label or help block", "names a string the table does not hold");
  }

  void Run() {
    EntDB *db = DbEnv(env);
    const std::initializer_list<EntType> controls = {KIND_TEXTBUTTON, KIND_TEXTAREA, KIND_TEXTEDIT, KIND_LISTBOX,
                                                     KIND_SCROLLBAR,  KIND_MENUROOT, KIND_CHOICEBOX, KIND_SLIDER,
                                                     KIND_ICONAREA,   KIND_DRAWAREA, KIND_PUMENU,   KIND_TREEVIEW,
                                                     KIND_SPLITTER,   KIND_DOCKSERVER, KIND_TOOLBAR};
    Chain("windows", db->firstWindow, {KIND_WINDOW}, nullptr);
    Chain("QV functions", db->firstQVFunc, {KIND_QVFUNC}, &db->qvFuncCount);
    Chain("QV blocks", db->firstQVBlock, {KIND_QVBLOCK}, &db->qvBlockCount);
    Chain("QV system blocks", db->firstQVSysBlock, {KIND_QVSYSBLOCK}, &db->qvSysBlockCount);
    for (Entno slot : LiveSlots(env)) {
      const std::string at = "slot " + std::to_string(slot);
      WgtRecord *hd = DbRecord(env, slot);
      const EntType kind = DbKind(env, slot);
      // Entities of the environment's own lists may keep the parent they
      // were given when it goes (a window's MDI parent, a QV function's).
      const bool ownList = kind == KIND_WINDOW || kind == KIND_QVFUNC || kind == KIND_QVBLOCK ||
                           kind == KIND_QVSYSBLOCK;
      if (!ownList) Ref(at + " parent", hd->parent, {});
      Ref(at + " window", hd->window, {KIND_WINDOW});
      Holders(at, kind, hd);
      switch (kind) {
        case KIND_WINDOW: {
          auto *w = KindRecord<WindowRec>(hd);
          Chain(at + " panels", w->firstPanel, {KIND_PANEL}, nullptr);
          Chain(at + " QV areas", w->firstQVMenuArea, {KIND_QVMENUAREA}, nullptr);
          Chain(at + " scrolled panels", w->firstSPanl, {KIND_SPANL}, nullptr);
          Chain(at + " sheets", w->firstPropertySheet, {KIND_PROPERTYSHEET}, nullptr);
          Chain(at + " controls", w->firstControl, controls, nullptr);
          Ref(at + " default button", w->defaultButton, {KIND_TEXTBUTTON});
          Ref(at + " cancel button", w->cancelButton, {KIND_TEXTBUTTON});
          Array(at + " flat tab list", w->linearTabList);
          TabOrder(at + " tab order", w->tabTraversal);
          break;
        }
        case KIND_PANEL: {
          auto *p = KindRecord<PanelRec>(hd);
          Chain(at + " controls", p->firstControl, controls, nullptr);
          Chain(at + " sheets", p->firstPropertySheet, {KIND_PROPERTYSHEET}, nullptr);
          TabOrder(at + " tab order", p->tabTraversal);
          break;
        }
        case KIND_SPANL: {
          auto *s = KindRecord<SPanlRec>(hd);
          Chain(at + " controls", s->firstControl, controls, nullptr);
          TabOrder(at + " tab order", s->tabTraversal);
          break;
        }
        case KIND_PROPERTYSHEET: {
          auto *s = KindRecord<PropertySheetRec>(hd);
          Chain(at + " pages", s->firstPage, {KIND_PROPERTYPAGE}, &s->pageCount);
          for (Entno e : {s->leftShift, s->rightShift}) Ref(at + " shift", e, {KIND_PROPERTYPAGESHIFT});
          for (Entno e : {s->activePage, s->firstShownPage, s->lastShownPage})
            Ref(at + " remembered page", e, {KIND_PROPERTYPAGE});
          TabOrder(at + " tab order", s->tabTraversal);
          break;
        }
        case KIND_PROPERTYPAGE: {
          auto *p = KindRecord<PropertyPageRec>(hd);
          Chain(at + " controls", p->firstControl, controls, nullptr);
          Chain(at + " panels", p->firstPanel, {KIND_PANEL}, nullptr);
          Ref(at + " tab", p->tab, {KIND_PROPERTYPAGETAB});
          TabOrder(at + " tab order", p->tabTraversal);
          break;
        }
        case KIND_PROPERTYPAGETAB:
          Ref(at + " page", KindRecord<PropertyPageTabRec>(hd)->page, {KIND_PROPERTYPAGE});
          break;
        case KIND_LISTBOX: Ref(at + " set", KindRecord<ListBoxRec>(hd)->set, {KIND_SET}); break;
        case KIND_CHOICEBOX: Ref(at + " set", KindRecord<ChoiceBoxRec>(hd)->set, {KIND_SET}); break;
        case KIND_MENUROOT: Ref(at + " set", KindRecord<MenuRootRec>(hd)->set, {KIND_SET}); break;
        case KIND_MENUITEM:
          Ref(at + " submenu", KindRecord<MenuItemRec>(hd)->submenuSet, {KIND_SET});
          break;
        case KIND_SET: {
          auto *s = KindRecord<SetRec>(hd);
          for (uint16_t i = 0; i < s->memberCount; ++i) Ref(at + " member", s->members[i], {KIND_MENUITEM, KIND_MSEP});
          Ref(at + " owner", s->owner, {});
          Ref(at + " cascading item", s->cascadingItem, {KIND_MENUITEM});
          if ((s->memberCount == 0) != (s->members == nullptr)) Problem(at, "member array and count disagree");
          break;
        }
        case KIND_QVBLOCK: {
          auto *b = KindRecord<QVBlockRec>(hd);
          Chain(at + " messages", b->firstMessage, {KIND_QVMESSAGE}, &b->messageCount);
          Chain(at + " groups", b->firstGroup, {KIND_QVMENUGROUP}, &b->groupCount);
          break;
        }
        case KIND_QVSYSBLOCK: {
          auto *b = KindRecord<QVSysBlockRec>(hd);
          Chain(at + " groups", b->firstGroup, {KIND_QVMENUGROUP}, &b->groupCount);
          break;
        }
        case KIND_QVMENUGROUP: {
          auto *g = KindRecord<QVMenuGroupRec>(hd);
          Chain(at + " levels", g->firstLevel, {KIND_QVLEVEL}, &g->levelCount);
          Chain(at + " menus", g->firstMenu, {KIND_QVMENU}, &g->menuCount);
          break;
        }
        case KIND_QVMENU: {
          auto *m = KindRecord<QVMenuRec>(hd);
          Chain(at + " items", m->firstItem, {KIND_QVMENUITEM}, &m->itemCount);
          Chain(at + " panels", m->firstPanel, {KIND_PANEL}, nullptr);
          Ref(at + " area", static_cast<Entno>(m->areaLink), {KIND_QVMENUAREA});
          break;
        }
        case KIND_QVMENUITEM:
          Ref(at + " area", static_cast<Entno>(KindRecord<QVMenuItemRec>(hd)->areaLink), {KIND_QVMENUAREA});
          break;
        case KIND_QVMENUAREA: Array(at + " item order", KindRecord<QVMenuAreaRec>(hd)->itemOrder); break;
        default: break;
      }
    }
    // Every entity that linking puts in a chain is in exactly one.
    for (Entno slot : LiveSlots(env)) {
      if (DbChainHeadOf(env, slot) == nullptr) continue;
      const int n = chained[slot];
      if (n != 1) Problem("slot " + std::to_string(slot), "stands in " + std::to_string(n) + " chains");
    }
    HolderCounts();
  }
};

}  // namespace

std::vector<std::string> CheckConsistency(int32_t env) {
  Checker checker{env, {}, {}, {}};
  checker.Run();
  return checker.problems;
}

}  // namespace enttest
