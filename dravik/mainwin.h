/* The program's start-up and its main window: WinMain runs start-up to the
 * toolkit's event loop; the main window's Exit button and close box end the
 * program, its Help and About buttons open the help window and the about
 * box. */
#ifndef DRAVIK_MAINWIN_H
#define DRAVIK_MAINWIN_H

#include <stdint.h>

#include "platform/windows.h"
#include "pontal/uievent.h"

/* The objects of window 1 of "dravik" that carry its buttons. */
#define MAIN_ABOUT_BUTTON 5
#define MAIN_EXIT_BUTTON 8
#define MAIN_HELP_BUTTON 12

/* The client data of the handlers: 1 ends the program; 5 and 12 name the
 * button (About, Help) whose window is to open. */
#define MAIN_EXIT_REQUEST 1

/* The event loop's mask: a queued event ends the loop only when its word 0
 * carries this bit, which none of the program's handlers sets. */
#define MAIN_LOOP_MASK 128

/* The program's entry. Ignores its arguments. Returns 0 at once when another
 * copy runs; ends the process with exit(-1) when "dravik" cannot be loaded;
 * -1 when the about box's resources cannot be; otherwise runs the event
 * loop, which the Exit button and the close box end with exit(0). */
int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show);

/* Generates windows 1 to 5 of "dravik" (mapping window 1 as soon as it
 * exists), keeps their ids in gShell.windows and registers the main
 * window's handlers; 0. */
int32_t SetupMainWindow(void);
/* Exit and the close box to MainExitHandler, Help and About to
 * HelpAboutHandler; 0. */
int32_t RegisterMainHandlers(void);

/* With client data 1: ends the toolkit and the process (exit(0), so exit
 * routines run); does not return. Otherwise 0. */
int32_t MainExitHandler(uint32_t object, EventRecord *record, uintptr_t clientData);
/* Client data 5 opens the about box, 12 the help window; 0. */
int32_t HelpAboutHandler(uint32_t object, EventRecord *record, uintptr_t clientData);

#endif
