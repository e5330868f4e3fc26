#include "file/base/compatibility.h"

#include <cstdint>

#include "file/base/filestat.h"
#include "file/base/set_stat_options.pb.h"
#include "tech/file/stat.pb.h"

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

}  // namespace file
