/* Status texts: decoding of a status into facility, component and message
 * number, the catalogue search, and the built-in texts of the threads and
 * exception statuses. Catalogue messages are copied into a buffer of the
 * calling thread, so concurrent callers never see each other's text. */
#include "rpc/dce_error.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>

namespace {

constexpr const char *kNotAMessage = "THIS IS NOT A MESSAGE";
/* A catalogue message is cut to this many characters. */
constexpr size_t kMessageMax = 254;

struct BuiltIn {
  unsigned32 status;
  const char *text;
};

/* Texts used when no catalogue can be opened. */
constexpr BuiltIn kBuiltIn[] = {
    {0x177db001u, "Address exception raised"},
    {0x177db002u, "Status exception raised"},
    {0x177db003u, "Uninitialized exception raised"},
    {0x177db005u, "Invalid memory address"},
    {0x177db006u, "Operation failed due to insufficient quota"},
    {0x177db007u, "Insufficient virtual memory for requested operation"},
    {0x177db008u, "Insufficent privilege for requested operation"},
    {0x177db009u, "Normal successful completion"},
    {0x177db00au, "Illegal instruction"},
    {0x177db00bu, "Reserved addressing error"},
    {0x177db00cu, "Privileged instruction error"},
    {0x177db00du, "Reserved operand error"},
    {0x177db00eu, "Trace or breakpoint trap"},
    {0x177db00fu, "IOT trap"},
    {0x177db010u, "EMT trap"},
    {0x177db011u, "Arithmetic error"},
    {0x177db012u, "Bad system call"},
    {0x177db013u, "Broken pipe"},
    {0x177db014u, "CPU-time limit exceeded"},
    {0x177db015u, "File-size limit exceeded"},
    {0x177db016u, "Integer overflow"},
    {0x177db017u, "Integer divide by zero"},
    {0x177db018u, "Floating point overflow"},
    {0x177db019u, "Floating point/decimal divide by zero"},
    {0x177db01au, "Floating point underflow"},
    {0x177db01bu, "Decimal overflow"},
    {0x177db01cu, "Subscript out of range"},
    {0x177db030u, "Thread has been canceled"},
    {0x177db031u, "A thread assertion check has failed"},
    {0x177db032u, "Invalid parameter to operation"},
    {0x177db033u, "Internal error detected in thread library"},
    {0x177db034u, "Current thread has been requested to exit"},
    {0x177db035u, "Object referenced does not currently exist"},
    {0x177db036u, "Object referenced is already in use"},
    {0x177db037u, "Operation inappropriate for specified object"},
    {0x177db038u, "Wrong mutex specified in condition wait"},
    {0x177db039u, "Attempted stack overflow was detected"},
    {0x177db03au, "No space is currently available to create a new stack"},
    {0x177db03bu, "The current stack was not allocated by thread library"},
    {0x177db03cu, "Timed condition wait expired"},
    {0x177db03du, "Unimplemented feature"},
    {0x177db03eu, "Thread library initialization is already in progress"},
    {0x177db03fu, "No space currently available to process interrupt request"},
    {0x177db040u, "Unable to process condition signal from interrupt level"},
    {0x177db041u, "Improper nesting of alert scope"},
    {0x177db080u, "Unknown status code 0x%1$08X"},
};

const char *built_in_text(unsigned32 status) {
  for (const BuiltIn &b : kBuiltIn)
    if (b.status == status) return b.text;
  return nullptr;
}

/* Characters of a component, by base-40 digit. Values 26 and 37 to 39
 * occur in no status of the runtime; they decode to characters that are
 * safe in a file name. A first digit of 40 (components from 64000 on)
 * decodes to '~'. */
constexpr char kComponentChars[] = "abcdefghijklmnopqrstuvwxyz_0123456789-.+~";

const char *facility_name(unsigned32 facility) {
  switch (facility) {
    case 1:
      return "dce";
    case 2:
      return "dfs";
    default:
      return nullptr;
  }
}

void component_name(unsigned32 component, char out[4]) {
  out[0] = kComponentChars[std::min<unsigned32>(component / 1600, 40)];
  out[1] = kComponentChars[(component / 40) % 40];
  out[2] = kComponentChars[component % 40];
  out[3] = '\0';
}

void copy_text(unsigned char *text, const char *format, ...) __attribute__((format(printf, 2, 3)));
void copy_text(unsigned char *text, const char *format, ...) {
  va_list args;
  va_start(args, format);
  vsnprintf(reinterpret_cast<char *>(text), dce_c_error_string_len, format, args);
  va_end(args);
}

dce_msg_cat_handle_t catopen_loader(const char *path) {
  /* A bare name is a file of the current directory (catopen would search
   * the system's locale directories for it). */
  if (!strchr(path, '/')) {
    std::string local = std::string("./") + path;
    return catopen(local.c_str(), 0);
  }
  return catopen(path, 0);
}

/* Opens one candidate, with "\" read as "/". */
dce_msg_cat_handle_t load(const char *path) {
  std::string native(path);
  for (char &c : native)
    if (c == '\\') c = '/';
  return dce_msg_cat_loader(native.c_str());
}

/* The catalogue search path: NLSPATH, else DCEDIR "\bin\@N", else none
 * (empty). */
std::string search_list() {
  if (const char *nlspath = getenv("NLSPATH")) return nlspath;
  if (const char *dcedir = getenv("DCEDIR")) return std::string(dcedir) + "\\bin\\@N";
  return std::string();
}

__attribute__((tls_model("initial-exec"))) thread_local char message_buffer[kMessageMax + 1];

}  // namespace

dce_msg_cat_handle_t (*dce_msg_cat_loader)(const char *path) = catopen_loader;

const char *dce_msg_cat_next_path(const char *list, char *candidate, const char *name) {
  const char *end = strchr(list, ';');
  std::string element(list, end ? static_cast<size_t>(end - list) : strlen(list));
  std::string expanded;
  for (size_t i = 0; i < element.size(); i++) {
    if (element[i] == '@' && i + 1 < element.size() && (element[i + 1] == 'L' || element[i + 1] == 'N')) {
      if (element[i + 1] == 'L') {
        const char *lang = getenv("LANG");
        expanded += lang ? lang : "";
      } else {
        expanded += name;
      }
      i++;
      continue;
    }
    expanded += element[i];
  }
  /* A candidate that does not fit is skipped, never cut to another name. */
  if (expanded.size() >= DCE_MSG_PATH_MAX)
    candidate[0] = '\0';
  else
    memcpy(candidate, expanded.c_str(), expanded.size() + 1);
  return end ? end + 1 : nullptr;
}

dce_msg_cat_handle_t dce_msg_cat_open(const char *name, int) {
  std::string list = search_list();
  if (list.empty()) return load(name);
  char candidate[DCE_MSG_PATH_MAX];
  for (const char *rest = list.c_str(); rest;) {
    rest = dce_msg_cat_next_path(rest, candidate, name);
    if (!candidate[0]) continue;
    dce_msg_cat_handle_t handle = load(candidate);
    if (handle != DCE_MSG_CAT_NONE) return handle;
  }
  return DCE_MSG_CAT_NONE;
}

const char *dce_msg_cat_get(dce_msg_cat_handle_t handle, int, int number, const char *def) {
  if (handle == DCE_MSG_CAT_NONE) return def;
  const char *text = catgets(handle, 1, number, nullptr);
  if (!text || !*text) return def;
  snprintf(message_buffer, sizeof message_buffer, "%s", text);
  return message_buffer;
}

int dce_msg_cat_close(dce_msg_cat_handle_t handle) {
  if (handle != DCE_MSG_CAT_NONE) catclose(handle);
  return 0;
}

void dce_error_inq_text(unsigned32 status, unsigned char *text, int *status_out) {
  if (status_out) *status_out = -1;
  if (!text) return;
  if (status == 0) {
    copy_text(text, "successful completion");
    if (status_out) *status_out = 0;
    return;
  }
  const char *facility = facility_name(status >> 28);
  if (!facility) {
    copy_text(text, "status %08x (unknown facility)", status);
    return;
  }
  char component[4];
  component_name((status >> 12) & 0xFFFF, component);
  char catalogue[16];
  snprintf(catalogue, sizeof catalogue, "%3s%3s.cat", facility, component);

  dce_msg_cat_handle_t handle = dce_msg_cat_open(catalogue, 0);
  /* The fixed location is tried only when no search path is configured. */
  if (handle == DCE_MSG_CAT_NONE && search_list().empty()) {
    std::string fixed = std::string("/dce/bin/") + catalogue;
    handle = dce_msg_cat_open(fixed.c_str(), 0);
  }
  if (handle != DCE_MSG_CAT_NONE) {
    const char *message = dce_msg_cat_get(handle, 1, static_cast<int>(status & 0xFFF), kNotAMessage);
    if (strcmp(message, kNotAMessage) != 0) {
      copy_text(text, "%s (%s / %s)", message, facility, component);
      if (status_out) *status_out = 0;
    } else {
      copy_text(text, "status %08x (%s / %s)", status, facility, component);
    }
    dce_msg_cat_close(handle);
    return;
  }
  if (const char *builtin = built_in_text(status))
    copy_text(text, "%s (%s / %s)", builtin, facility, component);
  else
    copy_text(text, "status %08x (%s / %s)", status, facility, component);
  if (status_out) *status_out = 0;
}
