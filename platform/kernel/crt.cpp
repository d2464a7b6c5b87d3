// Runtime-library functions missing from the system C library.
#include <cstdio>
#include <ctime>

#include "platform/crt.h"

char *_strdate(char *buffer) {
  if (buffer == nullptr) return nullptr;
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  unsigned month = static_cast<unsigned>(local.tm_mon + 1) % 100u;
  unsigned day = static_cast<unsigned>(local.tm_mday) % 100u;
  unsigned year = static_cast<unsigned>(local.tm_year) % 100u;
  std::snprintf(buffer, 9, "%02u/%02u/%02u", month, day, year);
  return buffer;
}
