/* Loads the toolkit and prints its version: a C program, so it also checks
 * that the public headers compile as C. */
#include <stdio.h>

#include "pontal/uiapi.h"

int main(void) {
  const char *version = NULL;
  if (UI_uiapi_CheckVersion(&version) != 0) return 1;
  printf("%s\n", version);
  return 0;
}
