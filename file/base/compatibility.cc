#include "file/base/compatibility.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "absl/flags/flag.h"
#include "absl/log/log.h"
#include "absl/strings/cord.h"
#include "absl/strings/str_cat.h"
#include "base/context.h"
#include "base/request_priority.h"
#include "base/trace_context.h"
#include "file/base/bulk.h"
#include "file/base/file_internal.h"
#include "file/base/file_properties.pb.h"
#include "file/base/fileopenoptions.h"
#include "file/base/filesystem.h"
#include "file/base/walk.h"
#include "util/task/status.h"
#include "absl/numeric/int128.h"
#include "absl/status/status.h"
#include "credential_schemas/slimseal.pb.h"
#include "file/base/file.h"
#include "file/base/filefactory.h"
#include "file/base/filestat.h"
#include "file/base/operation.h"
#include "file/base/options.pb.h"
#include "file/base/set_stat_options.pb.h"
#include "tech/file/fs_statistics.pb.h"
#include "tech/file/stat.pb.h"

ABSL_FLAG(bool, file_open_rejects_ambiguous_paths, true,
          "Refuse to open a path whose /../ leads out of the file system "
          "that serves the cleaned path.");

namespace file {

void SetStatOptionsToStatProtoAndStatMask(const SetStatOptions& options,
                                          tech::file::StatProto* stat,
                                          tech::file::StatMask* mask) {
  if (stat == nullptr || mask == nullptr) return;
  stat->Clear();
  uint32_t bits = tech::file::STAT_NONE;
  if (options.has_owner()) {
    stat->set_owner(options.owner());
    bits |= tech::file::STAT_OWNER;
  }
  if (options.has_group()) {
    stat->set_group(options.group());
    bits |= tech::file::STAT_GROUP;
  }
  if (options.has_mode()) {
    stat->set_mode(static_cast<uint32_t>(options.mode()));
    bits |= tech::file::STAT_MODE;
  }
  if (options.has_attributes()) {
    SetStatProtoAttributes(static_cast<Attr_t>(options.attributes()), stat);
    bits |= tech::file::STAT_IMMUTABLE | tech::file::STAT_PROTECTED |
            tech::file::STAT_STICKY;
  }
  if (options.has_mtime_nsecs()) {
    stat->set_mtime_nsecs(options.mtime_nsecs());
    bits |= tech::file::STAT_MTIME_NSECS;
  } else if (options.has_mtime()) {
    stat->set_mtime_nsecs(SaturatingSecondsToNanoseconds(options.mtime()));
    bits |= tech::file::STAT_MTIME_NSECS;
  }
  if (options.has_encoding()) {
    stat->set_encoding(options.encoding());
    bits |= tech::file::STAT_ENCODING;
  }
  if (options.has_partition()) {
    stat->set_partition(options.partition());
    bits |= tech::file::STAT_PARTITION;
  }
  if (options.has_locality()) {
    stat->set_locality(options.locality());
    bits |= tech::file::STAT_LOCALITY;
  }
  if (options.has_ttl_secs()) {
    stat->set_ttl_secs(options.ttl_secs());
    bits |= tech::file::STAT_TTL_SECS;
  }
  if (options.has_gc_delay_secs()) {
    stat->set_gc_delay_secs(options.gc_delay_secs());
    bits |= tech::file::STAT_GC_DELAY_SECS;
  }
  if (options.has_encryption_properties()) {
    *stat->mutable_encryption_properties() = options.encryption_properties();
    bits |= tech::file::STAT_ENCRYPTION_PROPERTIES;
  }
  if (options.has_content_properties()) {
    *stat->mutable_content_properties() = options.content_properties();
    bits |= tech::file::STAT_CONTENT_PROPERTIES;
  }
  if (options.has_already_encrypted()) {
    stat->set_already_encrypted(options.already_encrypted());
    bits |= tech::file::STAT_ALREADY_ENCRYPTED;
  }
  if (options.has_quota_accounting()) {
    *stat->mutable_quota_accounting() = options.quota_accounting();
    bits |= tech::file::STAT_QUOTA_ACCOUNTING;
  }
  if (options.has_blob_v2_bucket()) {
    *stat->mutable_blob_v2_bucket() = options.blob_v2_bucket();
    bits |= tech::file::STAT_FS_PROPERTIES;
  } else if (options.has_blob_v2_object()) {
    *stat->mutable_blob_v2_object() = options.blob_v2_object();
    bits |= tech::file::STAT_FS_PROPERTIES;
  }
  *mask = static_cast<tech::file::StatMask>(bits);
}

Options OptionsFromOperation(const Operation* op) {
  Options options;
  if (op == nullptr) return options;
  if (op->slimseal() != nullptr) *options.mutable_slimseal() = *op->slimseal();
  if (op->destination_slimseal() != nullptr) {
    *options.mutable_rename_options()->mutable_destination_slimseal() =
        *op->destination_slimseal();
    *options.mutable_snapshot()->mutable_destination_slimseal() =
        *op->destination_slimseal();
  }
  if (op->has_priority()) options.set_priority(op->priority());
  if (op->traffic_class().has_value) {
    options.set_traffic_class(op->traffic_class().value);
    options.mutable_resources()->mutable_network()->set_traffic_class(
        op->traffic_class().value);
  }
  if (op->has_data_crc()) options.mutable_write()->set_data_crc(op->data_crc());
  if (op->stat_flag()) {
    options.mutable_open_file()->set_flag_10(true);
    options.mutable_stat()->set_flag_3(true);
  }
  return options;
}

Options OptionsFromFileOpenOptions(const FileOpenOptions& o) {
  Options options;
  if (o.operation != nullptr) options = OptionsFromOperation(o.operation);
  tech::file::OpenOptions* open = options.mutable_open_file();
  if (o.exclusive) open->set_exclusive(true);
  if (o.flag_4) open->set_flag_4(true);
  if (o.access_pattern != 0) open->set_access_pattern(o.access_pattern);
  if (o.cache_policy != 0) open->set_cache_policy(o.cache_policy);
  if (o.flag_7) open->set_flag_7(true);
  tech::file::StatProto* stat = open->mutable_stat();
  if (o.version != kInvalidFileStatIdentifier) {
    stat->set_version(o.version.ToString());
  }
  if (!o.encoding.empty()) stat->set_encoding(o.encoding);
  if (o.flag_3) open->set_flag_3(true);
  if (o.attributes != 0x7FFFFFFF) SetStatProtoAttributes(o.attributes, stat);
  if (o.permissions != 0xFFFF) stat->set_mode(o.permissions);
  if (!o.group.empty()) stat->set_group(o.group);
  if (o.encryption_options != nullptr) {
    EncryptionOptionsToOptions(*o.encryption_options, &options);
  }
  if (o.client_managed_master_key != nullptr) {
    *open->mutable_client_managed_master_key() = *o.client_managed_master_key;
  }
  if (o.properties != nullptr) {
    ConvertFilePropertiesToStatProto(*o.properties, stat);
  }
  if (o.already_encrypted) stat->set_already_encrypted(true);
  if (o.extended_options != nullptr) {
    for (const google::protobuf::Any& extended : *o.extended_options) {
      *open->add_extended_options() = extended;
    }
  }
  return options;
}

void EncryptionOptionsToOptions(const EncryptionOptions& e, Options* out) {
  tech::file::OpenOptions* open = out->mutable_open_file();
  tech::file::EncryptionProperties* properties =
      open->mutable_stat()->mutable_encryption_properties();
  if (e.has_encryption_access()) {
    open->set_encryption_access(
        static_cast<tech::file::EncryptionAccess>(e.encryption_access()));
  }
  if (e.has_flag_10()) open->set_flag_9(e.flag_10());
  if (e.has_value_1()) properties->set_value_1(e.value_1());
  if (e.has_text_2()) properties->set_text_2(e.text_2());
  if (e.text_3_size() > 0) *properties->mutable_text_7() = e.text_3();
  if (e.has_text_4()) properties->set_text_8(e.text_4());
  if (e.has_value_6()) properties->set_value_10(e.value_6());
  if (e.has_wrapped_key_type()) {
    properties->set_wrapped_key_type(e.wrapped_key_type());
  }
  if (e.has_value_9()) properties->set_value_14(e.value_9());
}

void CidToContext(const stats_census::CID&, TraceContext*,
                  base::ContextBuilder*) {}

void CIDToContext(const stats_census::CID& cid, TraceContext* trace,
                  base::ContextBuilder* builder) {
  CidToContext(cid, trace, builder);
}

base::Context ContextFromOperation(const Operation* op) {
  const base::Context& current = base::CurrentContext();
  if (op == nullptr) return current;
  base::ContextBuilder builder(current);
  builder.set_deadline(std::min(op->deadline(), current.deadline()));
  TraceContext trace = current.trace_context();
  if (op->cid().Empty() && !op->census_text().empty()) {
    stats_census::CID named;
    named.Build(op->census_text(), "", "");
    CidToContext(named, &trace, &builder);
  } else {
    CidToContext(op->cid(), &trace, &builder);
  }
  return builder.BuildValue();
}

std::unique_ptr<base::Context> NewContextFromOperation(const Operation* op) {
  return std::make_unique<base::Context>(ContextFromOperation(op));
}

std::unique_ptr<base::Context> NewContextFromOperation(const Operation& op) {
  return NewContextFromOperation(&op);
}

int RequestPriorityToDiskTimePriority(base::RequestPriority priority) {
  switch (priority.request_class()) {
    case base::RequestPriority::BEST_EFFORT:
      return 1;
    case base::RequestPriority::TRANSFER:
      return 2;
    case base::RequestPriority::USER_FACING:
    case base::RequestPriority::CONTROL:
      return 3;
  }
  LOG(ERROR) << "Unknown RequestPriority " << priority;
  return 0;
}

WithOperation::WithOperation(Operation* op)
    : op_(op), context_(NewContextFromOperation(op)), scope_(*context_) {}

bool WithOperation::HandleStatus(const absl::Status& status) {
  if (status.ok()) return true;
  SetOpStatus(status, op_);
  return false;
}

StatProtoConverter::~StatProtoConverter() {
  if (target_ != nullptr) ConvertStatProtoToFileStat(stat_, target_);
}

namespace compatibility {
namespace {

// The steps every ...WithOp wrapper shares: the operation's context, its
// options with the call's additions, the status recorded on failure.
bool RunWithOp(Operation* op,
               const std::function<void(Options*)>& add_options,
               const std::function<absl::Status(const Options&)>& call) {
  WithOperation scope(op);
  Options options = OptionsFromOperation(op);
  if (add_options) add_options(&options);
  return scope.HandleStatus(call(options));
}

bool RunWithOp(Operation* op,
               const std::function<absl::Status(const Options&)>& call) {
  return RunWithOp(op, nullptr, call);
}

// As RunWithOp, but `answer` is a negative answer, not a failure.
bool AskWithOp(Operation* op, absl::StatusCode answer,
               const std::function<absl::Status(const Options&)>& call) {
  WithOperation scope(op);
  const absl::Status status = call(OptionsFromOperation(op));
  if (status.code() == answer) return false;
  return scope.HandleStatus(status);
}

bool SetStatFields(FileFactory* factory, absl::string_view path,
                   tech::file::StatMask mask,
                   const tech::file::StatProto& stat, Operation* op) {
  return RunWithOp(op, [&](const Options& options) {
    return factory->SetStat(path, mask, stat, options);
  });
}

constexpr tech::file::StatMask kAttributeMask =
    static_cast<tech::file::StatMask>(tech::file::STAT_IMMUTABLE |
                                      tech::file::STAT_PROTECTED |
                                      tech::file::STAT_STICKY);

// Copies at most `size` bytes of what a read returned; an empty read is the
// end of the file (0) unless it failed (-1, recorded).
int64_t FinishRead(const absl::Status& status, const absl::Cord& data,
                   void* buffer, uint64_t size, WithOperation* scope) {
  const size_t n =
      static_cast<size_t>(std::min<uint64_t>(data.size(), size));
  if (n > 0) {
    char* out = static_cast<char*>(buffer);
    size_t copied = 0;
    for (absl::string_view chunk : data.Chunks()) {
      const size_t take = std::min(chunk.size(), n - copied);
      std::memcpy(out + copied, chunk.data(), take);
      copied += take;
      if (copied == n) break;
    }
    return static_cast<int64_t>(n);
  }
  if (status.ok() || absl::IsOutOfRange(status)) return 0;
  scope->HandleStatus(status);
  return -1;
}

}  // namespace

bool DeleteDirWithOp(FileFactory* factory, absl::string_view path,
                     Operation* op) {
  return RunWithOp(op, [&](const Options& options) {
    const absl::Status directory = file::IsDirectory(path, options);
    if (!directory.ok()) return directory;
    return factory->Delete(path, options);
  });
}

bool DeleteRecursivelyWithOp(FileFactory* factory, absl::string_view path,
                             int* files_not_deleted, int* dirs_not_deleted,
                             Operation* op) {
  return RunWithOp(op, [&](const Options& options) {
    return RecursivelyDeleteWithFactory(factory, path, dirs_not_deleted,
                                        files_not_deleted, options);
  });
}

bool ExistsWithOp(absl::string_view path, Operation* op) {
  return AskWithOp(op, absl::StatusCode::kNotFound,
                   [&](const Options& options) {
                     return file::Exists(path, options);
                   });
}

bool ExistsWithOp(FileFactory* factory, absl::string_view path,
                  Operation* op) {
  return AskWithOp(op, absl::StatusCode::kNotFound,
                   [&](const Options& options) {
                     Options stat_options = options;
                     stat_options.mutable_stat()->set_stat_mask(0);
                     tech::file::StatProto stat;
                     return factory->Stat(path, &stat, stat_options);
                   });
}

bool StatWithOp(absl::string_view path, FileStat* stat, Operation* op) {
  return RunWithOp(op, [&](const Options& options) {
    return file::Stat(path, stat, options);
  });
}

bool StatWithOp(FileFactory* factory, absl::string_view path, FileStat* stat,
                Operation* op) {
  return RunWithOp(op, [&](const Options& options) {
    StatProtoConverter converter(stat);
    return factory->Stat(path, converter.stat(), options);
  });
}

absl::Status Stat(FileFactory* factory, absl::string_view path,
                  FileStat* stat, const Options& options) {
  tech::file::StatProto proto;
  const absl::Status status = factory->Stat(path, &proto, options);
  if (status.ok()) ConvertStatProtoToFileStat(proto, stat);
  return status;
}

bool StatWithOp(File* file, FileStat* stat, Operation* op) {
  return RunWithOp(op, [&](const Options& options) {
    return file->Stat(stat, options);
  });
}

absl::Status Stat(File* file, FileStat* stat, const Options& options) {
  StatProtoConverter converter(stat);
  return file->Stat(converter.stat(), options);
}

bool ReadableWithOp(absl::string_view path, Operation* op) {
  return AskWithOp(op, absl::StatusCode::kFailedPrecondition,
                   [&](const Options& options) {
                     return file::Readable(path, options);
                   });
}

bool IsDirectoryWithOp(absl::string_view path, Operation* op) {
  return AskWithOp(op, absl::StatusCode::kFailedPrecondition,
                   [&](const Options& options) {
                     return file::IsDirectory(path, options);
                   });
}

bool RenameWithOp(absl::string_view from, absl::string_view to,
                  bool overwrite, Operation* op) {
  return RunWithOp(
      op,
      [&](Options* options) {
        options->mutable_rename_options()->set_overwrite(overwrite);
      },
      [&](const Options& options) { return file::Rename(from, to, options); });
}

bool DeleteWithOp(absl::string_view path, Operation* op) {
  return RunWithOp(op, [&](const Options& options) {
    return file::Delete(path, options);
  });
}

bool DeleteWithOp(File* file, Operation* op) {
  return DeleteWithOp(file->filename(), op);
}

bool CreateDirWithOp(absl::string_view path, uint16_t mode, Operation* op) {
  return RunWithOp(
      op,
      [&](Options* options) {
        options->mutable_create_dir()->mutable_stat()->set_mode(mode);
      },
      [&](const Options& options) { return file::CreateDir(path, options); });
}

namespace {

void SetCreatedDirectoryStat(Attr_t attributes, uint16_t mode,
                             absl::string_view group, Options* options) {
  tech::file::StatProto* stat = options->mutable_create_dir()->mutable_stat();
  stat->set_mode(mode);
  stat->set_group(std::string(group));
  SetStatProtoAttributes(attributes, stat);
}

}  // namespace

bool CreateDirFullySpecifiedWithOp(absl::string_view path, Attr_t attributes,
                                   uint16_t mode, const char* group,
                                   Operation* op) {
  return RunWithOp(
      op,
      [&](Options* options) {
        SetCreatedDirectoryStat(attributes, mode,
                                group != nullptr ? group : "", options);
      },
      [&](const Options& options) { return file::CreateDir(path, options); });
}

bool RecursivelyCreateDirWithOptions(absl::string_view path,
                                     const RecursiveCreateOptions& create) {
  return RunWithOp(
      create.operation,
      [&](Options* options) {
        SetCreatedDirectoryStat(create.attributes, create.mode, create.group,
                                options);
      },
      [&](const Options& options) {
        return file::RecursivelyCreateDir(path, options);
      });
}

bool BulkStatWithOp(const std::vector<absl::string_view>& paths,
                    std::vector<bool>* ok, std::vector<FileStat>* stats,
                    Operation* op) {
  return RunWithOp(op, [&](const Options& options) {
    std::vector<absl::Status> statuses;
    const absl::Status status =
        file::bulk::Stat(paths, &statuses, stats, options);
    ok->clear();
    for (const absl::Status& each : statuses) ok->push_back(each.ok());
    return status;
  });
}

bool SetModeWithOp(absl::string_view path, uint16_t mode, Operation* op) {
  tech::file::StatProto stat;
  stat.set_mode(mode);
  return RunWithOp(op, [&](const Options& options) {
    return file::SetStat(path, tech::file::STAT_MODE, stat, options);
  });
}

bool SetMode(FileFactory* factory, absl::string_view path, uint16_t mode) {
  return SetModeWithOp(factory, path, mode, nullptr);
}

bool SetModeWithOp(FileFactory* factory, absl::string_view path,
                   uint16_t mode, Operation* op) {
  tech::file::StatProto stat;
  stat.set_mode(mode);
  return SetStatFields(factory, path, tech::file::STAT_MODE, stat, op);
}

bool SetAttributes(FileFactory* factory, absl::string_view path,
                   Attr_t attributes) {
  return SetAttributesWithOp(factory, path, attributes, nullptr);
}

bool SetAttributesWithOp(FileFactory* factory, absl::string_view path,
                         Attr_t attributes, Operation* op) {
  if (attributes == 0x7FFFFFFF) {
    LOG(INFO) << "Ignored attempts to set \"" << path
              << "\" to default  attributes";
    return true;
  }
  if (NormalizeAttributes(attributes) != attributes) {
    SetOpStatus(absl::InvalidArgumentError(absl::StrCat(
                    "Cannot set \"", path,
                    "\" with unsupported attributes: ", attributes)),
                op);
    return false;
  }
  tech::file::StatProto stat;
  SetStatProtoAttributes(attributes, &stat);
  return SetStatFields(factory, path, kAttributeMask, stat, op);
}

bool SetMtime(FileFactory* factory, absl::string_view path, time_t mtime) {
  tech::file::StatProto stat;
  stat.set_mtime_nsecs(SaturatingSecondsToNanoseconds(mtime));
  return factory
      ->SetStat(path, tech::file::STAT_MTIME_NSECS, stat, Defaults())
      .ok();
}

bool SetOwner(FileFactory* factory, absl::string_view path,
              const char* owner) {
  if (owner == nullptr) return false;
  tech::file::StatProto stat;
  stat.set_owner(owner);
  return factory->SetStat(path, tech::file::STAT_OWNER, stat, Defaults()).ok();
}

bool SetGroup(FileFactory* factory, absl::string_view path,
              const char* group) {
  return SetGroupWithOp(factory, path, group, nullptr);
}

bool SetGroupWithOp(FileFactory* factory, absl::string_view path,
                    const char* group, Operation* op) {
  if (group == nullptr || group[0] == '\0') {
    LOG(INFO) << "Ignored attempts to set \"" << path
              << "\" to default group";
    return true;
  }
  tech::file::StatProto stat;
  stat.set_group(group);
  return SetStatFields(factory, path, tech::file::STAT_GROUP, stat, op);
}

bool SetStatWithOp(FileFactory* factory, absl::string_view path,
                   const SetStatOptions& options, Operation* op) {
  tech::file::StatProto stat;
  tech::file::StatMask mask = tech::file::STAT_NONE;
  SetStatOptionsToStatProtoAndStatMask(options, &stat, &mask);
  return SetStatFields(factory, path, mask, stat, op);
}

namespace {

void SetSnapshotModes(uint16_t directory_mode, uint16_t file_mode,
                      Options* options) {
  options->mutable_snapshot()->set_directory_mode(directory_mode);
  options->mutable_snapshot()->set_file_mode(file_mode);
}

}  // namespace

bool Snapshot(FileFactory* factory, absl::string_view from,
              absl::string_view to, uint16_t directory_mode,
              uint16_t file_mode) {
  Options options;
  SetSnapshotModes(directory_mode, file_mode, &options);
  return factory->Snapshot(from, to, options).ok();
}

bool SnapshotWithOp(FileFactory* factory, absl::string_view from,
                    absl::string_view to, uint16_t directory_mode,
                    uint16_t file_mode, Operation* op) {
  return RunWithOp(
      op,
      [&](Options* options) {
        SetSnapshotModes(directory_mode, file_mode, options);
      },
      [&](const Options& options) {
        return factory->Snapshot(from, to, options);
      });
}

bool SnapshotWithOptions(FileFactory* factory, absl::string_view from,
                         absl::string_view to,
                         const tech::file::SnapshotOptions& snapshot,
                         Operation* op) {
  return RunWithOp(
      op,
      [&](Options* options) { *options->mutable_snapshot() = snapshot; },
      [&](const Options& options) {
        return factory->Snapshot(from, to, options);
      });
}

namespace {

int64_t KibibytesRoundedUp(const tech::file::Unsigned128& bytes) {
  const absl::uint128 value = absl::MakeUint128(bytes.high(), bytes.low());
  const absl::uint128 kib = value / 1024 + (value % 1024 != 0 ? 1 : 0);
  const absl::uint128 max = std::numeric_limits<int64_t>::max();
  return static_cast<int64_t>(kib > max ? max : kib);
}

}  // namespace

bool Statfs(FileFactory* factory, absl::string_view path, int64_t* total,
            int64_t* used, int64_t* available) {
  tech::file::FSStat fs;
  if (!factory->FSStat(path, &fs, Defaults()).ok()) return false;
  if (total != nullptr) *total = KibibytesRoundedUp(fs.total_bytes());
  if (used != nullptr) *used = KibibytesRoundedUp(fs.used_bytes());
  if (available != nullptr) *available = KibibytesRoundedUp(fs.available_bytes());
  return true;
}

namespace {

// Runs the factory's Match, handing each entry that a stat reached to
// `on_entry`; an entry whose stat failed goes to `on_failure`.
absl::Status MatchEntries(
    FileFactory* factory, absl::string_view pattern, const Options& options,
    const std::function<void(absl::string_view,
                             const tech::file::StatProto&, bool*)>& on_entry,
    const std::function<void(const absl::Status&, bool*)>& on_failure) {
  return factory->Match(
      pattern,
      StatProtoMatchCallback(
          [&](absl::string_view name,
              const absl::StatusOr<tech::file::StatProto>& stat, bool* stop) {
            if (stat.ok()) {
              on_entry(name, *stat, stop);
            } else {
              on_failure(stat.status(), stop);
            }
          }),
      options);
}

absl::Status MatchNames(FileFactory* factory, absl::string_view pattern,
                        std::vector<std::string>* names,
                        const Options& options) {
  Options match_options = options;
  match_options.mutable_stat()->set_stat_mask(0);
  return MatchEntries(
      factory, pattern, match_options,
      [names](absl::string_view name, const tech::file::StatProto&, bool*) {
        names->emplace_back(name);
      },
      [](const absl::Status&, bool*) {});
}

Options MatchOptionsWithOp(Operation* op, MatchType type) {
  Options options = OptionsFromOperation(op);
  options.MergeFrom(MatchMode(type));
  return options;
}

}  // namespace

bool Match(FileFactory* factory, absl::string_view pattern,
           std::vector<std::string>* names, MatchType type) {
  return MatchNames(factory, pattern, names, MatchMode(type)).ok();
}

bool MatchWithOp(FileFactory* factory, absl::string_view pattern,
                 std::vector<std::string>* names, MatchType type,
                 Operation* op) {
  WithOperation scope(op);
  return scope.HandleStatus(
      MatchNames(factory, pattern, names, MatchOptionsWithOp(op, type)));
}

bool MatchStatWithOp(FileFactory* factory, absl::string_view pattern,
                     std::vector<std::string>* names,
                     std::vector<FileStat>* stats, MatchType type,
                     int64_t stat_mask, Operation* op) {
  WithOperation scope(op);
  Options options = MatchOptionsWithOp(op, type);
  options.mutable_stat()->set_stat_mask(stat_mask);
  const size_t names_before = names->size();
  const size_t stats_before = stats->size();
  absl::Status entry_failure;
  absl::Status status = MatchEntries(
      factory, pattern, options,
      [&](absl::string_view name, const tech::file::StatProto& stat, bool*) {
        names->emplace_back(name);
        stats->emplace_back();
        ConvertStatProtoToFileStat(stat, &stats->back());
      },
      [&](const absl::Status& failure, bool* stop) {
        entry_failure = failure;
        *stop = true;
      });
  if (!entry_failure.ok()) {
    names->resize(names_before);
    stats->resize(stats_before);
    if (status.ok()) {
      status = util::Annotate(entry_failure, "Individual Stat() failed.");
    }
  }
  return scope.HandleStatus(status);
}

absl::Status Match(
    FileFactory* factory, absl::string_view pattern,
    const std::function<void(absl::string_view, FileStat*, bool*)>& callback,
    const Options& options) {
  FileStat reused;
  return MatchEntries(
      factory, pattern, options,
      [&](absl::string_view name, const tech::file::StatProto& stat,
          bool* stop) {
        reused = FileStat();
        ConvertStatProtoToFileStat(stat, &reused);
        callback(name, &reused, stop);
      },
      [&](const absl::Status&, bool* stop) { callback("", nullptr, stop); });
}

File* OpenWithOptions(absl::string_view path, absl::string_view mode,
                      const FileOpenOptions& o) {
  const Options options = OptionsFromFileOpenOptions(o);
  WithOperation scope(o.operation);
  File* file = nullptr;
  const absl::Status status =
      file::Open(File::CanonicalizeFileName(path), mode, &file, options);
  if (status.ok() && file == nullptr) {
    LOG(ERROR) << "status OK but File* is nullptr; file " << path;
    SetOpStatus(absl::InternalError(absl::StrCat(
                    path, ": OpenWithOptions status OK but file is nullptr")),
                o.operation);
    return nullptr;
  }
  SetOpStatus(status, o.operation);
  return status.ok() ? file : nullptr;
}

namespace {

int64_t WriteCounted(
    Operation* op, const void* buffer, int64_t size,
    const std::function<absl::Status(const absl::Cord&, int64_t*,
                                     const Options&)>& write) {
  WithOperation scope(op);
  if (size < 0) {
    scope.HandleStatus(
        absl::InvalidArgumentError("size must be non-negative"));
    return -1;
  }
  const absl::Cord data(absl::string_view(static_cast<const char*>(buffer),
                                          static_cast<size_t>(size)));
  int64_t written = 0;
  scope.HandleStatus(write(data, &written, OptionsFromOperation(op)));
  return written;
}

int64_t ReadCounted(
    Operation* op, void* buffer, uint64_t size,
    const std::function<absl::Status(absl::Cord*, int64_t,
                                     const Options&)>& read) {
  WithOperation scope(op);
  if (size > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
    scope.HandleStatus(
        absl::InvalidArgumentError("size must fit into signed int64_t"));
    return -1;
  }
  Options options = OptionsFromOperation(op);
  options.mutable_read()->set_allow_partial_read(true);
  absl::Cord data;
  const absl::Status status =
      read(&data, static_cast<int64_t>(size), options);
  return FinishRead(status, data, buffer, size, &scope);
}

}  // namespace

int64_t WriteWithOp(File* file, const void* buffer, int64_t size,
                    Operation* op) {
  return WriteCounted(op, buffer, size,
                      [file](const absl::Cord& data, int64_t* written,
                             const Options& options) {
                        return file->Write(data, written, options);
                      });
}

int64_t PWriteWithOp(File* file, int64_t offset, const void* buffer,
                     int64_t size, Operation* op) {
  return WriteCounted(op, buffer, size,
                      [file, offset](const absl::Cord& data, int64_t* written,
                                     const Options& options) {
                        return file->PWrite(offset, data, written, options);
                      });
}

int64_t ReadWithOp(File* file, void* buffer, uint64_t size, Operation* op) {
  return ReadCounted(
      op, buffer, size,
      [file](absl::Cord* data, int64_t n, const Options& options) {
        return file->Read(data, n, options);
      });
}

int64_t PReadWithOp(File* file, int64_t offset, void* buffer, uint64_t size,
                    Operation* op) {
  return ReadCounted(
      op, buffer, size,
      [file, offset](absl::Cord* data, int64_t n, const Options& options) {
        return file->PRead(offset, data, n, options);
      });
}

bool CloseWithOp(File* file, Operation* op) {
  return RunWithOp(op,
                   [&](const Options& options) { return file->Close(options); });
}

bool FlushWithOp(File* file, Operation* op) {
  return RunWithOp(op,
                   [&](const Options& options) { return file->Flush(options); });
}

bool SyncWithOp(File* file, Operation* op) {
  return RunWithOp(
      op,
      [](Options* options) {
        options->mutable_flush()->set_type(
            tech::file::FlushOptions::FROM_MACHINE);
      },
      [&](const Options& options) { return file->Flush(options); });
}

bool TruncateWithOp(File* file, int64_t length, Operation* op) {
  return RunWithOp(op, [&](const Options& options) {
    return file->Truncate(length, options);
  });
}

}  // namespace compatibility
}  // namespace file
