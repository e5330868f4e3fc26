// One element value of any element type, and read-only views of constant
// arrays.

#ifndef WORDFERRY_DEVICE_INFERENCE_SCALAR_VALUE_H_
#define WORDFERRY_DEVICE_INFERENCE_SCALAR_VALUE_H_

#include <cstdint>
#include <string>

#include "absl/types/span.h"
#include "absl/types/variant.h"
#include "wordferry/device/inference/data_type.h"
#include "wordferry/device/inference/quantization_params.h"

namespace wordferry {
namespace device {
namespace inference {

struct ScalarValue {
  ScalarValue() = default;
  // The value of `type` that represents the real value `x` (quantised when
  // the scale is not 0, rounded half away from zero and saturated).
  ScalarValue(DataType type, const QuantizationParams& params, float x);

  // Same type and the same value bytes (floats compare by bits).
  static bool Equal(const ScalarValue& a, const ScalarValue& b);
  std::string DebugString() const;
  // -0.0 counts as zero.
  bool is_binary_zero() const;
  absl::Span<const uint8_t> GetSpan() const;

  DataType type = kInvalid;
  // Unused bytes stay zero so that scalars of one type compare bytewise.
  uint8_t value[4] = {};
};

using ArrayValue =
    absl::variant<absl::Span<const bool>, absl::Span<const uint8_t>,
                  absl::Span<const int16_t>, absl::Span<const uint16_t>,
                  absl::Span<const int32_t>, absl::Span<const float>>;

// The array's first byte and its length in bytes.
void GetArrayValue(const ArrayValue& value, const uint8_t** data,
                   size_t* length);

}  // namespace inference
}  // namespace device
}  // namespace wordferry

#endif  // WORDFERRY_DEVICE_INFERENCE_SCALAR_VALUE_H_
