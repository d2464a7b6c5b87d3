// The one-time set-up of the named value tables at the first resource-file
// load: look-and-feel preferences, the standard cursors and the named fonts.
// The tables themselves are data in resvals.cpp.
#include <iterator>

#include "pontal/db/dbnative.h"
#include "pontal/db/resvals.h"

namespace {

// Win32 ids of the system cursors loaded into the cursor table, by row.
constexpr uint16_t kCursorIds[] = {0,     32512, 32514, 32515, 32644, 32644, 32516,
                                   32645, 32515, 32646, 32643, 32642, 32642, 32643,
                                   32644, 32645, 32645, 32644, 32648};

struct FontTemplate {
  const char *name;
  const char *face;
  int32_t style;  // 1 plain, 2 bold, 4 italic, 8 fixed pitch
  int32_t height;
  int32_t charset;
};

// The named fonts in the font table's row order.
constexpr FontTemplate kFontTemplates[] = {
    {"Font.Default", "Times New Roman", 1, 18, 0}, {"Font.Bold", "Courier New", 2, 18, 0},
    {"Font.Fixed", "Courier New", 8, 18, 0},       {"Font.FontTemplate", "Times New Roman", 1, 18, 0},
    {"Font.Italic", "Courier New", 4, 18, 0},      {"Font.Normal", "Arial", 1, 18, 0},
    {"Font.Userdef1", "Arial", 1, 18, 0},          {"Font.Userdef2", "Arial", 1, 18, 0},
    {"Font.Userdef3", "Arial", 1, 18, 0},          {"Font.Userdef4", "Arial", 1, 18, 0},
    {"Font.Userdef5", "Arial", 1, 18, 0},          {"Font.Userdef6", "Arial", 1, 18, 0},
};

constexpr int kSystemFont = 13;  // the stock object SYSTEM_FONT

}  // namespace

void UIP_InitResVals(void) {
  UIP_InitLook();
  UIP_LoadStdCursors();
  UIP_CreateNamedFonts();
}

void UIP_InitLook(void) {
  if (const auto read = DB_NATIVE(1, ReadLookPreferences)) read();
  if (const auto initLook = DB_NATIVE(1, UIP_xcompat_InitLook)) initLook();
}

void UIP_LoadStdCursors(void) {
  ResVal *rows = nullptr;
  int32_t count = 0;
  UIP_GetResValsInfo(RESVALS_CURSORS, &rows, &count);
  const auto load = DB_NATIVE(1, LoadCursorA);
  for (int32_t row = 0; row < count; ++row) {
    const uint16_t id = kCursorIds[row];
    HCURSOR cursor = nullptr;
    if (id != 0 && load != nullptr) cursor = load(nullptr, reinterpret_cast<LPCSTR>(uintptr_t{id}));
    rows[row].object = reinterpret_cast<uintptr_t>(cursor);
  }
}

void UIP_CreateNamedFonts(void) {
  ResVal *rows = nullptr;
  int32_t count = 0;
  UIP_GetResValsInfo(RESVALS_FONTS, &rows, &count);
  const auto readPrefs = DB_NATIVE(1, ReadLookPreferences);
  const auto prefsFont = DB_NATIVE(1, LookPreferencesFont);
  const auto stockObject = DB_NATIVE(1, GetStockObject);
  const auto getFont = DB_NATIVE(1, UIP_win32_GetFont);
  const void *prefs = readPrefs != nullptr ? readPrefs() : nullptr;
  constexpr int32_t kLast = static_cast<int32_t>(std::size(kFontTemplates)) - 1;
  for (int32_t row = 0; row <= kLast && row < count; ++row) {
    const FontTemplate &t = kFontTemplates[row];
    // The template names are static text that lives as long as the table.
    rows[row].name = t.name;
    uintptr_t font = 0;
    if (prefs != nullptr && prefsFont != nullptr) font = reinterpret_cast<uintptr_t>(prefsFont(prefs, row));
    if (font == 0) {
      if (row == 0) {
        if (stockObject != nullptr) font = reinterpret_cast<uintptr_t>(stockObject(kSystemFont));
      } else if (getFont != nullptr) {
        font =
            reinterpret_cast<uintptr_t>(getFont(t.face, t.style, t.height, t.charset, row == kLast ? 1 : 0));
      }
    }
    rows[row].object = font;
  }
}
