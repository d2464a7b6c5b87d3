/* The help text: joined at run time from a fixed sequence of strings of the
 * program's resource file, so that each paragraph can be translated on its
 * own, and shown in window 3 of that file under the title string. */
#ifndef DRAVIK_HELPTEXT_H
#define DRAVIK_HELPTEXT_H

#include <stddef.h>
#include <stdint.h>

#include "pontal/uievent.h"

#define HELP_STRING_COUNT 133
#define HELP_TEXT_SIZE 6000
#define HELP_TITLE_STRING 150
/* Window 3 of "dravik": object 1 shows the text, object 2 closes the window,
 * objects 3 and 4 are hidden while the text is shown. */
#define HELP_WINDOW_INDEX 2
#define HELP_TEXT_OBJECT 1
#define HELP_CLOSE_BUTTON 2
#define HELP_HIDDEN_FIRST 3
#define HELP_HIDDEN_LAST 4

/* The string ids of the help text in order, ended by 0: 37 to 87, 207,
 * 88 to 113, 207, 114 to 136, 175 to 205. */
extern const int32_t (&kHelpStringIds)[HELP_STRING_COUNT + 1];

/* The text of string id, or null when there is none. */
typedef const char *(*HelpStringLookup)(int32_t id, void *context);

/* Joins the strings of kHelpStringIds into out (size bytes, terminated when
 * size is above 0), without separators, stopping at the first string that
 * is missing or empty or that would not fit whole together with the
 * terminator; the strings after it are not looked up. Returns the joined
 * length. */
size_t JoinHelpText(HelpStringLookup lookup, void *context, char *out, size_t size);

/* Joins the help text from the program's resource file into object 1 of
 * window 3, sets the window's title (string 150), hides objects 3 and 4,
 * registers HideHelpText on the Close button and RefuseHelpClose on the
 * window's close request, and shows the window; 0. The
 * text is rebuilt on every call. */
int32_t ShowHelpText(void);
/* The Close button's handler: hides window 3 (it stays generated); 0. */
int32_t HideHelpText(uint32_t object, EventRecord *record, uintptr_t clientData);
/* Window 3's close-request handler: a request to close it (the window
 * manager's close; the window has no close box) hides it as its Close button
 * does and refuses the close, so that the window stays generated for the
 * next showing; a window going away anyway (close reason 2) is let go; 0. */
int32_t RefuseHelpClose(uint32_t object, EventRecord *record, uintptr_t clientData);

#endif
