/* Start-up of the runtime: every public routine starts the runtime on its
 * first call (RPC_VERIFY_INIT); rpc__init runs the one-time initialisation
 * once per process, while other threads that arrive meanwhile wait for it.
 * Also the objects start-up creates for the whole runtime: the global
 * runtime mutex and condition, the lookaside-list mutex and condition, the
 * per-thread call-context key, the thread attributes of call threads and of
 * the listener, and the timeout factor. Also the configuration read at
 * start-up: RPC_SUPPORTED_PROTSEQS narrows the usable protocol sequences,
 * RPC_RESTRICTED_PORTS (or the default text) restricts their ports.
 *
 * The host's duties, before the first runtime call: dce_pthread_init on the
 * calling thread, and WSAStartup for Windows Sockets 1.1 (which Linux
 * sockets do not need: nothing here depends on it). */

/* The runtime's mutexes, in the order they are taken: a thread holding one
 * takes only those after it, and one before it only by trying (a failed
 * try gives up, or lets its own go and takes both in order). Those of the
 * threads layer (dce_pthread_mutex_t) are recursive: taking again one the
 * thread holds is no breach.
 *
 * 1. The datagram client's list of maintained servers (rpc/dg/dglive.h):
 *    held across whole calls to them.
 * 2. The global runtime mutex (rpc_g_global_mutex): the protocols' tables
 *    and records, as their headers say.
 * 3. A call's mutex (rpc_call_rep_t.m): a datagram call's lock, a
 *    connection call's own. Of two datagram calls, the outer of a callback
 *    pair comes first, a server call before the client call that asks its
 *    client a question, an activity's call before its maybe calls; any
 *    other call's is only tried.
 * 4. The listener mutex (rpc/comnet.h): a datagram call, or a server's
 *    question, that makes the process's client socket registers it there.
 * 5. The datagram conversation queue's (rpc/dg/dgscall.h) and the
 *    connection send queues' (rpc/cn/cnsendq.h), never held together.
 * 6. The call-thread mutex (rpc/comcthd.h).
 * 7. The datagram budgets' (rpc/dg/dgbudget.h) and packet pool's
 *    (rpc/dg/dgpool.h), never held together.
 * 8. Leaves, which take no other but the clock's: the call threads'
 *    enders' (rpc/comcthd.h), the per-host table's (rpc/compeer.h), the
 *    lookaside-list mutex (rpc_g_list_mutex, rpc/rpclist.h), the datagram
 *    socket pool's (rpc/dg/dgsock.h), the list of datagram calls no thread
 *    waits in (rpc/dg/dgccall.h), the interface, object and authentication
 *    registries' (rpc/comif.h, rpc/comobj.h, rpc/comauth.h), the context
 *    store's (rpc/ctxcallee.h), stub memory's (rpc/ndr/stubmem.h) and the
 *    timer's (rpc/rpctimer.h).
 * 9. The clock's update lock (rpc/rpcclock.h): the clock, and the trace
 *    output with it, is read under any of the others. Below it lie only
 *    the time source's and the threads layer's own locks.
 *
 * The order is checked, not only stated: under the thread sanitizer every
 * one of these mutexes is its to see (rpc/dce_pthread_sync.cpp), and a
 * path that takes two of them against the order is reported as the
 * system's mutexes are. The threads layer's one-time lock is taken only
 * while a one-time routine may still have to run (the runtime's start-up,
 * which takes the global mutex under it); the runtime's own tables made on
 * first use, under any of the mutexes above, do without it. */
#ifndef RPC_COMINIT_H
#define RPC_COMINIT_H

#include "rpc/dce_pthread.h"
#include "rpc/rpcbase.h"

RPC_BEGIN_DECLS

/* Starts the runtime when it has not been started; returns at once on the
 * thread that is starting it. */
void rpc__init(void);
/* The one-time body (run through dce_pthread_once by rpc__init). */
void rpc__init_once(void);
/* Reads RPC_LOG, TIMEOUT_FACTOR and RPC_DEBUG. */
void init_getenv_debug(void);

boolean32 rpc__is_initialized(void);
/* The datagram packet pool's teardown has freed the pool: the next public
 * call rebuilds it (and nothing else). */
void rpc__init_torn_down(void);
#define RPC_VERIFY_INIT()                 \
  do {                                    \
    if (!rpc__is_initialized()) rpc__init(); \
  } while (0)

/* The timeout factor (TIMEOUT_FACTOR, default 1000), 0xFFFFFFFF before
 * start-up. Values are held to 0..RPC_C_TIMEOUT_FACTOR_MAX so that the tick
 * counts derived from it cannot wrap. */
#define RPC_C_TIMEOUT_FACTOR_DEFAULT 1000u
#define RPC_C_TIMEOUT_FACTOR_MAX 1000000u
unsigned32 rpc__timeout_factor(void);

/* Start-up code outside the core (and tests) may hook here: called by
 * rpc__init_once on the initialising thread at the end of start-up, before
 * the runtime is marked initialised. */
extern void (*rpc_g_init_extension)(void);

/* Stores the port-restriction text used when RPC_RESTRICTED_PORTS is not
 * set (at most RPC_C_RESTRICTED_PORTS_MAX characters; longer texts are
 * cut); returns the buffer. */
#define RPC_C_RESTRICTED_PORTS_MAX 255
char *rpc__set_restricted_ports(const char *text);
/* Applies a port-restriction text such as
 * "ncacn_ip_tcp[5000-5010,6000-6001]:ncadg_ip_udp[7000-7100]": the entries
 * before a malformed one stay in force. The status of the first failure. */
void rpc__init_restricted_ports(const char *text, unsigned32 *status);
/* Narrows the usable protocol sequences to those a ':'-separated list
 * names (unknown names are skipped; none known changes nothing). */
void rpc__init_supported_protseqs(const char *text);

/* The hook that would load a module for a family, protocol or
 * authentication row without init routine: loads nothing; status 0. */
typedef void (*rpc_module_init_fn_t)(void);
rpc_module_init_fn_t rpc__load_module(const void *row, unsigned32 *status);
/* TRUE on a system of the Windows 95 family (asked once). */
boolean32 rpc__is_win95_family(void);

extern dce_pthread_mutex_t rpc_g_global_mutex;
extern dce_pthread_cond_t rpc_g_global_cond;
extern dce_pthread_mutex_t rpc_g_list_mutex;
extern dce_pthread_cond_t rpc_g_list_cond;
extern dce_pthread_key_t rpc_g_thread_context_key;
/* Call threads' attribute (stack 32768, priority 8) and the listener's
 * (stack 64000 asked, 65536 given). */
extern dce_pthread_attr_t rpc_g_server_pthread_attr;
extern dce_pthread_attr_t rpc_g_default_pthread_attr;

RPC_END_DECLS

#endif
