/* The object registry: the type of each object a server offers, so that the
 * protocols' executors can ask the interface registry for the manager
 * vector of that type. An application registers object types one by one
 * or installs an inquiry function that answers for the others. The nil
 * UUID stands for no object and for no type.
 *
 * One mutex guards the 31 buckets, a leaf (rpc/cominit.h); hashing is done
 * before it is taken and the inquiry function is called without it, so
 * the function may itself set types. */
#ifndef RPC_COMOBJ_H
#define RPC_COMOBJ_H

#include "rpc/rpcbase.h"
#include "rpc/uuid.h"

RPC_BEGIN_DECLS

#define RPC_C_MEM_OBJ_RGY_ENTRY 56

/* The application's answer for an object it did not register. */
typedef void (*rpc_object_inq_fn_t)(uuid_t *object, uuid_t *type, unsigned32 *status);

/* Start-up: the registry mutex; status 0. */
void rpc__obj_init(unsigned32 *status);
/* Stage 3 forgets the inquiry function and every entry, freeing nothing. */
void rpc__obj_fork_handler(unsigned32 stage);

/* Sets or replaces the object's type; a null or nil type removes it.
 * rpc_s_invalid_object for a null or nil object, rpc_s_already_registered
 * when the object has that very type. */
void rpc_object_set_type(uuid_t *object, uuid_t *type, unsigned32 *status);
/* The object's type (nil for the nil object); rpc_s_object_not_found with
 * the nil type for an unknown object without inquiry function. */
void rpc_object_inq_type(uuid_t *object, uuid_t *type, unsigned32 *status);
void rpc_object_set_inq_fn(rpc_object_inq_fn_t fn, unsigned32 *status);

RPC_END_DECLS

#endif
