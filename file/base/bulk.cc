#include "file/base/bulk.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "absl/container/flat_hash_map.h"
#include "absl/log/check.h"
#include "absl/status/status.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/string_view.h"
#include "absl/time/clock.h"
#include "base/context.h"
#include "file/base/file.h"
#include "file/base/filefactory.h"
#include "file/base/filestat.h"
#include "file/base/filesystem.h"
#include "file/base/options.pb.h"
#include "tech/file/stat.pb.h"
#include "thread/fiber/bundle.h"
#include "thread/fiber/channel.h"

namespace file {

ScopedFileCurrentThreadUserNameOverride::
    ScopedFileCurrentThreadUserNameOverride(absl::string_view user_name)
    : saved_(GetCurrentThreadUserName()) {
  SetCurrentThreadUserName(user_name);
}

ScopedFileCurrentThreadUserNameOverride::
    ~ScopedFileCurrentThreadUserNameOverride() {
  SetCurrentThreadUserName(saved_);
}

namespace bulk {
namespace {

// Up to this many indices run one fiber each; beyond, this many workers.
constexpr int kMaxFibers = 100;
constexpr size_t kPendingIndices = 200;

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
  std::vector<absl::string_view> dests;  // rename only
  std::vector<int> indices;
};

std::vector<Partition> PartitionNames(
    const std::vector<absl::string_view>& names,
    const std::vector<absl::string_view>& dests, const Options& options) {
  CHECK(dests.empty() || dests.size() == names.size())
      << "filenames.size() == dests.size()";
  std::vector<Partition> partitions;
  absl::flat_hash_map<FileFactory*, size_t> index_of;
  for (size_t i = 0; i < names.size(); ++i) {
    FileFactory* factory = nullptr;
    Partition* partition;
    if (!FileFactory::Find(names[i], &factory, options).ok()) {
      partitions.emplace_back();
      partition = &partitions.back();
    } else {
      auto [it, inserted] = index_of.emplace(factory, partitions.size());
      if (inserted) {
        partitions.emplace_back();
        partitions.back().factory = factory;
      }
      partition = &partitions[it->second];
    }
    partition->names.push_back(names[i]);
    if (!dests.empty()) partition->dests.push_back(dests[i]);
    partition->indices.push_back(static_cast<int>(i));
  }
  return partitions;
}

// Runs one partition's bulk method into `part_statuses` and returns the
// method's own result.
using FactoryCall = std::function<absl::Status(
    const Partition&, std::vector<absl::Status>* part_statuses)>;
// The size of the bulk method's per-path output (the partition's size when
// the operation has none).
using OutputSize = std::function<size_t(const Partition&)>;
// Moves output j of the bulk method to the caller's entry `index`.
using TakeOutput = std::function<void(size_t j, int index)>;
// The single-path operation of an unserved path: name, destination (rename
// only) and input position, whose output it writes itself.
using SingleCall =
    std::function<absl::Status(absl::string_view, absl::string_view, int)>;

absl::Status RunPartitioned(absl::string_view method,
                            const std::vector<absl::string_view>& names,
                            const std::vector<absl::string_view>& dests,
                            std::vector<absl::Status>* statuses,
                            const Options& options,
                            const FactoryCall& call_factory,
                            const OutputSize& output_size,
                            const TakeOutput& take_output,
                            const SingleCall& call_single) {
  for (const Partition& partition : PartitionNames(names, dests, options)) {
    const size_t n = partition.names.size();
    if (partition.factory == nullptr) {
      CHECK_EQ(n, 1u) << "1 == partition.names.size()";
      const int index = partition.indices[0];
      (*statuses)[index] = call_single(
          partition.names[0],
          partition.dests.empty() ? absl::string_view() : partition.dests[0],
          index);
      continue;
    }
    std::vector<absl::Status> part_statuses(n);
    const absl::Status own = call_factory(partition, &part_statuses);
    // A bulk method must not hide failures: a result of the wrong length,
    // or a failure with every path OK, fails every path of the group.
    size_t got = part_statuses.size();
    if (got == n) got = output_size(partition);
    if (got != n) {
      const absl::Status mismatch = absl::InternalError(absl::StrCat(
          method, " of the file factory serving \"", partition.names[0],
          "\" returned ", got, " results for ", n, " paths"));
      for (int index : partition.indices) (*statuses)[index] = mismatch;
      continue;
    }
    const bool hidden = !own.ok() && MergeStatus(part_statuses).ok();
    for (size_t j = 0; j < n; ++j) {
      (*statuses)[partition.indices[j]] = hidden ? own : part_statuses[j];
      take_output(j, partition.indices[j]);
    }
  }
  return MergeStatus(*statuses);
}

std::vector<absl::Status>* Prepare(size_t n, std::vector<absl::Status>* given,
                                   std::vector<absl::Status>* local) {
  std::vector<absl::Status>* statuses = given != nullptr ? given : local;
  statuses->clear();
  statuses->resize(n);
  return statuses;
}

size_t SizeOfPartition(const Partition& partition) {
  return partition.names.size();
}

void NoOutput(size_t, int) {}

const std::vector<absl::string_view>& NoDests() {
  static const auto* const kNone = new std::vector<absl::string_view>();
  return *kNone;
}

}  // namespace

absl::Status BulkRunN(std::vector<absl::Status>* statuses,
                      const std::function<absl::Status(int)>& f) {
  const int n = static_cast<int>(statuses->size());
  if (n == 0) return absl::OkStatus();
  const std::string user_name = GetCurrentThreadUserName();
  thread::Bundle bundle;
  if (n <= kMaxFibers) {
    for (int i = 1; i < n; ++i) {
      bundle.Add([&, i] {
        ScopedFileCurrentThreadUserNameOverride user(user_name);
        (*statuses)[i] = f(i);
      });
    }
    (*statuses)[0] = f(0);
    bundle.JoinAll();
    return MergeStatus(*statuses);
  }
  thread::Channel<int> channel(kPendingIndices);
  const thread::Reader<int> reader = channel.reader();
  for (int w = 0; w < kMaxFibers; ++w) {
    bundle.Add([&] {
      ScopedFileCurrentThreadUserNameOverride user(user_name);
      int i;
      while (reader.Read(&i)) (*statuses)[i] = f(i);
    });
  }
  const thread::Writer<int> writer = channel.writer();
  for (int i = 0; i < n; ++i) {
    if (writer.WriteUnlessCancelledOrExpired(i, nullptr)) continue;
    const absl::Status given_up =
        base::CurrentContext().deadline() <= absl::Now()
            ? absl::DeadlineExceededError("BulkRunN")
            : absl::CancelledError("BulkRunN");
    for (int j = i; j < n; ++j) (*statuses)[j] = given_up;
    break;
  }
  channel.Close();
  bundle.JoinAll();
  return MergeStatus(*statuses);
}

absl::Status RenameCountMismatch(size_t sources, size_t destinations) {
  return absl::InvalidArgumentError(absl::StrCat(
      "Rename: Number of sources and destinations not equal (srcs: ",
      sources, "; dests: ", destinations, ")"));
}

absl::Status Stat(const std::vector<absl::string_view>& names,
                  std::vector<absl::Status>* statuses,
                  std::vector<FileStat>* stats, const Options& options) {
  CHECK(stats != nullptr);
  std::vector<absl::Status> local;
  statuses = Prepare(names.size(), statuses, &local);
  stats->clear();
  stats->resize(names.size());
  std::vector<FileStat> part_stats;
  return RunPartitioned(
      "BulkStat", names, NoDests(), statuses, options,
      [&](const Partition& p, std::vector<absl::Status>* part) {
        part_stats.clear();
        return p.factory->BulkStat(p.names, part, &part_stats, options);
      },
      [&](const Partition&) { return part_stats.size(); },
      [&](size_t j, int index) { (*stats)[index] = part_stats[j]; },
      [&](absl::string_view name, absl::string_view, int index) {
        return file::Stat(name, &(*stats)[index], options);
      });
}

absl::Status Exists(const std::vector<absl::string_view>& names,
                    std::vector<absl::Status>* statuses,
                    const Options& options) {
  Options stat_options = options;
  stat_options.mutable_stat()->set_stat_mask(0);
  std::vector<absl::Status> local;
  if (statuses == nullptr) statuses = &local;
  std::vector<FileStat> stats;
  Stat(names, statuses, &stats, stat_options).IgnoreError();
  absl::Status not_found;
  for (const absl::Status& status : *statuses) {
    if (status.ok()) continue;
    if (status.code() != absl::StatusCode::kNotFound) return status;
    not_found = status;
  }
  return not_found;
}

absl::Status Delete(const std::vector<absl::string_view>& names,
                    std::vector<absl::Status>* statuses,
                    const Options& options) {
  std::vector<absl::Status> local;
  statuses = Prepare(names.size(), statuses, &local);
  return RunPartitioned(
      "BulkDelete", names, NoDests(), statuses, options,
      [&](const Partition& p, std::vector<absl::Status>* part) {
        return p.factory->BulkDelete(p.names, part, options);
      },
      SizeOfPartition, NoOutput,
      [&](absl::string_view name, absl::string_view, int) {
        return file::Delete(name, options);
      });
}

absl::Status Open(const std::vector<absl::string_view>& names,
                  absl::string_view mode, std::vector<absl::Status>* statuses,
                  std::vector<File*>* files, const Options& options) {
  CHECK(files != nullptr);
  std::vector<absl::Status> local;
  statuses = Prepare(names.size(), statuses, &local);
  files->assign(names.size(), nullptr);
  std::vector<File*> part_files;
  return RunPartitioned(
      "BulkOpen", names, NoDests(), statuses, options,
      [&](const Partition& p, std::vector<absl::Status>* part) {
        part_files.clear();
        const absl::Status own =
            p.factory->BulkOpen(p.names, mode, part, &part_files, options);
        if (part->size() != p.names.size() ||
            part_files.size() != p.names.size()) {
          // Unusable results: close what was opened rather than leak it.
          for (File* file : part_files) {
            if (file != nullptr) file->Close(Defaults()).IgnoreError();
          }
        }
        return own;
      },
      [&](const Partition&) { return part_files.size(); },
      [&](size_t j, int index) { (*files)[index] = part_files[j]; },
      [&](absl::string_view name, absl::string_view, int index) {
        return file::Open(name, mode, &(*files)[index], options);
      });
}

absl::Status Rename(const std::vector<absl::string_view>& sources,
                    const std::vector<absl::string_view>& destinations,
                    std::vector<absl::Status>* statuses,
                    const Options& options) {
  std::vector<absl::Status> local;
  statuses = Prepare(sources.size(), statuses, &local);
  if (sources.size() != destinations.size()) {
    const absl::Status mismatch =
        RenameCountMismatch(sources.size(), destinations.size());
    statuses->assign(sources.size(), mismatch);
    return mismatch;
  }
  return RunPartitioned(
      "BulkRename", sources, destinations, statuses, options,
      [&](const Partition& p, std::vector<absl::Status>* part) {
        return p.factory->BulkRename(p.names, p.dests, part, options);
      },
      SizeOfPartition, NoOutput,
      [&](absl::string_view from, absl::string_view to, int) {
        return file::Rename(from, to, options);
      });
}

absl::Status SetStat(const std::vector<absl::string_view>& names,
                     tech::file::StatMask mask,
                     const tech::file::StatProto& stat,
                     std::vector<absl::Status>* statuses,
                     const Options& options) {
  std::vector<absl::Status> local;
  statuses = Prepare(names.size(), statuses, &local);
  return RunPartitioned(
      "BulkSetStat", names, NoDests(), statuses, options,
      [&](const Partition& p, std::vector<absl::Status>* part) {
        return p.factory->BulkSetStat(p.names, mask, stat, part, options);
      },
      SizeOfPartition, NoOutput,
      [&](absl::string_view name, absl::string_view, int) {
        return file::SetStat(name, mask, stat, options);
      });
}

}  // namespace bulk
}  // namespace file
