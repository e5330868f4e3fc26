// The device layer's tracing entry points. The trace runtime is not
// switched on in this build: a requested trace is only reported.

#ifndef WORDFERRY_DEVICE_BASE_TRACING_DISABLED_H_
#define WORDFERRY_DEVICE_BASE_TRACING_DISABLED_H_

#include <cstdint>
#include <string>

#include "absl/flags/declare.h"

ABSL_DECLARE_FLAG(std::string, wordferry_save_zvt);
ABSL_DECLARE_FLAG(int32_t, wordferry_save_zvt_period);

namespace wordferry {
namespace device {

// Warns when --wordferry_save_zvt asks for a trace; records nothing.
void InitializeTracing();
void FlushTrace();

}  // namespace device
}  // namespace wordferry

#endif  // WORDFERRY_DEVICE_BASE_TRACING_DISABLED_H_
