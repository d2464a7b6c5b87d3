/* The dock-server interface: dock servers are strips beside an owner object
 * into which toolbars dock, made at run time as siblings of their owner.
 * Usable from C and C++; environment 1. Nothing here records an error:
 * every refusal is -1. */
#ifndef PONTAL_UIDOCK_H
#define PONTAL_UIDOCK_H

#include <stdint.h>

#include "pontal/export.h"

PONTAL_BEGIN_DECLS
/* Side flags: 1 vertical (left of the owner with 16, else right of it);
 * otherwise horizontal (above it with 64, else below it). The new dock
 * server's id, or -1 for an owner of -1 or without record. */
PONTAL_API int32_t UI_uiapi_CreateDockingServer(int32_t owner, uint32_t thickness, uint32_t sideFlags);
/* Owner and side flags where asked: 0, or -1 for no dock server. */
PONTAL_API int32_t UI_uiapi_GetDockingServerInfo(int32_t server, uint32_t *owner, uint32_t *sideFlags);
/* The first dock server with that owner and side flags, or -1. */
PONTAL_API int32_t UI_uiapi_GetDockingServer(int32_t owner, uint32_t sideFlags);
PONTAL_END_DECLS

#endif
