// Stored set-stat options: any bytes that parse as a file.SetStatOptions
// convert to a status record and mask without overflow, and the mask names
// exactly the record's fields that are present.
#include <cstddef>
#include <cstdint>

#include "absl/log/check.h"
#include "file/base/compatibility.h"
#include "file/base/set_stat_options.pb.h"
#include "tech/file/stat.pb.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  file::SetStatOptions options;
  if (!options.ParseFromArray(data, static_cast<int>(size))) return 0;
  tech::file::StatProto stat;
  tech::file::StatMask mask = tech::file::STAT_NONE;
  file::SetStatOptionsToStatProtoAndStatMask(options, &stat, &mask);

  const struct {
    int bit;
    bool present;
  } kFields[] = {
      {tech::file::STAT_OWNER, stat.has_owner()},
      {tech::file::STAT_GROUP, stat.has_group()},
      {tech::file::STAT_MODE, stat.has_mode()},
      {tech::file::STAT_MTIME_NSECS, stat.has_mtime_nsecs()},
      {tech::file::STAT_ENCODING, stat.has_encoding()},
      {tech::file::STAT_PARTITION, stat.has_partition()},
      {tech::file::STAT_LOCALITY, stat.has_locality()},
      {tech::file::STAT_TTL_SECS, stat.has_ttl_secs()},
      {tech::file::STAT_GC_DELAY_SECS, stat.has_gc_delay_secs()},
      {tech::file::STAT_ENCRYPTION_PROPERTIES, stat.has_encryption_properties()},
      {tech::file::STAT_CONTENT_PROPERTIES, stat.has_content_properties()},
      {tech::file::STAT_ALREADY_ENCRYPTED, stat.has_already_encrypted()},
      {tech::file::STAT_QUOTA_ACCOUNTING, stat.has_quota_accounting()},
      {tech::file::STAT_FS_PROPERTIES,
       stat.fs_case() != tech::file::StatProto::FS_NOT_SET},
  };
  int expected = 0;
  for (const auto& field : kFields) {
    CHECK_EQ((mask & field.bit) != 0, field.present) << field.bit;
    if (field.present) expected |= field.bit;
  }
  // The attribute bits go together, also when the fields stay absent.
  constexpr int kAttributeBits = tech::file::STAT_IMMUTABLE |
                                 tech::file::STAT_PROTECTED |
                                 tech::file::STAT_STICKY;
  if (options.has_attributes()) expected |= kAttributeBits;
  CHECK_EQ(static_cast<int>(mask), expected);
  CHECK_EQ(stat.extended_attributes_size(), 0);
  CHECK(!stat.has_expiration_time());
  return 0;
}
