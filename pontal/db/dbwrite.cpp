// The resource file writer (see dbwrite.h). The tree walk writes each
// window with its controls, property sheets, panels, scrolled panels, QV menu
// areas and child windows; a block is opened around an entity only when a
// child of it is written, and a container's tab order is the first line of
// its block. Every record line starts with the name and object id and holds
// the other values only where they differ from the kind's defaults
// (GetDefaultWgtRes), each kind's values in the order of its row below.
//
// Texts are written with the string file's quoting, so names, icon names and
// texts holding a double quote or a backslash read back as they were. The
// blocks open are kept on a stack of their own, so the braces balance
// however deep the tree is (the reader attaches what lies deeper than its 20
// levels to the 20th).
#include "pontal/db/dbwrite.h"

#include <algorithm>
#include <new>
#include <cstring>
#include <string>
#include <vector>

#include "platform/plat.h"
#include "pontal/db/aeutils.h"
#include "pontal/db/dbnative.h"
#include "pontal/db/errordb.h"
#include "pontal/db/kyeltdb.h"
#include "pontal/db/resbuild.h"
#include "pontal/db/resio.h"
#include "pontal/db/rfiledb.h"
#include "pontal/db/statedb.h"
#include "pontal/db/travers.h"
#include "pontal/db/txtfile.h"
#include "pontal/db/uilang.h"
#include "pontal/db/uimisc.h"
#include "pontal/db/wgtres.h"
#include "pontal/db/wgtutil.h"

namespace {

const char kUnit[] = "dbgen";
constexpr char kSep = ',';
constexpr uint16_t kIndentStep = 3;
const char kDefaultCursor[] = "This will do";

void Indent(FILE *f) {
  std::fprintf(f, "%*s", static_cast<int>(ResIo().indent), "");
}

// One definition of the header of the write in progress.
void Define(const char *name, int32_t value) {
  if (ResIo().dfn == nullptr || name == nullptr || *name == '\0') return;
  if (ResIo().fortran)
    std::fprintf(ResIo().dfn, "      INTEGER %s\n      PARAMETER(%s = %d)\n", name, name, value);
  else
    std::fprintf(ResIo().dfn, "#define %s %d\n", name, value);
}

// Number attributes, written in the width of their format and only when
// they differ from the default in that width.
enum class Width { kU16, kS16, kS32, kU32 };

int64_t InWidth(Width w, int64_t v) {
  switch (w) {
    case Width::kU16: return static_cast<uint16_t>(v);
    case Width::kS16: return static_cast<int16_t>(v);
    case Width::kS32: return static_cast<int32_t>(v);
    case Width::kU32: return static_cast<uint32_t>(v);
  }
  return v;
}

void Num(FILE *f, const char *key, Width w, int64_t value, int64_t def) {
  const int64_t v = InWidth(w, value);
  if (v == InWidth(w, def)) return;
  std::fprintf(f, "%c %s=%lld", kSep, key, static_cast<long long>(v));
}

int32_t LabelId(const StringRecord *label) { return label != nullptr ? label->id : 0; }

// Everything a kind's row writes reads from this.
struct Rec {
  int32_t env;
  FILE *f;
  bool resed;  // the resource editor's environment
  const WgtRecord *hd;
  const WgtRes &def;
  template <class R>
  const R &as() const {
    return *reinterpret_cast<const R *>(hd);
  }
};

void WriteWindow(const Rec &r) {
  const auto &w = r.as<WindowRec>();
  Num(r.f, "opt", Width::kU16, w.options, r.def.opt);
  Num(r.f, "dec", Width::kS32, w.winParts, r.def.dec);
  Num(r.f, "mnx", Width::kS16, w.minWidth, r.def.mnx);
  Num(r.f, "mny", Width::kS16, w.minHeight, r.def.mny);
  Num(r.f, "gdx", Width::kS16, w.gdx, r.def.gdx);
  Num(r.f, "gdy", Width::kS16, w.gdy, r.def.gdy);
  Num(r.f, "gda", Width::kS16, w.gda, r.def.gda);
  Num(r.f, "cwn", Width::kS16, w.cwn, r.def.cwn);
  Num(r.f, "mod", Width::kU16, r.resed ? w.modeAsEdited : w.mode, r.def.mod);
  Num(r.f, "ufl", Width::kS16, r.resed ? w.userFlagsAsEdited : w.userFlags, r.def.ufl);
  WriteStringIdAttr(r.f, LabelId(w.label), "lab");
  WriteStringAttr(r.f, w.icon, "", "ico");
}

void WritePanelValues(const Rec &r) {
  const auto &p = r.as<PanelRec>();
  Num(r.f, "jus", Width::kU16, p.justification, r.def.jus);
  Num(r.f, "mod", Width::kU16, p.mode, r.def.mod);
  WriteStringIdAttr(r.f, LabelId(p.label), "lab");
}

void WriteSPanlValues(const Rec &r) {
  const auto &s = r.as<SPanlRec>();
  Num(r.f, "hvf", Width::kU16, s.scrollFlags, r.def.hvf);
  Num(r.f, "wkx", Width::kS16, s.workWidth, r.def.wkx);
  Num(r.f, "wky", Width::kS16, s.workHeight, r.def.wky);
}

void WriteQVMenuArea(const Rec &r) {
  const auto &a = r.as<QVMenuAreaRec>();
  Num(r.f, "lay", Width::kU16, a.layout, r.def.lay);
  Num(r.f, "itw", Width::kU16, a.itemWidth, r.def.itw);
  Num(r.f, "gap", Width::kU16, a.separation, r.def.gap);
  Num(r.f, "mod", Width::kU16, a.mode, r.def.mod);
}

void WriteNothing(const Rec &) {}

void WriteTab(const Rec &r) {
  const auto &t = r.as<PropertyPageTabRec>();
  WriteStringAttr(r.f, t.icon, "", "ico");
  WriteStringIdAttr(r.f, LabelId(t.label), "lab");
  // The reader gives a tab the justification of its record: written last,
  // so that saving a file keeps it.
  Num(r.f, "jus", Width::kU16, t.justification, r.def.jus);
}

void WriteTextButton(const Rec &r) {
  const auto &b = r.as<TextButtonRec>();
  Num(r.f, "mod", Width::kU16, b.mode, r.def.mod);
  Num(r.f, "dfc", Width::kS32, b.defCancel, r.def.dfc);
  Num(r.f, "hpb", Width::kS32, b.helpFlag, r.def.hpb);
  if (b.keyElements != nullptr) WriteKeyElementList(r.env, r.f, b.keyElements);
  WriteStringIdAttr(r.f, LabelId(b.label), "lab");
  WriteStringAttr(r.f, b.icon, "", "ico");
}

void WriteTextArea(const Rec &r) {
  const auto &a = r.as<TextAreaRec>();
  Num(r.f, "jus", Width::kU16, a.justification, r.def.jus);
  WriteStringIdAttr(r.f, LabelId(a.label), "lab");
}

void WriteTextEdit(const Rec &r) {
  const auto &e = r.as<TextEditRec>();
  Num(r.f, "hvf", Width::kU16, e.scrollFlags, r.def.hvf);
  Num(r.f, "opt", Width::kU16, r.resed ? e.optionsAsEdited : e.options, r.def.opt);
  Num(r.f, "mxl", Width::kU16, e.maxLength, r.def.mxl);
  Num(r.f, "jus", Width::kU16, e.justification, r.def.jus);
  Num(r.f, "ufl", Width::kS32, e.userFlags, r.def.ufl);
  WriteStringAttr(r.f, e.text, "", "str");
}

void WriteListBox(const Rec &r) {
  const auto &l = r.as<ListBoxRec>();
  Num(r.f, "typ", Width::kU16, l.type, r.def.typ);
  Num(r.f, "rht", Width::kU16, l.rht, r.def.rht);
  Num(r.f, "row", Width::kU16, l.rows, r.def.row);
  Num(r.f, "col", Width::kU16, l.columns, r.def.col);
  Num(r.f, "hvf", Width::kU16, l.scrollFlags, r.def.hvf);
  Num(r.f, "sel", Width::kU16, l.selectionMode, r.def.sel);
  Num(r.f, "cpn", Width::kU16, l.cpn, r.def.cpn);
  Num(r.f, "hsl", Width::kU16, l.hsl, r.def.hsl);
  Num(r.f, "hex", Width::kU16, l.hex, r.def.hex);
  Num(r.f, "hey", Width::kU16, l.hey, r.def.hey);
  Num(r.f, "kfb", Width::kU16, l.keyboardFocusBox, r.def.kfb);
  Num(r.f, "ufl", Width::kU16, l.userFlags, r.def.ufl);
  WriteColumnLists(r.env, r.f, l.scl, l.columnWidths, l.columnJustifications);
}

void WriteScrollBar(const Rec &r) {
  const auto &s = r.as<ScrollBarRec>();
  Num(r.f, "smn", Width::kS32, s.minimum, r.def.smn);
  Num(r.f, "smx", Width::kS32, s.maximum, r.def.smx);
  Num(r.f, "ths", Width::kS32, s.thumbSize, r.def.ths);
  Num(r.f, "stp", Width::kS32, s.step, r.def.stp);
  Num(r.f, "thc", Width::kS32, s.thc, r.def.thc);
  Num(r.f, "bdc", Width::kS32, s.bdc, r.def.bdc);
}

void WriteMenuRoot(const Rec &r) { Num(r.f, "mrt", Width::kU16, r.as<MenuRootRec>().type, r.def.typ); }

void WriteChoiceBox(const Rec &r) {
  const auto &c = r.as<ChoiceBoxRec>();
  Num(r.f, "sbc", Width::kU16, c.style, r.def.sbc);
  Num(r.f, "mxe", Width::kU16, c.maxEntries, r.def.mxe);
  Num(r.f, "mxl", Width::kS32, c.maxLength, r.def.mxl);
  Num(r.f, "ufl", Width::kS32, c.userFlags, r.def.ufl);
  Num(r.f, "typ", Width::kS32, c.type, r.def.typ);
  Num(r.f, "smn", Width::kS32, c.minimum, r.def.smn);
  Num(r.f, "smx", Width::kS32, c.maximum, r.def.smx);
  Num(r.f, "stp", Width::kS32, c.step, r.def.stp);
  Num(r.f, "val", Width::kS32, c.value, r.def.val);
  WriteStringAttr(r.f, c.text, "", "stv");
}

void WriteSlider(const Rec &r) {
  const auto &s = r.as<SliderRec>();
  Num(r.f, "hvo", Width::kU16, s.orientation, r.def.hvo);
  Num(r.f, "opt", Width::kU16, s.options, r.def.opt);
  Num(r.f, "thc", Width::kU16, s.thc, r.def.thc);
  Num(r.f, "mn1", Width::kU16, s.minimum, r.def.mn1);
  Num(r.f, "mx1", Width::kU16, s.maximum, r.def.mx1);
  Num(r.f, "si1", Width::kU16, s.step, r.def.si1);
  Num(r.f, "ci1", Width::kU16, s.value, r.def.ci1);
}

void WriteIconArea(const Rec &r) { WriteStringAttr(r.f, r.as<IconAreaRec>().icon, "", "ico"); }

// The id by which an entity names a key-element slot in the written file:
// 0 for a slot that holds none, and for an id whose KEY_ELEMENT line is not
// written (the one key element of that id the file keeps has a name that
// cannot be written), since the reader would drop the reference.
int32_t KeyElementId(int32_t env, uint32_t slot) {
  const EntDB *db = DbEnv(env);
  const KyEltDB *k = db != nullptr ? db->kyelts : nullptr;
  if (k == nullptr || slot == 0 || slot > k->highest || k->used[slot] == 0) return 0;
  const int32_t id = k->id[slot];
  for (uint32_t s = 1; s <= k->highest; ++s)
    if (k->name[s] != nullptr && k->id[s] == id) return WritableName(k->name[s]) ? id : 0;
  return 0;
}

void WriteMenuItem(const Rec &r) {
  const auto &m = r.as<MenuItemRec>();
  const int32_t key = KeyElementId(r.env, m.keyElement);
  if (key != 0) std::fprintf(r.f, "%c kye=%d", kSep, key);
  Num(r.f, "acc", Width::kU16, m.checkState, r.def.acc);
  Num(r.f, "ckm", Width::kU16, m.checkMarkKind, r.def.ckm);
  Num(r.f, "akc", Width::kU16, m.accelKey, r.def.akc);
  Num(r.f, "akm", Width::kU16, m.accelMods, r.def.akm);
  WriteStringIdAttr(r.f, LabelId(m.label), "lab");
  WriteStringIdAttr(r.f, LabelId(m.accelLabel), "alb");
  WriteStringIdAttr(r.f, LabelId(m.achLabel), "ach");
  WriteStringAttr(r.f, m.icon, "", "ico");
}

void WriteMSep(const Rec &r) { Num(r.f, "sty", Width::kU16, r.as<MSepRec>().style, r.def.sty); }

using KindWriter = void (*)(const Rec &);

// The kind values of each kind, indexed by kind - 210; null: a kind the
// writer has no row for (the QV function-menu kinds).
constexpr KindWriter kKindWriters[KIND_TOOLBAR - KIND_WINDOW + 1] = {
    WriteWindow,       // 210
    WritePanelValues,  // 211
    WriteSPanlValues,  // 212
    WriteQVMenuArea,   // 213
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,  // 214 .. 221
    WriteNothing,      // 222 property sheet
    WriteNothing,      // 223 property page
    WriteTab,          // 224
    nullptr,           // 225 shift button
    WriteTextButton,   // 226
    WriteTextArea,     // 227
    WriteTextEdit,     // 228
    WriteListBox,      // 229
    WriteScrollBar,    // 230
    WriteMenuRoot,     // 231
    WriteChoiceBox,    // 232
    WriteSlider,       // 233
    WriteIconArea,     // 234
    WriteNothing,      // 235 draw area
    WriteMenuItem,     // 236
    WriteMSep,         // 237
    WriteNothing, WriteNothing, WriteNothing, WriteNothing, WriteNothing,  // 238 .. 242
};

KindWriter KindWriterOf(EntType kind) {
  if (kind < KIND_WINDOW || kind > KIND_TOOLBAR) return nullptr;
  return kKindWriters[kind - KIND_WINDOW];
}

// The tree walk.
template <class R>
const R *RecOf(int32_t env, Entno slot, EntType kind) {
  return DbRecOfKind<R>(env, slot, kind);
}

// The chain from head, in order (a damaged chain is cut at its length).
std::vector<Entno> Chain(int32_t env, Entno head) {
  std::vector<Entno> out;
  const EntDB *db = DbEnv(env);
  for (Entno at = head; at != 0 && db != nullptr && out.size() < db->highest;) {
    const WgtRecord *rec = DbRecord(env, at);
    if (rec == nullptr) break;
    out.push_back(at);
    at = rec->next;
  }
  return out;
}

Entno ParentOf(int32_t env, Entno slot) {
  const WgtRecord *rec = DbRecord(env, slot);
  return rec != nullptr ? rec->parent : 0;
}

// Writes child, a record of parent's block.
void Child(int32_t env, FILE *f, Entno parent, Entno child) {
  WriteBlockBrace(env, f, parent, 0);
  WriteEntityAttributes(env, f, child);
}

void WriteSetMembers(int32_t env, FILE *f, Entno owner, Entno set);

void WriteControl(int32_t env, FILE *f, Entno parent, Entno control) {
  Child(env, f, parent, control);
  Entno set = 0;
  bool needsMembers = true;
  switch (DbKind(env, control)) {
    case KIND_LISTBOX: set = RecOf<ListBoxRec>(env, control, KIND_LISTBOX)->set; break;
    case KIND_CHOICEBOX: set = RecOf<ChoiceBoxRec>(env, control, KIND_CHOICEBOX)->set; break;
    case KIND_MENUROOT:
      set = RecOf<MenuRootRec>(env, control, KIND_MENUROOT)->set;
      needsMembers = false;
      break;
    default: return;
  }
  const auto *rec = RecOf<SetRec>(env, set, KIND_SET);
  if (rec == nullptr || (needsMembers && rec->memberCount == 0)) return;
  WriteBlockBrace(env, f, control, 0);
  WriteSetMembers(env, f, control, set);
  WriteBlockBrace(env, f, control, 1);
}

void WriteSetMembers(int32_t env, FILE *f, Entno owner, Entno set) {
  const auto *rec = RecOf<SetRec>(env, set, KIND_SET);
  if (rec == nullptr) return;
  const std::vector<Entno> members(rec->members, rec->members + rec->memberCount);
  for (Entno member : members) {
    Child(env, f, owner, member);
    const auto *item = RecOf<MenuItemRec>(env, member, KIND_MENUITEM);
    if (item == nullptr || RecOf<SetRec>(env, item->submenuSet, KIND_SET) == nullptr) continue;
    WriteBlockBrace(env, f, member, 0);
    WriteSetMembers(env, f, member, item->submenuSet);
    WriteBlockBrace(env, f, member, 1);
  }
}

void WriteControls(int32_t env, FILE *f, Entno parent, Entno head) {
  for (Entno control : Chain(env, head)) WriteControl(env, f, parent, control);
}

void WritePanels(int32_t env, FILE *f, Entno container);
void WritePropertySheets(int32_t env, FILE *f, Entno container);

void WritePanel(int32_t env, FILE *f, Entno parent, Entno panel) {
  Child(env, f, parent, panel);
  if (const auto *rec = RecOf<PanelRec>(env, panel, KIND_PANEL)) {
    WriteControls(env, f, panel, rec->firstControl);
    WritePropertySheets(env, f, panel);
    WritePanels(env, f, panel);
  }
  WriteBlockBrace(env, f, panel, 1);
}

// The panel chain that holds container's panels: its own for a window or a
// page, its nearest window's or page's for a panel.
Entno PanelChainOf(int32_t env, Entno container) {
  Entno at = container;
  for (int guard = 0; at != 0 && guard < 65536; ++guard) {
    if (const auto *w = RecOf<WindowRec>(env, at, KIND_WINDOW)) return w->firstPanel;
    if (const auto *p = RecOf<PropertyPageRec>(env, at, KIND_PROPERTYPAGE)) return p->firstPanel;
    at = ParentOf(env, at);
  }
  return 0;
}

void WritePanels(int32_t env, FILE *f, Entno container) {
  for (Entno panel : Chain(env, PanelChainOf(env, container)))
    if (ParentOf(env, panel) == container) WritePanel(env, f, container, panel);
}

void WritePropertyPage(int32_t env, FILE *f, Entno sheet, Entno page) {
  Child(env, f, sheet, page);
  const auto *rec = RecOf<PropertyPageRec>(env, page, KIND_PROPERTYPAGE);
  WriteBlockBrace(env, f, page, 0);
  if (rec != nullptr) {
    if (auto *tab = DbRecOfKind<PropertyPageTabRec>(env, rec->tab, KIND_PROPERTYPAGETAB)) {
      // The current page's tab stands raised by 2; it is written lowered.
      const ResBox stored = tab->hd.box;
      const auto *s = RecOf<PropertySheetRec>(env, sheet, KIND_PROPERTYSHEET);
      if (s != nullptr && s->activePage == page) {
        tab->hd.box.y = static_cast<int16_t>(stored.y + 2);
        tab->hd.box.h = static_cast<int16_t>(stored.h - 2);
      }
      WriteEntityAttributes(env, f, rec->tab);
      tab->hd.box = stored;
    }
    WriteControls(env, f, page, rec->firstControl);
    WritePanels(env, f, page);
  }
  WriteBlockBrace(env, f, page, 1);
}

void WritePropertySheets(int32_t env, FILE *f, Entno container) {
  Entno head = 0;
  if (const auto *w = RecOf<WindowRec>(env, container, KIND_WINDOW)) head = w->firstPropertySheet;
  if (const auto *p = RecOf<PanelRec>(env, container, KIND_PANEL)) head = p->firstPropertySheet;
  for (Entno sheet : Chain(env, head)) {
    Child(env, f, container, sheet);
    if (const auto *s = RecOf<PropertySheetRec>(env, sheet, KIND_PROPERTYSHEET))
      for (Entno page : Chain(env, s->firstPage)) {
        WriteBlockBrace(env, f, sheet, 0);
        WritePropertyPage(env, f, sheet, page);
      }
    WriteBlockBrace(env, f, sheet, 1);
  }
}

void WriteScrolledPanels(int32_t env, FILE *f, Entno container, Entno window);

// The windows of the top-level list whose parent is parent.
void WriteChildWindows(int32_t env, FILE *f, Entno parent) {
  const EntDB *db = DbEnv(env);
  if (db == nullptr) return;
  for (Entno w : Chain(env, db->firstWindow))
    if (ParentOf(env, w) == parent) {
      WriteBlockBrace(env, f, parent, 0);
      WriteEntityTree(env, f, w);
    }
}

void WriteScrolledPanel(int32_t env, FILE *f, Entno parent, Entno spanl, Entno window) {
  Child(env, f, parent, spanl);
  WriteChildWindows(env, f, spanl);
  if (const auto *rec = RecOf<SPanlRec>(env, spanl, KIND_SPANL)) WriteControls(env, f, spanl, rec->firstControl);
  WriteScrolledPanels(env, f, spanl, window);
  WriteBlockBrace(env, f, spanl, 1);
}

void WriteScrolledPanels(int32_t env, FILE *f, Entno container, Entno window) {
  const auto *w = RecOf<WindowRec>(env, window, KIND_WINDOW);
  if (w == nullptr) return;
  if (container != window)
    for (Entno panel : Chain(env, w->firstPanel))
      if (ParentOf(env, panel) == container) WritePanel(env, f, container, panel);
  for (Entno spanl : Chain(env, w->firstSPanl))
    if (ParentOf(env, spanl) == container) WriteScrolledPanel(env, f, container, spanl, window);
}

void WriteQVMenuAreas(int32_t env, FILE *f, Entno window) {
  const auto *w = RecOf<WindowRec>(env, window, KIND_WINDOW);
  if (w == nullptr) return;
  for (Entno area : Chain(env, w->firstQVMenuArea))
    if (ParentOf(env, area) == window) Child(env, f, window, area);
}

// Files of a write: opened and checked first, emptied once all are open.
struct OutFile {
  std::string path;
  FILE *stream = nullptr;
  bool created = false;
};

void CloseAll(std::vector<OutFile> &files, bool removeCreated) {
  for (OutFile &o : files) {
    if (o.stream != nullptr) std::fclose(o.stream);
    o.stream = nullptr;
    if (removeCreated && o.created) {
      char native[UIP_PATH_SIZE];
      if (plat_native_path(o.path.c_str(), native, sizeof native) != nullptr) std::remove(native);
    }
  }
}

void ShowStatus(const char *format, const char *path) {
  std::string text = format;
  text.replace(text.find("%s"), 2, path);
  UIP_ShowStatus(text.c_str());
}

}  // namespace

int32_t ResedOpenFile(int32_t env, const char *path, FILE **stream, int32_t backup, int32_t write, bool *created) {
  if (created != nullptr) *created = false;
  if (stream != nullptr) *stream = nullptr;
  if (path == nullptr || stream == nullptr) return -1;
  if (DbBackEnd().UIP_win32_IsFileReadable(path) != 0) {
    if (write != 0 && DbBackEnd().UIP_win32_IsFileWritable(path) == 0) {
      RecordErrorName(env, 16, kUnit, __LINE__, path);
      ShowStatus("File %s is not writable!", path);
      return -1;
    }
    if (backup != 0) DbBackEnd().UIP_win32_BackupFile(path);
    *stream = plat_fopen(path, write != 0 ? "r+b" : "rb");
    if (*stream == nullptr) {
      RecordErrorName(env, 13, kUnit, __LINE__, path);
      ShowStatus("File %s could not be opened!", path);
      return -1;
    }
    return 0;
  }
  *stream = plat_fopen(path, "w");
  if (*stream == nullptr) {
    RecordErrorName(env, 17, kUnit, __LINE__, path);
    ShowStatus("File %s could not be created!", path);
    return -1;
  }
  if (created != nullptr) *created = true;
  return 0;
}

bool ResedEmptyFile(const char *path, FILE **stream) {
  char native[UIP_PATH_SIZE];
  if (path == nullptr || stream == nullptr || *stream == nullptr ||
      plat_native_path(path, native, sizeof native) == nullptr)
    return false;
  *stream = std::freopen(native, "wb", *stream);
  return *stream != nullptr;
}

int32_t WriteResourceFile(int32_t env, uint32_t rfid, const char *res_path, const char *txt_path) try {
  EntDB *db = DbEnv(env);
  ResFileDB *rf = db != nullptr ? db->resfiles : nullptr;
  if (rf == nullptr || rfid == 0 || rfid > rf->highest || rf->used[rfid] == 0 || res_path == nullptr ||
      txt_path == nullptr) {
    if (db != nullptr) RecordError(env, 2, kUnit, __LINE__, static_cast<int32_t>(rfid));
    return -1;
  }
  // Each file set is backed up once per process, before its first write.
  const bool backup = DbBackEnd().UIP_win32_IsFileReadable(res_path) != 0 && DbBackEnd().UIP_win32_IsFileWritable(res_path) != 0 &&
                      IsBackedUp(res_path) == 0;
  if (backup) AddBackupName(res_path);
  std::string dfn_path = res_path;
  RemoveSuffix(dfn_path.data());
  dfn_path.resize(std::strlen(dfn_path.c_str()));
  dfn_path += ".dfn";

  std::vector<OutFile> files{{txt_path}, {res_path}, {dfn_path}};
  bool emptied = false;  // once the old files are emptied, created ones stay
  try {
    for (OutFile &o : files) {
      if (ResedOpenFile(env, o.path.c_str(), &o.stream, backup ? 1 : 0, 1, &o.created) != 0) {
        CloseAll(files, true);
        return -1;
      }
    }
    for (OutFile &o : files) {
      if (!o.created && !ResedEmptyFile(o.path.c_str(), &o.stream)) {
        RecordErrorName(env, 13, kUnit, __LINE__, o.path.c_str());
        ShowStatus("File %s could not be opened!", o.path.c_str());
        CloseAll(files, false);
        return -1;
      }
    }
    emptied = true;
    FILE *txt = files[0].stream, *res = files[1].stream, *dfn = files[2].stream;
    WriteStringTable(env, txt);
    ResIo().dfn = dfn;
    ResIo().fortran = rf->lfm[rfid] != 0;
    WriteResourceText(env, rfid, res);
    WriteDefinitionHeader(env, dfn);
  } catch (const std::bad_alloc &) {
    // Out of memory half-way: every file is closed (those made for this
    // write removed while the old ones are still whole) and the write fails.
    ResIo().dfn = nullptr;
    CloseAll(files, !emptied);
    return -1;
  }
  ResIo().dfn = nullptr;
  bool written = true;
  for (OutFile &o : files) {
    written = std::ferror(o.stream) == 0 && written;
    written = std::fclose(o.stream) == 0 && written;
    o.stream = nullptr;
  }
  return written ? 0 : -1;
} catch (const std::bad_alloc &) {
  // Out of memory before any file was opened.
  return -1;
}

void WriteResourceText(int32_t env, uint32_t rfid, FILE *stream) {
  EntDB *db = DbEnv(env);
  if (db == nullptr || stream == nullptr) return;
  if (db->resComment != nullptr) std::fprintf(stream, "%s\n", db->resComment);
  std::fprintf(stream, ";; Version %d;", 1);
  std::fprintf(stream, " File Type %d;\n", 1);
  WriteResFileHeader(env, rfid, stream);
  ResResetNesting();
  ResIo().blocks.clear();
  ResIo().indent = 0;
  WriteKeyElements(env, stream);
  for (Entno w : Chain(env, db->firstWindow))
    if (ParentOf(env, w) == 0) WriteEntityTree(env, stream, w);
}

void WriteResFileHeader(int32_t env, uint32_t rfid, FILE *stream) {
  EntDB *db = DbEnv(env);
  ResFileDB *rf = db != nullptr ? db->resfiles : nullptr;
  if (rf == nullptr || rfid == 0 || rfid > rf->highest || rf->used[rfid] == 0) return;
  DbSetResFileDate(env, static_cast<uint16_t>(rfid));
  std::fprintf(stream, "%s (", EntityTypeKeyword(KIND_RESFILE));
  std::fprintf(stream, "scw=%d", rf->scw[rfid]);
  std::fprintf(stream, ", sch=%d", rf->sch[rfid]);
  if (rf->lfm[rfid] != 0) std::fprintf(stream, ", lfm=%d", static_cast<int32_t>(rf->lfm[rfid]));
  std::fprintf(stream, ", lmd=%c%s%c", '"', rf->lmd[rfid] != nullptr ? rf->lmd[rfid] : "", '"');
  if (rf->hlk[rfid] != 0) std::fprintf(stream, ", hlk=%lu", static_cast<unsigned long>(rf->hlk[rfid]));
  std::fprintf(stream, ");\n");
}

void WriteKeyElements(int32_t env, FILE *stream) {
  EntDB *db = DbEnv(env);
  if (db == nullptr || db->kyelts == nullptr) return;
  const KyEltDB *k = db->kyelts;
  AllocSortTable(env, kSortKeyElements);
  int32_t count = 0;
  FillSortTable(env, kSortKeyElements, &count);
  const SortEntry *entries = SortTableEntries(kSortKeyElements);
  for (int32_t i = 0; i < count; ++i) {
    // Entities name key elements by id, and an id finds its lowest slot:
    // the key elements that share its id are written once, as that one.
    if (i > 0 && entries[i].key == entries[i - 1].key) continue;
    const auto slot = static_cast<uint32_t>(entries[i].value);
    // A key element without a name reads back as none; so does one whose
    // name holds nothing a text file can keep (a lone Ctrl-Z).
    if (!WritableName(k->name[slot])) continue;
    std::fprintf(stream, "%s (", EntityTypeKeyword(KIND_KEYELEMENT));
    std::fprintf(stream, "nam=%s", QuoteResourceText(k->name[slot]).c_str());
    std::fprintf(stream, "%c oid=%d", kSep, k->id[slot]);
    if (k->mmn[slot] != 0) std::fprintf(stream, "%c mmn=%d", kSep, k->mmn[slot]);
    if (k->mmx[slot] != 255) std::fprintf(stream, "%c mmx=%d", kSep, k->mmx[slot]);
    if (k->kcd[slot] != 1) std::fprintf(stream, "%c kcd=%d", kSep, k->kcd[slot]);
    if (k->kch[slot] != 0) std::fprintf(stream, "%c kch=%d", kSep, k->kch[slot]);
    std::fprintf(stream, ")%c\n", ';');
  }
  FreeSortTable(kSortKeyElements);
}

void WriteEntityTree(int32_t env, FILE *stream, Entno window) {
  WriteEntityAttributes(env, stream, window);
  const auto *w = RecOf<WindowRec>(env, window, KIND_WINDOW);
  if (w == nullptr) return;
  WriteControls(env, stream, window, w->firstControl);
  WritePropertySheets(env, stream, window);
  WritePanels(env, stream, window);
  WriteScrolledPanels(env, stream, window, window);
  WriteQVMenuAreas(env, stream, window);
  WriteChildWindows(env, stream, window);
  WriteBlockBrace(env, stream, window, 1);
}

void WriteEntityAttributes(int32_t env, FILE *stream, Entno slot) {
  const WgtRecord *hd = DbRecord(env, slot);
  if (hd == nullptr) {
    RecordError(env, 2, kUnit, __LINE__, slot);
    return;
  }
  WgtRes &res = ResIo().defaults;
  WriteCommonAttributes(env, stream, slot, &res);
  const EntType kind = DbKind(env, slot);
  if (KindWriter write = KindWriterOf(kind)) {
    write(Rec{env, stream, DbIsResed(env) != 0, hd, res});
  } else {
    // No values of its own are written; the record still ends, so that the
    // file reads on.
    RecordError(env, 4, kUnit, __LINE__, kind);
  }
  ReleaseWgtRes(&res);
  std::fprintf(stream, ")%c\n", ';');
}

void WriteCommonAttributes(int32_t env, FILE *stream, Entno slot, WgtRes *res) {
  const WgtRecord *hd = DbRecord(env, slot);
  const EntType kind = DbKind(env, slot);
  if (hd == nullptr || res == nullptr) return;
  GetDefaultWgtRes(static_cast<uint16_t>(kind), res);
  WriteEntityDefinition(env, slot);
  const bool resed = DbIsResed(env) != 0;
  const char *keyword = EntityTypeKeyword(kind);
  Indent(stream);
  std::fprintf(stream, "%s (", keyword != nullptr ? keyword : "");
  if (kind == KIND_PROPERTYPAGETAB) {
    std::fprintf(stream, "oid=%d", static_cast<int32_t>(hd->objectId));
  } else {
    // A name that holds nothing a text file can keep is written as no name,
    // which is how it reads back.
    if (WritableName(hd->name)) std::fprintf(stream, "nam=%s", QuoteResourceText(hd->name).c_str());
    else RecordError(env, 5, kUnit, __LINE__, kind);
    std::fprintf(stream, "%c oid=%d", kSep, static_cast<int32_t>(hd->objectId));
  }
  const int16_t height =
      kind == KIND_CHOICEBOX ? static_cast<int16_t>(KindRecord<ChoiceBoxRec>(const_cast<WgtRecord *>(hd))->listHeight)
                             : hd->box.h;
  Num(stream, "rbx", Width::kS16, hd->box.x, res->box.x);
  Num(stream, "rby", Width::kS16, hd->box.y, res->box.y);
  Num(stream, "rbw", Width::kS16, hd->box.w, res->box.w);
  Num(stream, "rbh", Width::kS16, height, res->box.h);
  Num(stream, "rsz", Width::kU16, hd->std.rzFlags, res->std.rzFlags);
  Num(stream, "fgc", Width::kU16, hd->std.fg, res->std.fg);
  Num(stream, "bgc", Width::kU16, hd->std.bg, res->std.bg);
  Num(stream, "fnt", Width::kU16, hd->std.font, res->std.font);
  Num(stream, "pen", Width::kU16, hd->std.pen, res->std.pen);
  Num(stream, "pat", Width::kU16, hd->std.pattern, res->std.pattern);
  if (hd->help != nullptr) {
    // As a signed number: the reader takes 32-bit numbers as signed, so a
    // key of 2^31 or more reads back only in this form.
    Num(stream, "hlk", Width::kU32, hd->help->helpKey, 0);
    Num(stream, "qhl", Width::kU16, hd->help->qhStringId, 0);
  }
  WriteStringAttr(stream, resed ? hd->std.resedCursor : hd->std.cursor, kDefaultCursor, "cur");
  if (kind != KIND_WINDOW)
    Num(stream, "vis", Width::kU16, resed ? hd->std.visEdited : hd->std.visibility, res->std.visibility);
  Num(stream, "ena", Width::kU16, hd->std.enabled, res->std.enabled);
}

void WriteEntityDefinition(int32_t env, Entno slot) {
  const WgtRecord *hd = DbRecord(env, slot);
  if (hd != nullptr && hd->name != nullptr) Define(hd->name, static_cast<int32_t>(hd->objectId));
}

void WriteDefinitionHeader(int32_t env, FILE *stream) {
  EntDB *db = DbEnv(env);
  const StringDB *s = db != nullptr ? db->strings : nullptr;
  if (s == nullptr || stream == nullptr) return;
  FILE *saved = ResIo().dfn;
  ResIo().dfn = stream;
  bool first = true;
  for (uint32_t b = 0; b <= s->highest && b < kStringBuckets; ++b)
    for (const StringRecord *r = s->buckets[b]; r != nullptr; r = r->next) {
      if (r->text == nullptr || r->name == nullptr || r->type == 4) continue;
      if (first) std::fprintf(stream, "\n/* User Defined Strings */\n");
      first = false;
      Define(r->name, r->id);
    }
  ResIo().dfn = saved;
}

void WriteBlockBrace(int32_t env, FILE *stream, Entno slot, int32_t close) {
  std::vector<Entno> &blocks = ResIo().blocks;
  if (close == 0) {
    if (IsBlockOpen(slot)) return;
    blocks.push_back(slot);
    Indent(stream);
    std::fprintf(stream, "{\n");
    ResIo().indent = static_cast<uint16_t>(ResIo().indent + kIndentStep);
    WriteTabTraversal(env, stream, slot);
    return;
  }
  if (blocks.empty() || blocks.back() != slot) return;
  blocks.pop_back();
  ResIo().indent = static_cast<uint16_t>(ResIo().indent - kIndentStep);
  Indent(stream);
  std::fprintf(stream, "}\n");
}

bool IsBlockOpen(Entno slot) {
  return std::find(ResIo().blocks.begin(), ResIo().blocks.end(), slot) != ResIo().blocks.end();
}

void WriteTabTraversal(int32_t env, FILE *stream, Entno slot) {
  const EntDB *db = DbEnv(env);
  if (db == nullptr || slot == 0 || slot > db->highest) return;
  const TabTraversal *order = GetTabTraversal(env, slot);
  if (order == nullptr || order->order == nullptr) return;
  std::vector<int32_t> ids;
  for (int32_t pos = 1; pos <= Array_GetLen(order->order); ++pos) {
    const auto *elem = reinterpret_cast<const TabElem *>(Array_GetElemAt(order->order, pos));
    if (elem == nullptr) continue;
    // An entry the file named but no entity answered keeps its id, so that
    // the order reads back as it was read.
    // An id 0 would end the list where it stands: such members are left out.
    uint32_t oid = 0;
    if (elem->slot == 0) oid = elem->oid;
    else if (const WgtRecord *member = DbRecord(env, static_cast<Entno>(elem->slot))) oid = member->objectId;
    if (oid != 0) ids.push_back(static_cast<int32_t>(oid));
  }
  // A list cannot be empty in a text file; an order without entries is the
  // list that a 0 ends at once, so that the reader attaches an empty order
  // and does not build one of its own.
  if (ids.empty()) ids.push_back(0);
  Indent(stream);
  std::fprintf(stream, "%s", EntityTypeKeyword(KIND_TABTRAVERSAL));
  std::fprintf(stream, " %ctrv=[", '(');
  for (size_t i = 0; i < ids.size(); ++i) {
    if (i > 0) std::fprintf(stream, "%c%c", kSep, ' ');
    std::fprintf(stream, "%d", ids[i]);
  }
  std::fprintf(stream, "]%c", ')');
  std::fprintf(stream, "%c\n", ';');
}

void WriteStringIdAttr(FILE *stream, int32_t id, const char *key) {
  if (id != 0) std::fprintf(stream, "%c %s=%d", kSep, key, id);
}

void WriteStringAttr(FILE *stream, const char *value, const char *def, const char *key) {
  if (value == nullptr) return;
  // Compared as they would read back: a text of nothing a text file can keep
  // (a lone Ctrl-Z) reads back as none, or as the empty default, so it is
  // left out like them.
  const std::string quoted = QuoteResourceText(value);
  if (quoted.size() <= 2 || quoted == QuoteResourceText(def)) return;
  std::fprintf(stream, "%c %s=%s", kSep, key, quoted.c_str());
}

int32_t WriteKeyElementList(int32_t env, FILE *stream, Array *slots) {
  if (slots == nullptr) return 0;
  std::vector<int32_t> ids;
  for (int32_t pos = 1; pos <= Array_GetLen(slots); ++pos) {
    const int32_t id = KeyElementId(env, static_cast<uint32_t>(Array_GetElemAt(slots, pos)));
    if (id != 0) ids.push_back(id);
  }
  if (ids.empty()) return -1;
  std::fprintf(stream, "%c kye=[%d", kSep, ids[0]);
  for (size_t i = 1; i < ids.size(); ++i) std::fprintf(stream, "%c %d", kSep, ids[i]);
  std::fprintf(stream, "]");
  return 0;
}

int32_t WriteColumnLists(int32_t env, FILE *stream, Array *scl, Array *cwd, Array *cjs) {
  if (scl == nullptr || cwd == nullptr) return 0;
  const int32_t n = Array_GetLen(scl);
  if (n == 0 || Array_GetLen(cwd) == 0 || cjs == nullptr || Array_GetLen(cjs) == 0 || Array_GetLen(cwd) != n ||
      Array_GetLen(cjs) != n) {
    RecordError(env, 16, kUnit, __LINE__, 0);
    return -1;
  }
  if (n == 1 && Array_GetElemAt(scl, 1) == 1 && Array_GetElemAt(cwd, 1) == 50 && Array_GetElemAt(cjs, 1) == 1)
    return 0;
  const struct {
    const char *key;
    Array *list;
  } lists[] = {{"scl", scl}, {"cwd", cwd}, {"cjs", cjs}};
  for (const auto &l : lists) {
    std::fprintf(stream, "%c %s=[%hu", kSep, l.key, static_cast<unsigned short>(Array_GetElemAt(l.list, 1)));
    for (int32_t pos = 2; pos <= n; ++pos)
      std::fprintf(stream, "%c %hu", kSep, static_cast<unsigned short>(Array_GetElemAt(l.list, pos)));
    std::fprintf(stream, "]");
  }
  return 0;
}

void AddBackupName(const char *path) {
  if (path != nullptr && IsBackedUp(path) == 0) ResIo().backedUp.emplace_back(path);
}

int32_t IsBackedUp(const char *path) {
  if (path == nullptr) return 0;
  return std::find(ResIo().backedUp.begin(), ResIo().backedUp.end(), path) != ResIo().backedUp.end() ? 1 : 0;
}

void FreeBackupList(void) {
  std::vector<std::string>().swap(ResIo().backedUp);
}
