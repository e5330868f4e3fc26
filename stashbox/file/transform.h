// A transform wraps a stream opened by a back end in an outer stream that
// encodes on the way out and decodes on the way in. Transforms are
// registered by name in the file storage and chosen by the names in a URI's
// fragment ("transform=a+b").
#ifndef STASHBOX_FILE_TRANSFORM_H_
#define STASHBOX_FILE_TRANSFORM_H_

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "stashbox/file/backend.h"

namespace stashbox {

// Each operation takes the inner stream over in every case (a failed call
// destroys it) and on success stores through `outer` a stream that owns it.
// The defaults return UNIMPLEMENTED.
class Transform {
 public:
  virtual absl::Status WrapForWrite(const Uri& uri,
                                    std::unique_ptr<OutputStream> inner,
                                    std::unique_ptr<OutputStream>* outer) const;
  virtual absl::Status WrapForAppend(
      const Uri& uri, std::unique_ptr<OutputStream> inner,
      std::unique_ptr<OutputStream>* outer) const;
  virtual absl::Status WrapForRead(const Uri& uri,
                                   std::unique_ptr<InputStream> inner,
                                   std::unique_ptr<InputStream>* outer) const;
  virtual absl::Status WrapForRandomRead(
      const Uri& uri, std::unique_ptr<RandomAccessFile> inner,
      std::unique_ptr<RandomAccessFile>* outer) const;

  virtual ~Transform() = default;
};

namespace internal {

// Wraps `base` in `transforms` with `wrap`, walking from the last transform
// to the first, so the first named is the outermost layer. Stores the
// outermost stream through `result` and returns every layer, outermost
// first. A failure is returned at once; what was handed over is destroyed.
template <typename T>
absl::StatusOr<std::vector<T*>> ChainTransforms(
    absl::Status (Transform::*wrap)(const Uri&, std::unique_ptr<T>,
                                    std::unique_ptr<T>*) const,
    const std::vector<const Transform*>& transforms, const Uri& uri,
    std::unique_ptr<T> base, std::unique_ptr<T>* result) {
  std::vector<T*> layers = {base.get()};
  std::unique_ptr<T> current = std::move(base);
  for (auto it = transforms.rbegin(); it != transforms.rend(); ++it) {
    std::unique_ptr<T> outer;
    absl::Status wrapped = ((**it).*wrap)(uri, std::move(current), &outer);
    if (!wrapped.ok()) return wrapped;
    current = std::move(outer);
    layers.push_back(current.get());
  }
  *result = std::move(current);
  std::reverse(layers.begin(), layers.end());
  return layers;
}

}  // namespace internal

}  // namespace stashbox

#endif  // STASHBOX_FILE_TRANSFORM_H_
