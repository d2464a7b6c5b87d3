/* The about box's texts, built in the program in two columns (0 English,
 * 1 Japanese in code page 932) and completed by the items of the product
 * named by the product key (string 138 of the program's resource file).
 *
 * Text ids: ABOUT_TITLE "About " (then the product name in quotes when the
 * product gives one), ABOUT_PRODUCT_LINE, ABOUT_RELEASE (the product's
 * release item, then year, build and build date), ABOUT_NOTICE (three
 * lines), ABOUT_LINK_LABEL, ABOUT_SECOND_LABEL, ABOUT_LINK_TARGET (the
 * address the link opens). */
#ifndef DRAVIK_ABOUTTXT_H
#define DRAVIK_ABOUTTXT_H

#include <stddef.h>
#include <stdint.h>

#define ABOUT_TITLE 0
#define ABOUT_PRODUCT_LINE 1
#define ABOUT_RELEASE 2
#define ABOUT_NOTICE 3
#define ABOUT_LINK_LABEL 4
#define ABOUT_SECOND_LABEL 5
#define ABOUT_LINK_TARGET 999

/* The buffers the about box builds its texts in: texts 0 to 3 in the
 * first, 4, 5 and 999 in the second. */
#define ABOUT_TEXT_SIZE 260
#define ABOUT_LABEL_SIZE 516

#define ABOUT_ITEM_COUNT 5
#define ABOUT_SUBRECORD_COUNT 5
#define ABOUT_PRODUCT_COUNT 29
/* An item holds at most this many characters. */
#define ABOUT_ITEM_SIZE 513
/* The key comparison looks at this many characters at most. */
#define ABOUT_KEY_LENGTH 515

struct AboutItem {
  const char *english;
  const char *japanese; /* empty: the English text serves */
};

/* Items for one text id; count 0 supplies nothing. */
struct AboutSubRecord {
  int32_t textId;
  int32_t count;
  AboutItem items[ABOUT_ITEM_COUNT];
};

struct AboutProductRow {
  const char *key;
  AboutSubRecord subRecords[ABOUT_SUBRECORD_COUNT];
};

/* The built-in product table. */
extern const AboutProductRow kAboutProducts[ABOUT_PRODUCT_COUNT];

/* Writes text textId for the product key into out (size bytes, always
 * terminated when size is above 0), in the language column of the program
 * (GetLanguageColumn). 0, or -1 with out unchanged for an unknown id. */
int32_t GetAboutText(const char *productKey, int32_t textId, char *out, size_t size);
/* The same over a product table of count rows and an explicit column. Every
 * row whose key equals the product key (upper-cased, double-byte characters
 * left alone) supplies the items of its first sub-record for the text id
 * that has any; a later such row replaces what an earlier one supplied. */
int32_t GetAboutTextFrom(const AboutProductRow *rows, size_t count, int32_t column,
                         const char *productKey, int32_t textId, char *out, size_t size);

#endif
