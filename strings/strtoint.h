// strtol/strtoul contracts for 32-bit results on a platform whose long is
// 64 bits wide: values outside the 32-bit range are clamped and reported
// through errno = ERANGE, like the C conversions do for their own range.
#ifndef STRINGS_STRTOINT_H_
#define STRINGS_STRTOINT_H_

#include <cstdint>

// `end` may be null. A successful conversion leaves errno as it was.
int32_t strto32_adapter(const char* s, char** end, int base);
uint32_t strtou32_adapter(const char* s, char** end, int base);

#endif  // STRINGS_STRTOINT_H_
