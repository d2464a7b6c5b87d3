// The location-broker client's process-wide state and its internal
// operations, shared by the file handling (lbfile.cpp) and the broker
// calls (lbclient.cpp). One thread at a time uses them.
#ifndef RPC_LBINT_H
#define RPC_LBINT_H

#include <string>

#include "rpc/lbclient.h"

// The runtime's version text, which lb_$parse_args prints for -v.
inline constexpr const char *kLbVersionText = "dravik DCE RPC runtime 5.2.1";

// A global operation gives up after this many failed attempts and returns
// the status of the last one.
inline constexpr unsigned kLbGlbMaxAttempts = 3;

// The site file could not be read or named no usable global broker.
inline constexpr unsigned32 kLbSiteFailure = rpc_$comm_failure;

// The size of one site-file read, and of the line it gives.
inline constexpr unsigned32 kLbSiteChunk = 100;

struct LbHostAddr {
  unsigned32 len = 0;
  socket_$addr_t addr{};
  bool valid = false;
};

struct LbState {
  rpc_$handle_t glb_handle = nullptr;
  unsigned32 glb_bound = 0;  // 0, or 255 once a broker answered
  uuid_$t glb_obj{};         // nil until read
  unsigned32 glb_short = 0;
  unsigned32 llb_short = 0;
  std::string obj_path;   // built on first use
  std::string site_path;  // built on first use
  int site_fd = -1;
  unsigned32 site_offset = 0;
  unsigned8 site_mode = 0;  // 255 once a search found the site file
  LbHostAddr host[socket_$num_families];
  char trace_name[100] = {};
  unsigned32 trace_name_len = 0;
  // The first component of the files' folder; tests put their own.
  std::string dcelocal = "/opt/dcelocal";
};

LbState &Lb();

// Prints a trace on standard output when rpc_$debug is on.
void LbTrace(const char *format, ...) __attribute__((format(printf, 1, 2)));

extern "C" {

// Forgets every piece of state (closing the site file and freeing the
// global handle) and takes dcelocal as the files' first component. Tests
// only.
void lb__reset_for_tests(const char *dcelocal);

void lb_read_glb_object(void);
boolean32 lb_site_file_exists(void);
const char *lb_site_file_path(void);
void lb_open_site_file(unsigned32 *st);
void lb_close_site_file(void);

// Splits the next line off a chunk of got bytes of the site file: returns
// the bytes it takes from the file (the line and its newline) and puts in
// *line_len the line's length without the newline and a carriage return
// before it.
unsigned32 lb__site_line(const char *chunk, unsigned32 got, unsigned32 *line_len);
// A line that names no site: empty, or starting with "#" or a space.
boolean32 lb__site_line_skipped(const char *line, unsigned32 line_len);
// Reads the site file from the site offset up to the next line that names
// a site, into line (terminated) with its length. Failure and the end of
// the file give kLbSiteFailure after their trace.
void lb__read_site_line(char line[kLbSiteChunk + 1], unsigned32 *line_len, unsigned32 *st);

// Tries the site file's sites from the kept offset until one's local
// broker names a global broker that answers a test lookup, and binds h to
// it; kLbSiteFailure when the file runs out.
void find_server_nbrd(rpc_$handle_t h, unsigned32 family, unsigned32 *st);
// Makes sure the global handle is bound to a broker that answered: through
// the site file when it exists (or once did), else by a broadcast probe.
// A failed search leaves its status in *st.
boolean32 lb_find_glb(unsigned32 *st);
typedef void (*lb_insert_delete_stub_t)(rpc_$handle_t h, const lb_$entry_t *entry, unsigned32 *st);
// An insert or delete at a global broker, searching again after a failed
// attempt; after kLbGlbMaxAttempts failures the last one's status.
void lb_glb_call(lb_insert_delete_stub_t stub, const lb_$entry_t *entry, unsigned32 *st);
void lb_glb_insert(const lb_$entry_t *entry, unsigned32 *st);
void lb_glb_delete(const lb_$entry_t *entry, unsigned32 *st);
void lb_glb_lookup_range(const uuid_$t *object, const uuid_$t *obj_type, const uuid_$t *obj_interface,
                         unsigned32 *entry_handle, unsigned32 max_num_results, unsigned32 *num_results,
                         lb_$entry_t *results, unsigned32 *st);
// Moves the results on this host's network to the front, in their order.
void lb_order_by_network(unsigned32 count, lb_$entry_t *results);
// A handle on the local broker at addr (null: this host) at its well-known
// port.
rpc_$handle_t lb_llb_handle(const socket_$addr_t *addr, unsigned32 addr_len, unsigned32 *st);
void lb_llb_insert(const socket_$addr_t *addr, unsigned32 addr_len, const lb_$entry_t *entry, unsigned32 *st);
void lb_llb_delete(const socket_$addr_t *addr, unsigned32 addr_len, const lb_$entry_t *entry, unsigned32 *st);
void lb_llb_lookup_range(const uuid_$t *object, const uuid_$t *obj_type, const uuid_$t *obj_interface,
                         const socket_$addr_t *addr, unsigned32 addr_len, unsigned32 *entry_handle,
                         unsigned32 max_num_results, unsigned32 *num_results, lb_$entry_t *results,
                         unsigned32 *st);
unsigned32 lb_glb_set_short_timeout(unsigned32 flag);
unsigned32 lb_llb_set_short_timeout(unsigned32 flag);

}  // extern "C"

#endif
