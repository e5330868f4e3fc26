#include "strings/strtoint.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

int32_t strto32_adapter(const char* s, char** end, int base) {
  const int saved_errno = errno;
  errno = 0;
  const long v = strtol(s, end, base);
  if (errno == ERANGE && v == LONG_MIN) return INT32_MIN;
  if (errno == ERANGE && v == LONG_MAX) return INT32_MAX;
  if (errno == 0 && v < INT32_MIN) {
    errno = ERANGE;
    return INT32_MIN;
  }
  if (errno == 0 && v > INT32_MAX) {
    errno = ERANGE;
    return INT32_MAX;
  }
  if (errno == 0) errno = saved_errno;
  return static_cast<int32_t>(v);
}

uint32_t strtou32_adapter(const char* s, char** end, int base) {
  const int saved_errno = errno;
  errno = 0;
  const unsigned long v = strtoul(s, end, base);
  if (errno == ERANGE && v == ULONG_MAX) return UINT32_MAX;
  if (errno == 0 && v > UINT32_MAX) {
    errno = ERANGE;
    return UINT32_MAX;
  }
  if (errno == 0) errno = saved_errno;
  return static_cast<uint32_t>(v);
}
