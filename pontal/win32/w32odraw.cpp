// Owner-drawn push buttons, property-page tabs and shift buttons, toolbar
// button faces and owner-drawn menu items.
//
// A push button paints its whole face on every request, a request for the
// focus alone included: the focus rectangle's place depends on the face's
// insets, and painting the face again keeps a focus rectangle that was
// drawn by exclusive-or from being toggled off by a stray request.
#include "pontal/win32/w32odraw.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/wingdi.h"
#include "platform/winuser.h"
#include "pontal/db/database.h"
#include "pontal/db/resvals.h"
#include "pontal/db/statedb.h"
#include "pontal/db/wgtrecs.h"
#include "pontal/win32/lookpref.h"
#include "pontal/win32/w32hash.h"
#include "pontal/win32/w32paint.h"
#include "pontal/win32/w32rsrc.h"
#include "pontal/win32/w32util.h"
#include "pontal/win32/wininfo.h"

namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0);

bool new_shell_look() {
  const int32_t os = UIP_win32_GetOS();
  return os == UIP_OS_WIN95 || os == UIP_OS_NT4;
}

RECT inset(RECT r, int by) { return RECT{r.left + by, r.top + by, r.right - by, r.bottom - by}; }

// The frame style a button is drawn with when down: the raised and sunken
// pairs swap.
uint32_t swapped(uint32_t style) {
  switch (style) {
    case 8: return 10;
    case 10: return 8;
    case 9: return 11;
    case 11: return 9;
    case 12: return 14;
    case 14: return 12;
    case 13: return 15;
    case 15: return 13;
    default: return style;
  }
}

// A line followed by its end pixel, which LineTo leaves out.
void line(HDC dc, HPEN pen, int x0, int y0, int x1, int y1, COLORREF end) {
  SelectObject(dc, pen);
  MoveToEx(dc, x0, y0, nullptr);
  LineTo(dc, x1, y1);
  SetPixel(dc, x1, y1, end);
}

void draw_push_button(DRAWITEMSTRUCT *item, WinInfo *info) {
  HWND button = item->hwndItem;
  HDC dc = item->hDC;
  const RECT &ir = item->rcItem;
  const bool down = (item->itemState & ODS_SELECTED) != 0 || (info->flags & (UIP_WIF_PRESSED | UIP_WIF_ON)) != 0;
  const bool isDefault = (info->flags & UIP_WIF_DEFAULT) != 0 && (info->flags & UIP_WIF_NODEFLOOK) == 0 &&
                         IsWindowEnabled(button) != FALSE;

  HBRUSH brush = UIP_win32_CreateBackBrush(dc, info);
  HPEN pen = CreatePen(PS_SOLID, isDefault ? 2 : 1, kBlack);
  RECT r = inset(ir, 1);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  Rectangle(dc, r.left, r.top, r.right, r.bottom);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(pen);
  DeleteObject(brush);
  if (isDefault) r = inset(r, 1);

  uint32_t style = info->frameStyle;
  if (style < 8 || style > 15) style = 9;
  if (down) style = swapped(style);
  UIP_win32_DrawFrame(button, nullptr, 0, &r, info->bgColor, info->fgColor, style);

  r = inset(r, 2);
  if ((item->itemState & ODS_FOCUS) != 0) r = inset(r, 2);
  const COLORREF text =
      (item->itemState & (ODS_DISABLED | ODS_GRAYED)) != 0 ? GetSysColor(COLOR_GRAYTEXT) : info->fgColor;
  RECT labelRect = r;
  UIP_win32_DrawLabel(button, dc, nullptr, info->icon, &labelRect, text, info->bgColor, info->justify, TRANSPARENT,
                      UIP_LABEL_FOLLOW_WINDOW);
  FrameRect(dc, &ir, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));

  const WinInfo *parent = UIP_win32_win_info(GetParent(button));
  if (new_shell_look() && parent != nullptr) {
    HPEN over = CreatePen(PS_SOLID, 2, parent->bgColor);
    HGDIOBJ old = SelectObject(dc, over);
    if (!down) {
      MoveToEx(dc, ir.left, ir.bottom, nullptr);
      LineTo(dc, ir.left, ir.top);
      LineTo(dc, ir.right, ir.top);
    } else {
      MoveToEx(dc, ir.left, ir.bottom, nullptr);
      LineTo(dc, ir.right, ir.bottom);
      LineTo(dc, ir.right, ir.top);
    }
    SelectObject(dc, old);
    DeleteObject(over);
  }

  if ((item->itemState & ODS_FOCUS) != 0) {
    const RECT focus = inset(r, -2);
    DrawFocusRect(dc, &focus);
  }
}

// The menu-item kind of an item's style row: 0 plain, 1 radio, 2 check.
uint32_t menu_item_style(const MenuItemRec *item) {
  ResVal *table = nullptr;
  int32_t count = 0;
  UIP_GetResValsInfo(RESVALS_CHECK_MARKS, &table, &count);
  return table != nullptr && item->checkMarkKind < count ? table[item->checkMarkKind].value : 0;
}

int32_t measure_menu_item(HWND window, MEASUREITEMSTRUCT *m) {
  if (m->CtlType != ODT_MENU) return 0;
  const auto *item = reinterpret_cast<const MenuItemRec *>(m->itemData);
  char text[1024];
  if (item == nullptr || UIP_win32_MenuItemText(item, text, sizeof text) == nullptr || text[0] == '\0') return 1;
  HDC dc = GetDC(window);
  SIZE s{0, 0};
  GetTextExtentPoint32A(dc, text, static_cast<int>(std::strlen(text)), &s);
  ReleaseDC(window, dc);
  m->itemWidth = static_cast<UINT>(s.cx + 22);
  m->itemHeight = static_cast<UINT>(s.cy + 6);
  return 1;
}

int32_t draw_menu_item(DRAWITEMSTRUCT *d) {
  if (d->CtlType != ODT_MENU) return 0;
  const auto *item = reinterpret_cast<const MenuItemRec *>(d->itemData);
  char text[1024];
  if (item == nullptr || UIP_win32_MenuItemText(item, text, sizeof text) == nullptr || text[0] == '\0') return 1;
  HDC dc = d->hDC;
  const RECT &ir = d->rcItem;
  const bool selected = (d->itemState & ODS_SELECTED) != 0;
  const bool disabled = (d->itemState & ODS_DISABLED) != 0;
  COLORREF oldText = 0, oldBack = 0;
  if (selected) {
    oldText = SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    oldBack = SetBkColor(dc, GetSysColor(COLOR_HIGHLIGHT));
  }
  const uint32_t style = menu_item_style(item);
  const bool hasIcon = item->icon != nullptr && item->icon[0] != '\0';
  RECT box = ir;
  if (style == 1 || style == 2 || hasIcon) box.left = ir.left + 22;
  RECT mark{ir.left, ir.top, ir.left + 22, ir.top + 22};

  if (style == 1 || style == 2) {
    RECT check = inset(mark, 5);
    UINT state = style == 2 ? DFCS_BUTTONCHECK : DFCS_BUTTONRADIO;
    if (disabled) state |= DFCS_INACTIVE;
    if ((d->itemState & ODS_CHECKED) != 0) state |= DFCS_CHECKED;
    DrawFrameControl(dc, &check, DFC_BUTTON, state);
  } else if (hasIcon) {
    const int32_t previous = UIP_win32_SetIconSize(16);
    HICON icon = static_cast<HICON>(UIP_win32_load_resource(item->icon, 1, 0));
    UIP_win32_SetIconSize(previous);
    if (!selected) {
      RECT grown = inset(mark, -1);
      FillRect(dc, &grown, GetSysColorBrush(COLOR_MENU));
    } else {
      DrawFrameControl(dc, &mark, DFC_BUTTON, DFCS_BUTTONPUSH);
    }
    if (icon != nullptr) {
      if (disabled)
        DrawStateA(dc, nullptr, UIP_win32_DrawStateIconProc, reinterpret_cast<LPARAM>(icon), 0, ir.left + 3,
                   ir.top + 3, 16, 16, DST_COMPLEX | DSS_DISABLED);
      else
        DrawIconEx(dc, ir.left + 3, ir.top + 3, icon, 16, 16, 0, nullptr, DI_NORMAL);
    }
  }

  if (disabled) {
    DrawStateA(dc, nullptr, nullptr, reinterpret_cast<LPARAM>(text), static_cast<WPARAM>(std::strlen(text)),
               ir.left + 22, ir.top + 3, box.right - box.left, box.bottom - box.top, DST_TEXT | DSS_DISABLED);
  } else {
    RECT fill = box;
    fill.bottom += 1;
    FillRect(dc, &fill, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_MENU));
    RECT textBox = box;
    textBox.left = ir.left + 22;
    DrawTextA(dc, text, -1, &textBox, DT_SINGLELINE | DT_VCENTER);
  }
  if (selected) {
    SetTextColor(dc, oldText);
    SetBkColor(dc, oldBack);
  }
  return 1;
}

}  // namespace

int32_t UIP_win32_DrawItem(DRAWITEMSTRUCT *item) {
  if (item == nullptr) return 0;
  if (item->CtlType != ODT_BUTTON)
    return UIP_win32_MenuItemOwnerDraw(item->hwndItem, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(item));
  WinInfo *info = UIP_win32_win_info(item->hwndItem);
  if (info == nullptr || info->inner != nullptr) return 0;
  if (info->kind == UIP_WI_PTAB) {
    UIP_win32_DrawPTab(item);
  } else if (info->kind == UIP_WI_PSHIFT) {
    UIP_win32_DrawPShift(item);
  } else {
    draw_push_button(item, info);
  }
  return 1;
}

void UIP_win32_DrawButtonPressed(HWND button, int32_t pressed) {
  WinInfo *info = button != nullptr ? UIP_win32_win_info(button) : nullptr;
  if (info == nullptr) return;
  if (pressed != 0)
    info->flags |= UIP_WIF_PRESSED;
  else
    info->flags &= static_cast<uint8_t>(~UIP_WIF_PRESSED);
  DRAWITEMSTRUCT item{};
  item.CtlType = ODT_BUTTON;
  item.itemAction = pressed != 0 ? ODA_SELECT : ODA_DRAWENTIRE;
  item.itemState = pressed != 0 ? ODS_SELECTED : 0;
  if (GetFocus() == button) item.itemState |= ODS_FOCUS;
  item.hwndItem = button;
  GetClientRect(button, &item.rcItem);
  item.hDC = GetDC(button);
  UIP_win32_DrawItem(&item);
  ReleaseDC(button, item.hDC);
}

void UIP_win32_DrawPTab(DRAWITEMSTRUCT *item) {
  if (item == nullptr || (item->itemAction & ODA_DRAWENTIRE) == 0) return;
  HWND tab = item->hwndItem;
  const WinInfo *info = UIP_win32_win_info(tab);
  if (info == nullptr) return;
  HDC dc = item->hDC;
  COLORREF shade[4] = {0, 0, 0, 0};
  UIP_win32_Make3DColors(info->bgColor, shade);
  HPEN shadow = CreatePen(PS_SOLID, 1, shade[0]);
  HPEN face = CreatePen(PS_SOLID, 1, shade[1]);
  HPEN highlight = CreatePen(PS_SOLID, 1, shade[2]);
  HBRUSH brush = UIP_win32_CreateBackBrush(dc, info);
  const auto *rec = KindRecord<PropertyPageTabRec>(
      DbRecordOf(static_cast<int32_t>(info->env), static_cast<Entno>(info->slot), KIND_PROPERTYPAGETAB));
  const bool cutOff = rec != nullptr && rec->clipped != 0;

  const int L = item->rcItem.left, T = item->rcItem.top;
  const int R1 = item->rcItem.right - 1, B1 = item->rcItem.bottom - 1;
  std::vector<POINT> body;
  HGDIOBJ oldPen = GetCurrentObject(dc, OBJ_PEN);
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  if (!cutOff) {
    body = {{L, B1}, {L, T + 2}, {L + 2, T}, {R1 - 2, T}, {R1, T + 2}, {R1, B1}};
  } else {
    // A tab shortened because the row is full ends in a zig-zag edge that
    // wanders between R'-3 and R' in steps of three pixels down.
    body = {{L, B1}, {L, T + 2}, {L + 2, T}, {R1 - 2, T}, {R1 - 2, T + 3}};
    int x = R1 - 1, y = T + 3, direction = -1;
    for (int counter = 1; y < B1 - 2; ++counter) {
      body.push_back(POINT{x, y + 3});
      if (counter % 3 == 0) direction = -direction;
      x += direction;
      y += 3;
    }
    body.push_back(POINT{x, B1 + 1});
    SelectObject(dc, shadow);
  }
  Polygon(dc, body.data(), static_cast<int>(body.size()));

  line(dc, highlight, L, B1, L, T + 2, shade[2]);
  line(dc, highlight, L, T + 2, L + 2, T, shade[2]);
  line(dc, highlight, L + 2, T, R1 - 3, T, shade[2]);
  line(dc, face, R1 - 1, B1, L + 1, B1, shade[1]);
  if (!cutOff) line(dc, shadow, R1 - 1, T + 3, R1 - 1, B1, shade[0]);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(shadow);
  DeleteObject(face);
  DeleteObject(highlight);
  DeleteObject(brush);

  RECT r = inset(item->rcItem, 3);
  uint32_t flags = info->justify;
  if (info->icon != nullptr || cutOff) {
    flags = DT_SINGLELINE | DT_VCENTER;
    r.right -= 1;
  }
  UIP_win32_DrawLabel(tab, dc, nullptr, info->icon, &r, info->fgColor, info->bgColor, flags, TRANSPARENT,
                      UIP_LABEL_FOLLOW_WINDOW);
}

void UIP_win32_DrawPShift(DRAWITEMSTRUCT *item) {
  if (item == nullptr || (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) == 0) return;
  HWND button = item->hwndItem;
  const WinInfo *info = UIP_win32_win_info(button);
  if (info == nullptr) return;
  const int32_t env = static_cast<int32_t>(info->env);
  const auto *shift =
      KindRecord<PropertyPageShiftRec>(DbRecordOf(env, static_cast<Entno>(info->slot), KIND_PROPERTYPAGESHIFT));
  const auto *sheet =
      shift != nullptr ? KindRecord<PropertySheetRec>(DbRecordOf(env, shift->hd.parent, KIND_PROPERTYSHEET)) : nullptr;
  if (sheet != nullptr && sheet->firstPage == 0) return;
  const bool down = (item->itemState & ODS_SELECTED) != 0 || (info->flags & UIP_WIF_PRESSED) != 0;
  const bool disabled = (item->itemState & ODS_DISABLED) != 0;
  const uint32_t direction = shift != nullptr ? shift->direction : 2;

  HDC dc = item->hDC;
  COLORREF shade[4] = {0, 0, 0, 0};
  UIP_win32_Make3DColors(info->bgColor, shade);
  HPEN shadow = CreatePen(PS_SOLID, 1, shade[0]);
  HPEN highlight = CreatePen(PS_SOLID, 1, shade[2]);
  HPEN black = CreatePen(PS_SOLID, 1, kBlack);
  HBRUSH brush = CreateSolidBrush(shade[1]);
  HGDIOBJ oldPen = GetCurrentObject(dc, OBJ_PEN);
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  const RECT &ir = item->rcItem;
  Rectangle(dc, ir.left, ir.top, ir.right, ir.bottom);
  const RECT in = inset(ir, 1);
  Rectangle(dc, in.left, in.top, in.right, in.bottom);
  const int l = in.left, t = in.top, r = in.right, b = in.bottom;

  const COLORREF corner = down ? shade[0] : shade[2];
  HPEN topLeft = down ? shadow : highlight;
  HPEN bottomRight = down ? highlight : shadow;
  line(dc, topLeft, l, b - 1, l, t, corner);
  line(dc, topLeft, l, t, r - 1, t, corner);
  line(dc, bottomRight, r - 1, t, r - 1, b - 1, corner);
  line(dc, bottomRight, r - 1, b - 1, l, b - 1, corner);

  HPEN arrow = disabled ? shadow : black;
  const COLORREF arrowEnd = disabled ? shade[0] : kBlack;
  for (int i = 0; i < 4; ++i) {
    if (direction != 1)
      line(dc, arrow, l + 5 + i, t + 3 + i, l + 5 + i, t + 3 + i + (7 - 2 * i), arrowEnd);
    else
      line(dc, arrow, l + 4 + i, t + 6 - i, l + 4 + i, t + 6 - i + (1 + 2 * i), arrowEnd);
  }
  if (disabled) {
    if (direction != 1)
      line(dc, highlight, l + 8, t + 7, l + 5, t + 10, shade[2]);
    else
      line(dc, highlight, l + 8, t + 4, l + 8, t + 9, shade[2]);
  }
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(shadow);
  DeleteObject(highlight);
  DeleteObject(black);
  DeleteObject(brush);

  RECT labelRect = in;
  UIP_win32_DrawLabel(button, dc, nullptr, info->icon, &labelRect, info->fgColor, info->bgColor, info->justify,
                      TRANSPARENT, UIP_LABEL_FOLLOW_WINDOW);
}

int32_t UIP_win32_DrawButtonFace(HWND window, HDC dc, const char *text, HANDLE image, uint32_t flags,
                                 const RECT *rect, COLORREF back, COLORREF fore, uint32_t, uint32_t frameStyle,
                                 int32_t enabled, int32_t pressed) {
  WinInfo *info = UIP_win32_win_info(window);
  if (info == nullptr || rect == nullptr) return -1;
  RECT copy = *rect;
  const bool newShell = new_shell_look();
  HBRUSH brush;
  HPEN pen;
  bool ownPen = false;
  if (frameStyle != 0) {
    if (!newShell) copy = inset(copy, 1);
    brush = UIP_win32_CreateBackBrush(dc, info);
    pen = CreatePen(PS_SOLID, 1, kBlack);
    ownPen = true;
  } else {
    copy = inset(copy, -1);
    const COLORREF saved = info->bgColor;
    if (pressed != 0) {
      COLORREF shade[4] = {0, 0, 0, 0};
      UIP_win32_Make3DColors(saved, shade);
      info->bgColor = shade[0];
    }
    brush = UIP_win32_CreateBackBrush(dc, info);
    info->bgColor = saved;
    pen = static_cast<HPEN>(GetStockObject(NULL_PEN));
  }
  HGDIOBJ oldPen = SelectObject(dc, pen);
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  Rectangle(dc, copy.left, copy.top, copy.right, copy.bottom);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  if (ownPen) DeleteObject(pen);
  DeleteObject(brush);

  UIP_win32_DrawLabel(window, dc, text, image, &copy, fore, back, flags, TRANSPARENT,
                      enabled != 0 ? UIP_LABEL_FOLLOW_WINDOW : UIP_LABEL_DISABLED);
  if (frameStyle == 0) return 0;
  const uint32_t style = pressed != 0 ? swapped(frameStyle) : frameStyle;
  UIP_win32_DrawFrame(window, nullptr, 0, &copy, back, fore, style);
  if (!newShell) FrameRect(dc, rect, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  return 0;
}

int32_t UIP_win32_IsLookRevision(int32_t value) {
  const LookPreferences *prefs = GetLookPreferences();
  return prefs != nullptr && prefs->row[LOOK_ROW_MFCLOOK].rev == value ? 1 : 0;
}

int32_t UIP_win32_MenuItemOwnerDraw(HWND window, UINT message, WPARAM, LPARAM lParam) {
  if (UIP_win32_IsLookRevision(5) == 0 || lParam == 0) return 0;
  if (message == WM_MEASUREITEM) return measure_menu_item(window, reinterpret_cast<MEASUREITEMSTRUCT *>(lParam));
  if (message == WM_DRAWITEM) return draw_menu_item(reinterpret_cast<DRAWITEMSTRUCT *>(lParam));
  return 0;
}

char *UIP_win32_MenuItemText(const MenuItemRec *item, char *buffer, uint32_t size) {
  if (buffer == nullptr || size == 0) return nullptr;
  buffer[0] = '\0';
  if (item == nullptr || item->label == nullptr || item->label->text == nullptr) return nullptr;
  std::string text = item->label->text;
  const bool withAccel = (item->hd.flags & 4) == 0 && item->accelLabel != nullptr && item->accelLabel->text != nullptr;
  if (withAccel) {
    const size_t blanks = text.size() % 8 != 0 ? text.size() % 8 : 8;
    text.append(blanks, ' ');
    text += item->accelLabel->text;
  }
  std::snprintf(buffer, size, "%s", text.c_str());
  return buffer;
}
