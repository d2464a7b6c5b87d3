// The about box's window: built anew on every About click from window 1 of
// "qvlogo" (read logo, generate, centre, handlers, texts, link, layout,
// show), its logo painted on expose, its link opened through the shell, and
// destroyed by its OK button. The description stays loaded, so each opening
// starts again from the sizes of the resource file.
#include <cstdio>

#include "dravik/aboutbox.h"
#include "dravik/abouttxt.h"
#include "dravik/shell.h"
#include "platform/shellapi.h"
#include "pontal/uiapi.h"
#include "pontal/uiattr.h"
#include "pontal/uiobject.h"

namespace {

// The link is drawn in colour 3 of the toolkit's colours; the second label
// in colour 2, justified by these flags.
constexpr int32_t kLinkColour = 3;
constexpr int32_t kLabelColour = 2;
constexpr int32_t kLabelJustification = 0x41;

// The layout is described for the box's designed width; shown from the
// About button it is this much wider, its notice and release line moved
// right and grown, its OK button moved right.
struct LayoutChange {
  int32_t object;  // 0: the about window itself
  int32_t dx;
  int32_t dwidth;
};

constexpr LayoutChange kWidening[] = {
    {0, 0, ABOUT_WIDENING},
    {ABOUT_NOTICE_OBJECT, 20, 45},
    {ABOUT_RELEASE_OBJECT, 20, ABOUT_WIDENING},
    {ABOUT_CLOSE_BUTTON, ABOUT_WIDENING, 0},
};

struct TextTarget {
  int32_t textId;
  int32_t object;  // 0: the about window itself
  uint32_t attribute;
};

constexpr TextTarget kTexts[] = {
    {ABOUT_TITLE, 0, UI_ATTR_LABEL},
    {ABOUT_PRODUCT_LINE, ABOUT_PRODUCT_OBJECT, UI_ATTR_LABEL},
    {ABOUT_RELEASE, ABOUT_RELEASE_OBJECT, UI_ATTR_LABEL},
    {ABOUT_NOTICE, ABOUT_NOTICE_OBJECT, UI_ATTR_TEXT},
    {ABOUT_LINK_LABEL, ABOUT_LINK_OBJECT, UI_ATTR_LABEL},
    {ABOUT_SECOND_LABEL, ABOUT_LABEL_OBJECT, UI_ATTR_LABEL},
};

int32_t AboutObject(int32_t number) {
  return number == 0 ? gAbout.aboutWindow : UI_uiapi_FindObjectByWin(gAbout.aboutWindow, number);
}

void FillTexts(const char *productKey) {
  char text[ABOUT_TEXT_SIZE];
  char labels[2][ABOUT_LABEL_SIZE];
  for (const TextTarget &t : kTexts) {
    char *out = text;
    size_t size = sizeof text;
    if (t.textId == ABOUT_LINK_LABEL || t.textId == ABOUT_SECOND_LABEL) {
      out = labels[t.textId - ABOUT_LINK_LABEL];
      size = sizeof labels[0];
    }
    out[0] = '\0';
    GetAboutText(productKey, t.textId, out, size);
    UI_uiapi_VaSetValues(AboutObject(t.object), t.attribute, out, 0);
  }
}

void Widen(void) {
  for (const LayoutChange &change : kWidening) {
    int32_t object = AboutObject(change.object);
    int32_t box[4] = {0, 0, 0, 0};
    UI_uiapi_VaGetValues(object, UI_ATTR_GEOMETRY, box, 0);
    box[0] += change.dx;
    box[2] += change.dwidth;
    UI_uiapi_VaSetValues(object, UI_ATTR_GEOMETRY, box, 0);
  }
}

}  // namespace

int32_t StartAboutBox(void) {
  const char *key = UI_uiapi_FindStringById(static_cast<uint32_t>(gShell.programResFile), PRODUCT_KEY_STRING);
  std::snprintf(gAbout.productKey, sizeof gAbout.productKey, "%s", key != nullptr ? key : "");
  ShowAboutBox(1, gShell.windows[0], gAbout.productKey);
  return 0;
}

int32_t ShowAboutBox(int32_t mode, int32_t parent, const char *productKey) {
  gAbout.aboutMode = mode + 1;
  int32_t result = OpenAboutWindow(parent, productKey);
  gAbout.aboutMode = 0;
  return result;
}

int32_t OpenAboutWindow(int32_t parent, const char *productKey) {
  char path[LOGO_PATH_SIZE];
  FindLogoBitmapFile(LOGO_FILE_NAME, path);
  gAbout.logoRead = ReadLogoBitmap(path, &gAbout.logo) == 0 ? 1 : 0;

  gAbout.aboutWindow = UI_uiapi_FindWinById(gAbout.logoResFile, 1);
  // The box is built anew: one still open (it does not hold the main window
  // back) goes first, or it would be centred and widened a second time.
  uintptr_t native = 0;
  if (UI_uiapi_VaGetValues(gAbout.aboutWindow, UI_ATTR_NATIVE_HANDLE, &native, 0) == 0 && native != 0)
    UI_uiapi_UninitWindow(gAbout.aboutWindow);
  UI_uiapi_WinSetParent(parent, gAbout.aboutWindow);
  UI_uiapi_InitWindow(gAbout.aboutWindow);
  CenterWindowOnScreen(gAbout.aboutWindow);

  UI_uiapi_RegisterEventHandler(AboutObject(ABOUT_CLOSE_BUTTON), UI_CB_ACTIVATE, CloseAboutWindow, 0);
  // An expose handler of an earlier opening may stay registered when this
  // reading failed: ExposeAboutLogo draws nothing then.
  if (gAbout.logoRead)
    UI_uiapi_RegisterEventHandler(AboutObject(ABOUT_LOGO_OBJECT), UI_CB_EXPOSE, ExposeAboutLogo, 0);

  FillTexts(productKey);
  UI_uiapi_VaSetValues(AboutObject(ABOUT_LINK_OBJECT), UI_ATTR_FOREGROUND, kLinkColour, 0);
  UI_uiapi_VaSetValues(AboutObject(ABOUT_LABEL_OBJECT), UI_ATTR_FOREGROUND, kLabelColour,
                       UI_ATTR_JUSTIFICATION, kLabelJustification, 0);
  UI_uiapi_RegisterEventHandler(AboutObject(ABOUT_LINK_OBJECT), UI_CB_BUTTON_DOWN, OpenAboutLink, 0);

  if (gAbout.aboutMode == 2) Widen();
  UI_uiapi_MapObject(gAbout.aboutWindow);
  UI_uiapi_UpdateObject(gAbout.aboutWindow);
  return 0;
}

int32_t CenterWindowOnScreen(int32_t window) {
  uint16_t width = 0, height = 0;
  int32_t widthMM = 0, heightMM = 0, planes = 0;
  if (UI_uidsp_GetDeviceInfo(window, &width, &height, &widthMM, &heightMM, &planes) != 0) return 1;
  int32_t box[4] = {0, 0, 0, 0};
  UI_uiapi_VaGetValues(window, UI_ATTR_GEOMETRY, box, 0);
  box[0] = (static_cast<int32_t>(width) - box[2]) / 2;
  box[1] = (static_cast<int32_t>(height) - box[3]) / 2;
  UI_uiapi_VaSetValues(window, UI_ATTR_GEOMETRY, box, 0);
  return 0;
}

void DrawLogoBitmap(int32_t object, const MSBMPImage *image) {
  const DrawingCanvas *canvas = UI_uidsp_OpenDrawingCanvas(object, gAbout.packet);
  if (canvas != nullptr) {
    // Depth 1: one byte a pixel, an index of the packet's colours.
    DSImage descriptor = {image->width, image->height, 0, 1, 0, image->pixels, 0, 0};
    DSRect rect = {0, 0, canvas->width, canvas->height};
    UI_uidsp_DrawDSImage(object, gAbout.packet, &rect, &descriptor);
  }
  UI_uidsp_CloseDrawingCanvas(object, gAbout.packet);
}

int32_t CloseAboutWindow(uint32_t, EventRecord *, uintptr_t) {
  // Destroying the window takes it off the screen and gives the main window
  // back its activation. It is not unmapped first: unmapping runs the event
  // loop, and an About click queued behind OK would open the box again
  // inside this handler, to be destroyed by it at once.
  UI_uiapi_UninitWindow(gAbout.aboutWindow);
  return 0;
}

int32_t ExposeAboutLogo(uint32_t object, EventRecord *, uintptr_t) {
  if (gAbout.logoRead) DrawLogoBitmap(static_cast<int32_t>(object), &gAbout.logo);
  return 0;
}

int32_t OpenAboutLink(uint32_t, EventRecord *, uintptr_t) {
  char target[ABOUT_LABEL_SIZE];
  target[0] = '\0';
  GetAboutText("", ABOUT_LINK_TARGET, target, sizeof target);
  if (target[0] != '\0') ShellExecuteA(nullptr, "open", target, "", "", SW_SHOWNORMAL);
  return 0;
}
