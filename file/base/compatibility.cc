#include "file/base/compatibility.h"

#include <cstdint>
#include <limits>

#include "absl/flags/flag.h"
#include "absl/numeric/int128.h"
#include "absl/status/status.h"
#include "credential_schemas/slimseal.pb.h"
#include "file/base/file.h"
#include "file/base/filefactory.h"
#include "file/base/filestat.h"
#include "file/base/operation.h"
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

namespace compatibility {

bool TruncateWithOp(File* file, int64_t length, Operation* op) {
  const absl::Status status = file->Truncate(length, OptionsFromOperation(op));
  if (!status.ok()) SetOpStatus(status, op);
  return status.ok();
}

bool SetStatWithOp(FileFactory* factory, absl::string_view path,
                   const SetStatOptions& options, Operation* op) {
  tech::file::StatProto stat;
  tech::file::StatMask mask = tech::file::STAT_NONE;
  SetStatOptionsToStatProtoAndStatMask(options, &stat, &mask);
  const absl::Status status =
      factory->SetStat(path, mask, stat, OptionsFromOperation(op));
  if (!status.ok()) SetOpStatus(status, op);
  return status.ok();
}

absl::Status Stat(File* file, FileStat* stat, const Options& options) {
  tech::file::StatProto proto;
  const absl::Status status = file->Stat(&proto, options);
  ConvertStatProtoToFileStat(proto, stat);
  return status;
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

}  // namespace compatibility
}  // namespace file
