// The toolbox's gzip routine for byte buffers, over zlib: RFC 1952 streams.
#ifndef PLATFORM_GZIP_GZIP_H_
#define PLATFORM_GZIP_GZIP_H_

#include <string>

#include "absl/strings/string_view.h"
#include "absl/types/optional.h"
#include "platform/errors/error.h"

namespace platform {

inline constexpr char kGzipErrorDomain[] = "GzipErrorDomain";

// The gzip stream of `data`; none with an error of kGzipErrorDomain (the
// zlib result as code) when zlib fails.
absl::optional<std::string> GzipCompress(absl::string_view data, ErrorPtr* error);
// The bytes of a whole gzip stream; none with an error for anything else
// (truncated, corrupt, or trailing bytes), and when the output would pass
// `max_size`.
absl::optional<std::string> GzipDecompress(absl::string_view data, ErrorPtr* error,
                                           size_t max_size = 64 << 20);

}  // namespace platform

#endif  // PLATFORM_GZIP_GZIP_H_
