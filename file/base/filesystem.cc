#include "file/base/filesystem.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "absl/status/status.h"
#include "absl/strings/str_cat.h"
#include "file/base/filefactory.h"
#include "file/base/options.pb.h"
#include "file/path/path.h"
#include "tech/file/stat.pb.h"

namespace file {
namespace {

absl::Status NoFactoryForFile(absl::string_view path) {
  return absl::InvalidArgumentError(
      absl::StrCat("FileFactory not found for file: ", path));
}

absl::Status NoFactoryForPattern(absl::string_view pattern) {
  return absl::InvalidArgumentError(
      absl::StrCat("FileFactory not found for pattern: ", pattern));
}

}  // namespace

absl::Status Stat(absl::string_view path, tech::file::StatProto* stat,
                  const Options& options) {
  const std::string cleaned = CleanPath(path);
  std::shared_ptr<FileFactory> factory = FileFactory::Find(cleaned);
  if (factory == nullptr) return NoFactoryForFile(cleaned);
  return factory->Stat(path, stat, options);
}

absl::StatusOr<tech::file::StatProto> Stat(absl::string_view path,
                                           const Options& options) {
  tech::file::StatProto stat;
  absl::Status status = Stat(path, &stat, options);
  if (!status.ok()) return status;
  return stat;
}

absl::Status Stat(absl::string_view path, FileStat* stat,
                  const Options& options) {
  const std::string cleaned = CleanPath(path);
  std::shared_ptr<FileFactory> factory = FileFactory::Find(cleaned);
  if (factory == nullptr) return NoFactoryForFile(cleaned);
  return factory->Stat(path, stat, options);
}

absl::Status SetStat(absl::string_view path, tech::file::StatMask mask,
                     const tech::file::StatProto& stat,
                     const Options& options) {
  std::shared_ptr<FileFactory> factory = FileFactory::Find(path);
  if (factory == nullptr) return NoFactoryForFile(path);
  return factory->SetStat(path, mask, stat, options);
}

absl::Status Delete(absl::string_view path, const Options& options) {
  std::shared_ptr<FileFactory> factory = FileFactory::Find(path);
  if (factory == nullptr) return NoFactoryForFile(path);
  return factory->Delete(path, options);
}

absl::Status ForEachMatch(
    absl::string_view pattern, const Options& options,
    std::function<void(absl::string_view, FileStat*, bool*)> callback) {
  std::shared_ptr<FileFactory> factory = FileFactory::Find(pattern);
  if (factory == nullptr) return NoFactoryForPattern(pattern);
  return factory->Match(pattern, FileStatMatchCallback(callback), options);
}

absl::Status ForEachMatch(
    absl::string_view pattern, const Options& options,
    const std::function<void(absl::string_view,
                             const absl::StatusOr<tech::file::StatProto>&,
                             bool*)>& callback) {
  std::shared_ptr<FileFactory> factory = FileFactory::Find(pattern);
  if (factory == nullptr) return NoFactoryForPattern(pattern);
  return factory->Match(pattern, callback, options);
}

absl::Status MatchAndStat(absl::string_view pattern,
                          std::vector<std::pair<std::string, FileStat>>* matches,
                          const Options& options) {
  const size_t before = matches->size();
  const absl::Status status = ForEachMatch(
      pattern, options,
      std::function<void(absl::string_view, FileStat*, bool*)>(
          [matches](absl::string_view name, FileStat* stat, bool*) {
            matches->emplace_back(std::string(name),
                                  stat != nullptr ? *stat : FileStat());
          }));
  std::sort(matches->begin() + before, matches->end(),
            [](const std::pair<std::string, FileStat>& a,
               const std::pair<std::string, FileStat>& b) {
              return a.first < b.first;
            });
  return status;
}

}  // namespace file
