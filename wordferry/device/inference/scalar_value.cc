#include "wordferry/device/inference/scalar_value.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/strings/str_cat.h"
#include "util/math/mathutil.h"

namespace wordferry {
namespace device {
namespace inference {
namespace {

template <typename T>
void Store(uint8_t* bytes, T value) {
  std::memcpy(bytes, &value, sizeof(value));
}

template <typename T>
T Load(const uint8_t* bytes) {
  T value;
  std::memcpy(&value, bytes, sizeof(value));
  return value;
}

template <typename T>
T QuantizeInteger(const QuantizationParams& params, float x) {
  if (params.scale != 0.0) {
    x = static_cast<float>(static_cast<double>(x) / params.scale +
                           params.zero_point);
  }
  return MathUtil::SafeCast<T>(std::round(x));
}

}  // namespace

ScalarValue::ScalarValue(DataType type, const QuantizationParams& params,
                         float x)
    : type(type) {
  switch (type) {
    case kInvalid:
      LOG(FATAL) << "Invalid type given to QuantizeTo()";
      break;
    case kBool:
      value[0] = x != 0;
      break;
    case kUint8:
      value[0] = QuantizeInteger<uint8_t>(params, x);
      break;
    case kInt16:
      Store(value, QuantizeInteger<int16_t>(params, x));
      break;
    case kInt32:
      Store(value, QuantizeInteger<int32_t>(params, x));
      break;
    case kFloat32:
      if (params.scale != 0.0) {
        x = static_cast<float>(static_cast<double>(x) / params.scale +
                               params.zero_point);
      }
      Store(value, x);
      break;
    default:
      break;
  }
}

bool ScalarValue::Equal(const ScalarValue& a, const ScalarValue& b) {
  return a.type == b.type && std::memcmp(a.value, b.value, 4) == 0;
}

std::string ScalarValue::DebugString() const {
  switch (type) {
    case kBool:
      return value[0] ? "true" : "false";
    case kUint8:
      return absl::StrCat("u8_", value[0]);
    case kInt16:
      return absl::StrCat("i16_", Load<int16_t>(value));
    case kInt32:
      return absl::StrCat("i32_", Load<int32_t>(value));
    case kFloat32: {
      char text[64];
      std::snprintf(text, sizeof(text), "f32_%f", Load<float>(value));
      return text;
    }
    default:
      return "(unknown)";
  }
}

bool ScalarValue::is_binary_zero() const {
  switch (type) {
    case kInvalid:
      LOG(FATAL) << "Invalid data type";
      return false;
    case kInt16:
      return Load<int16_t>(value) == 0;
    case kInt32:
      return Load<int32_t>(value) == 0;
    case kFloat32:
      return Load<float>(value) == 0.0f;
    default:
      return value[0] == 0;
  }
}

absl::Span<const uint8_t> ScalarValue::GetSpan() const {
  switch (type) {
    case kInvalid:
      LOG(FATAL) << "Invalid data type";
      return {};
    case kInt16:
      return absl::Span<const uint8_t>(value, 2);
    case kInt32:
    case kFloat32:
      return absl::Span<const uint8_t>(value, 4);
    default:
      return absl::Span<const uint8_t>(value, 1);
  }
}

void GetArrayValue(const ArrayValue& value, const uint8_t** data,
                   size_t* length) {
  CHECK(!value.valueless_by_exception()) << "Array value holds nothing";
  absl::visit(
      [&](auto span) {
        *data = reinterpret_cast<const uint8_t*>(span.data());
        *length = span.size() * sizeof(span[0]);
      },
      value);
}

}  // namespace inference
}  // namespace device
}  // namespace wordferry
