#include "file/base/deprecated.h"

#include <cstdlib>
#include <string>

#include "absl/flags/flag.h"
#include "absl/log/log.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_split.h"
#include "absl/strings/string_view.h"
#include "file/base/filesystem.h"
#include "file/base/operation.h"

ABSL_FLAG(std::string, datadir, ".", "Directory of the process's data files.");
ABSL_FLAG(bool, replace_deprecated_remote_port, true,
          "Send remote names with the deprecated port 4901 to port 4903.");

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
    } else if (absl::GetFlag(FLAGS_replace_deprecated_remote_port) &&
               host->size() > 4 && absl::EndsWith(*host, ":4901")) {
      LOG_EVERY_N_SEC(ERROR, 60)
          << "Remote host " << *host
          << " names the deprecated port 4901; using port 4903 instead";
      host->replace(host->size() - 5, 5, ":4903");
    }
  }
  const absl::string_view remote_path = rest.substr(slash);
  if (path != nullptr) path->assign(remote_path.data(), remote_path.size());
  return remote_path;
}

std::string FindFullPath(const char* name, const char* env_var) {
  if (name == nullptr) return "";
  if (name[0] == '/') return name;
  const char* directories =
      env_var != nullptr ? std::getenv(env_var) : nullptr;
  if (directories == nullptr) return "";
  for (absl::string_view directory :
       absl::StrSplit(directories, ':', absl::SkipEmpty())) {
    std::string candidate = absl::StrCat(directory, "/", name);
    if (file::Readable(candidate, file::Defaults()).ok()) return candidate;
  }
  return "";
}
