// The location-broker client's state and its files: the global broker's
// object UUID in "glb_obj.txt", the candidate sites in "glb_site.txt", both
// only read, and the command-line options. The broker calls are in
// lbclient.cpp.
//
// The site file is read one line at a time from a kept offset, each read
// at most 100 bytes: a longer line is taken as two. Files written on other
// systems may end lines with a carriage return, which is not part of the
// line.
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "rpc/lbint.h"
#include "rpc/rpcmem.h"

namespace {

// 333b91c5-0000-0000-0d00-008784000000
constexpr uuid_$t kDefaultGlbObject = {0x333b91c5, 0, 0, 0x0d, {0x00, 0x00, 0x87, 0x84, 0x00, 0x00, 0x00}};

constexpr const char *kRpcDir = "/var/adm/rpc/";
constexpr const char *kObjectFile = "glb_obj.txt";
constexpr const char *kSiteFile = "glb_site.txt";

// The UUIDs the options -1, -2 and -3 choose; the first is also the second
// output's.
constexpr const char *kOptionObjects[3] = {"333b91de0000.0d.00.00.87.84.00.00.00",
                                           "333b91eb0000.0d.00.00.87.84.00.00.00",
                                           "333b91f70000.0d.00.00.87.84.00.00.00"};

const std::string &Path(std::string &path, const char *name) {
  if (path.empty()) path = Lb().dcelocal + kRpcDir + name;
  return path;
}

bool IsNil(const uuid_$t &u) { return uuid_$equal(&u, &uuid_$nil); }

// Reads up to size bytes, again after interrupted and short reads; the
// bytes read, or -1.
ssize_t ReadFully(int fd, char *buf, size_t size) {
  size_t got = 0;
  while (got < size) {
    const ssize_t n = read(fd, buf + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(got);
}

uuid_$t Decode(const char *text) {
  uuid_$t u;
  unsigned32 st;
  uuid_$decode(text, &u, &st);
  return u;
}

}  // namespace

// Never destroyed: callers on other threads may still ask a broker while
// the process exits.
LbState &Lb() {
  static rpc_kept_t<LbState> state;
  return *state;
}

void LbTrace(const char *format, ...) {
  if (!rpc_$debug) return;
  va_list args;
  va_start(args, format);
  vprintf(format, args);
  va_end(args);
  fflush(stdout);
}

extern "C" {

void lb__reset_for_tests(const char *dcelocal) {
  lb_close_site_file();
  if (Lb().glb_handle) {
    unsigned32 st;
    rpc_$free_handle(Lb().glb_handle, &st);
  }
  Lb() = LbState{};
  Lb().dcelocal = dcelocal;
}

void lb_read_glb_object(void) {
  LbState &s = Lb();
  s.glb_obj = kDefaultGlbObject;
  const int fd = open(Path(s.obj_path, kObjectFile).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  // The 36 characters of either text form and at least one byte after.
  char text[37];
  const ssize_t got = ReadFully(fd, text, sizeof text);
  close(fd);
  if (got != static_cast<ssize_t>(sizeof text)) return;
  text[36] = 0;
  uuid_$t u;
  unsigned32 st;
  uuid_$decode(text, &u, &st);
  if (st == 0) s.glb_obj = u;
}

boolean32 lb_site_file_exists(void) { return access(lb_site_file_path(), F_OK) == 0; }

const char *lb_site_file_path(void) { return Path(Lb().site_path, kSiteFile).c_str(); }

void lb_open_site_file(unsigned32 *st) {
  LbState &s = Lb();
  lb_close_site_file();
  s.site_offset = 0;
  s.site_fd = open(lb_site_file_path(), O_RDONLY | O_CLOEXEC);
  if (s.site_fd < 0) {
    LbTrace("Can't open '%s', errno=%d\n", lb_site_file_path(), errno);
    *st = kLbSiteFailure;
    return;
  }
  *st = 0;
}

void lb_close_site_file(void) {
  LbState &s = Lb();
  if (s.site_fd >= 0) close(s.site_fd);
  s.site_fd = -1;
}

unsigned32 lb__site_line(const char *chunk, unsigned32 got, unsigned32 *line_len) {
  const void *nl = memchr(chunk, '\n', got);
  if (!nl) {
    *line_len = got;
    return got;
  }
  unsigned32 len = static_cast<unsigned32>(static_cast<const char *>(nl) - chunk);
  const unsigned32 taken = len + 1;
  if (len > 0 && chunk[len - 1] == '\r') len--;
  *line_len = len;
  return taken;
}

boolean32 lb__site_line_skipped(const char *line, unsigned32 line_len) {
  return line_len == 0 || line[0] == '#' || line[0] == ' ';
}

void lb__read_site_line(char line[kLbSiteChunk + 1], unsigned32 *line_len, unsigned32 *st) {
  LbState &s = Lb();
  for (;;) {
    ssize_t got;
    do {
      got = pread(s.site_fd, line, kLbSiteChunk, static_cast<off_t>(s.site_offset));
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
      LbTrace("(find_server_nbrd) Error reading '%s', errno=%d\n", lb_site_file_path(), errno);
      *st = kLbSiteFailure;
      return;
    }
    if (got == 0) {
      if (s.site_offset == 0)
        LbTrace("(find_server_nbrd) Error reading '%s' - file is empty\n", lb_site_file_path());
      else
        LbTrace("(find_server_nbrd) no more potential sites\n");
      *st = kLbSiteFailure;
      return;
    }
    unsigned32 len;
    s.site_offset += lb__site_line(line, static_cast<unsigned32>(got), &len);
    line[len] = 0;
    if (lb__site_line_skipped(line, len)) continue;
    *line_len = len;
    *st = 0;
    return;
  }
}

void lb_$inq_glb_object(uuid_$t *object) {
  if (IsNil(Lb().glb_obj)) lb_read_glb_object();
  if (object) *object = Lb().glb_obj;
}

void lb_$parse_args_v(int argc, char **argv, uuid_$t *object, uuid_$t *second, const char *version) {
  uuid_$t scratch_object, scratch_second;
  if (!object) object = &scratch_object;
  if (!second) second = &scratch_second;
  lb_$inq_glb_object(object);
  *second = Decode(kOptionObjects[0]);
  for (int i = 1; i < argc; i++) {
    const char *arg = argv[i];
    if (!arg || arg[0] != '-' || arg[1] == 0) continue;
    switch (arg[1]) {
      case '1':
      case '2':
      case '3':
        *object = Decode(kOptionObjects[arg[1] - '1']);
        break;
      case 'd':
      case 'D':
        if (arg[2] == 'L' || arg[2] == 'l') rpc_$debug = 255;
        break;
      case 'v':
        printf("%s\n", version);
        fflush(stdout);
        exit(0);
      default:
        break;
    }
  }
}

void lb_$parse_args(int argc, char **argv, uuid_$t *object, uuid_$t *second) {
  lb_$parse_args_v(argc, argv, object, second, kLbVersionText);
}

}  // extern "C"
