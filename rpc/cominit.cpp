/* Start-up of the runtime: the once block, the initialising flag and thread,
 * the configuration read from the environment at start-up (RPC_LOG,
 * TIMEOUT_FACTOR, RPC_DEBUG, RPC_SUPPORTED_PROTSEQS, RPC_RESTRICTED_PORTS),
 * and the objects created for the whole runtime, in a fixed order: a step
 * that fails fatally prints its message and ends the process. The flags are
 * read without a lock by every public routine.
 *
 * The management interfaces register themselves at start-up once the
 * management module is part of the runtime; the datagram packet pool that
 * a later start-up would rebuild after a teardown belongs to the datagram
 * protocol. */
#include "rpc/cominit.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <mutex>

#include "platform/winbase.h"
#include "rpc/comauth.h"
#include "rpc/comcthd.h"
#include "rpc/comif.h"
#include "rpc/commgmt.h"
#include "rpc/ndr/mgmtstub.h"
#include "rpc/comnaf.h"
#include "rpc/comnet.h"
#include "rpc/comobj.h"
#include "rpc/comprot.h"
#include "rpc/dg/dgpool.h"
#include "rpc/rpcdbg.h"
#include "rpc/rpcmem.h"
#include "rpc/rpcmutex.h"
#include "rpc/rpcrandom.h"
#include "rpc/rpcstr.h"
#include "rpc/rpcsts.h"
#include "rpc/rpctimer.h"
#include "rpc/win32/winsock.h"

extern "C" {
dce_pthread_mutex_t rpc_g_global_mutex = nullptr;
dce_pthread_cond_t rpc_g_global_cond = nullptr;
dce_pthread_mutex_t rpc_g_list_mutex = nullptr;
dce_pthread_cond_t rpc_g_list_cond = nullptr;
dce_pthread_key_t rpc_g_thread_context_key = 0;
void (*rpc_g_init_extension)(void) = nullptr;
dce_pthread_attr_t rpc_g_server_pthread_attr = nullptr;
dce_pthread_attr_t rpc_g_default_pthread_attr = nullptr;
}

namespace {

std::atomic<bool> initialized{false};
std::atomic<bool> initializing{false};
std::atomic<dce_pthread_t> initializing_thread{nullptr};
dce_pthread_once_t init_once_block = dce_pthread_once_init;
std::atomic<bool> once_ran{false};
std::mutex rebuild_mutex;
std::atomic<unsigned32> timeout_factor{0xFFFFFFFFu};
char default_restricted_ports[RPC_C_RESTRICTED_PORTS_MAX + 1];
std::atomic<int> win95_family{-1};

/* The listener's requested stack; the threads layer rounds it to 65536. */
constexpr long kListenerStackSize = 64000;
/* Names collected from RPC_SUPPORTED_PROTSEQS, and the buffer one is
 * collected in (a longer name is skipped). */
constexpr unsigned32 kMaxSupportedNames = 8;
constexpr size_t kProtseqNameBuffer = 32;

/* A failed step: its message through the trace output, then the fatal
 * report. */
[[noreturn]] void init_failed(const char *message, int line) {
  rpc__printf("%s", message);
  rpc__fatal_error("(rpc__init)", "cominit", line);
}
[[noreturn]] void init_failed_status(const char *step, unsigned32 status, int line) {
  rpc__printf("(rpc__init) %s failed; status = 0x%x\n", step, status);
  rpc__fatal_error("(rpc__init)", "cominit", line);
}

void thread_context_destructor(dce_pthread_addr_t context) { rpc__mem_free(context, RPC_C_MEM_THREAD_CONTEXT); }

/* atoi's reading of the text, held to 0..RPC_C_TIMEOUT_FACTOR_MAX: a
 * negative or huge factor would wrap the tick counts derived from it. */
unsigned32 parse_factor(const char *text) {
  long value = strtol(text, nullptr, 10);
  return static_cast<unsigned32>(std::clamp<long>(value, 0, RPC_C_TIMEOUT_FACTOR_MAX));
}

}  // namespace

boolean32 rpc__is_initialized(void) { return initialized.load(std::memory_order_relaxed) ? 1 : 0; }

unsigned32 rpc__timeout_factor(void) { return timeout_factor.load(std::memory_order_relaxed); }

void init_getenv_debug(void) {
  if (getenv("RPC_LOG")) rpc__dbg_set_lock_trace_print(TRUE);
  if (timeout_factor.load() == 0xFFFFFFFFu) {
    const char *text = getenv("TIMEOUT_FACTOR");
    timeout_factor.store(text ? parse_factor(text) : RPC_C_TIMEOUT_FACTOR_DEFAULT);
  }
  if (const char *text = getenv("RPC_DEBUG")) {
    unsigned32 status;
    rpc__dbg_set_switches(text, &status);
  }
}

void rpc__init(void) {
  if (initializing.load() && initializing_thread.load() == dce_pthread_self()) return;
  if (once_ran.load()) {
    /* Torn down since start-up: only the packet pool went. */
    std::lock_guard<std::mutex> hold(rebuild_mutex);
    if (!initialized.load()) {
      rpc__dg_pkt_pool_init();
      initialized.store(true);
    }
    return;
  }
  dce_pthread_once(&init_once_block, rpc__init_once);
}

void rpc__init_torn_down(void) { initialized.store(false); }

void rpc__init_once(void) {
  if (unsigned16 *cell = rpc__socket_get_trace_cell()) rpc__dbg_set_lock_trace_cell(cell);
  init_getenv_debug();
  initializing_thread.store(dce_pthread_self());
  initializing.store(true);

  RPC_MUTEX_INIT(rpc_g_global_mutex);
  RPC_MUTEX_INIT(rpc_g_list_mutex);
  RPC_COND_INIT(rpc_g_list_cond);
  RPC_COND_INIT(rpc_g_global_cond);
  dce_pthread_keycreate(&rpc_g_thread_context_key, thread_context_destructor);
  rpc__timer_init();

  unsigned32 status;
  rpc__if_init(&status);
  if (status != rpc_s_ok) init_failed_status("rpc__if_init", status, __LINE__);
  rpc__obj_init(&status);
  if (status != rpc_s_ok) init_failed_status("rpc__obj_init", status, __LINE__);
  rpc__cthread_init(&status);
  if (status != rpc_s_ok) init_failed_status("rpc__cthread_init", status, __LINE__);

  /* The transports: which address families, protocols and protocol
   * sequences this process can use. */
  rpc__naf_init_families();
  rpc__prot_table_init();
  rpc__protseq_init_support();
  if (const char *names = getenv("RPC_SUPPORTED_PROTSEQS")) rpc__init_supported_protseqs(names);

  rpc__auth_info_cache_init(&status);
  if (status != rpc_s_ok) init_failed_status("rpc__auth_info_cache_init", status, __LINE__);
  /* A module that fails leaves the runtime unstarted (none exists). */
  if (!rpc__auth_init_modules(&status)) return;

  if (dce_pthread_attr_create(&rpc_g_server_pthread_attr) != 0 ||
      dce_pthread_attr_create(&rpc_g_default_pthread_attr) != 0)
    init_failed("(rpc__init) pthread_attr_create failed\n", __LINE__);
  if (dce_pthread_attr_setstacksize(&rpc_g_default_pthread_attr, kListenerStackSize) < 0)
    init_failed("(rpc__init) pthread_attr_setstacksize failed\n", __LINE__);

  rpc__network_init(&status);
  if (status != rpc_s_ok) init_failed_status("rpc__network_init", status, __LINE__);
  rpc__mgmt_init(&status);
  if (status != rpc_s_ok) init_failed_status("rpc__mgmt_init", status, __LINE__);
  rpc__rrpc_init(&status);
  if (status != rpc_s_ok) init_failed_status("rpc__rrpc_init", status, __LINE__);

  rpc__random_init(static_cast<unsigned32>(time(nullptr)));
  const char *ports = getenv("RPC_RESTRICTED_PORTS");
  if (!ports && default_restricted_ports[0]) ports = default_restricted_ports;
  if (ports) rpc__init_restricted_ports(ports, &status);
  if (rpc_g_init_extension) rpc_g_init_extension();

  once_ran.store(true);
  initialized.store(true);
  initializing.store(false);
}

char *rpc__set_restricted_ports(const char *text) {
  snprintf(default_restricted_ports, sizeof default_restricted_ports, "%s", text ? text : "");
  return default_restricted_ports;
}

void rpc__init_supported_protseqs(const char *text) {
  unsigned32 kept[kMaxSupportedNames];
  unsigned32 n_kept = 0;
  const char *p = text;
  while (*p && n_kept < kMaxSupportedNames) {
    size_t length = strcspn(p, ":");
    if (length < kProtseqNameBuffer) {
      char name[kProtseqNameBuffer];
      memcpy(name, p, length);
      name[length] = '\0';
      unsigned32 status;
      unsigned32 id = rpc__network_protseq_id_from_name(reinterpret_cast<unsigned char *>(name), &status);
      if (status == rpc_s_ok) kept[n_kept++] = id;
    }
    p += length;
    if (*p == ':') p++;
  }
  if (n_kept == 0) return;
  for (rpc_protseq_id_elt_t &row : rpc_g_protseq_id)
    if (row.supported && std::find(kept, kept + n_kept, row.rpc_protseq_id) == kept + n_kept) row.supported = 0;
}

void rpc__init_restricted_ports(const char *text, unsigned32 *status) {
  size_t dashes = std::count(text, text + strlen(text), '-');
  if (dashes == 0) {
    *status = rpc_s_invalid_rpc_protseq;
    return;
  }
  unsigned_char_p_t copy = rpc__strdup(reinterpret_cast<const unsigned char *>(text));
  auto **lows = static_cast<const unsigned char **>(rpc__mem_alloc(sizeof(char *) * dashes, RPC_C_MEM_STRING));
  auto **highs = static_cast<const unsigned char **>(rpc__mem_alloc(sizeof(char *) * dashes, RPC_C_MEM_STRING));
  auto *p = reinterpret_cast<char *>(copy);
  *status = rpc_s_ok;
  while (*status == rpc_s_ok) {
    char *open = strchr(p, '[');
    if (!open) {
      *status = rpc_s_invalid_rpc_protseq;
      break;
    }
    *open = '\0';
    unsigned32 protseq_id = rpc__network_protseq_id_from_name(reinterpret_cast<unsigned char *>(p), status);
    if (*status != rpc_s_ok) break;
    char *q = open + 1;
    unsigned32 n_ranges = 0;
    char closing = '\0';
    while (closing != ']') {
      char *dash = strchr(q, '-');
      char *sep = dash ? strpbrk(dash + 1, ",]") : nullptr;
      if (!sep) {
        *status = rpc_s_invalid_rpc_protseq;
        break;
      }
      *dash = '\0';
      closing = *sep;
      *sep = '\0';
      lows[n_ranges] = reinterpret_cast<unsigned char *>(q);
      highs[n_ranges] = reinterpret_cast<unsigned char *>(dash + 1);
      n_ranges++;
      q = sep + 1;
    }
    if (*status != rpc_s_ok) break;
    rpc__naf_set_port_restriction(protseq_id, n_ranges, lows, highs, status);
    if (*status != rpc_s_ok) break;
    if (*q == '\0') break;
    if (*q != ':') {
      *status = rpc_s_invalid_rpc_protseq;
      break;
    }
    p = q + 1;
  }
  rpc__mem_free(lows, RPC_C_MEM_STRING);
  rpc__mem_free(highs, RPC_C_MEM_STRING);
  rpc__mem_free(copy, RPC_C_MEM_STRING);
}

rpc_module_init_fn_t rpc__load_module(const void *, unsigned32 *status) {
  *status = rpc_s_ok;
  return nullptr;
}

boolean32 rpc__is_win95_family(void) {
  int cached = win95_family.load();
  if (cached < 0) {
    OSVERSIONINFOA info = {};
    info.dwOSVersionInfoSize = sizeof info;
    cached = GetVersionExA(&info) && info.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS ? 1 : 0;
    win95_family.store(cached);
  }
  return cached ? TRUE : FALSE;
}
