// Packing of ids, sizes and names into the 16-bit fields of kernel-style
// trace records.
#ifndef BASE_KTRACE_H_
#define BASE_KTRACE_H_

#include <cstdint>

#include "absl/flags/declare.h"
#include "absl/strings/string_view.h"

ABSL_DECLARE_FLAG(bool, rpc_add_ktrace_annotations);
ABSL_DECLARE_FLAG(bool, rpc_add_ktrace_clear_once);
ABSL_DECLARE_FLAG(bool, rpc_add_ktrace_set_once);

namespace base {
namespace ktrace {

// The low 16 bits of the id.
uint32_t PackRpcidTo16(uint64_t id);
// Sizes below 0x6000 unchanged; larger ones as exponent, three mantissa bits
// and the low byte, always at least 0x7000.
uint32_t PackSizeTo16(uint32_t size);
uint32_t UnPackSizeFrom16(uint32_t packed);
// A 16-bit hash of the name; each distinct hash is reported on standard
// error and in the log once per process.
uint32_t PackNameTo16(absl::string_view name);

namespace internal {
// Mirror of --rpc_add_ktrace_annotations for the trace call.
extern bool rpc_add_ktrace_annotations;
}  // namespace internal

}  // namespace ktrace
}  // namespace base

#endif  // BASE_KTRACE_H_
