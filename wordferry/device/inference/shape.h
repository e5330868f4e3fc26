// Tensor dimensions: a rank of at most six and six fixed slots. A dimension
// of -1 is an extent not known yet.

#ifndef WORDFERRY_DEVICE_INFERENCE_SHAPE_H_
#define WORDFERRY_DEVICE_INFERENCE_SHAPE_H_

#include <cstdint>
#include <string>

#include "absl/status/statusor.h"
#include "absl/types/span.h"

namespace flatbuffers {
template <typename T>
class Vector;
}  // namespace flatbuffers

namespace wordferry {
namespace device {
namespace inference {

class Shape {
 public:
  static constexpr int kMaxRank = 6;

  Shape() = default;
  // Stops the process for more than kMaxRank dimensions.
  Shape(const int* dims, int size);
  // A null vector is rank 0. Longer vectors stop the process: checked
  // readers refuse them first.
  explicit Shape(const flatbuffers::Vector<int>* dims);

  int rank() const { return rank_; }
  int operator[](int i) const { return dims_[i]; }
  int& operator[](int i) { return dims_[i]; }
  int* begin() { return dims_; }
  int* end() { return dims_ + rank_; }
  const int* begin() const { return dims_; }
  const int* end() const { return dims_ + rank_; }

  std::string DebugString() const;
  // dims[start, start + length); -1 means to the last dimension. Unchecked.
  absl::Span<const int> subspan(int start, int length = -1) const;
  void push_back(int dim);
  void insert(int* position, int dim);
  void erase(int* position);
  // Product of the dimensions; 0 as soon as one is -1.
  int64_t element_count() const;
  absl::StatusOr<int> ResolveAxis(int axis) const;

 private:
  int rank_ = 0;
  int dims_[kMaxRank] = {};
};

}  // namespace inference
}  // namespace device
}  // namespace wordferry

#endif  // WORDFERRY_DEVICE_INFERENCE_SHAPE_H_
