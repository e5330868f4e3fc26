// Affine quantisation: real = scale * (quantised - zero_point). A scale of
// exactly 0 means not quantised.

#ifndef WORDFERRY_DEVICE_INFERENCE_QUANTIZATION_PARAMS_H_
#define WORDFERRY_DEVICE_INFERENCE_QUANTIZATION_PARAMS_H_

#include <cstdint>
#include <string>

#include "absl/status/statusor.h"
#include "wordferry/device/inference/data_type.h"

namespace wordferry {
namespace device {
namespace inference {

struct QuantizationParamsDef;

struct QuantizationParams {
  QuantizationParams() = default;
  QuantizationParams(int32_t zero_point, double scale)
      : zero_point(zero_point), scale(scale) {}
  // A null table is the default (unquantised).
  explicit QuantizationParams(const QuantizationParamsDef* def);

  // Equal zero points and scales closer than single-precision epsilon.
  static bool Equal(const QuantizationParams& a, const QuantizationParams& b);
  std::string DebugString() const;
  // Maps [rmin, rmax] onto the type's integer range with 0 representable.
  static absl::StatusOr<QuantizationParams> FromRange(DataType type,
                                                      double rmin, double rmax,
                                                      bool narrow_range);

  int32_t zero_point = 0;
  double scale = 0.0;
};

// The real values of the type's smallest and largest integers; false (and
// nothing written) for types without an integer range.
bool GetQuantizationRange(DataType type, const QuantizationParams& params,
                          double* min, double* max);

}  // namespace inference
}  // namespace device
}  // namespace wordferry

#endif  // WORDFERRY_DEVICE_INFERENCE_QUANTIZATION_PARAMS_H_
