#include "base/hostname.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "absl/base/internal/raw_logging.h"

namespace base {
namespace {

const std::string& CachedHostname() {
  static const std::string* const name = [] {
    std::vector<char> buffer(256, '\0');
    while (gethostname(buffer.data(), buffer.size()) != 0) {
      const int error = errno;
      if (error != ENAMETOOLONG) {
        ABSL_RAW_LOG(FATAL, "gethostname() failed with error %d", error);
      }
      if (buffer.size() > 1048576) {
        ABSL_RAW_LOG(FATAL,
                     "gethostname() failed with error %d and the buffer was "
                     "already quite big",
                     error);
      }
      buffer.assign(buffer.size() * 2, '\0');
    }
    // gethostname need not terminate a name that fills the buffer.
    auto* name = new std::string(buffer.data(),
                                 strnlen(buffer.data(), buffer.size()));
    hostname_internal::TrimProdHostname(name);
    return name;
  }();
  return *name;
}

}  // namespace

absl::string_view Hostname() { return CachedHostname(); }

namespace hostname_internal {

void TrimProdHostname(std::string* name) {
  const size_t dot = name->find('.');
  if (dot != std::string::npos &&
      absl::string_view(*name).substr(dot) == kProdDomainSuffix) {
    name->resize(dot);
  }
}

}  // namespace hostname_internal
}  // namespace base

const char* Hostname() { return base::CachedHostname().c_str(); }
