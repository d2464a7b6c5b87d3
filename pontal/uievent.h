/* The toolkit's events as an application sees them: the EventRecord that
 * every handler receives and the event loop returns, the callback kinds and
 * event types, the event loop, the handler registry with its alarms, idle and
 * input handlers, user events and the peek of pending input. Usable from C
 * and C++.
 *
 * An EventRecord is 623 words. A word may hold a pointer, so on this 64-bit
 * system a word is pointer-sized (uintptr_t) and the record is 4984 bytes;
 * word n begins at byte 8n. Words not written stay 0: every record is zeroed
 * before it is filled. A signed 32-bit value (positions, rectangles) is stored
 * sign-extended: read it back as (int32_t)word[n]. A byte field ("first byte
 * of word n") is the word's lowest byte. */
#ifndef PONTAL_UIEVENT_H
#define PONTAL_UIEVENT_H

#include <stddef.h>
#include <stdint.h>

#include "pontal/export.h"

PONTAL_BEGIN_DECLS

#define UI_EVENT_RECORD_WORDS 623

typedef struct EventRecord {
  uintptr_t word[UI_EVENT_RECORD_WORDS];
} EventRecord;

/* Word indices of the EventRecord. */
enum {
  UI_EVW_RETURN_MASK = 0,     /* a handler stores nonzero to queue a copy for the loop */
  UI_EVW_TYPE = 1,            /* UI_EV_* */
  UI_EVW_TIME = 2,            /* calendar seconds; EventPeek: message time in ms */
  UI_EVW_OBJECT = 3,          /* object id whose handler is called */
  UI_EVW_CLIENT_DATA = 4,     /* the registration's client data */
  UI_EVW_PEEK_CHAR = 5,       /* first byte: key character of an EventPeek key event */
  UI_EVW_X = 261,             /* pointer in the object's client area (EventPeek: screen) */
  UI_EVW_Y = 262,
  UI_EVW_ROOT_X = 263,        /* pointer on the screen */
  UI_EVW_ROOT_Y = 264,
  UI_EVW_RETURN_ANSWER = 267, /* first byte: answer to a Return activation */
  UI_EVW_STATE = 268,         /* UI_STATE_* mask */
  UI_EVW_KEY_CHAR = 269,      /* bytes 0..2: character (lead byte, trail byte, 0) */
  UI_EVW_KEY_CODE = 526,      /* toolkit key code; button index 1..3 of a button event */
  UI_EVW_KEY_VALUE = 527,     /* virtual key or character */
  UI_EVW_RECT = 528,          /* 528..531: x, y, width, height */
  UI_EVW_CONSUMED = 532,      /* first byte: a pre-event handler swallows the message */
  UI_EVW_RESIZE_TYPE = 533,
  UI_EVW_QV_ITEM = 534,       /* 534..540: QV menu-item activation */
  UI_EVW_SCROLL = 545,        /* 545..553: scroll-bar action */
  UI_EVW_CHOICE_REASON = 555,
  UI_EVW_CHOICE_TEXT = 556,
  UI_EVW_TEXT_REASON = 558,
  UI_EVW_TEXT = 563,
  UI_EVW_LIST_REASON = 564,
  UI_EVW_LIST_TEXT = 565,
  UI_EVW_LIST_TEXT_LENGTH = 566,
  UI_EVW_LIST_CLIENT_DATA = 567,
  UI_EVW_LIST_CELL = 568,
  UI_EVW_LIST_BLOCK = 573,    /* 573..575 */
  UI_EVW_SLIDER = 576,        /* 576..580 */
  UI_EVW_CLOSE_REASON = 581,
  UI_EVW_CLOSE_ALLOWED = 582,
  UI_EVW_CLOSE_COMMAND = 583,
  UI_EVW_HELP = 584,          /* 584..587 */
  UI_EVW_DRAG = 588,
  UI_EVW_DROP_TYPE = 589,
  UI_EVW_DRAG_ANSWER = 590,
  UI_EVW_DROP_COUNT = 593,
  UI_EVW_DROP_ITEMS = 595,
  UI_EVW_DROP_LENGTH = 596,
  UI_EVW_DROP_BYTES = 597,
  UI_EVW_PAGE_ACTIVATE = 598,
  UI_EVW_USER_WORD1 = 599,
  UI_EVW_USER_WORD2 = 600,
  UI_EVW_TREE = 601,          /* 601..608 */
  UI_EVW_TOOLBAR = 609,       /* 609..613 */
  UI_EVW_SPLITTER = 614,      /* 614..621 */
  UI_EVW_BUTTON = 622         /* logical button after the button map */
};

/* Bits of UI_EVW_STATE. */
enum {
  UI_STATE_LEFT = 1,
  UI_STATE_MIDDLE = 2,
  UI_STATE_RIGHT = 4,
  UI_STATE_SHIFT = 8,
  UI_STATE_CTRL = 16,
  UI_STATE_ALT = 32,
  UI_STATE_CAPS_LOCK = 128,
  UI_STATE_NUM_LOCK = 0x200,
  UI_STATE_SCROLL_LOCK = 0x400
};

/* Word 0 of the record UI_uiapi_EventHandler returns when it had no event. */
#define UI_EVENT_NONE 0x80000000u

/* Callback kinds. 13, 15, 17 and 18 cannot be registered. */
enum {
  UI_CB_ACTIVATE = 1,
  UI_CB_BUTTON_UP = 2,
  UI_CB_BUTTON_DOWN = 3,
  UI_CB_KEY_UP = 4,
  UI_CB_KEY_DOWN = 5,
  UI_CB_DRAG_MOTION = 6,
  UI_CB_MOTION = 7,
  UI_CB_RESIZE = 8,
  UI_CB_MOVE = 9,
  UI_CB_EXPOSE = 10,
  UI_CB_FOCUS_IN = 11,
  UI_CB_FOCUS_OUT = 12,
  UI_CB_ALARM = 14,
  UI_CB_SCROLL = 16,
  UI_CB_CLOSE = 19,
  UI_CB_LIST = 20,
  UI_CB_HELP = 21,
  UI_CB_DROP = 22,
  UI_CB_LEAVE = 24,
  UI_CB_LIST_DRAW = 25,
  UI_CB_DOUBLE_CLICK = 29,
  UI_CB_PRE_BUTTON_DOWN = 31,
  UI_CB_PRE_DOUBLE_CLICK = 32,
  UI_CB_PRE_KEY_DOWN = 33,
  UI_CB_MDI_ACTIVATE = 34,
  UI_CB_USER_EVENT = 35,
  UI_CB_DEACTIVATE = 36,
  UI_CB_TEXT_KEY = 37,
  UI_CB_MENU_ENTER = 38,
  UI_CB_MENU_EXIT = 39,
  UI_CB_FRAME_TRACK = 40,
  UI_CB_TREE = 41,
  UI_CB_SPLITTER = 42,
  UI_CB_TOOLBAR = 44,
  UI_CB_ENTER = 45,
  UI_CB_DEVICE_ARRIVAL = 51,
  UI_CB_DEVICE_REMOVED = 52,
  UI_CB_DEVNODES_CHANGED = 53
};

/* Event types (word 1). */
enum {
  UI_EV_BUTTON_UP = 1,
  UI_EV_BUTTON_DOWN = 2,
  UI_EV_KEY_UP = 3,
  UI_EV_KEY_DOWN = 4,
  UI_EV_DRAG_MOTION = 5,
  UI_EV_MOTION = 6,
  UI_EV_RESIZE = 7,
  UI_EV_MOVE = 8,
  UI_EV_EXPOSE = 9,
  UI_EV_FOCUS_IN = 10,
  UI_EV_FOCUS_OUT = 11,
  UI_EV_ACTIVATE = 12,
  UI_EV_ALARM = 14,
  UI_EV_SCROLL = 15,
  UI_EV_TEXT_ACTIVATE = 16,
  UI_EV_LIST = 17,
  UI_EV_SLIDER = 18,
  UI_EV_CHOICE = 19,
  UI_EV_CLOSE = 20,
  UI_EV_HELP = 21,
  UI_EV_DROP = 22,
  UI_EV_LEAVE = 23,
  UI_EV_PAGE_ACTIVATE = 24,
  UI_EV_DOUBLE_CLICK = 25,
  UI_EV_PRE_BUTTON_DOWN = 26,
  UI_EV_PRE_DOUBLE_CLICK = 27,
  UI_EV_PRE_KEY_DOWN = 28,
  UI_EV_MDI_ACTIVATE = 29,
  UI_EV_DEACTIVATE = 31,
  UI_EV_APP_ACTIVATE = 32,
  UI_EV_APP_DEACTIVATE = 33,
  UI_EV_TEXT_KEY = 34,
  UI_EV_MENU_ENTER = 35,
  UI_EV_MENU_EXIT = 36,
  UI_EV_FRAME_TRACK = 37,
  UI_EV_TREE = 38,
  UI_EV_SPLITTER = 39,
  UI_EV_TOOLBAR = 41,
  UI_EV_ENTER = 42,
  UI_EV_DEVICE_ARRIVAL = 51,
  UI_EV_DEVICE_REMOVED = 52,
  UI_EV_DEVNODES_CHANGED = 53
};

/* An application's handler: called with the object id, the toolkit's record
 * (valid during the call only) and the registration's client data. Its result
 * is ignored; it answers only through the record (word 0 and the answer words
 * of its event). Idle handlers have the same form and get object 0. */
typedef int32_t (*EventHandlerProc)(uint32_t object, EventRecord *record, uintptr_t clientData);

/* One registration on an object: a node of the object's handler list. An
 * object holds at most one node per kind. */
typedef struct CallbackStructure {
  uint32_t kind;                  /* UI_CB_* */
  EventHandlerProc handler;
  uintptr_t clientData;
  uint32_t alarmInterval;         /* milliseconds, kind UI_CB_ALARM only */
  struct CallbackStructure *next;
} CallbackStructure;

struct tagMSG;

/* Sees every fetched native message first; nonzero drops it. */
typedef int32_t (*EventFilterProc)(struct tagMSG *message);

/* An input handler of the portability list (never called on this system). */
typedef int32_t (*InputHandlerProc)(uint32_t source, uintptr_t clientData);

/* ---- The event loop ---- */

/* Runs the loop until WM_QUIT, the exit flag of UI_uiapi_ExitEnv, or a queued
 * event whose word 0 shares a bit with mask; then copies the loop's record to
 * out (when not null). A negative mask returns at once when nothing is
 * queued or waiting, with only word 0 of out set to UI_EVENT_NONE. 0, or -1
 * when no event frame could be pushed (out untouched) or the loop's frame
 * was the base frame. */
PONTAL_API int32_t UI_uiapi_EventHandler(int32_t mask, EventRecord *out);
/* Runs the idle handlers, then dispatches every message already waiting; 0. */
PONTAL_API int32_t UI_uiapi_EventUpdate(void);
/* A plain loop without frames or queue: dispatches until WM_QUIT; 0. */
PONTAL_API int32_t Event_Main_Loop(void);
/* Installs filter (null: none); returns the previous one. */
PONTAL_API EventFilterProc UI_uiapi_SetEventFilterProc(EventFilterProc filter);
/* 1: no handler is called from native messages except the pre-events
 * (callback kinds 31, 32, 33); 0 ends that. Returns 0. */
PONTAL_API int32_t UI_uiapi_SetIgnoreEventsFlag(int32_t on);
/* Stores the MDI tracking flag; 0. */
PONTAL_API int32_t UI_uiapi_SetMDITrackingFlag(int32_t on);

/* ---- Handlers ---- */

/* Registers handler for kind on object (environment 1); a second registration
 * of a kind replaces handler and client data in place. 0; -2 (error 20) for
 * kinds 13, 15, 17, 18; -1 (error 2) for an object without record or when
 * memory runs out. */
PONTAL_API int32_t UI_uiapi_RegisterEventHandler(int32_t object, uint32_t kind, EventHandlerProc handler,
                                                 uintptr_t clientData);
/* Removes the node of kind whose handler is handler (stopping the alarm timer
 * for kind 14). 0, or -1 (error 2) when there is none. */
PONTAL_API int32_t UI_uiapi_UnregisterEventHandler(int32_t object, uint32_t kind, EventHandlerProc handler);
/* The object's node of kind through out; 0, or -1 when there is none. */
PONTAL_API int32_t UI_uiutl_GetCallbackStructure(int32_t object, uint32_t kind, CallbackStructure **out);
/* Removes every registration of object; 0, or -1 (error 2) without record. */
PONTAL_API int32_t UI_uiutl_DeleteAllEventHandlers(int32_t object);
/* Registers handler as the object's alarm (kind 14): every interval
 * milliseconds, counted from the end of the handler's previous call, while
 * the object has a native window. 0, or -1 for object < 1, interval 0 or a
 * failed registration. */
PONTAL_API int32_t UI_uiapi_RegisterEvAlarm(int32_t object, EventHandlerProc handler, uint32_t interval,
                                            uintptr_t clientData);
/* Accepted for portability; does nothing. 0. */
PONTAL_API int32_t UI_uiapi_RegisterSysAlarm(int32_t object, EventHandlerProc handler, uint32_t interval,
                                             uintptr_t clientData);

/* ---- Idle handlers, input handlers, user events, input peek ---- */

/* Idle handlers run, in registration order, whenever a loop is about to wait
 * and for as long as no message arrives. Registering a registered procedure
 * replaces its client data. 0, or -1 for a null procedure or no memory. */
PONTAL_API int32_t UI_uiapi_RegisterIdleHandler(EventHandlerProc proc, uintptr_t clientData);
/* 0, or -1 when proc is not registered. */
PONTAL_API int32_t UI_uiapi_UnregisterIdleHandler(EventHandlerProc proc);
/* Input sources are not watched on this system: the list is kept, the
 * procedures are never called. 0, or -1 for a null procedure or no memory. */
PONTAL_API int32_t UI_uiapi_RegisterX11InputHandler(uint32_t source, InputHandlerProc proc, uintptr_t clientData);
/* 0, or -1 when the pair is not registered. */
PONTAL_API int32_t UI_uiapi_UnregisterX11InputHandler(uint32_t source, InputHandlerProc proc);
/* Sends (posts) the user event (first, second) to the object's native window,
 * where it reaches the kind-35 handler. 0, or -1 when the object has no
 * native window. */
PONTAL_API int32_t UI_uiapi_SendUserEvent(int32_t object, uintptr_t first, intptr_t second);
PONTAL_API int32_t UI_uiapi_PostUserEvent(int32_t object, uintptr_t first, intptr_t second);
/* Takes a look at the first pending keyboard (mode 1), mouse (mode 2) or
 * either (mode 3) message of the thread and describes it in record; removes
 * it when remove is nonzero. 0, or -1 (error 2) when none is pending or the
 * first one is not a key press or release, a button press or release or a
 * pointer move (that message then stays queued). */
PONTAL_API int32_t UI_uiapi_EventPeek(uint32_t mode, uint32_t remove, EventRecord *record);

/* ---- Pointer, capture, activation, drag and drop ---- */

/* The pointer position: on the screen for object -1, in the client area of
 * the object's native window otherwise (on the screen when it has none).
 * Either pointer may be null. 0, or -1 (error 2) for another object. */
PONTAL_API int32_t UI_uiapi_GetCursorPosition(int32_t object, int32_t *x, int32_t *y);
/* Captures the mouse for the object's native window: the handle of the
 * window that held the capture before (0 none), or -1 (error 2) for an
 * object out of range or without native window. */
PONTAL_API intptr_t UI_uiapi_SetCapture(int32_t object);
/* Releases whatever capture the thread holds; 0. */
PONTAL_API int32_t UI_uiapi_ReleaseCapture(void);
/* Activates a text button (when its native window is enabled) or a menu
 * item (when its check state has bit 0) as a click would, through a posted
 * message; other kinds: nothing. 0, or -1 (error 2) for object 0. */
PONTAL_API int32_t UI_uiapi_SendObjectActivate(int32_t object);

/* Words of the description UI_uiapi_Drag_Process reads. */
enum {
  UI_DRAG_TYPE = 1,   /* 1 a zero-terminated text, 2 bytes */
  UI_DRAG_TEXT = 7,   /* address of the text */
  UI_DRAG_COUNT = 8,  /* number of bytes */
  UI_DRAG_BYTES = 9,  /* address of the bytes */
  UI_DRAG_WORDS = 10
};
/* Drags data from the object until the mouse button held at the call is
 * released, asking each toolkit window under the pointer whether it takes
 * the drop (its kind-22 handler answers word 590 = 1); the window under the
 * release point, when it accepted, gets the data as a drop event. 0 (also
 * when nothing was dropped), or -1 (error 2) for object 0 or an object
 * without native window. */
PONTAL_API int32_t UI_uiapi_Drag_Process(int32_t object, const uintptr_t *description);

PONTAL_END_DECLS

#endif
