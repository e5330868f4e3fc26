// Command-line flags of the URL code.
#ifndef WEBUTIL_URL_URL_FLAGS_H_
#define WEBUTIL_URL_URL_FLAGS_H_

#include <cstdint>

#include "absl/flags/declare.h"

ABSL_DECLARE_FLAG(bool, brovel_compat_path_query_escape);
ABSL_DECLARE_FLAG(bool, url_use_new_host_char_map);
ABSL_DECLARE_FLAG(bool, url_new_path_query_escape);
ABSL_DECLARE_FLAG(int32_t, url_fragment_char_map_version);
ABSL_DECLARE_FLAG(bool, url_new_is_parsed);
// The default of URL::NormalizePath().
ABSL_DECLARE_FLAG(bool, normalize_urls);
// Turns URL::IsLikelyInfiniteSpace() off.
ABSL_DECLARE_FLAG(bool, disable_infinitespace_check);

#endif  // WEBUTIL_URL_URL_FLAGS_H_
