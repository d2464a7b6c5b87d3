// Named value look-ups (see wgtlookup.h).
#include "pontal/win32/wgtlookup.h"

#include "pontal/db/errordb.h"
#include "pontal/win32/w32paint.h"

namespace {

constexpr char kUnit[] = "wgtgen";
constexpr int32_t kInvalidValue = 33;
constexpr int32_t kColours = 70;
constexpr int32_t kCursorRows = 18;

}  // namespace

const ResVal *UIP_wgtgen_Row(int32_t env, int32_t selector, int32_t index) {
  ResVal *rows = nullptr;
  int32_t count = 0;
  UIP_GetResValsInfo(selector, &rows, &count);
  if (rows == nullptr || count <= 0) return nullptr;
  if (index < 0 || index >= count) {
    RecordError(env, kInvalidValue, kUnit, __LINE__, index);
    return &rows[0];
  }
  return &rows[index];
}

uint32_t UIP_wgtgen_Value(int32_t env, int32_t selector, int32_t index) {
  const ResVal *row = UIP_wgtgen_Row(env, selector, index);
  return row != nullptr ? row->value : 0;
}

COLORREF UIP_wgtgen_Get_Color_Ptr(int32_t index) {
  ResVal *rows = nullptr;
  int32_t count = 0;
  UIP_GetResValsInfo(RESVALS_COLOURS, &rows, &count);
  if (rows == nullptr || count < kColours) return 0;
  if (index < 0 || index >= kColours) {
    RecordError(1, kInvalidValue, kUnit, __LINE__, index);
    return static_cast<COLORREF>(rows[0].object);
  }
  ResVal &row = rows[index];
  // A pixel of 0 (black without palette) reads as not made: it is made
  // again, with the same result.
  if (row.object == 0)
    row.object = UIP_win32_MakeColor(static_cast<uint8_t>(row.red), static_cast<uint8_t>(row.green),
                                     static_cast<uint8_t>(row.blue));
  return static_cast<COLORREF>(row.object);
}

HCURSOR UIP_wgtgen_Get_Cursor_Ptr(int32_t id) {
  if (id >= 0) return nullptr;
  if (id < -kCursorRows) {
    RecordError(1, kInvalidValue, kUnit, __LINE__, id);
    return nullptr;
  }
  const ResVal *row = UIP_wgtgen_Row(1, RESVALS_CURSORS, -id);
  return row != nullptr ? reinterpret_cast<HCURSOR>(row->object) : nullptr;
}
