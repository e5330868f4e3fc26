#include "wordferry/device/inference/tensor_util.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <type_traits>
#include <vector>

#include "absl/strings/str_cat.h"
#include "util/math/mathutil.h"
#include "util/task/status_builder.h"
#include "util/task/status_macros.h"
#include "wordferry/device/inference/buffer.h"
#include "wordferry/device/inference/quantization_util.h"

namespace wordferry {
namespace device {
namespace inference {
namespace {

bool IsQuantized(const TensorAttr& attr) { return attr.qparams.scale != 0.0; }

// Reads a bool through its byte: buffer bytes other than 0 and 1 count as
// true instead of being undefined.
template <typename A>
A Load(const A* data) {
  if constexpr (std::is_same_v<A, bool>) {
    uint8_t byte;
    std::memcpy(&byte, data, 1);
    return byte != 0;
  } else {
    return *data;
  }
}

// Both sides unquantised: no rounding and no clamping; integers keep their
// low bits, floats truncate through 32 bits.
template <typename A, typename B>
B ConvertPlain(A x) {
  if constexpr (std::is_same_v<B, bool>) {
    return x != 0;
  } else if constexpr (std::is_same_v<A, bool>) {
    return static_cast<B>(x ? 1 : 0);
  } else if constexpr (std::is_same_v<A, float> &&
                       !std::is_same_v<B, float>) {
    return static_cast<B>(MathUtil::SafeCast<int32_t, float>(x));
  } else {
    return static_cast<B>(x);
  }
}

template <typename A>
absl::Status ConvertFrom(const TensorAttr& src_attr,
                         absl::Span<const uint8_t> src_data,
                         const TensorAttr& dst_attr,
                         absl::Span<uint8_t> dst_data) {
  absl::Span<const A> src(reinterpret_cast<const A*>(src_data.data()),
                          src_data.size() / sizeof(A));
  auto convert_to = [&](auto* typed_null) {
    using B = std::remove_pointer_t<decltype(typed_null)>;
    return ConvertType<A, B>(
        src_attr, src, dst_attr,
        absl::Span<B>(reinterpret_cast<B*>(dst_data.data()),
                      dst_data.size() / sizeof(B)));
  };
  switch (dst_attr.data_type) {
    case kBool:
      return convert_to(static_cast<bool*>(nullptr));
    case kUint8:
      return convert_to(static_cast<uint8_t*>(nullptr));
    case kInt16:
      return convert_to(static_cast<int16_t*>(nullptr));
    case kInt32:
      return convert_to(static_cast<int32_t*>(nullptr));
    case kFloat32:
      return convert_to(static_cast<float*>(nullptr));
    default:
      break;
  }
  return absl::InternalError("unreachable");
}

void AppendElement(std::string* out, bool value) {
  absl::StrAppend(out, static_cast<int>(Load(&value)));
}
void AppendElement(std::string* out, uint8_t value) {
  absl::StrAppend(out, static_cast<int>(value));
}
void AppendElement(std::string* out, int16_t value) {
  absl::StrAppend(out, value);
}
void AppendElement(std::string* out, int32_t value) {
  absl::StrAppend(out, value);
}
void AppendElement(std::string* out, float value) {
  absl::StrAppend(out, value);
}

template <typename T>
void SummarizeElement(const Shape& shape, absl::Span<const T> data,
                      size_t* remaining, std::string* out) {
  if (shape.rank() == 0) {
    const int one = 1;
    SummarizeElement(Shape(&one, 1), data, remaining, out);
    return;
  }
  if (shape.rank() == 1) {
    // The budget is compared as a 32-bit signed count.
    const int budget = static_cast<int>(std::min<size_t>(
        *remaining, std::numeric_limits<int32_t>::max()));
    const int length = shape[0];
    const int count = std::max(0, std::min(length, budget));
    const size_t printed = std::min<size_t>(count, data.size());
    for (size_t i = 0; i < printed; ++i) {
      if (i > 0) out->push_back(' ');
      AppendElement(out, data[i]);
    }
    if (count < length) out->append("...");
    *remaining -= count;
    return;
  }
  const Shape row_shape(shape.begin() + 1, shape.rank() - 1);
  const int64_t row_elements = row_shape.element_count();
  for (int64_t row = 0; row < shape[0]; ++row) {
    const int64_t start = row * row_elements;
    // A row that starts past the data prints empty rather than reading on.
    if (row_elements > 0 && start >= static_cast<int64_t>(data.size())) {
      out->append("[]");
      continue;
    }
    out->push_back('[');
    SummarizeElement(row_shape, data.subspan(start, row_elements), remaining,
                     out);
    out->push_back(']');
  }
}

template <typename T>
std::string SummarizeTyped(const Shape& shape, absl::Span<const uint8_t> data,
                           size_t* remaining) {
  std::string out;
  SummarizeElement(shape,
                   absl::Span<const T>(reinterpret_cast<const T*>(data.data()),
                                       data.size() / sizeof(T)),
                   remaining, &out);
  return out;
}

}  // namespace

template <typename A, typename B>
absl::Status ConvertType(const TensorAttr& src_attr,
                         absl::Span<const A> src_data,
                         const TensorAttr& dst_attr, absl::Span<B> dst_data) {
  if (src_data.size() != dst_data.size()) {
    return util::InvalidArgumentErrorBuilder()
           << "Src/dst element count mismatch: " << src_data.size()
           << " != " << dst_data.size();
  }
  if (IsQuantized(src_attr)) {
    if (IsQuantized(dst_attr)) {
      RequantizeBuffer<A, B>(src_attr.qparams, src_data, dst_attr.qparams,
                             dst_data);
    } else {
      DequantizeBuffer<A, B>(src_attr.qparams, src_data, dst_data);
    }
  } else if (IsQuantized(dst_attr)) {
    QuantizeBuffer<A, B>(src_data, dst_attr.qparams, dst_data);
  } else if constexpr (std::is_same_v<A, B>) {
    if (!src_data.empty()) {
      std::memmove(dst_data.data(), src_data.data(), src_data.size() * sizeof(A));
    }
  } else {
    for (size_t i = 0; i < src_data.size(); ++i) {
      dst_data[i] = ConvertPlain<A, B>(Load(&src_data[i]));
    }
  }
  return absl::OkStatus();
}

#define WORDFERRY_CONVERT_TYPE(A, B)                                     \
  template absl::Status ConvertType<A, B>(                               \
      const TensorAttr&, absl::Span<const A>, const TensorAttr&,         \
      absl::Span<B>);
#define WORDFERRY_CONVERT_TYPE_FROM(A) \
  WORDFERRY_CONVERT_TYPE(A, bool)      \
  WORDFERRY_CONVERT_TYPE(A, uint8_t)   \
  WORDFERRY_CONVERT_TYPE(A, int16_t)   \
  WORDFERRY_CONVERT_TYPE(A, int32_t)   \
  WORDFERRY_CONVERT_TYPE(A, float)

WORDFERRY_CONVERT_TYPE_FROM(bool)
WORDFERRY_CONVERT_TYPE_FROM(uint8_t)
WORDFERRY_CONVERT_TYPE_FROM(int16_t)
WORDFERRY_CONVERT_TYPE_FROM(int32_t)
WORDFERRY_CONVERT_TYPE_FROM(float)

#undef WORDFERRY_CONVERT_TYPE_FROM
#undef WORDFERRY_CONVERT_TYPE

absl::Status ConvertBufferData(const TensorAttr& src_attr,
                               absl::Span<const uint8_t> src_data,
                               const TensorAttr& dst_attr,
                               absl::Span<uint8_t> dst_data) {
  if (!IsValidDataType(src_attr.data_type) ||
      !IsValidDataType(dst_attr.data_type)) {
    return util::InvalidArgumentErrorBuilder()
           << "Unsupported conversion: " << src_attr.DebugStringShort()
           << " => " << dst_attr.DebugStringShort();
  }
  switch (src_attr.data_type) {
    case kBool:
      return ConvertFrom<bool>(src_attr, src_data, dst_attr, dst_data);
    case kUint8:
      return ConvertFrom<uint8_t>(src_attr, src_data, dst_attr, dst_data);
    case kInt16:
      return ConvertFrom<int16_t>(src_attr, src_data, dst_attr, dst_data);
    case kInt32:
      return ConvertFrom<int32_t>(src_attr, src_data, dst_attr, dst_data);
    default:
      return ConvertFrom<float>(src_attr, src_data, dst_attr, dst_data);
  }
}

absl::Status ConvertBuffer(const TensorAttr& src_attr, Buffer* src_buffer,
                           const TensorAttr& dst_attr, Buffer* dst_buffer) {
  if (src_attr.data_type == dst_attr.data_type &&
      QuantizationParams::Equal(src_attr.qparams, dst_attr.qparams)) {
    RETURN_IF_ERROR(dst_buffer->CopyData(0, src_buffer, 0, kWholeBuffer));
    return absl::OkStatus();
  }
  ASSIGN_OR_RETURN(MappedMemory<uint8_t> src,
                   src_buffer->MapMemory<uint8_t>(MemoryAccess::kRead, 0,
                                                  kWholeBuffer));
  ASSIGN_OR_RETURN(MappedMemory<uint8_t> dst,
                   dst_buffer->MapMemory<uint8_t>(MemoryAccess::kDiscardWrite,
                                                  0, kWholeBuffer));
  return ConvertBufferData(src_attr,
                           absl::Span<const uint8_t>(src.data(), src.size()),
                           dst_attr,
                           absl::Span<uint8_t>(dst.mutable_data(), dst.size()));
}

std::string SummarizeSpan(DataType data_type, const Shape& shape,
                          absl::Span<const uint8_t> data,
                          size_t max_elements) {
  size_t remaining = max_elements;
  switch (data_type) {
    case kBool:
      return SummarizeTyped<bool>(shape, data, &remaining);
    case kUint8:
      return SummarizeTyped<uint8_t>(shape, data, &remaining);
    case kInt16:
      return SummarizeTyped<int16_t>(shape, data, &remaining);
    case kInt32:
      return SummarizeTyped<int32_t>(shape, data, &remaining);
    case kFloat32:
      return SummarizeTyped<float>(shape, data, &remaining);
    default:
      return "[not yet implemented]";
  }
}

std::string SummarizeBuffer(DataType data_type, const Shape& shape,
                            Buffer* buffer, size_t max_elements) {
  if (buffer == nullptr) return "(mapping failed)";
  absl::StatusOr<MappedMemory<uint8_t>> mapping =
      buffer->MapMemory<uint8_t>(MemoryAccess::kRead, 0, kWholeBuffer);
  if (!mapping.ok()) return "(mapping failed)";
  return SummarizeSpan(
      data_type, shape,
      absl::Span<const uint8_t>(mapping->data(), mapping->size()),
      max_elements);
}

std::string SummarizeDequantizedBuffer(const TensorAttr& attr, Buffer* buffer,
                                       size_t max_elements) {
  if (attr.qparams.scale == 0.0) {
    return SummarizeBuffer(attr.data_type, attr.shape, buffer, max_elements);
  }
  if (buffer == nullptr) return "(mapping failed)";
  std::vector<float> values(
      static_cast<size_t>(std::max<int64_t>(0, attr.shape.element_count())),
      0.0f);
  std::shared_ptr<Buffer> wrapped = Buffer::WrapMutable(
      MemoryType::kHostLocal, MemoryAccess::kAll,
      BufferUsage::kTransfer | BufferUsage::kMapping, values.data(),
      values.size() * sizeof(float));
  absl::StatusOr<TensorAttr> float_attr =
      attr.AsCast(kFloat32, QuantizationParams());
  if (!float_attr.ok()) return "(unable to dequantize)";
  if (!ConvertBuffer(attr, buffer, *float_attr, wrapped.get()).ok()) {
    return "(unable to dequantize)";
  }
  size_t remaining = max_elements;
  std::string out;
  SummarizeElement(attr.shape, absl::Span<const float>(values), &remaining,
                   &out);
  return out;
}

}  // namespace inference
}  // namespace device
}  // namespace wordferry
