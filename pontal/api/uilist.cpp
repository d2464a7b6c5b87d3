// The list-item interface (see uilist.h) over the list box's and the combo
// box's operations. Every function works on environment 1; checks come
// first, and a failure in the middle of a multi-item operation leaves the
// items done before it done.
#include "pontal/uilist.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "pontal/db/aeutils.h"
#include "pontal/db/database.h"
#include "pontal/db/errordb.h"
#include "pontal/win32/w32cbox.h"
#include "pontal/win32/w32hash.h"
#include "pontal/win32/w32lbint.h"
#include "pontal/win32/wininfo.h"

namespace {

constexpr int32_t kEnv = 1;
constexpr char kUnit[] = "uilist";

struct ListState {
  char *text = nullptr;  // the single item's text of the last ListGetInfo
};
ListState g_list;

void Error(int32_t code, int line, int64_t value) {
  RecordError(kEnv, code, kUnit, line, value);
}

struct Target {
  EntType kind = 0;
  WinInfo *info = nullptr;
  HWND window = nullptr;
};

// The common start: an id other than 0 whose entity is generated; false
// (error 2 with the id) otherwise.
bool Open(int32_t list, Target *t, int line) {
  const WgtRecord *rec = list > 0 && list <= 0xFFFF ? DbRecord(kEnv, static_cast<Entno>(list)) : nullptr;
  if (rec == nullptr || rec->genState != GEN_GENERATED) {
    Error(2, line, list);
    return false;
  }
  t->kind = DbKind(kEnv, static_cast<Entno>(list));
  t->window = static_cast<HWND>(rec->handle);
  t->info = UIP_win32_win_info(t->window);
  return true;
}

bool IsListBox(const Target &t) {
  return t.kind == KIND_LISTBOX;
}
bool IsCombo(const Target &t) {
  return t.kind == KIND_CHOICEBOX && t.info != nullptr && t.info->kind == UIP_WI_CBOX;
}

int32_t Columns(const Target &t) {
  return UIP_win32_LBoxNumCols(t.info);
}

// Walks a buffer of consecutive strings one item at a time.
struct Texts {
  const char *at;
  const char *Next() {
    const char *text = at;
    at += std::strlen(at) + 1;
    return text;
  }
};

char *Copy(const char *text) {
  const size_t n = std::strlen(text);
  auto *copy = static_cast<char *>(std::malloc(n + 1));
  if (copy != nullptr) std::memcpy(copy, text, n + 1);
  return copy;
}

void FreeSelection(ListInfo *info) {
  std::free(info->positions);
  std::free(info->texts);
  std::free(info->datas);
  info->positions = nullptr;
  info->texts = nullptr;
  info->datas = nullptr;
  info->count = 0;
}

// The selected cells of a list box in order, their texts and data words.
int32_t GetSelection(const Target &t, ListInfo *out) {
  FreeSelection(out);
  WinInfo *info = t.info;
  const int32_t columns = Columns(t);
  std::vector<std::pair<int32_t, int32_t>> cells;
  size_t bytes = 1;
  for (int32_t more = UIP_win32_LBoxGoSelFirst(info); more != 0; more = UIP_win32_LBoxGoSelNext(info)) {
    const int32_t r = UIP_win32_LBoxCurRow(info), c = UIP_win32_LBoxCurCol(info);
    cells.emplace_back(r, c);
    bytes += static_cast<size_t>(UIP_win32_LBoxTextLength(info, r, c)) + 1;
  }
  if (cells.empty()) return -1;
  const size_t stride = columns >= 2 ? 2 : 1;
  out->positions = static_cast<int32_t *>(std::calloc(cells.size() * stride, sizeof(int32_t)));
  out->texts = static_cast<char *>(std::calloc(bytes, 1));
  out->datas = static_cast<uintptr_t *>(std::calloc(cells.size(), sizeof(uintptr_t)));
  if (out->positions == nullptr || out->texts == nullptr || out->datas == nullptr) {
    FreeSelection(out);
    return -1;
  }
  char *at = out->texts;
  for (size_t i = 0; i < cells.size(); ++i) {
    const auto [r, c] = cells[i];
    out->positions[i * stride] = r;
    if (stride == 2) out->positions[i * stride + 1] = c;
    char *text = nullptr;
    UIP_win32_LBoxGetText(info, r, c, &text);
    const size_t n = text != nullptr ? std::strlen(text) : 0;
    if (n > 0) std::memcpy(at, text, n);
    at += n + 1;
    UIP_win32_LBoxClientData(info, r, c, &out->datas[i]);
  }
  out->count = cells.size();
  return 0;
}

// The current cell's text into the toolkit's buffer and the record.
bool TakeText(const char *text, ListInfo *out) {
  if (text == nullptr || text[0] == 0) return false;
  g_list.text = Copy(text);
  if (g_list.text == nullptr) return false;
  out->text = g_list.text;
  out->length = std::strlen(text);
  return true;
}

// The wrappers' check: an id from 1 to the highest slot holding an entity
// of kind; error 2 with the id otherwise.
bool WrapperCheck(int32_t list, EntType kind, int line) {
  if (list < 1 || list > 0xFFFF || DbRecord(kEnv, static_cast<Entno>(list)) == nullptr ||
      DbKind(kEnv, static_cast<Entno>(list)) != kind) {
    Error(2, line, list);
    return false;
  }
  return true;
}

HWND NativeOf(int32_t list) {
  const WgtRecord *rec = DbRecord(kEnv, static_cast<Entno>(list));
  return rec != nullptr ? static_cast<HWND>(rec->handle) : nullptr;
}

template <class F>
int32_t Wrap(int32_t list, int line, F &&f) {
  if (!WrapperCheck(list, KIND_LISTBOX, line)) return -1;
  HWND window = NativeOf(list);
  return f(UIP_win32_win_info(window), window);
}

}  // namespace

// ---------------------------------------------------------------- adding

int32_t UI_uiapi_ListAddItemsData(int32_t list, const char *texts, const uintptr_t *data, int32_t count,
                                  int32_t select, int32_t mode, const int32_t *positions) {
  Target t;
  if (!Open(list, &t, __LINE__)) return -1;
  if (IsListBox(t)) {
    WinInfo *info = t.info;
    const int32_t columns = Columns(t);
    const int32_t stride = columns < 3 ? std::max(columns, 1) : 2;
    if (texts == nullptr || count <= 0 || info == nullptr) {
      Error(2, __LINE__, list);
      return -1;
    }
    if ((mode == 2 && columns != 1) || ((mode == 0 || mode == 3) && positions == nullptr)) {
      Error(2, __LINE__, mode);
      return -1;
    }
    Texts items{texts};
    if (mode >= 0 && mode <= 2) {
      for (int32_t i = 0, k = 0; i < count; ++i, k += stride) {
        const int32_t used = UIP_win32_LBoxUsedRows(info);
        if (mode == 0) {
          const int32_t row = positions[k];
          const int32_t column = columns >= 2 ? positions[k + 1] : 1;
          if (row <= used) {
            UIP_win32_LBoxGoTo(info, row, column);
            UIP_win32_LBoxCurInsertRow(info);
            UIP_win32_LBoxGoTo(info, row, column);
          } else {
            UIP_win32_LBoxGoTo(info, used + 1, column);
            UIP_win32_LBoxCurInsertRow(info);
            UIP_win32_LBoxGoTo(info, used + 1, column);
          }
        } else if (mode == 1) {
          int32_t column = columns >= 2 ? UIP_win32_LBoxCurCol(info) : 1;
          if (column == 0) column = 1;
          const int32_t current = UIP_win32_LBoxCurRow(info);
          if (current > 0) {
            UIP_win32_LBoxGoTo(info, current + 1, column);
            UIP_win32_LBoxCurInsertRow(info);
            UIP_win32_LBoxGoTo(info, current + 1, column);
          } else {
            UIP_win32_LBoxGoTo(info, used + 1, column);
          }
        } else {
          UIP_win32_LBoxGoTo(info, used + 1, 1);
        }
        UIP_win32_LBoxCurReplace(info, items.Next(), data != nullptr ? data[i] : 0, 0);
        if ((info = UIP_win32_win_info(t.window)) == nullptr) return -1;
        if (select != 0 && count == 1) {
          UIP_win32_LBoxCurSelect(info, 1);
          UIP_win32_LBoxCurSetFocus(info, 1);
        }
      }
    } else if (mode == 3 || mode == 4) {
      if (mode == 4 &&
          UIP_win32_LBoxValidPos(info, UIP_win32_LBoxCurRow(info), UIP_win32_LBoxCurCol(info)) == 0) {
        Error(2, __LINE__, UIP_win32_LBoxCurRow(info));
        return -1;
      }
      for (int32_t i = 0, k = 0; i < count; ++i, k += stride) {
        if (mode == 3) UIP_win32_LBoxGoTo(info, positions[k], columns >= 2 ? positions[k + 1] : 1);
        UIP_win32_LBoxCurReplace(info, items.Next(), data != nullptr ? data[i] : 0, 1);
        if ((info = UIP_win32_win_info(t.window)) == nullptr) return -1;
      }
    } else {
      return 0;
    }
    UIP_win32_LBoxUpdateVertScroll(info, 0);
    return 0;
  }
  if (t.kind != KIND_CHOICEBOX) return 0;
  if (texts == nullptr || count <= 0 || ((mode == 0 || mode == 3) && positions == nullptr)) {
    Error(2, __LINE__, list);
    return -1;
  }
  if (!IsCombo(t)) {
    Error(2, __LINE__, list);
    return -1;
  }
  WinInfo *info = t.info;
  Texts items{texts};
  if (mode == 0 || mode == 3) {
    for (int32_t i = 0; i < count; ++i) {
      if (mode == 3 && positions[i] >= 0 && positions[i] < UIP_win32_CBoxGetCount(info))
        UIP_win32_CBoxDeleteItem(info, positions[i]);
      UIP_win32_CBoxInsertItem(info, items.Next(), positions[i]);
      UIP_win32_CBoxSetCurPos(info, positions[i]);
    }
  } else if (mode == 2) {
    int32_t n = UIP_win32_CBoxGetCount(info);
    for (int32_t i = 0; i < count; ++i, ++n) {
      UIP_win32_CBoxInsertItem(info, items.Next(), n + 1);
      UIP_win32_CBoxSetCurPos(info, n + 1);
    }
  }
  return 0;
}

int32_t UI_uiapi_ListAddItems(int32_t list, const char *texts, int32_t count, int32_t select, int32_t mode,
                              const int32_t *positions) {
  return UI_uiapi_ListAddItemsData(list, texts, nullptr, count, select, mode, positions);
}

// ---------------------------------------------------------------- deleting

int32_t UI_uiapi_ListDeleteItems(int32_t list, int32_t count, int32_t mode, const int32_t *positions) {
  Target t;
  if (!Open(list, &t, __LINE__)) return -1;
  if (IsListBox(t)) {
    WinInfo *info = t.info;
    if (info == nullptr) {
      Error(2, __LINE__, list);
      return -1;
    }
    if (mode == 0) {
      UIP_win32_LBoxClear(info);
      if ((info = UIP_win32_win_info(t.window)) == nullptr) return 0;
      UIP_win32_LBoxGoTo(info, 1, 1);
    } else if (mode == 2) {
      const int32_t row = UIP_win32_LBoxCurRow(info);
      UIP_win32_LBoxGoTo(info, row, 1);
      if (UIP_win32_LBoxCurDeleteRow(info) == 0) {
        Error(2, __LINE__, row);
        return -1;
      }
    } else if (mode == 1) {
      if (count <= 0 || positions == nullptr) {
        Error(2, __LINE__, list);
        return -1;
      }
      const int32_t stride = Columns(t) >= 2 ? 2 : 1;
      std::vector<std::pair<int32_t, int32_t>> pairs;
      for (int32_t i = 0; i < count; ++i)
        pairs.emplace_back(positions[i * stride], stride == 2 ? positions[i * stride + 1] : 1);
      std::stable_sort(pairs.begin(), pairs.end(),
                       [](const auto &a, const auto &b) { return a.first > b.first; });
      for (const auto &[row, column] : pairs) {
        if ((info = UIP_win32_win_info(t.window)) == nullptr) return -1;
        if (UIP_win32_LBoxValidPos(info, row, column) == 0) {
          Error(2, __LINE__, row);
          return -1;
        }
        UIP_win32_LBoxGoTo(info, row, column);
        UIP_win32_LBoxCurDeleteRow(info);
      }
    } else {
      return 0;
    }
    if ((info = UIP_win32_win_info(t.window)) != nullptr) UIP_win32_LBoxUpdateVertScroll(info, 0);
    return 0;
  }
  if (t.kind != KIND_CHOICEBOX) return 0;
  if (!IsCombo(t)) {
    Error(2, __LINE__, list);
    return -1;
  }
  if (mode == 0) {
    UIP_win32_CBoxClear(t.info);
  } else if (mode == 2) {
    UIP_win32_CBoxDeleteItem(t.info, UIP_win32_CBoxGetCurPos(t.info));
  } else if (mode == 1) {
    if (count <= 0 || positions == nullptr) {
      Error(2, __LINE__, list);
      return -1;
    }
    for (int32_t i = 0; i < count; ++i)
      if (positions[i] >= 0) UIP_win32_CBoxDeleteItem(t.info, positions[i]);
  }
  return 0;
}

// ---------------------------------------------------------------- selecting

int32_t UI_uiapi_ListSelectItems(int32_t list, int32_t count, int32_t mode, const int32_t *positions) {
  Target t;
  if (!Open(list, &t, __LINE__)) return -1;
  if (IsListBox(t)) {
    WinInfo *info = t.info;
    LBoxExt *ext = UIP_win32_LBoxExtOf(info);
    const WgtRecord *rec = DbRecord(kEnv, static_cast<Entno>(list));
    const auto *lrec = rec != nullptr ? KindRecord<ListBoxRec>(const_cast<WgtRecord *>(rec)) : nullptr;
    if (ext == nullptr || lrec == nullptr) {
      Error(2, __LINE__, list);
      return -1;
    }
    const int32_t on = mode <= 4 ? 1 : 0;
    const int32_t base = mode <= 4 ? mode : mode - 5;
    const uint32_t selWord = lrec->selectionMode;
    const int32_t row = UIP_win32_LBoxCurRow(info), column = UIP_win32_LBoxCurCol(info);
    auto one = [&](int32_t r, int32_t c, int line) {
      UIP_win32_LBoxGoTo(info, r, c);
      if (UIP_win32_LBoxCurSelect(info, on) == 0) {
        Error(2, line, r);
        return false;
      }
      return (info = UIP_win32_win_info(t.window)) != nullptr;
    };
    if (mode < 0 || mode > 9) {
      Error(2, __LINE__, mode);
      return -1;
    }
    switch (base) {
      case 0:
        if (UIP_win32_LBoxSelectAll(info, on) == 0) {
          Error(2, __LINE__, static_cast<int64_t>(selWord));
          return -1;
        }
        return 0;
      case 2:
        return one(row, column, __LINE__) ? 0 : -1;
      case 3: {
        const bool rows = (selWord & 1) != 0 && (selWord & (4 | 16)) == 0;
        if (!rows) return one(row, column, __LINE__) ? 0 : -1;
        for (int32_t c = 1; c <= Columns(t); ++c)
          if (!one(row, c, __LINE__)) return -1;
        return 0;
      }
      case 4: {
        const bool cols = (selWord & 1) != 0 && (selWord & (8 | 32)) == 0;
        if (!cols) return one(row, column, __LINE__) ? 0 : -1;
        for (int32_t r = 1; r <= UIP_win32_LBoxUsedRows(info); ++r)
          if (!one(r, column, __LINE__)) return -1;
        return 0;
      }
      default: {  // 1: the listed pairs
        if (count <= 0 || positions == nullptr) {
          Error(2, __LINE__, list);
          return -1;
        }
        for (int32_t i = 0; i < count; ++i) {
          const int32_t r = positions[2 * i], c = positions[2 * i + 1];
          if (UIP_win32_LBoxValidPos(info, r, c) == 0) {
            Error(2, __LINE__, r);
            return -1;
          }
          if (!one(r, c, __LINE__)) return -1;
        }
        return 0;
      }
    }
  }
  if (t.kind != KIND_CHOICEBOX) return 0;
  if (!IsCombo(t)) {
    Error(2, __LINE__, list);
    return -1;
  }
  if (mode == 2) {
    const int32_t at = UIP_win32_CBoxGetCurPos(t.info);
    if (UIP_win32_CBoxSetCurSel(t.info, at) == 0) {
      Error(38, __LINE__, at);
      return -1;
    }
  } else if (mode == 1) {
    if (count <= 0 || positions == nullptr) {
      Error(2, __LINE__, list);
      return -1;
    }
    for (int32_t i = 0; i < count; ++i) {
      UIP_win32_CBoxSetCurPos(t.info, positions[i]);
      UIP_win32_CBoxSetCurSel(t.info, positions[i]);
    }
  }
  return 0;
}

// ---------------------------------------------------------------- position

int32_t UI_uiapi_ListSetPosition(int32_t list, const char *text, const int32_t *pair, int32_t mode) {
  Target t;
  if (!Open(list, &t, __LINE__)) return -1;
  if (IsListBox(t)) {
    if (t.info == nullptr) {
      Error(2, __LINE__, list);
      return -1;
    }
    if (mode == 0) {
      if (text == nullptr || text[0] == 0) {
        Error(2, __LINE__, mode);
        return -1;
      }
      UIP_win32_LBoxGoToItem(t.info, text);
      return 0;
    }
    if (mode != 1) return 0;
    if (pair == nullptr || pair[0] < 0 || pair[1] < 0) {
      Error(2, __LINE__, pair != nullptr ? pair[0] : 0);
      return -1;
    }
    UIP_win32_LBoxGoTo(t.info, pair[0], pair[1]);
    if (pair[0] == 0 || pair[1] == 0) return 0;
    if (UIP_win32_LBoxTextLength(t.info, pair[0], pair[1]) > 0) return 0;
    Error(2, __LINE__, mode);
    return -1;
  }
  if (t.kind != KIND_CHOICEBOX) return 0;
  if (!IsCombo(t)) {
    Error(2, __LINE__, list);
    return -1;
  }
  if (mode == 1) {
    if (pair == nullptr || pair[0] < 0) {
      Error(38, __LINE__, pair != nullptr ? pair[0] : 0);
      return -1;
    }
    UIP_win32_CBoxSetCurPos(t.info, pair[0]);
  } else if (mode == 0) {
    if (text == nullptr || text[0] == 0) {
      Error(2, __LINE__, mode);
      return -1;
    }
    const int32_t n = UIP_win32_CBoxGetCount(t.info);
    for (int32_t i = 1; i <= n; ++i) {
      const int32_t length = UIP_win32_CBoxItemTextLength(t.info, i);
      std::vector<char> item(static_cast<size_t>(length) + 1, 0);
      UIP_win32_CBoxGetItemText(t.info, i, item.data());
      if (std::strcmp(item.data(), text) == 0) {
        UIP_win32_CBoxSetCurPos(t.info, i);
        break;
      }
    }
  }
  return 0;
}

int32_t UI_uiapi_ListMoveCurrentToTop(int32_t list) {
  Target t;
  if (!Open(list, &t, __LINE__)) return -1;
  if (IsListBox(t)) {
    if (t.info == nullptr) {
      Error(2, __LINE__, list);
      return -1;
    }
    UIP_win32_LBoxSetTopLeft(t.info, UIP_win32_LBoxCurRow(t.info), UIP_win32_LBoxCurCol(t.info));
    return 0;
  }
  if (t.kind == KIND_CHOICEBOX) {
    Error(20, __LINE__, t.kind);
    return -2;
  }
  return 0;
}

int32_t UI_uiapi_ListSetFocus(int32_t list, int32_t mode) {
  Target t;
  if (!Open(list, &t, __LINE__)) return -1;
  if (!IsListBox(t)) {
    Error(30, __LINE__, list);
    return -1;
  }
  if (t.info == nullptr) {
    Error(2, __LINE__, list);
    return -1;
  }
  if (mode != 0 && mode != 1) {
    Error(39, __LINE__, list);
    return -1;
  }
  if (UIP_win32_LBoxValidPos(t.info, UIP_win32_LBoxCurRow(t.info), UIP_win32_LBoxCurCol(t.info)) == 0) {
    Error(38, __LINE__, UIP_win32_LBoxCurRow(t.info));
    return -1;
  }
  UIP_win32_LBoxCurSetFocus(t.info, mode == 0 ? 1 : 0);
  return 0;
}

// ---------------------------------------------------------------- questions

int32_t UI_uiapi_ListGetInfo(int32_t list, int32_t selector, ListInfo *out) {
  Target t;
  if (out == nullptr) {
    Error(2, __LINE__, list);
    return -1;
  }
  if (!Open(list, &t, __LINE__)) return -1;
  std::free(g_list.text);
  g_list.text = nullptr;
  if (t.info == nullptr) {
    Error(2, __LINE__, list);
    return -1;
  }
  WinInfo *info = t.info;
  if (IsListBox(t)) {
    if (selector == 0) return GetSelection(t, out);
    if ((selector != 1 && selector != 2) || out->position == nullptr) {
      Error(2, __LINE__, selector);
      return -1;
    }
    if (selector == 1) {
      const int32_t columns = Columns(t);
      const int32_t row = out->position[0];
      const int32_t column = columns >= 2 ? out->position[1] : 1;
      if (row < 0 || column < 0) {
        Error(2, __LINE__, columns >= 2 ? columns : row);
        return -1;
      }
      UIP_win32_LBoxGoTo(info, row, column);
    } else if (UIP_win32_LBoxGoSelFirst(info) == 0) {
      Error(2, __LINE__, selector);
      return -1;
    }
    const int32_t row = UIP_win32_LBoxCurRow(info), column = UIP_win32_LBoxCurCol(info);
    uintptr_t data = 0;
    UIP_win32_LBoxClientData(info, row, column, &data);
    out->data = data;
    char *text = nullptr;
    UIP_win32_LBoxGetText(info, row, column, &text);
    if (!TakeText(text, out)) {
      Error(2, __LINE__, row);
      return -1;
    }
    out->position[0] = row;
    out->position[1] = column;
    return 0;
  }
  if (t.kind == KIND_CHOICEBOX) {
    if (!IsCombo(t)) {
      Error(2, __LINE__, list);
      return -1;
    }
    int32_t index = 0;
    if (selector == 1) {
      if (out->position == nullptr || out->position[0] < 0) {
        Error(2, __LINE__, out->position != nullptr ? out->position[0] : selector);
        return -1;
      }
      index = out->position[0];
      const int32_t length = UIP_win32_CBoxItemTextLength(info, index);
      out->length = static_cast<uintptr_t>(length);
      if (length >= 1) {
        std::vector<char> item(static_cast<size_t>(length) + 1, 0);
        UIP_win32_CBoxGetItemText(info, index, item.data());
        TakeText(item.data(), out);
      }
      return 0;
    }
    if (selector != 0 && selector != 2) {
      Error(2, __LINE__, selector);
      return -1;
    }
    index = static_cast<int32_t>(SendMessageA(info->inner, CB_GETCURSEL, 0, 0));
    const int32_t length = index >= 0 ? UIP_win32_CBoxItemTextLength(info, index) : 0;
    if (length < 1) {
      Error(2, __LINE__, index);
      return -1;
    }
    std::vector<char> item(static_cast<size_t>(length) + 1, 0);
    UIP_win32_CBoxGetItemText(info, index, item.data());
    if (!TakeText(item.data(), out)) {
      Error(2, __LINE__, index);
      return -1;
    }
    if (out->position != nullptr) {
      out->position[0] = index;
      out->position[1] = 0;
    }
    return 0;
  }
  Error(2, __LINE__, t.kind);
  return -1;
}

void UI_uiapi_ListFreeInfo(ListInfo *info) {
  if (info != nullptr) FreeSelection(info);
}

int32_t UI_uiapi_ListInPlaceEdit(int32_t list, int32_t on, EventHandlerProc callback, uintptr_t clientData) {
  const WgtRecord *rec = list > 0 && list <= 0xFFFF ? DbRecord(kEnv, static_cast<Entno>(list)) : nullptr;
  WinInfo *info = rec != nullptr ? UIP_win32_win_info(static_cast<HWND>(rec->handle)) : nullptr;
  if (info == nullptr) return -1;
  if (on != 0)
    UIP_win32_LBoxInPlaceEditText(info, UIP_win32_LBoxCurRow(info), UIP_win32_LBoxCurCol(info), callback,
                                  clientData);
  else
    UIP_LBoxHideInPlaceEdit(info);
  return 0;
}

// ---------------------------------------------------------------- wrappers

#define LIST_WRAP(expr)                                                    \
  return Wrap(list, __LINE__, [&](WinInfo *info, HWND window) -> int32_t { \
    (void)info;                                                            \
    (void)window;                                                          \
    return expr;                                                           \
  })

int32_t UI_uiapi_LBoxCurRow(int32_t list) {
  LIST_WRAP(UIP_win32_LBoxCurRow(info));
}
int32_t UI_uiapi_LBoxCurCol(int32_t list) {
  LIST_WRAP(UIP_win32_LBoxCurCol(info));
}
int32_t UI_uiapi_LBoxTextLength(int32_t list, int32_t row, int32_t column) {
  LIST_WRAP(UIP_win32_LBoxTextLength(info, row, column));
}
int32_t UI_uiapi_LBoxText(int32_t list, int32_t row, int32_t column, char *buffer) {
  LIST_WRAP(UIP_win32_LBoxText(info, row, column, buffer));
}
int32_t UI_uiapi_LBoxGetText(int32_t list, int32_t row, int32_t column, char **text) {
  LIST_WRAP(UIP_win32_LBoxGetText(info, row, column, text));
}
int32_t UI_uiapi_LBoxClientData(int32_t list, int32_t row, int32_t column, uintptr_t *data) {
  LIST_WRAP(UIP_win32_LBoxClientData(info, row, column, data));
}
int32_t UI_uiapi_LBoxNumCols(int32_t list) {
  LIST_WRAP(UIP_win32_LBoxNumCols(info));
}
int32_t UI_uiapi_LBoxNumRows(int32_t list) {
  LIST_WRAP(UIP_win32_LBoxNumRows(info));
}
int32_t UI_uiapi_LBoxUsedRows(int32_t list) {
  LIST_WRAP(UIP_win32_LBoxUsedRows(info));
}
int32_t UI_uiapi_LBoxGoTo(int32_t list, int32_t row, int32_t column) {
  LIST_WRAP(UIP_win32_LBoxGoTo(info, row, column));
}
int32_t UI_uiapi_LBoxGoSelNext(int32_t list) {
  LIST_WRAP(UIP_win32_LBoxGoSelNext(info));
}
int32_t UI_uiapi_LBoxGoSelFirst(int32_t list) {
  LIST_WRAP(UIP_win32_LBoxGoSelFirst(info));
}
int32_t UI_uiapi_LBoxGoToItem(int32_t list, const char *text) {
  LIST_WRAP(UIP_win32_LBoxGoToItem(info, text));
}
int32_t UI_uiapi_LBoxAppendRows(int32_t list, int32_t row) {
  LIST_WRAP(UIP_win32_LBoxAppendRows(info, row));
}
int32_t UI_uiapi_LBoxInsertRow(int32_t list, int32_t row) {
  LIST_WRAP(UIP_win32_LBoxInsertRow(info, row));
}
int32_t UI_uiapi_LBoxCurReplace(int32_t list, const char *text, uintptr_t data, int32_t notify) {
  LIST_WRAP(UIP_win32_LBoxCurReplace(info, text, data, notify));
}
int32_t UI_uiapi_LBoxCurInsertRow(int32_t list) {
  LIST_WRAP(UIP_win32_LBoxCurInsertRow(info));
}
int32_t UI_uiapi_LBoxCurDeleteRow(int32_t list) {
  LIST_WRAP(UIP_win32_LBoxCurDeleteRow(info));
}
int32_t UI_uiapi_LBoxClear(int32_t list) {
  LIST_WRAP(UIP_win32_LBoxClear(info));
}
int32_t UI_uiapi_LBoxIsSelected(int32_t list, int32_t row, int32_t column) {
  LIST_WRAP(UIP_win32_LBoxIsSelected(info, row, column));
}
int32_t UI_uiapi_LBoxCurSelect(int32_t list, int32_t on) {
  LIST_WRAP(UIP_win32_LBoxCurSelect(info, on));
}
int32_t UI_uiapi_LBoxSelectAll(int32_t list, int32_t on) {
  LIST_WRAP(UIP_win32_LBoxSelectAll(info, on));
}
int32_t UI_uiapi_LBoxCurSetFocus(int32_t list, int32_t on) {
  LIST_WRAP(UIP_win32_LBoxCurSetFocus(info, on));
}
int32_t UI_uiapi_LBoxSetTopLeft(int32_t list, int32_t row, int32_t column) {
  LIST_WRAP(UIP_win32_LBoxSetTopLeft(info, row, column));
}
int32_t UI_uiapi_LBoxSetRedraw(int32_t list, int32_t on) {
  LIST_WRAP(UIP_win32_LBoxSetRedraw(info, on));
}
int32_t UI_uiapi_LBoxUpdate(int32_t list) {
  LIST_WRAP(UIP_win32_LBoxUpdate(info));
}
int32_t UI_uiapi_LBoxUpdateHorzScroll(int32_t list, int32_t reset) {
  LIST_WRAP(UIP_win32_LBoxUpdateHorzScroll(info, reset));
}
int32_t UI_uiapi_LBoxUpdateVertScroll(int32_t list, int32_t reset) {
  LIST_WRAP(UIP_win32_LBoxUpdateVertScroll(info, reset));
}
int32_t UI_uiapi_LBoxValidPos(int32_t list, int32_t row, int32_t column) {
  LIST_WRAP(UIP_win32_LBoxValidPos(info, row, column));
}
int32_t UI_uiapi_LBoxValidDataPos(int32_t list, int32_t row, int32_t column) {
  LIST_WRAP(UIP_win32_LBoxValidDataPos(info, row, column));
}
int32_t UI_uiapi_LBoxAllocAtPos(int32_t list, int32_t row, int32_t column) {
  LIST_WRAP(UIP_win32_LBoxAllocAtPos(info, row, column));
}
int32_t UI_uiapi_LBoxSetCellPen(int32_t list, int32_t pen) {
  LIST_WRAP(UIP_win32_LBoxSetCellPen(window, pen));
}
int32_t UI_uiapi_LBoxGetViewRange(int32_t list, int32_t *range) {
  LIST_WRAP(UIP_win32_LBoxGetViewRange(window, range));
}
int32_t UI_uiapi_LBoxGetItemFromPos(int32_t list, int32_t x, int32_t y, int32_t *row, int32_t *column) {
  LIST_WRAP(UIP_win32_LBoxGetElementFromPos(window, x, y, row, column));
}
int32_t UI_uiapi_LBoxGetSelCount(int32_t list) {
  LIST_WRAP(UIP_win32_LBoxGetSelCount(info));
}
int32_t UI_uiapi_LBoxSetHighlightNotify(int32_t list, int32_t on) {
  return Wrap(list, __LINE__, [&](WinInfo *info, HWND) -> int32_t {
    if (UIP_win32_LBoxSetHighlightNotify(info, static_cast<uint8_t>(on != 0)) == 0) {
      Error(2, __LINE__, list);
      return -1;
    }
    return 0;
  });
}

int32_t UI_uiapi_CBoxGetCount(int32_t list) {
  if (!WrapperCheck(list, KIND_CHOICEBOX, __LINE__)) return -1;
  return UIP_win32_CBoxGetCount(UIP_win32_win_info(NativeOf(list)));
}
