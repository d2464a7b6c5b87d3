// The constant vocabulary of the resource files and the defaults every
// record starts from: the ResKeyword, EntTypeName and EntToken tables,
// GetDefaultWgtRes and the look-ups over the tables.
#include <cstdlib>
#include <cstring>

#include "pontal/db/aeutils.h"
#include "pontal/db/wgtres.h"
#include "pontal/uiheap.h"

const ResKeywordRow ResKeyword[kResKeywordCount] = {
    {"NAM", 1, 1, "nam="},
    {"OID", 2, 3, "oid="},
    {"RSZ", 3, 3, "rsz="},
    {"FGC", 4, 2, "fgc="},
    {"BGC", 5, 2, "bgc="},
    {"FNT", 6, 2, "fnt="},
    {"PEN", 7, 2, "pen="},
    {"PAT", 8, 2, "pat="},
    {"CUR", 9, 1, "cur="},
    {"VIS", 10, 2, "vis="},
    {"ENA", 11, 2, "ena="},
    {"RBX", 12, 2, "rbx="},
    {"RBY", 13, 2, "rby="},
    {"RBW", 14, 2, "rbw="},
    {"RBH", 15, 2, "rbh="},
    {"MNX", 16, 2, "mnx="},
    {"MNY", 17, 2, "mny="},
    {"LAB", 18, 2, "lab="},
    {"ICL", 19, 2, "icl="},
    {"MIT", 20, 2, "mit="},
    {"ICO", 21, 1, "ico="},
    {"STR", 22, 1, "str="},
    {"STV", 23, 1, "stv="},
    {"OPT", 24, 3, "opt="},
    {"DEC", 25, 2, "dec="},
    {"JUS", 26, 3, "jus="},
    {"HVF", 27, 3, "hvf="},
    {"HVO", 28, 3, "hvo="},
    {"WKX", 29, 2, "wkx="},
    {"WKY", 30, 2, "wky="},
    {"MOD", 31, 3, "mod="},
    {"MXL", 32, 3, "mxl="},
    {"ROW", 33, 2, "row="},
    {"COL", 34, 2, "col="},
    {"SEL", 35, 3, "sel="},
    {"CPN", 36, 2, "cpn="},
    {"HSL", 37, 2, "hsl="},
    {"HEX", 38, 2, "hex="},
    {"HEY", 39, 2, "hey="},
    {"KFB", 40, 2, "kfb="},
    {"SCL", 41, 4, "scl="},
    {"CWD", 42, 4, "cwd="},
    {"SRW", 43, 4, "srw="},
    {"RHT", 44, 2, "rht="},
    {"KYE", 45, 0, "kye="},
    {"MXE", 46, 3, "mxe="},
    {"SBC", 47, 3, "sbc="},
    {"ACC", 48, 3, "acc="},
    {"CKM", 49, 3, "ckm="},
    {"STY", 50, 3, "sty="},
    {"PRT", 51, 3, "prt="},
    {"TYP", 52, 3, "typ="},
    {"PAN", 53, 3, "pan="},
    {"AKC", 54, 3, "akc="},
    {"AKM", 55, 3, "akm="},
    {"ALB", 56, 2, "alb="},
    {"ACH", 57, 2, "ach="},
    {"MN1", 58, 3, "mn1="},
    {"MX1", 59, 3, "mx1="},
    {"SI1", 60, 3, "si1="},
    {"CI1", 61, 3, "ci1="},
    {"MN2", 62, 3, "mn2="},
    {"MX2", 63, 3, "mx2="},
    {"SI2", 64, 3, "si2="},
    {"CI2", 65, 3, "ci2="},
    {"MRT", 66, 3, "mrt="},
    {"VTP", 67, 2, "vtp="},
    {"UFL", 68, 3, "ufl="},
    {"CWN", 69, 2, "cwn="},
    {"HLK", 70, 5, "hlk="},
    {"QHL", 71, 2, "qhl="},
    {"COM", 72, 0, "com="},
    {"LB1", 73, 2, "lb1="},
    {"DFN", 74, 1, "dfn="},
    {"VAL", 75, 2, "val="},
    {"DPU", 76, 2, "dpu="},
    {"ARD", 77, 2, "ard="},
    {"LPR", 78, 2, "lpr="},
    {"DIT", 79, 2, "dit="},
    {"GAP", 80, 2, "gap="},
    {"LAY", 81, 2, "lay="},
    {"ITW", 82, 2, "itw="},
    {"POS", 83, 2, "pos="},
    {"FMT", 84, 2, "fmt="},
    {"FLD", 85, 2, "fld="},
    {"GID", 86, 2, "gid="},
    {"MID", 87, 2, "mid="},
    {"IID", 88, 2, "iid="},
    {"SMN", 89, 2, "smn="},
    {"SMX", 90, 2, "smx="},
    {"THS", 91, 2, "ths="},
    {"STP", 92, 2, "stp="},
    {"THC", 93, 2, "thc="},
    {"BDC", 94, 2, "bdc="},
    {"MMN", 95, 2, "mmn="},
    {"MMX", 96, 2, "mmx="},
    {"KCD", 97, 2, "kcd="},
    {"KCH", 98, 2, "kch="},
    {"LVN", 99, 2, "lvn="},
    {"INP", 100, 2, "inp="},
    {"MNV", 101, 2, "mnv="},
    {"ITV", 102, 2, "itv="},
    {"LB2", 103, 1, "lb2="},
    {"DFC", 104, 3, "dfc="},
    {"IC1", 105, 1, "ic1="},
    {"TRV", 106, 4, "trv="},
    {"SCW", 107, 3, "scw="},
    {"SCH", 108, 3, "sch="},
    {"CJS", 109, 4, "cjs="},
    {"GDX", 110, 2, "gdx="},
    {"GDY", 111, 2, "gdy="},
    {"LMD", 112, 1, "lmd="},
    {"HPB", 113, 3, "hpb="},
    {"LFM", 114, 2, "lfm="},
    {"GDA", 115, 2, "gda="},
};

const EntTypeNameRow EntTypeName[kEntTypeCount] = {
    {"RESFILE", 302},
    {"WINDOW", 210},
    {"PANEL", 211},
    {"SPANL", 212},
    {"PROPERTYSHEET", 222},
    {"PROPERTYPAGE", 223},
    {"PROPERTYPAGETAB", 224},
    {"QVMENUAREA", 213},
    {"QVSYSBLOCK", 221},
    {"QVFUNCTION", 214},
    {"QVMESSAGE", 220},
    {"QVBLOCK", 215},
    {"QVMENUGROUP", 216},
    {"QVLEVEL", 219},
    {"QVMENU", 217},
    {"QVMENUITEM", 218},
    {"TEXT_BUTTON", 226},
    {"TEXT_EDIT", 228},
    {"TEXT_AREA", 227},
    {"ICON_AREA", 234},
    {"LIST_BOX", 229},
    {"CHOICE_BOX", 232},
    {"MENU_ROOT", 231},
    {"MENU_ITEM", 236},
    {"MENU_SEPARATOR", 237},
    {"DRAW_AREA", 235},
    {"PU_MENU", 238},
    {"TREE_VIEW", 239},
    {"SPLITTER", 240},
    {"DOCK_SERVER", 241},
    {"TOOL_BAR", 242},
    {"SLIDER", 233},
    {"SCROLL_BAR", 230},
    {"KEY_ELEMENT", 300},
    {"TAB_TRAVERSAL", 301},
};

// The binary tokens, in token order; DOCKSERVER and TOOLBAR are spelled
// without the underscore of their text keywords.
const EntTokenRow EntToken[kEntTypeCount] = {
    {"WINDOW", 600},
    {"PANEL", 601},
    {"SPANL", 602},
    {"QVMENUAREA", 603},
    {"QVFUNCTION", 604},
    {"QVBLOCK", 605},
    {"QVMENUGROUP", 606},
    {"QVMENU", 607},
    {"QVMENUITEM", 608},
    {"QVLEVEL", 609},
    {"QVMESSAGE", 610},
    {"TEXT_BUTTON", 611},
    {"TEXT_AREA", 612},
    {"TEXT_EDIT", 613},
    {"LIST_BOX", 614},
    {"SCROLL_BAR", 615},
    {"MENU_ROOT", 616},
    {"CHOICE_BOX", 617},
    {"SLIDER", 618},
    {"ICON_AREA", 619},
    {"DRAW_AREA", 620},
    {"MENU_ITEM", 621},
    {"MENU_SEPARATOR", 622},
    {"QVSYSBLOCK", 623},
    {"PROPERTYSHEET", 624},
    {"PROPERTYPAGE", 625},
    {"PROPERTYPAGETAB", 626},
    {"RESFILE", 627},
    {"PU_MENU", 628},
    {"TREE_VIEW", 629},
    {"SPLITTER", 630},
    {"DOCKSERVER", 631},
    {"TOOLBAR", 632},
    {"KEY_ELEMENT", 650},
    {"TAB_TRAVERSAL", 651},
};

namespace {

TravEntry g_trv_table[kTravTableSize];

// Defaults of a kind beyond its StdEnv; every other field stays 0.
void SetKindDefaults(uint16_t kind, WgtRes *res) {
  auto box = [res](int16_t w, int16_t h) {
    res->box.w = w;
    res->box.h = h;
  };
  switch (kind) {
    case KIND_WINDOW:
      box(200, 200);
      res->mnx = 100;
      res->mny = 100;
      res->gdx = 1;
      res->gdy = 1;
      res->dec = 63;
      break;
    case KIND_PANEL:
    case KIND_SPANL: box(200, 200); break;
    case KIND_QVMENUAREA:
      box(200, 200);
      res->itw = 10;
      res->gap = 5;
      break;
    case KIND_QVMENU: res->dit = -1; break;
    case KIND_TEXTBUTTON: box(16, 16); break;
    case KIND_TEXTAREA: box(16, 32); break;
    case KIND_TEXTEDIT: box(64, 22); break;
    case KIND_LISTBOX:
      box(64, 64);
      res->col = 1;
      res->cpn = 2;
      break;
    case KIND_CHOICEBOX:
      box(32, 64);
      res->vtp = 1;
      res->smx = 100;
      res->stp = 1;
      break;
    case KIND_SLIDER:
      box(32, 32);
      res->mn1 = 0;
      res->mx1 = 100;
      res->si1 = 10;
      res->ci1 = 1;
      break;
    case KIND_ICONAREA:
    case KIND_DRAWAREA:
    case KIND_PUMENU:
    case KIND_TREEVIEW:
    case KIND_SPLITTER:
    case KIND_DOCKSERVER:
    case KIND_TOOLBAR: box(16, 16); break;
    case KIND_KEYELEMENT:
      res->mmx = 255;
      res->kcd = 1;
      break;
    default: break;
  }
}

}  // namespace

TravEntry *ResTravTable() { return g_trv_table; }

void GetDefaultWgtRes(uint16_t kind, WgtRes *res) {
  if (res == nullptr) return;
  std::memset(static_cast<void *>(res), 0, sizeof *res);
  res->trv = g_trv_table;
  g_trv_table[0] = TravEntry{0, 0};
  StdEnv std{};
  GetDefaultStdEnv(kind, &std);
  res->std.rzFlags = std.rzFlags;
  res->std.fg = std.fg;
  res->std.bg = std.bg;
  res->std.font = std.font;
  res->std.pen = std.pen;
  res->std.pattern = std.pattern;
  res->std.cursor = std.cursor;
  res->std.visibility = std.visibility;
  res->std.enabled = std.enabled;
  SetKindDefaults(kind, res);
}

void ReleaseWgtRes(WgtRes *res) {
  if (res == nullptr) return;
  UI_HeapFree(res->std.cursor);
  UI_HeapFree(res->std.resedCursor);
  res->std.cursor = nullptr;
  res->std.resedCursor = nullptr;
}

int16_t LookupEntityTypeByName(const char *keyword) {
  if (keyword == nullptr) return 0;
  for (const EntTypeNameRow &row : EntTypeName)
    if (std::strcmp(row.keyword, keyword) == 0) return row.kind;
  return 0;
}

const char *EntityTypeKeyword(int32_t kind) {
  for (const EntTypeNameRow &row : EntTypeName)
    if (row.kind == kind) return row.keyword;
  return nullptr;
}

const char *EntityKeyword(int32_t env, Entno slot) {
  EntDB *db = DbEnv(env);
  if (db == nullptr || slot == 0 || slot > db->highest) return nullptr;
  return EntityTypeKeyword(DbKind(env, slot));
}

int32_t LookupKeywordByName(const char *name, int32_t *value_kind) {
  if (value_kind != nullptr) *value_kind = kValSigned16;
  if (name == nullptr) return -1;
  for (const ResKeywordRow &row : ResKeyword) {
    if (std::strcmp(row.name, name) == 0) {
      if (value_kind != nullptr) *value_kind = row.kind;
      return row.code;
    }
  }
  return -1;
}

const char *LookupKeywordByCode(int32_t code, int32_t *value_kind) {
  // Binary files may carry codes up to 200; the rows end at 115.
  if (code < 1 || code > kResKeywordCount) return nullptr;
  const ResKeywordRow &row = ResKeyword[code - 1];
  if (value_kind != nullptr) *value_kind = row.kind;
  return row.key;
}

int16_t TokenToEntityType(int32_t token) {
  // 627 is the RESFILE record, which the binary reader handles itself.
  if (token >= 600 && token <= 610) return static_cast<int16_t>(KIND_WINDOW + (token - 600));
  if (token >= 611 && token <= 622) return static_cast<int16_t>(KIND_TEXTBUTTON + (token - 611));
  if (token == 623) return KIND_QVSYSBLOCK;
  if (token >= 624 && token <= 626) return static_cast<int16_t>(KIND_PROPERTYSHEET + (token - 624));
  if (token >= 628 && token <= 632) return static_cast<int16_t>(KIND_PUMENU + (token - 628));
  if (token == 650) return KIND_KEYELEMENT;
  if (token == 651) return KIND_TABTRAVERSAL;
  return 0;
}
