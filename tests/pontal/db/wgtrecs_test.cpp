// The per-kind record functions: what every add puts into a record, each
// kind's exact debug line, re-adds, moves, copies and the error 2 of a slot
// without a record.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "entfixture.h"
#include "native_recorder.h"

using namespace enttest;

namespace {

struct Records : Env {};

std::string WithSlot(std::string pattern, Entno slot) {
  const std::string s = std::to_string(slot);
  for (size_t at = pattern.find("{S}"); at != std::string::npos; at = pattern.find("{S}"))
    pattern.replace(at, 3, s);
  return pattern;
}

TEST_F(Records, EachKindPrintsItsDebugLine) {
  const Entno w = Window("WN1");
  const ResBox box{1, 2, 3, 4};
  const StdEnv std = Std(KIND_TEXTBUTTON);
  struct Case {
    const char *what;
    std::function<Entno()> make;
    std::function<void(Entno)> print;
    const char *line;
  };
  const uint32_t range[4] = {1, 9, 2, 5};
  const int16_t work[2] = {300, 200};
  const Case cases[] = {
      {"panel", [&] { return DbAddPanel(kEnv, w, w, &box, "WN1_PN1", Label("Pan"), 1, 4, 0, &std); },
       [](Entno s) { DbPrtPanel(kEnv, s); }, "{S}:Panel(1 (1, 2, 3, 4), 0 Pan 4 WN1_PN1\n"},
      {"scrolled panel", [&] { return DbAddSPanl(kEnv, w, w, &box, "WN1_SP1", 3, work, 0, &std); },
       [](Entno s) { DbPrtSPanl(kEnv, s); },
       "{S}:SPanl(1 (1, 2, 3, 4), 0 3 (300 200) (1 2) (3 4) (0 1) WN1_SP1\n"},
      {"property sheet", [&] { return DbAddPropertySheet(kEnv, w, w, &box, "WN1_PS1", 0, &std); },
       [](Entno s) { DbPrtPropertySheet(kEnv, s); }, "{S}:PropertySheet(1 (1, 2, 3, 4), WN1_PS1\n"},
      {"text button", [&] { return DbAddTextButton(kEnv, w, w, &box, "WN1_TB1", Label("OK"), "ico", 2, nullptr, 0, 0, &std); },
       [](Entno s) { DbPrtTextButton(kEnv, s); }, "{S}:TextButton(1 (1, 2, 3, 4), 2 ico OK WN1_TB1\n"},
      {"text button without label, icon or name",
       [&] { return DbAddTextButton(kEnv, w, w, &box, "", nullptr, nullptr, 0, nullptr, 0, 0, &std); },
       [](Entno s) { DbPrtTextButton(kEnv, s); }, "{S}:TextButton(1 (1, 2, 3, 4), 0   \n"},
      {"text area", [&] { return DbAddTextArea(kEnv, w, w, &box, "WN1_TA1", Label("Hi"), 65535, &std); },
       [](Entno s) { DbPrtTextArea(kEnv, s); }, "{S}:TextArea(1 (1, 2, 3, 4), -1 Hi WN1_TA1)\n"},
      {"text edit", [&] { return DbAddTextEdit(kEnv, w, w, &box, "WN1_TE1", "txt", 3, 5, 80, 2, 7, &std); },
       [](Entno s) { DbPrtTextEdit(kEnv, s); }, "{S}:TextEdit(1 (1, 2, 3, 4), 3, 5, 80, 2 7) WN1_TE1\n"},
      {"text edit with the largest length and user flags",
       [&] { return DbAddTextEdit(kEnv, w, w, &box, "WN1_TE2", nullptr, 65535, 0, 0xFFFFFFFF, 1, 0x80000000, &std); },
       [](Entno s) { DbPrtTextEdit(kEnv, s); }, "{S}:TextEdit(1 (1, 2, 3, 4), -1, 0, -1, 1 -2147483648) WN1_TE2\n"},
      {"list box",
       [&] {
         return DbAddListBox(kEnv, w, w, &box, "WN1_LB1", 0, 0, 8, 2, 3, 1, 0, 0, 0, nullptr, nullptr, nullptr,
                             nullptr, 0, 0, &std);
       },
       [](Entno s) { DbPrtListBox(kEnv, s); }, "{S}:ListBox(1, (1, 2, 3, 4), 0 8 2 3 1) WN1_LB1 \n"},
      {"scroll bar", [&] { return DbAddScrollBar(kEnv, w, w, &box, "WN1_SB1", 0xFFFFFFFF, 100, 10, 5, 3, 2, &std); },
       [](Entno s) { DbPrtScrollBar(kEnv, s); }, "{S}:ScrollBar(1 (1, 2, 3, 4), -1 100 10 5 3 2\n"},
      {"menu root", [&] { return DbAddMenuRoot(kEnv, w, w, "WN1_MR1", 1, 0, &std); },
       [](Entno s) { DbPrtMenuRoot(kEnv, s); }, "{S}:MenuRoot(1, 1, 0)\n"},
      {"choice box",
       [&] { return DbAddChoiceBox(kEnv, w, w, &box, "WN1_CB1", "x", 4, 0, 12, 0, 0, 0, 0, 0, 0, 0, &std); },
       [](Entno s) { DbPrtChoiceBox(kEnv, s); }, "{S}:ChoiceBox(1, 1 (1, 2, 3, 4), 4, 0, 12 WN1_CB1)\n"},
      {"slider", [&] { return DbAddSlider(kEnv, w, w, &box, "WN1_SL1", 1, 6, 0, range, &std); },
       [](Entno s) { DbPrtSlider(kEnv, s); }, "{S}:Slider(1 (1, 2, 3, 4), 6) WN1_SL1\n"},
      {"icon area", [&] { return DbAddIconArea(kEnv, w, w, &box, "WN1_IA1", "logo", 0, &std); },
       [](Entno s) { DbPrtIconArea(kEnv, s); }, "{S}:IconArea(1, (1, 2, 3, 4), logo WN1_IA1)\n"},
      {"draw area", [&] { return DbAddDrawArea(kEnv, w, w, &box, "WN1_DA1", &std); },
       [](Entno s) { DbPrtDrawArea(kEnv, s); }, "{S}:DrawArea(1, (1, 2, 3, 4), WN1_DA1\n"},
      {"pull-up menu", [&] { return DbAddPUMenu(kEnv, w, w, &box, "WN1_PU1", &std); },
       [](Entno s) { DbPrtPUMenu(kEnv, s); }, "{S}:PUMenu(1, (1, 2, 3, 4), WN1_PU1\n"},
      {"tree view", [&] { return DbAddTreeView(kEnv, w, w, &box, "WN1_TV1", &std); },
       [](Entno s) { DbPrtTreeView(kEnv, s); }, "{S}:TreeView(1, (1, 2, 3, 4), WN1_TV1\n"},
      {"splitter", [&] { return DbAddSplitter(kEnv, w, w, &box, "WN1_SR1", &std); },
       [](Entno s) { DbPrtSplitter(kEnv, s); }, "{S}:Splitter(1, (1, 2, 3, 4), WN1_SR1\n"},
      {"dock server", [&] { return DbAddDockServer(kEnv, w, w, &box, "WN1_DS1", &std); },
       [](Entno s) { DbPrtDockServer(kEnv, s); }, "{S}:DockServer(1, (1, 2, 3, 4), WN1_DS1\n"},
      {"toolbar", [&] { return DbAddToolbar(kEnv, w, w, &box, "WN1_TL1", &std); },
       [](Entno s) { DbPrtToolbar(kEnv, s); }, "{S}:Toolbar(1, (1, 2, 3, 4), WN1_TL1\n"},
      {"QV menu area", [&] { return DbAddQVMenuArea(kEnv, w, w, &box, "WN1_MA1", 1, 0, 80, 4, 0, &std); },
       [](Entno s) { DbPrtQVMenuArea(kEnv, s); }, "{S}:QVMenuArea(1)\n"},
  };
  for (const Case &c : cases) {
    const Entno slot = c.make();
    ASSERT_NE(slot, 0) << c.what;
    EXPECT_EQ(Printed([&] { c.print(slot); }), WithSlot(c.line, slot)) << c.what;
    EXPECT_EQ(Printed([&] { DbPrtAny(kEnv, slot); }), kEnv == 1 && DbKind(kEnv, slot) == KIND_ICONAREA
                                                          ? "ERROR: Unhandled type in DbPrtAny\n"
                                                          : WithSlot(c.line, slot))
        << c.what << " through the dispatcher";
  }
}

TEST_F(Records, WindowLineCarriesModeOptionsExtentAndTitle) {
  const ResBox box{1, 2, 3, 4};
  const StdEnv std = Std(KIND_WINDOW);
  const int16_t extent[2] = {100, 50};
  const uint32_t gd[3] = {1, 2, 3};
  const Entno w = DbAddWindow(kEnv, 0, &box, "WN1", Label("Title"), 7, 1, extent, gd, 2, 3, "app", 9, &std);
  EXPECT_EQ(Printed([&] { DbPrtWindow(kEnv, w); }), WithSlot("{S}:Window(0 (1, 2, 3, 4), (1 2 3 9) (100 50 0 0) Title\n", w));
}

TEST_F(Records, PagesTabsShiftButtonsAndMenuEntriesPrint) {
  const Entno w = Window("WN1");
  const Entno sheet = Sheet(w, w, "WN1_PS1");
  const Entno page = Page(w, sheet, "WN1_PP1");
  const Entno tab = Tab(w, sheet, page, Label("Tab"));
  const auto *s = DbRecOfKind<PropertySheetRec>(kEnv, sheet, KIND_PROPERTYSHEET);
  EXPECT_EQ(Printed([&] { DbPrtPropertyPage(kEnv, page); }),
            WithSlot("{S}:PropertyPage(" + std::to_string(sheet) + " (10, 20, 30, 40), 0 WN1_PP1\n", page));
  EXPECT_EQ(Printed([&] { DbPrtPropertyPageTab(kEnv, tab); }),
            WithSlot("{S}:PropertyPageTab(" + std::to_string(sheet) + " (10, 20, 30, 40), Tab 0 \n", tab));
  EXPECT_EQ(Printed([&] { DbPrtPropertyPageShift(kEnv, s->leftShift); }),
            WithSlot("{S}:PropertyPageShift(" + std::to_string(sheet) + " (0, 2, 0, 0)\n", s->leftShift));

  const Entno root = MenuRoot(w, w, "WN1_MR1");
  const Entno set = Set(w, root, 0, 1, "WN1_MR1_SE1");
  const Entno item = Item(w, set, "WN1_MR1_SE1_MI1", Label("Open"));
  const Entno sep = Sep(w, set, "WN1_MR1_SE1_MS1");
  EXPECT_EQ(Printed([&] { DbPrtMenuItem(kEnv, item); }), WithSlot("{S}:MenuItem(0, Open, 2, 0 ", item));
  EXPECT_EQ(Printed([&] { DbPrtMSep(kEnv, sep); }), WithSlot("{S}:MSep(0 ", sep));
  EXPECT_EQ(Printed([&] { DbPrtSet(kEnv, set); }),
            WithSlot("{S}:Set(2,\n\t" + std::to_string(item) + ",\n\t" + std::to_string(sep) + ")\n", set));
}

TEST_F(Records, AddFillsTheHeadAlike) {
  const Entno w = Window("WN1");
  StdEnv std = Std(KIND_TEXTBUTTON);
  char cursor[] = "Curs.Cross";
  std.cursor = cursor;
  const ResBox box{5, 6, 7, 8};
  const Entno b = DbAddTextButton(kEnv, w, w, &box, "WN1_TB1", nullptr, nullptr, 0, nullptr, 0, 0, &std);
  const WgtRecord *hd = Head(b);
  EXPECT_EQ(hd->objectId, 0u);
  EXPECT_EQ(hd->resFileId, 0u);
  EXPECT_EQ(hd->handle, nullptr);
  EXPECT_EQ(hd->genState, GEN_RECORDED);
  EXPECT_EQ(hd->help, nullptr);
  EXPECT_EQ(hd->window, w);
  EXPECT_EQ(hd->parent, w);
  EXPECT_EQ(hd->box.x, 5);
  EXPECT_EQ(hd->box.h, 8);
  EXPECT_STREQ(hd->name, "WN1_TB1");
  ASSERT_NE(hd->std.cursor, nullptr);
  EXPECT_NE(hd->std.cursor, cursor);  // the record owns its own copy
  EXPECT_STREQ(hd->std.cursor, "Curs.Cross");
  EXPECT_EQ(hd->std.pen, 3);
  // A window is hidden, its own owning window, with flags 0.
  const WgtRecord *wh = Head(w);
  EXPECT_EQ(wh->std.visibility, 1);
  EXPECT_EQ(wh->window, w);
  // A menu root has no box and flags 1; an empty name stays null.
  const Entno root = DbAddMenuRoot(kEnv, w, w, "", 0, 0, &std);
  EXPECT_EQ(Head(root)->flags, 1);
  EXPECT_EQ(Head(root)->box.w, 0);
  EXPECT_EQ(Head(root)->name, nullptr);
}

TEST_F(Records, DefaultAndCancelButtonsGoToTheLastButtonLoggedWithTheBit) {
  const Entno w = Window("WN1");
  const Entno p = Panel(w, w, "WN1_PN1");
  struct Step {
    Entno parent;
    uint32_t bits;
  };
  const Step steps[] = {{w, 1}, {w, 2}, {p, 0}, {p, 3}, {w, 0}};
  Entno made[5] = {};
  for (int i = 0; i < 5; ++i) made[i] = Button(w, steps[i].parent, nullptr, steps[i].bits);
  const auto *rec = DbRecOfKind<WindowRec>(kEnv, w, KIND_WINDOW);
  EXPECT_EQ(rec->defaultButton, made[3]);
  EXPECT_EQ(rec->cancelButton, made[3]);
  // Re-adding with other bits does not move the roles; a copy never takes one.
  DbReAddTextButton(kEnv, made[0], nullptr, "x", nullptr, nullptr, 0, nullptr, 1, 0);
  EXPECT_EQ(rec->defaultButton, made[3]);
  const Entno copy = DbCopyTextButton(kEnv, made[3], w);
  EXPECT_EQ(rec->defaultButton, made[3]);
  EXPECT_EQ(DbRecOfKind<TextButtonRec>(kEnv, copy, KIND_TEXTBUTTON)->defCancel, 0u);
  // Deleting the default button leaves the window without one.
  DeleteEnt(kEnv, made[3]);
  EXPECT_EQ(rec->defaultButton, 0);
  EXPECT_EQ(rec->cancelButton, 0);
}

TEST_F(Records, DefaultStdEnvPensByKindAndSystem) {
  NativeRecorder native;
  struct Case {
    int32_t kind;
    uint16_t pen95, penNT3;
  };
  const Case cases[] = {{KIND_PANEL, 18, 18},     {KIND_QVMENUAREA, 5, 5}, {KIND_QVMENUITEM, 3, 4},
                        {KIND_TEXTBUTTON, 3, 4},  {KIND_TEXTEDIT, 6, 5},   {KIND_TEXTAREA, 2, 2},
                        {KIND_LISTBOX, 2, 2},     {KIND_DRAWAREA, 2, 2},   {KIND_PUMENU, 2, 2},
                        {KIND_TREEVIEW, 2, 2},    {KIND_SPLITTER, 2, 2},   {KIND_DOCKSERVER, 2, 2},
                        {KIND_TOOLBAR, 2, 2},     {KIND_SET, 1, 1},        {KIND_WINDOW, 1, 1},
                        {KIND_MENUITEM, 1, 1},    {KIND_SLIDER, 1, 1}};
  for (int32_t os : {DB_OS_WIN95, DB_OS_NT4, DB_OS_NT3, DB_OS_WIN32S}) {
    native.os = os;
    const bool thin = os == DB_OS_WIN95 || os == DB_OS_NT4;
    for (const Case &c : cases) {
      StdEnv std{};
      std.visEdited = 7;  // left as the caller had it
      std.visibility = 1;
      EXPECT_EQ(GetDefaultStdEnv(c.kind, &std), 0);
      EXPECT_EQ(std.pen, thin ? c.pen95 : c.penNT3) << c.kind << " on family " << os;
      EXPECT_EQ(std.visibility, 0);
      EXPECT_EQ(std.enabled, 1);
      EXPECT_EQ(std.cursor, nullptr);
      EXPECT_EQ(std.visEdited, 7);
    }
  }
}

TEST_F(Records, ReAddReplacesValuesAndKeepsWhatItMust) {
  const Entno w = Window("WN1");
  Array *widths = Array_New(nullptr);
  Array_Add(widths, 0, 50);
  const Entno lb = DbAddListBox(kEnv, w, w, nullptr, "WN1_LB1", 0, 0, 1, 1, 0, 0, 7, 8, 1, nullptr, nullptr, widths,
                                nullptr, 0, 0, nullptr);
  Array *other = Array_New(nullptr);
  Array_Add(other, 0, 99);
  const ResBox box{9, 9, 9, 9};
  DbReAddListBox(kEnv, lb, &box, "WN1_LB9", 0, 1, 4, 2, 0, 0, 1, 1, 0, nullptr, nullptr, other, nullptr, 0, 0);
  const auto *rec = DbRecOfKind<ListBoxRec>(kEnv, lb, KIND_LISTBOX);
  EXPECT_EQ(rec->columnWidths, widths);  // old column lists stay in force
  EXPECT_EQ(Array_GetElemAt(rec->columnWidths, 1), 50u);
  EXPECT_EQ(rec->cpn, 7u);
  EXPECT_EQ(rec->rows, 4);
  EXPECT_STREQ(rec->hd.name, "WN1_LB9");
  EXPECT_EQ(rec->hd.box.x, 9);
  // A window re-add hides it again; the name may be passed back in.
  WgtRecord *wh = Head(w);
  wh->std.visibility = 0;
  DbReAddWindow(kEnv, w, nullptr, wh->name, nullptr, 0, 0, nullptr, nullptr, 0, 0, nullptr, 0);
  EXPECT_STREQ(wh->name, "WN1");
  EXPECT_EQ(wh->std.visibility, 1);
  // A choice box keeps its list height.
  const ResBox tall{0, 0, 50, 200};
  const Entno cb = DbAddChoiceBox(kEnv, w, w, &tall, "c", nullptr, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr);
  DbReAddChoiceBox(kEnv, cb, &box, "c", nullptr, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(DbRecOfKind<ChoiceBoxRec>(kEnv, cb, KIND_CHOICEBOX)->listHeight, 200);
}

TEST_F(Records, FunctionsGivenASlotWithoutRecordRecordError2AndDoNothing) {
  ClearErrorList();
  const std::string none = Printed([] {
    DbPrtTextButton(kEnv, 77);
    DbPrtWindow(kEnv, 0);
  });
  EXPECT_EQ(none, "");
  DbReAddPanel(kEnv, 77, nullptr, "x", nullptr, 0, 0, 0);
  EXPECT_EQ(DbCopySlider(kEnv, 77, 0), 0);
  EXPECT_EQ(DbCopySet(kEnv, 77, 0), DB_NO_SET_COPY);
  DbFreeTextEdit(kEnv, 77, 1, nullptr);
  DbMoveChoiceBox(kEnv, 77);
  const auto errors = Errors();
  ASSERT_EQ(errors.size(), 7u);
  for (const auto &e : errors) EXPECT_EQ(e.first, 2);
  EXPECT_EQ(errors[0].second.rfind("wgttbut ", 0), 0u) << errors[0].second;
  EXPECT_EQ(errors[2].second.rfind("wgtpanel ", 0), 0u);
  EXPECT_EQ(errors[2].second.substr(errors[2].second.size() - 3), " 77");
  EXPECT_EQ(errors[4].second.rfind("sets ", 0), 0u);
  EXPECT_EQ(errors[5].second.substr(errors[5].second.size() - 2), " 0");  // a null record reports 0
}

TEST_F(Records, ScrollBarPositionStartsAtTheMinimum) {
  const Entno w = Window("WN1");
  const Entno sb = DbAddScrollBar(kEnv, w, w, nullptr, "s", 5, 10, 1, 1, 0, 0, nullptr);
  auto *rec = DbRecOfKind<ScrollBarRec>(kEnv, sb, KIND_SCROLLBAR);
  EXPECT_EQ(rec->position, 5u);
  rec->position = 8;
  DbReAddScrollBar(kEnv, sb, nullptr, "s", 2, 10, 1, 1, 0, 0);
  EXPECT_EQ(rec->position, 2u);
  const Entno copy = DbCopyScrollBar(kEnv, sb, w);
  EXPECT_EQ(DbRecOfKind<ScrollBarRec>(kEnv, copy, KIND_SCROLLBAR)->position, 2u);
}

TEST_F(Records, ResourceEditorKeepsFileValuesApart) {
  ASSERT_EQ(AllocEntDB(2), 0);
  const Entno w = DbAddWindow(2, 0, nullptr, "WN1", nullptr, 0, 1, nullptr, nullptr, 0, 0, nullptr, 6, nullptr);
  const auto *rec = DbRecOfKind<WindowRec>(2, w, KIND_WINDOW);
  EXPECT_EQ(rec->mode, 0);
  EXPECT_EQ(rec->modeAsEdited, 1);
  EXPECT_EQ(rec->userFlags, 0);
  EXPECT_EQ(rec->userFlagsAsEdited, 6);
  const Entno te = DbAddTextEdit(2, w, w, nullptr, "t", nullptr, 0, 1, 0, 0, 0, nullptr);
  const auto *edit = DbRecOfKind<TextEditRec>(2, te, KIND_TEXTEDIT);
  EXPECT_EQ(edit->optionsAsEdited, 1);
  EXPECT_EQ(edit->options, 3);
}

TEST_F(Records, QVMenusAreNumberedPerArdSequence) {
  const Entno block = DbAddQVBlock(kEnv, 0, 0, "B", nullptr, nullptr, 0, nullptr);
  const Entno group = DbAddQVMenuGroup(kEnv, 0, block, "G", nullptr, 0, 0, nullptr);
  const uint32_t ards[] = {0, 1, 0, 1, 0};
  const uint32_t expected[] = {1, 1, 2, 2, 3};
  Entno menus[5];
  for (int i = 0; i < 5; ++i) menus[i] = DbAddQVMenu(kEnv, 0, group, "M", nullptr, ards[i], 0, 0, 0, 0, 0, nullptr);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(DbRecOfKind<QVMenuRec>(kEnv, menus[i], KIND_QVMENU)->position, expected[i]);
  EXPECT_EQ(DbQVMenuSetPosition(kEnv, 0), -1);
  EXPECT_EQ(DbQVMenuSetPosition(kEnv, block), -1);
}

TEST_F(Records, LaterItemsOfAModeTwoMenuShowTheFirstItemsLabel) {
  const Entno block = DbAddQVBlock(kEnv, 0, 0, "B", nullptr, nullptr, 0, nullptr);
  const Entno group = DbAddQVMenuGroup(kEnv, 0, block, "G", nullptr, 0, 0, nullptr);
  const Entno menu = DbAddQVMenu(kEnv, 0, group, "M", nullptr, 0, 0, 2, 0, 0, 0, nullptr);
  const Entno a = DbAddQVMenuItem(kEnv, 0, menu, "A", Label("x"), 0, 0, nullptr);
  const Entno b = DbAddQVMenuItem(kEnv, 0, menu, "B", Label("y"), 0, 0, nullptr);
  const auto *ra = DbRecOfKind<QVMenuItemRec>(kEnv, a, KIND_QVMENUITEM);
  const auto *rb = DbRecOfKind<QVMenuItemRec>(kEnv, b, KIND_QVMENUITEM);
  EXPECT_STREQ(ra->label->text, "x");
  EXPECT_EQ(ra->label2, nullptr);
  EXPECT_STREQ(rb->label->text, "x");
  EXPECT_NE(rb->label, ra->label);
  ASSERT_NE(rb->label2, nullptr);
  EXPECT_STREQ(rb->label2->text, "y");
  // A menu whose first item has no label: the later item keeps its text only
  // as second label.
  const Entno menu2 = DbAddQVMenu(kEnv, 0, group, "M2", nullptr, 0, 0, 2, 0, 0, 0, nullptr);
  DbAddQVMenuItem(kEnv, 0, menu2, "A", nullptr, 0, 0, nullptr);
  const Entno d = DbAddQVMenuItem(kEnv, 0, menu2, "D", Label("z"), 0, 0, nullptr);
  const auto *rd = DbRecOfKind<QVMenuItemRec>(kEnv, d, KIND_QVMENUITEM);
  EXPECT_EQ(rd->label, nullptr);
  EXPECT_STREQ(rd->label2->text, "z");
}

TEST_F(Records, PropertySheetOwnsTwoShiftButtonsAndCopiesMakeNewOnes) {
  const Entno w = Window("WN1");
  const Entno sheet = Sheet(w, w, "WN1_PS1");
  const auto *s = DbRecOfKind<PropertySheetRec>(kEnv, sheet, KIND_PROPERTYSHEET);
  ASSERT_NE(s->leftShift, 0);
  ASSERT_NE(s->rightShift, 0);
  EXPECT_STREQ(Head(s->leftShift)->name, "_PPSHIFTLEFT");
  EXPECT_STREQ(Head(s->rightShift)->name, "_PPSHIFTRIGHT");
  EXPECT_EQ(DbRecOfKind<PropertyPageShiftRec>(kEnv, s->leftShift, KIND_PROPERTYPAGESHIFT)->direction, 1u);
  EXPECT_EQ(DbRecOfKind<PropertyPageShiftRec>(kEnv, s->rightShift, KIND_PROPERTYPAGESHIFT)->direction, 2u);
  const Entno copy = DbCopyPropertySheet(kEnv, sheet, w);
  const auto *c = DbRecOfKind<PropertySheetRec>(kEnv, copy, KIND_PROPERTYSHEET);
  EXPECT_NE(c->leftShift, s->leftShift);
  EXPECT_NE(c->rightShift, s->rightShift);
  EXPECT_EQ(Head(c->leftShift)->parent, copy);
}

TEST_F(Records, CopiedPageFollowsTheActivePageAndItsTabIsLoweredFromTheActiveTab) {
  const Entno w = Window("WN1");
  const Entno sheet = Sheet(w, w, "WN1_PS1");
  const Entno p1 = Page(w, sheet, "WN1_PP1");
  const Entno p2 = Page(w, sheet, "WN1_PP2");
  const Entno t1 = Tab(w, sheet, p1);
  auto *s = DbRecOfKind<PropertySheetRec>(kEnv, sheet, KIND_PROPERTYSHEET);
  s->activePage = p1;
  const Entno copy = DbCopyPropertyPage(kEnv, p1, sheet);
  EXPECT_EQ(Head(p1)->next, copy);
  EXPECT_EQ(Head(copy)->next, p2);
  const Entno tabCopy = DbCopyPropertyPageTab(kEnv, t1, sheet, copy);
  EXPECT_EQ(Head(tabCopy)->box.y, 22);
  EXPECT_EQ(Head(tabCopy)->box.h, 38);
  EXPECT_EQ(DbRecOfKind<PropertyPageRec>(kEnv, copy, KIND_PROPERTYPAGE)->tab, tabCopy);
  s->activePage = 0;
  const Entno last = DbCopyPropertyPage(kEnv, p2, sheet);
  EXPECT_EQ(Head(p2)->next, last);
  EXPECT_EQ(Head(DbCopyPropertyPageTab(kEnv, t1, sheet, last))->box.y, 20);
}

TEST_F(Records, CopiedMenuRootIsAMenuBarWithAnEmptyTopSet) {
  const Entno w = Window("WN1");
  const Entno root = MenuRoot(w, w, "WN1_MR1", 1);
  SetId(root, 4, 3);
  const Entno copy = DbCopyMenuRoot(kEnv, root, w);
  const auto *rec = DbRecOfKind<MenuRootRec>(kEnv, copy, KIND_MENUROOT);
  EXPECT_EQ(rec->type, 0);
  const auto *set = DbRecOfKind<SetRec>(kEnv, rec->set, KIND_SET);
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->setKind, 1);
  EXPECT_EQ(set->owner, copy);
  EXPECT_EQ(set->hd.parent, copy);
  EXPECT_EQ(set->memberCount, 0);
  EXPECT_EQ(set->hd.resFileId, 3u);
  EXPECT_STREQ(set->hd.name, "WN1_MR2_SE1");
}

TEST_F(Records, CopyOfAListBoxCopiesItsSetAndColumns) {
  const Entno w = Window("WN1");
  Array *widths = Array_New(nullptr);
  Array_Add(widths, 0, 40);
  const Entno lb = DbAddListBox(kEnv, w, w, nullptr, "WN1_LB1", 0, 0, 1, 1, 0, 0, 0, 0, 0, nullptr, nullptr, widths,
                                nullptr, 0, 0, nullptr);
  const Entno set = Set(w, lb, 0, 2, "WN1_LB1_SE1");
  const Entno a = Item(w, set, "WN1_LB1_SE1_MI1", Label("a"));
  const Entno b = Item(w, set, "WN1_LB1_SE1_MI2", Label("b"));
  const Entno copy = DbCopyListBox(kEnv, lb, w);
  const auto *rec = DbRecOfKind<ListBoxRec>(kEnv, copy, KIND_LISTBOX);
  ASSERT_NE(rec->set, 0);
  EXPECT_NE(rec->set, set);
  EXPECT_NE(rec->columnWidths, widths);
  EXPECT_EQ(Array_GetElemAt(rec->columnWidths, 1), 40u);
  const auto *copied = DbRecOfKind<SetRec>(kEnv, rec->set, KIND_SET);
  ASSERT_EQ(copied->memberCount, 2);
  for (int i = 0; i < 2; ++i) {
    const Entno m = copied->members[i];
    EXPECT_NE(m, a);
    EXPECT_NE(m, b);
    EXPECT_EQ(Head(m)->parent, rec->set);
    EXPECT_STREQ(DbRecOfKind<MenuItemRec>(kEnv, m, KIND_MENUITEM)->label->text, i == 0 ? "a" : "b");
  }
  EXPECT_TRUE(CheckConsistency().empty());
}

}  // namespace

namespace {

struct BadInput : Env {};

// Adds in an environment that does not exist make nothing; adds under
// parents that hold no chain for the kind record the link errors and leave
// the entity in no chain.
TEST_F(BadInput, AddsRecordTheLinkErrorsAndMakeNothingWithoutAnEnvironment) {
  const StdEnv std = Std(KIND_TEXTBUTTON);
  EXPECT_EQ(DbAddTextButton(9, 0, 0, nullptr, "B", nullptr, "i", 0, nullptr, 0, 0, &std), 0);
  EXPECT_EQ(DbAddWindow(9, 0, nullptr, "W", nullptr, 0, 0, nullptr, nullptr, 0, 0, nullptr, 0, &std), 0);

  const Entno w = Window("WN1");
  const Entno block = DbAddQVBlock(kEnv, 0, 0, "B", nullptr, nullptr, 0, nullptr);
  const Entno group = DbAddQVMenuGroup(kEnv, 0, block, "G", nullptr, 0, 0, nullptr);
  const Entno menu = DbAddQVMenu(kEnv, 0, group, "M", nullptr, 0, 0, 0, 0, 0, 0, nullptr);
  const Entno qvItem = DbAddQVMenuItem(kEnv, 0, menu, "I", nullptr, 0, 0, nullptr);
  struct Case {
    const char *what;
    std::function<Entno()> add;
    std::vector<int32_t> errors;
  };
  const Case cases[] = {
      {"button under a QV menu item", [&] { return Button(w, qvItem, "B"); }, {29}},
      {"button under a QV block (no chain for it)", [&] { return Button(w, block, "B"); }, {}},
      {"QV level under a window",
       [&] { return DbAddQVLevel(kEnv, w, w, "L", 0, 0, 0, 0, 0, 0, nullptr); }, {28}},
      {"button under a free slot", [&] { return Button(w, 999, "B"); }, {29}},
  };
  for (const Case &c : cases) {
    ClearErrorList();
    const Entno slot = c.add();
    ASSERT_NE(slot, 0) << c.what;
    EXPECT_EQ(ErrorCodes(), c.errors) << c.what;
    EXPECT_EQ(DbChainHeadOf(kEnv, slot) == nullptr || *DbChainHeadOf(kEnv, slot) != slot, true) << c.what;
  }
  // Deleting the strays leaves the rest as it was.
  ClearErrorList();
  EXPECT_EQ(DbKind(kEnv, w), KIND_WINDOW);
  EXPECT_EQ(DbRecOfKind<WindowRec>(kEnv, w, KIND_WINDOW)->firstControl, 0);
}

}  // namespace

namespace {

TEST_F(Records, QVKindsPrintTheirLines) {
  const Entno block = DbAddQVBlock(kEnv, 0, 0, "B", "c", "d", 0, nullptr);
  const Entno sys = DbAddQVSysBlock(kEnv, 0, 0, "S", 0, nullptr);
  const Entno group = DbAddQVMenuGroup(kEnv, 0, block, "G", nullptr, 0, 0, nullptr);
  const Entno level = DbAddQVLevel(kEnv, 0, group, "L", 7, 8, 0, 0, 0, 0, nullptr);
  const Entno menu = DbAddQVMenu(kEnv, 0, group, "M", nullptr, 0, 0, 0, 0, 0, 0, nullptr);
  Head(menu)->flags = 3;
  const Entno item = DbAddQVMenuItem(kEnv, 0, menu, "I", nullptr, 0, 0, nullptr);
  const Entno msg = DbAddQVMessage(kEnv, 0, block, "MSG", nullptr, 0, 0, 0, 0, 0, nullptr);
  const Entno func = DbAddQVFunc(kEnv, 0, 0, "F", nullptr, nullptr, nullptr, nullptr, 0, nullptr);
  const std::string b = std::to_string(block), g = std::to_string(group);
  struct Case {
    std::function<void()> print;
    std::string line;
  };
  const Case cases[] = {
      {[&] { DbPrtQVBlock(kEnv, block); }, b + ":QVBlock(0, 1, 1, 0)\n"},
      {[&] { DbPrtQVSysBlock(kEnv, sys); }, std::to_string(sys) + ":QVSYSBLOCK(0, 0, 0)\n"},
      {[&] { DbPrtQVMenuGroup(kEnv, group); }, g + ":QVMenuGroup(" + b + ", 1, 1)\n"},
      {[&] { DbPrtQVLevel(kEnv, level); }, std::to_string(level) + ":QVLevel(" + g + ", 7, 8)\n"},
      {[&] { DbPrtQVMenu(kEnv, menu); }, std::to_string(menu) + ":QVMenu(3)\n"},
      {[&] { DbPrtQVMenuItem(kEnv, item); }, std::to_string(item) + ":QVMenuItem(" + std::to_string(menu) + ")\n"},
      {[&] { DbPrtQVMessage(kEnv, msg); }, std::to_string(msg) + ":QVMessage(" + b + ")\n"},
      {[&] { DbPrtQVFunc(kEnv, func); }, std::to_string(func) + ":QVFunc(0, 0, 0)\n"},
  };
  for (const Case &c : cases) EXPECT_EQ(Printed(c.print), c.line);
  // The dispatcher prints only QV menu areas and QV menus.
  EXPECT_EQ(Printed([&] { DbPrtAny(kEnv, menu); }), std::to_string(menu) + ":QVMenu(3)\n");
  EXPECT_EQ(Printed([&] { DbPrtAny(kEnv, block); }), "ERROR: Unhandled type in DbPrtAny\n");
}

}  // namespace
