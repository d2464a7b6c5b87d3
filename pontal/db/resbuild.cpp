// Building entities from resource records, shared by the text and binary
// readers: ApplyParsedAttributes stores one value into a WgtRes,
// BuildParsedEntity hands the record to its kind's DbAdd function (or fills a
// key element, tab order or the resource file's own values), and the block
// rules keep the nesting stack of at most 20 open blocks.
//
// Every copy into a WgtRes is bounded by its field: names and icon names
// keep 255 characters, str 1023, lmd 15; lists keep 127 numbers (the 128th
// entry stays the 0 that ends them) and a trv list 9999. What does not fit
// is dropped and recorded as error 15, like a list longer than a reader
// collects.
#include "pontal/db/resbuild.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "pontal/db/aeutils.h"
#include "pontal/db/dbnative.h"
#include "pontal/db/errordb.h"
#include "pontal/db/kyeltdb.h"
#include "pontal/db/resio.h"
#include "pontal/db/rfiledb.h"
#include "pontal/db/sets.h"
#include "pontal/db/statedb.h"
#include "pontal/db/travers.h"
#include "pontal/db/wgtfuncs.h"
#include "pontal/db/wgtutil.h"
#include "pontal/uiapi.h"

namespace {

const char kUnit[] = "dbgen";

// A value that does not fit its WgtRes field: the rest is dropped.
void ReportDropped(int32_t env) {
  RecordError(env, 15, kUnit, __LINE__, 0);
}

void CopyText(int32_t env, char *field, size_t size, const char *text) {
  if (text == nullptr) text = "";
  size_t n = std::strlen(text);
  if (n >= size) {
    n = size - 1;
    ReportDropped(env);
  }
  std::memcpy(field, text, n);
  field[n] = '\0';
}

// Copies a list into a 128-entry WgtRes array; the last entry stays 0.
void CopyList(int32_t env, uint32_t *field, const int32_t *list, int32_t count) {
  std::memset(field, 0, sizeof(uint32_t) * kResListSize);
  if (count > kResListSize - 1) {
    count = kResListSize - 1;
    ReportDropped(env);
  }
  for (int32_t i = 0; i < count; ++i) field[i] = static_cast<uint32_t>(list[i]);
}

StringRecord *LabelOf(int32_t env, int32_t id) {
  if (id == 0) return nullptr;
  char scratch[kResStrSize];
  return LookupStringById(env, ResIo().currentRfid, id, scratch, sizeof scratch);
}

char *HeapCopy(const char *text) {
  size_t n = std::strlen(text);
  char *copy = static_cast<char *>(UI_HeapAlloc(n + 1));
  if (copy != nullptr) std::memcpy(copy, text, n + 1);
  return copy;
}

bool IsTabKind(int32_t kind) {
  switch (kind) {
    case KIND_WINDOW:
    case KIND_PANEL:
    case KIND_SPANL:
    case KIND_QVMENUAREA:
    case KIND_QVMENUITEM:
    case KIND_PROPERTYSHEET:
    case KIND_PROPERTYPAGE:
    case KIND_TEXTBUTTON:
    case KIND_TEXTEDIT:
    case KIND_LISTBOX:
    case KIND_SCROLLBAR:
    case KIND_CHOICEBOX:
    case KIND_SLIDER: return true;
    default: return false;
  }
}

}  // namespace

uint32_t UIP_GetCurrentResFileId(void) {
  return ResIo().currentRfid;
}
void UIP_SetCurrentResFileId(uint32_t rfid) {
  ResIo().currentRfid = rfid;
}
void ResResetNesting(void) {
  ResIo().depth = 0;
}
int32_t ResNestingDepth(void) {
  return ResIo().depth;
}
void ResResetScaling(void) {
  ResIo().scaling = {};
}

Array *ListToArray(const uint32_t *list) {
  if (list == nullptr || list[0] == 0) return nullptr;
  Array *array = Array_New(nullptr);
  if (array == nullptr) return nullptr;
  for (int i = 0; i < kResListSize && list[i] != 0; ++i) Array_Add(array, 0, list[i]);
  return array;
}

int32_t ScaleDesignCoordinate(int32_t env, int32_t value, int32_t horizontal) {
  int32_t mode = UI_uiapi_GetAutoScale();
  if (mode == 0) return value;
  auto &scaling = ResIo().scaling;
  if (!scaling.computed) {
    int32_t dw = 0, dh = 0;
    const char *devres = std::getenv("QV_APPLDEVRES");
    if (devres == nullptr || std::sscanf(devres, "%d,%d\n", &dw, &dh) != 2 || dw == 0 || dh == 0) {
      dw = 0;
      dh = 0;
      EntDB *db = DbEnv(env);
      ResFileDB *rf = db != nullptr ? db->resfiles : nullptr;
      const uint32_t id = ResIo().currentRfid;
      if (rf != nullptr && id >= 1 && id < rf->capacity && rf->scw[id] != 0 && rf->sch[id] != 0) {
        dw = rf->scw[id];
        dh = rf->sch[id];
      } else {
        dw = 1024;
        dh = 768;
      }
    }
    int32_t sw = 0, sh = 0;
    DbBackEnd().UIP_win32_GetScreenSize(&sw, &sh);
    if (sw <= 0 || sh <= 0) {
      sw = dw;
      sh = dh;
    }
    if (mode == 2 && sw > dw && sh > dh) {
      scaling.x = 1.0f;
      scaling.y = 1.0f;
    } else {
      float design_aspect = static_cast<float>(dw) / static_cast<float>(dh);
      float screen_aspect = static_cast<float>(sw) / static_cast<float>(sh);
      float ratio = screen_aspect / design_aspect;
      scaling.x = (static_cast<float>(sw) / static_cast<float>(dw)) * ratio;
      scaling.y = (static_cast<float>(sh) / static_cast<float>(dh)) * ratio;
    }
    scaling.computed = true;
  }
  double factor = horizontal != 0 ? scaling.x : scaling.y;
  double scaled = static_cast<double>(value) * factor + 0.5;
  if (scaled > 2147483647.0) return 2147483647;
  if (scaled < -2147483648.0) return -2147483647 - 1;
  return static_cast<int32_t>(scaled);
}

void ApplyParsedAttributes(int32_t env, int16_t kind, int32_t code, const char *text, int32_t number,
                           const int32_t *list, int32_t count, WgtRes *res) {
  if (res == nullptr) return;
  if (text == nullptr) text = "";
  const bool resed = env == 2;
  const auto u16 = static_cast<uint16_t>(number);
  const auto low16 = static_cast<uint32_t>(number) & 0xFFFFu;
  switch (code) {
    case 1:
      CopyText(env, res->name, sizeof res->name, text);
      break;
    case 2: res->oid = number; break;
    case 3: res->std.rzFlags = u16; break;
    case 4: res->std.fg = u16; break;
    case 5: res->std.bg = u16; break;
    case 6: res->std.font = u16; break;
    case 7: res->std.pen = u16; break;
    case 8: res->std.pattern = u16; break;
    case 9:
      UI_HeapFree(res->std.cursor);
      UI_HeapFree(res->std.resedCursor);
      res->std.cursor = nullptr;
      res->std.resedCursor = nullptr;
      if (*text != '\0') {
        res->std.cursor = HeapCopy(text);
        res->std.resedCursor = HeapCopy(text);
      }
      break;
    case 10:
      if (resed) {
        res->std.visibility = 0;
        res->std.visEdited = u16;
      } else {
        res->std.visibility = u16;
      }
      break;
    case 11: res->std.enabled = u16; break;
    case 12: res->box.x = static_cast<int16_t>(ScaleDesignCoordinate(env, number, 1)); break;
    case 13: res->box.y = static_cast<int16_t>(ScaleDesignCoordinate(env, number, 0)); break;
    case 14: res->box.w = static_cast<int16_t>(ScaleDesignCoordinate(env, number, 1)); break;
    case 15: res->box.h = static_cast<int16_t>(ScaleDesignCoordinate(env, number, 0)); break;
    case 16: res->mnx = static_cast<int16_t>(ScaleDesignCoordinate(env, number, 1)); break;
    case 17: res->mny = static_cast<int16_t>(ScaleDesignCoordinate(env, number, 0)); break;
    case 18:
    case 73:
      res->label = nullptr;
      res->string_id = static_cast<uint32_t>(number);
      res->label = LabelOf(env, number);
      break;
    case 19:
      res->icon_label = nullptr;
      res->string_id = static_cast<uint32_t>(number);
      res->icon_label = LabelOf(env, number);
      break;
    case 20: res->mit = number; break;
    case 21:
      CopyText(env, res->ico, sizeof res->ico, text);
      break;
    case 22:
    case 23:
      CopyText(env, res->str, sizeof res->str, text);
      break;
    case 24:
      if (resed && kind == KIND_TEXTEDIT) {
        res->opt = static_cast<uint16_t>(u16 | 2u);
        res->opt_ed = u16;
      } else {
        res->opt = u16;
      }
      break;
    case 25: res->dec = number; break;
    case 26: res->jus = u16; break;
    case 27: res->hvf = u16; break;
    case 28: res->hvo = u16; break;
    case 29: res->wkx = u16; break;
    case 30: res->wky = u16; break;
    case 31:
      if (resed && kind == KIND_WINDOW) {
        res->mod = 0;
        res->mod_ed = u16;
      } else {
        res->mod = u16;
      }
      break;
    case 32: res->mxl = u16; break;
    case 33: res->row = u16; break;
    case 34: res->col = u16; break;
    case 35: res->sel = u16; break;
    case 36: res->cpn = number; break;
    case 37: res->hsl = number; break;
    case 38: res->hex = static_cast<int16_t>(ScaleDesignCoordinate(env, number, 1)); break;
    case 39: res->hey = static_cast<int16_t>(ScaleDesignCoordinate(env, number, 0)); break;
    case 40: res->kfb = number; break;
    case 41:
      CopyList(env, res->scl, list, count);
      break;
    case 42:
      CopyList(env, res->cwd, list, count);
      break;
    case 43:
      CopyList(env, res->srw, list, count);
      break;
    case 44: res->rht = number; break;
    case 45:
      if (kind == KIND_TEXTBUTTON) {
        std::memset(res->kye, 0, sizeof res->kye);
        if (count > kResListSize - 1) {
          count = kResListSize - 1;
          ReportDropped(env);
        }
        for (int32_t i = 0; i < count; ++i) res->kye[i] = LookupKyEltById(env, ResIo().currentRfid, list[i]);
      } else if (kind == KIND_MENUITEM && count > 0) {
        res->kye[0] = LookupKyEltById(env, ResIo().currentRfid, list[0]);
      }
      break;
    case 46: res->mxe = u16; break;
    case 47: res->sbc = u16; break;
    case 48: res->acc = u16; break;
    case 49: res->ckm = u16; break;
    case 50: res->sty = u16; break;
    case 51: res->prt = u16; break;
    case 52:
    case 66: res->typ = u16; break;
    case 53: res->pan = u16; break;
    case 54: res->akc = u16; break;
    case 55: res->akm = u16; break;
    case 56:
      res->alb = nullptr;
      res->string_id = static_cast<uint32_t>(number);
      res->alb = LabelOf(env, number);
      break;
    case 57:
      res->ach = nullptr;
      res->string_id = static_cast<uint32_t>(number);
      res->ach = LabelOf(env, number);
      break;
    case 58: res->mn1 = low16; break;
    case 59: res->mx1 = low16; break;
    case 60: res->si1 = low16; break;
    case 61: res->ci1 = low16; break;
    case 67: res->vtp = number; break;
    case 68:
      if (resed && kind == KIND_WINDOW) {
        res->ufl = 0;
        res->ufl_ed = low16;
      } else {
        res->ufl = low16;
      }
      break;
    case 69: res->cwn = number; break;
    case 70: res->hlk = number; break;
    case 71: res->qhl = number; break;
    case 72:
      if (kind == KIND_QVFUNC) {
        res->comment = nullptr;
        res->comment = LabelOf(env, number);
      } else {
        CopyText(env, res->com, sizeof res->com, text);
      }
      break;
    case 74:
      CopyText(env, res->dfn, sizeof res->dfn, text);
      break;
    case 75: res->val = number; break;
    case 76: res->dpu = number; break;
    case 77: res->ard = number; break;
    case 78: res->lpr = number; break;
    case 79: res->dit = number; break;
    case 80: res->gap = number; break;
    case 81: res->lay = static_cast<uint8_t>(number); break;
    case 82: res->itw = number; break;
    case 83: res->pos = number; break;
    case 84: res->fmt = number; break;
    case 85: res->fld = number; break;
    case 86: res->gid = number; break;
    case 87: res->mid = number; break;
    case 88: res->iid = number; break;
    case 89: res->smn = number; break;
    case 90: res->smx = number; break;
    case 91: res->ths = number; break;
    case 92: res->stp = number; break;
    case 93: res->thc = number; break;
    case 94: res->bdc = number; break;
    case 95: res->mmn = number; break;
    case 96: res->mmx = number; break;
    case 97: res->kcd = number; break;
    case 98: res->kch = number; break;
    case 101: res->mnv = number; break;
    case 102: res->itv = number; break;
    case 104: res->dfc = number; break;
    case 105:
      CopyText(env, res->ic1, sizeof res->ic1, text);
      break;
    case 106: {
      if (count > kTravTableSize - 1) {
        count = kTravTableSize - 1;
        ReportDropped(env);
      }
      for (int32_t i = 0; i < count; ++i) res->trv[i] = TravEntry{0, static_cast<uint32_t>(list[i])};
      res->trv[count] = TravEntry{0, 0};
      break;
    }
    case 107: res->scw = u16; break;
    case 108: res->sch = u16; break;
    case 109:
      CopyList(env, res->cjs, list, count);
      break;
    case 110: res->gdx = number; break;
    case 111: res->gdy = number; break;
    case 112:
      CopyText(env, res->lmd, sizeof res->lmd, text);
      break;
    case 113: res->hpb = number; break;
    case 114: res->lfm = number; break;
    case 115: res->gda = number; break;
    default: break;  // keys without a rule, unknown keys among them
  }
}

namespace {

// The set a block opens for its list box, choice box, menu root or menu
// item; 0 when none can be made (the block then stacks 0).
Entno MakeBlockSet(int32_t env, ResBlockState &state, Entno entity, EntType kind) {
  WgtRecord *hd = DbRecord(env, entity);
  if (hd == nullptr) return 0;
  StdEnv std{};
  GetDefaultStdEnv(KIND_SET, &std);
  char name[DB_NAME_MAX] = "";
  Entno set = 0;
  switch (kind) {
    case KIND_LISTBOX:
    case KIND_CHOICEBOX:
      GetNewWgtName(env, KIND_SET, entity, name);
      set = DbAddSet(env, state.window, &std, name, entity, 0, 0, 2);
      break;
    case KIND_MENUROOT: {
      GetNewWgtName(env, KIND_SET, entity, name);
      const uint16_t set_kind = KindRecord<MenuRootRec>(hd)->type == 0 ? 1 : 2;
      set = DbAddSet(env, state.window, &std, name, entity, 0, 0, set_kind);
      break;
    }
    case KIND_MENUITEM: {
      // The owner is the menu root opened last; an item block before any
      // menu root block takes the owner of the set that holds the item.
      Entno owner = state.menu_root;
      if (owner == 0) {
        if (WgtRecord *holder = DbRecordOf(env, state.parent, KIND_SET)) owner = KindRecord<SetRec>(holder)->owner;
      }
      GetNewWgtName(env, KIND_SET, state.parent, name);
      set = DbAddSet(env, state.window, &std, name, owner, state.parent, entity, 2);
      break;
    }
    default: return 0;
  }
  if (set == 0) return 0;
  // The set was logged after the entity: re-read its record.
  hd = DbRecord(env, entity);
  DbRecord(env, set)->resFileId = hd->resFileId;
  switch (kind) {
    case KIND_LISTBOX: KindRecord<ListBoxRec>(hd)->set = set; break;
    case KIND_CHOICEBOX: KindRecord<ChoiceBoxRec>(hd)->set = set; break;
    case KIND_MENUROOT: KindRecord<MenuRootRec>(hd)->set = set; break;
    default: KindRecord<MenuItemRec>(hd)->submenuSet = set; break;
  }
  return set;
}

}  // namespace

void ResOpenBlock(int32_t env, ResBlockState &state) {
  Entno entity = state.last;
  Entno pushed = entity;
  EntType kind = DbKind(env, entity);
  if (kind == KIND_MENUROOT) state.menu_root = entity;
  if (kind == KIND_LISTBOX || kind == KIND_CHOICEBOX || kind == KIND_MENUROOT || kind == KIND_MENUITEM)
    pushed = MakeBlockSet(env, state, entity, kind);
  ResIoState &io = ResIo();
  if (io.depth < kMaxNesting) io.nest[io.depth++] = pushed;
  if (io.depth > 0) {
    state.parent = io.nest[io.depth - 1];
    if (DbKind(env, state.parent) == KIND_WINDOW) state.window = state.parent;
  }
}

void ResCloseBlock(int32_t env, ResBlockState &state) {
  ResIoState &io = ResIo();
  if (io.depth > 0) --io.depth;
  state.parent = io.depth > 0 ? io.nest[io.depth - 1] : 0;
  // The window is the innermost one still open: a child window's block
  // inside a scrolled panel's block must not leave the panel's later
  // entries to the child window.
  state.window = 0;
  for (int32_t level = io.depth; level > 0; --level) {
    if (DbKind(env, io.nest[level - 1]) == KIND_WINDOW) {
      state.window = io.nest[level - 1];
      break;
    }
  }
}

namespace {

// Makes the entity of one kind from its record (the kind's DbAdd function
// with the record's values); 0 when none was made. The standard environment
// is the record's own.
using KindBuilder = Entno (*)(int32_t env, WgtRes *r, Entno parent, Entno window);

const ResBox *BoxOf(const WgtRes *r) {
  return &r->box;
}
// Array lists (null when empty) are taken over by the record function.
Array *ArrayOf(const uint32_t *list) {
  return ListToArray(list);
}

Entno BuildWindow(int32_t env, WgtRes *r, Entno parent, Entno) {
  const int16_t extent[2] = {r->mnx, r->mny};
  const uint32_t grid[3] = {static_cast<uint32_t>(r->gda), static_cast<uint32_t>(r->gdx), static_cast<uint32_t>(r->gdy)};
  // The record function keeps the resource editor's values apart itself:
  // it is handed the file's mode and user flags.
  const bool resed = env == 2;
  return DbAddWindow(env, parent, BoxOf(r), r->name, r->label, static_cast<uint32_t>(r->dec),
                     resed ? r->mod_ed : r->mod, extent, grid, r->opt, static_cast<uint16_t>(r->cwn), r->ico,
                     static_cast<uint16_t>(resed ? r->ufl_ed : r->ufl), &r->std);
}

Entno BuildPanel(int32_t env, WgtRes *r, Entno parent, Entno window) {
  return DbAddPanel(env, window, parent, BoxOf(r), r->name, r->label, static_cast<uint8_t>(r->mod), r->jus, 0,
                    &r->std);
}

Entno BuildSPanl(int32_t env, WgtRes *r, Entno parent, Entno window) {
  const int16_t work[2] = {static_cast<int16_t>(r->wkx), static_cast<int16_t>(r->wky)};
  return DbAddSPanl(env, window, parent, BoxOf(r), r->name, r->hvf, work, 0, &r->std);
}

Entno BuildQVMenuArea(int32_t env, WgtRes *r, Entno parent, Entno window) {
  return DbAddQVMenuArea(env, window, parent, BoxOf(r), r->name, r->lay, static_cast<uint8_t>(r->mod),
                         static_cast<uint32_t>(r->itw), static_cast<uint32_t>(r->gap), 0, &r->std);
}

Entno BuildQVFunc(int32_t env, WgtRes *r, Entno parent, Entno window) {
  return DbAddQVFunc(env, window, parent, r->name, r->label, r->comment, r->ico, r->ic1, 0, &r->std);
}

Entno BuildQVBlock(int32_t env, WgtRes *r, Entno parent, Entno window) {
  return DbAddQVBlock(env, window, parent, r->name, r->com, r->dfn, 0, &r->std);
}

Entno BuildQVMenuGroup(int32_t env, WgtRes *r, Entno parent, Entno window) {
  return DbAddQVMenuGroup(env, window, parent, r->name, r->com, static_cast<uint32_t>(r->dpu), 0, &r->std);
}

Entno BuildQVMenu(int32_t env, WgtRes *r, Entno parent, Entno window) {
  return DbAddQVMenu(env, window, parent, r->name, r->com, static_cast<uint32_t>(r->ard),
                     static_cast<uint32_t>(r->val), r->typ, static_cast<uint32_t>(r->lpr),
                     static_cast<uint32_t>(r->dit), 0, &r->std);
}

Entno BuildQVLevel(int32_t env, WgtRes *r, Entno parent, Entno window) {
  return DbAddQVLevel(env, window, parent, r->name, static_cast<uint32_t>(r->gid), static_cast<uint32_t>(r->mid),
                      static_cast<uint32_t>(r->iid), static_cast<uint32_t>(r->mnv), static_cast<uint32_t>(r->itv),
                      0, &r->std);
}

Entno BuildQVMenuItem(int32_t env, WgtRes *r, Entno parent, Entno window) {
  Entno made = DbAddQVMenuItem(env, window, parent, r->name, r->label, static_cast<uint32_t>(r->val), 0, &r->std);
  // A record the item's parent does not take is a level of the same values.
  return made != 0 ? made : BuildQVLevel(env, r, parent, window);
}

Entno BuildQVMessage(int32_t env, WgtRes *r, Entno parent, Entno window) {
  return DbAddQVMessage(env, window, parent, r->name, r->label, static_cast<uint32_t>(r->pos),
                        static_cast<uint32_t>(r->fmt), static_cast<uint32_t>(r->fld), r->typ, 0, &r->std);
}

Entno BuildQVSysBlock(int32_t env, WgtRes *r, Entno parent, Entno window) {
  return DbAddQVSysBlock(env, window, parent, r->name, 0, &r->std);
}

Entno BuildPropertySheet(int32_t env, WgtRes *r, Entno parent, Entno window) {
  return DbAddPropertySheet(env, window, parent, BoxOf(r), r->name, 0, &r->std);
}

Entno BuildPropertyPage(int32_t env, WgtRes *r, Entno parent, Entno window) {
  return DbAddPropertyPage(env, window, parent, BoxOf(r), r->name, 0, 0, &r->std);
}

Entno BuildPropertyPageTab(int32_t env, WgtRes *r, Entno parent, Entno window) {
  // A tab record stands in its page's block; the tab belongs to the sheet.
  const WgtRecord *page = DbRecord(env, parent);
  const Entno sheet = page != nullptr ? page->parent : 0;
  return DbAddPropertyPageTab(env, window, sheet, BoxOf(r), nullptr, r->ico, parent, r->label, r->jus, 0, 0,
                              &r->std);
}

Entno BuildTextButton(int32_t env, WgtRes *r, Entno parent, Entno window) {
  return DbAddTextButton(env, window, parent, BoxOf(r), r->name, r->label, r->ico, r->mod, ArrayOf(r->kye),
                         static_cast<uint32_t>(r->dfc), static_cast<uint32_t>(r->hpb), &r->std);
}

Entno BuildTextArea(int32_t env, WgtRes *r, Entno parent, Entno window) {
  return DbAddTextArea(env, window, parent, BoxOf(r), r->name, r->label, r->jus, &r->std);
}

Entno BuildTextEdit(int32_t env, WgtRes *r, Entno parent, Entno window) {
  Entno made = DbAddTextEdit(env, window, parent, BoxOf(r), r->name, r->str, r->hvf, r->opt, r->mxl, r->jus,
                             r->ufl, &r->std);
  if (made != 0 && env == 2) {
    if (WgtRecord *hd = DbRecordOf(env, made, KIND_TEXTEDIT))
      KindRecord<TextEditRec>(hd)->optionsAsEdited = static_cast<uint16_t>(r->opt_ed);
  }
  return made;
}

Entno BuildListBox(int32_t env, WgtRes *r, Entno parent, Entno window) {
  // Columns without justifications are justified 1 each.
  if (r->cwd[0] != 0 && r->cjs[0] == 0) {
    for (int i = 0; i < kResListSize && r->cwd[i] != 0; ++i) r->cjs[i] = 1;
  }
  const int16_t extent[2] = {r->hex, r->hey};
  return DbAddListBox(env, window, parent, BoxOf(r), r->name, 0, r->typ, r->row, r->col, r->hvf, r->sel,
                      static_cast<uint32_t>(r->cpn), static_cast<uint32_t>(r->hsl),
                      static_cast<uint32_t>(r->kfb), extent, ArrayOf(r->scl), ArrayOf(r->cwd),
                      ArrayOf(r->cjs), static_cast<uint32_t>(r->rht), r->ufl, &r->std);
}

Entno BuildScrollBar(int32_t env, WgtRes *r, Entno parent, Entno window) {
  return DbAddScrollBar(env, window, parent, BoxOf(r), r->name, static_cast<uint32_t>(r->smn),
                        static_cast<uint32_t>(r->smx), static_cast<uint32_t>(r->ths),
                        static_cast<uint32_t>(r->stp), static_cast<uint32_t>(r->thc),
                        static_cast<uint32_t>(r->bdc), &r->std);
}

Entno BuildMenuRoot(int32_t env, WgtRes *r, Entno parent, Entno window) {
  return DbAddMenuRoot(env, window, parent, r->name, r->typ, 0, &r->std);
}

Entno BuildChoiceBox(int32_t env, WgtRes *r, Entno parent, Entno window) {
  return DbAddChoiceBox(env, window, parent, BoxOf(r), r->name, r->str, r->sbc, 0, r->mxe, r->mxl, r->ufl,
                        r->typ, static_cast<uint32_t>(r->smn), static_cast<uint32_t>(r->smx),
                        static_cast<uint32_t>(r->val), static_cast<uint32_t>(r->stp), &r->std);
}

Entno BuildSlider(int32_t env, WgtRes *r, Entno parent, Entno window) {
  const uint32_t range[4] = {r->mn1, r->mx1, r->si1, r->ci1};
  return DbAddSlider(env, window, parent, BoxOf(r), r->name, r->hvo, r->opt, static_cast<uint32_t>(r->thc),
                     range, &r->std);
}

Entno BuildIconArea(int32_t env, WgtRes *r, Entno parent, Entno window) {
  return DbAddIconArea(env, window, parent, BoxOf(r), r->name, r->ico, 0, &r->std);
}

Entno BuildDrawArea(int32_t env, WgtRes *r, Entno parent, Entno window) {
  return DbAddDrawArea(env, window, parent, BoxOf(r), r->name, &r->std);
}

Entno BuildMenuItem(int32_t env, WgtRes *r, Entno parent, Entno window) {
  return DbAddMenuItem(env, window, parent, r->name, 0, r->label, r->acc, r->ckm, 0,
                       static_cast<uint16_t>(r->kye[0]), r->akc, r->akm, r->alb, r->ach, r->ico, &r->std);
}

Entno BuildMSep(int32_t env, WgtRes *r, Entno parent, Entno window) {
  return DbAddMSep(env, window, parent, r->name, 0, r->sty, &r->std);
}

template <Entno (*Add)(int32_t, Entno, Entno, const ResBox *, const char *, const StdEnv *)>
Entno BuildPlain(int32_t env, WgtRes *r, Entno parent, Entno window) {
  return Add(env, window, parent, BoxOf(r), r->name, &r->std);
}

// The builders of the entity kinds 210 .. 242, indexed by kind - 210; the
// property-page shift buttons (225) are made by their sheet, never read.
constexpr KindBuilder kBuilders[KIND_TOOLBAR - KIND_WINDOW + 1] = {
    BuildWindow,                  // 210
    BuildPanel,                   // 211
    BuildSPanl,                   // 212
    BuildQVMenuArea,              // 213
    BuildQVFunc,                  // 214
    BuildQVBlock,                 // 215
    BuildQVMenuGroup,             // 216
    BuildQVMenu,                  // 217
    BuildQVMenuItem,              // 218
    BuildQVLevel,                 // 219
    BuildQVMessage,               // 220
    BuildQVSysBlock,              // 221
    BuildPropertySheet,           // 222
    BuildPropertyPage,            // 223
    BuildPropertyPageTab,         // 224
    nullptr,                      // 225
    BuildTextButton,              // 226
    BuildTextArea,                // 227
    BuildTextEdit,                // 228
    BuildListBox,                 // 229
    BuildScrollBar,               // 230
    BuildMenuRoot,                // 231
    BuildChoiceBox,               // 232
    BuildSlider,                  // 233
    BuildIconArea,                // 234
    BuildDrawArea,                // 235
    BuildMenuItem,                // 236
    BuildMSep,                    // 237
    BuildPlain<DbAddPUMenu>,      // 238
    BuildPlain<DbAddTreeView>,    // 239
    BuildPlain<DbAddSplitter>,    // 240
    BuildPlain<DbAddDockServer>,  // 241
    BuildPlain<DbAddToolbar>,     // 242
};

KindBuilder BuilderOf(int16_t kind) {
  if (kind < KIND_WINDOW || kind > KIND_TOOLBAR) return nullptr;
  return kBuilders[kind - KIND_WINDOW];
}

void ApplyResFileValues(int32_t env, const WgtRes *res) {
  EntDB *db = DbEnv(env);
  ResFileDB *rf = db != nullptr ? db->resfiles : nullptr;
  uint32_t id = ResIo().currentRfid;
  if (rf == nullptr || id < 1 || id > rf->highest || rf->used[id] == 0) return;
  rf->hlk[id] = static_cast<uint32_t>(res->hlk);
  rf->scw[id] = res->scw;
  rf->sch[id] = res->sch;
  rf->lfm[id] = static_cast<uint32_t>(res->lfm);
  if (res->lmd[0] != '\0') {
    char *copy = HeapCopy(res->lmd);
    if (copy != nullptr) {
      UI_HeapFree(rf->lmd[id]);
      rf->lmd[id] = copy;
    }
  }
}

}  // namespace

Entno BuildParsedEntity(int32_t env, int16_t kind, WgtRes *res, Entno parent, Entno window) {
  EntDB *db = DbEnv(env);
  if (db == nullptr || res == nullptr) return 0;
  if (parent != 0 && kind != KIND_WINDOW && kind != KIND_QVMENUAREA && kind != KIND_TABTRAVERSAL &&
      IsTabKind(kind) && IsTabKind(DbKind(env, parent)) && GetTabTraversal(env, parent) == nullptr)
    db->tabTravFlag = 1;

  Entno made = 0;
  switch (kind) {
    case KIND_KEYELEMENT:
      DbLogKyElt(env, res->oid, res->name, ResIo().currentRfid, res->mmn, res->mmx, res->kcd, res->kch);
      break;
    case KIND_TABTRAVERSAL: AttachTabTraversalToParent(env, parent, res->trv); break;
    case KIND_RESFILE:
      ApplyResFileValues(env, res);
      break;
    default:
      if (KindBuilder build = BuilderOf(kind)) made = build(env, res, parent, window);
      break;
  }
  // The record functions copy the cursor names they are given.
  ReleaseWgtRes(res);
  if (made == 0) return 0;
  // Menu entries join the set whose block holds them, in file order.
  if ((kind == KIND_MENUITEM || kind == KIND_MSEP) && DbKind(env, parent) == KIND_SET) {
    const auto *set = KindRecord<SetRec>(DbRecord(env, parent));
    DbReAddSet(env, parent, static_cast<uint16_t>(set->memberCount + 1), 0, made);
  }

  WgtRecord *rec = DbRecord(env, made);
  if (rec == nullptr) return made;
  if (kind != KIND_SET) rec->objectId = static_cast<uint32_t>(res->oid);
  rec->resFileId = ResIo().currentRfid;
  if (kind == KIND_PROPERTYSHEET) {
    // The sheet made its two shift buttons: they belong to the file as well,
    // so that unloading it (or undoing a failed load) finds them even when
    // the sheet stands in no chain.
    const auto *sheet = KindRecord<PropertySheetRec>(rec);
    for (Entno shift : {sheet->leftShift, sheet->rightShift})
      if (WgtRecord *button = DbRecordOf(env, shift, KIND_PROPERTYPAGESHIFT))
        button->resFileId = ResIo().currentRfid;
  }
  if (res->hlk != 0 || res->qhl > 0)
    DbSetHelpBlock(env, rec, static_cast<uint32_t>(res->hlk), static_cast<uint32_t>(res->qhl));
  if (kind != KIND_WINDOW && IsTabKind(kind)) TabTravIdToEntno(env, made);
  return made;
}
