// A shown list of 100,000 rows x 3 columns on a private Xvfb: the toolkit's
// list box, generated from its description, beside GTK 3's tree view over a
// list store (when the build finds GTK: PONTAL_BENCH_GTK), both in a window
// of the same size. Four phases, each reporting rows per second:
//  - Fill: the rows added to the shown, empty list (the toolkit makes the
//    rows at once, then writes every cell by position through
//    UI_uiapi_ListAddItemsData; GTK inserts each row with its three
//    values), until the list's paint has reached the server.
//  - PageToBottom: from the top, one page down at a time (the scroll bar's
//    page step) to the last page, each page painted and on the server
//    before the next step.
//  - SelectAll: every row selected (multiple selection).
//  - SelectionWalk: every selected cell visited (the toolkit's
//    GoSelFirst/GoSelNext; GTK's selected_foreach over the rows).
// GTK's tree view runs in fixed-height mode with fixed-width columns, as a
// long list is meant to be shown; the toolkit's rows have a fixed height.
// A page has reached the server once a pixel read back from it (a round
// trip) has come; GTK draws a page per frame of its frame clock, so its
// paging time is bound by the frame rate (its processor time is not).
// With PONTAL_BENCH_BRIEF set (the brief benchmark run) only the first 50
// pages are paged, and rows/s counts the rows paged through. Without Xvfb
// the cases report an error.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/plat.h"
#include "platform/winuser.h"
#include "pontal/db/database.h"
#include "pontal/start/uiinit.h"
#include "pontal/uiapi.h"
#include "pontal/uilist.h"
#include "tests/xvfbstart.h"

#ifdef PONTAL_BENCH_GTK
#include <gtk/gtk.h>
#endif

namespace {

constexpr int32_t kRows = 100000, kColumns = 3;
// The list's box in its window's client area, and the window's place.
constexpr int kListX = 10, kListY = 10, kListW = 360, kListH = 382, kRowH = 20;
constexpr int kWindowW = 400, kWindowH = 420;

// One private X server for the whole run.
struct XServer {
  pid_t pid = -1;
  std::string display = xvfb::start("1024x768x24", &pid);
  XServer() {
    if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
  }
  ~XServer() { xvfb::stop(pid); }
  bool up() const { return !display.empty(); }
};

bool ServerUp(benchmark::State &state) {
  static XServer server;
  if (!server.up()) state.SkipWithError("Xvfb is not installed");
  return server.up();
}

// The cells' texts, "row R col C", in row order.
const std::vector<std::string> &Texts() {
  static std::vector<std::string> texts;
  if (texts.empty()) {
    texts.reserve(static_cast<size_t>(kRows) * kColumns);
    for (int32_t r = 1; r <= kRows; ++r)
      for (int32_t c = 1; c <= kColumns; ++c) texts.push_back("row " + std::to_string(r) + " col " + std::to_string(c));
  }
  return texts;
}

void Rate(benchmark::State &state, int32_t rows = kRows) {
  state.counters["rows/s"] = benchmark::Counter(rows, benchmark::Counter::kIsIterationInvariantRate);
}

// How many pages the paging cases page at most.
int32_t PageLimit() { return std::getenv("PONTAL_BENCH_BRIEF") != nullptr ? 50 : kRows; }

// ---- The toolkit ----

const std::string kRes = ";; Version 1; File Type 1;\n"
                         "WINDOW (nam=\"MAIN\", oid=1, lab=1, rbx=40, rby=40, rbw=" +
                         std::to_string(kWindowW) + ", rbh=" + std::to_string(kWindowH) +
                         ", dec=63);\n{\n  LIST_BOX (nam=\"MAIN_LIST\", oid=2, col=3, sel=1, hvf=4, rht=" +
                         std::to_string(kRowH) + ", rbx=" + std::to_string(kListX) + ", rby=" +
                         std::to_string(kListY) + ", rbw=" + std::to_string(kListW) + ", rbh=" +
                         std::to_string(kListH) + ");\n}\n";
constexpr const char kTxt[] = ";; Version 1;\nid= 1, lab= \"Main\";\n";

struct ToolkitList {
  int32_t list = 0;
  HWND native = nullptr;
  std::string texts;  // every cell's text, each ended by a 0
  std::vector<int32_t> positions;
};

void Pump() {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
}

// Everything pumped, then a pixel of the list read back from the server:
// what was painted has been presented and has arrived.
void ToolkitPresent(const ToolkitList &t) {
  Pump();
  POINT inside{4, 4};
  ClientToScreen(t.native, &inside);
  benchmark::DoNotOptimize(plat_screen_pixel(inside.x, inside.y));
}

// The shown list, emptied.
ToolkitList &ToolkitEmpty() {
  static ToolkitList t;
  if (t.list == 0) {
    plat_setting_set("SCREEN", "x11");
    UI_uiapi_InitEnv();
    const ResMemoryPair pair{kRes.data(), kRes.size(), kTxt, sizeof kTxt - 1, false};
    const int32_t rf = UIP_LoadResourceMemory(1, "lists", &pair);
    const int32_t window = UI_uiapi_FindWinById(rf, 1);
    UI_uiapi_InitWindow(window);
    UI_uiapi_MapObject(window);
    t.list = UI_uiapi_FindObjectByWin(window, 2);
    t.native = static_cast<HWND>(DbRecord(1, static_cast<Entno>(t.list))->handle);
    const std::vector<std::string> &texts = Texts();
    for (size_t i = 0; i < texts.size(); ++i) {
      t.texts += texts[i];
      t.texts += '\0';
      t.positions.push_back(static_cast<int32_t>(i / kColumns) + 1);
      t.positions.push_back(static_cast<int32_t>(i % kColumns) + 1);
    }
  }
  UI_uiapi_ListDeleteItems(t.list, 0, 0, nullptr);
  ToolkitPresent(t);
  return t;
}

void ToolkitFill(const ToolkitList &t) {
  UI_uiapi_LBoxAppendRows(t.list, kRows);
  UI_uiapi_ListAddItemsData(t.list, t.texts.data(), nullptr, kRows * kColumns, 0, 3, t.positions.data());
  ToolkitPresent(t);
}

ToolkitList *ToolkitFilled(benchmark::State &state) {
  if (!ServerUp(state)) return nullptr;
  ToolkitList &t = ToolkitEmpty();
  ToolkitFill(t);
  return &t;
}

void BM_ToolkitFill(benchmark::State &state) {
  if (!ServerUp(state)) return;
  for (auto _ : state) {
    state.PauseTiming();
    ToolkitList &t = ToolkitEmpty();
    state.ResumeTiming();
    ToolkitFill(t);
    if (UI_uiapi_LBoxUsedRows(t.list) != kRows) state.SkipWithError("rows missing");
  }
  Rate(state);
}

void BM_ToolkitPageToBottom(benchmark::State &state) {
  ToolkitList *t = ToolkitFilled(state);
  if (t == nullptr) return;
  HWND pane = GetWindow(t->native, GW_CHILD);
  int32_t reached = 0;
  for (auto _ : state) {
    UI_uiapi_LBoxSetTopLeft(t->list, 1, 1);
    ToolkitPresent(*t);
    int32_t range[4] = {};  // first row, first column, rows, columns
    for (int32_t before = -1, top = 1, pages = 0; top != before && pages < PageLimit(); ++pages) {
      before = top;
      SendMessageA(pane, WM_VSCROLL, SB_PAGEDOWN, 0);
      ToolkitPresent(*t);
      UI_uiapi_LBoxGetViewRange(t->list, range);
      top = range[0];
    }
    reached = range[0] + range[2] - 1;
    if (PageLimit() == kRows && reached != kRows) state.SkipWithError("the last row was not reached");
  }
  Rate(state, reached);
}

void BM_ToolkitSelectAll(benchmark::State &state) {
  ToolkitList *t = ToolkitFilled(state);
  if (t == nullptr) return;
  for (auto _ : state) {
    UI_uiapi_LBoxSelectAll(t->list, 1);
    state.PauseTiming();
    UI_uiapi_LBoxSelectAll(t->list, 0);
    state.ResumeTiming();
  }
  Rate(state);
}

void BM_ToolkitSelectionWalk(benchmark::State &state) {
  ToolkitList *t = ToolkitFilled(state);
  if (t == nullptr) return;
  UI_uiapi_LBoxSelectAll(t->list, 1);
  for (auto _ : state) {
    int32_t cells = 0;
    for (int32_t more = UI_uiapi_LBoxGoSelFirst(t->list); more == 1; more = UI_uiapi_LBoxGoSelNext(t->list))
      ++cells;
    if (cells != kRows * kColumns) state.SkipWithError("cells missing");
  }
  Rate(state);
}

BENCHMARK(BM_ToolkitFill)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ToolkitPageToBottom)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ToolkitSelectAll)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ToolkitSelectionWalk)->Unit(benchmark::kMillisecond)->UseRealTime();

#ifdef PONTAL_BENCH_GTK

// ---- GTK 3 ----

struct GtkList {
  GtkWidget *window = nullptr;
  GtkWidget *view = nullptr;
  GtkListStore *store = nullptr;
  bool drawn = false;
};

gboolean Drawn(GtkWidget *, cairo_t *, gpointer list) {
  static_cast<GtkList *>(list)->drawn = true;
  return FALSE;
}

// Runs the main loop until the view has been drawn and nothing is left to
// do, then waits for the server (a round trip). Only for a change that
// redraws the view.
void GtkPresent(GtkList &g) {
  while (!g.drawn) gtk_main_iteration();
  while (gtk_events_pending()) gtk_main_iteration();
  gdk_display_sync(gdk_display_get_default());
  g.drawn = false;
}

// The shown tree view, its store emptied.
GtkList &GtkEmpty() {
  static GtkList g;
  if (g.window == nullptr) {
    gtk_init(nullptr, nullptr);
    g.store = gtk_list_store_new(kColumns, G_TYPE_STRING, G_TYPE_STRING, G_TYPE_STRING);
    g.view = gtk_tree_view_new_with_model(GTK_TREE_MODEL(g.store));
    for (int c = 0; c < kColumns; ++c) {
      GtkTreeViewColumn *column = gtk_tree_view_column_new_with_attributes(
          ("Column " + std::to_string(c + 1)).c_str(), gtk_cell_renderer_text_new(), "text", c, nullptr);
      gtk_tree_view_column_set_sizing(column, GTK_TREE_VIEW_COLUMN_FIXED);
      gtk_tree_view_column_set_fixed_width(column, kListW / kColumns - 4);
      gtk_tree_view_append_column(GTK_TREE_VIEW(g.view), column);
    }
    gtk_tree_view_set_fixed_height_mode(GTK_TREE_VIEW(g.view), TRUE);
    gtk_tree_selection_set_mode(gtk_tree_view_get_selection(GTK_TREE_VIEW(g.view)), GTK_SELECTION_MULTIPLE);
    GtkWidget *scrolled = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_widget_set_size_request(scrolled, kListW, kListH);
    gtk_container_add(GTK_CONTAINER(scrolled), g.view);
    GtkWidget *fixed = gtk_fixed_new();
    gtk_fixed_put(GTK_FIXED(fixed), scrolled, kListX, kListY);
    g.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(g.window), kWindowW, kWindowH);
    gtk_window_move(GTK_WINDOW(g.window), 40, 40);
    gtk_container_add(GTK_CONTAINER(g.window), fixed);
    g_signal_connect_after(g.view, "draw", G_CALLBACK(Drawn), &g);
    gtk_widget_show_all(g.window);
    GtkPresent(g);
  }
  if (gtk_tree_model_iter_n_children(GTK_TREE_MODEL(g.store), nullptr) > 0) {
    gtk_list_store_clear(g.store);
    GtkPresent(g);
  }
  return g;
}

void GtkFill(GtkList &g) {
  const std::vector<std::string> &texts = Texts();
  for (size_t r = 0; r < static_cast<size_t>(kRows); ++r) {
    const std::string *row = &texts[r * kColumns];
    gtk_list_store_insert_with_values(g.store, nullptr, -1, 0, row[0].c_str(), 1, row[1].c_str(), 2,
                                      row[2].c_str(), -1);
  }
  GtkPresent(g);
}

GtkList *GtkFilled(benchmark::State &state) {
  if (!ServerUp(state)) return nullptr;
  GtkList &g = GtkEmpty();
  GtkFill(g);
  return &g;
}

void BM_GtkFill(benchmark::State &state) {
  if (!ServerUp(state)) return;
  for (auto _ : state) {
    state.PauseTiming();
    GtkList &g = GtkEmpty();
    state.ResumeTiming();
    GtkFill(g);
    if (gtk_tree_model_iter_n_children(GTK_TREE_MODEL(g.store), nullptr) != kRows)
      state.SkipWithError("rows missing");
  }
  Rate(state);
}

void BM_GtkPageToBottom(benchmark::State &state) {
  GtkList *g = GtkFilled(state);
  if (g == nullptr) return;
  GtkAdjustment *adjustment = gtk_scrollable_get_vadjustment(GTK_SCROLLABLE(g->view));
  int32_t reached = 0;
  for (auto _ : state) {
    if (gtk_adjustment_get_value(adjustment) != 0) {
      gtk_adjustment_set_value(adjustment, 0);
      GtkPresent(*g);
    }
    for (int32_t pages = 0; pages < PageLimit(); ++pages) {
      const double value = gtk_adjustment_get_value(adjustment);
      const double last = gtk_adjustment_get_upper(adjustment) - gtk_adjustment_get_page_size(adjustment);
      if (value >= last) break;
      gtk_adjustment_set_value(adjustment, value + gtk_adjustment_get_page_increment(adjustment));
      GtkPresent(*g);
    }
    const double bottom = gtk_adjustment_get_value(adjustment) + gtk_adjustment_get_page_size(adjustment);
    reached = static_cast<int32_t>(bottom * kRows / gtk_adjustment_get_upper(adjustment));
  }
  if (gtk_adjustment_get_value(adjustment) != 0) {
    gtk_adjustment_set_value(adjustment, 0);
    GtkPresent(*g);
  }
  Rate(state, reached);
}

void BM_GtkSelectAll(benchmark::State &state) {
  GtkList *g = GtkFilled(state);
  if (g == nullptr) return;
  GtkTreeSelection *selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(g->view));
  for (auto _ : state) {
    gtk_tree_selection_select_all(selection);
    state.PauseTiming();
    gtk_tree_selection_unselect_all(selection);
    state.ResumeTiming();
  }
  Rate(state);
}

void CountRow(GtkTreeModel *, GtkTreePath *, GtkTreeIter *, gpointer cells) { *static_cast<int32_t *>(cells) += kColumns; }

void BM_GtkSelectionWalk(benchmark::State &state) {
  GtkList *g = GtkFilled(state);
  if (g == nullptr) return;
  GtkTreeSelection *selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(g->view));
  gtk_tree_selection_select_all(selection);
  for (auto _ : state) {
    int32_t cells = 0;
    gtk_tree_selection_selected_foreach(selection, CountRow, &cells);
    if (cells != kRows * kColumns) state.SkipWithError("cells missing");
  }
  gtk_tree_selection_unselect_all(selection);
  Rate(state);
}

BENCHMARK(BM_GtkFill)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GtkPageToBottom)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GtkSelectAll)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GtkSelectionWalk)->Unit(benchmark::kMillisecond)->UseRealTime();

#endif

}  // namespace
