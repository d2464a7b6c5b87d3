/* The runtime's headers compile as C: stubs and applications are C. The
 * draft-4 names header comes after the system's own threads header, as its
 * rule says, and the TRY frames expand in a C function. */
#include <pthread.h>
#include <stdio.h>

#include "rpc/comauth.h"
#include "rpc/combind.h"
#include "rpc/comcall.h"
#include "rpc/comcthd.h"
#include "rpc/comif.h"
#include "rpc/cominit.h"
#include "rpc/comnaf.h"
#include "rpc/comlist.h"
#include "rpc/comnet.h"
#include "rpc/comobj.h"
#include "rpc/comprot.h"
#include "rpc/comtwr.h"
#include "rpc/ctxcallee.h"
#include "rpc/dce_error.h"
#include "rpc/dce_posix.h"
#include "rpc/dce_pthread.h"
#include "rpc/dce_time.h"
#include "rpc/exc_handling.h"
#include "rpc/lbclient.h"
#include "rpc/lbstub.h"
#include "rpc/ndr/ndrbase.h"
#include "rpc/ndr/ndrcvt.h"
#include "rpc/ndr/ndrrecv.h"
#include "rpc/ndr/ndrmarsh.h"
#include "rpc/ndr/ndrunmar.h"
#include "rpc/ndr/nodetbl.h"
#include "rpc/ndr/stubchar.h"
#include "rpc/ndr/stubctx.h"
#include "rpc/ndr/stubexc.h"
#include "rpc/ndr/stubmem.h"
#include "rpc/rpcbase.h"
#include "rpc/rpcclock.h"
#include "rpc/rpcconfig.h"
#include "rpc/rpcdbg.h"
#include "rpc/rpclist.h"
#include "rpc/rpcmem.h"
#include "rpc/rpcmutex.h"
#include "rpc/rpcrandom.h"
#include "rpc/rpcsts.h"
#include "rpc/rpcstr.h"
#include "rpc/rpctimer.h"
#include "rpc/uuid.h"
#include "rpc/win32/ipnaf.h"
#include "rpc/win32/ipxnaf.h"
#include "rpc/win32/nafutil.h"
#include "rpc/win32/nbnaf.h"
#include "rpc/win32/winsock.h"
#include "rpc/dce_pthread_names.h"
#include "rpc/pfm15.h"
#include "rpc/rpc15.h"
#include "rpc/socket15.h"
#include "rpc/uuid15.h"

/* The version-1.5 records as C sees them. */
_Static_assert(sizeof(rpc_$if_spec_t) == 88, "interface record is 88 bytes");
_Static_assert(offsetof(rpc_$if_spec_t, port) == 4 && offsetof(rpc_$if_spec_t, opcnt) == 68 &&
                   offsetof(rpc_$if_spec_t, id) == 72,
               "interface record layout");
_Static_assert(offsetof(rpc_$handle_rec_t, data_offset) == 0 && offsetof(rpc_$handle_rec_t, pad) == 2 &&
                   offsetof(rpc_$handle_rec_t, binding_h) == sizeof(void *),
               "handle: offset, padding, pointer-sized binding");
_Static_assert(sizeof(uuid_$t) == 16 && offsetof(uuid_$t, time_low) == 4 && offsetof(uuid_$t, reserved) == 6 &&
                   offsetof(uuid_$t, family) == 8 && offsetof(uuid_$t, host) == 9,
               "old-form UUID layout");
_Static_assert(sizeof(socket_$addr_t) == 16 && sizeof(socket_$net_addr_t) == 14, "socket address sizes");
/* The data representation label the call routines fill in is the 4 bytes
 * packets carry. */
_Static_assert(sizeof(rpc_drep_t) == 4 && offsetof(rpc_drep_t, float_rep) == 1, "data representation label");

/* Raises a status inside a TRY written in C and returns what a CATCH_ALL
 * saw, through the draft-4 names. */
unsigned32 rpc_c_headers_try(unsigned32 status) {
  volatile unsigned32 seen = 0;
  pthread_t self = pthread_self();
  pthread_mutex_t m;
  if (pthread_mutex_init(&m, 0) != 0 || self == 0) return 1;
  TRY
    pthread_mutex_lock(&m);
    exc_raise_status(status);
  CATCH(exc_e_cancel)
    seen = 2;
  CATCH_ALL
    seen = THIS_CATCH->value.status;
  ENDTRY
  pthread_mutex_unlock(&m);
  pthread_mutex_destroy(&m);
  return seen;
}

/* Signals status under a cleanup handler written in C and returns what the
 * handler saw. */
unsigned32 rpc_c_headers_pfm(unsigned32 status) {
  pfm_$cleanup_rec_t rec;
  volatile unsigned32 seen;
  seen = pfm_$cleanup(setjmp(rec.buf), &rec);
  if (seen != pfm_$cleanup_set) {
    pfm_$enable();
    return seen;
  }
  pfm_$signal(status);
}
