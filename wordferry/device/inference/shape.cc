#include "wordferry/device/inference/shape.h"

#include "absl/log/check.h"
#include "absl/strings/str_join.h"
#include "flatbuffers/flatbuffers.h"
#include "util/task/status_builder.h"

namespace wordferry {
namespace device {
namespace inference {
namespace {

void CheckRank(int size) {
  CHECK_LE(size, Shape::kMaxRank)
      << "Max rank of " << Shape::kMaxRank << ", shape has " << size;
}

}  // namespace

Shape::Shape(const int* dims, int size) {
  CheckRank(size);
  for (int i = 0; i < size; ++i) dims_[i] = dims[i];
  rank_ = size;
}

Shape::Shape(const flatbuffers::Vector<int>* dims) {
  if (dims == nullptr) return;
  CheckRank(static_cast<int>(dims->size()));
  for (int i = 0; i < static_cast<int>(dims->size()); ++i) dims_[i] = dims->Get(i);
  rank_ = static_cast<int>(dims->size());
}

std::string Shape::DebugString() const {
  return "[" + absl::StrJoin(begin(), end(), ",") + "]";
}

absl::Span<const int> Shape::subspan(int start, int length) const {
  if (length == -1) length = rank_ - start;
  return absl::Span<const int>(dims_ + start, length);
}

void Shape::push_back(int dim) {
  CheckRank(rank_ + 1);
  dims_[rank_++] = dim;
}

void Shape::insert(int* position, int dim) {
  CheckRank(rank_ + 1);
  for (int* p = dims_ + rank_; p > position; --p) *p = *(p - 1);
  *position = dim;
  ++rank_;
}

void Shape::erase(int* position) {
  for (int* p = position; p + 1 < dims_ + rank_; ++p) *p = *(p + 1);
  --rank_;
}

int64_t Shape::element_count() const {
  int64_t count = 1;
  for (int dim : *this) {
    if (dim == -1) return 0;
    count *= dim;
  }
  return count;
}

absl::StatusOr<int> Shape::ResolveAxis(int axis) const {
  if (rank_ == 0 && (axis == 0 || axis == -1)) return 0;
  int resolved = axis < 0 ? axis + rank_ : axis;
  if (resolved >= 0 && resolved < rank_) return resolved;
  return util::InvalidArgumentErrorBuilder()
         << "Axis " << resolved << " (orig " << axis
         << ") out of bounds of rank " << rank_;
}

}  // namespace inference
}  // namespace device
}  // namespace wordferry
