#include "file/base/bulk.h"

#include <cstddef>
#include <vector>

#include "absl/container/flat_hash_map.h"
#include "absl/log/check.h"
#include "absl/status/status.h"
#include "absl/strings/string_view.h"
#include "file/base/filefactory.h"
#include "file/base/filesystem.h"
#include "file/base/options.pb.h"

namespace file {
namespace bulk {
namespace {

absl::Status MergeStatus(const std::vector<absl::Status>& statuses) {
  for (const absl::Status& status : statuses) {
    if (!status.ok()) return status;
  }
  return absl::OkStatus();
}

// The paths of one file system (or one path that none serves), in input
// order, with their input positions.
struct Partition {
  FileFactory* factory = nullptr;
  std::vector<absl::string_view> names;
  std::vector<int> indices;
};

std::vector<Partition> PartitionNames(
    const std::vector<absl::string_view>& names, const Options& options) {
  std::vector<Partition> partitions;
  absl::flat_hash_map<FileFactory*, size_t> index_of;
  for (size_t i = 0; i < names.size(); ++i) {
    FileFactory* factory = nullptr;
    if (!FileFactory::Find(names[i], &factory, options).ok()) {
      partitions.push_back({nullptr, {names[i]}, {static_cast<int>(i)}});
      continue;
    }
    auto [it, inserted] = index_of.emplace(factory, partitions.size());
    if (inserted) partitions.push_back({factory, {}, {}});
    partitions[it->second].names.push_back(names[i]);
    partitions[it->second].indices.push_back(static_cast<int>(i));
  }
  return partitions;
}

}  // namespace

absl::Status BulkRunN(std::vector<absl::Status>* statuses,
                      const std::function<absl::Status(int)>& f) {
  for (size_t i = 0; i < statuses->size(); ++i) {
    (*statuses)[i] = f(static_cast<int>(i));
  }
  return MergeStatus(*statuses);
}

absl::Status Delete(const std::vector<absl::string_view>& names,
                    std::vector<absl::Status>* statuses,
                    const Options& options) {
  std::vector<absl::Status> local;
  if (statuses == nullptr) statuses = &local;
  statuses->assign(names.size(), absl::OkStatus());
  for (const Partition& partition : PartitionNames(names, options)) {
    if (partition.factory == nullptr) {
      CHECK_EQ(partition.names.size(), 1u)
          << "1 == partition.names.size()";
      (*statuses)[partition.indices[0]] =
          file::Delete(partition.names[0], options);
      continue;
    }
    std::vector<absl::Status> part_statuses(partition.names.size());
    // Only the per-path statuses count.
    partition.factory->BulkDelete(partition.names, &part_statuses, options)
        .IgnoreError();
    CHECK_EQ(part_statuses.size(), partition.names.size());
    for (size_t j = 0; j < partition.indices.size(); ++j) {
      (*statuses)[partition.indices[j]] = part_statuses[j];
    }
  }
  return MergeStatus(*statuses);
}

}  // namespace bulk
}  // namespace file
