/* The about box: window 1 of the logo resource file "qvlogo" with the
 * product's logo, texts and link. The logo is the BMP file "ostrine.bmp",
 * looked for in the directories of the product setting QVRESOURCE; its
 * colours are taken from a palette of 256 colours that the program
 * allocates at start-up. */
#ifndef DRAVIK_ABOUTBOX_H
#define DRAVIK_ABOUTBOX_H

#include <stdint.h>

#include "pontal/uidsp.h"
#include "pontal/uievent.h"

#define LOGO_PALETTE_SIZE 256
/* The buffer a logo path is found into. */
#define LOGO_PATH_SIZE 1028
#define LOGO_FILE_NAME "ostrine.bmp"
#define LOGO_RESOURCE_FILE "qvlogo"
/* The logo search path when QVRESOURCE is not set. */
#define LOGO_DEFAULT_SEARCH_PATH ".;.\\%L"
/* The device type of the about box's drawing packet: the window device. */
#define LOGO_DEVICE_TYPE DS_DEVICE_MSW_BACK
#define PRODUCT_KEY_SIZE 1028
/* String 138 of "dravik" names the product whose texts the box shows. */
#define PRODUCT_KEY_STRING 138

/* The objects of the about window (window 1 of "qvlogo"). */
#define ABOUT_LOGO_OBJECT 1
#define ABOUT_CLOSE_BUTTON 2
#define ABOUT_PRODUCT_OBJECT 3
#define ABOUT_RELEASE_OBJECT 4
#define ABOUT_NOTICE_OBJECT 5
#define ABOUT_LINK_OBJECT 6
#define ABOUT_LABEL_OBJECT 7
/* How much wider than its description the box is shown. */
#define ABOUT_WIDENING 70

/* The about box's process-wide state. */
struct AboutState {
  int32_t logoResFile;               /* "qvlogo"'s resource-file id; -1 when not loaded */
  AttributePacket *packet;           /* the window device's packet; null when none */
  MSBMPImage logo;                   /* the logo as last read, its pixels mapped to packet colours */
  int32_t logoRead;                  /* 1 when the last reading succeeded: only then is it drawn */
  int32_t aboutMode;                 /* 0, or the caller's mode + 1 while the box is built */
  char productKey[PRODUCT_KEY_SIZE]; /* string 138 of "dravik" */
  int32_t aboutWindow;               /* window 1 of "qvlogo" once the box was opened; -1 before */
};

extern AboutState gAbout;

struct LogoColor {
  uint8_t red, green, blue;
};

/* Colour i of the logo palette: red level i / 32, green level (i / 4) mod
 * 8, blue level i mod 4; red and green levels 0, 36, 74, 110, 145, 181, 219,
 * 255, blue levels 0, 84, 171, 255. Index 0 is black, 255 white. */
LogoColor LogoPaletteColor(int32_t index);

/* Writes into path (LOGO_PATH_SIZE bytes) where the logo file fileName is:
 * the first directory of the setting QVRESOURCE (a ";"-separated list)
 * holding a readable file of that name, as directory + "\" + fileName; the
 * bare fileName when the setting is unset or empty or no directory holds
 * it. A candidate too long for the buffer is skipped. Returns 0. */
int32_t FindLogoBitmapFile(const char *fileName, char *path);

/* Sets the logo search path, loads "qvlogo" and creates the window device's
 * packet: 0, or 1 when the file cannot be loaded or the packet not made (the
 * file is unloaded again then). */
int32_t LoadLogoResources(void);
/* Unloads "qvlogo" and destroys the packet, whichever of them exists; 0. */
int32_t FreeLogoResources(void);
/* Allocates the 256 colours of the logo palette in the packet, in index
 * order; 0. */
int32_t AllocateLogoPalette(void);
/* Reads the BMP file at path into image and replaces every pixel by the
 * packet's colour index for its palette entry. 0; 1 when the file cannot
 * be read, or is not of 1, 4 or 8 bits per pixel (the image then holds what
 * the reader left and must not be drawn). */
int32_t ReadLogoBitmap(const char *path, MSBMPImage *image);

/* The About button's road: copies string 138 of "dravik" into the product
 * key (empty when there is none) and shows the about box owned by the main
 * window; 0. */
int32_t StartAboutBox(void);
/* Shows the about box with the about mode set to mode + 1 while it is
 * built; OpenAboutWindow's result. Mode 1 (the About button's) widens the
 * box. */
int32_t ShowAboutBox(int32_t mode, int32_t parent, const char *productKey);
/* Reads the logo, generates the about window as an owned window of parent,
 * centres it, registers its handlers, fills its texts for the product key,
 * styles the link, widens the layout in about mode 2, and shows it; 0. The
 * logo is drawn only when this reading succeeded. */
int32_t OpenAboutWindow(int32_t parent, const char *productKey);
/* Centres window on the screen for its current size: 0, or 1 (the window
 * stays where it is) when the screen size cannot be read. */
int32_t CenterWindowOnScreen(int32_t window);
/* Paints image (pixels of packet colours) into object, stretched to the
 * object's canvas; the canvas is closed also when it could not be opened. */
void DrawLogoBitmap(int32_t object, const MSBMPImage *image);

/* The about box's handlers (client data 0, each returns 0): the OK button
 * unmaps and destroys the window; an expose of the logo object paints the
 * logo, while the last reading succeeded; a press on the link opens the
 * link target (nothing when it is empty). */
int32_t CloseAboutWindow(uint32_t object, EventRecord *record, uintptr_t clientData);
int32_t ExposeAboutLogo(uint32_t object, EventRecord *record, uintptr_t clientData);
int32_t OpenAboutLink(uint32_t object, EventRecord *record, uintptr_t clientData);

/* Sets the toolkit's resource search path to the setting QVRESOURCE, or to
 * ".;.\%L" when it is not set, leaving the language as it is. */
void SetLogoSearchPath(void);

#endif
