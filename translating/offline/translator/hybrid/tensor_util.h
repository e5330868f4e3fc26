// Signature and tensor helpers shared by the hybrid encoder and decoder.
#ifndef TRANSLATING_OFFLINE_TRANSLATOR_HYBRID_TENSOR_UTIL_H_
#define TRANSLATING_OFFLINE_TRANSLATOR_HYBRID_TENSOR_UTIL_H_

#include <cstdint>
#include <map>
#include <string>

#include "absl/status/status.h"
#include "absl/strings/string_view.h"
#include "absl/types/span.h"
#include "platform/tflite/common.h"

namespace tflite {
class Interpreter;
}  // namespace tflite

namespace translating {
namespace offline {
namespace translator {
namespace hybrid {
namespace internal {

// Gives a network's interpreter its options: a third of the interpreter's
// default memory limit, so that the model's three networks together stay
// within it whatever shapes they declare, and, when asked, dynamic tensors
// released after their last reader.
absl::Status ApplyNetworkOptions(bool release_dynamic_tensors,
                                 tflite::Interpreter* interpreter);

// OK when `map` has `name`; else INTERNAL listing the map's entries.
absl::Status ContainsOrError(const std::map<std::string, uint32_t>& map,
                             absl::string_view name);

// INVALID_ARGUMENT naming the tensor unless it is of `type`.
absl::Status CheckInputType(const TfLiteTensor* tensor, absl::string_view name,
                            TfLiteType type);

// Copies `source` into `destination` when type and shape agree;
// INVALID_ARGUMENT otherwise.
absl::Status CopyTensor(const TfLiteTensor& source, TfLiteTensor* destination);

// The tensor's floats, empty when the index is out of range, the tensor is
// not float32 or holds no data.
absl::Span<const float> AsSpan(const tflite::Interpreter& interpreter,
                               int tensor_index);

// Number of elements of the tensor's shape (1 for a scalar).
int64_t ElementCount(const TfLiteTensor& tensor);

// Copies `values` into `tensor` as one block once the tensor is of `type`
// and holds exactly as many elements; INVALID_ARGUMENT naming it otherwise.
absl::Status CopyIntoTensor(const void* values, int64_t count,
                            TfLiteType type, absl::string_view name,
                            TfLiteTensor* tensor);

}  // namespace internal
}  // namespace hybrid
}  // namespace translator
}  // namespace offline
}  // namespace translating

#endif  // TRANSLATING_OFFLINE_TRANSLATOR_HYBRID_TENSOR_UTIL_H_
