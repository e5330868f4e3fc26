// Random identifiers of the platform's UUID kind.
#ifndef PLATFORM_DEVICE_INFO_RANDOM_UUID_H_
#define PLATFORM_DEVICE_INFO_RANDOM_UUID_H_

#include <string>

namespace platform {

// A random version-4 UUID from the kernel's random source, in its
// 36-character text form with upper-case hexadecimal digits.
std::string NewRandomUUID();

}  // namespace platform

#endif  // PLATFORM_DEVICE_INFO_RANDOM_UUID_H_
