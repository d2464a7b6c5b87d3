/* The about box: window 1 of the logo resource file "qvlogo" with the
 * product's logo, texts and link. The logo is the BMP file "ostrine.bmp",
 * looked for in the directories of the product setting QVRESOURCE; its
 * colours are taken from a palette of 256 colours that the program
 * allocates at start-up. */
#ifndef DRAVIK_ABOUTBOX_H
#define DRAVIK_ABOUTBOX_H

#include <stdint.h>

#define LOGO_PALETTE_SIZE 256
/* The buffer a logo path is found into. */
#define LOGO_PATH_SIZE 1028
#define LOGO_FILE_NAME "ostrine.bmp"
#define LOGO_RESOURCE_FILE "qvlogo"
/* The logo search path when QVRESOURCE is not set. */
#define LOGO_DEFAULT_SEARCH_PATH ".;.\\%L"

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

/* Sets the toolkit's resource search path to the setting QVRESOURCE, or to
 * ".;.\%L" when it is not set, leaving the language as it is. */
void SetLogoSearchPath(void);

#endif
