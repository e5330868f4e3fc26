#include "base/stringprintf.h"

#include <cstdio>

void StringAppendV(std::string* out, const char* format, va_list args) {
  char buffer[1024];
  va_list copy;
  va_copy(copy, args);
  const int result = vsnprintf(buffer, sizeof(buffer), format, copy);
  va_end(copy);
  if (result < 0) return;
  if (result < static_cast<int>(sizeof(buffer))) {
    out->append(buffer, result);
    return;
  }
  // Too long for the local buffer: format again straight into the string.
  const size_t old_length = out->size();
  out->resize(old_length + result + 1);
  va_copy(copy, args);
  const int second = vsnprintf(&(*out)[old_length], result + 1, format, copy);
  va_end(copy);
  out->resize(second >= 0 && second <= result ? old_length + second
                                              : old_length);
}

void StringAppendF(std::string* out, const char* format, ...) {
  va_list args;
  va_start(args, format);
  StringAppendV(out, format, args);
  va_end(args);
}

std::string StringPrintf(const char* format, ...) {
  std::string result;
  va_list args;
  va_start(args, format);
  StringAppendV(&result, format, args);
  va_end(args);
  return result;
}
