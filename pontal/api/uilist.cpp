// The list interface. Until list boxes and choice boxes are generated no
// list has a window record whose cell could be made current, which is what
// these answer.
#include "pontal/uilist.h"

int32_t UI_uiapi_ListSetPosition(int32_t, const char *, const int32_t *, int32_t) { return -1; }

int32_t UI_uiapi_ListMoveCurrentToTop(int32_t) { return -1; }
