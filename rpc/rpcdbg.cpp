/* Diagnostics: the debug switches, the trace line writer, the source
 * trailer and the fatal report (the lock-trace cell is kept with the lock
 * operations, rpc/rpcmutex.cpp). The switches, which other threads read
 * without a lock, are relaxed atomics. */
#include <ctype.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>

#include "rpc/cominit.h"
#include "rpc/dce_pthread.h"
#include "rpc/rpcclock.h"
#include "rpc/rpcdbg.h"
#include "rpc/rpcstr.h"

namespace {

std::atomic<unsigned8> switches[RPC_C_DBG_SWITCHES];

/* A decimal number at *p (no digits: 0), saturating; *p moves past it. */
unsigned32 read_number(const char **p) {
  unsigned32 n = 0;
  while (isdigit(static_cast<unsigned char>(**p))) {
    if (n < 100000000u) n = n * 10 + static_cast<unsigned32>(**p - '0');
    (*p)++;
  }
  return n;
}

void append(char *line, size_t *used, const char *format, ...) __attribute__((format(printf, 3, 4)));
void append(char *line, size_t *used, const char *format, ...) {
  if (*used >= RPC_C_DBG_LINE_MAX - 1) return;
  va_list args;
  va_start(args, format);
  int n = vsnprintf(line + *used, RPC_C_DBG_LINE_MAX - *used, format, args);
  va_end(args);
  if (n > 0) *used = std::min<size_t>(*used + static_cast<size_t>(n), RPC_C_DBG_LINE_MAX - 1);
}

}  // namespace

unsigned8 rpc__dbg_level(unsigned32 sw) {
  return sw < RPC_C_DBG_SWITCHES ? switches[sw].load(std::memory_order_relaxed) : 0;
}

void rpc__dbg_set_switches(const char *text, unsigned32 *status) {
  const char *p = text ? text : "";
  while (*p) {
    unsigned32 first = read_number(&p);
    unsigned32 last = first;
    if (*p == '-') {
      p++;
      last = read_number(&p);
    }
    unsigned32 level = 1;
    if (*p == '.') {
      p++;
      level = read_number(&p);
    }
    if (first >= RPC_C_DBG_SWITCHES) first = RPC_C_DBG_SWITCHES - 1;
    if (last >= RPC_C_DBG_SWITCHES) last = RPC_C_DBG_SWITCHES - 1;
    for (unsigned32 sw = first; sw <= last; sw++)
      switches[sw].store(static_cast<unsigned8>(level % 256), std::memory_order_relaxed);
    if (!*p) break;
    p++; /* the separator */
  }
  if (status) *status = 0;
}

void rpc__dbg_clear_switches(void) {
  for (auto &s : switches) s.store(0, std::memory_order_relaxed);
}

int rpc__printf(const char *format, ...) {
  char line[RPC_C_DBG_LINE_MAX];
  size_t used = 0;
  line[0] = '\0';
  if (RPC_DBG(rpc_es_dbg_pid, 1)) append(line, &used, "[pid: %06lu] ", static_cast<unsigned long>(getpid()));
  if (RPC_DBG(rpc_es_dbg_timestamp, 1))
    append(line, &used, "[time: %06lu fact: %d] ", static_cast<unsigned long>(rpc__clock_stamp()),
           static_cast<int>(rpc__timeout_factor()));
  if (RPC_DBG(rpc_es_dbg_thread_id, 1))
    append(line, &used, "[thread: %08x] ",
           static_cast<unsigned>(reinterpret_cast<uintptr_t>(dce_pthread_self())));
  if (used < RPC_C_DBG_LINE_MAX - 1) {
    va_list args;
    va_start(args, format);
    int n = vsnprintf(line + used, RPC_C_DBG_LINE_MAX - used, format, args);
    va_end(args);
    if (n > 0) used = std::min<size_t>(used + static_cast<size_t>(n), RPC_C_DBG_LINE_MAX - 1);
  }
  int previous = dce_pthread_setcancel(DCE_CANCEL_OFF);
  ssize_t written = write(2, line, used);
  dce_pthread_setcancel(previous);
  return static_cast<int>(written);
}

void rpc__print_source(const char *file, int line) {
  if (RPC_DBG(rpc_es_dbg_source, 1)) rpc__printf("    [file: %s, line: %d]\n", file, line);
}

void rpc__fatal_error(const char *text, const char *path, int line) {
  const char *slash = path ? strrchr(path, '/') : nullptr;
  const char *name = slash ? slash + 1 : (path ? path : "");
  rpc__printf("(rpc) *** FATAL ERROR \"%s\" at %s\\%d ***\n", text, name, line);
  abort();
}

const char *rpc__uuid_string(const uuid_t *uuid) {
  /* Per thread, so that traces of two threads do not print each other's
   * UUIDs. */
  static thread_local char buffer[40];
  unsigned_char_p_t text = nullptr;
  unsigned32 status;
  uuid_to_string(uuid, &text, &status);
  if (status != 0) return nullptr;
  snprintf(buffer, sizeof buffer, "%s", reinterpret_cast<const char *>(text));
  rpc_string_free(&text, &status);
  return buffer;
}
