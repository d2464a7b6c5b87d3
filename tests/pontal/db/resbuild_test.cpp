// Building entities from text resource files: the fixture files of
// tests/pontal/db/data loaded through the toolkit's front door, checked
// entity by entity (kinds, names, object ids, labels, chains, sets, tab
// orders, the ResFile record), unloaded again, and the block, value and
// scaling rules of the reader on small files written by the tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include "pontal/db/dbwrite.h"
#include "pontal/db/resio.h"
#include <vector>

#include "platform/plat.h"
#include "pontal/db/aeutils.h"
#include "pontal/db/database.h"
#include "pontal/db/kyeltdb.h"
#include "pontal/db/resbuild.h"
#include "pontal/db/rfiledb.h"
#include "pontal/db/statedb.h"
#include "pontal/db/travers.h"
#include "pontal/db/wgtrecs.h"
#include "pontal/db/wgtres.h"
#include "pontal/uiapi.h"
#include "pontal/uierror.h"
#include "tests/pontal/db/parse_helpers.h"

namespace {

class Building : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("QVAPPLRESPATH");
    unsetenv("QVLANG");
    unsetenv("QV_APPLDEVRES");
    plat_setting_set("SCREEN", "headless");
    ASSERT_EQ(UI_uiapi_InitEnv(), 0);
    dir_ = testutil::scratch_dir();
    UI_uiapi_SetResourceSearchPath((dir_ + ";" + PONTAL_TEST_DATA).c_str(), "american");
    UIT_error_StartRecordingErrors();
  }

  EntDB *db() { return DbEnv(1); }

  // The entity of the environment with the whole name, 0 when none.
  Entno named(const char *name) {
    for (uint32_t slot = 1; slot <= db()->highest; ++slot) {
      WgtRecord *hd = DbRecord(1, static_cast<Entno>(slot));
      if (hd != nullptr && hd->name != nullptr && std::strcmp(hd->name, name) == 0) return static_cast<Entno>(slot);
    }
    return 0;
  }

  template <typename Rec>
  Rec *rec(Entno slot, EntType kind) {
    WgtRecord *hd = DbRecordOf(1, slot, kind);
    EXPECT_NE(hd, nullptr) << "slot " << slot << " is not of kind " << kind;
    return hd != nullptr ? KindRecord<Rec>(hd) : nullptr;
  }

  // The Entnos of a container's tab order, in order.
  std::vector<Entno> order(Entno container) {
    std::vector<Entno> out;
    TabTraversal *trav = GetTabTraversal(1, container);
    if (trav == nullptr) return out;
    for (int32_t i = 1; i <= Array_GetLen(trav->order); ++i)
      out.push_back(static_cast<Entno>(reinterpret_cast<TabElem *>(Array_GetElemAt(trav->order, i))->slot));
    return out;
  }

  static std::vector<Entno> values(Array *array) {
    std::vector<Entno> out;
    for (int32_t i = 1; i <= Array_GetLen(array); ++i) out.push_back(static_cast<Entno>(Array_GetElemAt(array, i)));
    return out;
  }

  static std::vector<uint32_t> numbers(Array *array) {
    std::vector<uint32_t> out;
    for (int32_t i = 1; i <= Array_GetLen(array); ++i) out.push_back(static_cast<uint32_t>(Array_GetElemAt(array, i)));
    return out;
  }

  static std::vector<Entno> members(const SetRec *set) {
    return std::vector<Entno>(set->members, set->members + set->memberCount);
  }

  static std::string text(const StringRecord *label) {
    return label != nullptr && label->text != nullptr ? label->text : "(none)";
  }

  // The children of a chain, from its head along the next links.
  std::vector<Entno> chain(Entno head) {
    std::vector<Entno> out;
    for (Entno slot = head; slot != 0 && out.size() < 100; slot = DbRecord(1, slot)->next) out.push_back(slot);
    return out;
  }

  uint32_t entity_count() {
    uint32_t n = 0;
    for (uint32_t slot = 1; slot <= db()->highest; ++slot) n += DbKind(1, static_cast<Entno>(slot)) != 0;
    return n;
  }

  // Unloads id and checks that nothing of the file is left.
  void unload_and_check_empty(int32_t id) {
    ASSERT_EQ(UI_uiapi_UnloadResourceFile(id), 0);
    EXPECT_EQ(entity_count(), 0u);
    EXPECT_EQ(db()->strings->count, 0u);
    EXPECT_EQ(db()->resfiles->used[id], 0);
    EXPECT_EQ(db()->firstWindow, 0);
  }

  int32_t load_text(const std::string &res, const std::string &txt = ";; Version 1;\n") {
    testutil::write_file("t.res", res);
    testutil::write_file("t.txt", txt);
    return UI_uiapi_LoadResourceFile("t");
  }

  std::string dir_;
};

TEST_F(Building, WindowWithButtonsInTheFilesTabOrder) {
  const int32_t id = UI_uiapi_LoadResourceFile("buttons");
  ASSERT_EQ(id, 1);
  ResFileDB *rf = db()->resfiles;
  EXPECT_STREQ(rf->name[id], "buttons");
  EXPECT_EQ(rf->type[id], 1u);
  EXPECT_STREQ(rf->language[id]->name, "american");

  const Entno w = named("WN1");
  auto *win = rec<WindowRec>(w, KIND_WINDOW);
  ASSERT_NE(win, nullptr);
  EXPECT_EQ(db()->firstWindow, w);
  EXPECT_EQ(win->hd.objectId, 1u);
  EXPECT_EQ(win->hd.resFileId, 1u);
  EXPECT_EQ(win->hd.box.x, 10);
  EXPECT_EQ(win->hd.box.y, 20);
  EXPECT_EQ(win->hd.box.w, 300);
  EXPECT_EQ(win->hd.box.h, 180);
  EXPECT_EQ(text(win->label), "Main window");
  ASSERT_NE(win->hd.std.cursor, nullptr);
  EXPECT_STREQ(win->hd.std.cursor, "wait");
  EXPECT_EQ(win->hd.help, nullptr);

  const Entno ok = named("WN1_TB1");
  const Entno cancel = named("WN1_TB2");
  auto *okb = rec<TextButtonRec>(ok, KIND_TEXTBUTTON);
  auto *cancelb = rec<TextButtonRec>(cancel, KIND_TEXTBUTTON);
  ASSERT_NE(okb, nullptr);
  ASSERT_NE(cancelb, nullptr);
  EXPECT_EQ(chain(win->firstControl), (std::vector<Entno>{ok, cancel}));
  EXPECT_EQ(okb->hd.parent, w);
  EXPECT_EQ(okb->hd.window, w);
  EXPECT_EQ(okb->hd.objectId, 2u);
  EXPECT_EQ(cancelb->hd.objectId, 3u);
  EXPECT_EQ(text(okb->label), "OK");
  EXPECT_EQ(text(cancelb->label), "Cancel");
  EXPECT_EQ(okb->defCancel, 1u);
  EXPECT_EQ(cancelb->hd.std.enabled, 0);
  EXPECT_EQ(okb->hd.std.enabled, 1);
  ASSERT_NE(okb->hd.help, nullptr);
  EXPECT_EQ(okb->hd.help->helpKey, 500u);
  EXPECT_EQ(okb->hd.help->qhStringId, 3u);
  EXPECT_EQ(cancelb->hd.help, nullptr);
  const uint16_t key = LookupKyEltById(1, 1, 1);
  ASSERT_NE(key, 0);
  EXPECT_EQ(values(okb->keyElements), (std::vector<Entno>{key}));
  EXPECT_EQ(cancelb->keyElements, nullptr);
  EXPECT_EQ(win->widgetCount, 2u);

  // The file's order (object ids 3, 2) is kept and resolved as the buttons
  // were built; no entity was appended to it.
  EXPECT_EQ(order(w), (std::vector<Entno>{cancel, ok}));
  BuildLinearTabList(1, w);
  EXPECT_EQ(values(win->linearTabList), (std::vector<Entno>{cancel, ok}));
  EXPECT_EQ(db()->tabTravFlag, 1u);

  // OK's quick help is string 3, which Cancel shows as its label: deleting OK
  // leaves the string to the label.
  ASSERT_NE(cancelb->label, nullptr);
  EXPECT_EQ(cancelb->label->holders, 2u);
  DbDelAny(1, ok);
  ASSERT_EQ(LookupStringById(1, 1, 3, nullptr, 0), cancelb->label);
  EXPECT_EQ(text(cancelb->label), "Cancel");

  unload_and_check_empty(id);
  EXPECT_EQ(LookupKyEltById(1, 1, 1), 0);
}

// Strings shared as labels and quick help go with the last entity that
// shows them, whatever the order the entities go in.
TEST_F(Building, SharedLabelsAndQuickHelpStayUntilTheirLastHolderGoes) {
  const int32_t id = load_text(";; Version 1; File Type 1;\n"
                               "WINDOW (nam=\"W\", oid=1, lab=1)\n{\n"
                               "  TEXT_BUTTON (nam=\"A\", oid=2, qhl=2);\n"
                               "  TEXT_BUTTON (nam=\"B\", oid=3, qhl=2);\n"
                               "  TEXT_BUTTON (nam=\"C\", oid=4, lab=2, qhl=1);\n}\n",
                               ";; Version 1;\nid= 1, lab= \"Main\";\nid= 2, lab= \"Tip\";\n");
  ASSERT_GT(id, 0);
  StringRecord *main = LookupStringById(1, id, 1, nullptr, 0);
  StringRecord *tip = LookupStringById(1, id, 2, nullptr, 0);
  ASSERT_NE(main, nullptr);
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(main->holders, 2u);  // W's label, C's quick help
  EXPECT_EQ(tip->holders, 3u);   // A's and B's quick help, C's label
  DbDelAny(1, named("A"));
  DbDelAny(1, named("B"));
  ASSERT_EQ(LookupStringById(1, id, 2, nullptr, 0), tip);
  EXPECT_EQ(text(rec<TextButtonRec>(named("C"), KIND_TEXTBUTTON)->label), "Tip");
  DbDelAny(1, named("C"));
  EXPECT_EQ(LookupStringById(1, id, 2, nullptr, 0), nullptr);
  ASSERT_EQ(LookupStringById(1, id, 1, nullptr, 0), main);
  EXPECT_EQ(main->holders, 1u);
  EXPECT_EQ(text(rec<WindowRec>(named("W"), KIND_WINDOW)->label), "Main");
  unload_and_check_empty(id);
}

TEST_F(Building, PanelWithTextEditGetsTheTabOrderTheReaderBuilds) {
  const int32_t id = UI_uiapi_LoadResourceFile("panel");
  ASSERT_GT(id, 0);
  const Entno w = named("WN2");
  const Entno panel = named("WN2_PN1");
  const Entno edit = named("WN2_PN1_TE1");
  const Entno area = named("WN2_PN1_TA1");
  const Entno qvarea = named("WN2_MA1");
  auto *win = rec<WindowRec>(w, KIND_WINDOW);
  auto *pn = rec<PanelRec>(panel, KIND_PANEL);
  auto *te = rec<TextEditRec>(edit, KIND_TEXTEDIT);
  auto *ta = rec<TextAreaRec>(area, KIND_TEXTAREA);
  auto *ma = rec<QVMenuAreaRec>(qvarea, KIND_QVMENUAREA);
  ASSERT_TRUE(win && pn && te && ta && ma);

  EXPECT_EQ(win->firstPanel, panel);
  EXPECT_EQ(win->firstQVMenuArea, qvarea);
  EXPECT_EQ(chain(pn->firstControl), (std::vector<Entno>{edit, area}));
  EXPECT_EQ(text(pn->label), "Address");
  EXPECT_EQ(pn->justification, 1);
  EXPECT_EQ(pn->hd.box.w, 200);
  EXPECT_EQ(te->hd.parent, panel);
  EXPECT_EQ(te->hd.window, w);
  EXPECT_STREQ(te->text, "hello");
  EXPECT_EQ(te->maxLength, 40u);
  EXPECT_EQ(te->scrollFlags, 2);
  EXPECT_EQ(te->options, 1);
  EXPECT_EQ(te->userFlags, 5u);
  EXPECT_EQ(te->hd.box.w, 64);  // the text edit's default size
  EXPECT_EQ(te->hd.box.h, 22);
  EXPECT_EQ(text(ta->label), "Street");
  EXPECT_EQ(ta->justification, 2);
  EXPECT_EQ(ma->layout, 1);
  EXPECT_EQ(ma->itemWidth, 80u);
  EXPECT_EQ(ma->separation, 4u);

  // Without a TAB_TRAVERSAL record the first panel turned the flag on: the
  // focusable entities joined their containers' orders as they were logged
  // (the text area takes no place).
  EXPECT_EQ(order(w), (std::vector<Entno>{panel, qvarea}));
  EXPECT_EQ(order(panel), (std::vector<Entno>{edit}));
  BuildLinearTabList(1, w);
  EXPECT_EQ(values(win->linearTabList), (std::vector<Entno>{edit}));

  unload_and_check_empty(id);
}

TEST_F(Building, MenuBarWithASubmenuIsMadeOfSets) {
  const int32_t id = UI_uiapi_LoadResourceFile("menu");
  ASSERT_GT(id, 0);
  const Entno w = named("WN3");
  const Entno root = named("WN3_MR1");
  auto *mr = rec<MenuRootRec>(root, KIND_MENUROOT);
  ASSERT_NE(mr, nullptr);
  EXPECT_EQ(mr->type, 0);
  EXPECT_EQ(mr->hd.parent, w);

  // The menu bar's set: set kind 1, owned by the menu root, named under it.
  auto *top = rec<SetRec>(mr->set, KIND_SET);
  ASSERT_NE(top, nullptr);
  EXPECT_STREQ(top->hd.name, "WN3_MR1_SE1");
  EXPECT_EQ(top->setKind, 1);
  EXPECT_EQ(top->owner, root);
  EXPECT_EQ(top->hd.parent, 0);
  EXPECT_EQ(top->hd.resFileId, static_cast<uint32_t>(id));
  const Entno mi1 = named("MI1"), mi2 = named("MI2"), mi5 = named("MI5");
  EXPECT_EQ(members(top), (std::vector<Entno>{mi1, mi2, mi5}));

  // The cascading set of MI2: owned by the menu root, held by the top set.
  auto *item2 = rec<MenuItemRec>(mi2, KIND_MENUITEM);
  ASSERT_NE(item2, nullptr);
  EXPECT_EQ(item2->hd.parent, mr->set);
  EXPECT_EQ(item2->hd.window, w);
  auto *sub = rec<SetRec>(item2->submenuSet, KIND_SET);
  ASSERT_NE(sub, nullptr);
  EXPECT_STREQ(sub->hd.name, "WN3_MR1_SE1_SE2");
  EXPECT_EQ(sub->setKind, 2);
  EXPECT_EQ(sub->owner, root);
  EXPECT_EQ(sub->hd.parent, mr->set);
  EXPECT_EQ(sub->cascadingItem, mi2);
  const Entno mi3 = named("MI3"), ms1 = named("MS1"), mi4 = named("MI4");
  EXPECT_EQ(members(sub), (std::vector<Entno>{mi3, ms1, mi4}));

  auto *item1 = rec<MenuItemRec>(mi1, KIND_MENUITEM);
  auto *item3 = rec<MenuItemRec>(mi3, KIND_MENUITEM);
  auto *item4 = rec<MenuItemRec>(mi4, KIND_MENUITEM);
  auto *item5 = rec<MenuItemRec>(mi5, KIND_MENUITEM);
  auto *sep = rec<MSepRec>(ms1, KIND_MSEP);
  ASSERT_TRUE(item1 && item3 && item4 && item5 && sep);
  EXPECT_EQ(item1->hd.objectId, 3u);
  EXPECT_EQ(text(item1->label), "Open");
  EXPECT_EQ(item5->label, item1->label);  // one string, shown twice
  EXPECT_EQ(item1->keyElement, LookupKyEltById(1, static_cast<uint32_t>(id), 1));
  EXPECT_NE(item1->keyElement, 0);
  EXPECT_EQ(item1->accelKey, 79);
  EXPECT_EQ(item1->accelMods, 2);
  EXPECT_EQ(text(item1->accelLabel), "Ctrl+O");
  EXPECT_EQ(item1->submenuSet, 0);
  EXPECT_EQ(item3->checkState, 1);
  EXPECT_EQ(item3->checkMarkKind, 2);
  EXPECT_EQ(sep->style, 1);
  EXPECT_EQ(sep->hd.parent, item2->submenuSet);
  ASSERT_NE(item4->icon, nullptr);
  EXPECT_STREQ(item4->icon, "print");

  unload_and_check_empty(id);
}

TEST_F(Building, ListAndChoiceBoxEntriesAreMembersOfTheirSets) {
  const int32_t id = UI_uiapi_LoadResourceFile("listbox");
  ASSERT_GT(id, 0);
  const Entno w = named("WN4");
  const Entno lb = named("WN4_LB1");
  const Entno cb = named("WN4_CB1");
  auto *list = rec<ListBoxRec>(lb, KIND_LISTBOX);
  auto *choice = rec<ChoiceBoxRec>(cb, KIND_CHOICEBOX);
  ASSERT_TRUE(list && choice);
  EXPECT_EQ(list->rows, 5);
  EXPECT_EQ(list->columns, 2);
  EXPECT_EQ(list->selectionMode, 1);
  EXPECT_EQ(numbers(list->scl), (std::vector<uint32_t>{1, 2, 3}));
  EXPECT_EQ(numbers(list->columnWidths), (std::vector<uint32_t>{50, 60}));
  // Widths without justifications are justified 1 each.
  EXPECT_EQ(numbers(list->columnJustifications), (std::vector<uint32_t>{1, 1}));

  auto *set = rec<SetRec>(list->set, KIND_SET);
  ASSERT_NE(set, nullptr);
  EXPECT_STREQ(set->hd.name, "WN4_LB1_SE1");
  EXPECT_EQ(set->setKind, 2);
  EXPECT_EQ(set->owner, lb);
  EXPECT_EQ(set->hd.window, w);
  const Entno e1 = named("E1"), e2 = named("E2");
  EXPECT_EQ(members(set), (std::vector<Entno>{e1, e2}));
  EXPECT_EQ(DbRecord(1, e1)->parent, list->set);  // not the list box's parent

  EXPECT_STREQ(choice->text, "red");
  EXPECT_EQ(choice->maxEntries, 8);
  EXPECT_EQ(choice->minimum, 1u);
  EXPECT_EQ(choice->maximum, 9u);
  EXPECT_EQ(choice->value, 3u);
  auto *cset = rec<SetRec>(choice->set, KIND_SET);
  ASSERT_NE(cset, nullptr);
  EXPECT_STREQ(cset->hd.name, "WN4_CB1_SE2");  // set names are unique per window
  EXPECT_EQ(cset->owner, cb);
  EXPECT_EQ(members(cset), (std::vector<Entno>{named("C1")}));

  EXPECT_EQ(order(w), (std::vector<Entno>{lb, cb}));
  unload_and_check_empty(id);
}

TEST_F(Building, ACascadeWithoutAMenuRootIsOwnedByTheOwnerOfItsSet) {
  ASSERT_GT(load_text(";; Version 1; File Type 1;\nWINDOW (nam=\"W\");\n{\nLIST_BOX (nam=\"L\");\n{\n"
                      "MENU_ITEM (nam=\"E\");\n{\nMENU_ITEM (nam=\"F\");\n}\n}\n}\n"),
            0);
  const Entno list = named("L");
  auto *item = rec<MenuItemRec>(named("E"), KIND_MENUITEM);
  ASSERT_NE(item, nullptr);
  auto *cascade = rec<SetRec>(item->submenuSet, KIND_SET);
  ASSERT_NE(cascade, nullptr);
  EXPECT_EQ(cascade->owner, list);
  EXPECT_EQ(cascade->hd.parent, rec<ListBoxRec>(list, KIND_LISTBOX)->set);
  EXPECT_EQ(members(cascade), (std::vector<Entno>{named("F")}));
}

TEST_F(Building, PropertySheetPagesTabsAndTheirOrders) {
  const int32_t id = UI_uiapi_LoadResourceFile("sheet");
  ASSERT_GT(id, 0);
  const Entno w = named("WN5");
  const Entno ps = named("WN5_PS1");
  const Entno pp1 = named("WN5_PP1"), pp2 = named("WN5_PP2");
  const Entno te = named("WN5_PP1_TE1"), tb = named("WN5_PP2_TB1"), sl = named("WN5_PP2_SL1");
  auto *win = rec<WindowRec>(w, KIND_WINDOW);
  auto *sheet = rec<PropertySheetRec>(ps, KIND_PROPERTYSHEET);
  auto *page1 = rec<PropertyPageRec>(pp1, KIND_PROPERTYPAGE);
  auto *page2 = rec<PropertyPageRec>(pp2, KIND_PROPERTYPAGE);
  auto *slider = rec<SliderRec>(sl, KIND_SLIDER);
  ASSERT_TRUE(win && sheet && page1 && page2 && slider);
  EXPECT_EQ(win->firstPropertySheet, ps);
  EXPECT_EQ(sheet->hd.box.x, 5);
  EXPECT_EQ(sheet->hd.box.w, 250);
  EXPECT_EQ(chain(sheet->firstPage), (std::vector<Entno>{pp1, pp2}));
  EXPECT_EQ(sheet->pageCount, 2u);
  EXPECT_EQ(chain(page1->firstControl), (std::vector<Entno>{te}));
  EXPECT_EQ(chain(page2->firstControl), (std::vector<Entno>{tb, sl}));

  // Each page's tab belongs to the sheet and names its page.
  auto *tab1 = rec<PropertyPageTabRec>(page1->tab, KIND_PROPERTYPAGETAB);
  auto *tab2 = rec<PropertyPageTabRec>(page2->tab, KIND_PROPERTYPAGETAB);
  ASSERT_TRUE(tab1 && tab2);
  EXPECT_EQ(tab1->hd.parent, ps);
  EXPECT_EQ(tab1->page, pp1);
  EXPECT_EQ(tab1->hd.name, nullptr);
  EXPECT_EQ(text(tab1->label), "General");
  EXPECT_EQ(tab1->justification, 1);
  EXPECT_EQ(text(tab2->label), "Details");
  ASSERT_NE(tab2->icon, nullptr);
  EXPECT_STREQ(tab2->icon, "star");
  EXPECT_EQ(tab2->page, pp2);

  EXPECT_EQ(slider->orientation, 1);
  EXPECT_EQ(slider->minimum, 0u);
  EXPECT_EQ(slider->maximum, 100u);
  EXPECT_EQ(slider->step, 5u);
  EXPECT_EQ(slider->value, 50u);

  EXPECT_EQ(order(w), (std::vector<Entno>{ps}));
  EXPECT_EQ(order(ps), (std::vector<Entno>{pp1, pp2}));
  EXPECT_EQ(order(pp1), (std::vector<Entno>{te}));
  EXPECT_EQ(order(pp2), (std::vector<Entno>{tb, sl}));
  BuildLinearTabList(1, w);
  EXPECT_EQ(values(win->linearTabList), (std::vector<Entno>{te, tb, sl}));

  unload_and_check_empty(id);
}

TEST_F(Building, QVMenuEntitiesStandInTheirChains) {
  const int32_t id = UI_uiapi_LoadResourceFile("qvmenus");
  ASSERT_GT(id, 0);
  EXPECT_EQ(db()->resfiles->type[id], 2u);
  const Entno sys = named("SYS1"), group = named("G1"), level = named("L1");
  const Entno m1 = named("M1"), m2 = named("M2"), m3 = named("M3");
  const Entno i1 = named("I1"), i2 = named("I2");
  const Entno fn = named("F1"), block = named("B1"), msg = named("MSG1");
  EXPECT_EQ(db()->firstQVSysBlock, sys);
  EXPECT_EQ(db()->qvSysBlockCount, 1u);
  EXPECT_EQ(db()->firstQVFunc, fn);
  EXPECT_EQ(db()->firstQVBlock, block);

  auto *sb = rec<QVSysBlockRec>(sys, KIND_QVSYSBLOCK);
  auto *gr = rec<QVMenuGroupRec>(group, KIND_QVMENUGROUP);
  auto *lv = rec<QVLevelRec>(level, KIND_QVLEVEL);
  auto *menu1 = rec<QVMenuRec>(m1, KIND_QVMENU);
  auto *item1 = rec<QVMenuItemRec>(i1, KIND_QVMENUITEM);
  auto *func = rec<QVFuncRec>(fn, KIND_QVFUNC);
  auto *blk = rec<QVBlockRec>(block, KIND_QVBLOCK);
  auto *message = rec<QVMessageRec>(msg, KIND_QVMESSAGE);
  ASSERT_TRUE(sb && gr && lv && menu1 && item1 && func && blk && message);
  EXPECT_EQ(sb->groupCount, 1u);
  EXPECT_EQ(sb->firstGroup, group);
  EXPECT_STREQ(gr->comment, "group one");
  EXPECT_EQ(gr->dpu, 1u);
  EXPECT_EQ(gr->firstLevel, level);
  EXPECT_EQ(gr->levelCount, 1u);
  EXPECT_EQ((std::vector<uint32_t>{lv->gid, lv->mid, lv->iid, lv->mnv, lv->itv}),
            (std::vector<uint32_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(chain(gr->firstMenu), (std::vector<Entno>{m1, m2, m3}));
  EXPECT_EQ(gr->menuCount, 3u);
  // Menus are numbered per ard sequence: 0, 1, 0 give 1, 1, 2.
  EXPECT_EQ(menu1->position, 1u);
  EXPECT_EQ(rec<QVMenuRec>(m2, KIND_QVMENU)->position, 1u);
  EXPECT_EQ(rec<QVMenuRec>(m3, KIND_QVMENU)->position, 2u);
  EXPECT_STREQ(menu1->comment, "first menu");
  EXPECT_EQ(menu1->value, 7u);
  EXPECT_EQ(menu1->lpr, 2u);
  EXPECT_EQ(chain(menu1->firstItem), (std::vector<Entno>{i1, i2}));
  EXPECT_EQ(item1->value, 1u);
  EXPECT_EQ(item1->hd.objectId, 4u);
  EXPECT_EQ(text(item1->label), "Zoom");
  EXPECT_EQ(text(func->label), "Open");
  EXPECT_EQ(text(func->label2), "Opens a file");  // com= of a function names a string
  EXPECT_STREQ(func->icon, "open");
  EXPECT_STREQ(func->icon2, "open2");
  EXPECT_STREQ(blk->comment, "block one");
  EXPECT_STREQ(blk->definition, "BLOCKDEF");
  EXPECT_EQ(blk->firstMessage, msg);
  EXPECT_EQ(text(message->label), "Ready");
  EXPECT_EQ((std::vector<uint32_t>{message->pos, message->format, message->field, message->type}),
            (std::vector<uint32_t>{1, 2, 3, 4}));

  unload_and_check_empty(id);
  EXPECT_EQ(db()->firstQVSysBlock, 0);
  EXPECT_EQ(db()->firstQVFunc, 0);
  EXPECT_EQ(db()->firstQVBlock, 0);
}

TEST_F(Building, UnloadedSlotsAndIdsAreReusedMostRecentlyFreedFirst) {
  const int32_t buttons = UI_uiapi_LoadResourceFile("buttons");
  const int32_t menu = UI_uiapi_LoadResourceFile("menu");
  ASSERT_EQ(buttons, 1);
  ASSERT_EQ(menu, 2);
  const uint16_t highest = db()->highest;
  const Entno menu_window = named("WN3");
  std::vector<Entno> button_slots = {named("WN1"), named("WN1_TB1"), named("WN1_TB2")};

  ASSERT_EQ(UI_uiapi_UnloadResourceFile(buttons), 0);
  for (Entno slot : button_slots) EXPECT_EQ(DbKind(1, slot), 0);
  EXPECT_EQ(DbKind(1, menu_window), KIND_WINDOW);  // the other file is untouched
  const Entno head = db()->freeHead;
  EXPECT_NE(std::find(button_slots.begin(), button_slots.end(), head), button_slots.end());

  // The next file takes the freed ResFile slot with the smallest free id
  // number, and its first entity the slot freed last.
  const int32_t panel = UI_uiapi_LoadResourceFile("panel");
  EXPECT_EQ(panel, buttons);
  EXPECT_EQ(db()->resfiles->idnum[panel], 1u);
  EXPECT_EQ(named("WN2"), head);
  // Its 5 entities take the 3 freed slots before 2 new ones.
  EXPECT_EQ(db()->highest, highest + 2);
  EXPECT_EQ(rec<WindowRec>(named("WN2"), KIND_WINDOW)->hd.resFileId, static_cast<uint32_t>(panel));

  // Unloading everything and loading the same file again fills the same
  // slots: the slot space does not grow.
  ASSERT_EQ(UI_uiapi_UnloadResourceFile(panel), 0);
  ASSERT_EQ(UI_uiapi_UnloadResourceFile(menu), 0);
  const uint16_t before = db()->highest;
  const int32_t again = UI_uiapi_LoadResourceFile("menu");
  ASSERT_GT(again, 0);
  EXPECT_EQ(db()->highest, before);
  EXPECT_EQ(rec<WindowRec>(named("WN3"), KIND_WINDOW)->hd.objectId, 1u);
}

TEST_F(Building, ASheetThatStandsInNoChainIsUnloadedWithItsShiftButtons) {
  // A page holds no sheets: the inner sheet is logged but linked nowhere.
  const int32_t id = load_text(";; Version 1; File Type 1;\nWINDOW (nam=\"W\");\n{\nPROPERTYSHEET (nam=\"S\");\n{\n"
                               "PROPERTYPAGE (nam=\"P\");\n{\nPROPERTYSHEET (nam=\"INNER\");\n}\n}\n}\n");
  ASSERT_GT(id, 0);
  auto *inner = rec<PropertySheetRec>(named("INNER"), KIND_PROPERTYSHEET);
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(DbRecord(1, inner->leftShift)->resFileId, static_cast<uint32_t>(id));
  EXPECT_EQ(entity_count(), 8u);  // a window, a page, two sheets and their four shift buttons
  unload_and_check_empty(id);
}

TEST_F(Building, RecordsStartFromTheirKindsDefaultsAndKeywordsIgnoreCase) {
  ASSERT_GT(load_text(";; Version 1; File Type 1;\nwindow (NAM=\"W\", OID=7, RBW=300);\n"
                      "WINDOW(nam=\"X\");\n"),
            0);
  auto *win = rec<WindowRec>(named("W"), KIND_WINDOW);
  ASSERT_NE(win, nullptr);
  EXPECT_EQ(win->hd.objectId, 7u);
  EXPECT_EQ(win->hd.box.w, 300);
  EXPECT_EQ(win->hd.box.h, 200);
  EXPECT_EQ(win->minWidth, 100);
  EXPECT_EQ(win->minHeight, 100);
  EXPECT_EQ(win->winParts, 63u);
  EXPECT_EQ(win->gdx, 1u);
  // A keyword directly followed by '(' is no record keyword.
  EXPECT_EQ(named("X"), 0);
  EXPECT_EQ(entity_count(), 1u);
}

TEST_F(Building, RecordsEndAtTheFirstValueEndedBySemicolon) {
  ASSERT_GT(load_text(";; Version 1; File Type 1;\nWINDOW (nam=\"W\");\n{\n"
                      "PANEL (nam=\"P\"; rbw=10);\n"
                      "TEXT_AREA;\n"
                      "TEXT_EDIT (nam=\"E\", zzz=4, str=\"x\");\n"
                      "GADGET (nam=\"G\");\n}\n"),
            0);
  auto *panel = rec<PanelRec>(named("P"), KIND_PANEL);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->hd.box.w, 200);  // rbw=10 came after the record's end
  const Entno w = named("W");
  auto *win = rec<WindowRec>(w, KIND_WINDOW);
  // The bare TEXT_AREA keyword made a text area with the defaults; the
  // unknown key and the unknown record keyword changed nothing.
  std::vector<Entno> controls = chain(win->firstControl);
  ASSERT_EQ(controls.size(), 2u);
  EXPECT_EQ(DbKind(1, controls[0]), KIND_TEXTAREA);
  EXPECT_EQ(DbRecord(1, controls[0])->box.h, 32);
  EXPECT_EQ(controls[1], named("E"));
  EXPECT_EQ(entity_count(), 4u);
}

TEST_F(Building, TheTwentyFirstBlockIsNotStacked) {
  // W's block is level 1; the panels P1 .. P19 open levels 2 .. 20.
  std::string file = ";; Version 1; File Type 1;\nWINDOW (nam=\"W\");\n{\n";
  for (int i = 1; i <= 20; ++i) file += "PANEL (nam=\"P" + std::to_string(i) + "\");\n{\n";
  file += "TEXT_BUTTON (nam=\"IN\");\n}\nTEXT_AREA (nam=\"AFTER\");\n";
  for (int i = 1; i <= 19; ++i) file += "}\n";
  file += "}\n";
  ASSERT_GT(load_text(file), 0);
  EXPECT_EQ(DbRecord(1, named("IN"))->parent, named("P19"));
  EXPECT_EQ(DbRecord(1, named("AFTER"))->parent, named("P18"));
  EXPECT_EQ(ResNestingDepth(), 0);
}

// A child window stands in its scrolled panel's block before the panel's
// own controls and panels (as the writer puts it): what follows its block
// belongs to the outer window again.
TEST_F(Building, EntriesAfterAChildWindowsBlockBelongToTheOuterWindow) {
  ASSERT_GT(load_text(";; Version 1; File Type 1;\nWINDOW (nam=\"W\");\n{\n"
                      "SPANL (nam=\"S\");\n{\n"
                      "WINDOW (nam=\"C\");\n{\nTEXT_BUTTON (nam=\"X\");\n}\n"
                      "TEXT_BUTTON (nam=\"B\");\nPANEL (nam=\"P\");\n{\nTEXT_EDIT (nam=\"E\");\n}\n"
                      "SPANL (nam=\"T\");\n}\n"
                      "TEXT_AREA (nam=\"A\");\n}\n"),
            0);
  struct Case {
    const char *name;
    const char *parent;
    const char *window;
  };
  const Case cases[] = {
      {"C", "S", "C"}, {"X", "C", "C"}, {"B", "S", "W"}, {"P", "S", "W"},
      {"E", "P", "W"}, {"T", "S", "W"}, {"A", "W", "W"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const WgtRecord *hd = DbRecord(1, named(c.name));
    ASSERT_NE(hd, nullptr);
    EXPECT_EQ(hd->parent, named(c.parent));
    EXPECT_EQ(hd->window, named(c.window));
  }
}

TEST_F(Building, LongListsAreCutAndReportedOnce) {
  std::string many = "[";
  for (int i = 1; i <= 10005; ++i) many += std::to_string(i) + (i < 10005 ? ", " : "]");
  std::string cwd = "[";
  for (int i = 1; i <= 130; ++i) cwd += std::to_string(i) + (i < 130 ? " " : "]");
  ASSERT_GT(load_text(";; Version 1; File Type 1;\nWINDOW (nam=\"W\");\n{\nLIST_BOX (nam=\"L\", scl=" + many +
                      ", cwd=" + cwd + ");\n}\n"),
            0);
  auto *list = rec<ListBoxRec>(named("L"), KIND_LISTBOX);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(Array_GetLen(list->scl), 127);
  EXPECT_EQ(Array_GetLen(list->columnWidths), 127);
  EXPECT_EQ(Array_GetElemAt(list->columnWidths, 127), 127u);
  uint32_t n = 0;
  UIT_error_QueryErrors(&n);
  ErrorList errors{};
  UIT_error_GetErrors(&errors);
  int fifteen = 0;
  for (uint32_t i = 0; i < n; ++i) fifteen += errors.codes[i] == 15;
  EXPECT_EQ(fifteen, 3);  // the reader's list, then the two WgtRes arrays
}

TEST_F(Building, MissingStringLeavesTheLabelEmptyWithError1) {
  ASSERT_GT(load_text(";; Version 1; File Type 1;\nWINDOW (nam=\"W\", lab=9);\n"), 0);
  auto *win = rec<WindowRec>(named("W"), KIND_WINDOW);
  ASSERT_NE(win, nullptr);
  EXPECT_EQ(win->label, nullptr);
  uint32_t n = 0;
  UIT_error_QueryErrors(&n);
  ErrorList errors{};
  UIT_error_GetErrors(&errors);
  // Past the native calls the first load's set-up finds missing.
  uint32_t first = 0;
  while (first < n && std::string(errors.texts[first]).rfind("dbnative ", 0) == 0) ++first;
  ASSERT_LT(first, n);
  EXPECT_EQ(errors.codes[first], 1);
}

// The readers' and writer's state is one record, and its reset puts back
// what the process starts with.
TEST(ReaderState, ResetPutsBackTheStartingState) {
  ResIoState &io = ResIo();
  io.currentRfid = 7;
  io.depth = 3;
  io.scaling.computed = true;
  io.scaling.x = 2.0f;
  io.indent = 6;
  io.blocks.push_back(4);
  io.backedUp.emplace_back("/tmp/x.res");
  EXPECT_EQ(UIP_GetCurrentResFileId(), 7u);
  EXPECT_EQ(ResNestingDepth(), 3);
  ResIoReset();
  EXPECT_EQ(UIP_GetCurrentResFileId(), 0u);
  EXPECT_EQ(ResNestingDepth(), 0);
  EXPECT_FALSE(io.scaling.computed);
  EXPECT_EQ(io.scaling.x, 1.0f);
  EXPECT_EQ(io.indent, 0);
  EXPECT_TRUE(io.blocks.empty());
  EXPECT_EQ(IsBackedUp("/tmp/x.res"), 0);
}

TEST_F(Building, AutoScaleUsesTheFilesDesignSizeOnceForTheProcess) {
  plat_setting_set("SCREEN_WIDTH", "1280");
  plat_setting_set("SCREEN_HEIGHT", "1024");
  ASSERT_EQ(UI_uiapi_SetAutoScale(1), 0);
  ASSERT_GT(load_text(";; Version 1; File Type 1;\nRESFILE (scw=1024, sch=768);\n"
                      "WINDOW (nam=\"W\", rbx=100, rby=100);\n"),
            0);
  auto *win = rec<WindowRec>(named("W"), KIND_WINDOW);
  ASSERT_NE(win, nullptr);
  // Aspects 1.3333334 (design) and 1.25 (screen): factors 1.171875, 1.25.
  EXPECT_EQ(win->hd.box.x, 117);
  EXPECT_EQ(win->hd.box.y, 125);
  // A second file of another design size keeps the first file's factors.
  testutil::write_file("u.res", ";; Version 1; File Type 1;\nRESFILE (scw=640, sch=480);\n"
                                "WINDOW (nam=\"U\", rbx=100);\n");
  testutil::write_file("u.txt", ";; Version 1;\n");
  ASSERT_GT(UI_uiapi_LoadResourceFile("u"), 0);
  EXPECT_EQ(DbRecord(1, named("U"))->box.x, 117);
}

TEST_F(Building, AutoScaleModeTwoKeepsSizesOnALargerScreen) {
  plat_setting_set("SCREEN_WIDTH", "1600");
  plat_setting_set("SCREEN_HEIGHT", "1200");
  ASSERT_EQ(UI_uiapi_SetAutoScale(2), 0);
  ASSERT_GT(load_text(";; Version 1; File Type 1;\nWINDOW (nam=\"W\", rbx=-3, rby=100, rbw=640);\n"), 0);
  const WgtRecord *hd = DbRecord(1, named("W"));
  EXPECT_EQ(hd->box.x, -2);  // -3 + 0.5, cut toward zero
  EXPECT_EQ(hd->box.y, 100);
  EXPECT_EQ(hd->box.w, 640);
}

TEST_F(Building, QVAppDevResNamesTheDesignSize) {
  setenv("QV_APPLDEVRES", "640,480", 1);
  plat_setting_set("SCREEN_WIDTH", "1280");
  plat_setting_set("SCREEN_HEIGHT", "960");
  ASSERT_EQ(UI_uiapi_SetAutoScale(1), 0);
  ASSERT_GT(load_text(";; Version 1; File Type 1;\nRESFILE (scw=1024, sch=768);\nWINDOW (nam=\"W\", rbw=100);\n"), 0);
  EXPECT_EQ(DbRecord(1, named("W"))->box.w, 200);
}

TEST_F(Building, TheResourceEditorsEnvironmentKeepsTheFilesValuesApart) {
  ASSERT_EQ(UIP_DbInitialize(2), 0);
  testutil::write_file("e.res", ";; Version 1; File Type 1;\nWINDOW (nam=\"W\", mod=3, ufl=6, vis=1);\n{\n"
                                "TEXT_EDIT (nam=\"E\", opt=1);\n}\n");
  testutil::write_file("e.txt", ";; Version 1;\n");
  ASSERT_GT(UIP_LoadResourceFile(2, "e"), 0);
  EntDB *editor = DbEnv(2);
  WindowRec *win = nullptr;
  TextEditRec *edit = nullptr;
  for (uint32_t slot = 1; slot <= editor->highest; ++slot) {
    if (WgtRecord *hd = DbRecordOf(2, static_cast<Entno>(slot), KIND_WINDOW)) win = KindRecord<WindowRec>(hd);
    if (WgtRecord *hd = DbRecordOf(2, static_cast<Entno>(slot), KIND_TEXTEDIT)) edit = KindRecord<TextEditRec>(hd);
  }
  ASSERT_TRUE(win && edit);
  EXPECT_EQ(win->mode, 0);
  EXPECT_EQ(win->modeAsEdited, 3);
  EXPECT_EQ(win->userFlags, 0);
  EXPECT_EQ(win->userFlagsAsEdited, 6);
  EXPECT_EQ(win->hd.std.visEdited, 1);
  EXPECT_EQ(edit->options, 3);
  EXPECT_EQ(edit->optionsAsEdited, 1);
}

// One value per key into a fresh WgtRes of a kind: the field the key fills
// and how it is cut to the field's width.
TEST(ApplyParsedAttributes, EachKeyFillsItsField) {
  ASSERT_EQ(UIP_DbInitialize(1), 0);
  struct Case {
    const char *key;
    int16_t kind;
    int32_t number;
    int64_t (*field)(const WgtRes &);
    int64_t expected;
  };
  const Case cases[] = {
      {"OID", KIND_PANEL, 70000, [](const WgtRes &r) -> int64_t { return r.oid; }, 70000},
      {"RSZ", KIND_PANEL, 0x12345, [](const WgtRes &r) -> int64_t { return r.std.rzFlags; }, 0x2345},
      {"FGC", KIND_PANEL, 4, [](const WgtRes &r) -> int64_t { return r.std.fg; }, 4},
      {"BGC", KIND_PANEL, 5, [](const WgtRes &r) -> int64_t { return r.std.bg; }, 5},
      {"FNT", KIND_PANEL, 6, [](const WgtRes &r) -> int64_t { return r.std.font; }, 6},
      {"PEN", KIND_PANEL, 7, [](const WgtRes &r) -> int64_t { return r.std.pen; }, 7},
      {"PAT", KIND_PANEL, 8, [](const WgtRes &r) -> int64_t { return r.std.pattern; }, 8},
      {"VIS", KIND_PANEL, 1, [](const WgtRes &r) -> int64_t { return r.std.visibility; }, 1},
      {"ENA", KIND_PANEL, 0, [](const WgtRes &r) -> int64_t { return r.std.enabled; }, 0},
      {"RBX", KIND_PANEL, -5, [](const WgtRes &r) -> int64_t { return r.box.x; }, -5},
      {"RBH", KIND_PANEL, 70000, [](const WgtRes &r) -> int64_t { return r.box.h; }, 70000 - 65536},
      {"MNY", KIND_WINDOW, 33, [](const WgtRes &r) -> int64_t { return r.mny; }, 33},
      {"OPT", KIND_TEXTEDIT, 1, [](const WgtRes &r) -> int64_t { return r.opt; }, 1},
      {"DEC", KIND_WINDOW, 12, [](const WgtRes &r) -> int64_t { return r.dec; }, 12},
      {"MOD", KIND_WINDOW, 3, [](const WgtRes &r) -> int64_t { return r.mod; }, 3},
      {"WKY", KIND_SPANL, 9, [](const WgtRes &r) -> int64_t { return r.wky; }, 9},
      {"HEY", KIND_LISTBOX, 11, [](const WgtRes &r) -> int64_t { return r.hey; }, 11},
      {"SEL", KIND_LISTBOX, 2, [](const WgtRes &r) -> int64_t { return r.sel; }, 2},
      {"MRT", KIND_MENUROOT, 1, [](const WgtRes &r) -> int64_t { return r.typ; }, 1},
      {"UFL", KIND_TEXTEDIT, 0x10005, [](const WgtRes &r) -> int64_t { return r.ufl; }, 5},
      {"MX1", KIND_SLIDER, 0x20064, [](const WgtRes &r) -> int64_t { return r.mx1; }, 100},
      {"LAY", KIND_QVMENUAREA, 0x102, [](const WgtRes &r) -> int64_t { return r.lay; }, 2},
      {"HLK", KIND_PANEL, 123456, [](const WgtRes &r) -> int64_t { return r.hlk; }, 123456},
      {"QHL", KIND_PANEL, 4, [](const WgtRes &r) -> int64_t { return r.qhl; }, 4},
      {"SCW", KIND_RESFILE, 1280, [](const WgtRes &r) -> int64_t { return r.scw; }, 1280},
      {"LFM", KIND_RESFILE, 1, [](const WgtRes &r) -> int64_t { return r.lfm; }, 1},
      {"GDA", KIND_WINDOW, 2, [](const WgtRes &r) -> int64_t { return r.gda; }, 2},
      {"KCH", KIND_KEYELEMENT, 10, [](const WgtRes &r) -> int64_t { return r.kch; }, 10},
      {"ITV", KIND_QVLEVEL, 5, [](const WgtRes &r) -> int64_t { return r.itv; }, 5},
      {"DFC", KIND_TEXTBUTTON, 1, [](const WgtRes &r) -> int64_t { return r.dfc; }, 1},
      {"MN2", KIND_SLIDER, 7, [](const WgtRes &r) -> int64_t { return r.mx1; }, 100},  // fills nothing
      {"ZZZ", KIND_SLIDER, 7, [](const WgtRes &r) -> int64_t { return r.si1; }, 10},   // unknown key
  };
  static WgtRes res;
  for (const Case &c : cases) {
    GetDefaultWgtRes(static_cast<uint16_t>(c.kind), &res);
    const int64_t before = c.field(res);
    int32_t value_kind = 0;
    const int32_t code = LookupKeywordByName(c.key, &value_kind);
    ApplyParsedAttributes(1, c.kind, code, "", c.number, &c.number, 1, &res);
    EXPECT_EQ(c.field(res), c.expected) << c.key << " (default " << before << ")";
  }
}

TEST(ApplyParsedAttributes, ResourceEditorKeepsTheFilesValuesApart) {
  ASSERT_EQ(UIP_DbInitialize(2), 0);
  static WgtRes res;
  GetDefaultWgtRes(KIND_WINDOW, &res);
  ApplyParsedAttributes(2, KIND_WINDOW, LookupKeywordByName("VIS", nullptr), "", 1, nullptr, 0, &res);
  ApplyParsedAttributes(2, KIND_WINDOW, LookupKeywordByName("MOD", nullptr), "", 3, nullptr, 0, &res);
  ApplyParsedAttributes(2, KIND_WINDOW, LookupKeywordByName("UFL", nullptr), "", 6, nullptr, 0, &res);
  EXPECT_EQ(res.std.visibility, 0);
  EXPECT_EQ(res.std.visEdited, 1);
  EXPECT_EQ(res.mod, 0);
  EXPECT_EQ(res.mod_ed, 3);
  EXPECT_EQ(res.ufl, 0u);
  EXPECT_EQ(res.ufl_ed, 6u);
  GetDefaultWgtRes(KIND_TEXTEDIT, &res);
  ApplyParsedAttributes(2, KIND_TEXTEDIT, LookupKeywordByName("OPT", nullptr), "", 1, nullptr, 0, &res);
  EXPECT_EQ(res.opt, 3);
  EXPECT_EQ(res.opt_ed, 1u);
}

TEST(ApplyParsedAttributes, TextsAreCutToTheirFieldsAndCursorsCopied) {
  ASSERT_EQ(UIP_DbInitialize(1), 0);
  static WgtRes res;
  GetDefaultWgtRes(KIND_PANEL, &res);
  const std::string long_name(400, 'n');
  ApplyParsedAttributes(1, KIND_PANEL, 1, long_name.c_str(), 0, nullptr, 0, &res);
  EXPECT_EQ(std::strlen(res.name), 255u);
  ApplyParsedAttributes(1, KIND_PANEL, LookupKeywordByName("LMD", nullptr), "01/02/2003-too-long", 0, nullptr, 0,
                        &res);
  EXPECT_STREQ(res.lmd, "01/02/2003-too-");
  ApplyParsedAttributes(1, KIND_PANEL, LookupKeywordByName("CUR", nullptr), "hand", 0, nullptr, 0, &res);
  ASSERT_NE(res.std.cursor, nullptr);
  EXPECT_STREQ(res.std.cursor, "hand");
  EXPECT_STREQ(res.std.resedCursor, "hand");
  EXPECT_NE(res.std.cursor, res.std.resedCursor);
  ApplyParsedAttributes(1, KIND_PANEL, LookupKeywordByName("CUR", nullptr), "", 0, nullptr, 0, &res);
  EXPECT_EQ(res.std.cursor, nullptr);
  const int32_t trv[] = {4, 5};
  ApplyParsedAttributes(1, KIND_TABTRAVERSAL, LookupKeywordByName("TRV", nullptr), "", 5, trv, 2, &res);
  EXPECT_EQ(res.trv[0].oid, 4u);
  EXPECT_EQ(res.trv[1].oid, 5u);
  EXPECT_EQ(res.trv[2].oid, 0u);
  ReleaseWgtRes(&res);
}

TEST(ListToArray, EndsAtTheFirstZero) {
  const uint32_t list[] = {7, 8, 0, 9};
  Array *array = ListToArray(list);
  ASSERT_NE(array, nullptr);
  EXPECT_EQ(Array_GetLen(array), 2);
  EXPECT_EQ(Array_GetElemAt(array, 2), 8u);
  Array_Dispose(array);
  const uint32_t empty[] = {0, 3};
  EXPECT_EQ(ListToArray(empty), nullptr);
  EXPECT_EQ(ListToArray(nullptr), nullptr);
}

}  // namespace
