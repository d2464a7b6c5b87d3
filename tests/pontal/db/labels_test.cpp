// Who owns the strings and lists an entity points at. Labels belong to the
// string table; a label record leaves the table when the last entity field
// naming it lets go, so entities that share one label (as a resource file's
// "lab=" of several entities gives them) free it exactly once. Run under the
// address sanitizer, a second free or a use after free fails these tests.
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
  DbRecOfKind<WindowRec>(kEnv, w, KIND_WINDOW)->label = shared;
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

TEST_F(Labels, ReAddWithTheSameLabelKeepsIt) {
  const Entno w = Window("WN1");
  StringRecord *label = Label("Go");
  const Entno b = Button(w, w, "B", 0, label);
  DbReAddTextButton(kEnv, b, nullptr, "B", label, nullptr, 0, nullptr, 0, 0);
  EXPECT_TRUE(InTable(label, label->id));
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
  StringRecord *shared = Label("Save");
  const StdEnv std = Std(KIND_MENUITEM);
  const Entno item = DbAddMenuItem(kEnv, w, set, "I", 0, shared, 0, 0, 0, 0, 0, 0, shared, shared, nullptr, &std);
  DbReAddSet(kEnv, set, 1, 0, item);
  const Entno copy = DbCopyMenuItem(kEnv, item, set);
  DbReAddSet(kEnv, set, 2, 0, copy);
  DeleteEnt(kEnv, item);
  DeleteEnt(kEnv, copy);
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
