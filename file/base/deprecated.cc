#include "file/base/deprecated.h"

#include <string>

#include "absl/flags/flag.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/string_view.h"

ABSL_FLAG(std::string, datadir, ".", "Directory of the process's data files.");

absl::string_view ParseFerrowRemoteName(absl::string_view name,
                                        int default_port, std::string* host,
                                        std::string* path) {
  constexpr absl::string_view kRemote = "/remote/";
  if (name.size() < kRemote.size() ||
      name.substr(0, kRemote.size()) != kRemote) {
    return absl::string_view();
  }
  const absl::string_view rest = name.substr(kRemote.size());
  size_t slash = rest.find('/');
  if (slash == absl::string_view::npos) slash = rest.size();
  if (host != nullptr) {
    host->assign(rest.data(), slash);
    if (default_port > 0 && host->find(':') == std::string::npos) {
      absl::StrAppend(host, ":", default_port);
    }
  }
  const absl::string_view remote_path = rest.substr(slash);
  if (path != nullptr) path->assign(remote_path.data(), remote_path.size());
  return remote_path;
}
