/* The portability routines the system lacks. Privilege on this system means
 * running with effective user 0. */
#include "rpc/dce_posix.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

namespace {
unsigned char name_record[10];
}

int putenv_concat(const char *prefix, const char *value) {
  size_t size = strlen(prefix) + strlen(value) + 1;
  char *text = static_cast<char *>(malloc(size));
  if (!text) return -1;
  snprintf(text, size, "%s%s", prefix, value);
  return putenv(text);
}

unsigned char *make_name_record(const char *name, unsigned char first, unsigned char second) {
  name_record[0] = first;
  name_record[1] = second;
  strncpy(reinterpret_cast<char *>(name_record + 2), name ? name : "", 8);
  return name_record;
}

int token_in_administrators(void) { return geteuid() == 0 ? 1 : 0; }

int check_admin_privilege(void) { return token_in_administrators() == 1 ? 0 : -1; }
