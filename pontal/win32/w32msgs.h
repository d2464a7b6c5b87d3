/* The toolkit's private window messages (WM_USER + 3001 and up). None of
 * them gets default processing. */
#ifndef PONTAL_WIN32_W32MSGS_H
#define PONTAL_WIN32_W32MSGS_H

enum {
  UIP_WM_RELAYOUT = 4025,          /* 0, {old w, old h, new w, new h} or 0 */
  UIP_WM_BUTTON_COMMAND = 4028,    /* notification, control: activate the control */
  UIP_WM_LBOX_FIRST = 4029,        /* list-box notifications 4029..4035, 4038, 4039, 4047 */
  UIP_WM_COLORS_CHANGED = 4036,
  UIP_WM_DRAG = 4037,
  UIP_WM_USER_EVENT = 4040,        /* the application's two words */
  UIP_WM_POINT_DOWN = 4041,
  UIP_WM_POINT_UP = 4042,
  UIP_WM_SPIN_STEP = 4043,
  UIP_WM_UNINIT_WINDOW = 4044,
  UIP_WM_TEXT_KEY = 4045,
  UIP_WM_SPLITTER_CHANGED = 4046,
  UIP_WM_PULLUP_CHOOSE = 4054,
  UIP_WM_DEFERRED_UPDATE = 4055
};

#endif
