// The toolbar layout record (-4) put from live toolbars: docked ones kept by
// their dock server's owner and side, a floating one with fly-outs, a
// hidden one whose only button has an only child, separators and the extra
// flags of customisable buttons, the colour; read back through the store
// into the same servers and trees, and put again byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "pontal/draw/persistint.h"
#include "pontal/uidock.h"
#include "pontal/uipersist.h"
#include "tests/pontal/draw/apptest.h"
#include "tests/pontal/draw/drawtest.h"

namespace {

using Bytes = std::vector<uint8_t>;

void Le32(Bytes &out, uint32_t v) { drawtest::Put32(out, v); }

struct Item {
  uint8_t children, parent, first, last;
  uint32_t oid, extra;
};

struct Expected {
  uint32_t flags, owner, side, hidden;
  int32_t toolbar;  // its box is read live
  const char *name;
  uint32_t colour;
  std::vector<Item> items;
};

Bytes Payload(const std::vector<Expected> &toolbars) {
  Bytes out;
  Le32(out, static_cast<uint32_t>(toolbars.size()));
  for (const Expected &t : toolbars) {
    int16_t box[4] = {};
    ToolbarData data{};
    UI_uiapi_GetToolbarData(t.toolbar, &box[0], &box[1], &box[2], &box[3], &data);
    for (uint32_t v : {t.flags, t.owner, t.side, t.hidden}) Le32(out, v);
    for (int16_t v : box) Le32(out, static_cast<uint32_t>(int32_t{v}));
    Bytes name(200, 0);
    std::memcpy(name.data(), t.name, std::strlen(t.name));
    out.insert(out.end(), name.begin(), name.end());
    Le32(out, t.colour);
    out.insert(out.end(), 52, 0);
    Le32(out, static_cast<uint32_t>(24 * t.items.size()));
    for (const Item &i : t.items) {
      out.insert(out.end(), {i.children, i.parent, i.first, i.last});
      Le32(out, i.oid);
      Le32(out, i.extra);
      out.insert(out.end(), 12, 0);
    }
  }
  return out;
}

// A payload's toolbars, each its record and item entries, in stored order.
std::vector<Bytes> Toolbars(const Bytes &payload) {
  std::vector<Bytes> out;
  for (size_t pos = 4; pos + 292 <= payload.size();) {
    const size_t items = payload[pos + 288] | (payload[pos + 289] << 8);
    out.emplace_back(payload.begin() + static_cast<long>(pos), payload.begin() + static_cast<long>(pos + 292 + items));
    pos += 292 + items;
  }
  return out;
}

Bytes StoredPayload() {
  const PersistRecord *r = UIP_PersistFirstRecord(UI_PERSIST_TOOLBARS);
  return r == nullptr ? Bytes{} : Bytes(r->data, r->data + r->length);
}

class ToolbarLayout : public apptest::AppTest {};

TEST_F(ToolbarLayout, PutStoresDockedFloatingAndHiddenToolbarsAndTheyComeBackByteForByte) {
  const int32_t top = UI_uiapi_CreateDockingServer(area_, 4, 64);
  const int32_t left = UI_uiapi_CreateDockingServer(area_, 4, 1 + 16);
  ASSERT_GT(left, 0);
  // Cut, a separator and Copy on a customisable toolbar: built-in buttons
  // carry extra flag 4.
  HMenuItem *chain = UI_uiapi_CopyHMenuData(Edit()->firstChild, nullptr);
  HMenuItem separator{};
  separator.type = 3;
  UI_uiapi_AddHMenuItem(&chain, &separator, 0);
  UI_uiapi_DeleteHMenuItem(&chain, chain->next->next->next);  // Paste goes
  const int32_t edit = Make(top, chain, 0x1000, "Edit");
  UI_uiapi_DestroyHMenuData(&chain);
  const uint8_t rgb[4] = {0x10, 0x20, 0x30, 1};
  ASSERT_EQ(UI_uiapi_VaSetValues(edit, UI_ATTR_FOREGROUND_RGBX, rgb, 0), 0);
  const int32_t menus = Make(window_, Edit(), 4, "Menus", 300, 200);
  UI_uiapi_VaSetValues(menus, UI_ATTR_VISIBILITY, 0, 0);
  const int32_t view = Make(left, View(), 0, "View", 0, 0, true);
  UI_uiapi_VaSetValues(view, UI_ATTR_VISIBILITY, 1, 0);
  const int32_t palette = Make(window_, Edit(), 0x10000000 | 4, "Palette", 10, 10);
  ASSERT_GT(palette, 0);
  UI_uiapi_EventUpdate();

  const std::string path = drawtest::TmpPath("layout-roundtrip.img");
  std::remove(path.c_str());
  UI_uiapi_PersistOpen(UI_PERSIST_FILE, path.c_str());
  ASSERT_EQ(UI_uiapi_PersistPut(UI_PERSIST_TOOLBARS, 0, nullptr), 0);
  const uint32_t kSep = static_cast<uint32_t>(-3);
  const Bytes first = StoredPayload();
  EXPECT_EQ(first, Payload({
                       {0x1000, 100, 64, 0, edit, "Edit", 0x01302010u,
                        {{0, 0, 1, 0, 4, 4}, {0, 0, 0, 0, kSep, 4}, {0, 0, 0, 2, 5, 4}}},
                       {4, 1, 0, 0, menus, "Menus", 0,
                        {{1, 0, 1, 0, 3, 0},
                         {0, 1, 1, 0, 4, 0},
                         {0, 1, 0, 0, 5, 0},
                         {0, 1, 0, 1, 6, 0},
                         {1, 0, 0, 1, 7, 0},
                         {0, 1, 1, 2, 8, 0}}},
                       {0, 100, 17, 1, view, "View", 0, {{1, 0, 1, 1, 7, 0}, {0, 1, 1, 2, 8, 0}}},
                   }));
  ASSERT_EQ(UI_uiapi_PersistClose(1), 0);

  // The next run: the same window and servers, no toolbars yet.
  for (int32_t t : {edit, menus, view, palette}) UI_uiapi_DeleteObject(t);
  UI_uiapi_EventUpdate();
  ASSERT_EQ(UI_uiapi_PersistOpen(UI_PERSIST_FILE, path.c_str()), 0);
  auto *entries = static_cast<PersistToolbarEntry *>(UI_uiapi_PersistGet(UI_PERSIST_TOOLBARS, menu_));
  ASSERT_NE(entries, nullptr);
  EXPECT_EQ(entries[0].parent, top);
  EXPECT_EQ(entries[1].parent, window_);
  EXPECT_EQ(entries[2].parent, left);
  EXPECT_EQ(Shape(entries[0].tree), "Cut - Copy");
  EXPECT_EQ(entries[0].tree->state, 4u) << "the stored extra flags replace the menu item's";
  EXPECT_EQ(Shape(entries[1].tree), "Edit(Cut Copy Paste) View(Zoom)");
  EXPECT_EQ(Shape(entries[2].tree), "View(Zoom)");
  EXPECT_EQ(entries[0].colour, 0x01302010u);
  EXPECT_EQ(entries[2].hidden, 1);
  EXPECT_EQ(entries[3].tree, nullptr);
  std::vector<int32_t> made;
  for (const PersistToolbarEntry *e = entries; e->tree != nullptr; ++e) {
    const ToolbarData data{static_cast<uint32_t>(e->flags), e->name, 24, 24, e->tree};
    const int32_t id = UI_uiapi_CreateToolbar(static_cast<int32_t>(e->parent), static_cast<int16_t>(e->x),
                                              static_cast<int16_t>(e->y), static_cast<int16_t>(e->width),
                                              static_cast<int16_t>(e->height), &data);
    ASSERT_GT(id, 0);
    const uint32_t colour = static_cast<uint32_t>(e->colour);
    const uint8_t bytes[4] = {uint8_t(colour), uint8_t(colour >> 8), uint8_t(colour >> 16), uint8_t(colour >> 24)};
    if (bytes[3] != 0) UI_uiapi_VaSetValues(id, UI_ATTR_FOREGROUND_RGBX, bytes, 0);
    UI_uiapi_VaSetValues(id, UI_ATTR_VISIBILITY, static_cast<int32_t>(e->hidden), 0);
    made.push_back(id);
  }
  UI_uiapi_EventUpdate();
  ASSERT_EQ(made.size(), 3u);
  ASSERT_EQ(UI_uiapi_PersistPut(UI_PERSIST_TOOLBARS, 0, nullptr), 0);
  // The new toolbars took freed slots in another order: the same records,
  // stored in slot order.
  std::vector<Bytes> again = Toolbars(StoredPayload()), before = Toolbars(first);
  ASSERT_EQ(again.size(), 3u);
  std::sort(again.begin(), again.end());
  std::sort(before.begin(), before.end());
  EXPECT_EQ(again, before);
  UI_uiapi_PersistClose(0);
}

TEST_F(ToolbarLayout, NoToolbarsStoresACountOfZeroWhichGivesNothingBack) {
  UI_uiapi_PersistOpen(UI_PERSIST_FILE, drawtest::TmpPath("layout-empty.img").c_str());
  // A toolbar without buttons is left out rather than stored unreadable.
  const ToolbarData empty{0, "Empty", 24, 24, nullptr};
  ASSERT_GT(UI_uiapi_CreateToolbar(window_, 0, 0, 0, 0, &empty), 0);
  ASSERT_EQ(UI_uiapi_PersistPut(UI_PERSIST_TOOLBARS, 0, nullptr), 0);
  EXPECT_EQ(StoredPayload(), Bytes(4, 0));
  EXPECT_EQ(UI_uiapi_PersistGet(UI_PERSIST_TOOLBARS, menu_), nullptr);
  // More toolbars than a layout can hold are refused, not stored unreadable.
  for (int i = 0; i < 256; ++i) ASSERT_GT(Make(window_, View(), 0, "Many", 0, 0, true), 0) << i;
  EXPECT_EQ(UI_uiapi_PersistPut(UI_PERSIST_TOOLBARS, 0, nullptr), -1);
  EXPECT_EQ(StoredPayload(), Bytes(4, 0)) << "the layout stored before stays";
  UI_uiapi_PersistClose(0);
}

}  // namespace
