// The tree view with image lists: items and their relations, expanding and
// selecting by mouse and keys with the parent's answers, check boxes, label
// editing, drag detection and the drag image, hit-testing, deleting, bad
// handles and the drawn rows; image lists and their drag image.
#include <cstring>

#include "tests/platform/ctl/fixture.h"

// The test program compiles its files in batches, one unit each: this
// file's names stay in a namespace of its own.
namespace treeview_test {
namespace {

using namespace test_ctl;

namespace {

struct Seen {
  UINT code;
  UINT action;
  HTREEITEM old_item, new_item;
  POINT pt;
  std::string text;
  bool null_text = false;
};

HTREEITEM add(HWND tv, HTREEITEM parent, const char *text, HTREEITEM after = TVI_LAST) {
  TVINSERTSTRUCTA ins{};
  ins.hParent = parent;
  ins.hInsertAfter = after;
  ins.item.mask = TVIF_TEXT | TVIF_PARAM;
  ins.item.pszText = const_cast<LPSTR>(text);
  ins.item.lParam = static_cast<LPARAM>(std::strlen(text));
  return reinterpret_cast<HTREEITEM>(SendMessageA(tv, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&ins)));
}

HTREEITEM next(HWND tv, UINT rel, HTREEITEM from = nullptr) {
  return reinterpret_cast<HTREEITEM>(SendMessageA(tv, TVM_GETNEXTITEM, rel, reinterpret_cast<LPARAM>(from)));
}

std::string text(HWND tv, HTREEITEM item, int room = 64) {
  char buffer[64] = "";
  TVITEMA it{};
  it.mask = TVIF_TEXT;
  it.hItem = item;
  it.pszText = buffer;
  it.cchTextMax = room;
  if (!SendMessageA(tv, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&it))) return "<none>";
  return buffer;
}

UINT state(HWND tv, HTREEITEM item) {
  TVITEMA it{};
  it.mask = TVIF_STATE;
  it.hItem = item;
  it.stateMask = 0xFFFF;
  SendMessageA(tv, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&it));
  return it.state;
}

RECT label(HWND tv, HTREEITEM item) {
  RECT r{};
  std::memcpy(&r, &item, sizeof item);
  SendMessageA(tv, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r));
  return r;
}

class TreeTest : public CtlTest {
 protected:
  void SetUp() override {
    CtlTest::SetUp();
    on(parent_, WM_NOTIFY, [this](HWND, WPARAM, LPARAM lp, LRESULT *r) {
      auto *h = reinterpret_cast<NMHDR *>(lp);
      Seen s{h->code, 0, nullptr, nullptr, {0, 0}, "", false};
      if (h->code == TVN_SELCHANGINGA || h->code == TVN_SELCHANGEDA || h->code == TVN_ITEMEXPANDINGA ||
          h->code == TVN_ITEMEXPANDEDA || h->code == TVN_BEGINDRAGA || h->code == TVN_BEGINRDRAGA ||
          h->code == TVN_DELETEITEMA) {
        auto *nm = reinterpret_cast<NMTREEVIEWA *>(lp);
        s.action = nm->action;
        s.old_item = nm->itemOld.hItem;
        s.new_item = nm->itemNew.hItem;
        s.pt = nm->ptDrag;
      }
      if (h->code == TVN_BEGINLABELEDITA || h->code == TVN_ENDLABELEDITA) {
        auto *di = reinterpret_cast<NMTVDISPINFOA *>(lp);
        s.new_item = di->item.hItem;
        s.null_text = di->item.pszText == nullptr;
        if (di->item.pszText != nullptr) s.text = di->item.pszText;
      }
      seen.push_back(s);
      *r = answers.count(h->code) ? answers[h->code] : 0;
      return true;
    });
    tv = make(WC_TREEVIEWA, "", TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_EDITLABELS | WS_BORDER, 10, 10,
              250, 200, 42);
    a = add(tv, TVI_ROOT, "Alpha");
    a1 = add(tv, a, "One");
    a2 = add(tv, a, "Two");
    b = add(tv, TVI_ROOT, "Beta");
    seen.clear();
  }

  std::vector<UINT> codes() {
    std::vector<UINT> out;
    for (const Seen &s : seen) out.push_back(s.code);
    seen.clear();
    return out;
  }

  HWND tv = nullptr;
  HTREEITEM a = nullptr, a1 = nullptr, a2 = nullptr, b = nullptr;
  std::vector<Seen> seen;
  std::map<UINT, LRESULT> answers;
};

}  // namespace

TEST_F(TreeTest, ItemsKeepTheirPlacesAndRelations) {
  EXPECT_EQ(SendMessageA(tv, TVM_GETCOUNT, 0, 0), 4);
  EXPECT_EQ(next(tv, TVGN_ROOT), a);
  EXPECT_EQ(next(tv, TVGN_CHILD, a), a1);
  EXPECT_EQ(next(tv, TVGN_NEXT, a1), a2);
  EXPECT_EQ(next(tv, TVGN_PREVIOUS, a2), a1);
  EXPECT_EQ(next(tv, TVGN_PARENT, a2), a);
  EXPECT_EQ(next(tv, TVGN_PARENT, a), nullptr);
  EXPECT_EQ(next(tv, TVGN_NEXTVISIBLE, a), b);  // collapsed: its children are not shown
  HTREEITEM first = add(tv, TVI_ROOT, "Zero", TVI_FIRST);
  EXPECT_EQ(next(tv, TVGN_ROOT), first);
  HTREEITEM sorted = add(tv, a, "Middle", TVI_SORT);
  EXPECT_EQ(next(tv, TVGN_NEXT, sorted), a1);  // "Middle" < "One"
  EXPECT_EQ(text(tv, a2), "Two");
  EXPECT_EQ(text(tv, a2, 3), "Tw");  // cut to the room given
  // Bad handles fail.
  HTREEITEM bogus = reinterpret_cast<HTREEITEM>(static_cast<uintptr_t>(0x7777));
  EXPECT_EQ(text(tv, bogus), "<none>");
  EXPECT_EQ(add(tv, bogus, "x"), nullptr);
  EXPECT_FALSE(SendMessageA(tv, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(bogus)));
  EXPECT_EQ(next(tv, 77, a), nullptr);
  // Deleting an item tells of its whole subtree, children first.
  EXPECT_TRUE(SendMessageA(tv, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(a)));
  std::vector<HTREEITEM> gone;
  for (const Seen &s : seen)
    if (s.code == TVN_DELETEITEMA) gone.push_back(s.old_item);
  EXPECT_EQ(gone, (std::vector<HTREEITEM>{sorted, a1, a2, a}));
  EXPECT_EQ(text(tv, a1), "<none>");  // a deleted item's handle is dead
  SendMessageA(tv, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
  EXPECT_EQ(SendMessageA(tv, TVM_GETCOUNT, 0, 0), 0);
}

TEST_F(TreeTest, ButtonsExpandAndTheParentMayRefuse) {
  RECT r = label(tv, a);
  int mid = (r.top + r.bottom) / 2;
  int button = SendMessageA(tv, TVM_GETINDENT, 0, 0) / 2;
  answers[TVN_ITEMEXPANDINGA] = TRUE;
  click(tv, button, mid);
  EXPECT_FALSE(state(tv, a) & TVIS_EXPANDED);
  EXPECT_EQ(codes(), (std::vector<UINT>{NM_SETFOCUS, TVN_ITEMEXPANDINGA}));
  answers.clear();
  plat_clock_advance(1000);
  click(tv, button, mid);
  EXPECT_TRUE(state(tv, a) & TVIS_EXPANDED);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].code, static_cast<UINT>(TVN_ITEMEXPANDINGA));
  EXPECT_EQ(seen[0].action, static_cast<UINT>(TVE_EXPAND));
  EXPECT_EQ(seen[0].new_item, a);
  EXPECT_EQ(seen[1].code, static_cast<UINT>(TVN_ITEMEXPANDEDA));
  seen.clear();
  EXPECT_EQ(next(tv, TVGN_NEXTVISIBLE, a), a1);
  // From a program: no questions asked.
  EXPECT_TRUE(SendMessageA(tv, TVM_EXPAND, TVE_COLLAPSE, reinterpret_cast<LPARAM>(a)));
  EXPECT_FALSE(SendMessageA(tv, TVM_EXPAND, TVE_COLLAPSE, reinterpret_cast<LPARAM>(a)));  // no change
  EXPECT_TRUE(seen.empty());
  EXPECT_FALSE(SendMessageA(tv, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(b)));  // nothing to expand
}

TEST_F(TreeTest, SelectionByMouseAndKeysAsksTheParent) {
  RECT r = label(tv, b);
  click(tv, r.left + 5, (r.top + r.bottom) / 2);
  EXPECT_EQ(next(tv, TVGN_CARET), b);
  std::vector<Seen> s = seen;
  ASSERT_GE(s.size(), 3u);
  EXPECT_EQ(s[1].code, static_cast<UINT>(TVN_SELCHANGINGA));
  EXPECT_EQ(s[1].action, static_cast<UINT>(TVC_BYMOUSE));
  EXPECT_EQ(s[1].new_item, b);
  EXPECT_EQ(s[2].code, static_cast<UINT>(TVN_SELCHANGEDA));
  EXPECT_EQ(s.back().code, static_cast<UINT>(NM_CLICK));
  EXPECT_TRUE(state(tv, b) & TVIS_SELECTED);
  seen.clear();
  key(VK_UP);
  EXPECT_EQ(next(tv, TVGN_CARET), a);
  bool by_keyboard = false;
  for (const Seen &x : seen) by_keyboard |= x.code == TVN_SELCHANGEDA && x.action == TVC_BYKEYBOARD;
  EXPECT_TRUE(by_keyboard);
  key(VK_RIGHT);  // expands
  key(VK_RIGHT);  // then goes to the first child
  EXPECT_EQ(next(tv, TVGN_CARET), a1);
  key(VK_LEFT);  // back to the parent
  EXPECT_EQ(next(tv, TVGN_CARET), a);
  answers[TVN_SELCHANGINGA] = TRUE;
  key(VK_DOWN);
  EXPECT_EQ(next(tv, TVGN_CARET), a);  // refused
  answers.clear();
  // A collapse that hides the selection moves it to the collapsed item.
  SendMessageA(tv, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(a2));
  EXPECT_TRUE(state(tv, a) & TVIS_EXPANDED);  // selecting opened its parent
  SendMessageA(tv, TVM_EXPAND, TVE_COLLAPSE, reinterpret_cast<LPARAM>(a));
  EXPECT_EQ(next(tv, TVGN_CARET), a);
}

TEST_F(TreeTest, CheckBoxesToggleOnClickUnlessTheParentRefuses) {
  HWND checks = make(WC_TREEVIEWA, "", TVS_CHECKBOXES, 300, 10, 150, 100, 43);
  HTREEITEM one = add(checks, TVI_ROOT, "One");
  EXPECT_EQ(state(checks, one) & TVIS_STATEIMAGEMASK, INDEXTOSTATEIMAGEMASK(1));
  TVHITTESTINFO ht{};
  RECT r = label(checks, one);
  // The box sits left of the label.
  for (int x = 0; x < r.left; ++x) {
    ht.pt = POINT{x, (r.top + r.bottom) / 2};
    SendMessageA(checks, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&ht));
    if (ht.flags == TVHT_ONITEMSTATEICON) break;
  }
  ASSERT_EQ(ht.flags, static_cast<UINT>(TVHT_ONITEMSTATEICON));
  EXPECT_EQ(ht.hItem, one);
  seen.clear();
  click(checks, ht.pt.x, ht.pt.y);
  EXPECT_EQ(state(checks, one) & TVIS_STATEIMAGEMASK, INDEXTOSTATEIMAGEMASK(2));
  EXPECT_EQ(seen.back().code, static_cast<UINT>(NM_CLICK));
  answers[NM_CLICK] = 1;
  plat_clock_advance(1000);
  click(checks, ht.pt.x, ht.pt.y);
  EXPECT_EQ(state(checks, one) & TVIS_STATEIMAGEMASK, INDEXTOSTATEIMAGEMASK(2));
  answers.clear();
  SendMessageA(checks, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(one));
  key(VK_SPACE);
  EXPECT_EQ(state(checks, one) & TVIS_STATEIMAGEMASK, INDEXTOSTATEIMAGEMASK(1));
}

TEST_F(TreeTest, LabelsAreEditedAndTheParentDecidesOnTheNewText) {
  HWND edit = reinterpret_cast<HWND>(SendMessageA(tv, TVM_EDITLABELA, 0, reinterpret_cast<LPARAM>(b)));
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(GetFocus(), edit);
  EXPECT_EQ(text_of(edit), "Beta");
  type("Gamma");
  seen.clear();
  key(VK_RETURN);  // the parent answers 0: the old text stays
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen[0].code, static_cast<UINT>(TVN_ENDLABELEDITA));
  EXPECT_EQ(seen[0].text, "Gamma");
  EXPECT_EQ(GetFocus(), tv);
  EXPECT_EQ(text(tv, b), "Beta");
  EXPECT_FALSE(IsWindow(edit));
  answers[TVN_ENDLABELEDITA] = TRUE;
  edit = reinterpret_cast<HWND>(SendMessageA(tv, TVM_EDITLABELA, 0, reinterpret_cast<LPARAM>(b)));
  type("Delta");
  key(VK_RETURN);
  EXPECT_EQ(text(tv, b), "Delta");
  // Escape cancels: the parent gets no text.
  seen.clear();
  SendMessageA(tv, TVM_EDITLABELA, 0, reinterpret_cast<LPARAM>(a));
  type("x");
  key(VK_ESCAPE);
  bool cancelled = false;
  for (const Seen &x : seen) cancelled |= x.code == TVN_ENDLABELEDITA && x.null_text;
  EXPECT_TRUE(cancelled);
  EXPECT_EQ(text(tv, a), "Alpha");
  // The parent may refuse the edit.
  answers[TVN_BEGINLABELEDITA] = TRUE;
  EXPECT_EQ(SendMessageA(tv, TVM_EDITLABELA, 0, reinterpret_cast<LPARAM>(a)), 0);
}

TEST_F(TreeTest, DraggingAnItemTellsTheParentWithItsDragImage) {
  RECT r = label(tv, b);
  POINT p = at(tv, r.left + 5, (r.top + r.bottom) / 2);
  plat_inject_mouse_move(p.x, p.y);
  plat_inject_button(PLAT_BUTTON_LEFT, TRUE);
  plat_inject_mouse_move(p.x + 20, p.y + 20);
  pump();
  plat_inject_button(PLAT_BUTTON_LEFT, FALSE);
  pump();
  const Seen *drag = nullptr;
  for (const Seen &s : seen)
    if (s.code == TVN_BEGINDRAGA) drag = &s;
  ASSERT_NE(drag, nullptr);
  EXPECT_EQ(drag->new_item, b);
  EXPECT_EQ(drag->pt.x, r.left + 5);
  for (const Seen &s : seen) EXPECT_NE(s.code, static_cast<UINT>(NM_CLICK));  // a drag is no click
  HIMAGELIST image = reinterpret_cast<HIMAGELIST>(SendMessageA(tv, TVM_CREATEDRAGIMAGE, 0, reinterpret_cast<LPARAM>(b)));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(ImageList_GetImageCount(image), 1);
  int cx = 0, cy = 0;
  ImageList_GetIconSize(image, &cx, &cy);
  EXPECT_GE(cx, r.right - r.left);
  // The drag image follows the pointer above every window.
  ASSERT_TRUE(ImageList_BeginDrag(image, 0, 4, 4));
  ASSERT_TRUE(ImageList_DragEnter(nullptr, 200, 150));
  POINT at_pt;
  POINT hot;
  EXPECT_NE(ImageList_GetDragImage(&at_pt, &hot), nullptr);
  EXPECT_EQ(at_pt.x, 200);
  EXPECT_EQ(hot.x, 4);
  EXPECT_TRUE(ImageList_DragMove(250, 160));
  HWND shown = WindowFromPoint(POINT{250 - 4 + 1, 160 - 4 + 1});
  char cls[32] = "";
  GetClassNameA(shown, cls, sizeof cls);
  EXPECT_STREQ(cls, "#DragImage");
  ImageList_EndDrag();
  EXPECT_EQ(ImageList_GetDragImage(nullptr, nullptr), nullptr);
  ImageList_Destroy(image);
}

TEST_F(TreeTest, ImageListsKeepMaskedImagesAndDrawThemTransparently) {
  HIMAGELIST list = ImageList_Create(8, 8, ILC_MASK | ILC_COLOR32, 2, 1);
  // A strip of two images: red and blue squares on a magenta key.
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  HBITMAP strip = CreateCompatibleBitmap(screen, 16, 8);
  HGDIOBJ old = SelectObject(mem, strip);
  RECT all{0, 0, 16, 8}, red{2, 2, 6, 6}, blue{10, 2, 14, 6};
  HBRUSH key = CreateSolidBrush(RGB(255, 0, 255)), rb = CreateSolidBrush(RGB(255, 0, 0)), bb = CreateSolidBrush(RGB(0, 0, 255));
  FillRect(mem, &all, key);
  FillRect(mem, &red, rb);
  FillRect(mem, &blue, bb);
  SelectObject(mem, old);
  EXPECT_EQ(ImageList_AddMasked(list, strip, RGB(255, 0, 255)), 0);
  EXPECT_EQ(ImageList_GetImageCount(list), 2);
  // Drawn on green: the key stays green, the square is drawn.
  HBITMAP target = CreateCompatibleBitmap(screen, 8, 8);
  old = SelectObject(mem, target);
  HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
  RECT t{0, 0, 8, 8};
  FillRect(mem, &t, green);
  ASSERT_TRUE(ImageList_Draw(list, 1, mem, 0, 0, ILD_TRANSPARENT));
  EXPECT_EQ(GetPixel(mem, 0, 0), RGB(0, 255, 0));
  EXPECT_EQ(GetPixel(mem, 3, 3), RGB(0, 0, 255));
  EXPECT_FALSE(ImageList_Draw(list, 2, mem, 0, 0, ILD_NORMAL));
  // As an icon and back.
  HICON icon = ImageList_GetIcon(list, 0, 0);
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(ImageList_ReplaceIcon(list, -1, icon), 2);
  FillRect(mem, &t, green);
  ImageList_Draw(list, 2, mem, 0, 0, ILD_TRANSPARENT);
  EXPECT_EQ(GetPixel(mem, 0, 0), RGB(0, 255, 0));
  EXPECT_EQ(GetPixel(mem, 3, 3), RGB(255, 0, 0));
  EXPECT_EQ(ImageList_ReplaceIcon(list, 9, icon), -1);
  EXPECT_TRUE(ImageList_Remove(list, 0));
  EXPECT_EQ(ImageList_GetImageCount(list), 2);
  EXPECT_FALSE(ImageList_Remove(list, 5));
  EXPECT_TRUE(ImageList_Destroy(list));
  EXPECT_EQ(ImageList_GetImageCount(list), 0);
  EXPECT_FALSE(ImageList_Draw(list, 0, mem, 0, 0, 0));
  EXPECT_EQ(ImageList_Create(0, 8, ILC_MASK, 1, 1), nullptr);
  DestroyIcon(icon);
  SelectObject(mem, old);
  for (HGDIOBJ o : {static_cast<HGDIOBJ>(target), static_cast<HGDIOBJ>(strip), static_cast<HGDIOBJ>(key),
                    static_cast<HGDIOBJ>(rb), static_cast<HGDIOBJ>(bb), static_cast<HGDIOBJ>(green)})
    DeleteObject(o);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
}

TEST_F(TreeTest, RowsAreDrawnWithImagesAndTheSelection) {
  HIMAGELIST list = ImageList_Create(16, 16, ILC_MASK | ILC_COLOR32, 1, 1);
  HDC screen = GetDC(nullptr);
  HBITMAP solid = CreateCompatibleBitmap(screen, 16, 16);
  HDC mem = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(mem, solid);
  RECT all{0, 0, 16, 16};
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  FillRect(mem, &all, red);
  SelectObject(mem, old);
  ImageList_Add(list, solid, nullptr);
  SendMessageA(tv, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(list));
  SetFocus(tv);
  SendMessageA(tv, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(b));
  UpdateWindow(tv);
  RECT lb = label(tv, b), la = label(tv, a);
  EXPECT_EQ(pixel(tv, lb.right - 2, (lb.top + lb.bottom) / 2), GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_EQ(pixel(tv, la.right - 2, (la.top + la.bottom) / 2), GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(pixel(tv, la.left - 8, (la.top + la.bottom) / 2), RGB(255, 0, 0));  // the image left of the label
  DeleteObject(red);
  DeleteObject(solid);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
}

TEST_F(TreeTest, LinesOfAncestorsWithLaterSiblingsRunThroughTheRowsBelowThem) {
  SendMessageA(tv, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(a));
  UpdateWindow(tv);
  // Alpha's line at the root column goes on down to Beta through its
  // children's rows.
  const int indent = static_cast<int>(SendMessageA(tv, TVM_GETINDENT, 0, 0));
  const RECT one = label(tv, a1);
  int dots = 0;
  for (int y = one.top; y < one.bottom; ++y) dots += pixel(tv, indent / 2, y) == GetSysColor(COLOR_BTNSHADOW);
  EXPECT_GT(dots, 2);
}

}  // namespace
}  // namespace treeview_test
