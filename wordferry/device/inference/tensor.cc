#include "wordferry/device/inference/tensor.h"

#include <cstring>
#include <utility>

#include "absl/strings/str_cat.h"
#include "util/task/status_builder.h"
#include "util/task/status_macros.h"
#include "wordferry/device/inference/allocator.h"
#include "wordferry/device/inference/buffer.h"
#include "wordferry/device/inference/tensor_util.h"

namespace wordferry {
namespace device {
namespace inference {
namespace {

constexpr char kHeapName[] = "(heap)";
constexpr char kWrappedName[] = "wrapped";

}  // namespace

Tensor::Tensor(absl::string_view name, TensorAttr attributes,
               std::shared_ptr<Buffer> buffer)
    : name_(name), attributes_(attributes), buffer_(std::move(buffer)) {}

absl::Status Tensor::CheckBuffer() const {
  if (buffer_ != nullptr) return absl::OkStatus();
  return util::FailedPreconditionErrorBuilder()
         << "Tensor " << name_ << " has no buffer";
}

int64_t Tensor::element_count() const {
  return attributes_.shape.element_count();
}

// 0 for values that are not element types, so that such tensors fail in the
// conversion layer instead of stopping the process.
size_t Tensor::element_size() const {
  return IsValidDataType(attributes_.data_type)
             ? DataTypeSize(attributes_.data_type)
             : 0;
}

absl::StatusOr<std::unique_ptr<Tensor>> Tensor::Allocate(
    TensorAttr attributes) {
  if (!IsValidDataType(attributes.data_type)) {
    return util::InvalidArgumentErrorBuilder()
           << "Unsupported tensor data type "
           << static_cast<int>(attributes.data_type);
  }
  const uint64_t byte_length = static_cast<uint64_t>(
      attributes.shape.element_count() * DataTypeSize(attributes.data_type));
  ASSIGN_OR_RETURN(std::shared_ptr<Buffer> buffer,
                   Allocator::host_local()->Allocate(
                       MemoryType::kHostLocal, BufferUsage::kAll, byte_length),
                   _ << "Unable to allocate buffer for tensor storage");
  return std::make_unique<Tensor>(kHeapName, attributes, std::move(buffer));
}

absl::StatusOr<std::unique_ptr<Tensor>> Tensor::Allocate(DataType data_type,
                                                         Shape shape) {
  return Allocate(TensorAttr(data_type, shape, QuantizationParams()));
}

absl::StatusOr<std::unique_ptr<Tensor>> Tensor::Allocate(
    DataType data_type, Shape shape, QuantizationParams qparams) {
  return Allocate(TensorAttr(data_type, shape, qparams));
}

absl::StatusOr<std::unique_ptr<Tensor>> Tensor::AllocateLike(
    const Tensor& other) {
  RETURN_IF_ERROR(other.CheckBuffer());
  const Buffer& source = *other.buffer_;
  Allocator* allocator = source.allocated_buffer()->allocator();
  ASSIGN_OR_RETURN(std::shared_ptr<Buffer> buffer,
                   allocator->Allocate(source.memory_type(), source.usage(),
                                       source.byte_length()));
  return Wrap(other.attributes_, std::move(buffer));
}

absl::StatusOr<std::unique_ptr<Tensor>> Tensor::AllocateCopy(
    const Tensor& other) {
  ASSIGN_OR_RETURN(std::unique_ptr<Tensor> copy, Allocate(other.attributes_));
  const int64_t count = other.element_count();
  RETURN_IF_ERROR(other.ReadTensorRange(0, 0, static_cast<size_t>(count),
                                        copy.get()));
  return copy;
}

absl::StatusOr<std::unique_ptr<Tensor>> Tensor::Wrap(
    TensorAttr attributes, std::shared_ptr<Buffer> buffer) {
  return std::make_unique<Tensor>(kWrappedName, attributes, std::move(buffer));
}

void Tensor::set_name(absl::string_view name) {
  name_ = std::string(name);
  if (buffer_ != nullptr) buffer_->set_debug_name(name_);
}

std::string Tensor::DebugStringShort() const {
  return absl::StrCat(name_, " ", DataTypeString(attributes_.data_type), " ",
                      attributes_.shape.DebugString());
}

std::string Tensor::SummarizeValue(size_t max_elements) const {
  return SummarizeBuffer(attributes_.data_type, attributes_.shape,
                         buffer_.get(), max_elements);
}

std::string Tensor::SummarizeDequantizedValue(size_t max_elements) const {
  return SummarizeDequantizedBuffer(attributes_, buffer_.get(), max_elements);
}

absl::Status Tensor::Fill(size_t offset, size_t count, ScalarValue value) {
  RETURN_IF_ERROR(CheckBuffer());
  const uint64_t n = static_cast<uint64_t>(element_count());
  if (offset > n) {
    return util::InvalidArgumentErrorBuilder()
           << "offset " << offset << " out of bounds (" << n << ")";
  }
  if (count == static_cast<size_t>(kWholeBuffer)) {
    count = n - offset;
  } else if (count > n - offset) {
    return util::InvalidArgumentErrorBuilder()
           << "offset " << offset << " out of bounds (" << n << ")";
  }
  if (count == 0) return absl::OkStatus();
  const size_t size = element_size();
  RETURN_IF_ERROR(buffer_->Fill(offset * size, count * size, value));
  return absl::OkStatus();
}

absl::Status Tensor::Gather(absl::Span<const int> indices, int axis,
                            Tensor* output) const {
  RETURN_IF_ERROR(CheckBuffer());
  RETURN_IF_ERROR(output->CheckBuffer());
  if (indices.empty()) {
    return util::InvalidArgumentErrorBuilder() << "Input indices are invalid";
  }
  const Shape& shape = attributes_.shape;
  if (axis < 0) axis += shape.rank();
  if (axis < 0 || axis >= shape.rank()) {
    return util::InvalidArgumentErrorBuilder()
           << "Axis " << axis << " invalid; must be between 0 and "
           << shape.DebugString();
  }
  const int64_t axis_size = shape[axis];
  for (size_t j = 0; j < indices.size(); ++j) {
    if (indices[j] < 0 || indices[j] >= axis_size) {
      return util::InvalidArgumentErrorBuilder()
             << "Gather index " << indices[j] << " at position " << j
             << " out of bounds for axis size " << axis_size;
    }
  }
  int64_t outer = 1;
  for (int d = 0; d < axis; ++d) outer *= shape[d];
  int64_t inner = 1;
  for (int d = axis + 1; d < shape.rank(); ++d) inner *= shape[d];
  const int64_t slice = inner * static_cast<int64_t>(element_size());
  const int64_t n = static_cast<int64_t>(indices.size());
  if (output->buffer_->byte_length() <
      static_cast<uint64_t>(outer * n * slice)) {
    return util::InvalidArgumentErrorBuilder()
           << "Provided output tensor is not large enough to contain the "
              "gathered data";
  }
  // A wrapped buffer may be shorter than the shape says.
  if (buffer_->byte_length() <
      static_cast<uint64_t>(outer * axis_size * slice)) {
    return util::InvalidArgumentErrorBuilder()
           << "Input tensor buffer is too small for its shape "
           << shape.DebugString();
  }
  ASSIGN_OR_RETURN(MappedMemory<uint8_t> source,
                   buffer_->MapMemory<uint8_t>(MemoryAccess::kRead, 0,
                                               kWholeBuffer));
  ASSIGN_OR_RETURN(MappedMemory<uint8_t> target,
                   output->buffer_->MapMemory<uint8_t>(
                       MemoryAccess::kDiscardWrite, 0, kWholeBuffer));
  if (slice == 0) return absl::OkStatus();
  const uint8_t* from = source.data();
  uint8_t* to = target.mutable_data();
  for (int64_t i = 0; i < outer; ++i) {
    for (int64_t j = 0; j < n; ++j) {
      std::memcpy(to + slice * (i * n + j),
                  from + slice * (i * axis_size + indices[j]),
                  static_cast<size_t>(slice));
    }
  }
  return absl::OkStatus();
}

absl::Status Tensor::ReadString(std::string* out) const {
  RETURN_IF_ERROR(CheckBuffer());
  out->resize(static_cast<size_t>(element_count()) * element_size());
  RETURN_IF_ERROR(buffer_->ReadData(0, &(*out)[0], out->size()));
  return absl::OkStatus();
}

absl::Status Tensor::ReadBufferUntyped(std::vector<uint8_t>* out) const {
  RETURN_IF_ERROR(CheckBuffer());
  out->resize(static_cast<size_t>(element_count()) * element_size());
  RETURN_IF_ERROR(buffer_->ReadData(0, out->data(), out->size()));
  return absl::OkStatus();
}

absl::Status Tensor::ReadTensorRange(size_t source_offset,
                                     size_t target_offset, size_t length,
                                     Tensor* target) const {
  RETURN_IF_ERROR(CheckBuffer());
  RETURN_IF_ERROR(target->CheckBuffer());
  const uint64_t n = static_cast<uint64_t>(element_count());
  if (source_offset > n || length > n - source_offset) {
    return util::InvalidArgumentErrorBuilder()
           << "source_offset+length out of bounds (" << source_offset << "+"
           << length << " not in " << n << ")";
  }
  const uint64_t m = static_cast<uint64_t>(target->element_count());
  if (target_offset > m || length > m - target_offset) {
    return util::InvalidArgumentErrorBuilder()
           << "target_offset+length out of bounds (" << target_offset << "+"
           << length << " not in " << m << ")";
  }
  const size_t source_size = element_size();
  const size_t target_size = target->element_size();
  ASSIGN_OR_RETURN(std::shared_ptr<Buffer> source,
                   Buffer::Subspan(buffer_, source_offset * source_size,
                                   length * source_size));
  ASSIGN_OR_RETURN(
      std::shared_ptr<Buffer> destination,
      Buffer::Subspan(target->buffer_, target_offset * target_size,
                      length * target_size));
  RETURN_IF_ERROR(ConvertBuffer(attributes_, source.get(),
                                target->attributes_, destination.get()));
  return absl::OkStatus();
}

absl::Status Tensor::WriteTensorRange(const Tensor& source,
                                      size_t source_offset,
                                      size_t target_offset, size_t length) {
  return source.ReadTensorRange(source_offset, target_offset, length, this);
}

absl::Status Tensor::ReadDequantized(absl::Span<float> out,
                                     size_t offset) const {
  RETURN_IF_ERROR(CheckBuffer());
  const uint64_t n = static_cast<uint64_t>(element_count());
  if (offset > n || out.size() > n - offset) {
    return util::InvalidArgumentErrorBuilder()
           << "Src/dst mismatch during dequantization; target buffer has "
           << out.size() << " elements with offset " << offset
           << " but tensor " << name_ << " has " << n << ": "
           << attributes_.DebugStringShort();
  }
  const size_t size = element_size();
  ASSIGN_OR_RETURN(MappedMemory<uint8_t> mapped,
                   buffer_->MapMemory<uint8_t>(MemoryAccess::kRead,
                                               offset * size,
                                               out.size() * size));
  ASSIGN_OR_RETURN(TensorAttr float_attributes,
                   attributes_.AsCast(kFloat32, QuantizationParams()));
  RETURN_IF_ERROR(ConvertBufferData(
      attributes_, absl::Span<const uint8_t>(mapped.data(), mapped.size()),
      float_attributes,
      absl::Span<uint8_t>(reinterpret_cast<uint8_t*>(out.data()),
                          out.size() * sizeof(float))));
  return absl::OkStatus();
}

absl::Status Tensor::ReadDequantized(std::vector<float>* out,
                                     size_t offset) const {
  RETURN_IF_ERROR(CheckBuffer());
  const uint64_t n = static_cast<uint64_t>(element_count());
  // An offset past the end fails in the span form; the vector is kept.
  if (offset > n) return ReadDequantized(absl::Span<float>(), offset);
  out->assign(n - offset, 0.0f);
  return ReadDequantized(absl::MakeSpan(*out), offset);
}

absl::Status Tensor::WriteQuantized(absl::Span<const float> values) {
  const uint64_t n = static_cast<uint64_t>(element_count());
  if (values.size() != n) {
    return util::InvalidArgumentErrorBuilder()
           << "Src/dst mismatch during quantization; source buffer has "
           << values.size() << " elements but tensor " << name_
           << " expects " << n << ": " << attributes_.DebugStringShort();
  }
  return WriteQuantized(values, 0);
}

absl::Status Tensor::WriteQuantized(absl::Span<const float> values,
                                    size_t offset) {
  RETURN_IF_ERROR(CheckBuffer());
  const uint64_t n = static_cast<uint64_t>(element_count());
  if (offset > n || values.size() > n - offset) {
    return util::InvalidArgumentErrorBuilder()
           << "Src/dst mismatch during quantization; source buffer has "
           << values.size() << " elements with offset " << offset
           << " but tensor " << name_ << " has " << n << ": "
           << attributes_.DebugStringShort();
  }
  if (attributes_.data_type == kFloat32 && attributes_.qparams.scale == 0.0) {
    RETURN_IF_ERROR(buffer_->WriteData(offset * sizeof(float), values.data(),
                                       values.size() * sizeof(float)));
    return absl::OkStatus();
  }
  const size_t size = element_size();
  ASSIGN_OR_RETURN(MappedMemory<uint8_t> mapped,
                   buffer_->MapMemory<uint8_t>(MemoryAccess::kDiscardWrite,
                                               offset * size,
                                               values.size() * size));
  ASSIGN_OR_RETURN(TensorAttr float_attributes,
                   attributes_.AsCast(kFloat32, QuantizationParams()));
  RETURN_IF_ERROR(ConvertBufferData(
      float_attributes,
      absl::Span<const uint8_t>(reinterpret_cast<const uint8_t*>(values.data()),
                                values.size() * sizeof(float)),
      attributes_, absl::Span<uint8_t>(mapped.mutable_data(), mapped.size())));
  return absl::OkStatus();
}

}  // namespace inference
}  // namespace device
}  // namespace wordferry
