#include "wordferry/device/inference/quantization_params.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "util/math/mathutil.h"
#include "util/task/status_builder.h"
#include "wordferry/device/inference/pipeline_def_generated.h"

namespace wordferry {
namespace device {
namespace inference {
namespace {

bool IntegerRange(DataType type, bool narrow_range, double* qmin,
                  double* qmax) {
  switch (type) {
    case kUint8:
      *qmin = narrow_range ? 1 : 0;
      *qmax = 255;
      return true;
    case kInt16:
      *qmin = narrow_range ? -32767 : -32768;
      *qmax = 32767;
      return true;
    case kInt32:
      *qmin = narrow_range ? -2147483647.0 : -2147483648.0;
      *qmax = 2147483647.0;
      return true;
    default:
      return false;
  }
}

}  // namespace

QuantizationParams::QuantizationParams(const QuantizationParamsDef* def) {
  if (def == nullptr) return;
  zero_point = def->zero_point();
  scale = def->scale();
}

bool QuantizationParams::Equal(const QuantizationParams& a,
                               const QuantizationParams& b) {
  return a.zero_point == b.zero_point &&
         std::fabs(a.scale - b.scale) <
             static_cast<double>(std::numeric_limits<float>::epsilon());
}

std::string QuantizationParams::DebugString() const {
  if (scale == 0.0) return "(unquant)";
  char text[64];
  std::snprintf(text, sizeof(text), "zero=%d, scale=%g", zero_point, scale);
  return text;
}

absl::StatusOr<QuantizationParams> QuantizationParams::FromRange(
    DataType type, double rmin, double rmax, bool narrow_range) {
  double qmin, qmax;
  if (!IntegerRange(type, narrow_range, &qmin, &qmax)) {
    return util::InvalidArgumentErrorBuilder()
           << "Unsupported data type for quantization: "
           << DataTypeString(type);
  }
  if (rmin > 0 || rmax < 0) {
    return util::InvalidArgumentErrorBuilder()
           << "0 should always be representable but is not with rmin="
           << rmin << ", rmax=" << rmax;
  }
  if (rmin == rmax) return QuantizationParams();
  const double scale = (rmax - rmin) / (qmax - qmin);
  const double from_min = qmin - rmin / scale;
  const double from_min_error = std::fabs(qmin) + std::fabs(rmin / scale);
  const double from_max = qmax - rmax / scale;
  const double from_max_error = std::fabs(qmax) + std::fabs(rmax / scale);
  const double candidate =
      from_min_error < from_max_error ? from_min : from_max;
  double nudged;
  if (candidate < qmin) {
    nudged = qmin;
  } else if (candidate > qmax) {
    nudged = qmax;
  } else {
    nudged = std::round(candidate);  // halves away from zero
  }
  // Only a NaN gets here unclamped.
  if (!(nudged >= qmin)) {
    return util::InvalidArgumentErrorBuilder()
           << "Nudged zero point must be in quantized range; "
           << static_cast<int64_t>(qmin) << " <= "
           << MathUtil::SafeCast<int64_t>(nudged) << " <= "
           << static_cast<int64_t>(qmax);
  }
  return QuantizationParams(static_cast<int32_t>(nudged), scale);
}

bool GetQuantizationRange(DataType type, const QuantizationParams& params,
                          double* min, double* max) {
  double qmin, qmax;
  if (!IntegerRange(type, /*narrow_range=*/false, &qmin, &qmax)) return false;
  *min = params.scale * (qmin - params.zero_point);
  *max = params.scale * (qmax - params.zero_point);
  return true;
}

}  // namespace inference
}  // namespace device
}  // namespace wordferry
