#include "stashbox/file/open_context.h"

#include <utility>

#include "util/task/status_builder.h"
#include "util/task/status_macros.h"

namespace stashbox {
namespace {

// Opens with the back end's `open`, then chains the transforms with `chain`.
template <typename T, typename OpenFn, typename ChainFn>
absl::StatusOr<std::unique_ptr<T>> OpenAndChain(const OpenContext& context,
                                                OpenFn open, ChainFn chain) {
  ASSIGN_OR_RETURN(std::unique_ptr<T> base,
                   (context.backend()->*open)(context.uri()));
  std::unique_ptr<T> result;
  RETURN_IF_ERROR((context.*chain)(std::move(base), &result).status());
  return result;
}

}  // namespace

absl::StatusOr<std::vector<InputStream*>> OpenContext::ChainTransformsForRead(
    std::unique_ptr<InputStream> base,
    std::unique_ptr<InputStream>* result) const {
  return internal::ChainTransforms(&Transform::WrapForRead, *transforms_, uri_,
                                   std::move(base), result);
}

absl::StatusOr<std::vector<RandomAccessFile*>>
OpenContext::ChainTransformsForRandomRead(
    std::unique_ptr<RandomAccessFile> base,
    std::unique_ptr<RandomAccessFile>* result) const {
  return internal::ChainTransforms(&Transform::WrapForRandomRead, *transforms_,
                                   uri_, std::move(base), result);
}

absl::StatusOr<std::vector<OutputStream*>> OpenContext::ChainTransformsForWrite(
    std::unique_ptr<OutputStream> base,
    std::unique_ptr<OutputStream>* result) const {
  return internal::ChainTransforms(&Transform::WrapForWrite, *transforms_, uri_,
                                   std::move(base), result);
}

absl::StatusOr<std::vector<OutputStream*>>
OpenContext::ChainTransformsForAppend(
    std::unique_ptr<OutputStream> base,
    std::unique_ptr<OutputStream>* result) const {
  return internal::ChainTransforms(&Transform::WrapForAppend, *transforms_,
                                   uri_, std::move(base), result);
}

absl::StatusOr<std::unique_ptr<InputStream>> ReadStreamOpener::Open(
    const OpenContext& context) const {
  return OpenAndChain<InputStream>(context, &Backend::OpenForRead,
                                   &OpenContext::ChainTransformsForRead);
}

absl::StatusOr<std::unique_ptr<RandomAccessFile>> RandomAccessFileOpener::Open(
    const OpenContext& context) const {
  return OpenAndChain<RandomAccessFile>(
      context, &Backend::OpenForRandomRead,
      &OpenContext::ChainTransformsForRandomRead);
}

absl::StatusOr<std::unique_ptr<OutputStream>> WriteStreamOpener::Open(
    const OpenContext& context) const {
  return OpenAndChain<OutputStream>(context, &Backend::OpenForWrite,
                                    &OpenContext::ChainTransformsForWrite);
}

absl::StatusOr<std::unique_ptr<OutputStream>> AppendStreamOpener::Open(
    const OpenContext& context) const {
  return OpenAndChain<OutputStream>(context, &Backend::OpenForAppend,
                                    &OpenContext::ChainTransformsForAppend);
}

absl::StatusOr<std::unique_ptr<ReadOnlyMemoryRegion>>
ReadOnlyMemoryRegionOpener::Open(const OpenContext& context) const {
  if (context.HasTransforms()) {
    return util::UnavailableErrorBuilder()
           << "Transforms incompatible with memory regions";
  }
  return context.backend()->OpenForReadOnlyMemoryMap(context.uri());
}

}  // namespace stashbox
