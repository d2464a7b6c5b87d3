// Old-form UUIDs: generation under the per-user state file, the text forms
// and comparison. See uuid15.h.
#include "rpc/uuid15.h"

#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

#include "rpc/dce_time.h"
#include "rpc/rpcstr.h"
#include "rpc/socket15.h"
#include "rpc/uuid.h"

namespace {

constexpr int64_t kSeconds1970To1980 = 315532800;
constexpr const char *kStateFolder = "dravik";
constexpr const char *kStateFile = "last_uuid";

struct OldTime {
  unsigned32 high;
  unsigned16 low;
};

// Whether a is not later than b.
bool NotLater(OldTime a, OldTime b) { return a.high < b.high || (a.high == b.high && a.low <= b.low); }

OldTime After(OldTime t) {
  t.low = static_cast<unsigned16>(t.low + 1);
  if (t.low == 0) t.high++;
  return t;
}

struct Uuid15State {
  std::mutex lock;
  bool have_last = false;
  OldTime last{};
  bool have_host = false;
  unsigned8 family = 0;
  unsigned8 host[7] = {};
  unsigned32 host_bytes = 0;
};
Uuid15State &State() {
  static Uuid15State s;
  return s;
}

// This host's part, found once: the first valid family's own network
// address as a host id. A failure is tried again next time.
void HostPart(Uuid15State &s) {
  if (s.have_host) return;
  unsigned16 families[32];
  unsigned32 count = 32, st;
  socket_$valid_families(&count, families, &st);
  if (count == 0) return;
  socket_$net_addr_t net;
  unsigned32 net_len;
  socket_$inq_my_netaddr(families[0], &net, &net_len, &st);
  socket_$addr_t addr{};
  unsigned32 len = 16;
  if (st == 0) socket_$set_netaddr(&addr, &len, &net, net_len, &st);
  socket_$host_id_t id;
  unsigned32 id_len = 0;
  if (st == 0) socket_$inq_hostid(&addr, len, &id, &id_len, &st);
  s.family = static_cast<unsigned8>(families[0]);
  if (st != 0 || id_len < 2) return;
  s.host_bytes = std::min<unsigned32>(id_len - 2, sizeof s.host);
  memcpy(s.host, id.data, s.host_bytes);
  s.have_host = true;
}

// Opens (creating) a folder below dir without following a link, 0700.
int OpenFolder(int dir, const char *name) {
  mkdirat(dir, name, 0700);
  return openat(dir, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// The state file, opened for reading and writing under an exclusive lock,
// or -1. Every folder on the way is opened without following links.
int OpenStateFile() {
  std::string base;
  if (const char *x = getenv("XDG_STATE_HOME"); x && x[0] == '/') {
    base = x;
  } else if (const char *home = getenv("HOME"); home && home[0] == '/') {
    base = std::string(home) + "/.local/state";
  } else {
    return -1;
  }
  int dir = open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  size_t pos = 1;
  while (dir >= 0 && pos < base.size()) {
    size_t end = base.find('/', pos);
    if (end == std::string::npos) end = base.size();
    const std::string part = base.substr(pos, end - pos);
    pos = end + 1;
    if (part.empty()) continue;
    const int next = OpenFolder(dir, part.c_str());
    close(dir);
    dir = next;
  }
  if (dir < 0) return -1;
  const int folder = OpenFolder(dir, kStateFolder);
  close(dir);
  if (folder < 0) return -1;
  const int fd = openat(folder, kStateFile, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  close(folder);
  if (fd < 0) return -1;
  if (flock(fd, LOCK_EX) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

OldTime Now() {
  dce_timeb_t now;
  dce_ftime(&now);
  const int64_t seconds = static_cast<int64_t>(now.time) - kSeconds1970To1980;
  const int64_t micro = static_cast<int64_t>(now.millitm) * 1000;
  const int64_t ticks = seconds * 250000 + micro / 4;
  // Since 2015 the quotient no longer fits 32 bits; it wraps.
  return {static_cast<unsigned32>(static_cast<uint64_t>(ticks / 65535)), static_cast<unsigned16>(micro / 4)};
}

void Store(uuid_$t *u, OldTime t) {
  u->time_high = t.high;
  u->time_low = t.low;
}

}  // namespace

extern "C" {

const uuid_$t uuid_$nil = {0, 0, 0, 0, {0, 0, 0, 0, 0, 0, 0}};

void uuid_$gen(uuid_$t *uuid) {
  Uuid15State &s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  OldTime t = Now();
  if (s.have_last && NotLater(t, s.last)) t = After(s.last);
  HostPart(s);
  uuid_$t u{};
  u.family = s.family;
  memcpy(u.host, s.host, s.host_bytes);
  const int fd = OpenStateFile();
  if (fd >= 0) {
    uuid_$t stored;
    if (pread(fd, &stored, sizeof stored, 0) == static_cast<ssize_t>(sizeof stored)) {
      const OldTime prev{stored.time_high, stored.time_low};
      if (NotLater(t, prev)) t = After(prev);
    }
    Store(&u, t);
    // The whole UUID in one write; a failed one only weakens the guard.
    const ssize_t written = pwrite(fd, &u, sizeof u, 0);
    (void)written;
    close(fd);
  }
  Store(&u, t);
  s.last = t;
  s.have_last = true;
  *uuid = u;
}

void uuid_$encode(const uuid_$t *uuid, uuid_$string_t text) {
  if (memcmp(uuid, &uuid_$nil, sizeof *uuid) == 0) {
    snprintf(text, sizeof(uuid_$string_t), "%08x%04x.%02x.%02x.%02x.%02x.%02x.%02x.%02x.%02x", uuid->time_high,
             uuid->time_low, uuid->family, uuid->host[0], uuid->host[1], uuid->host[2], uuid->host[3],
             uuid->host[4], uuid->host[5], uuid->host[6]);
    return;
  }
  uuid_t u;
  memcpy(&u, uuid, sizeof u);
  unsigned_char_p_t s = nullptr;
  unsigned32 st;
  uuid_to_string(&u, &s, &st);
  text[0] = '\0';
  if (st != 0 || !s) return;
  snprintf(text, sizeof(uuid_$string_t), "%s", reinterpret_cast<const char *>(s));
  rpc_string_free(&s, &st);
}

void uuid_$decode(const char *text, uuid_$t *uuid, unsigned32 *st) {
  uuid_t u;
  uuid_from_string(reinterpret_cast<const unsigned char *>(text), &u, st);
  if (*st != 0) {
    *st = 0xFFFFFFFFu;
    return;
  }
  memcpy(uuid, &u, sizeof *uuid);
}

boolean32 uuid_$equal(const uuid_$t *u1, const uuid_$t *u2) { return memcmp(u1, u2, sizeof *u1) == 0; }

unsigned32 uuid_$cmp(const uuid_$t *u1, const uuid_$t *u2) { return uuid_$equal(u1, u2) ? 0 : 1; }

}  // extern "C"
