#include "stashbox/file/transform.h"

#include "util/task/status_builder.h"

namespace stashbox {

absl::Status Transform::WrapForWrite(
    const Uri& uri, std::unique_ptr<OutputStream> inner,
    std::unique_ptr<OutputStream>* outer) const {
  return util::UnimplementedErrorBuilder() << "WrapForWrite unimplemented";
}

absl::Status Transform::WrapForAppend(
    const Uri& uri, std::unique_ptr<OutputStream> inner,
    std::unique_ptr<OutputStream>* outer) const {
  return util::UnimplementedErrorBuilder() << "WrapForAppend unimplemented";
}

absl::Status Transform::WrapForRead(const Uri& uri,
                                    std::unique_ptr<InputStream> inner,
                                    std::unique_ptr<InputStream>* outer) const {
  return util::UnimplementedErrorBuilder() << "WrapForRead unimplemented";
}

absl::Status Transform::WrapForRandomRead(
    const Uri& uri, std::unique_ptr<RandomAccessFile> inner,
    std::unique_ptr<RandomAccessFile>* outer) const {
  return util::UnimplementedErrorBuilder() << "WrapForRandomRead unimplemented";
}

}  // namespace stashbox
