// The default notify procedures: the hook every generated window carries in
// its WinInfo (Exec<Kind>Nfy), called by the window procedures in phases 0,
// 1 and 2 of every message, which turns native messages into calls of the
// handlers the application registered; and the services the hooks share
// with the rest of the toolkit: the window close procedure, menu commands,
// pop-up menus, property-page switching and the relays through which the
// toolkit-drawn controls and quick help fire handlers.
//
// Every procedure reports 1 when it ran a handler (or otherwise touched the
// object), so the window procedure looks the window's record up again: a
// handler may destroy the window whose procedure is on the stack, and
// nothing here touches that window or its record after a handler returned
// without looking it up again.
#ifndef PONTAL_API_DEFPROCS_H
#define PONTAL_API_DEFPROCS_H

#include <cstdint>

#include "platform/windef.h"
#include "pontal/db/database.h"
#include "pontal/export.h"
#include "pontal/uievent.h"
#include "pontal/uiwin32.h"

struct WinInfo;

PONTAL_BEGIN_DECLS
// The byte a drag query (4037) leaves: 1 when the last queried window
// accepts the drop.
int32_t UIP_GetDropAccepted(void);
void UIP_SetDropAccepted(int32_t accepted);
PONTAL_END_DECLS

#endif
