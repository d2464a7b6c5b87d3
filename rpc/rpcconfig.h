/* The runtime's configuration key: HKEY_LOCAL_MACHINE
 * "Software\Halvorn\DCE\Configuration", read and written through the
 * platform's registry. Values the runtime reads: "IPXSupport" and
 * "NetBIOSSupport" ("True" asks for those protocol sequences) and
 * "HARDWARE_ADDRESS" (the UUID node when no network interface gives one). */
#ifndef RPC_RPCCONFIG_H
#define RPC_RPCCONFIG_H

#include "rpc/rpcbase.h"

RPC_BEGIN_DECLS

#define RPC_C_CONFIG_KEY "Software\\Halvorn\\DCE\\Configuration"
#define RPC_C_CONFIG_CLASS "DCEConfiguration"
/* The reader's buffer, terminator included. */
#define RPC_C_CONFIG_VALUE_MAX 260

/* The value as a text in a buffer of the calling thread (valid until the
 * thread's next call); null when the key or the value is missing, empty or
 * longer than the buffer holds. */
char *rpc__config_read_string(const char *name);
/* The 32-bit value; 0xFFFFFFFF when missing or not 4 bytes long. */
unsigned32 rpc__config_read_dword(const char *name);
/* Stores the text with its terminator, creating the key when needed: 0, or
 * -1 on failure. */
int rpc__config_write_string(const char *name, const char *text);
/* Stores a 32-bit value: 1, or 0 on failure (not the string writer's
 * convention). */
int rpc__config_write_dword(const char *name, unsigned32 value);

RPC_END_DECLS

#endif
