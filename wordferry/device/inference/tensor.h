// A named, typed view of a shared buffer: the unit in which inference
// sessions and models write inputs, read outputs and copy element ranges.

#ifndef WORDFERRY_DEVICE_INFERENCE_TENSOR_H_
#define WORDFERRY_DEVICE_INFERENCE_TENSOR_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "absl/strings/string_view.h"
#include "absl/types/span.h"
#include "wordferry/device/inference/scalar_value.h"
#include "wordferry/device/inference/tensor_attr.h"

namespace wordferry {
namespace device {
namespace inference {

class Buffer;

// Elements lie densely in row-major order. Offsets and lengths are in
// elements; bounds are checked against the shape's element count.
class Tensor {
 public:
  Tensor(absl::string_view name, TensorAttr attributes,
         std::shared_ptr<Buffer> buffer);

  // Fresh host-local storage (contents not set), named "(heap)".
  static absl::StatusOr<std::unique_ptr<Tensor>> Allocate(
      TensorAttr attributes);
  static absl::StatusOr<std::unique_ptr<Tensor>> Allocate(DataType data_type,
                                                          Shape shape);
  static absl::StatusOr<std::unique_ptr<Tensor>> Allocate(
      DataType data_type, Shape shape, QuantizationParams qparams);
  // A new buffer from the other's allocator, same attributes, named
  // "wrapped"; contents not copied.
  static absl::StatusOr<std::unique_ptr<Tensor>> AllocateLike(
      const Tensor& other);
  // A host-local copy of the other's values, named "(heap)".
  static absl::StatusOr<std::unique_ptr<Tensor>> AllocateCopy(
      const Tensor& other);
  // Named "wrapped"; the buffer's size is not compared with the attributes.
  // Data operations on a tensor without a buffer fail with
  // FailedPrecondition.
  static absl::StatusOr<std::unique_ptr<Tensor>> Wrap(
      TensorAttr attributes, std::shared_ptr<Buffer> buffer);

  const std::string& name() const { return name_; }
  // Renames the tensor and gives its buffer the same debug name.
  void set_name(absl::string_view name);
  const TensorAttr& attributes() const { return attributes_; }
  const std::shared_ptr<Buffer>& buffer() const { return buffer_; }

  std::string DebugStringShort() const;
  std::string SummarizeValue(size_t max_elements) const;
  std::string SummarizeDequantizedValue(size_t max_elements) const;

  // A count of kWholeBuffer means from the offset to the end.
  absl::Status Fill(size_t offset, size_t count, ScalarValue value);
  // Slices at `indices` along `axis` into consecutive slots of `output`,
  // which has this tensor's type; no conversion.
  absl::Status Gather(absl::Span<const int> indices, int axis,
                      Tensor* output) const;
  absl::Status ReadString(std::string* out) const;
  absl::Status ReadBufferUntyped(std::vector<uint8_t>* out) const;
  // Copies `length` elements into `target`, converting between the two
  // tensors' attributes.
  absl::Status ReadTensorRange(size_t source_offset, size_t target_offset,
                               size_t length, Tensor* target) const;
  absl::Status WriteTensorRange(const Tensor& source, size_t source_offset,
                                size_t target_offset, size_t length);
  // Elements from `offset` on as floats (dequantised when quantised).
  absl::Status ReadDequantized(absl::Span<float> out, size_t offset) const;
  // Sizes the vector to the elements from `offset` on.
  absl::Status ReadDequantized(std::vector<float>* out, size_t offset) const;
  // Exactly element-count floats into the tensor's representation.
  absl::Status WriteQuantized(absl::Span<const float> values);
  absl::Status WriteQuantized(absl::Span<const float> values, size_t offset);

 private:
  absl::Status CheckBuffer() const;
  int64_t element_count() const;
  size_t element_size() const;

  std::string name_;
  TensorAttr attributes_;
  std::shared_ptr<Buffer> buffer_;
};

}  // namespace inference
}  // namespace device
}  // namespace wordferry

#endif  // WORDFERRY_DEVICE_INFERENCE_TENSOR_H_
