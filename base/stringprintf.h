// printf-style formatting into std::string.
#ifndef BASE_STRINGPRINTF_H_
#define BASE_STRINGPRINTF_H_

#include <cstdarg>
#include <string>

#include "absl/base/attributes.h"

std::string StringPrintf(const char* format, ...) ABSL_PRINTF_ATTRIBUTE(1, 2);
void StringAppendF(std::string* out, const char* format, ...)
    ABSL_PRINTF_ATTRIBUTE(2, 3);
// A formatting error appends nothing.
void StringAppendV(std::string* out, const char* format, va_list args);

#endif  // BASE_STRINGPRINTF_H_
