// Who owns the strings and lists an entity points at. Labels belong to the
// string table; a label record leaves the table when the last of its holders
// (entity label fields and help blocks naming it as quick help) lets go, so
// entities that share one string (as a resource file's "lab=" and "qhl=" of
// several entities make them do) free it exactly once. Run under the address
// sanitizer, a second free or a use after free fails these tests.
#include <gtest/gtest.h>

#include "entfixture.h"

using namespace enttest;

namespace {

struct Labels : Env {};

bool InTable(const StringRecord *label, int32_t id, uint32_t file = 1) {
  return LookupStringById(kEnv, file, id, nullptr, 0) == label;
}

TEST_F(Labels, SharedLabelIsFreedOnceWhenTheLastHolderGoes) {
  const Entno w = Window("WN1");
  StringRecord *shared = Label("OK");
  const int32_t id = shared->id;
  const Entno a = Button(w, w, "A", 0, shared);
  const Entno b = Button(w, w, "B", 0, shared);
  const StdEnv std = Std(KIND_TEXTAREA);
  const Entno c = DbAddTextArea(kEnv, w, w, nullptr, "C", shared, 0, &std);
  DbTakeLabel(DbRecOfKind<WindowRec>(kEnv, w, KIND_WINDOW)->label, shared);
  const Entno copy = DbCopyTextButton(kEnv, a, w);
  const StringRecord *copied = DbRecOfKind<TextButtonRec>(kEnv, copy, KIND_TEXTBUTTON)->label;
  ASSERT_NE(copied, nullptr);
  EXPECT_NE(copied, shared);
  EXPECT_STREQ(copied->text, "OK");

  for (Entno e : {a, b, c}) {
    DeleteEnt(kEnv, e);
    EXPECT_TRUE(InTable(shared, id)) << "still named by the window";
    EXPECT_STREQ(shared->text, "OK");
  }
  DeleteEnt(kEnv, copy);
  DeleteEnt(kEnv, w);
  EXPECT_EQ(LookupStringById(kEnv, 1, id, nullptr, 0), nullptr);
}

// Gives slot a help block whose quick help is string id of resource file 1.
int32_t QuickHelp(Entno slot, uint32_t id) {
  Head(slot)->resFileId = 1;
  return DbSetHelpBlock(kEnv, Head(slot), 0, id);
}

TEST_F(Labels, QuickHelpSharedByTwoHelpBlocksGoesWithTheLast) {
  const Entno w = Window("WN1");
  StringRecord *tip = Label("Saves the file");
  const int32_t id = tip->id;
  const Entno a = Button(w, w, "A");
  const Entno b = Button(w, w, "B");
  for (Entno e : {a, b}) ASSERT_EQ(QuickHelp(e, id), 0);
  EXPECT_EQ(tip->holders, 2u);
  EXPECT_TRUE(CheckConsistency().empty());
  DeleteEnt(kEnv, a);
  ASSERT_TRUE(InTable(tip, id)) << "still B's quick help";
  EXPECT_STREQ(tip->text, "Saves the file");
  EXPECT_TRUE(CheckConsistency().empty());
  DeleteEnt(kEnv, b);
  EXPECT_EQ(LookupStringById(kEnv, 1, id, nullptr, 0), nullptr);
}

TEST_F(Labels, StringThatIsOneEntitysLabelAndAnothersQuickHelpGoesWithTheLast) {
  for (const bool labelFirst : {true, false}) {
    SCOPED_TRACE(labelFirst ? "the label's entity goes first" : "the quick help's entity goes first");
    const Entno w = Window("WN1");
    StringRecord *text = Label("Open");
    const int32_t id = text->id;
    const Entno labelled = Button(w, w, "L", 0, text);
    const Entno helped = Button(w, w, "H");
    ASSERT_EQ(QuickHelp(helped, id), 0);
    EXPECT_EQ(text->holders, 2u);
    DeleteEnt(kEnv, labelFirst ? labelled : helped);
    ASSERT_TRUE(InTable(text, id));
    EXPECT_STREQ(text->text, "Open");
    EXPECT_TRUE(CheckConsistency().empty());
    DeleteEnt(kEnv, labelFirst ? helped : labelled);
    EXPECT_EQ(LookupStringById(kEnv, 1, id, nullptr, 0), nullptr);
    DeleteEnt(kEnv, w);
  }
}

TEST_F(Labels, HelpBlockGivenAnotherQuickHelpLetsGoOfTheOld) {
  const Entno w = Window("WN1");
  StringRecord *first = Label("First");
  StringRecord *second = Label("Second");
  const int32_t firstId = first->id;
  const int32_t secondId = second->id;
  const Entno b = Button(w, w, "B");
  ASSERT_EQ(QuickHelp(b, firstId), 0);
  ASSERT_EQ(QuickHelp(b, firstId), 0);  // the same string again: still one holder
  EXPECT_EQ(first->holders, 1u);
  ASSERT_EQ(QuickHelp(b, secondId), 0);
  EXPECT_EQ(LookupStringById(kEnv, 1, firstId, nullptr, 0), nullptr);
  EXPECT_EQ(second->holders, 1u);
  ASSERT_EQ(QuickHelp(b, 0), 0);
  EXPECT_EQ(LookupStringById(kEnv, 1, secondId, nullptr, 0), nullptr);
  ASSERT_NE(Head(b)->help, nullptr);
  EXPECT_EQ(Head(b)->help->qhStringId, 0u);
  EXPECT_TRUE(CheckConsistency().empty());
}

// A quick-help id that names no string yet holds nothing: a string logged
// under that id later, and held by a label, is not the block's to let go.
TEST_F(Labels, QuickHelpIdWithoutAStringLeavesALaterStringToItsHolders) {
  const Entno w = Window("WN1");
  const Entno a = Button(w, w, "A");
  ASSERT_EQ(QuickHelp(a, 40), 0);
  StringRecord *later = DbLogString(kEnv, "Later", 1, 40, nullptr, 1);
  const Entno b = Button(w, w, "B", 0, later);
  DeleteEnt(kEnv, a);
  ASSERT_TRUE(InTable(later, 40));
  EXPECT_STREQ(later->text, "Later");
  DeleteEnt(kEnv, b);
  EXPECT_EQ(LookupStringById(kEnv, 1, 40, nullptr, 0), nullptr);
}

TEST_F(Labels, AnEntityThatCannotBeLoggedHoldsNoLabel) {
  const Entno w = Window("WN1");
  StringRecord *label = Label("OK");
  const int32_t id = label->id;
  const Entno a = Button(w, w, "A", 0, label);
  while (NextFreeEnt(kEnv) != 0) {
  }
  EXPECT_EQ(Button(w, w, "B", 0, label), 0);
  EXPECT_EQ(label->holders, 1u);
  DeleteEnt(kEnv, a);
  EXPECT_EQ(LookupStringById(kEnv, 1, id, nullptr, 0), nullptr);
}

TEST_F(Labels, ReAddWithTheSameLabelKeepsIt) {
  const Entno w = Window("WN1");
  StringRecord *label = Label("Go");
  const Entno b = Button(w, w, "B", 0, label);
  DbReAddTextButton(kEnv, b, nullptr, "B", label, nullptr, 0, nullptr, 0, 0);
  EXPECT_TRUE(InTable(label, label->id));
  EXPECT_EQ(label->holders, 1u);
  EXPECT_EQ(DbRecOfKind<TextButtonRec>(kEnv, b, KIND_TEXTBUTTON)->label, label);
  // A new label replaces it; the old one, named by nobody now, leaves.
  const int32_t oldId = label->id;
  StringRecord *next = Label("Stop");
  const int32_t nextId = next->id;
  DbReAddTextButton(kEnv, b, nullptr, "B", next, nullptr, 0, nullptr, 0, 0);
  EXPECT_EQ(LookupStringById(kEnv, 1, oldId, nullptr, 0), nullptr);
  EXPECT_TRUE(InTable(next, nextId));
  DeleteEnt(kEnv, b);
  EXPECT_EQ(LookupStringById(kEnv, 1, nextId, nullptr, 0), nullptr);
}

TEST_F(Labels, MenuItemLabelsAndAcceleratorLabelsShareSafely) {
  const Entno w = Window("WN1");
  const Entno root = MenuRoot(w, w, "MR");
  const Entno set = Set(w, root, 0, 1, "SE");
  const uint32_t before = DbEnv(kEnv)->strings->count;
  StringRecord *shared = Label("Save");
  const StdEnv std = Std(KIND_MENUITEM);
  const Entno item = DbAddMenuItem(kEnv, w, set, "I", 0, shared, 0, 0, 0, 0, 0, 0, shared, shared, nullptr, &std);
  DbReAddSet(kEnv, set, 1, 0, item);
  // One string, held three times: label, accelerator label and its
  // character's label.
  EXPECT_EQ(DbEnv(kEnv)->strings->count, before + 1);
  EXPECT_EQ(shared->holders, 3u);
  const Entno copy = DbCopyMenuItem(kEnv, item, set);
  DbReAddSet(kEnv, set, 2, 0, copy);
  // The copy takes one string of its own for all three, the original keeps
  // its one; each goes with the last entity holding it.
  EXPECT_EQ(DbEnv(kEnv)->strings->count, before + 2);
  EXPECT_EQ(shared->holders, 3u);
  DeleteEnt(kEnv, item);
  EXPECT_EQ(DbEnv(kEnv)->strings->count, before + 1);
  DeleteEnt(kEnv, copy);
  EXPECT_EQ(DbEnv(kEnv)->strings->count, before);
  EXPECT_TRUE(CheckConsistency().empty());
}

TEST_F(Labels, CursorNamesAreCopiedPerEntity) {
  const Entno w = Window("WN1");
  StdEnv std = Std(KIND_TEXTBUTTON);
  char cursor[] = "Curs.No";
  std.cursor = cursor;
  const Entno a = DbAddTextButton(kEnv, w, w, nullptr, "A", nullptr, nullptr, 0, nullptr, 0, 0, &std);
  const Entno b = DbCopyTextButton(kEnv, a, w);
  EXPECT_NE(Head(a)->std.cursor, Head(b)->std.cursor);
  DeleteEnt(kEnv, a);
  EXPECT_STREQ(Head(b)->std.cursor, "Curs.No");
  DeleteEnt(kEnv, b);
}

TEST_F(Labels, ListsHandedToARecordBelongToIt) {
  const Entno w = Window("WN1");
  Array *keys = Array_New(nullptr);
  Array_Add(keys, 0, 3);
  const StdEnv std = Std(KIND_TEXTBUTTON);
  const Entno b = DbAddTextButton(kEnv, w, w, nullptr, "B", nullptr, nullptr, 0, keys, 0, 0, &std);
  // Re-adding with the record's own list keeps it; a copy clones it.
  DbReAddTextButton(kEnv, b, nullptr, "B", nullptr, nullptr, 0, keys, 0, 0);
  EXPECT_EQ(Array_GetElemAt(keys, 1), 3u);
  const Entno copy = DbCopyTextButton(kEnv, b, w);
  Array *cloned = DbRecOfKind<TextButtonRec>(kEnv, copy, KIND_TEXTBUTTON)->keyElements;
  EXPECT_NE(cloned, keys);
  DeleteEnt(kEnv, b);
  EXPECT_EQ(Array_GetElemAt(cloned, 1), 3u);
  DeleteEnt(kEnv, copy);
  // A list box re-add that keeps its own lists disposes of the ones it is given.
  Array *widths = Array_New(nullptr);
  const Entno lb = DbAddListBox(kEnv, w, w, nullptr, "L", 0, 0, 1, 1, 0, 0, 0, 0, 0, nullptr, nullptr, widths, nullptr,
                                0, 0, nullptr);
  DbReAddListBox(kEnv, lb, nullptr, "L", 0, 0, 1, 1, 0, 0, 0, 0, 0, nullptr, Array_New(nullptr), widths,
                 Array_New(nullptr), 0, 0);
  EXPECT_EQ(DbRecOfKind<ListBoxRec>(kEnv, lb, KIND_LISTBOX)->columnWidths, widths);
  DeleteEnt(kEnv, lb);
}

}  // namespace
